// QDDUICA - controls bundle
// QDIPTextFieldView: the view of the IPv4 address control.
#import "QDIPTextFieldView.h"

#include <cstdint>

#import "QDIPTextFieldMatrix.h"
#import "QDIPv4FieldFormatter.h"
#include "QDIPv4Fields.h"
#import "QDLimitTextFieldCell.h"
#import "QDUTF16Text.h"

namespace
{

constexpr int kFieldCount = 4;
// Each field is as wide as a cell showing this text.
NSString* const kFieldSizeText = @"0123456";
// The matrix's place in the view, and the view's size around it.
constexpr CGFloat kMatrixLeft = 2;
constexpr CGFloat kMatrixBottom = 3;
constexpr CGFloat kExtraWidth = 4;
constexpr CGFloat kExtraHeight = 6;
constexpr CGFloat kFieldGap = 21;
constexpr CGFloat kBezelInset = 2;

} // namespace

@interface QDIPTextFieldView (QDIPTextFieldViewPrivate)
- (NSMatrix*)BuildIPTextFieldMatrix;
- (void)SelectField:(NSInteger)column;
@end

@implementation QDIPTextFieldView

- (id)initWithFrame:(NSRect)frame
{
    self = [super initWithFrame:frame];
    if (self == nil)
        return nil;
    m_bIsNoTextDisableMode = NO;
    m_bIsEnabled = YES;
    m_objContentMatrix = nil;
    [self Setup];
    return self;
}

- (void)dealloc
{
    [m_objContentMatrix setDelegate:nil];
    [m_objContentMatrix release];
    m_objContentMatrix = nil;
    [super dealloc];
}

- (BOOL)isOpaque
{
    return YES;
}

- (void)Setup
{
    NSMatrix* matrix = [self BuildIPTextFieldMatrix];
    if (matrix == nil)
        return;
    [m_objContentMatrix release];
    m_objContentMatrix = [matrix retain];
    [m_objContentMatrix setDelegate:(id)self];
    const NSSize matrixSize = [m_objContentMatrix frame].size;
    [self setFrameSize:NSMakeSize(matrixSize.width + kExtraWidth, matrixSize.height + kExtraHeight)];
    [self addSubview:m_objContentMatrix];
    [self SetStringValue:@"0.0.0.0"];
    m_bIsEnabled = [m_objContentMatrix isEnabled];
}

- (void)drawRect:(NSRect)rect
{
    const NSRect bounds = [self bounds];
    [[NSColor whiteColor] set];
    if (!m_bIsEnabled)
    {
        NSRectFill(bounds);
        return;
    }
    NSDrawWhiteBezel(bounds, bounds);
    [[NSColor whiteColor] set];
    NSRectFill(NSInsetRect(bounds, kBezelInset, kBezelInset));
}

- (BOOL)control:(NSControl*)control textView:(NSTextView*)textView doCommandBySelector:(SEL)command
{
    const NSRange selection = [textView selectedRange];
    const NSInteger column = [m_objContentMatrix selectedColumn];
    if (selection.length != 0 || column < 0)
        return NO;
    if (sel_isEqual(command, @selector(moveLeft:)) && selection.location == 0 && column > 0)
    {
        [self SelectField:column - 1];
        return YES;
    }
    if (sel_isEqual(command, @selector(moveRight:)) && selection.location == [[textView string] length] && column < kFieldCount - 1)
    {
        [self SelectField:column + 1];
        return YES;
    }
    // Tab and back-tab go through the window's key views.
    return NO;
}

- (BOOL)control:(NSControl*)control didFailToFormatString:(NSString*)string errorDescription:(NSString*)error
{
    // GNUstep's number formatter takes no empty text: an emptied field ends its edit all the same,
    // and reads as 0.
    return [string length] == 0;
}

- (NSString*)StringValue
{
    if (m_objContentMatrix == nil)
        return nil;
    int values[kFieldCount] = {};
    for (int column = 0; column < kFieldCount; ++column)
        values[column] = [[m_objContentMatrix cellAtRow:0 column:column] intValue];
    return [NSString stringWithFormat:@"%d.%d.%d.%d", values[0], values[1], values[2], values[3]];
}

- (void)SetStringValue:(NSString*)value
{
    int32_t fields[kFieldCount] = {};
    if (m_objContentMatrix == nil || !QDIPv4ParseFields(QDUTF16Text(value), fields))
        return;
    for (int column = 0; column < kFieldCount; ++column)
        [[m_objContentMatrix cellAtRow:0 column:column] setIntValue:fields[column]];
    [m_objContentMatrix setNeedsDisplay:YES];
}

