// dui tests: the window-less platform keeps the platform contract the framework relies on, and
// the event interface's defaults.
#include <gtest/gtest.h>

#include <atomic>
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
    void OnIODataChanged(DUI_PLATFORM_CONTROL hControl, int nEventId, void* pParam) override
    {
        m_hChanged = hControl;
        m_nEventId = nEventId;
        m_pParam = pParam;
    }
    void OnCreated(DUI_PLATFORM_CONTROL hDialog) override { m_hCreated = hDialog; }
    void OnFirstActive(DUI_PLATFORM_CONTROL hDialog) override { ++m_nFirstActive; m_hActive = hDialog; }

    DUI_PLATFORM_CONTROL m_hChanged = 0;
    int m_nEventId = 0;
    void* m_pParam = nullptr;
    std::atomic<DUI_PLATFORM_CONTROL> m_hCreated{0};
    DUI_PLATFORM_CONTROL m_hActive = 0;
    int m_nFirstActive = 0;
};

class TestPlatformFixture : public ::testing::Test
{
protected:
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
    EXPECT_EQ(0, m_Platform.GetCount("ListBox", hUnknown));
    EXPECT_EQ(-1, m_Platform.GetValueLong("Spin", hUnknown, 0, 0));
    EXPECT_EQ(-1, m_Platform.GetState("CheckBox", hUnknown, 0, 0));
    EXPECT_EQ(-1, m_Platform.GetSelectedIndex("ListBox", hUnknown, 0));
    EXPECT_EQ(-1, m_Platform.GetSelectedCount("ListBox", hUnknown));
    EXPECT_FALSE(m_Platform.IsEnabled("Edit", hUnknown, 0, 0));
    EXPECT_FALSE(m_Platform.IsVisible("Edit", hUnknown, 0, 0));
    EXPECT_FALSE(m_Platform.SetFocus("Edit", hUnknown));
    EXPECT_FALSE(m_Platform.IsFocus("Edit", hUnknown));
    CQDString strValue("kept");
    m_Platform.GetValueString("Edit", hUnknown, &strValue, 0, 0);
    EXPECT_STREQ("kept", strValue.GetBuffer());
    CQDDateTime dateTime;
    dateTime.Set(2020, 1, 2, 3, 4, 5, 0);
    m_Platform.GetDateTime("Date", hUnknown, &dateTime, 0, 0);
    EXPECT_EQ(2020, dateTime.GetYear());
    EXPECT_STREQ("", m_Platform.ShowOpenFolderDialog(0, "t", "/").GetBuffer());
    // A destroyed handle is unknown from then on.
    DUI_PLATFORM_CONTROL hEdit = Make("Edit");
    m_Platform.DestroyPlatformControl("Edit", hEdit);
    EXPECT_EQ(-1, m_Platform.GetState("Edit", hEdit, 0, 0));
    m_Platform.PostControlEvent("Edit", hEdit, DUI_EVENT_IODATA_CHANGED, nullptr);
    EXPECT_EQ(0u, m_Events.m_hChanged);
}

TEST_F(TestPlatformFixture, SeldomSetPartsReadBackAndClear)
{
    const DUI_PLATFORM_CONTROL hList = Make("ListView");
    CTestPlatform::Control control;
    ASSERT_TRUE(m_Platform.GetControl(hList, control));
    EXPECT_EQ("", control.strShortcut);
    EXPECT_FALSE(control.bHasDateTime);
    EXPECT_TRUE(control.cells.empty() && control.columns.empty());

    m_Platform.SetCaption("ListView", hList, "Name", "N", -1, -1);
    m_Platform.SetPrefix("ListView", hList, "pre", -1, -1);
    m_Platform.AddColumn("ListView", hList, "Col", 40);
    m_Platform.AddItemString("ListView", hList, "row");
    m_Platform.SetValueString("ListView", hList, "cell", 0, 1);
    ASSERT_TRUE(m_Platform.GetControl(hList, control));
    EXPECT_EQ("N", control.strShortcut);
    EXPECT_EQ("pre", control.strPrefix);
    ASSERT_EQ(1u, control.columns.size());
    EXPECT_EQ("Col", control.columns[0].first);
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
    m_Platform.AddItemString("ListView", hList, "row");
    m_Platform.GetValueString("ListView", hList, &strCell, 0, 1);
    EXPECT_STREQ("", strCell.GetBuffer());
}

