// QDApp - window side
// QDDUIPlainControl: the application's platform controls that hold no value.
#import "QDDUIPlainControl.h"

@implementation QDDUIPlainControl

+ (BOOL)IsSupportedType:(NSString*)type
{
    return NO;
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
    m_objControlType = [type copy];
    m_objParentControl = [parent retain];
    m_nX = x;
    m_nY = y;
    m_nWidth = width;
    m_nHeight = height;
    m_bEnabled = YES;
    m_bVisibled = YES;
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
    [m_objStringValue release];
    m_objStringValue = nil;
    [m_objView release];
    m_objView = nil;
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
    return nil;
}

- (uint32_t)GetAlignment
{
    return NSNaturalTextAlignment;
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
    @synchronized(self)
    {
        return NSMakeRect(m_nX, m_nY, m_nWidth, m_nHeight);
    }
}

- (int32_t)GetTag
{
    return 0;
}

- (void)SetTag:(int32_t)tag
{
}

- (void)BuildView
{
    [self CleanView];
}

- (NSView*)GetView
{
    @synchronized(self)
    {
        return [[m_objView retain] autorelease];
    }
}

- (void)SetView:(NSView*)view
{
    NSView* previous = nil;
    @synchronized(self)
    {
        previous = m_objView;
        m_objView = [view retain];
    }
    if ([previous superview] != nil)
        [previous removeFromSuperview];
    [previous release];
}

- (BOOL)HasView
{
    @synchronized(self)
    {
        return m_objView != nil;
    }
}

- (void)CleanView
{
    NSView* previous = nil;
    @synchronized(self)
    {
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
}

- (void)PrepareInvisible
{
}

- (void)PrepareVisible
{
}

- (void)MoveControlX:(int32_t)x y:(int32_t)y width:(int32_t)width height:(int32_t)height
{
    @synchronized(self)
    {
        m_nX = x;
        m_nY = y;
        m_nWidth = width;
        m_nHeight = height;
    }
}

- (void)SetCaption:(NSString*)caption row:(int32_t)row column:(int32_t)column
{
}

- (void)SetPrefix:(NSString*)prefix row:(int32_t)row column:(int32_t)column
{
}

- (void)SetSuffix:(NSString*)suffix row:(int32_t)row column:(int32_t)column
{
}

- (void)SetImage:(NSData*)image row:(int32_t)row column:(int32_t)column
{
}

- (void)SetValueString:(NSString*)value row:(int32_t)row column:(int32_t)column
{
}

- (NSString*)GetValueStringWithRow:(int32_t)row column:(int32_t)column
{
    @synchronized(self)
    {
        return m_objStringValue != nil ? [[m_objStringValue retain] autorelease] : @"";
    }
}

- (void)SetValueLong:(int32_t)value row:(int32_t)row column:(int32_t)column
{
}

- (int32_t)GetValueLongWithRow:(int32_t)row column:(int32_t)column
{
    return 0;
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
}

- (int32_t)GetStateWithRow:(int32_t)row column:(int32_t)column
{
    return 0;
}

- (void)SetEnabled:(BOOL)bEnabled row:(int32_t)row column:(int32_t)column
{
    @synchronized(self)
    {
        m_bEnabled = bEnabled;
    }
}

- (BOOL)IsEnabledWithRow:(int32_t)row column:(int32_t)column
{
    @synchronized(self)
    {
        return m_bEnabled;
    }
}

- (void)SetVisible:(BOOL)bVisible row:(int32_t)row column:(int32_t)column
{
    @synchronized(self)
    {
        m_bVisibled = bVisible;
    }
}

- (BOOL)IsVisibleWithRow:(int32_t)row column:(int32_t)column
{
    @synchronized(self)
    {
        return m_bVisibled;
    }
}

- (BOOL)SetFocus
{
    return NO;
}

- (BOOL)IsFocus
{
    return NO;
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
    @synchronized(self)
    {
        return NSMakeSize(m_nWidth, m_nHeight);
    }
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
