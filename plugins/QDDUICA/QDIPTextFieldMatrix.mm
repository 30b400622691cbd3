// QDDUICA - controls bundle
// QDIPTextFieldMatrix: the matrix of the IPv4 address control's four octet fields.
#import "QDIPTextFieldMatrix.h"

@implementation QDIPTextFieldMatrix

- (BOOL)textView:(NSTextView*)textView shouldChangeTextInRange:(NSRange)range replacementString:(NSString*)replacement
{
    id cell = [self selectedCell];
    if (![cell respondsToSelector:_cmd])
        return YES;
    return [cell textView:textView shouldChangeTextInRange:range replacementString:replacement];
}

- (BOOL)textView:(NSTextView*)textView doCommandBySelector:(SEL)command
{
    id delegate = [self delegate];
    if (![delegate respondsToSelector:@selector(control:textView:doCommandBySelector:)])
        return NO;
    return [delegate control:self textView:textView doCommandBySelector:command];
}

- (void)textDidEndEditing:(NSNotification*)notification
{
    NSCell* cell = [[[self selectedCell] retain] autorelease];
    m_bSentAction = NO;
    [super textDidEndEditing:notification];
    if (!m_bSentAction && [cell sendsActionOnEndEditing])
        [self sendAction:[self action] to:[self target]];
}

- (BOOL)sendAction:(SEL)action to:(id)target
{
    m_bSentAction = YES;
    return [super sendAction:action to:target];
}

@end
