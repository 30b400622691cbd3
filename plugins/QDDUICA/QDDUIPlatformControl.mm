// QDDUICA - controls bundle
// QDDUIPlatformControl: the base of every control of the bundle.
#import "QDDUIPlatformControl.h"

#include <cstdint>
#include <cstdlib>

#include "QDDUIModelLock.h"

// QDDUIPlatformControlFocus: the focus calls, run on the main thread.
@interface QDDUIPlatformControl (QDDUIPlatformControlFocus)
// The request is an array holding whether to move the focus; the answer is appended to it.
- (void)AnswerFocusRequest:(NSMutableArray*)request;
- (BOOL)AnswerFocusOnMainThread:(BOOL)bMove;
@end

@implementation QDDUIPlatformControl

+ (BOOL)IsSupportedType:(NSString*)type
{
    return [[self SupportedTypeNames] containsObject:type];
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
    self = [super init];
    if (self == nil)
        return nil;
    m_objModelLock = [[NSRecursiveLock alloc] init];
    if (m_objModelLock == nil)
    {
        [self release];
        return nil;
    }
    m_objControlType = [type copy];
    m_objParentControl = [parent retain];
    m_eAlign = align;
    m_nX = x;
    m_nY = y;
    m_nWidth = width;
    m_nHeight = height;
    m_objControlEventIF = [eventIF retain];
    m_bEnabled = YES;
    m_bVisibled = YES;
    m_bFocusable = NO;
    m_bActionable = NO;
    m_bSelectable = NO;
    m_eState = 0;
    m_nTag = 0;
    m_objStringValue = nil;
    m_objView = nil;
    return self;
}

- (void)dealloc
{
    [m_objControlType release];
    m_objControlType = nil;
    [m_objParentControl release];
    m_objParentControl = nil;
    [m_objControlEventIF release];
    m_objControlEventIF = nil;
    [m_objStringValue release];
    m_objStringValue = nil;
    [m_objView release];
    m_objView = nil;
    [m_objModelLock release];
    m_objModelLock = nil;
    [super dealloc];
}

- (void)Setup
{
}

- (id)GetParentHandle
{
    return m_objParentControl;
}

- (id)GetParentPlatformControlHandle
{
    if (m_objParentControl != nil && [m_objParentControl conformsToProtocol:@protocol(QDDUIPlatformControlIFProtocol)])
        return m_objParentControl;
    return nil;
}

- (id)GetPlatformControlHandle
{
    return self;
}

- (NSString*)GetControlType
{
    return m_objControlType;
}

- (id<QDDUIControlEventIFProtocol>)GetControlEventIF
{
    return m_objControlEventIF;
}

- (uint32_t)GetAlignment
{
    return m_eAlign;
}

- (NSMutableArray*)GetColumnList
{
    return nil;
}

- (NSMutableArray*)GetRowList
{
    return nil;
}

- (NSRect)GetFrame
{
    CQDDUIModelLock guard(m_objModelLock);
    return NSMakeRect(m_nX, m_nY, m_nWidth, m_nHeight);
}

- (int32_t)GetTag
{
    CQDDUIModelLock guard(m_objModelLock);
    return m_nTag;
}

- (void)SetTag:(int32_t)tag
{
    CQDDUIModelLock guard(m_objModelLock);
    m_nTag = tag;
}

- (void)BuildView
{
    [self CleanView];
}

- (NSView*)GetView
{
    CQDDUIModelLock guard(m_objModelLock);
    return [[m_objView retain] autorelease];
}

- (void)SetView:(NSView*)view
{
    NSView* previous = nil;
    {
        CQDDUIModelLock guard(m_objModelLock);
        previous = m_objView;
        m_objView = [view retain];
    }
    if ([previous superview] != nil)
        [previous removeFromSuperview];
    [previous release];
}

- (BOOL)HasView
{
    CQDDUIModelLock guard(m_objModelLock);
    return m_objView != nil;
}

- (void)CleanView
{
    NSView* previous = nil;
    {
        CQDDUIModelLock guard(m_objModelLock);
        previous = m_objView;
        m_objView = nil;
    }
    [previous release];
}

- (void)AddSubControl:(id)control
{
}

- (NSArray*)GetSubControls
{
    return nil;
}

- (void)UpdateUISettings
{
    NSView* view = [self GetView];
    if (view == nil)
        return;
    const BOOL bHidden = ![self IsVisibleWithRow:0 column:0];
    [view setHidden:bHidden];
    if (bHidden)
    {
        if ([view superview] != nil)
            [view removeFromSuperview];
    }
    else if ([view superview] == nil)
    {
        NSView* parentView = [[self GetParentPlatformControlHandle] GetView];
        if ([parentView isKindOfClass:[NSBox class]])
            parentView = [(NSBox*)parentView contentView];
        // A radio button shares its set's view: the set places it, and a view never goes into itself.
        if (parentView != nil && ![parentView isDescendantOf:view])
            [parentView addSubview:view];
    }
    if (![view isKindOfClass:[NSControl class]])
        return;
    NSControl* control = (NSControl*)view;
    if (![control isKindOfClass:[NSImageView class]])
    {
        // Not while the user is typing into it.
        NSString* value = [self GetValueStringWithRow:0 column:0];
        if (value != nil && [control currentEditor] == nil)
            [control setStringValue:value];
    }
    [control setEnabled:[self IsEnabledWithRow:0 column:0]];
}

