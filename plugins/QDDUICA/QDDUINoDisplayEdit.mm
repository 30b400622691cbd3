// QDDUICA - controls bundle
// QDDUINoDisplayEdit: text fields whose text disappears while they are disabled.
#import "QDDUINoDisplayEdit.h"

#include "QDDUIModelLock.h"
#import "QDDUITextFieldBuilder.h"
#import "QDTextField.h"

namespace
{

NSString* const kEditNoTextDisable = @"EditNoTextDisable";

} // namespace

@implementation QDDUINoDisplayEdit

+ (NSArray*)SupportedTypeNames
{
    return [NSArray arrayWithObjects:kEditNoTextDisable, @"ReadOnlyEditNoTextDisable", nil];
}

- (void)Setup
{
    CQDDUIModelLock guard(m_objModelLock);
    m_bFocusable = [m_objControlType isEqualToString:kEditNoTextDisable];
    m_bActionable = m_bFocusable;
}

- (void)BuildView
{
    [super BuildView];
    QDDUIBuildTextFieldView(self, SQDDUITextFieldKind{[QDTextField class], YES, NO}, @selector(ActTextField:));
}

- (void)UpdateUISettings
{
    [super UpdateUISettings];
    NSView* view = [self GetView];
    if (![view isKindOfClass:[QDTextField class]] || ![self BuildsOwnType])
        return;
    const BOOL bEnabled = [self IsEnabledWithRow:0 column:0];
    [(QDTextField*)view setTextColor:bEnabled ? [NSColor controlTextColor] : [NSColor whiteColor]];
}

@end

@implementation QDDUINoDisplayEdit (QDDUIEditAction)

- (void)ActTextField:(id)sender
{
    [self CommitStringValueOfSender:sender];
}

@end
