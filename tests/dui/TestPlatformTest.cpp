// dui tests: the window-less platform keeps the platform contract the framework relies on, and
// the event interface's defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include "DUICtrlEventIF.h"
#include "QDMemoryStream.h"
#include "support/TestPlatform.h"

namespace
{
// Records what the platform hands back.
class CRecordingEvents : public IDUICtrlEventIF
{
public:
    // Keeps the three arguments as they came, so a test can compare them with what it posted.
    void OnIODataChanged(DUI_PLATFORM_CONTROL hControl, int nEventId, void* pParam) override
    {
        m_hChanged = hControl;
        m_nEventId = nEventId;
        m_pParam = pParam;
    }
    void OnCreated(DUI_PLATFORM_CONTROL hDialog) override { m_hCreated = hDialog; }
    void OnFirstActive(DUI_PLATFORM_CONTROL hDialog) override { ++m_nFirstActive; m_hActive = hDialog; }

    // Zero doubles as "not called yet", since a control that was made has a handle other than 0.
    DUI_PLATFORM_CONTROL m_hChanged = 0;
    int m_nEventId = 0;
    void* m_pParam = nullptr;
    // Atomic because the dialog test reads it while the thread running ShowDialog is still active.
    // The plain fields next to it are read there only after that thread has been joined.
    std::atomic<DUI_PLATFORM_CONTROL> m_hCreated{0};
    DUI_PLATFORM_CONTROL m_hActive = 0;
    int m_nFirstActive = 0;
};

// Each test has a fresh platform, so counts and recorded calls start at zero.
class TestPlatformFixture : public ::testing::Test
{
protected:
    // Gives 0 when the type name is not known. The events object is shared, so it shows the last
    // event from whichever control sent one.
    DUI_PLATFORM_CONTROL Make(const char* szType)
    {
        return m_Platform.CreatePlatformControl(szType, 0, 0, 1, 2, 30, 40, &m_Events);
    }
    CTestPlatform m_Platform;
    CRecordingEvents m_Events;
};
} // namespace

TEST_F(TestPlatformFixture, UnknownHandlesGiveTheValuesForNone)
{
    const DUI_PLATFORM_CONTROL hUnknown = 0x7777;
    EXPECT_EQ(0u, m_Platform.CreatePlatformControl("NoSuchControl", 0, 0, 0, 0, 10, 10, &m_Events));
    EXPECT_EQ(0u, m_Platform.CreatePlatformControl(nullptr, 0, 0, 0, 0, 10, 10, &m_Events));
    // A count is 0 for an unknown handle, while values, states and selections give -1.
    EXPECT_EQ(0, m_Platform.GetCount("ListBox", hUnknown));
    EXPECT_EQ(-1, m_Platform.GetValueLong("Spin", hUnknown, 0, 0));
    EXPECT_EQ(-1, m_Platform.GetState("CheckBox", hUnknown, 0, 0));
    EXPECT_EQ(-1, m_Platform.GetSelectedIndex("ListBox", hUnknown, 0));
    EXPECT_EQ(-1, m_Platform.GetSelectedCount("ListBox", hUnknown));
    EXPECT_FALSE(m_Platform.IsEnabled("Edit", hUnknown, 0, 0));
    EXPECT_FALSE(m_Platform.IsVisible("Edit", hUnknown, 0, 0));
    EXPECT_FALSE(m_Platform.SetFocus("Edit", hUnknown));
    EXPECT_FALSE(m_Platform.IsFocus("Edit", hUnknown));
    // Output arguments keep what they held when the handle is unknown, so the text and the date
    // are filled beforehand to show it.
    CQDString strValue("kept");
    m_Platform.GetValueString("Edit", hUnknown, &strValue, 0, 0);
    EXPECT_STREQ("kept", strValue.GetBuffer());
    CQDDateTime dateTime;
    dateTime.Set(2020, 1, 2, 3, 4, 5, 0);
    m_Platform.GetDateTime("Date", hUnknown, &dateTime, 0, 0);
    EXPECT_EQ(2020, dateTime.GetYear());
    // No chooser answer was queued, so the result is an empty text.
    EXPECT_STREQ("", m_Platform.ShowOpenFolderDialog(0, "t", "/").GetBuffer());
    // A destroyed handle is unknown from then on.
    DUI_PLATFORM_CONTROL hEdit = Make("Edit");
    m_Platform.DestroyPlatformControl("Edit", hEdit);
    EXPECT_EQ(-1, m_Platform.GetState("Edit", hEdit, 0, 0));
    // An event posted to a destroyed control is dropped, and the recorded handle stays 0.
    m_Platform.PostControlEvent("Edit", hEdit, DUI_EVENT_IODATA_CHANGED, nullptr);
    EXPECT_EQ(0u, m_Events.m_hChanged);
}

