// QDDUICA - controls bundle
// QDDUIEdit: single-line text fields.
#pragma once

#import "QDDUIPlatformControl.h"

// QDDUIEdit: the types "Edit", an editable field whose text is committed (and reported as Changed
// when it differs) when editing ends, and "ReadOnlyEdit", which can be selected and scrolled but not
// edited and reports nothing.
@interface QDDUIEdit : QDDUIPlatformControl
@end

@interface QDDUIEdit (QDDUIEditAction)
- (void)ActTextField:(id)sender;
@end
