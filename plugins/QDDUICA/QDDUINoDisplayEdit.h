// QDDUICA - controls bundle
// QDDUINoDisplayEdit: text fields whose text disappears while they are disabled.
#pragma once

#import "QDDUIPlatformControl.h"

// QDDUINoDisplayEdit: the types "EditNoTextDisable" and "ReadOnlyEditNoTextDisable", which behave
// as "Edit" and "ReadOnlyEdit" except that their text turns white on the field's white ground while
// the field is disabled, and back to the control text colour when it is enabled. The view is a
// QDTextField.
@interface QDDUINoDisplayEdit : QDDUIPlatformControl
@end

@interface QDDUINoDisplayEdit (QDDUIEditAction)
- (void)ActTextField:(id)sender;
@end