- (void)PrepareInvisible
{
}

- (void)PrepareVisible
{
}

- (void)MoveControlX:(int32_t)x y:(int32_t)y width:(int32_t)width height:(int32_t)height
{
    CQDDUIModelLock guard(m_objModelLock);
    m_nX = x;
    m_nY = y;
    m_nWidth = width;
    m_nHeight = height;
}

- (void)SetCaption:(NSString*)caption row:(int32_t)row column:(int32_t)column
{
    [self SetValue:caption row:row column:column];
}

- (void)SetPrefix:(NSString*)prefix row:(int32_t)row column:(int32_t)column
{
    [self SetValue:prefix row:row column:column];
}

- (void)SetSuffix:(NSString*)suffix row:(int32_t)row column:(int32_t)column
{
    [self SetValue:suffix row:row column:column];
}

- (void)SetImage:(NSData*)image row:(int32_t)row column:(int32_t)column
{
}

- (void)SetValueString:(NSString*)value row:(int32_t)row column:(int32_t)column
{
    id<QDDUIControlEventIFProtocol> eventIF = nil;
    {
        CQDDUIModelLock guard(m_objModelLock);
        NSString* current = [self GetValueWithRow:row column:column];
        const BOOL bChanged = value == nil || ![current isEqualToString:value];
        if (bChanged)
            [self SetValue:value row:row column:column];
        eventIF = [self EventIFToReportChange:bChanged];
    }
    [eventIF OnDUIChangedEvent:self];
}

- (NSString*)GetValueStringWithRow:(int32_t)row column:(int32_t)column
{
    return [self GetValueWithRow:row column:column];
}

- (void)SetValueLong:(int32_t)value row:(int32_t)row column:(int32_t)column
{
    [self SetValueString:[NSString stringWithFormat:@"%d", value] row:row column:column];
}

