// dui tests: the basic factory's table of node kinds and control type names, and modal dialogs:
// window size, auto height, title, ends, a platform that showed nothing, and an end that comes
// from another thread before or while the window side builds the dialog.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "DUIBasicContainer.h"
#include "DUIBasicControlWithStatic.h"
#include "DUIBasicDialog.h"
#include "DUIBasicFactory.h"
#include "DUIBasicListBase.h"
#include "DUIBasicRadioButtonSet.h"
#include "DUICommonNameSortableList.h"
#include "DUINode.h"
#include "DUIPane.h"
#include "support/ControlFixture.h"

namespace
{
// The most derived framework class of a control.
std::string ClassOf(IDUIControlIF* pControl)
{
    if (pControl == nullptr)
        return "none";
    if (dynamic_cast<CDUICommonNameSortableList*>(pControl))
        return "CommonNameList";
    if (dynamic_cast<CDUIBasicListBase*>(pControl))
        return "List";
    if (dynamic_cast<CDUIBasicRadioButtonSet*>(pControl))
        return "RadioButtonSet";
    if (dynamic_cast<CDUIBasicContainer*>(pControl))
        return "Container";
    if (dynamic_cast<CDUIBasicControlWithStatic*>(pControl))
        return "Static";
    if (dynamic_cast<CDUIBasicControl*>(pControl))
        return "Basic";
    return "other";
}

struct FactoryRow
{
    const char* szType;
    const char* szClass;
    bool bTextAsCaption;
    bool bActive;
};

const FactoryRow kRows[] = {
    {"Static", "Static", false, false},
    {"MultiLineStatic", "Static", false, false},
    {"Progress", "Static", false, false},
    {"Edit", "Static", false, true},
    {"ReadOnlyEdit", "Static", false, true},
    {"EditNoTextDisable", "Static", false, true},
    {"ReadOnlyEditNoTextDisable", "Static", false, true},
    {"MultiLineReadOnlyEdit", "Static", false, true},
    {"Password", "Static", false, true},
    {"Spin", "Static", false, true},
    {"IPv4Address", "Static", false, true},
    {"IPv4AddressNoTextDisable", "Static", false, true},
    {"Date", "Static", false, true},
    {"Time", "Static", false, true},
    {"DateTime", "Static", false, true},
    {"TimeWithoutSec", "Static", false, true},
    {"DropDown", "Static", false, true},
    {"DropDownList", "Static", false, true},
    {"CheckBox", "Static", true, true},
    {"3State", "Static", true, true},
    {"Button", "Static", true, true},
    {"DefaultButton", "Static", true, true},
    {"CancelButton", "Static", true, true},
    {"RadioButton", "Static", true, true},
    {"RadioButtonSet", "RadioButtonSet", false, true},
    {"ListBox", "List", false, true},
    {"MultiSelectListBox", "List", false, true},
    {"ListView", "List", false, true},
    {"MultiSelectListView", "List", false, true},
    {"SortableListView", "List", false, true},
    {"MultiSelectSortableListView", "List", false, true},
    {"CommonNameSortableListView", "CommonNameList", false, true},
    {"Image", "Basic", false, false},
    // An "Animation" node is loaded as an "Image".
    {"Animation", "Basic", false, false},
    {"Empty", "Basic", false, false},
};

std::string LayoutOfAllTypes()
{
    std::string strControls;
    for (const FactoryRow& row : kRows)
        strControls += std::string("<UICtrl name='") + row.szType + "' type='" + row.szType + "' text='f:T'/>";
    return "<UILayout><Pane name='Main'>" + strControls +
           "<UICtrl name='edit' type='edit'/><UICtrl name='Unknown' type='Unknown'/>"
           "<CtrlGroup name='Group' type='Edit'/></Pane></UILayout>";
}
} // namespace

class BasicFactoryTable : public ::testing::TestWithParam<FactoryRow>
{
protected:
    static void SetUpTestSuite()
    {
        SScriptSetTexts texts;
        texts.strLayout = LayoutOfAllTypes();
        s_pFixture = new CControlFixture(texts);
        s_pFixture->Analyze();
        s_pFixture->Generate("Main");
    }
    static void TearDownTestSuite()
    {
        delete s_pFixture;
        s_pFixture = nullptr;
    }
    static CControlFixture* s_pFixture;
};

CControlFixture* BasicFactoryTable::s_pFixture = nullptr;

