// Window side: the dialog framework's platform over the real controls of the controls bundle: every
// operation on a control of each kind and what it posts, the values for none of unknown handles,
// the event object between the controls and the framework, and what tracing writes.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "DUIBasicPlatformMac.h"
#include "QDDateTime.h"
#include "QDException.h"
#include "QDFileStream.h"
#include "QDMemoryStream.h"
#include "QDTrace.h"
#import "QDDUIControlEventIF.h"
#import "QDDUIControlMap.h"
#import "QDDUIGroupBox.h"
#import "support/ControlsBundle.h"
#import "support/RecordingCtrlEvents.h"
#include "support/TraceCapture.h"

// A control that has no text to give.
@interface QDTextlessControl : QDDUIGroupBox
@end
@implementation QDTextlessControl
- (NSString*)GetValueStringWithRow:(int32_t)row column:(int32_t)column
{
    return nil;
}
@end

namespace
{

typedef std::vector<DUI_PLATFORM_CONTROL> Handles;

DUI_PLATFORM_CONTROL HandleOf(id object)
{
    return static_cast<DUI_PLATFORM_CONTROL>(reinterpret_cast<uintptr_t>(object));
}

QDControl ControlOfHandle(CDUIBasicPlatformMac& platform, DUI_PLATFORM_CONTROL hControl)
{
    return [platform.GetControlMap() ControlForKey:[QDDUIControlMap KeyForHandle:reinterpret_cast<void*>(hControl)]];
}

size_t MapSize(CDUIBasicPlatformMac& platform)
{
    return [[[platform.GetControlMap() GetKeyEnumerator] allObjects] count];
}

std::string Utf8(const CQDString& text)
{
    return std::string(text.GetBuffer(), static_cast<size_t>(text.GetLength()));
}

const char* const kImagePath = QD_TEST_BINARY_DIR "/Resources/Settings/Resources/Default/qdres001.dat";

class PlatformBridgeTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        m_objChanges = [[QDChangeRecorder alloc] init];
    }
    void TearDown() override
    {
        [m_objChanges Stop];
        [m_objChanges release];
        ControlTest::TearDown();
    }

    // A control of the type made through the platform at (10, 20, 120, 24), its events to m_Events.
    DUI_PLATFORM_CONTROL Create(const char* szType, DUI_PLATFORM_CONTROL hParent = 0, int eAlign = 0)
    {
        return m_Platform.CreatePlatformControl(szType, hParent, eAlign, 10, 20, 120, 24, &m_Events);
    }
    Handles Changes() { return [m_objChanges Handles]; }

    CDUIBasicPlatformMac m_Platform;
    CRecordingCtrlEvents m_Events;
    QDChangeRecorder* m_objChanges = nil;
};

// One operation on a control of a kind: the call with its checks, and whether it posts.
struct SOperationCase
{
    const char* szOperation;
    const char* szType;
    bool bPosts;
    std::function<void(CDUIBasicPlatformMac&, DUI_PLATFORM_CONTROL, QDControl)> fnRun;
};

