// QDApp - window side
// QDAlertWindow: the window of an alert, built in code.
#pragma once

#import "QDWindow.h"

// QDAlertWindow: an alert: the icon of its style (a caution sign for a critical alert, an "i" for an
// informational one), the message as its headline, wrapped, and at the bottom right the OK button
// (Return) and, for a confirmation, the Cancel button (Escape) to its left. OK answers
// NSAlertDefaultReturn (1), Cancel NSAlertAlternateReturn (0). Shown either as a sheet
// (QDSheetLayer, whose delegate learns the answer) or application-modal (RunModal). Main thread
// only.
@interface QDAlertWindow : QDWindow
{
    NSTextField* m_objMessageField;
    NSButton* m_objOKButton;
    NSButton* m_objCancelButton;
}

// The alert of the message (nil shows nothing as the headline) with the captions; without a Cancel
// caption it has no Cancel button.
- (id)InitWithMessage:(NSString*)message
             critical:(BOOL)bCritical
            okCaption:(NSString*)okCaption
        cancelCaption:(NSString*)cancelCaption;
// Runs the alert application-modal, centred on the screen, until it is answered; the answer. The
// window is ordered out when it returns.
- (NSInteger)RunModal;
- (NSTextField*)GetMessageField;
- (NSButton*)GetOKButton;
// Nil without a Cancel button.
- (NSButton*)GetCancelButton;
// The buttons' action: ends the modal run or the sheet with the button's answer (its tag).
- (void)Answer:(id)sender;

@end