TEST_P(BasicFactoryTable, MakesTheClassOfTheTypeName)
{
    const FactoryRow& row = GetParam();
    CDUIBasicControl* pControl = s_pFixture->Control("Main", row.szType);
    ASSERT_NE(pControl, nullptr);
    EXPECT_EQ(row.szClass, ClassOf(pControl));
    EXPECT_EQ(row.bActive, pControl->IsActive());
    const DUI_PLATFORM_CONTROL hControl = pControl->GetPlatformControl();
    if (hControl == 0)
        return; // "Empty" has no platform control
    const std::string strType = s_pFixture->Node("Main", row.szType)->GetType().GetBuffer();
    const std::string strHandle = std::to_string(hControl);
    const auto calls = s_pFixture->m_Platform.GetCalls();
    const bool bCaption =
        std::find(calls.begin(), calls.end(), "SetCaption(" + strType + "," + strHandle + ",T,,0,0)") != calls.end();
    // The record masks what a password field shows.
    const std::string strShown = strType == "Password" ? "[<Secret>]" : "T";
    const bool bValue = std::find(calls.begin(), calls.end(),
                                  "SetValueString(" + strType + "," + strHandle + "," + strShown + ",0,0)") != calls.end();
    EXPECT_EQ(row.bTextAsCaption, bCaption);
    EXPECT_EQ(!row.bTextAsCaption, bValue);
}

INSTANTIATE_TEST_SUITE_P(Types, BasicFactoryTable, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<FactoryRow>& info) {
                             const std::string strType = info.param.szType;
                             return strType == "3State" ? std::string("ThreeState") : strType;
                         });

TEST_F(BasicFactoryTable, KindsDecideContainersAndUnknownNamesGiveNothing)
{
    EXPECT_EQ("Container", ClassOf(s_pFixture->Control("Main", "")));
    EXPECT_FALSE(s_pFixture->Control("Main", "")->IsActive());
    EXPECT_EQ("Container", ClassOf(s_pFixture->Control("Main", "Group"))); // whatever its type says
    EXPECT_EQ("none", ClassOf(s_pFixture->Node("Main", "edit")->GetControl()));
    EXPECT_EQ("none", ClassOf(s_pFixture->Node("Main", "Unknown")->GetControl()));
}

TEST(BasicFactoryTest, WithoutAPlatformNothingIsMadeAndNoEventIsPassedOn)
{
    SScriptSetTexts texts;
    texts.strLayout = "<UILayout><Pane name='Main'><UICtrl name='E' type='Edit'/></Pane></UILayout>";
    CControlFixture fixture(texts);
    CDUIBasicFactory::SetPlatform(nullptr);
    fixture.Analyze();
    fixture.Generate("Main");
    EXPECT_EQ(fixture.Node("Main", "")->GetControl(), nullptr);
    CDUIBasicFactory::GetInstance()->ProcessEvents(0, "Click", nullptr);
    EXPECT_EQ(fixture.m_Platform.CountOf("DUIEventCallback"), 0);
    EXPECT_EQ(CDUIBasicFactory::GetInstance(), CDUIBasicFactory::GetInstance());
}

// ---- modal dialogs ------------------------------------------------------------------------------

namespace
{
// A platform that answers ShowDialog without showing anything.
class CRefusingPlatform : public CTestPlatform
{
public:
    int ShowDialog(DUI_PLATFORM_CONTROL, IDUICtrlEventIF*) override { return -1; }
};

const char* const kDialogs =
    "<UILayout><Dialog name='D' caption='f:Settings'><UICtrl name='Low' type='Button' text='f:OK'>"
    "<UILayoutInfo><YPosition value='230'/></UILayoutInfo></UICtrl></Dialog>"
    "<Dialog name='Bare'/></UILayout>";

} // namespace

class BasicDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SScriptSetTexts texts;
        texts.strLayout = kDialogs;
        m_pFixture = std::make_unique<CControlFixture>(texts);
        DUI_CTRL_BASIC_LAYOUT_INFO& info = m_pFixture->m_Root.m_Info;
        info.nDialogBorderWidth = 10;
        info.nPaneWidth = 400;
        info.nDialogBorderHeight = 8;
        info.nPaneHeight = 300;
        m_pFixture->Analyze();
    }
    // Shows the dialog on a worker thread; its window once it is sized, then ends it with the code.
    int ShowAndEnd(const char* szDialog, int nCode, DUI_PLATFORM_CONTROL* phDialog = nullptr)
    {
        CTestPlatform& platform = m_pFixture->m_Platform;
        auto result = std::async(std::launch::async,
                                 [&] { return m_pFixture->m_Manager.ShowDialog(&m_pFixture->m_Root, szDialog); });
        EXPECT_TRUE(DUIWaitFor([&] { return platform.CountOf("ResizeDialog") > 0; }));
        const DUI_PLATFORM_CONTROL hDialog = platform.WaitForOpenDialog(5000);
        if (phDialog != nullptr)
            *phDialog = hDialog;
        m_strCaption = platform.GetDialogCaption(hDialog);
        m_Check();
        if (CDUINode* pLow = m_pFixture->m_Manager.GetDialog(szDialog)->GetNode("Low"))
            pLow->GetControl()->EndDialog(nCode); // through the parent chain
        else
            platform.EndDialog(hDialog, nCode);
        return result.get();
    }
    std::string Resized(DUI_PLATFORM_CONTROL hDialog)
    {
        for (const std::string& strCall : m_pFixture->m_Platform.GetCalls())
            if (strCall.rfind("ResizeDialog(" + std::to_string(hDialog) + ",", 0) == 0)
                return strCall;
        return "none";
    }

    std::unique_ptr<CControlFixture> m_pFixture;
    std::string m_strCaption;
    std::function<void()> m_Check = [] {};
};

