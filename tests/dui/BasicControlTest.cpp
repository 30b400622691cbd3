// dui tests: the basic control on the test platform: creation, the "Empty" placeholder, the
// enabled rule of drop-down lists, events to the pane's event thread, and entries that keep every
// exception away from the window system.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "DUIBasicControl.h"
#include "DUIEventThread.h"
#include "DUIIOData.h"
#include "DUINode.h"
#include "DUIPane.h"
#include "QDException.h"
#include "QDVariant.h"
#include "support/ControlFixture.h"
#include "support/DUIModelTestHelpers.h"

namespace
{
// The texts stand in the order data types, setting items, layout. "List" has no data item and
// starts without entries, "Bound" takes its two from the enumeration of "Choice", "Quiet" has no
// text, and "Odd" names a type for which no control is made.
const SScriptSetTexts kTexts = {
    "<DataTypeList><DataType name='Choice' base='String'><EnumerationList>"
    "<Enumeration value='10' caption='f:Ten'/><Enumeration value='20' caption='f:Twenty'/>"
    "</EnumerationList></DataType><DataType name='Text' base='String'/></DataTypeList>",
    "<SettingItemList><IOData name='Pick' dataType='Choice'/><IOData name='Name' dataType='Text'/>"
    "</SettingItemList>",
    "<UILayout><Pane name='Main'>"
    "<UICtrl name='Blank' type='Empty'/>"
    "<UICtrl name='List' type='DropDownList'/>"
    "<UICtrl name='Bound' type='DropDownList' iodata='Pick'/>"
    "<UICtrl name='Field' type='Edit' iodata='Name' text='f:hello'/>"
    "<UICtrl name='Check' type='CheckBox' text='f:Agree'/>"
    "<UICtrl name='Quiet' type='Edit'/>"
    "<UICtrl name='Odd' type='Unknown'/>"
    "</Pane></UILayout>"};

// Google Test makes a new object for each test, so every test starts from a freshly generated pane
// with its own nodes, data items and call record.
class BasicControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The controls are made from the analyzed nodes, so Analyze has to come before Generate.
        m_Fixture.Analyze();
        m_Fixture.Generate("Main");
    }
    CDUIBasicControl* Control(const char* szNode) { return m_Fixture.Control("Main", szNode); }
    CTestPlatform::Control Shown(const char* szNode) { return m_Fixture.Shown("Main", szNode); }
    // The recorded calls that name the node's platform handle.
    std::vector<std::string> CallsOf(const char* szNode)
    {
        // The comma in front and the comma or bracket behind keep a handle from matching inside a
        // longer number: ",12" with its end sign is not found in ",123,". A handle that is the
        // first argument of a call is not matched.
        const std::string strHandle = "," + std::to_string(m_Fixture.Handle("Main", szNode));
        std::vector<std::string> calls;
        for (const std::string& strCall : m_Fixture.m_Platform.GetCalls())
            if (strCall.find(strHandle + ",") != std::string::npos || strCall.find(strHandle + ")") != std::string::npos)
                calls.push_back(strCall);
        return calls;
    }

    CControlFixture m_Fixture{kTexts};
};

// fnAsk works on the created "Blank" control and gives its answer as text, so that numbers, flags
// and strings fit into one table.
struct EmptyCase
{
    const char* szName;
    std::function<std::string(CDUIBasicControl&, CTestPlatform&)> fnAsk;
    const char* szExpected;
};

