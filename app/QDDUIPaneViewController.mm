// QDApp - window side
// QDDUIPaneViewController: the view tree of one pane of a dialog.
#import "QDDUIPaneViewController.h"

#import "QDDUIControlMap.h"
#import "QDDUIDialogController.h"
#import "QDDUIView.h"
#import "QDNibBuilders.h"
#import "QDNotificationNames.h"
#include "QDObjectMonitor.h"

namespace
{

// Dialog windows and pane views are 600 points wide.
constexpr CGFloat kPaneWidth = 600;

NSString* const kButton = @"Button";
NSString* const kDefaultButton = @"DefaultButton";
NSString* const kCancelButton = @"CancelButton";

BOOL IsButtonType(NSString* type)
{
    return [type isEqualToString:kButton] || [type isEqualToString:kDefaultButton] || [type isEqualToString:kCancelButton];
}

// The view into which a child's view goes: a box's content view, else the view itself.
NSView* ContainerOfView(NSView* view)
{
    return [view isKindOfClass:[NSBox class]] ? [(NSBox*)view contentView] : view;
}

} // namespace

@interface QDDUIPaneViewController (QDDUIPaneViewControllerPrivate)
// The keys of the view map, taken under the monitor.
- (NSArray*)ViewMapKeys;
@end

@implementation QDDUIPaneViewController

- (id)InitWithControlMap:(QDDUIControlMap*)controlMap
{
    self = [super init];
    if (self == nil)
        return nil;
    m_objViewMap = [[NSMutableDictionary alloc] init];
    if (![QDNibBuilders LoadNibNamed:@"DUIPaneView" owner:self] || m_ibContentView == nil)
    {
        [self release];
        return nil;
    }
    m_objControlMap = [controlMap retain];
    return self;
}

- (void)awakeFromNib
{
    NSRect frame = [m_ibContentView frame];
    if (frame.size.width != kPaneWidth)
    {
        frame.size.width = kPaneWidth;
        [m_ibContentView setFrame:frame];
    }
    [[NSNotificationCenter defaultCenter] addObserver:self selector:@selector(DUIChanged:) name:QDDUIChangeNotification
                                               object:nil];
}

- (void)dealloc
{
    [[NSNotificationCenter defaultCenter] removeObserver:self];
    [m_ibContentView release];
    [m_objControlMap release];
    [m_objViewMap release];
    [m_objRootPaneControlKey release];
    [super dealloc];
}

- (void)BuildWithPaneControlKey:(NSValue*)paneKey sizeable:(BOOL)bSizeable
{
    if (paneKey == nil)
        return;
    {
        CQDObjectMonitor monitor(self);
        [m_objViewMap setObject:m_ibContentView forKey:paneKey];
    }
    [paneKey retain];
    [m_objRootPaneControlKey release];
    m_objRootPaneControlKey = paneKey;
    m_bBuildFlag = YES;
    [self BuildChildControlsWithParentControlKey:paneKey];
    if (bSizeable)
    {
        NSRect reach = NSZeroRect;
        NSEnumerator* subviews = [[m_ibContentView subviews] objectEnumerator];
        for (NSView* view = [subviews nextObject]; view != nil; view = [subviews nextObject])
        {
            if (!NSIsEmptyRect([view frame]))
                reach = NSUnionRect(reach, [view frame]);
        }
        const NSSize size = [m_ibContentView frame].size;
        if (reach.size.width > size.width)
            [m_ibContentView setFrameSize:NSMakeSize(reach.size.width, size.height)];
    }
    [m_ibContentView sizeToFit];
    m_bBuildFlag = NO;
}

- (void)BuildChildControlsWithParentControlKey:(NSValue*)parentKey
{
    if (parentKey == nil)
        return;
    CQDObjectMonitor monitor(self);
    NSView* parentView = [m_objViewMap objectForKey:parentKey];
    const void* parentHandle = [parentKey pointerValue];
    NSMutableArray* children = [NSMutableArray array];
    BOOL bHasDefaultButton = NO;
    NSEnumerator* keys = [m_objControlMap GetKeyEnumerator];
    for (NSValue* key = [keys nextObject]; key != nil; key = [keys nextObject])
    {
        id<QDDUIPlatformControlIFProtocol> control = [m_objControlMap ControlForKey:key];
        if (control == nil || [control GetParentPlatformControlHandle] != parentHandle)
            continue;
        [children addObject:control];
        if ([[control GetControlType] isEqualToString:kDefaultButton])
            bHasDefaultButton = YES;
        [control BuildView];
        NSView* view = [control HasView] ? [control GetView] : nil;
        if (view != nil)
            [m_objViewMap setObject:view forKey:key];
        if (view != nil && [view superview] == nil && view != parentView && parentView != nil)
            [ContainerOfView(parentView) addSubview:view];
        [self BuildChildControlsWithParentControlKey:key];
    }
    if (!bHasDefaultButton)
        return;
    // A button row: its push buttons leave the pane, the window's own buttons stand in for them
    // (QDDUIDialogController). Check boxes and radio buttons, buttons too, stay.
    NSEnumerator* each = [children objectEnumerator];
    for (id<QDDUIPlatformControlIFProtocol> child = [each nextObject]; child != nil; child = [each nextObject])
    {
        if (IsButtonType([child GetControlType]) && [[child GetView] isKindOfClass:[NSButton class]])
            [child SetView:nil];
    }
    if (parentView != nil && [[ContainerOfView(parentView) subviews] count] == 0 && parentView != m_ibContentView)
        [parentView removeFromSuperview];
}