TEST_F(BasicDialogTest, FixedHeightWindowIsTheBordersAroundThePane)
{
    m_pFixture->m_Root.m_Info.bAutoPaneHeight = false;
    DUI_PLATFORM_CONTROL hDialog = 0;
    m_Check = [&] {
        // The pane lies in the client rectangle under the window, its control below the top.
        const auto pane = m_pFixture->Shown("D", "");
        EXPECT_EQ(pane.hParent, m_pFixture->m_Platform.WaitForOpenDialog(0));
        EXPECT_EQ(pane.nX, 10);
        EXPECT_EQ(pane.nY, 8);
        EXPECT_EQ(m_pFixture->Shown("D", "Low").nY, 230);
        // The pane's thread runs "FirstActive" after "Initialize".
        EXPECT_TRUE(DUIWaitFor([&] {
            const auto calls = m_pFixture->m_Platform.GetCalls();
            return std::find(calls.begin(), calls.end(), "DUIEventCallback(0,FirstActive)") != calls.end();
        }));
    };
    EXPECT_EQ(ShowAndEnd("D", 7, &hDialog), 7);
    EXPECT_EQ(Resized(hDialog), "ResizeDialog(" + std::to_string(hDialog) + ",420,316)");
    EXPECT_EQ(m_strCaption, "Settings");
    EXPECT_EQ(m_pFixture->m_Manager.GetDialog("D")->GetControl(), nullptr); // controls gone after Modal
    EXPECT_EQ(m_pFixture->m_Manager.GetDialog("D")->GetEventThread(), nullptr);
}

TEST_F(BasicDialogTest, AutoHeightEndsOneBorderBelowTheLowestControl)
{
    DUI_PLATFORM_CONTROL hDialog = 0;
    EXPECT_EQ(ShowAndEnd("D", 2, &hDialog), 2);
    EXPECT_EQ(Resized(hDialog), "ResizeDialog(" + std::to_string(hDialog) + ",420,258)");
}

TEST_F(BasicDialogTest, APaneWithoutControlsKeepsItsHeight)
{
    DUI_PLATFORM_CONTROL hDialog = 0;
    EXPECT_EQ(ShowAndEnd("Bare", 1, &hDialog), 1);
    EXPECT_EQ(Resized(hDialog), "ResizeDialog(" + std::to_string(hDialog) + ",420,316)");
}

TEST(BasicDialogPlatformTest, ADialogThatWasNeverShownEndsWithZero)
{
    SScriptSetTexts texts;
    texts.strLayout = kDialogs;
    CControlFixture fixture(texts);
    CRefusingPlatform refusing;
    CDUIBasicFactory::SetPlatform(&refusing);
    fixture.Analyze();
    EXPECT_EQ(fixture.m_Manager.ShowDialog(&fixture.m_Root, "D"), 0);
    CDUIBasicFactory::SetPlatform(nullptr);
    EXPECT_EQ(fixture.m_Manager.ShowDialog(&fixture.m_Root, "D"), 0);
}

// ---- an end while the window side builds the dialog --------------------------------------------

namespace
{
// A window side that builds each dialog on a thread of its own, as a window system's main thread
// does, while the caller of ShowDialog only waits for the end. Once armed, the building stops
// (before the window's OnCreated, or while the control of a type is created) until the test lets
// it go on.
class CWindowThreadPlatform : public CTestPlatform
{
public:
    ~CWindowThreadPlatform() override
    {
        Open();
        JoinWindow();
    }
    // Stops before OnCreated (a null type) or at the creation of the first control of the type.
    void Arm(const char* szStopAtType)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_strStopAt = szStopAtType != nullptr ? szStopAtType : "";
        m_bArmed = true;
    }
    bool WaitStopped()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Changed.wait_for(lock, std::chrono::seconds(60), [this] { return m_bStopped; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bOpen = true;
        m_Changed.notify_all();
    }
    void JoinWindow()
    {
        if (m_Window.joinable())
            m_Window.join();
    }
    // The dialog being shown, as its layout parent interface.
    IDUILayoutIF* Dialog()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_pDialog;
    }