const EmptyCase kEmptyCases[] = {
    {"HasNoPlatformControl", [](CDUIBasicControl& c, CTestPlatform&) { return std::to_string(c.GetPlatformControl()); },
     "0"},
    {"CountsNoEntries", [](CDUIBasicControl& c, CTestPlatform&) { return std::to_string(c.GetCount()); }, "0"},
    {"SelectsNothing", [](CDUIBasicControl& c, CTestPlatform&) { return std::to_string(c.GetSelectedIndex(0)); },
     "-1"},
    {"StoresEnabled",
     [](CDUIBasicControl& c, CTestPlatform&) {
         // There is no platform control to ask, so both answers have to come from the flag stored
         // in the object.
         c.SetEnabled(false);
         return std::string(c.IsEnabled() ? "on" : "off") + (c.IsControlEnabled() ? "/on" : "/off");
     },
     "off/off"},
    {"StoresVisible",
     [](CDUIBasicControl& c, CTestPlatform&) {
         c.SetVisible(false);
         return std::string(c.IsVisible() ? "on" : "off");
     },
     "off"},
    {"IsNeverActive", [](CDUIBasicControl& c, CTestPlatform&) { return std::string(c.IsActive() ? "1" : "0"); },
     "0"},
    {"IsActiveOnlyWithBothFlags",
     [](CDUIBasicControl&, CTestPlatform&) {
         // A control that was never created starts visible and enabled, which gives "1". Hidden it
         // gives "0", and shown again but disabled it gives "0", so the digits read "100".
         CDUIBasicControl fresh(false);
         std::string strResult = fresh.IsActive() ? "1" : "0";
         fresh.SetVisible(false);
         strResult += fresh.IsActive() ? "1" : "0";
         // Visible is restored first, so that the last digit depends on the enabled flag alone.
         fresh.SetVisible(true);
         fresh.SetEnabled(false);
         strResult += fresh.IsActive() ? "1" : "0";
         return strResult;
     },
     "100"},
    {"ShowsNoValue",
     [](CDUIBasicControl& c, CTestPlatform& platform) {
         // Drops the calls recorded while the pane was generated, so the size counts what the
         // three calls below cause.
         platform.ClearCalls();
         CQDVariant value = DUIText("x");
         c.SetValue(&value, 0, 0);
         c.SetEnumList(nullptr);
         c.AddItem(&value);
         return std::to_string(platform.GetCalls().size());
     },
     "0"},
    {"ReadsAnEmptyString",
     [](CDUIBasicControl& c, CTestPlatform&) {
         // Starting from "old" proves that GetValue writes its result: an untouched value would
         // read "[old]".
         CQDVariant value = DUIText("old");
         c.GetValue(&value, 0, 0);
         return std::to_string(value.GetType()) + "[" + value.ToString("").GetBuffer() + "]";
     },
     "14[]"},
};
} // namespace

// BasicControlTest is already a ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class EmptyNodeTest : public BasicControlTest, public ::testing::WithParamInterface<EmptyCase>
{
};

TEST_P(EmptyNodeTest, LivesWithoutAPlatformControl)
{
    // The node has a control object although its platform handle is 0; a node of unknown type such
    // as "Odd" has no control object at all.
    CDUIBasicControl* pControl = Control("Blank");
    ASSERT_NE(pControl, nullptr); // Create answered true
    EXPECT_EQ(GetParam().szExpected, GetParam().fnAsk(*pControl, m_Fixture.m_Platform));
}

INSTANTIATE_TEST_SUITE_P(Cases, EmptyNodeTest, ::testing::ValuesIn(kEmptyCases),
                         [](const ::testing::TestParamInfo<EmptyCase>& info) { return info.param.szName; });

TEST_F(BasicControlTest, CreationShowsTheTextAsValueOrCaptionAndUnknownTypesGetNoControl)
{
    const std::string strField = std::to_string(m_Fixture.Handle("Main", "Field"));
    const std::string strCheck = std::to_string(m_Fixture.Handle("Main", "Check"));
    const auto calls = m_Fixture.m_Platform.GetCalls();
    // Compares the whole recorded call including the handle, so a text sent to another control
    // does not count. The "f:" in front of the script's text is not part of what is shown.
    auto has = [&](const std::string& strCall) { return std::find(calls.begin(), calls.end(), strCall) != calls.end(); };
    EXPECT_TRUE(has("SetValueString(Edit," + strField + ",hello,0,0)"));
    EXPECT_TRUE(has("SetCaption(CheckBox," + strCheck + ",Agree,,0,0)"));
    // Without a text attribute no value may be set at all, not even an empty one.
    for (const std::string& strCall : CallsOf("Quiet"))
        EXPECT_EQ(strCall.find("SetValueString"), std::string::npos) << strCall;
    EXPECT_EQ(m_Fixture.Node("Main", "Odd")->GetControl(), nullptr);
    EXPECT_EQ(Shown("Field").hParent, m_Fixture.Handle("Main", ""));
}