TEST_F(PlatformBridgeTest, EveryOperationReachesTheControlAndPostsTheChangeExactlyWhereItShows)
{
    CRecordingCtrlEvents& events = m_Events;
    const SOperationCase cases[] = {
        {"MoveControl", "Edit", false,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             p.MoveControl("Edit", h, 1, 2, 3, 4);
             EXPECT_TRUE(NSEqualRects([c GetFrame], NSMakeRect(1, 2, 3, 4)));
         }},
        {"SetCaption", "Button", true,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             p.SetCaption("Button", h, "Apply", "A", 0, 0);
             EXPECT_EQ(Text([c GetValueStringWithRow:0 column:0]), "Apply");
         }},
        {"SetPrefix", "Static_Prefix", true,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             p.SetPrefix("Static_Prefix", h, "from", 0, 0);
             EXPECT_EQ(Text([c GetValueStringWithRow:0 column:0]), "from");
         }},
        {"SetSuffix", "Static_Suffix", true,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             p.SetSuffix("Static_Suffix", h, nullptr, 0, 0);
             EXPECT_EQ(Text([c GetValueStringWithRow:0 column:0]), "");
         }},
        {"SetImage", "Image", true,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             CQDFileStream file;
             file.SetPath(kImagePath);
             p.SetImage("Image", h, &file, 0, 0);
             [c BuildView];
             EXPECT_NE([(NSImageView*)[c GetView] image], nil);
         }},
        {"SetImage of an empty stream", "Image", false,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             CQDMemoryStream empty;
             p.SetImage("Image", h, &empty, 0, 0);
             [c BuildView];
             EXPECT_EQ([(NSImageView*)[c GetView] image], nil);
         }},
        {"SetImage of no stream", "Image", false,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl) { p.SetImage("Image", h, nullptr, 0, 0); }},
        {"SetSystemImage", "Image", false,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl) { p.SetSystemImage("Image", h, 3); }},
        {"SetAnimation", "Image", false,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             CQDFileStream file;
             file.SetPath(kImagePath);
             p.SetAnimation("Image", h, &file, 0, 0);
             [c BuildView];
             EXPECT_EQ([(NSImageView*)[c GetView] image], nil);
         }},
        {"SetValueString", "Edit", true,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             p.SetValueString("Edit", h, "r\xC3\xA9seau 10", 0, 0);
             EXPECT_EQ(Text([c GetValueStringWithRow:0 column:0]), "r\xC3\xA9seau 10");
         }},
        {"GetValueString", "Edit", false,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             [c SetValueString:@"\xE5\x90\x8D\xE5\x89\x8D" row:0 column:0];
             CQDString value("old");
             p.GetValueString("Edit", h, &value, 0, 0);
             EXPECT_EQ(Utf8(value), "\xE5\x90\x8D\xE5\x89\x8D");
         }},
        {"SetValueLong", "Progress", true,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             p.SetRange("Progress", h, 0, 100, 0, 0);
             p.SetValueLong("Progress", h, 42, 0, 0);
             EXPECT_EQ([c GetValueLongWithRow:0 column:0], 42);
         }},
        {"GetValueLong", "Progress", false,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             [c SetRangeWithMin:0 max:100 row:0 column:0];
             [c SetValueLong:7 row:0 column:0];
             EXPECT_EQ(p.GetValueLong("Progress", h, 0, 0), 7);
         }},
        {"SetRange", "Progress", false,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl) { p.SetRange("Progress", h, 0, 10, 0, 0); }},
        {"SetDateTime", "DateTime", true,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             CQDDateTime value;
             value.Set(2024, 2, 29, 23, 59, 58, 0);
             p.SetDateTime("DateTime", h, &value, 0, 0);
             int32_t y = 0, mo = 0, d = 0, hh = 0, mi = 0, s = 0;
             [c GetYear:&y month:&mo day:&d hour:&hh minute:&mi second:&s row:0 column:0];
             EXPECT_EQ(std::vector<int32_t>({y, mo, d, hh, mi, s}), std::vector<int32_t>({2024, 2, 29, 23, 59, 58}));
         }},
        {"GetDateTime", "DateTime", false,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             [c SetYear:2031 month:12 day:1 hour:8 minute:5 second:0 row:0 column:0];
             CQDDateTime value;
             value.Set(2000, 1, 1, 0, 0, 0, 500);
             p.GetDateTime("DateTime", h, &value, 0, 0);
             int y = 0, mo = 0, d = 0, hh = 0, mi = 0, s = 0, ms = -1;
             value.Get(&y, &mo, &d, &hh, &mi, &s, &ms);
             EXPECT_EQ(std::vector<int>({y, mo, d, hh, mi, s, ms}), std::vector<int>({2031, 12, 1, 8, 5, 0, 0}));
         }},
        {"SetState 2", "CheckBox", true,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             p.SetState("CheckBox", h, DUI_CHECK_MIXED, 0, 0);
             EXPECT_EQ([c GetStateWithRow:0 column:0], -1);
             EXPECT_EQ(p.GetState("CheckBox", h, 0, 0), DUI_CHECK_MIXED);
         }},
        {"SetState 5", "CheckBox", true,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             p.SetState("CheckBox", h, 5, 0, 0);
             EXPECT_EQ([c GetStateWithRow:0 column:0], -1);
         }},
        {"SetState 1", "CheckBox", true,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             p.SetState("CheckBox", h, DUI_CHECK_ON, 0, 0);
             EXPECT_EQ([c GetStateWithRow:0 column:0], 1);
             EXPECT_EQ(p.GetState("CheckBox", h, 0, 0), DUI_CHECK_ON);
         }},
        {"GetState", "CheckBox", false,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             [c SetState:0 row:0 column:0];
             EXPECT_EQ(p.GetState("CheckBox", h, 0, 0), DUI_CHECK_OFF);
         }},
        {"SetEnabled", "Edit", true,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             p.SetEnabled("Edit", h, false, 0, 0);
             EXPECT_FALSE([c IsEnabledWithRow:0 column:0]);
         }},
        {"IsEnabled", "Edit", false,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             EXPECT_TRUE(p.IsEnabled("Edit", h, 0, 0));
             [c SetEnabled:NO row:0 column:0];
             EXPECT_FALSE(p.IsEnabled("Edit", h, 0, 0));
         }},
        {"SetVisible", "Edit", true,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             p.SetVisible("Edit", h, false, 0, 0);
             EXPECT_FALSE([c IsVisibleWithRow:0 column:0]);
         }},
        {"IsVisible", "Edit", false,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             EXPECT_TRUE(p.IsVisible("Edit", h, 0, 0));
             [c SetVisible:NO row:0 column:0];
             EXPECT_FALSE(p.IsVisible("Edit", h, 0, 0));
         }},
        {"SetFocus and IsFocus without a view", "Edit", false,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl) {
             EXPECT_FALSE(p.SetFocus("Edit", h));
             EXPECT_FALSE(p.IsFocus("Edit", h));
         }},
        {"ClearEnumList", "DropDownList", true,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             [c AddItemString:@"a"];
             p.ClearEnumList("DropDownList", h, 0, 0);
             EXPECT_EQ([c GetCount], 0);
         }},
        {"SetDropDownHeight", "DropDownList", false,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl) { p.SetDropDownHeight("DropDownList", h, 9, 0, 0); }},
        {"GetClientSize", "Panel_Pane", false,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl) {
             int nWidth = 0, nHeight = 0;
             p.GetClientSize("Panel_Pane", h, &nWidth, &nHeight, 0, 0);
             EXPECT_EQ(nWidth, 600);
             EXPECT_EQ(nHeight, 600);
         }},
        {"AddColumn", "ListView", false,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             p.AddColumn("ListView", h, "Name", 80);
             EXPECT_EQ([[c GetColumnList] count], 1u);
         }},
        {"InsertString", "ListBox", true,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             [c AddItemString:@"b"];
             p.InsertString("ListBox", h, 0, "a");
             EXPECT_EQ(Text([c GetValueStringWithRow:0 column:0]), "a");
             EXPECT_EQ([c GetCount], 2);
         }},
        {"AddItemString", "ListBox", true,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             p.AddItemString("ListBox", h, "z");
             EXPECT_EQ([c GetCount], 1);
         }},
        {"RemoveAt 0", "ListBox", true,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             [c AddItemString:@"a"];
             [c AddItemString:@"b"];
             p.RemoveAt("ListBox", h, 0);
             EXPECT_EQ([c GetCount], 1);
             EXPECT_EQ(Text([c GetValueStringWithRow:0 column:0]), "b");
         }},
        {"RemoveAt -1", "ListBox", false,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             [c AddItemString:@"a"];
             p.RemoveAt("ListBox", h, -1);
             EXPECT_EQ([c GetCount], 1);
         }},
        {"RemoveAll", "ListBox", true,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             [c AddItemString:@"a"];
             p.RemoveAll("ListBox", h);
             EXPECT_EQ([c GetCount], 0);
         }},
        {"GetCount", "ListBox", false,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             [c AddItemString:@"a"];
             [c AddItemString:@"b"];
             EXPECT_EQ(p.GetCount("ListBox", h), 2);
         }},
        {"SelectItem", "ListBox", true,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             [c AddItemString:@"a"];
             [c AddItemString:@"b"];
             p.SelectItem("ListBox", h, 1);
             EXPECT_EQ([c GetSelectedIndex:0], 1);
         }},
        {"UpSelected", "ListBox", true,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             [c AddItemString:@"a"];
             [c AddItemString:@"b"];
             [c SelectItemAtIndex:1];
             p.UpSelected("ListBox", h);
             EXPECT_EQ(Text([c GetValueStringWithRow:0 column:0]), "b");
         }},
        {"DownSelected", "ListBox", true,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             [c AddItemString:@"a"];
             [c AddItemString:@"b"];
             [c SelectItemAtIndex:0];
             p.DownSelected("ListBox", h);
             EXPECT_EQ(Text([c GetValueStringWithRow:1 column:0]), "a");
         }},
        {"ClearSelected", "ListBox", true,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             [c AddItemString:@"a"];
             [c SelectItemAtIndex:0];
             p.ClearSelected("ListBox", h);
             EXPECT_EQ([c GetSelectedCount], 0);
         }},
        {"GetSelectedIndex and GetSelectedCount", "MultiSelectListBox", false,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl c) {
             for (NSString* item : {@"a", @"b", @"c"})
                 [c AddItemString:item];
             EXPECT_EQ(p.GetSelectedIndex("MultiSelectListBox", h, 0), -1);
             EXPECT_EQ(p.GetSelectedCount("MultiSelectListBox", h), 0);
             [c SelectItemAtIndex:2];
             EXPECT_EQ(p.GetSelectedIndex("MultiSelectListBox", h, 0), 2);
             EXPECT_EQ(p.GetSelectedCount("MultiSelectListBox", h), 1);
         }},
        {"PostControlEvent", "Edit", false,
         [&events](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl) {
             int nParam = 0;
             events.Clear();
             p.PostControlEvent("Edit", h, DUI_EVENT_IODATA_CHANGED, &nParam);
             const SFrameworkEvents got = events.Events();
             ASSERT_EQ(got, (SFrameworkEvents{{"IODataChanged", h, DUI_EVENT_IODATA_CHANGED, &nParam, {}}}));
             EXPECT_EQ(got[0].thread, std::this_thread::get_id());
         }},
        {"DUIEventCallback", "Edit", false,
         [](CDUIBasicPlatformMac& p, DUI_PLATFORM_CONTROL h, QDControl) { p.DUIEventCallback(h, "Click", nullptr); }},
    };
    for (const SOperationCase& operation : cases)
    {
        SCOPED_TRACE(operation.szOperation);
        const DUI_PLATFORM_CONTROL hControl = Create(operation.szType);
        ASSERT_NE(hControl, 0u);
        QDControl control = ControlOfHandle(m_Platform, hControl);
        [m_objChanges Clear];
        operation.fnRun(m_Platform, hControl, control);
        EXPECT_EQ(Changes(), operation.bPosts ? Handles{hControl} : Handles{});
        m_Platform.DestroyPlatformControl(operation.szType, hControl);
    }
}

