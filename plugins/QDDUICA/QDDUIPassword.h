// QDDUICA - controls bundle
// QDDUIPassword: password fields.
#pragma once

#import "QDDUIPlatformControl.h"

// QDDUIPassword: the type "Password", a secure text field that commits and reports its text as an
// edit does; each time its pane is shown the field shows the model's text again, even over an
// uncommitted entry.
@interface QDDUIPassword : QDDUIPlatformControl
@end

@interface QDDUIPassword (QDDUIPasswordAction)
- (void)ActTextField:(id)sender;
@end