- (int32_t)GetValueLongWithRow:(int32_t)row column:(int32_t)column
{
    // The leading decimal integer after white space, held to the 32-bit range; 0 without one.
    const char* text = [[self GetValueWithRow:row column:column] UTF8String];
    if (text == nullptr)
        return 0;
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

- (void)SetYear:(int32_t)year
          month:(int32_t)month
            day:(int32_t)day
           hour:(int32_t)hour
         minute:(int32_t)minute
         second:(int32_t)second
            row:(int32_t)row
         column:(int32_t)column
{
}

- (void)GetYear:(int32_t*)year
          month:(int32_t*)month
            day:(int32_t*)day
           hour:(int32_t*)hour
         minute:(int32_t*)minute
         second:(int32_t*)second
            row:(int32_t)row
         column:(int32_t)column
{
}

- (void)SetState:(int32_t)state row:(int32_t)row column:(int32_t)column
{
    id<QDDUIControlEventIFProtocol> eventIF = nil;
    {
        CQDDUIModelLock guard(m_objModelLock);
        const BOOL bChanged = state != m_eState;
        if (bChanged)
            m_eState = state;
        eventIF = [self EventIFToReportChange:bChanged];
    }
    [eventIF OnDUIClickedEvent:self];
}

- (int32_t)GetStateWithRow:(int32_t)row column:(int32_t)column
{
    CQDDUIModelLock guard(m_objModelLock);
    return m_eState;
}

- (void)SetEnabled:(BOOL)bEnabled row:(int32_t)row column:(int32_t)column
{
    CQDDUIModelLock guard(m_objModelLock);
    m_bEnabled = bEnabled;
}

- (BOOL)IsEnabledWithRow:(int32_t)row column:(int32_t)column
{
    CQDDUIModelLock guard(m_objModelLock);
    return m_bEnabled;
}

- (void)SetVisible:(BOOL)bVisible row:(int32_t)row column:(int32_t)column
{
    CQDDUIModelLock guard(m_objModelLock);
    m_bVisibled = bVisible;
}

- (BOOL)IsVisibleWithRow:(int32_t)row column:(int32_t)column
{
    CQDDUIModelLock guard(m_objModelLock);
    return m_bVisibled;
}

- (BOOL)SetFocus
{
    return [self AnswerFocusOnMainThread:YES];
}

- (BOOL)IsFocus
{
    return [self AnswerFocusOnMainThread:NO];
}

- (void)ClearEnumListWithRow:(int32_t)row column:(int32_t)column
{
}

- (void)SetRangeWithMin:(int32_t)min max:(int32_t)max row:(int32_t)row column:(int32_t)column
{
}

- (void)SetDropDownHeightWithCount:(int32_t)count row:(int32_t)row column:(int32_t)column
{
}

- (NSSize)GetSizeWithRow:(int32_t)row column:(int32_t)column
{
    CQDDUIModelLock guard(m_objModelLock);
    return NSMakeSize(m_nWidth, m_nHeight);
}

- (void)AddColumnWithCaption:(NSString*)caption width:(int32_t)width
{
}

- (void)SortWithColumn:(int32_t)column isAscend:(BOOL)bAscend
{
}

- (void)InsertString:(NSString*)string atIndex:(int32_t)index
{
}

- (void)RemoveAt:(int32_t)index
{
}

- (void)AddItemString:(NSString*)string
{
}

- (void)RemoveAll
{
}

- (int32_t)GetCount
{
    return 0;
}

- (void)SelectItemAtIndex:(int32_t)index
{
}

- (void)UpSelected
{
}

- (void)DownSelected
{
}

- (void)ClearSelected
{
}

- (int32_t)GetSelectedIndex:(int32_t)n
{
    return -1;
}

- (int32_t)GetSelectedCount
{
    return 0;
}

@end

@implementation QDDUIPlatformControl (QDDUIPlatformControlSetting)

- (void)SetValue:(NSString*)value row:(int32_t)row column:(int32_t)column
{
    NSString* text = value != nil ? [value copy] : [@"" retain];
    NSString* previous = nil;
    {
        CQDDUIModelLock guard(m_objModelLock);
        previous = m_objStringValue;
        m_objStringValue = text;
    }
    [previous release];
}

- (NSString*)GetValueWithRow:(int32_t)row column:(int32_t)column
{
    CQDDUIModelLock guard(m_objModelLock);
    if (m_objStringValue == nil)
        return @"";
    return [[m_objStringValue retain] autorelease];
}

@end

@implementation QDDUIPlatformControl (QDDUIPlatformControlBuilding)

+ (NSArray*)SupportedTypeNames
{
    return [NSArray array];
}

- (BOOL)BuildsOwnType
{
    return [[[self class] SupportedTypeNames] containsObject:[self GetControlType]];
}

- (NSString*)StoredValue
{
    CQDDUIModelLock guard(m_objModelLock);
    return [[m_objStringValue retain] autorelease];
}

- (BOOL)IsActionable
{
    CQDDUIModelLock guard(m_objModelLock);
    return m_bActionable;
}

- (BOOL)IsOwnView:(id)sender
{
    CQDDUIModelLock guard(m_objModelLock);
    return sender != nil && sender == m_objView;
}

- (NSButton*)BuildButtonOfType:(NSButtonType)buttonType action:(SEL)action
{
    if (![self BuildsOwnType])
        return nil;
    NSButton* button = [[[NSButton alloc] initWithFrame:[self GetFrame]] autorelease];
    [button setButtonType:buttonType];
    [button setEnabled:[self IsEnabledWithRow:0 column:0]];
    [button setTarget:self];
    [button setAction:action];
    NSString* title = [self StoredValue];
    if (title != nil)
        [button setTitle:title];
    return button;
}

- (void)KeepBuiltView:(NSView*)view
{
    [view setHidden:![self IsVisibleWithRow:0 column:0]];
    NSView* previous = nil;
    {
        CQDDUIModelLock guard(m_objModelLock);
        previous = m_objView;
        m_objView = [view retain];
    }
    [previous release];
}

- (id<QDDUIControlEventIFProtocol>)EventIFToReportChange:(BOOL)bChanged
{
    CQDDUIModelLock guard(m_objModelLock);
    if (!bChanged || m_objView == nil || !m_bActionable || m_objControlEventIF == nil)
        return nil;
    return [[m_objControlEventIF retain] autorelease];
}

- (void)CommitStringValueOfSender:(id)sender
{
    if ([self IsOwnView:sender])
        [self SetValueString:[sender stringValue] row:0 column:0];
}

- (void)PerformOnMainThread:(SEL)selector withObject:(id)argument
{
    if ([NSThread isMainThread])
    {
        [self performSelector:selector withObject:argument];
        return;
    }
    NSArray* modes = [NSArray arrayWithObjects:NSDefaultRunLoopMode, NSModalPanelRunLoopMode, NSEventTrackingRunLoopMode, nil];
    [self performSelectorOnMainThread:selector withObject:argument waitUntilDone:YES modes:modes];
}

@end

@implementation QDDUIPlatformControl (QDDUIPlatformControlFocus)

- (void)AnswerFocusRequest:(NSMutableArray*)request
{
    const BOOL bMove = [[request objectAtIndex:0] boolValue];
    NSView* view = nil;
    {
        CQDDUIModelLock guard(m_objModelLock);
        if (m_bFocusable)
            view = [[m_objView retain] autorelease];
    }
    NSWindow* window = [view window];
    BOOL bAnswer = NO;
    if (window != nil)
        bAnswer = bMove ? [window makeFirstResponder:view] : [window firstResponder] == view;
    [request addObject:[NSNumber numberWithBool:bAnswer]];
}

- (BOOL)AnswerFocusOnMainThread:(BOOL)bMove
{
    // The first responder is view work: the main thread answers.
    NSMutableArray* request = [NSMutableArray arrayWithObject:[NSNumber numberWithBool:bMove]];
    [self PerformOnMainThread:@selector(AnswerFocusRequest:) withObject:request];
    return [[request lastObject] boolValue];
}

@end
