// QDApp - window side
// QDReceiveProgressController: the sheet shown while data is read from a device.
#pragma once

#import <AppKit/AppKit.h>

// QDReceiveProgressController: the receive-progress sheet ("ReceiveProgress"): a message and a busy
// indicator, begun on the main window through the sheet layer. One shared instance for the process.
// Main thread only.
@interface QDReceiveProgressController : NSWindowController
{
    NSTextField* m_ibMessageTF;
    NSProgressIndicator* m_ibProgressIndicator;
}

// The shared controller, made and its window loaded on first use.
+ (QDReceiveProgressController*)SharedReceiveProgressController;
// The builder has made the outlets: the bar is indeterminate and animates on its own thread.
- (void)awakeFromNib;
// The message field's text.
- (void)SetMessage:(NSString*)message;
- (NSString*)GetMessage;
// Starts the indicator and begins the panel as a sheet on the parent window (no end selector).
- (void)ShowReceiveProgress:(NSWindow*)parentWindow;
// Stops the indicator, ends the sheet with return code 0 and orders the panel out.
- (void)HideReceiveProgress;
@end