    int ShowDialog(DUI_PLATFORM_CONTROL hDialogParent, IDUICtrlEventIF* pEventIF) override
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_pDialog = dynamic_cast<IDUILayoutIF*>(pEventIF);
        }
        CBuilder builder(*this, pEventIF);
        return CTestPlatform::ShowDialog(hDialogParent, &builder);
    }
    DUI_PLATFORM_CONTROL CreatePlatformControl(const char* szControlType, DUI_PLATFORM_CONTROL hParent, int eAlign,
                                               int nX, int nY, int nWidth, int nHeight,
                                               IDUICtrlEventIF* pEventIF) override
    {
        StopIf(szControlType);
        return CTestPlatform::CreatePlatformControl(szControlType, hParent, eAlign, nX, nY, nWidth, nHeight, pEventIF);
    }

private:
    // What the base platform calls while it shows the dialog: OnCreated hands the building to the
    // window thread and returns, so the base waits for the end alone.
    class CBuilder : public IDUICtrlEventIF
    {
    public:
        CBuilder(CWindowThreadPlatform& platform, IDUICtrlEventIF* pDialog) : m_Platform(platform), m_pDialog(pDialog) {}
        void OnCreated(DUI_PLATFORM_CONTROL hDialog) override
        {
            CWindowThreadPlatform& platform = m_Platform;
            IDUICtrlEventIF* pDialog = m_pDialog;
            platform.m_Window = std::thread([&platform, pDialog, hDialog] {
                platform.StopIf(nullptr);
                pDialog->OnCreated(hDialog);
            });
        }

    private:
        CWindowThreadPlatform& m_Platform;
        IDUICtrlEventIF* m_pDialog;
    };

    void StopIf(const char* szControlType)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        if (!m_bArmed || m_strStopAt != (szControlType != nullptr ? szControlType : ""))
            return;
        m_bArmed = false;
        m_bStopped = true;
        m_Changed.notify_all();
        m_Changed.wait(lock, [this] { return m_bOpen; });
    }

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::string m_strStopAt;
    bool m_bArmed = false;
    bool m_bStopped = false;
    bool m_bOpen = false;
    IDUILayoutIF* m_pDialog = nullptr;
    std::thread m_Window;
};
} // namespace

// Another thread ends the dialog before its window is built and while its controls are made: the
// building is never cut short under its feet, Modal returns the end's code once, and no control
// of the dialog outlives the end or is made after it.
TEST(BasicDialogEndTest, AnEndFromAnotherThreadWaitsForTheWindowSide)
{
    struct SMoment
    {
        const char* szName;
        const char* szStopAtType;  // null: before the window's OnCreated
        int nControlsMade;
    };
    for (const SMoment& moment : {SMoment{"before the window", nullptr, 0}, SMoment{"during the controls", "Button", 2}})
    {
        SCOPED_TRACE(moment.szName);
        SScriptSetTexts texts;
        texts.strLayout = kDialogs;
        CControlFixture fixture(texts);
        CWindowThreadPlatform platform;
        CDUIBasicFactory::SetPlatform(&platform);
        fixture.Analyze();
        platform.SetRecordCalls(true);
        platform.Arm(moment.szStopAtType);
        auto result = std::async(std::launch::async,
                                 [&] { return fixture.m_Manager.ShowDialog(&fixture.m_Root, "D"); });
        ASSERT_TRUE(platform.WaitStopped());
        std::thread ending([&] { platform.Dialog()->EndDialog(5); });
        ending.join();
        platform.Open();
        EXPECT_EQ(result.get(), 5);
        platform.JoinWindow();
        CDUIPane* pDialog = fixture.m_Manager.GetDialog("D");
        EXPECT_EQ(pDialog->GetControl(), nullptr);
        EXPECT_EQ(pDialog->GetEventThread(), nullptr);
        EXPECT_EQ(platform.CountOf("EndDialog"), 1);
        EXPECT_EQ(platform.CountOf("CreatePlatformControl"), moment.nControlsMade);
        EXPECT_EQ(platform.CountOf("DestroyPlatformControl"), moment.nControlsMade);
        bool bEnded = false;
        for (const std::string& strCall : platform.GetCalls())
        {
            bEnded = bEnded || strCall.rfind("EndDialog", 0) == 0;
            EXPECT_FALSE(bEnded && strCall.rfind("CreatePlatformControl", 0) == 0) << strCall;
        }
        CDUIBasicFactory::SetPlatform(nullptr);
    }
}
