// QDApp - window side
// QDLicenseTextPanelController: the sheet that shows a legal text.
#pragma once

#import <AppKit/AppKit.h>

// QDLicenseTextPanelController: the legal-text sheet ("LicenseTextPanel"): the whole text of a file
// in a scrolling text view and an OK button that ends the sheet. One per process. Main thread.
@interface QDLicenseTextPanelController : NSWindowController
{
    NSTextView* m_ibTextView;
    NSButton* m_ibOKBtn;
}

// The shared controller, made with its window on first use.
+ (QDLicenseTextPanelController*)SharedLicenseTextPanelController;

// The OK button's title and the file's text (after a line break) in the view; 0.1 s later the view
// scrolled to its top and the panel begun as a sheet on the parent. A file that cannot be read as
// UTF-8 (or, failing that, Latin-1) shows no text.
- (void)ShowLicenseTextPanel:(NSWindow*)parentWindow license:(NSString*)licensePath okName:(NSString*)okName;
// Ends the sheet with return code 1.
- (void)ActOKBtn:(id)sender;

- (NSTextView*)GetTextView;
- (NSButton*)GetOKButton;

@end

// QDLicenseTextPanelControllerNotification: the steps after the text is set.
@interface QDLicenseTextPanelController (QDLicenseTextPanelControllerNotification)
// The timer's step: the view at its top, the sheet begun on the window of the user info.
- (void)ShowLicensePanelForTimer:(NSTimer*)timer;
// The sheet's end: the panel ordered out.
- (void)ShowLicenseEnded:(NSWindow*)sheet returnCode:(NSInteger)returnCode contextInfo:(void*)contextInfo;
@end
