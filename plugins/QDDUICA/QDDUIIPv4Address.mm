// QDDUICA - controls bundle
// QDDUIIPv4Address: IPv4 address fields.
#import "QDDUIIPv4Address.h"

#import "QDIPTextFieldView.h"
#include "QDDUIModelLock.h"

namespace
{

NSString* const kIPv4AddressNoTextDisable = @"IPv4AddressNoTextDisable";
// The size the view is made with; it then takes its matrix's size.
constexpr CGFloat kInitialWidth = 312;
constexpr CGFloat kInitialHeight = 22;

} // namespace

@implementation QDDUIIPv4Address

+ (NSArray*)SupportedTypeNames
{
    return [NSArray arrayWithObjects:@"IPv4Address", kIPv4AddressNoTextDisable, nil];
}

- (void)Setup
{
    CQDDUIModelLock guard(m_objModelLock);
    m_bActionable = YES;
    m_bFocusable = YES;
    m_bIsNoTextDisableMode = [m_objControlType isEqualToString:kIPv4AddressNoTextDisable];
}

- (void)BuildView
{
    [super BuildView];
    if (![self BuildsOwnType])
        return;
    const NSRect frame = [self GetFrame];
    QDIPTextFieldView* view =
        [[[QDIPTextFieldView alloc] initWithFrame:NSMakeRect(frame.origin.x, frame.origin.y, kInitialWidth, kInitialHeight)]
            autorelease];
    if (view == nil)
        return;
    [[view ContentMatrix] setTarget:self];
    [[view ContentMatrix] setAction:@selector(ActTextField:)];
    NSString* text = [self StoredValue];
    if (text != nil)
        [view SetStringValue:text];
    BOOL bNoTextDisableMode = NO;
    {
        CQDDUIModelLock guard(m_objModelLock);
        bNoTextDisableMode = m_bIsNoTextDisableMode;
    }
    [view SetNoTextDisableMode:bNoTextDisableMode];
    [view SetEnabled:[self IsEnabledWithRow:0 column:0]];
    [self KeepBuiltView:view];
}

- (void)UpdateUISettings
{
    [super UpdateUISettings];
    NSView* view = [self GetView];
    if (![view isKindOfClass:[QDIPTextFieldView class]])
        return;
    QDIPTextFieldView* addressView = (QDIPTextFieldView*)view;
    NSString* text = [self GetValueStringWithRow:0 column:0];
    if (text != nil)
        [addressView SetStringValue:text];
    [addressView SetEnabled:[self IsEnabledWithRow:0 column:0]];
}

@end

@implementation QDDUIIPv4Address (QDDUIIPv4AddressAction)

- (void)ActTextField:(id)sender
{
    NSView* view = [self GetView];
    if (![view isKindOfClass:[QDIPTextFieldView class]] || sender == nil || sender != [(QDIPTextFieldView*)view ContentMatrix])
        return;
    [self SetValueString:[(QDIPTextFieldView*)view StringValue] row:0 column:0];
}

@end