TEST_F(TestPlatformFixture, OnlyKnownTypeNamesMakeControls)
{
    // Names that share length, first two and last two bytes with a known one must not pass.
    const struct
    {
        // "DropXownList" differs from "DropDownList" in one middle byte and "Edot" from "Edit" in
        // its third, while "Edit " is one space too long. Only a comparison of the full name
        // rejects them all.
        const char* szType;
        bool bMade;
    } kCases[] = {{"DropDownList", true},  {"DropXownList", false}, {"RadioButtonSet", true},
                  {"RadioBuXtonSet", false}, {"Edit", true},        {"Edot", false},
                  {"Edit ", false},          {"CheckBox", true},    {"First_RadioButton", true},
                  {"MultiSelectSortableListView", true},            {"E", false},
                  {"", false}};
    for (const auto& c : kCases)
        EXPECT_EQ(c.bMade, Make(c.szType) != 0) << c.szType;
}

TEST_F(TestPlatformFixture, SeldomSetPartsReadBackAndClear)
{
    const DUI_PLATFORM_CONTROL hList = Make("ListView");
    // GetControl fills this from the record as it stands at that moment, so it has to be called
    // again after each change.
    CTestPlatform::Control control;
    ASSERT_TRUE(m_Platform.GetControl(hList, control));
    EXPECT_EQ("", control.strShortcut);
    EXPECT_FALSE(control.bHasDateTime);
    EXPECT_TRUE(control.cells.empty() && control.columns.empty());

    m_Platform.SetCaption("ListView", hList, "Name", "N", -1, -1);
    m_Platform.SetPrefix("ListView", hList, "pre", -1, -1);
    m_Platform.AddColumn("ListView", hList, "Col", 40);
    m_Platform.AddItemString("ListView", hList, "row");
    // Row 0, column 1 goes into cells and leaves the entry "row" alone.
    m_Platform.SetValueString("ListView", hList, "cell", 0, 1);
    ASSERT_TRUE(m_Platform.GetControl(hList, control));
    EXPECT_EQ("N", control.strShortcut);
    EXPECT_EQ("pre", control.strPrefix);
    ASSERT_EQ(1u, control.columns.size());
    EXPECT_EQ("Col", control.columns[0].first);
    // The index operator adds an empty text for a key that is not there, so a lost cell shows up
    // as a mismatch and not as a crash.
    EXPECT_EQ("cell", control.cells[std::make_pair(0, 1)]);
    CQDString strCell;
    m_Platform.GetValueString("ListView", hList, &strCell, 0, 1);
    EXPECT_STREQ("cell", strCell.GetBuffer());

    // Empty and null texts clear what was set; a cleared list has no cells.
    m_Platform.SetCaption("ListView", hList, "Name", "", -1, -1);
    m_Platform.SetPrefix("ListView", hList, nullptr, -1, -1);
    m_Platform.RemoveAll("ListView", hList);
    ASSERT_TRUE(m_Platform.GetControl(hList, control));
    EXPECT_EQ("", control.strShortcut);
    EXPECT_EQ("", control.strPrefix);
    EXPECT_TRUE(control.cells.empty());
    // The new row has index 0 again and must not take over the cell text of the earlier row 0.
    m_Platform.AddItemString("ListView", hList, "row");
    // For a known control without that cell the text is overwritten with an empty one, so the old
    // "cell" in strCell goes. An unknown handle would leave it.
    m_Platform.GetValueString("ListView", hList, &strCell, 0, 1);
    EXPECT_STREQ("", strCell.GetBuffer());
}