TEST_F(PlatformBridgeTest, SortingFollowsTheOrderAndOrderZeroLeavesTheRows)
{
    const DUI_PLATFORM_CONTROL hList = Create("SortableListView");
    QDControl list = ControlOfHandle(m_Platform, hList);
    m_Platform.AddColumn("SortableListView", hList, "Name", 80);
    for (const char* szRow : {"b", "c", "a"})
        m_Platform.AddItemString("SortableListView", hList, szRow);
    // A list sorts the rows its table shows.
    [list BuildView];
    auto Rows = [&] {
        std::string rows;
        for (int32_t row = 0; row < [list GetCount]; ++row)
            rows += Text([list GetValueStringWithRow:row column:0]);
        return rows;
    };
    [m_objChanges Clear];
    m_Platform.Sort("SortableListView", hList, 0, 0);
    EXPECT_EQ(Rows(), "bca");
    m_Platform.Sort("SortableListView", hList, 0, 1);
    EXPECT_EQ(Rows(), "abc");
    m_Platform.Sort("SortableListView", hList, 0, 2);
    EXPECT_EQ(Rows(), "cba");
    m_Platform.Sort("SortableListView", hList, 0, 1);
    m_Platform.Sort("SortableListView", hList, 0, -7);
    EXPECT_EQ(Rows(), "cba");
    EXPECT_TRUE(Changes().empty());
}