TEST_F(TestPlatformFixture, ControlsKeepTheirRecordsWhileOthersComeAndGo)
{
    // Every third control stays.
    std::vector<DUI_PLATFORM_CONTROL> handles;
    for (int i = 0; i < 200; ++i)
        handles.push_back(m_Platform.CreatePlatformControl("Edit", 0, 0, i, 0, 10, 10, &m_Events));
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
    EXPECT_EQ(kept, m_Platform.FindControls("Edit"));
    EXPECT_TRUE(m_Platform.SetFocus("Edit", kept[10]));
    EXPECT_TRUE(m_Platform.IsFocus("Edit", kept[10]));
    EXPECT_FALSE(m_Platform.IsFocus("Edit", kept[11]));

    // Once all are gone, new controls get new handles and the old ones stay unknown.
    for (DUI_PLATFORM_CONTROL h : kept)
        m_Platform.DestroyPlatformControl("Edit", h);
    for (int i = 0; i < 5; ++i)
        m_Platform.DestroyPlatformControl("Edit", Make("Edit"));
    std::vector<DUI_PLATFORM_CONTROL> fresh;
    for (int i = 0; i < 70; ++i)
        fresh.push_back(m_Platform.CreatePlatformControl("Spin", 0, 0, 1000 + i, 0, 10, 10, &m_Events));
    EXPECT_TRUE(m_Platform.FindControls("Edit").empty());
    EXPECT_EQ(fresh, m_Platform.FindControls("Spin"));
    for (DUI_PLATFORM_CONTROL h : handles)
        EXPECT_EQ(-1, m_Platform.GetValueLong("Edit", h, 0, 0));
    CTestPlatform::Control control;
    ASSERT_TRUE(m_Platform.GetControl(fresh[69], control));
    EXPECT_EQ(1069, control.nX);
    EXPECT_GT(fresh[0], handles[199]);
    EXPECT_EQ(205, m_Platform.CountOf("DestroyPlatformControl"));
}

TEST_F(TestPlatformFixture, CallsFromSeveralThreadsAreAllCountedAndApplied)
{
    constexpr int kThreads = 4;
    constexpr int kCalls = 2000;
    std::vector<DUI_PLATFORM_CONTROL> handles(kThreads);
    std::atomic<int> nReady{0};
    auto call = [&](int t) {
        handles[t] = Make("Spin");
        // All start together, so the threads' calls overlap.
        ++nReady;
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
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(kThreads, m_Platform.CountOf("CreatePlatformControl"));
    EXPECT_EQ(kThreads * kCalls, m_Platform.CountOf("SetValueLong"));
    EXPECT_EQ(kThreads * kCalls + kThreads, static_cast<int>(m_Platform.GetCalls().size()));
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ((t + 1) * kCalls - 1, m_Platform.GetValueLong("Spin", handles[t], 0, 0)) << "thread " << t;
}

TEST_F(TestPlatformFixture, StatesOtherThanOffAndOnAreMixed)
{
    DUI_PLATFORM_CONTROL hCheck = Make("3State");
    EXPECT_EQ(0, m_Platform.GetState("3State", hCheck, 0, 0));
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
    m_Platform.InsertString("SortableListView", hList, 99, "z");
    m_Platform.RemoveAt("SortableListView", hList, -1);
    m_Platform.RemoveAt("SortableListView", hList, 4);
    m_Platform.Sort("SortableListView", hList, 0, 0);
    CTestPlatform::Control control;
    ASSERT_TRUE(m_Platform.GetControl(hList, control));
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "z"}), control.entries);

    m_Platform.Sort("SortableListView", hList, 0, 2);
    m_Platform.SelectItem("SortableListView", hList, 1);
    m_Platform.UpSelected("SortableListView", hList);
    ASSERT_TRUE(m_Platform.GetControl(hList, control));
    EXPECT_EQ((std::vector<std::string>{"c", "z", "b", "a"}), control.entries);
    EXPECT_EQ(0, m_Platform.GetSelectedIndex("SortableListView", hList, 0));
    EXPECT_EQ(-1, m_Platform.GetSelectedIndex("SortableListView", hList, 1));
    EXPECT_EQ(1, m_Platform.GetSelectedCount("SortableListView", hList));
    m_Platform.ClearSelected("SortableListView", hList);
    EXPECT_EQ(0, m_Platform.GetSelectedCount("SortableListView", hList));
    EXPECT_EQ(4, m_Platform.GetCount("SortableListView", hList));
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
    m_Platform.SetImage("Image", hImage, &empty, 0, 0);
    CTestPlatform::Control control;
    ASSERT_TRUE(m_Platform.GetControl(hImage, control));
    EXPECT_EQ("PNGDATA", control.strImage);
}