TEST_F(TestPlatformFixture, ControlsKeepTheirRecordsWhileOthersComeAndGo)
{
    // Enough controls for several blocks of slots; every third one stays.
    std::vector<DUI_PLATFORM_CONTROL> handles;
    // The x position carries the loop index, so a record can later be matched with its handle.
    for (int i = 0; i < 200; ++i)
        handles.push_back(m_Platform.CreatePlatformControl("Edit", 0, 0, i, 0, 10, 10, &m_Events));
    // Goes from the last to the first and leaves 0, 3, ... 198: 67 controls stay and 133 go.
    for (int i = 199; i >= 0; --i)
        if (i % 3 != 0)
            m_Platform.DestroyPlatformControl("Edit", handles[i]);
    std::vector<DUI_PLATFORM_CONTROL> kept;
    for (int i = 0; i < 200; ++i)
    {
        CTestPlatform::Control control;
        const bool bKnown = m_Platform.GetControl(handles[i], control);
        EXPECT_EQ(i % 3 == 0, bKnown) << "control " << i;
        if (bKnown)
        {
            EXPECT_EQ(i, control.nX) << "control " << i;
            kept.push_back(handles[i]);
        }
    }
    // FindControls lists the handles in the order the controls were made, even with gaps between
    // them.
    EXPECT_EQ(kept, m_Platform.FindControls("Edit"));
    EXPECT_TRUE(m_Platform.SetFocus("Edit", kept[10]));
    EXPECT_TRUE(m_Platform.IsFocus("Edit", kept[10]));
    // Focus belongs to one control; its neighbour does not have it.
    EXPECT_FALSE(m_Platform.IsFocus("Edit", kept[11]));

    // Once all are gone, new controls get new handles and the old ones stay unknown, also after
    // a run of slots whose controls went before the next ones came.
    for (DUI_PLATFORM_CONTROL h : kept)
        m_Platform.DestroyPlatformControl("Edit", h);
    for (int i = 0; i < 5; ++i)
        m_Platform.DestroyPlatformControl("Edit", Make("Edit"));
    std::vector<DUI_PLATFORM_CONTROL> fresh;
    // Seventy controls are more than one run of 64, so the new ones fill a run and start another.
    for (int i = 0; i < 70; ++i)
        fresh.push_back(m_Platform.CreatePlatformControl("Spin", 0, 0, 1000 + i, 0, 10, 10, &m_Events));
    EXPECT_TRUE(m_Platform.FindControls("Edit").empty());
    EXPECT_EQ(fresh, m_Platform.FindControls("Spin"));
    // Had a handle been given out again, one of the old ones would now read a Spin value instead
    // of -1.
    for (DUI_PLATFORM_CONTROL h : handles)
        EXPECT_EQ(-1, m_Platform.GetValueLong("Edit", h, 0, 0));
    CTestPlatform::Control control;
    ASSERT_TRUE(m_Platform.GetControl(fresh[69], control));
    EXPECT_EQ(1069, control.nX);
    // Handles keep growing: the first new one is larger than the last of the original 200.
    EXPECT_GT(fresh[0], handles[199]);
    // 133 in the first pass, the 67 kept ones and the 5 made and destroyed at once give 205.
    EXPECT_EQ(205, m_Platform.CountOf("DestroyPlatformControl"));
}

TEST_F(TestPlatformFixture, ControlsStayFoundWhileTheFirstOnesGoRunByRun)
{
    // Four runs of 64 handles and a few more; the runs go from the first on (each one's controls
    // last first), and after each run the rest still read back and the gone ones are unknown.
    constexpr int kRun = 64;
    // 4 * 64 + 3 = 259, so the last run is only partly filled.
    constexpr int kCount = 4 * kRun + 3;
    std::vector<DUI_PLATFORM_CONTROL> handles;
    for (int i = 0; i < kCount; ++i)
        handles.push_back(m_Platform.CreatePlatformControl("Edit", 0, 0, i, 0, 10, 10, &m_Events));
    int nGone = 0;
    // The bounds are 64, 128, 192, 256 and 259. The second pass, for example, destroys 127 down to
    // 64.
    for (int nUntil : {kRun, 2 * kRun, 3 * kRun, 4 * kRun, kCount})
    {
        for (int i = nUntil - 1; i >= nGone; --i)
            m_Platform.DestroyPlatformControl("Edit", handles[i]);
        nGone = nUntil;
        // Every handle is looked up after each pass, both those just destroyed and those gone
        // since earlier passes.
        for (int i = 0; i < kCount; ++i)
        {
            CTestPlatform::Control control;
            const bool bKnown = m_Platform.GetControl(handles[i], control);
            ASSERT_EQ(i >= nGone, bKnown) << "control " << i << " after " << nGone;
            if (bKnown)
            {
                EXPECT_EQ(i, control.nX) << "control " << i << " after " << nGone;
            }
        }
    }
    const DUI_PLATFORM_CONTROL hNext = Make("Spin");
    // An empty platform does not start its handles over.
    EXPECT_GT(hNext, handles.back());
    EXPECT_EQ(std::vector<DUI_PLATFORM_CONTROL>{hNext}, m_Platform.FindControls("Spin"));
}