TEST_F(PlatformBridgeTest, ControlsAreMadeWithTheMappedAlignmentTheirParentAndTheirEventObject)
{
    struct SAlignCase
    {
        int eAlign;
        uint32_t nCocoa;
    };
    for (const SAlignCase& align : {SAlignCase{0, NSLeftTextAlignment}, SAlignCase{1, NSCenterTextAlignment},
                                    SAlignCase{2, NSRightTextAlignment}, SAlignCase{3, NSNaturalTextAlignment},
                                    SAlignCase{-1, NSNaturalTextAlignment}})
    {
        const DUI_PLATFORM_CONTROL hEdit = Create("Edit", 0, align.eAlign);
        EXPECT_EQ([ControlOfHandle(m_Platform, hEdit) GetAlignment], align.nCocoa) << align.eAlign;
    }

    // The handle is the control's address; the parent is the control of the parent handle, and a
    // handle the platform does not know is no parent.
    const DUI_PLATFORM_CONTROL hPane = Create("Panel_Pane");
    QDControl pane = ControlOfHandle(m_Platform, hPane);
    EXPECT_EQ(HandleOf(pane), hPane);
    QDControl child = ControlOfHandle(m_Platform, Create("Button", hPane));
    EXPECT_EQ([child GetParentHandle], pane);
    NSObject* stranger = [[[NSObject alloc] init] autorelease];
    EXPECT_EQ([ControlOfHandle(m_Platform, Create("Button", HandleOf(stranger))) GetParentHandle], nil);
    EXPECT_EQ([ControlOfHandle(m_Platform, Create("Button", 0x5151)) GetParentHandle], nil);

    // The control's events reach the framework's interface with its handle.
    [[child GetControlEventIF] OnDUIClickedEvent:child];
    EXPECT_EQ(m_Events.Events(), (SFrameworkEvents{{"Click", HandleOf(child), 0, nullptr, {}}}));

    // A type no class makes gives 0 and registers nothing.
    const size_t nBefore = MapSize(m_Platform);
    for (const char* szType : {"NoSuchControl", "", "edit", static_cast<const char*>(nullptr), "Ed\xFFit"})
        EXPECT_EQ(Create(szType), 0u) << (szType != nullptr ? szType : "(null)");
    EXPECT_EQ(MapSize(m_Platform), nBefore);
    EXPECT_TRUE(Changes().empty());
}

