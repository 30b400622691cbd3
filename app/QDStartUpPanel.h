// QDApp - window side
// QDStartUpPanel: the start-up panel's window and its controller.
#pragma once

#import "QDWindow.h"

// QDStartUpPanel: the panel shown while the core initialises; it can always become the key window,
// whatever its style.
@interface QDStartUpPanel : QDWindow
@end

// QDStartUpPanelController: the start-up panel ("StartUpPanel"): the product image, a label and a
// determinate progress bar from 0 to 100 that climbs by 5 every 0.1 s up to 80 while the panel shows
// and is filled when it is hidden. One per process (SharedStartUpPanelController). Main thread,
// except StopAction:.
@interface QDStartUpPanelController : NSWindowController
{
    NSImageView* m_ibImageView;
    NSTextField* m_ibMessage1TF;
    NSProgressIndicator* m_ibWaitProgressIndicator;
    // The pending step of the bar; not retained (the run loop holds it while it is scheduled).
    NSTimer* m_objRefreshProgressTimer;
}

// The shared controller, made with its window on first use; its window is not released when
// closed.
+ (QDStartUpPanelController*)SharedStartUpPanelController;

// The label's text, the label sized to fit it and the bar's left edge moved with the label's right
// edge (its right edge stays); the image (nil: none).
- (void)SetupStartUpPanelWithLabel:(NSString*)label image:(NSImage*)image;
// Centres and shows the panel and starts the bar's climb.
- (void)ShowStartUpPanel;
// Any thread: ends the climb; a bar short of 100 is filled and seen full for 0.5 s (the calling
// thread waits), then the panel is ordered out. The view work runs on the main thread.
- (void)StopAction:(id)sender;
// The timer's step: adds its increment (the user info) to the bar, and while the bar is below 80
// schedules the next step 0.1 s later.
- (void)RefreshProgressForTimer:(NSTimer*)timer;

- (NSProgressIndicator*)GetProgressIndicator;
- (NSTextField*)GetMessageField;
- (NSImageView*)GetImageView;

@end