TEST_F(TestPlatformFixture, TextsOfEveryLengthReadBackWhole)
{
    // Up to 15 bytes a text is kept in place, a longer one apart; each replaces the one before.
    const std::string kTexts[] = {std::string(40, 'e'), "", "a", std::string(14, 'b'), std::string(15, 'c'),
                                  std::string(16, 'd'), std::string(40, 'e'), "f"};
    const DUI_PLATFORM_CONTROL hEdit = Make("Edit");
    // Lengths run 40, 0, 1, 14, 15, 16, 40, 1. This covers both sides of the 15 byte limit and
    // changes from long to short and from short to long.
    for (const std::string& strText : kTexts)
    {
        const char* szText = strText.c_str();
        m_Platform.SetCaption("Edit", hEdit, szText, szText, -1, -1);
        m_Platform.SetPrefix("Edit", hEdit, szText, -1, -1);
        m_Platform.SetSuffix("Edit", hEdit, szText, -1, -1);
        // With -1 for both indexes the text becomes the control's own value, not that of a row.
        m_Platform.SetValueString("Edit", hEdit, szText, -1, -1);
        CTestPlatform::Control control;
        ASSERT_TRUE(m_Platform.GetControl(hEdit, control));
        EXPECT_EQ(strText, control.strCaption);
        EXPECT_EQ(strText, control.strShortcut);
        EXPECT_EQ(strText, control.strPrefix);
        EXPECT_EQ(strText, control.strSuffix);
        EXPECT_EQ(strText, control.strValue);
        CQDString strValue;
        m_Platform.GetValueString("Edit", hEdit, &strValue, -1, -1);
        EXPECT_EQ(strText, strValue.GetBuffer());
    }
    // The last texts set in the loop were a single byte. A 40 byte caption is put back so that the
    // control is destroyed while holding a long text.
    m_Platform.SetCaption("Edit", hEdit, kTexts[0].c_str(), nullptr, -1, -1);
    m_Platform.DestroyPlatformControl("Edit", hEdit);

    // Entries of every length keep their texts while they are inserted, sorted, moved and replaced.
    const DUI_PLATFORM_CONTROL hList = Make("SortableListView");
    // This vector repeats each list step with standard operations, and the two are compared at the
    // end.
    std::vector<std::string> expected;
    for (const std::string& strText : kTexts)
    {
        m_Platform.AddItemString("SortableListView", hList, strText.c_str());
        expected.push_back(strText);
    }
    m_Platform.InsertString("SortableListView", hList, 0, std::string(20, 'g').c_str());
    expected.insert(expected.begin(), std::string(20, 'g'));
    // Sorting with 2 gives descending order: the g text, "f", both e texts, d, c, b, "a" and the
    // empty one.
    m_Platform.Sort("SortableListView", hList, 0, 2);
    std::stable_sort(expected.begin(), expected.end(), std::greater<std::string>());
    // Index 2 is the first e text. Moving it up swaps it with "f" and leaves it selected at index
    // 1.
    m_Platform.SelectItem("SortableListView", hList, 2);
    m_Platform.UpSelected("SortableListView", hList);
    std::swap(expected[1], expected[2]);
    // A row index with column 0 replaces the entry itself, here the second e text.
    m_Platform.SetValueString("SortableListView", hList, std::string(30, 'h').c_str(), 3, 0);
    expected[3] = std::string(30, 'h');
    m_Platform.RemoveAt("SortableListView", hList, 0);
    expected.erase(expected.begin());
    CTestPlatform::Control control;
    ASSERT_TRUE(m_Platform.GetControl(hList, control));
    EXPECT_EQ(expected, control.entries);
    // Removing the entry at 0 moves the selected one from index 1 to 0, and the selection follows
    // it.
    EXPECT_EQ(std::vector<int>{0}, control.selected);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        CQDString strEntry;
        m_Platform.GetValueString("SortableListView", hList, &strEntry, static_cast<int>(i), 0);
        EXPECT_EQ(expected[i], strEntry.GetBuffer()) << "entry " << i;
    }
}