TEST_F(BasicControlTest, DropDownListIsDisabledOnScreenWhileItHasNoEntries)
{
    // Two states are told apart here: IsEnabled gives the stored flag, while IsControlEnabled and
    // the platform also need at least one entry in the list.
    CDUIBasicControl* pList = Control("List");
    ASSERT_NE(pList, nullptr);
    CQDVariant entry = DUIText("a");

    pList->SetEnabled(false); // remembered only
    EXPECT_TRUE(Shown("List").bEnabled);
    EXPECT_FALSE(pList->IsEnabled());
    pList->AddItem(&entry); // the first entry applies the stored flag
    EXPECT_FALSE(Shown("List").bEnabled);

    pList->SetEnabled(true);
    EXPECT_TRUE(Shown("List").bEnabled);
    // Emptying the list disables it on screen but leaves the stored flag alone, so a later entry
    // can bring it back without another SetEnabled.
    pList->RemoveAll();
    EXPECT_FALSE(Shown("List").bEnabled);
    EXPECT_TRUE(pList->IsEnabled());

    // A null enumeration leaves the list without entries, so the SetEnabled(true) after it changes
    // the stored flag and nothing on screen.
    pList->SetEnumList(nullptr);
    pList->SetEnabled(true);
    EXPECT_FALSE(Shown("List").bEnabled);
    EXPECT_TRUE(pList->IsEnabled());
    EXPECT_FALSE(pList->IsControlEnabled());

    pList->AddItem(&entry);
    EXPECT_TRUE(Shown("List").bEnabled);
    // Taking out the single entry has the same effect as RemoveAll.
    pList->RemoveAt(0);
    EXPECT_FALSE(Shown("List").bEnabled);

    // The captions of the data type became entries at creation, so this list is enabled without
    // any AddItem in the test.
    const auto bound = Shown("Bound");
    EXPECT_EQ(bound.entries, (std::vector<std::string>{"Ten", "Twenty"}));
    EXPECT_TRUE(bound.bEnabled);
}

TEST_F(BasicControlTest, ShowingAChangedValueKeepsTheModifiedFlag)
{
    CDUIBasicControl* pField = Control("Field");
    CDUIIOData* pItem = m_Fixture.Node("Main", "Field")->GetIOData();
    ASSERT_NE(pItem, nullptr);
    const DUI_PLATFORM_CONTROL hField = pField->GetPlatformControl();
    pItem->SetValue(DUIText("changed"));
    // The item starts with a clear flag and the platform with an empty record, so what is seen
    // below comes from the event calls alone.
    pItem->ResetModify();
    m_Fixture.m_Platform.ClearCalls();

    pField->OnIODataChanged(hField, 1, nullptr); // other ids do nothing
    EXPECT_TRUE(m_Fixture.m_Platform.GetCalls().empty());

    // Showing a value must not count as an edit of the item. Both directions are checked: a clear
    // flag stays clear here, and the flag set below is not wiped by showing the value again.
    pField->OnIODataChanged(hField, DUI_EVENT_IODATA_CHANGED, nullptr);
    EXPECT_EQ(Shown("Field").strValue, "changed");
    EXPECT_FALSE(pItem->IsModify());
    pItem->SetModify(true);
    pField->OnIODataChanged(hField, DUI_EVENT_IODATA_CHANGED, nullptr);
    EXPECT_TRUE(pItem->IsModify());
}

namespace
{
struct CharsetCase
{
    const char* szName;
    const char* szNode;
    std::function<void(CDUIBasicControl&, CQDVariant&)> fnShow;
    // Whether the platform holds the text as the control's first entry rather than as its value.
    bool bAsEntry;
};

// "List" starts empty, so the text becomes its first entry both when added and when inserted at 0.
const CharsetCase kCharsetCases[] = {
    {"Value", "Field", [](CDUIBasicControl& c, CQDVariant& v) { c.SetValue(&v, 0, 0); }, false},
    {"AddedEntry", "List", [](CDUIBasicControl& c, CQDVariant& v) { c.AddItem(&v); }, true},
    {"InsertedEntry", "List", [](CDUIBasicControl& c, CQDVariant& v) { c.InsertItem(0, &v); }, true},
};
} // namespace

class CharsetTest : public BasicControlTest, public ::testing::WithParamInterface<CharsetCase>
{
};