TEST_F(PlatformBridgeTest, DestroyingAControlLetsGoOfItsViewAndForgetsTheHandle)
{
    const DUI_PLATFORM_CONTROL hEdit = Create("Edit");
    QDControl edit = ControlOfHandle(m_Platform, hEdit);
    [edit BuildView];
    NSView* view = [[edit GetView] retain];
    NSView* parent = [[[NSView alloc] initWithFrame:NSMakeRect(0, 0, 200, 100)] autorelease];
    [parent addSubview:view];
    m_Platform.DestroyPlatformControl("Edit", hEdit);
    EXPECT_FALSE([edit HasView]);
    EXPECT_EQ([view superview], parent);
    EXPECT_EQ(ControlOfHandle(m_Platform, hEdit), nil);
    [view release];
    // Gone from the map, the handle now answers as any unknown one.
    CQDString value("kept");
    m_Platform.GetValueString("Edit", hEdit, &value, 0, 0);
    EXPECT_EQ(Utf8(value), "kept");
    m_Platform.DestroyPlatformControl("Edit", hEdit);
}

TEST_F(PlatformBridgeTest, AControlRegisteredFromOutsideIsDrivenLikeAnyOther)
{
    QDTextlessControl* control = [[[QDTextlessControl alloc] InitWithControlType:@"Panel_Pane" parent:nil align:4
                                                                                x:0 y:0 width:10 height:10
                                                                          eventIF:nil] autorelease];
    m_Platform.AddPlatformControl(control);
    const DUI_PLATFORM_CONTROL hControl = HandleOf(control);
    CQDString value("unchanged");
    m_Platform.GetValueString("Panel_Pane", hControl, &value, 0, 0);
    EXPECT_EQ(Utf8(value), "unchanged");
    m_Platform.SetEnabled("Panel_Pane", hControl, false, 0, 0);
    EXPECT_FALSE(m_Platform.IsEnabled("Panel_Pane", hControl, 0, 0));
    EXPECT_EQ(Changes(), Handles{hControl});
    m_Platform.RemovePlatformControl(control);
    EXPECT_FALSE(m_Platform.IsVisible("Panel_Pane", hControl, 0, 0));
}