TEST_F(TestPlatformFixture, LongTextsGivenToRowsOfShortEntriesGoWithTheList)
{
    // Entries short enough to be kept in place; a row's value set later is long. The heap text is
    // freed where the list is emptied and where the control goes (the leak check sees both).
    const std::string strLong(32, 'r');
    const DUI_PLATFORM_CONTROL hList = Make("ListBox");
    for (const char* szEntry : {"a", "b", "c"})
        m_Platform.AddItemString("ListBox", hList, szEntry);
    // The 32 byte text replaces the short entry in row 1, so the list holds a long text when
    // ClearEnumList empties it.
    m_Platform.SetValueString("ListBox", hList, strLong.c_str(), 1, 0);
    m_Platform.ClearEnumList("ListBox", hList, 0, 0);
    m_Platform.AddItemString("ListBox", hList, "d");
    // Row 0 gets a long text again, so that this time it is the destroyed control that holds it.
    m_Platform.SetValueString("ListBox", hList, strLong.c_str(), 0, 0);
    CTestPlatform::Control control;
    ASSERT_TRUE(m_Platform.GetControl(hList, control));
    EXPECT_EQ(std::vector<std::string>{strLong}, control.entries);
    m_Platform.DestroyPlatformControl("ListBox", hList);
}

TEST_F(TestPlatformFixture, CallsFromSeveralThreadsAreAllCountedAndApplied)
{
    constexpr int kThreads = 4;
    constexpr int kCalls = 2000;
    // Sized before the threads start, so each thread writes its own element and the vector never
    // reallocates under them.
    std::vector<DUI_PLATFORM_CONTROL> handles(kThreads);
    std::atomic<int> nReady{0};
    auto call = [&](int t) {
        handles[t] = Make("Spin");
        // All start together, so the calls of the thread that made the platform and the others'
        // overlap.
        ++nReady;
        // Waits until all four callers have arrived. kThreads must equal the number of callers,
        // three threads plus this one, or the loop never ends.
        while (nReady.load() < kThreads)
            std::this_thread::yield();
        for (int i = 0; i < kCalls; ++i)
            m_Platform.SetValueLong("Spin", handles[t], t * kCalls + i, 0, 0);
    };
    // The thread that made the platform calls too, while the others do.
    std::vector<std::thread> threads;
    for (int t = 1; t < kThreads; ++t)
        threads.emplace_back(call, t);
    call(0);
    // All threads must be finished before the totals are read.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(kThreads, m_Platform.CountOf("CreatePlatformControl"));
    EXPECT_EQ(kThreads * kCalls, m_Platform.CountOf("SetValueLong"));
    // 8000 value calls and 4 creations give 8004 recorded calls; a lost or doubled entry would
    // change the size.
    EXPECT_EQ(kThreads * kCalls + kThreads, static_cast<int>(m_Platform.GetCalls().size()));
    // The last write wins within a thread: for thread 1 that is 2 * 2000 - 1 = 3999.
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ((t + 1) * kCalls - 1, m_Platform.GetValueLong("Spin", handles[t], 0, 0)) << "thread " << t;
}

TEST_F(TestPlatformFixture, StatesOtherThanOffAndOnAreMixed)
{
    DUI_PLATFORM_CONTROL hCheck = Make("3State");
    EXPECT_EQ(0, m_Platform.GetState("3State", hCheck, 0, 0));
    // Anything other than 0 and 1 reads back as 2, whether above the range as 5 or below it as -1.
    m_Platform.SetState("3State", hCheck, 5, 0, 0);
    EXPECT_EQ(2, m_Platform.GetState("3State", hCheck, 0, 0));
    m_Platform.SetState("3State", hCheck, 1, 0, 0);
    EXPECT_EQ(1, m_Platform.GetState("3State", hCheck, 0, 0));
    m_Platform.SetState("3State", hCheck, -1, 0, 0);
    EXPECT_EQ(2, m_Platform.GetState("3State", hCheck, 0, 0));
}