- (void)Clear
{
    for (int column = 0; column < kFieldCount; ++column)
        [[m_objContentMatrix cellAtRow:0 column:column] setStringValue:@""];
    [m_objContentMatrix setNeedsDisplay:YES];
}

- (BOOL)IsEnabled
{
    return m_bIsEnabled;
}

- (void)SetEnabled:(BOOL)bEnabled
{
    m_bIsEnabled = bEnabled;
    [m_objContentMatrix setEnabled:YES];
    NSColor* textColour = [NSColor controlTextColor];
    if (!bEnabled)
        textColour = m_bIsNoTextDisableMode ? [NSColor whiteColor] : [NSColor disabledControlTextColor];
    for (int column = 0; column < kFieldCount; ++column)
    {
        NSTextFieldCell* cell = [m_objContentMatrix cellAtRow:0 column:column];
        [cell setTextColor:textColour];
        [cell setEditable:bEnabled];
    }
    if (!bEnabled)
        [m_objContentMatrix setEnabled:NO];
    [self setNeedsDisplay:YES];
}

- (BOOL)IsNoTextDisableMode
{
    return m_bIsNoTextDisableMode;
}

- (void)SetNoTextDisableMode:(BOOL)bMode
{
    m_bIsNoTextDisableMode = bMode;
}

- (NSMatrix*)ContentMatrix
{
    return m_objContentMatrix;
}

- (void)setNextKeyView:(NSView*)view
{
    // The key-view chain runs from matrix to matrix.
    if ([view isKindOfClass:[QDIPTextFieldView class]])
        [m_objContentMatrix setNextKeyView:[(QDIPTextFieldView*)view ContentMatrix]];
    else
        [m_objContentMatrix setNextKeyView:view];
}

@end

@implementation QDIPTextFieldView (QDIPTextFieldViewPrivate)

- (void)SelectField:(NSInteger)column
{
    // The edit of the field ends first (committed and sent), then the next one begins: GNUstep's
    // matrix moves no edit by selecting another cell.
    [[self window] makeFirstResponder:m_objContentMatrix];
    [m_objContentMatrix selectTextAtRow:0 column:column];
}

- (NSMatrix*)BuildIPTextFieldMatrix
{
    QDLimitTextFieldCell* prototype = [[[QDLimitTextFieldCell alloc] initTextCell:kFieldSizeText] autorelease];
    if (prototype == nil)
        return nil;
    const NSSize cellSize = [prototype cellSize];
    const NSRect bounds = [self bounds];
    const NSRect frame = NSMakeRect(bounds.origin.x + kMatrixLeft, bounds.origin.y + kMatrixBottom, bounds.size.width,
                                    bounds.size.height);
    NSMatrix* matrix = [[[QDIPTextFieldMatrix alloc] initWithFrame:frame mode:NSTrackModeMatrix
                                                         cellClass:[QDLimitTextFieldCell class] numberOfRows:1
                                                   numberOfColumns:kFieldCount] autorelease];
    if (matrix == nil)
        return nil;
    NSCharacterSet* digits = [NSCharacterSet characterSetWithCharactersInString:@"0123456789"];
    for (NSInteger row = 0; row < [matrix numberOfRows]; ++row)
    {
        for (NSInteger column = 0; column < [matrix numberOfColumns]; ++column)
        {
            NSNumberFormatter* formatter = [[[QDIPv4FieldFormatter alloc] init] autorelease];
            if (formatter == nil)
                return nil;
            [formatter setFormat:@"0"];
            [formatter setMinimum:[NSDecimalNumber decimalNumberWithString:@"0"]];
            [formatter setMaximum:[NSDecimalNumber decimalNumberWithString:@"255"]];
            QDLimitTextFieldCell* cell = [matrix cellAtRow:row column:column];
            [cell setFormatter:formatter];
            [cell setStringValue:@"0"];
            [cell setTag:column + 1];
            [cell setControlSize:NSRegularControlSize];
            [cell setFocusRingType:NSFocusRingTypeNone];
            [cell setAlignment:NSCenterTextAlignment];
            [cell setBezeled:NO];
            [cell setBordered:NO];
            [cell setEditable:YES];
            [cell setSelectable:YES];
            [cell setScrollable:YES];
            [cell setSendsActionOnEndEditing:YES];
            [cell SetMaxLength:static_cast<int>(kQDIPv4OctetLength)];
            [cell SetInputCharacterSet:digits];
        }
    }
    [matrix setCellSize:cellSize];
    [matrix setIntercellSpacing:NSMakeSize(kFieldGap, 0)];
    [matrix setDrawsBackground:YES];
    [matrix setBackgroundColor:[NSColor whiteColor]];
    [matrix setDrawsCellBackground:NO];
    [matrix sizeToCells];
    return matrix;
}

@end