// Every operation that takes a handle, called with one the platform does not know: it answers the
// value for none, leaves the outputs as they are and posts nothing.
TEST_F(PlatformBridgeTest, UnknownHandlesDoNothingAndAnswerTheValuesForNone)
{
    const DUI_PLATFORM_CONTROL hFreed = Create("Edit");
    m_Platform.DestroyPlatformControl("Edit", hFreed);
    NSObject* stranger = [[[NSObject alloc] init] autorelease];
    const DUI_PLATFORM_CONTROL hStranger = HandleOf(stranger);
    // A pointer-sized number that is no object's address.
    const DUI_PLATFORM_CONTROL hRandom = static_cast<DUI_PLATFORM_CONTROL>(0x7f3a5c1e9b20ULL);
    CRecordingCtrlEvents events;
    for (DUI_PLATFORM_CONTROL h : {DUI_PLATFORM_CONTROL(0), hFreed, hStranger, hRandom})
    {
        SCOPED_TRACE(reinterpret_cast<void*>(h));
        CDUIBasicPlatformMac& p = m_Platform;
        CQDFileStream stream;
        stream.SetPath(kImagePath);
        CQDDateTime when;
        when.Set(1999, 9, 9, 9, 9, 9, 9);
        CQDString text("kept");
        int nWidth = 1, nHeight = 2;
        p.DestroyPlatformControl("Edit", h);
        p.MoveControl("Edit", h, 1, 2, 3, 4);
        p.SetCaption("Edit", h, "c", "s", 0, 0);
        p.SetPrefix("Edit", h, "p", 0, 0);
        p.SetSuffix("Edit", h, "s", 0, 0);
        p.SetImage("Image", h, &stream, 0, 0);
        p.SetImage("Image", h, nullptr, 0, 0);
        p.SetSystemImage("Image", h, 1);
        p.SetAnimation("Image", h, &stream, 0, 0);
        p.SetValueString("Edit", h, "v", 0, 0);
        p.GetValueString("Edit", h, &text, 0, 0);
        EXPECT_EQ(Utf8(text), "kept");
        p.SetValueLong("Progress", h, 5, 0, 0);
        EXPECT_EQ(p.GetValueLong("Progress", h, 0, 0), -1);
        p.SetDateTime("DateTime", h, &when, 0, 0);
        p.GetDateTime("DateTime", h, &when, 0, 0);
        EXPECT_EQ(Utf8(when.ToString()), "1999/09/09 09:09:09");
        p.SetState("CheckBox", h, 1, 0, 0);
        EXPECT_EQ(p.GetState("CheckBox", h, 0, 0), -1);
        p.SetEnabled("Edit", h, true, 0, 0);
        EXPECT_FALSE(p.IsEnabled("Edit", h, 0, 0));
        p.SetVisible("Edit", h, true, 0, 0);
        EXPECT_FALSE(p.IsVisible("Edit", h, 0, 0));
        EXPECT_FALSE(p.SetFocus("Edit", h));
        EXPECT_FALSE(p.IsFocus("Edit", h));
        p.ClearEnumList("DropDownList", h, 0, 0);
        p.SetRange("Progress", h, 0, 9, 0, 0);
        p.SetDropDownHeight("DropDownList", h, 5, 0, 0);
        p.GetClientSize("Panel_Pane", h, &nWidth, &nHeight, 0, 0);
        EXPECT_EQ(nWidth, 600);
        EXPECT_EQ(nHeight, 600);
        p.AddColumn("ListView", h, "c", 10);
        p.Sort("ListView", h, 0, 1);
        p.InsertString("ListBox", h, 0, "i");
        p.RemoveAt("ListBox", h, 0);
        p.AddItemString("ListBox", h, "a");
        p.RemoveAll("ListBox", h);
        EXPECT_EQ(p.GetCount("ListBox", h), 0);
        p.SelectItem("ListBox", h, 0);
        p.UpSelected("ListBox", h);
        p.DownSelected("ListBox", h);
        p.ClearSelected("ListBox", h);
        EXPECT_EQ(p.GetSelectedIndex("ListBox", h, 0), -1);
        EXPECT_EQ(p.GetSelectedCount("ListBox", h), -1);
        p.PostControlEvent("Edit", h, DUI_EVENT_IODATA_CHANGED, nullptr);
        p.DUIEventCallback(h, "Click", nullptr);
        // Dialog handles.
        p.SetDialogCaption(h, "caption");
        p.ResizeDialog(h, 300, 200);
        p.EndDialog(h, 3);
        p.LockDialog(h);
        p.UnlockDialog(h);
        EXPECT_FALSE(p.ShowInformationConfirmMessageBox(h, "m", "t"));
        EXPECT_EQ(p.Show3StateConfirmMessageBox(h, "m", "t"), -1);
        EXPECT_FALSE(p.ShowWarningYesNoMessageBox(h, "m", "t"));
    }
    EXPECT_TRUE(Changes().empty());
    EXPECT_TRUE(events.Events().empty());
    EXPECT_TRUE(m_Events.Events().empty());
}