TEST_F(TestPlatformFixture, ListOperationsKeepTheirLimits)
{
    DUI_PLATFORM_CONTROL hList = Make("SortableListView");
    m_Platform.AddItemString("SortableListView", hList, "b");
    m_Platform.AddItemString("SortableListView", hList, "c");
    m_Platform.InsertString("SortableListView", hList, 0, "a");
    // An insert index past the end appends.
    m_Platform.InsertString("SortableListView", hList, 99, "z");
    m_Platform.RemoveAt("SortableListView", hList, -1);
    // With four entries the last index is 3, so 4 is just out of range. Both removals are ignored.
    m_Platform.RemoveAt("SortableListView", hList, 4);
    m_Platform.Sort("SortableListView", hList, 0, 0);
    CTestPlatform::Control control;
    ASSERT_TRUE(m_Platform.GetControl(hList, control));
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "z"}), control.entries);

    m_Platform.Sort("SortableListView", hList, 0, 2);
    // After the descending sort z, c, b, a this selects c. Moving it up gives c, z, b, a, and the
    // selection goes along to index 0.
    m_Platform.SelectItem("SortableListView", hList, 1);
    m_Platform.UpSelected("SortableListView", hList);
    ASSERT_TRUE(m_Platform.GetControl(hList, control));
    EXPECT_EQ((std::vector<std::string>{"c", "z", "b", "a"}), control.entries);
    EXPECT_EQ(0, m_Platform.GetSelectedIndex("SortableListView", hList, 0));
    // The second argument counts the selected entries. Only one is selected, so asking for the
    // second gives -1.
    EXPECT_EQ(-1, m_Platform.GetSelectedIndex("SortableListView", hList, 1));
    EXPECT_EQ(1, m_Platform.GetSelectedCount("SortableListView", hList));
    m_Platform.ClearSelected("SortableListView", hList);
    EXPECT_EQ(0, m_Platform.GetSelectedCount("SortableListView", hList));
    // Clearing the selection leaves the entries in place.
    EXPECT_EQ(4, m_Platform.GetCount("SortableListView", hList));
}

TEST_F(TestPlatformFixture, ControlsMadeInTheRoomOfGoneOnesStartAfresh)
{
    // Two full blocks of controls with every kind of state, lists of a few and of many entries;
    // all go, and the controls made next in their room and with their entry blocks start empty.
    constexpr int kCount = 2 * 64 + 1;
    const std::string strLong(40, 'l');
    std::vector<DUI_PLATFORM_CONTROL> handles;
    for (int i = 0; i < kCount; ++i)
    {
        const DUI_PLATFORM_CONTROL h = Make("ListBox");
        m_Platform.SetCaption("ListBox", h, strLong.c_str(), "S", -1, -1);
        m_Platform.SetSuffix("ListBox", h, "units", -1, -1);
        m_Platform.SetValueString("ListBox", h, strLong.c_str(), -1, -1);
        m_Platform.SetState("ListBox", h, 1, 0, 0);
        m_Platform.SetVisible("ListBox", h, false, 0, 0);
        m_Platform.SetRange("ListBox", h, 3, 9, 0, 0);
        // Even controls get 3 entries and odd ones 20. Short and long texts alternate, so both
        // ways of keeping a text are left behind.
        for (int e = 0; e < (i % 2 == 0 ? 3 : 20); ++e)
            m_Platform.AddItemString("ListBox", h, e % 2 == 0 ? "entry" : strLong.c_str());
        m_Platform.SelectItem("ListBox", h, 1);
        handles.push_back(h);
    }
    // All controls go before any new one is made, so the new ones find the freed room of every
    // list size.
    for (DUI_PLATFORM_CONTROL h : handles)
        m_Platform.DestroyPlatformControl("ListBox", h);

    for (int i = 0; i < kCount; ++i)
    {
        const DUI_PLATFORM_CONTROL h = Make("ListBox");
        CTestPlatform::Control control;
        ASSERT_TRUE(m_Platform.GetControl(h, control));
        EXPECT_TRUE(control.strCaption.empty() && control.strShortcut.empty() && control.strSuffix.empty() &&
                    control.strValue.empty())
            << "control " << i;
        // The earlier controls had state 1, were hidden and had the range 3 to 9; any of these
        // showing up here would be left over from them.
        EXPECT_EQ(0, control.nState) << "control " << i;
        EXPECT_TRUE(control.bVisible) << "control " << i;
        EXPECT_EQ(0, control.lMin + control.lMax) << "control " << i;
        EXPECT_TRUE(control.entries.empty() && control.selected.empty()) << "control " << i;
        // Adding one entry shows that the list counts from zero: leftovers would give more than 1.
        m_Platform.AddItemString("ListBox", h, "new");
        EXPECT_EQ(1, m_Platform.GetCount("ListBox", h)) << "control " << i;
    }
}

