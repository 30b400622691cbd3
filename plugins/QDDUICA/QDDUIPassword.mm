// QDDUICA - controls bundle
// QDDUIPassword: password fields.
#import "QDDUIPassword.h"

#include "QDDUIModelLock.h"
#import "QDDUITextFieldBuilder.h"

@implementation QDDUIPassword

+ (NSArray*)SupportedTypeNames
{
    return [NSArray arrayWithObject:@"Password"];
}

- (void)Setup
{
    CQDDUIModelLock guard(m_objModelLock);
    m_bFocusable = YES;
    m_bActionable = YES;
}

- (void)BuildView
{
    [super BuildView];
    QDDUIBuildTextFieldView(self, SQDDUITextFieldKind{[NSSecureTextField class], NO, YES}, @selector(ActTextField:));
}

- (void)PrepareVisible
{
    [super PrepareVisible];
    NSView* view = [self GetView];
    if ([view isKindOfClass:[NSTextField class]])
        [(NSTextField*)view setStringValue:[self GetValueWithRow:0 column:0]];
}

@end

@implementation QDDUIPassword (QDDUIPasswordAction)

- (void)ActTextField:(id)sender
{
    [self CommitStringValueOfSender:sender];
}

@end