TEST_F(PlatformBridgeTest, ThreadsMakeDriveAndDestroyControlsAtOnceWhileOthersAskForThem)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 150;
    std::atomic<DUI_PLATFORM_CONTROL> hLatest{0};
    std::atomic<int> nWrong{0};
    std::atomic<bool> bDone{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round)
            {
                NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
                const DUI_PLATFORM_CONTROL hEdit = Create("Edit");
                hLatest = hEdit;
                const std::string text = "thread " + std::to_string(t) + " round " + std::to_string(round);
                m_Platform.SetValueString("Edit", hEdit, text.c_str(), 0, 0);
                CQDString value;
                m_Platform.GetValueString("Edit", hEdit, &value, 0, 0);
                nWrong += Utf8(value) != text;
                m_Platform.DestroyPlatformControl("Edit", hEdit);
                [pool release];
            }
        });
    // Another thread keeps driving whichever control was made last, often one destroyed meanwhile.
    std::thread asker([&] {
        while (!bDone)
        {
            NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
            const DUI_PLATFORM_CONTROL hEdit = hLatest;
            CQDString value;
            m_Platform.GetValueString("Edit", hEdit, &value, 0, 0);
            m_Platform.SetEnabled("Edit", hEdit, false, 0, 0);
            [pool release];
        }
    });
    for (std::thread& thread : threads)
        thread.join();
    bDone = true;
    asker.join();
    EXPECT_EQ(nWrong, 0);
    EXPECT_EQ(MapSize(m_Platform), 0u);
    // Every value set was posted once with its control's handle, every change the asker made too.
    const Handles changes = Changes();
    EXPECT_GE(changes.size(), static_cast<size_t>(kThreads * kRounds));
    EXPECT_EQ(std::count(changes.begin(), changes.end(), DUI_PLATFORM_CONTROL(0)), 0);
}

TEST_F(PlatformBridgeTest, FilePathsCompareByTheirBytes)
{
    struct SPathCase
    {
        const char* szFirst;
        const char* szSecond;
        int nOrder;
    };
    const SPathCase cases[] = {
        {"/home/ada/book.csv", "/home/ada/book.csv", 0},
        {"/home/ada/Book.csv", "/home/ada/book.csv", -1},
        {"/home/ada/book.CSV", "/home/ada/book.csv", -1},
        {"/home/ada/book.csv", "/home/ada/book.csv.bak", -1},
        {"/tmp/b", "/tmp/a", 1},
        {nullptr, "", 0},
        {nullptr, nullptr, 0},
        {"", "/", -1},
        {"/home/\xC3\xA9t\xC3\xA9", "/home/\xC3\x89T\xC3\x89", 1},
    };
    for (const SPathCase& paths : cases)
        EXPECT_EQ(m_Platform.CompareFilePath(paths.szFirst, paths.szSecond), paths.nOrder)
            << (paths.szFirst != nullptr ? paths.szFirst : "(null)") << " / "
            << (paths.szSecond != nullptr ? paths.szSecond : "(null)");
}

TEST_F(PlatformBridgeTest, TheBoxesThisPlatformDoesNotShowAnswerAtOnce)
{
    EXPECT_EQ(m_Platform.Show3StateConfirmMessageBox(0, "Save?", "Title"), -1);
    EXPECT_FALSE(m_Platform.ShowWarningYesNoMessageBox(0, "Really?", "Title"));
    // Without a parent dialog the information question shows nothing.
    EXPECT_FALSE(m_Platform.ShowInformationConfirmMessageBox(0, "Continue?", "Title"));
}

// A framework whose handlers fail.
class CThrowingCtrlEvents : public IDUICtrlEventIF
{
public:
    bool OnPlatformEvent(DUI_PLATFORM_CONTROL, const char*) override
    {
        QD_THROW(EQDInvalidParamException, "QDTest", "PlatformBridgeTest");
    }
    void OnIODataChanged(DUI_PLATFORM_CONTROL, int, void*) override { throw 7; }
    void OnCreated(DUI_PLATFORM_CONTROL) override { [NSException raise:NSGenericException format:@"created"]; }
    void OnFirstActive(DUI_PLATFORM_CONTROL) override { QD_THROW(EQDInvalidParamException, "QDTest", "PlatformBridgeTest"); }
};