TEST_F(TestPlatformFixture, AnEmptyImageStreamKeepsTheImage)
{
    DUI_PLATFORM_CONTROL hImage = Make("Image");
    CQDMemoryStream image;
    image.Open(4);
    image.Write("PNGDATA", 7);
    m_Platform.SetImage("Image", hImage, &image, 0, 0);
    CQDMemoryStream empty;
    empty.Open(4);
    // The second stream is open but has nothing written to it, so the seven bytes set before stay.
    m_Platform.SetImage("Image", hImage, &empty, 0, 0);
    CTestPlatform::Control control;
    ASSERT_TRUE(m_Platform.GetControl(hImage, control));
    EXPECT_EQ("PNGDATA", control.strImage);
}

TEST_F(TestPlatformFixture, MessageBoxParentsAndScriptedAnswers)
{
    // Error, warning and information boxes over parent 0 go over the main window.
    m_Platform.ShowErrorMessageBox(0, "broken", "Title", false);
    // The parent here is an unknown handle, and the box is recorded with parent 0.
    m_Platform.ShowWarningMessageBox(0x5555, "careful", "Title", false);
    // An information question needs a known dialog: nothing is shown and the answer is false.
    m_Platform.QueueConfirmAnswer(true);
    // The refused question does not use up the queued answer, so the next confirm question gets
    // it.
    EXPECT_FALSE(m_Platform.ShowInformationConfirmMessageBox(0, "sure?", "Title"));
    EXPECT_TRUE(m_Platform.ShowConfirmMessageBox(0, "sure?", "Title"));
    // The queue is empty now. An unscripted question answers false, or -1 when it has three
    // states.
    EXPECT_FALSE(m_Platform.ShowWarningConfirmMessageBox(0, "sure?", "Title"));
    EXPECT_EQ(-1, m_Platform.Show3StateConfirmMessageBox(0, "which?", "Title"));
    m_Platform.Queue3StateAnswer(2);
    EXPECT_EQ(2, m_Platform.Show3StateConfirmMessageBox(0, "which?", "Title"));
    m_Platform.QueueChooserAnswer("/tmp/book.csv");
    EXPECT_STREQ("/tmp/book.csv",
                 m_Platform.ShowSaveOpenFileDialog(0, "t", "/tmp", {{CQDString("CSV"), CQDString("*.csv")}}, true)
                     .GetBuffer());

    std::vector<CTestPlatform::MessageBox> boxes = m_Platform.GetMessageBoxes();
    // Error, warning, confirm, warning confirm and the two questions with three states make six.
    // The refused information question and the file dialog are not among them.
    ASSERT_EQ(6u, boxes.size());
    EXPECT_EQ("ShowErrorMessageBox", boxes[0].strKind);
    EXPECT_EQ(0u, boxes[1].hParent);
    EXPECT_EQ("ShowConfirmMessageBox", boxes[2].strKind);
    // The refused question still counts as a call, although no box was recorded for it.
    EXPECT_EQ(1, m_Platform.CountOf("ShowInformationConfirmMessageBox"));
}