TEST_P(CharsetTest, TextHeldInAnotherCharsetReachesThePlatformAsUtf8)
{
    const char* const szUtf8 = "caf\xC3\xA9";
    CQDVariant value;
    // In UTF-16LE the letter "c" is followed by a zero byte, so a buffer handed on unconverted as
    // a C string would end after one letter. The expected text has five bytes, the last two being
    // the UTF-8 form of the accented letter.
    value.SetString(CQDString(szUtf8).Convert(QD_CHARSET_UTF16LE));
    CDUIBasicControl* pControl = Control(GetParam().szNode);
    ASSERT_NE(pControl, nullptr);
    GetParam().fnShow(*pControl, value);
    const CTestPlatform::Control shown = Shown(GetParam().szNode);
    if (GetParam().bAsEntry)
    {
        // Has to stop the test here, because front() of an empty vector is undefined.
        ASSERT_FALSE(shown.entries.empty());
        EXPECT_EQ(shown.entries.front(), szUtf8);
    }
    else
        EXPECT_EQ(shown.strValue, szUtf8);
}

INSTANTIATE_TEST_SUITE_P(Cases, CharsetTest, ::testing::ValuesIn(kCharsetCases),
                         [](const ::testing::TestParamInfo<CharsetCase>& info) { return info.param.szName; });

TEST_F(BasicControlTest, PlatformEventsReachThePanesEventThread)
{
    CDUIBasicControl bare(false);
    EXPECT_FALSE(bare.OnPlatformEvent(0, "Click")); // no manager yet

    const DUI_PLATFORM_CONTROL hCheck = m_Fixture.Handle("Main", "Check");
    // True means that the event was taken, not that it has been handled: that happens later on the
    // pane's event thread.
    EXPECT_TRUE(m_Fixture.m_Platform.RaiseUserEvent(hCheck, "Click"));
    CDUIEventThread* pThread = m_Fixture.m_Manager.GetPane("Main")->GetEventThread();
    ASSERT_NE(pThread, nullptr);
    // Without this wait the record could be read before the thread has made its callback.
    ASSERT_TRUE(pThread->WaitEventLeave(5000));
    const auto calls = m_Fixture.m_Platform.GetCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "DUIEventCallback(" + std::to_string(hCheck) + ",Click)"),
              calls.end());
}

namespace
{
// A control whose event and value work fails in the given way.
class CFailingControl : public CDUIBasicControl
{
public:
    // The test relies on the base class reaching the two overrides from OnPlatformEvent and
    // OnIODataChanged, so that the failure arises inside those entries and has to be caught there.
    explicit CFailingControl(std::function<void()> fnFail) : CDUIBasicControl(false), m_fnFail(std::move(fnFail)) {}
    void FireEvent(const CQDString&, CQDScriptParams*, DUI_PLATFORM_CONTROL) override { m_fnFail(); }
    void UpdateFromIOData(CDUIIOData*) override { m_fnFail(); }

private:
    std::function<void()> m_fnFail;
};

struct FailureCase
{
    const char* szName;
    std::function<void()> fnFail;
};

// The three need different handlers: the first is thrown as a pointer to a heap object, which a
// handler for std::exception does not match, the second matches that handler, and the integer
// matches neither.
const FailureCase kFailures[] = {
    {"FamilyException", [] { throw new EQDInvalidParamException("test", "test", 1); }},
    {"StandardException", [] { throw std::runtime_error("broken"); }},
    {"Integer", [] { throw 7; }},
};
} // namespace

class PlatformEntryTest : public BasicControlTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(PlatformEntryTest, NoExceptionCrossesIntoTheWindowSystem)
{
    CFailingControl control(GetParam().fnFail);
    // Without a platform the control is not made, but it knows its manager and node.
    EXPECT_FALSE(control.Create(&m_Fixture.m_Manager, nullptr, m_Fixture.m_Manager.GetPane("Main"), &m_Fixture.m_Root,
                                m_Fixture.Node("Main", "Field")));
    // Starts as true, so the false expected below must come from the call itself.
    bool bTaken = true;
    EXPECT_NO_THROW(bTaken = control.OnPlatformEvent(0, "Click"));
    EXPECT_FALSE(bTaken);
    // The id matters: other ids do nothing, so they would not reach the override that throws.
    EXPECT_NO_THROW(control.OnIODataChanged(0, DUI_EVENT_IODATA_CHANGED, nullptr));
}

INSTANTIATE_TEST_SUITE_P(Failures, PlatformEntryTest, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.szName; });
