// QDDUICA - controls bundle
// QDDUICheckBox: check boxes.
#pragma once

#import "QDDUIPlatformControl.h"

// QDDUICheckBox: the type "CheckBox", a switch button whose check state is the model's state
// (0 off, 1 on, -1 mixed). A click, or the application setting another state, reports Click once.
@interface QDDUICheckBox : QDDUIPlatformControl
@end

@interface QDDUICheckBox (QDDUICheckBoxAction)
- (void)ActCheckBox:(id)sender;
@end