TEST_F(TestPlatformFixture, ShowDialogEndedFromAnotherThreadReturnsTheCode)
{
    std::atomic<int> nResult{0};
    // ShowDialog does not return until the dialog is ended, so it needs a thread of its own while
    // this one acts as the user.
    std::thread worker([&] { nResult = m_Platform.ShowDialog(0, &m_Events); });
    // Waits for a limited time; 0 would mean that no dialog opened.
    DUI_PLATFORM_CONTROL hDialog = m_Platform.WaitForOpenDialog(5000);
    ASSERT_NE(0u, hDialog);
    // OnCreated has already run when the wait returns the handle.
    EXPECT_EQ(hDialog, m_Events.m_hCreated.load());
    // A dialog is a known parent for an information question while it is open.
    m_Platform.QueueConfirmAnswer(true);
    EXPECT_TRUE(m_Platform.ShowInformationConfirmMessageBox(hDialog, "sure?", "Title"));
    m_Platform.SetDialogCaption(hDialog, "Settings");
    EXPECT_EQ("Settings", m_Platform.GetDialogCaption(hDialog));
    // Must come before the join, because the worker stays in ShowDialog until the dialog is ended.
    m_Platform.EndDialog(hDialog, 42);
    worker.join();
    EXPECT_EQ(42, nResult.load());
    // A plain int written by the worker; the join above makes it readable here.
    EXPECT_EQ(1, m_Events.m_nFirstActive);
    EXPECT_FALSE(m_Platform.IsDialog(hDialog));
}

TEST_F(TestPlatformFixture, PostControlEventReachesOnIODataChanged)
{
    DUI_PLATFORM_CONTROL hEdit = Make("Edit");
    int nParam = 0;
    m_Platform.PostControlEvent("Edit", hEdit, DUI_EVENT_IODATA_CHANGED, &nParam);
    EXPECT_EQ(hEdit, m_Events.m_hChanged);
    // Compared with the number and not the constant, so a change in the constant's value is
    // noticed.
    EXPECT_EQ(2, m_Events.m_nEventId);
    // The pointer itself is passed on, not a copy of what it points to.
    EXPECT_EQ(&nParam, m_Events.m_pParam);
}

TEST_F(TestPlatformFixture, FilePathsCompareByteForByte)
{
    // Paths that differ only in upper and lower case are different.
    EXPECT_NE(0, m_Platform.CompareFilePath("/a/File.csv", "/a/file.csv"));
    EXPECT_EQ(0, m_Platform.CompareFilePath("/a/file.csv", "/a/file.csv"));
    // Null compares equal to an empty path.
    EXPECT_EQ(0, m_Platform.CompareFilePath(nullptr, ""));
}

TEST_F(TestPlatformFixture, RecordsCallsOrOnlyCountsThemAndHidesPasswords)
{
    DUI_PLATFORM_CONTROL hPassword = Make("Password");
    m_Platform.SetValueString("Password", hPassword, "hunter2", 0, 0);
    int nWidth = 0, nHeight = 0;
    // Both numbers start at 0, so 600 in each shows that they were written.
    m_Platform.GetClientSize("Panel_Pane", hPassword, &nWidth, &nHeight, 0, 0);
    EXPECT_EQ(600, nWidth);
    EXPECT_EQ(600, nHeight);
    std::vector<std::string> calls = m_Platform.GetCalls();
    // The creation, the value and the size query make three, with the value call at index 1.
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ(std::string::npos, calls[1].find("hunter2"));
    EXPECT_NE(std::string::npos, calls[1].find("[<Secret>]"));

    m_Platform.SetRecordCalls(false);
    m_Platform.SetValueString("Password", hPassword, "x", 0, 0);
    // With recording off the list stays at three, while the count of SetValueString still rises to
    // 2.
    EXPECT_EQ(3u, m_Platform.GetCalls().size());
    EXPECT_EQ(2, m_Platform.CountOf("SetValueString"));
    CQDString strValue;
    // Only the record hides the password; the control keeps and returns the real text.
    m_Platform.GetValueString("Password", hPassword, &strValue, 0, 0);
    EXPECT_STREQ("x", strValue.GetBuffer());
}

TEST(CtrlEventDefaults, TakeNothing)
{
    // The interface can be used as it is, so an implementer overrides only the events it needs.
    IDUICtrlEventIF defaults;
    EXPECT_FALSE(defaults.OnPlatformEvent(1, "Click"));
    EXPECT_EQ(0, defaults.CompareItems(0, true, "a", "b"));
    // These return nothing, so it is enough that the calls come back with handles no platform made
    // and a null parameter.
    defaults.OnIODataChanged(1, 2, nullptr);
    defaults.OnCreated(1);
    defaults.OnFirstActive(1);
}
