// Window tests
// ListChoice: an item chosen from the list of a pop-up button or a combo box with the real mouse.
#import "ListChoice.h"

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#import "WindowTestSupport.h"

namespace
{

// How far from its right edge a combo box's button is clicked.
constexpr CGFloat kComboButtonInset = 8;

// An X screen point (from the top left) of a point of a view.
struct SScreenPoint
{
    int x;
    int y;
};

SScreenPoint ScreenPointOf(NSView* view, NSPoint point)
{
    const NSPoint inWindow = [view convertPoint:point toView:nil];
    const NSPoint onScreen = [[view window] convertBaseToScreen:inWindow];
    return SScreenPoint{static_cast<int>(onScreen.x), CXvfbSession::Shared().GetHeight() - static_cast<int>(onScreen.y)};
}

// The X pointer moved onto the point of the view, then the button pressed or released by the X
// server when an action ("mousedown", "mouseup") is given.
void MovePointer(NSView* view, NSPoint point, const char* action = nullptr)
{
    const SScreenPoint onScreen = ScreenPointOf(view, point);
    std::vector<std::string> command = {"xdotool", "mousemove", std::to_string(onScreen.x), std::to_string(onScreen.y)};
    if (action != nullptr)
    {
        command.push_back(action);
        command.push_back("1");
    }
    RunProgram(command);
}

// A click at the point of the view: the X pointer there (a combo box asks where it is) and the
// press and release posted to its window (it takes their positions from the events).
void PointAndClick(NSView* view, NSPoint point)
{
    MovePointer(view, point);
    NSView* content = [[view window] contentView];
    PostClick([view window], [content convertPoint:point fromView:view]);
}

// The visible table of a window other than the given one (the list of an open combo box).
NSTableView* VisibleListTable(NSWindow* besides)
{
    NSEnumerator* windows = [[NSApp windows] objectEnumerator];
    for (NSWindow* window = [windows nextObject]; window != nil; window = [windows nextObject])
    {
        if (window == besides || ![window isVisible])
            continue;
        NSMutableArray* views = [NSMutableArray arrayWithObject:[window contentView]];
        while ([views count] > 0)
        {
            NSView* view = [views lastObject];
            [views removeLastObject];
            if ([view isKindOfClass:[NSTableView class]])
                return (NSTableView*)view;
            [views addObjectsFromArray:[view subviews]];
        }
    }
    return nil;
}

} // namespace

// QDListChooser: moves the pointer, from a timer that also fires while the list tracks the mouse,
// step by step as the list shows its state.
@interface QDListChooser : NSObject
{
@public
    NSControl* m_objControl;
    NSInteger m_nItem;
    // 0: the list is not showing yet; 1: the pointer is on the item; 2: the choice is made.
    int m_nStep;
}
- (void)Step:(NSTimer*)timer;
// Whether the control's list is showing.
- (BOOL)IsListShowing;
@end

@implementation QDListChooser

- (BOOL)IsListShowing
{
    if ([m_objControl isKindOfClass:[NSPopUpButton class]])
        return [[[[(NSPopUpButton*)m_objControl menu] menuRepresentation] window] isVisible];
    return VisibleListTable([m_objControl window]) != nil;
}

- (void)Step:(NSTimer*)timer
{
    if (m_nStep == 2 || ![self IsListShowing])
        return;
    if ([m_objControl isKindOfClass:[NSPopUpButton class]])
    {
        NSMenuView* menuView = (NSMenuView*)[[(NSPopUpButton*)m_objControl menu] menuRepresentation];
        const NSRect itemRect = [menuView rectOfItemAtIndex:m_nItem];
        const NSPoint onItem = NSMakePoint(NSMidX(itemRect), NSMidY(itemRect));
        if (m_nStep == 0)
        {
            MovePointer(menuView, onItem);
            m_nStep = 1;
        }
        else if ([menuView highlightedItemIndex] == m_nItem)
        {
            MovePointer(menuView, onItem, "mouseup");
            m_nStep = 2;
        }
        return;
    }
    NSTableView* list = VisibleListTable([m_objControl window]);
    const NSRect rowRect = [list rectOfRow:m_nItem];
    PointAndClick(list, NSMakePoint(NSMidX(rowRect), NSMidY(rowRect)));
    m_nStep = 2;
}

@end

bool DispatchEventsUntil(const std::function<bool()>& condition, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
        NSEvent* event = [NSApp nextEventMatchingMask:NSAnyEventMask untilDate:[NSDate dateWithTimeIntervalSinceNow:0.05]
                                               inMode:NSDefaultRunLoopMode dequeue:YES];
        if (event != nil)
            [NSApp sendEvent:event];
        [pool release];
    }
    return true;
}

void ChooseFromList(NSControl* control, NSInteger item)
{
    const BOOL bPopUp = [control isKindOfClass:[NSPopUpButton class]];
    if (!bPopUp && ![control isKindOfClass:[NSComboBox class]])
        throw std::runtime_error("ChooseFromList: neither a pop-up button nor a combo box");
    QDListChooser* chooser = [[[QDListChooser alloc] init] autorelease];
    chooser->m_objControl = control;
    chooser->m_nItem = item;
    NSTimer* timer = [NSTimer timerWithTimeInterval:0.02 target:chooser selector:@selector(Step:) userInfo:nil repeats:YES];
    for (NSString* mode : {NSDefaultRunLoopMode, NSModalPanelRunLoopMode, NSEventTrackingRunLoopMode})
        [[NSRunLoop currentRunLoop] addTimer:timer forMode:mode];
    const NSRect bounds = [control bounds];
    if (bPopUp)
        MovePointer(control, NSMakePoint(NSMidX(bounds), NSMidY(bounds)), "mousedown");
    else
        PointAndClick(control, NSMakePoint(NSMaxX(bounds) - kComboButtonInset, NSMidY(bounds)));
    const bool bChosen = DispatchEventsUntil([chooser] { return chooser->m_nStep == 2 && ![chooser IsListShowing]; });
    [timer invalidate];
    if (!bChosen)
        throw std::runtime_error("ChooseFromList: the list did not show and close");
    HandlePostedEvents();
}
