// QDDUICA - controls bundle
// QDDUIEdit: single-line text fields.
#import "QDDUIEdit.h"

#include "QDDUIModelLock.h"
#import "QDDUITextFieldBuilder.h"

namespace
{

NSString* const kEdit = @"Edit";

} // namespace

@implementation QDDUIEdit

+ (NSArray*)SupportedTypeNames
{
    return [NSArray arrayWithObjects:kEdit, @"ReadOnlyEdit", nil];
}

- (void)Setup
{
    CQDDUIModelLock guard(m_objModelLock);
    m_bFocusable = [m_objControlType isEqualToString:kEdit];
    m_bActionable = m_bFocusable;
}

- (void)BuildView
{
    [super BuildView];
    QDDUIBuildTextFieldView(self, SQDDUITextFieldKind{[NSTextField class], NO, NO}, @selector(ActTextField:));
}

@end

@implementation QDDUIEdit (QDDUIEditAction)

- (void)ActTextField:(id)sender
{
    [self CommitStringValueOfSender:sender];
}

@end
