// QDDUICA - controls bundle
// QDDUIRadioButton: radio button groups.
#import "QDDUIRadioButton.h"

#include "QDDUIModelLock.h"

namespace
{

NSString* const kRadioButtonSet = @"RadioButtonSet";
NSString* const kFirstRadioButton = @"First_RadioButton";
NSString* const kRadioButton = @"RadioButton";

// The tag of a cell that no radio button has taken yet.
constexpr NSInteger kFreeCellTag = -1;

} // namespace

// QDDUIRadioButtonBuilding: the views of the set and of its buttons.
@interface QDDUIRadioButton (QDDUIRadioButtonBuilding)
- (NSMatrix*)BuildMatrixWithFrame:(NSRect)frame;
// The set's matrix when the parent is a set whose matrix has a cell, else nil.
- (NSMatrix*)MatrixOfParent:(id)parent;
// Makes the cell this button's: radio type, enabled flag, title.
- (void)SetUpCell:(NSButtonCell*)cell;
// Selects the button's cell when its state is on, keeps its tag and joins the set.
- (NSMatrix*)JoinMatrix:(NSMatrix*)matrix withCell:(NSButtonCell*)cell parent:(id)parent;
@end

@implementation QDDUIRadioButton

+ (NSArray*)SupportedTypeNames
{
    return [NSArray arrayWithObjects:kRadioButtonSet, kFirstRadioButton, kRadioButton, nil];
}

- (id)InitWithControlType:(NSString*)type
                   parent:(id)parent
                    align:(uint32_t)align
                        x:(int32_t)x
                        y:(int32_t)y
                    width:(int32_t)width
                   height:(int32_t)height
                  eventIF:(id<QDDUIControlEventIFProtocol>)eventIF
{
    self = [super InitWithControlType:type parent:parent align:align x:x y:y width:width height:height eventIF:eventIF];
    if (self == nil)
        return nil;
    m_objSubControls = [[NSMutableArray alloc] init];
    return self;
}

- (void)dealloc
{
    [m_objSubControls release];
    m_objSubControls = nil;
    [super dealloc];
}

- (void)Setup
{
    CQDDUIModelLock guard(m_objModelLock);
    m_bActionable = ![m_objControlType isEqualToString:kRadioButtonSet];
    m_bFocusable = NO;
}

- (void)BuildView
{
    [super BuildView];
    const NSRect frame = [self GetFrame];
    NSString* type = [self GetControlType];
    NSMatrix* view = nil;
    if ([type isEqualToString:kRadioButtonSet])
    {
        view = [self BuildMatrixWithFrame:frame];
    }
    else if ([type isEqualToString:kFirstRadioButton])
    {
        id parent = [self GetParentPlatformControlHandle];
        NSMatrix* matrix = [self MatrixOfParent:parent];
        if (matrix != nil)
        {
            // The first cell, or a new one at the left when another button holds it.
            NSButtonCell* cell = [matrix cellAtRow:0 column:0];
            if ([cell tag] != kFreeCellTag)
            {
                [matrix insertColumn:0];
                [matrix sizeToCells];
                cell = [matrix cellAtRow:0 column:0];
            }
            [cell setTag:0];
            [self SetUpCell:cell];
            [matrix setCellSize:frame.size];
            [matrix sizeToCells];
            view = [self JoinMatrix:matrix withCell:cell parent:parent];
        }
    }
    else if ([type isEqualToString:kRadioButton])
    {
        id parent = [self GetParentPlatformControlHandle];
        NSMatrix* matrix = [self MatrixOfParent:parent];
        if (matrix != nil)
        {
            // The last cell: the free one, or a new one at the right, tagged after the one before.
            NSButtonCell* cell = [[matrix cells] lastObject];
            const NSInteger previousTag = [cell tag];
            if (previousTag != kFreeCellTag)
            {
                [matrix addColumn];
                [matrix sizeToCells];
                cell = [[matrix cells] lastObject];
                [cell setTag:previousTag + 1];
            }
            else
            {
                [cell setTag:1];
            }
            [self SetUpCell:cell];
            view = [self JoinMatrix:matrix withCell:cell parent:parent];
        }
    }
    if (view != nil)
        [self KeepBuiltView:view];
}

- (void)AddSubControl:(id)control
{
    CQDDUIModelLock guard(m_objModelLock);
    [m_objSubControls addObject:control];
}

- (NSArray*)GetSubControls
{
    CQDDUIModelLock guard(m_objModelLock);
    return [NSArray arrayWithArray:m_objSubControls];
}

- (void)UpdateUISettings
{
    [super UpdateUISettings];
    NSView* view = [self GetView];
    if ([view isKindOfClass:[NSMatrix class]] && [self GetStateWithRow:0 column:0] == 1)
        [(NSMatrix*)view selectCellWithTag:[self GetTag]];
}

@end

@implementation QDDUIRadioButton (QDDUIRadioButtonBuilding)

- (NSMatrix*)BuildMatrixWithFrame:(NSRect)frame
{
    NSMatrix* matrix = [[[NSMatrix alloc] initWithFrame:frame mode:NSRadioModeMatrix cellClass:[NSButtonCell class]
                                           numberOfRows:1 numberOfColumns:1] autorelease];
    if (matrix == nil)
        return nil;
    [matrix setAllowsEmptySelection:NO];
    [matrix setSelectionByRect:YES];
    [matrix setAutosizesCells:YES];
    [matrix setTarget:self];
    [matrix setAction:@selector(ActRadioButton:)];
    NSEnumerator* cells = [[matrix cells] objectEnumerator];
    for (NSCell* cell = [cells nextObject]; cell != nil; cell = [cells nextObject])
        [cell setTag:kFreeCellTag];
    return matrix;
}

- (NSMatrix*)MatrixOfParent:(id)parent
{
    if (![[parent GetControlType] isEqualToString:kRadioButtonSet])
        return nil;
    NSView* view = [parent GetView];
    if (![view isKindOfClass:[NSMatrix class]] || [[(NSMatrix*)view cells] count] == 0)
        return nil;
    return (NSMatrix*)view;
}

- (void)SetUpCell:(NSButtonCell*)cell
{
    [cell setButtonType:NSRadioButton];
    [cell setEnabled:[self IsEnabledWithRow:0 column:0]];
    [cell setLineBreakMode:NSLineBreakByTruncatingMiddle];
    NSString* title = [self StoredValue];
    if (title != nil)
        [cell setTitle:title];
}

- (NSMatrix*)JoinMatrix:(NSMatrix*)matrix withCell:(NSButtonCell*)cell parent:(id)parent
{
    if ([self GetStateWithRow:0 column:0] == 1)
        [matrix selectCellWithTag:[cell tag]];
    [self SetTag:static_cast<int32_t>([cell tag])];
    [parent AddSubControl:self];
    return matrix;
}

@end

@implementation QDDUIRadioButton (QDDUIRadioButtonAction)

- (void)ActRadioButton:(id)sender
{
    if (![self IsOwnView:sender])
        return;
    const NSInteger selectedTag = [[sender selectedCell] tag];
    [[sender window] makeFirstResponder:nil];
    NSEnumerator* buttons = [[self GetSubControls] objectEnumerator];
    for (QDDUIPlatformControl* button = [buttons nextObject]; button != nil; button = [buttons nextObject])
        [button SetState:([button GetTag] == selectedTag ? 1 : 0) row:0 column:0];
}

@end