- (NSArray*)GetButtons
{
    CQDObjectMonitor monitor(self);
    NSArray* views = [m_objViewMap allValues];
    NSMutableArray* buttons = [NSMutableArray array];
    NSEnumerator* keys = [m_objControlMap GetKeyEnumerator];
    for (NSValue* key = [keys nextObject]; key != nil; key = [keys nextObject])
    {
        id<QDDUIPlatformControlIFProtocol> control = [m_objControlMap ControlForKey:key];
        if (control == nil || !IsButtonType([control GetControlType]))
            continue;
        NSView* view = [control GetView];
        if (view != nil && [views indexOfObjectIdenticalTo:view] == NSNotFound)
            continue;
        // A button without a view is one of this pane's when its parent is in the pane.
        if (view == nil && [m_objViewMap objectForKey:[QDDUIControlMap KeyForHandle:[control GetParentPlatformControlHandle]]] == nil)
            continue;
        [buttons addObject:control];
    }
    return buttons;
}

- (void)DUIChanged:(NSNotification*)notification
{
    NSValue* key = [[notification userInfo] objectForKey:DUIControlKey];
    if (key == nil)
        return;
    CQDObjectMonitor monitor(self);
    if ([m_objViewMap objectForKey:key] == nil)
        return;
    id<QDDUIPlatformControlIFProtocol> control = [m_objControlMap ControlForKey:key];
    if (control == nil)
        return;
    NSArray* modes = [NSArray arrayWithObjects:NSDefaultRunLoopMode, NSModalPanelRunLoopMode, NSEventTrackingRunLoopMode, nil];
    [self performSelectorOnMainThread:@selector(UpdateUISettingsWithControl:) withObject:control waitUntilDone:NO
                                modes:modes];
}

- (void)UpdateUISettingsWithControl:(id<QDDUIPlatformControlIFProtocol>)control
{
    if (control == nil)
        return;
    NSView* view = [control GetView];
    NSView* built = nil;
    {
        CQDObjectMonitor monitor(self);
        built = [m_objViewMap objectForKey:[QDDUIControlMap KeyForHandle:control]];
    }
    if (view == nil || view == built || ![view isKindOfClass:[NSButton class]])
    {
        [control UpdateUISettings];
        return;
    }
    // The control drives one of the window's buttons, which stays where the window has it.
    NSButton* button = (NSButton*)view;
    NSString* title = [control GetValueStringWithRow:0 column:0];
    if ([[control GetControlType] isEqualToString:kCancelButton])
        title = [QDDUIDialogController MacCancelStringWithString:title];
    [button setTitle:title];
    [button setHidden:![control IsVisibleWithRow:0 column:0]];
    [button setEnabled:[control IsEnabledWithRow:0 column:0]];
}

- (void)PrepareVisible
{
    if (m_bBuildFlag && m_objRootPaneControlKey != nil)
    {
        [self BuildChildControlsWithParentControlKey:m_objRootPaneControlKey];
        [m_ibContentView sizeToFit];
        m_bBuildFlag = NO;
    }
    NSEnumerator* keys = [[self ViewMapKeys] objectEnumerator];
    for (NSValue* key = [keys nextObject]; key != nil; key = [keys nextObject])
        [[m_objControlMap ControlForKey:key] PrepareVisible];
}

- (void)PrepareInvisible
{
    NSEnumerator* keys = [[self ViewMapKeys] objectEnumerator];
    for (NSValue* key = [keys nextObject]; key != nil; key = [keys nextObject])
        [[m_objControlMap ControlForKey:key] PrepareInvisible];
}

- (void)CleanupWhenClosed
{
    CQDObjectMonitor monitor(self);
    NSEnumerator* views = [m_objViewMap objectEnumerator];
    for (NSView* view = [views nextObject]; view != nil; view = [views nextObject])
    {
        if ([view isKindOfClass:[NSControl class]])
        {
            [(NSControl*)view setTarget:nil];
            [(NSControl*)view setAction:NULL];
        }
    }
}

- (QDDUIView*)GetContentView
{
    return m_ibContentView;
}

- (QDDUIControlMap*)GetControlMap
{
    return m_objControlMap;
}

- (NSMutableDictionary*)GetViewMap
{
    return m_objViewMap;
}

@end

@implementation QDDUIPaneViewController (QDDUIPaneViewControllerPrivate)

- (NSArray*)ViewMapKeys
{
    CQDObjectMonitor monitor(self);
    return [m_objViewMap allKeys];
}

@end