TEST_F(TestPlatformFixture, MessageBoxParentsAndScriptedAnswers)
{
    // Error, warning and information boxes over parent 0 go over the main window.
    m_Platform.ShowErrorMessageBox(0, "broken", "Title", false);
    m_Platform.ShowWarningMessageBox(0x5555, "careful", "Title", false);
    // An information question needs a known dialog: nothing is shown and the answer is false.
    m_Platform.QueueConfirmAnswer(true);
    EXPECT_FALSE(m_Platform.ShowInformationConfirmMessageBox(0, "sure?", "Title"));
    EXPECT_TRUE(m_Platform.ShowConfirmMessageBox(0, "sure?", "Title"));
    EXPECT_FALSE(m_Platform.ShowWarningConfirmMessageBox(0, "sure?", "Title"));
    EXPECT_EQ(-1, m_Platform.Show3StateConfirmMessageBox(0, "which?", "Title"));
    m_Platform.Queue3StateAnswer(2);
    EXPECT_EQ(2, m_Platform.Show3StateConfirmMessageBox(0, "which?", "Title"));
    m_Platform.QueueChooserAnswer("/tmp/book.csv");
    EXPECT_STREQ("/tmp/book.csv",
                 m_Platform.ShowSaveOpenFileDialog(0, "t", "/tmp", {{CQDString("CSV"), CQDString("*.csv")}}, true)
                     .GetBuffer());

    std::vector<CTestPlatform::MessageBox> boxes = m_Platform.GetMessageBoxes();
    ASSERT_EQ(6u, boxes.size());
    EXPECT_EQ("ShowErrorMessageBox", boxes[0].strKind);
    EXPECT_EQ(0u, boxes[1].hParent);
    EXPECT_EQ("ShowConfirmMessageBox", boxes[2].strKind);
    EXPECT_EQ(1, m_Platform.CountOf("ShowInformationConfirmMessageBox"));
}

TEST_F(TestPlatformFixture, ShowDialogEndedFromAnotherThreadReturnsTheCode)
{
    std::atomic<int> nResult{0};
    std::thread worker([&] { nResult = m_Platform.ShowDialog(0, &m_Events); });
    DUI_PLATFORM_CONTROL hDialog = m_Platform.WaitForOpenDialog(5000);
    ASSERT_NE(0u, hDialog);
    EXPECT_EQ(hDialog, m_Events.m_hCreated.load());
    // A dialog is a known parent for an information question while it is open.
    m_Platform.QueueConfirmAnswer(true);
    EXPECT_TRUE(m_Platform.ShowInformationConfirmMessageBox(hDialog, "sure?", "Title"));
    m_Platform.SetDialogCaption(hDialog, "Settings");
    EXPECT_EQ("Settings", m_Platform.GetDialogCaption(hDialog));
    m_Platform.EndDialog(hDialog, 42);
    worker.join();
    EXPECT_EQ(42, nResult.load());
    EXPECT_EQ(1, m_Events.m_nFirstActive);
    EXPECT_FALSE(m_Platform.IsDialog(hDialog));
}

TEST_F(TestPlatformFixture, PostControlEventReachesOnIODataChanged)
{
    DUI_PLATFORM_CONTROL hEdit = Make("Edit");
    int nParam = 0;
    m_Platform.PostControlEvent("Edit", hEdit, DUI_EVENT_IODATA_CHANGED, &nParam);
    EXPECT_EQ(hEdit, m_Events.m_hChanged);
    EXPECT_EQ(2, m_Events.m_nEventId);
    EXPECT_EQ(&nParam, m_Events.m_pParam);
}

TEST_F(TestPlatformFixture, FilePathsCompareByteForByte)
{
    EXPECT_NE(0, m_Platform.CompareFilePath("/a/File.csv", "/a/file.csv"));
    EXPECT_EQ(0, m_Platform.CompareFilePath("/a/file.csv", "/a/file.csv"));
    EXPECT_EQ(0, m_Platform.CompareFilePath(nullptr, ""));
}

TEST_F(TestPlatformFixture, RecordsCallsOrOnlyCountsThemAndHidesPasswords)
{
    DUI_PLATFORM_CONTROL hPassword = Make("Password");
    m_Platform.SetValueString("Password", hPassword, "hunter2", 0, 0);
    int nWidth = 0, nHeight = 0;
    m_Platform.GetClientSize("Panel_Pane", hPassword, &nWidth, &nHeight, 0, 0);
    EXPECT_EQ(600, nWidth);
    EXPECT_EQ(600, nHeight);
    std::vector<std::string> calls = m_Platform.GetCalls();
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ(std::string::npos, calls[1].find("hunter2"));
    EXPECT_NE(std::string::npos, calls[1].find("[<Secret>]"));

    m_Platform.SetRecordCalls(false);
    m_Platform.SetValueString("Password", hPassword, "x", 0, 0);
    EXPECT_EQ(3u, m_Platform.GetCalls().size());
    EXPECT_EQ(2, m_Platform.CountOf("SetValueString"));
    CQDString strValue;
    m_Platform.GetValueString("Password", hPassword, &strValue, 0, 0);
    EXPECT_STREQ("x", strValue.GetBuffer());
}

TEST(CtrlEventDefaults, TakeNothing)
{
    IDUICtrlEventIF defaults;
    EXPECT_FALSE(defaults.OnPlatformEvent(1, "Click"));
    EXPECT_EQ(0, defaults.CompareItems(0, true, "a", "b"));
    defaults.OnIODataChanged(1, 2, nullptr);
    defaults.OnCreated(1);
    defaults.OnFirstActive(1);
}
