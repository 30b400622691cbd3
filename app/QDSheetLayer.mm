// QDApp - window side
// QDSheetLayer: sheets that do not block, over windows of the application.
#import "QDSheetLayer.h"

#include <cmath>

#import "QDDUIBlockView.h"

// QDSheetRecord: one sheet shown, with what its end undoes and whom it tells.
@interface QDSheetRecord : NSObject
{
@public
    NSWindow* m_objSheet;
    NSWindow* m_objParent;
    QDDUIBlockView* m_objBlockView;
    // Not retained, as a modal delegate in Cocoa.
    id m_objDelegate;
    SEL m_selDidEnd;
    void* m_pContextInfo;
}
@end

@implementation QDSheetRecord

- (void)dealloc
{
    [m_objSheet release];
    [m_objParent release];
    [m_objBlockView release];
    [super dealloc];
}

@end

namespace
{

// The sheets shown, in the order in which they were begun. Main thread only.
NSMutableArray* Sheets()
{
    static NSMutableArray* sheets = [[NSMutableArray alloc] init];
    return sheets;
}

QDSheetRecord* RecordOfSheet(NSWindow* sheet)
{
    NSEnumerator* records = [Sheets() objectEnumerator];
    for (QDSheetRecord* record = [records nextObject]; record != nil; record = [records nextObject])
    {
        if (record->m_objSheet == sheet)
            return record;
    }
    return nil;
}

QDSheetRecord* RecordOfParent(NSWindow* parent)
{
    NSEnumerator* records = [Sheets() objectEnumerator];
    for (QDSheetRecord* record = [records nextObject]; record != nil; record = [records nextObject])
    {
        if (record->m_objParent == parent)
            return record;
    }
    return nil;
}

// The window itself when it shows no sheet, else the topmost sheet over it.
NSWindow* TopmostWindowOver(NSWindow* window)
{
    for (QDSheetRecord* record = RecordOfParent(window); record != nil; record = RecordOfParent(window))
        window = record->m_objSheet;
    return window;
}

// Centred over the parent, its top at the top of the parent's content.
void PlaceSheet(NSWindow* sheet, NSWindow* parent)
{
    const NSRect parentFrame = [parent frame];
    const NSRect content = [parent contentRectForFrameRect:parentFrame];
    const NSSize size = [sheet frame].size;
    [sheet setFrameOrigin:NSMakePoint(std::floor(NSMidX(parentFrame) - size.width / 2), NSMaxY(content) - size.height)];
}

void SendDidEnd(QDSheetRecord* record, NSInteger returnCode)
{
    id delegate = record->m_objDelegate;
    const SEL selector = record->m_selDidEnd;
    if (delegate == nil || selector == NULL || ![delegate respondsToSelector:selector])
        return;
    typedef void (*TDidEnd)(id, SEL, NSWindow*, NSInteger, void*);
    // Through a function type without arguments, as an IMP is called with the real ones.
    const TDidEnd didEnd = reinterpret_cast<TDidEnd>(reinterpret_cast<void (*)()>([delegate methodForSelector:selector]));
    didEnd(delegate, selector, record->m_objSheet, returnCode, record->m_pContextInfo);
}

} // namespace

// QDSheetKeeper: a window with a sheet hands the key window on to its topmost sheet.
@interface QDSheetKeeper : NSObject
+ (QDSheetKeeper*)SharedKeeper;
- (void)ParentDidBecomeKey:(NSNotification*)notification;
@end

@implementation QDSheetKeeper

+ (QDSheetKeeper*)SharedKeeper
{
    static QDSheetKeeper* keeper = [[QDSheetKeeper alloc] init];
    return keeper;
}

- (void)ParentDidBecomeKey:(NSNotification*)notification
{
    NSWindow* window = [notification object];
    // The sheets over the window, lowest first, in front of it; the topmost takes the keys.
    for (QDSheetRecord* record = RecordOfParent(window); record != nil; record = RecordOfParent(window))
    {
        window = record->m_objSheet;
        [window orderFront:nil];
    }
    [window makeKeyWindow];
}

@end

@implementation QDSheetLayer

+ (void)BeginSheet:(NSWindow*)sheet
    modalForWindow:(NSWindow*)parent
     modalDelegate:(id)delegate
    didEndSelector:(SEL)didEndSelector
       contextInfo:(void*)contextInfo
{
    if (sheet == nil || parent == nil || RecordOfSheet(sheet) != nil)
        return;
    parent = TopmostWindowOver(parent);
    if (parent == sheet)
        return;
    [[NSNotificationCenter defaultCenter] postNotificationName:NSWindowWillBeginSheetNotification object:parent];
    QDSheetRecord* record = [[[QDSheetRecord alloc] init] autorelease];
    record->m_objSheet = [sheet retain];
    record->m_objParent = [parent retain];
    record->m_objDelegate = delegate;
    record->m_selDidEnd = didEndSelector;
    record->m_pContextInfo = contextInfo;
    NSView* content = [parent contentView];
    record->m_objBlockView = [[QDDUIBlockView alloc] initWithFrame:[content bounds]];
    [record->m_objBlockView setAutoresizingMask:NSViewWidthSizable | NSViewHeightSizable];
    [content addSubview:record->m_objBlockView positioned:NSWindowAbove relativeTo:nil];
    [Sheets() addObject:record];
    [[NSNotificationCenter defaultCenter] addObserver:[QDSheetKeeper SharedKeeper] selector:@selector(ParentDidBecomeKey:)
                                                 name:NSWindowDidBecomeKeyNotification object:parent];
    PlaceSheet(sheet, parent);
    [sheet orderWindow:NSWindowAbove relativeTo:[parent windowNumber]];
    [sheet makeKeyWindow];
}

+ (void)EndSheet:(NSWindow*)sheet returnCode:(NSInteger)returnCode
{
    QDSheetRecord* record = [[RecordOfSheet(sheet) retain] autorelease];
    if (record == nil)
        return;
    // The sheets on this one end first, as if their user had given up.
    NSWindow* child = [self AttachedSheetOfWindow:sheet];
    if (child != nil)
        [self EndSheet:child returnCode:NSRunAbortedResponse];
    NSWindow* parent = record->m_objParent;
    [[NSNotificationCenter defaultCenter] removeObserver:[QDSheetKeeper SharedKeeper]
                                                    name:NSWindowDidBecomeKeyNotification object:parent];
    [Sheets() removeObjectIdenticalTo:record];
    [record->m_objBlockView removeFromSuperview];
    if ([sheet isKeyWindow] && [parent isVisible])
        [parent makeKeyWindow];
    SendDidEnd(record, returnCode);
    [[NSNotificationCenter defaultCenter] postNotificationName:NSWindowDidEndSheetNotification object:parent];
}

+ (void)EndSheet:(NSWindow*)sheet
{
    [self EndSheet:sheet returnCode:NSRunStoppedResponse];
}

+ (NSWindow*)AttachedSheetOfWindow:(NSWindow*)window
{
    QDSheetRecord* record = RecordOfParent(window);
    return record != nil ? record->m_objSheet : nil;
}

+ (NSWindow*)ParentWindowOfSheet:(NSWindow*)sheet
{
    QDSheetRecord* record = RecordOfSheet(sheet);
    return record != nil ? record->m_objParent : nil;
}

@end