TEST_F(PlatformBridgeTest, TheEventObjectCarriesEachEventOnceAndNothingWithoutAFramework)
{
    NSObject* control = [[[NSObject alloc] init] autorelease];
    const DUI_PLATFORM_CONTROL h = HandleOf(control);
    int nParam = 0;
    QDDUIControlEventIF* events = [[[QDDUIControlEventIF alloc] InitWithEventIF:&m_Events] autorelease];
    [events OnInitDialog:control];
    [events OnFirstActive:control];
    [events OnDUIChangedEvent:control];
    [events OnDUISelectChangedEvent:control];
    [events OnDUIClickedEvent:control];
    [events OnDUIDoubleClickedEvent:control];
    [events OnDUILostFocusEvent:control];
    [events OnDUISortedEvent:control];
    [events OnDUIControlEvent:control eventID:2 param:&nParam];
    EXPECT_EQ(m_Events.Events(),
              (SFrameworkEvents{{"Created", h, 0, nullptr, {}}, {"FirstActive", h, 0, nullptr, {}},
                                {"Changed", h, 0, nullptr, {}}, {"SelectChanged", h, 0, nullptr, {}},
                                {"Click", h, 0, nullptr, {}}, {"DoubleClick", h, 0, nullptr, {}},
                                {"LostFocus", h, 0, nullptr, {}}, {"Sorted", h, 0, nullptr, {}},
                                {"IODataChanged", h, 2, &nParam, {}}}));

    // Made with no framework, and with one whose handlers throw: no call gets through or fails.
    CThrowingCtrlEvents throwing;
    for (QDDUIControlEventIF* ignoring : {[[[QDDUIControlEventIF alloc] InitWithEventIF:nullptr] autorelease],
                                          [[[QDDUIControlEventIF alloc] InitWithEventIF:&throwing] autorelease]})
    {
        [ignoring OnInitDialog:control];
        [ignoring OnFirstActive:control];
        [ignoring OnDUIChangedEvent:control];
        [ignoring OnDUISelectChangedEvent:control];
        [ignoring OnDUIClickedEvent:control];
        [ignoring OnDUIDoubleClickedEvent:control];
        [ignoring OnDUILostFocusEvent:control];
        [ignoring OnDUISortedEvent:control];
        [ignoring OnDUIControlEvent:control eventID:2 param:nullptr];
    }
    EXPECT_EQ(m_Events.Events().size(), 9u);
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST_F(PlatformBridgeTest, TheTraceNamesHandlesAndTextLengthsButNoText)
{
    const char* const szSecret = "Pa55-w0rd!";
    const char* const szCaption = "Administrator password";
    DUI_PLATFORM_CONTROL hPassword = 0;
    CQDString value;
    const std::string traced = TracedOutput([&] {
        hPassword = Create("Password");
        m_Platform.SetCaption("Password", hPassword, szCaption, nullptr, 0, 0);
        m_Platform.SetValueString("Password", hPassword, szSecret, 0, 0);
        m_Platform.GetValueString("Password", hPassword, &value, 0, 0);
        m_Platform.InsertString("ListBox", hPassword, 0, szSecret);
        m_Platform.ShowErrorMessageBox(0, szSecret, szCaption, false);
        m_Platform.CompareFilePath(szSecret, "/tmp/x");
        m_Platform.ShowOpenFolderDialog(0, szCaption, szSecret);
    });
    EXPECT_EQ(Utf8(value), szSecret);
    EXPECT_FALSE(Contains(traced, szSecret)) << traced;
    EXPECT_FALSE(Contains(traced, szCaption)) << traced;
    char handle[32];
    snprintf(handle, sizeof handle, "%p", reinterpret_cast<void*>(hPassword));
    EXPECT_TRUE(Contains(traced, "QDConfig DUIBasicPlatformMac line[")) << traced;
    EXPECT_TRUE(Contains(traced, std::string("CDUIBasicPlatformMac::CreatePlatformControl() : Return Value = [") +
                                     handle + "]"))
        << traced;
    EXPECT_TRUE(Contains(traced, std::string("SetValueString szControlType=Password hControl=") + handle +
                                     " szValue=<10 bytes> nRow=0 nColumn=0"))
        << traced;
    EXPECT_TRUE(Contains(traced, "CDUIBasicPlatformMac::ShowOpenFolderDialog() : Return Value = [0 bytes]")) << traced;
    EXPECT_TRUE(Contains(traced, "CDUIBasicPlatformMac::CompareFilePath() : Return Value = [1]")) << traced;
}

} // namespace
