// dui tests: labelled controls, list columns and rows, cell comparison, the common-name ordering
// and radio button sets, made by the basic factory on the test platform.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DUIBasicListBase.h"
#include "DUIBasicRadioButtonSet.h"
#include "DUICommonNameString.h"
#include "DUIIOData.h"
#include "DUINode.h"
#include "DUIStringTable.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "support/ControlFixture.h"
#include "support/DUIModelTestHelpers.h"
#include "support/TestValueProvider.h"

namespace
{
// Puts position and size into one "x,y,width,height" string, so a single comparison checks all
// four numbers and a failure prints the whole rectangle.
std::string Rect(const CTestPlatform::Control& c)
{
    return std::to_string(c.nX) + "," + std::to_string(c.nY) + "," + std::to_string(c.nWidth) + "," +
           std::to_string(c.nHeight);
}

// The texts stand in the order data types, setting items, layout, string table, script. The string
// table is empty, so captions here use the "f:" form, whose text is shown as written. The script's
// Yes and No are what the column conditions in the layout call. Several expectations depend on the
// order of the controls: labels are picked by their position among those of their type.
const SScriptSetTexts kTexts = {
    "<DataTypeList><DataType name='Three' base='String'><EnumerationList>"
    "<Enumeration value='a' caption='f:Alpha'/><Enumeration value='b' caption='f:Beta'/>"
    "<Enumeration value='c' caption='f:Gamma'/></EnumerationList></DataType>"
    "<DataType name='Four' base='String'><EnumerationList><Enumeration value='1' caption='f:1'/>"
    "<Enumeration value='2' caption='f:2'/><Enumeration value='3' caption='f:3'/>"
    "<Enumeration value='4' caption='f:4'/></EnumerationList></DataType>"
    "<DataType name='Six' base='String'><EnumerationList><Enumeration value='u' caption='f:U'/>"
    "<Enumeration value='v' caption='f:V'/><Enumeration value='w' caption='f:W'/>"
    "<Enumeration value='x' caption='f:X'/><Enumeration value='y' caption='f:Y'/>"
    "<Enumeration value='z' caption='f:Z'/></EnumerationList></DataType></DataTypeList>",
    "<SettingItemList><IOData name='Pick'  dataType='Three'/><IOData name='Stack' dataType='Four'/>"
    "<IOData name='Flat' dataType='Three'/><IOData name='Many' dataType='Six'/><IOData name='N1'/><IOData name='V1'/><IOData name='N2'/>"
    "<IOData name='V2'/><Table name='T'><TableHeader><TableColumn caption='f:Name'/>"
    "<TableColumn caption='f:Value'/></TableHeader><TableRow><TableData iodata='N1'/><TableData iodata='V1'/>"
    "</TableRow><TableRow><TableData iodata='N2'/><TableData iodata='V2'/></TableRow></Table>"
    "</SettingItemList>",
    "<UILayout><Pane name='Main'>"
    "<UICtrl name='Full' type='Edit' caption='f:Name' prefix='f:at' suffix='f:px'/>"
    "<UICtrl name='Prefixed' type='Edit' prefix='f:at'/>"
    "<UICtrl name='List' type='ListView' table='T'><UILayoutInfo><ControlWidthPer value='75'/>"
    "<Column columnIndex='1'/><Column caption='f:Own' widthPer='50' type='SInt32'/>"
    "<Column columnIndex='2'/><Column condition='No' caption='f:Dropped'/>"
    "<Column condition='Yes' type='String' caption='f:Kept'/></UILayoutInfo></UICtrl>"
    "<UICtrl name='Names' type='CommonNameSortableListView'><UILayoutInfo><Column caption='f:Item'/>"
    "<Column type='SInt32'/></UILayoutInfo></UICtrl>"
    "<UICtrl name='Flat' type='RadioButtonSet' iodata='Flat'><UILayoutInfo><ControlWidthPer value='75'/>"
    "</UILayoutInfo></UICtrl>"
    "<UICtrl name='Stack' type='RadioButtonSet' iodata='Stack' orient='TopBottom' caption='f:Pick'/>"
    "<UICtrl name='Low' type='RadioButtonSet' iodata='Pick' orient='TopBottom'><UILayoutInfo>"
    "<ControlHeightPer value='100'/></UILayoutInfo></UICtrl>"
    "<UICtrl name='Bare' type='RadioButtonSet'/>"
    "<UICtrl name='Many' type='RadioButtonSet' iodata='Many'/>"
    "</Pane></UILayout>",
    "",
    "bool Yes() { return true; }\nbool No() { return false; }\n"};

} // namespace

// Each test gets its own platform, values and generated pane, so a test may hide, disable or
// refill controls without touching the others. The helpers read back what the platform holds, not
// what the control objects believe.
class LabelledControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each item's value is its own name, so a cell that shows "V2" also tells which item it
        // came from. The values are in place before the analysis that is given the provider.
        for (const char* szName : {"N1", "V1", "N2", "V2"})
            m_Provider.Put(szName, DUIText(szName));
        // Analysis comes before generation: the pane's controls are made from the analyzed layout.
        m_Fixture.Analyze(&m_Provider);
        m_Fixture.Generate("Main");
    }
    CTestPlatform::Control Shown(const char* szNode) { return m_Fixture.Shown("Main", szNode); }
    // Finds the nth control of a platform type, in the order FindControls lists them. An index
    // past the end gives a default Control instead of failing, so a missing label shows up only as
    // a wrong rectangle or text in the caller's check.
    CTestPlatform::Control Label(const char* szType, size_t nIndex)
    {
        CTestPlatform::Control label;
        const auto handles = m_Fixture.m_Platform.FindControls(szType);
        if (nIndex < handles.size())
            m_Fixture.m_Platform.GetControl(handles[nIndex], label);
        return label;
    }
    // The node must be a radio button set, since the cast's result is used directly. The caller
    // gets its own vector, but the handles in it still name the live buttons, whose state has to
    // be asked of the platform.
    std::vector<DUI_RADIO_BUTTON> Buttons(const char* szNode)
    {
        return dynamic_cast<CDUIBasicRadioButtonSet*>(m_Fixture.Control("Main", szNode))->GetButtons();
    }
    // Writes one state number per button, in button order, with "*" after the one that has the
    // focus: "01*0" means three buttons, the second both selected and focused.
    std::string States(const char* szNode)
    {
        std::string strStates;
        for (const DUI_RADIO_BUTTON& button : Buttons(szNode))
        {
            CTestPlatform::Control shown;
            m_Fixture.m_Platform.GetControl(button.hButton, shown);
            strStates += std::to_string(shown.nState) + (shown.bFocus ? "*" : "");
        }
        return strStates;
    }

    // Declared ahead of the fixture, which is handed its address in SetUp, so it is destroyed
    // after the fixture.
    CTestValueProvider m_Provider;
    CControlFixture m_Fixture{kTexts};
};

TEST_F(LabelledControlTest, LabelsSitAtTheirRectanglesUnderTheParent)
{
    // An empty node name asks for the pane itself, the parent expected of the labels.
    const DUI_PLATFORM_CONTROL hPane = m_Fixture.Handle("Main", "");
    const auto caption = Label("Static_Caption", 0);
    const auto prefix = Label("Static_Prefix", 0);
    const auto suffix = Label("Static_Suffix", 0);
    // The row is 400 wide and each label gives up 2 of its share as a gap: the caption has 160 and
    // shows 158, the prefix 40 and shows 38, the control takes 120 from 200 on, and the suffix
    // starts 2 after the control's end at 320 and runs to 400.
    EXPECT_EQ("0,0,158,20", Rect(caption));
    EXPECT_EQ("160,0,38,20", Rect(prefix));
    EXPECT_EQ("200,0,120,20", Rect(Shown("Full")));
    EXPECT_EQ("322,0,78,20", Rect(suffix));
    for (const auto& label : {caption, prefix, suffix})
        EXPECT_EQ(label.hParent, hPane);
    EXPECT_EQ(caption.strCaption, "Name");
    EXPECT_EQ(prefix.strPrefix, "at");
    EXPECT_EQ(suffix.strSuffix, "px");

    // A prefix alone: one label, hidden and shown with its control.
    EXPECT_EQ(m_Fixture.m_Platform.FindControls("Static_Prefix").size(), 2u);
    // Index 1 is the second prefix label, that of Prefixed. With no caption in front it starts at
    // x 0, and it keeps the same 38 as beside a caption.
    EXPECT_EQ("0,20,38,20", Rect(Label("Static_Prefix", 1)));
    m_Fixture.Control("Main", "Prefixed")->SetVisible(false);
    EXPECT_FALSE(Label("Static_Prefix", 1).bVisible);
    EXPECT_FALSE(Shown("Prefixed").bVisible);
    // Full has all three labels; the suffix, the last of them, shows that disabling reaches the
    // labels too.
    m_Fixture.Control("Main", "Full")->SetEnabled(false);
    EXPECT_FALSE(Label("Static_Suffix", 0).bEnabled);
    m_Fixture.Control("Main", "Full")->SetCaption("Renamed", "", 0, 0);
    EXPECT_EQ(Label("Static_Caption", 0).strCaption, "Renamed");
    EXPECT_EQ(Shown("Full").strCaption, ""); // the control's own text is not touched
}

// The list is 75 percent of the pane's 400, so 300, and column widths are measured against that:
// widthPer 50 gives 150, and columns without a width get 60.
TEST_F(LabelledControlTest, ColumnsTakeTheirWidthsCaptionsAndConditions)
{
    const auto list = Shown("List");
    EXPECT_EQ(list.nWidth, 300);
    // A columnIndex takes its caption from the table header, counted from 0, so 1 gives "Value".
    // The column whose condition is No leaves no gap: Kept moves up to position 3.
    const std::vector<std::pair<std::string, int>> expected = {
        {"Value", 60}, {"Own", 150}, {"", 60}, {"Kept", 60}};
    EXPECT_EQ(list.columns, expected);
    auto* pList = dynamic_cast<CDUIBasicListBase*>(m_Fixture.Control("Main", "List"));
    ASSERT_NE(pList, nullptr);
    ASSERT_EQ(pList->GetColumns().size(), 4u);
    EXPECT_EQ(pList->GetColumns()[0].nColumnIndex, 1);
    EXPECT_EQ(pList->GetColumns()[2].nColumnIndex, 2); // past the header: no caption
}

// Positions count the columns that were kept: 1 is Own (SInt32) and 3 is Kept (String). As numbers
// 9 comes before 10, as text "10" comes before "9", so the pair tells which comparison ran.
TEST_F(LabelledControlTest, CellsCompareByTheirColumnsBaseType)
{
    IDUICtrlEventIF* pList = m_Fixture.Control("Main", "List");
    const struct
    {
        int nColumn;
        bool bAscending;
        const char* szA;
        const char* szB;
        int nExpected;
    } rows[] = {
        {1, true, "9", "10", -1},  {1, false, "9", "10", 1}, {1, true, "10", "10", 0}, {0, true, "10", "9", -1},
        {3, false, "10", "9", 1},  {4, true, "9", "10", 0},  {-1, true, "a", "b", 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(pList->CompareItems(row.nColumn, row.bAscending, row.szA, row.szB), row.nExpected)
            << row.nColumn << " " << row.szA << " " << row.szB;
    // In this kind of list the untyped column compares as common names, so Addr.2 comes before
    // Addr.10 and case is ignored. A column with a type of its own, here SInt32, still compares by
    // that type.
    IDUICtrlEventIF* pNames = m_Fixture.Control("Main", "Names");
    EXPECT_EQ(pNames->CompareItems(0, true, "Addr.2", "Addr.10"), -1);
    EXPECT_EQ(pNames->CompareItems(0, false, "Addr.2", "Addr.10"), 1);
    EXPECT_EQ(pNames->CompareItems(0, true, "ab.3", "AB.3"), 0);
    EXPECT_EQ(pNames->CompareItems(1, true, "9", "10"), -1);
}

TEST_F(LabelledControlTest, TableRowsFillTheList)
{
    CDUIBasicControl* pList = m_Fixture.Control("Main", "List");
    // Drops the calls made while the pane was generated, so the log holds just what SetListItems
    // does.
    m_Fixture.m_Platform.ClearCalls();
    pList->SetListItems(m_Fixture.m_Manager.GetTable("T", nullptr));
    // The platform writes the handle into each logged call, so the expected lines have to be built
    // from the real one.
    const std::string h = std::to_string(pList->GetPlatformControl());
    // The first cell of a row adds the item and the next is set on it by row and column, both from
    // 0: "V2,1,1" is the second row's second cell. The old items are removed first, so a second
    // fill would replace and not append. The comparison covers the order as well as the calls.
    const std::vector<std::string> expected = {
        "RemoveAll(ListView," + h + ")", "AddItemString(ListView," + h + ",N1)",
        "SetValueString(ListView," + h + ",V1,0,1)", "AddItemString(ListView," + h + ",N2)",
        "SetValueString(ListView," + h + ",V2,1,1)"};
    EXPECT_EQ(m_Fixture.m_Platform.GetCalls(), expected);
}

// ---- common names -------------------------------------------------------------------------------

TEST(CommonNameTest, Ordering)
{
    const struct
    {
        const char* szA;
        const char* szB;
        int nSign;
    } rows[] = {
        {"Addr.2", "Addr.10", -1}, {"ab.3", "AB.3", 0},  {"a.1", "a.b", 1},     {"a.b", "a.c", -1},
        {"x", "x.1", -1},          {"10.2", "9.3", -1},  {"", "a", -1},         {"", "", 0},
        {"Item.x", "Item.0", -1},  {"Item", "Item.1", -1}, {"a.5", "a.05", 1},  {"item.2", "ITEM.2", 0},
        {"é.1", "É.1", 1},         {"a.99999999999", "a.99999999998", 1},
    };
    for (const auto& row : rows)
    {
        const CDUICommonNameString a(row.szA);
        const CDUICommonNameString b(row.szB);
        // Both directions are compared: a sort needs the reversed call to give the opposite sign,
        // and 0 to stay 0.
        const int nAB = a.CompareCommonName(b);
        const int nBA = b.CompareCommonName(a);
        // Reduced to -1, 0 or 1, so the test fixes the sign and not the size of the result.
        EXPECT_EQ((nAB > 0) - (nAB < 0), row.nSign) << row.szA << " vs " << row.szB;
        EXPECT_EQ((nBA > 0) - (nBA < 0), -row.nSign) << row.szB << " vs " << row.szA;
    }
}

// The name may stand on either side of a CQDString or a literal, so each mixed form needs its own
// match. A literal on the left must still compare as a common name: as plain text "Addr.10" would
// come before "Addr.2".
TEST(CommonNameTest, OperatorsInEveryForm)
{
    const CDUICommonNameString two("Addr.2");
    const CQDString ten("Addr.10");
    EXPECT_TRUE(two < CDUICommonNameString(ten));
    EXPECT_TRUE(two < ten);
    EXPECT_TRUE(two < "Addr.10");
    EXPECT_TRUE(ten > two);
    EXPECT_TRUE("Addr.10" > two);
    EXPECT_TRUE(two == "ADDR.2");
    EXPECT_TRUE("addr.2" == two);
    EXPECT_TRUE(two != ten);
    EXPECT_TRUE(two <= "addr.2");
    EXPECT_TRUE(ten >= two);
    EXPECT_FALSE(ten < two);
    // A null text ranks below a real name. The cast picks the overload for unsigned short
    // pointers, which a bare nullptr would not single out.
    EXPECT_EQ(two.CompareCommonName(static_cast<const unsigned short*>(nullptr)), 1);
}

// ---- radio button sets --------------------------------------------------------------------------

TEST_F(LabelledControlTest, RadioButtonsLieSideBySideOrStacked)
{
    const auto flat = Buttons("Flat");
    ASSERT_EQ(flat.size(), 3u);
    // The set is 300 wide, so each of the three buttons gets 100. Positions are relative to the
    // set, which is the buttons' parent: the first one is at 0,0 although the set lies further
    // down the pane.
    const char* const kFlat[] = {"0,0,100,20", "100,0,100,20", "200,0,100,20"};
    for (size_t i = 0; i < flat.size(); ++i)
    {
        CTestPlatform::Control button;
        ASSERT_TRUE(m_Fixture.m_Platform.GetControl(flat[i].hButton, button));
        EXPECT_EQ(Rect(button), kFlat[i]);
        // The first button has a platform type of its own; the rest share the other.
        EXPECT_EQ(button.strType, i == 0 ? "First_RadioButton" : "RadioButton");
        EXPECT_EQ(button.hParent, m_Fixture.Handle("Main", "Flat"));
    }
    CTestPlatform::Control beta;
    m_Fixture.m_Platform.GetControl(flat[1].hButton, beta);
    EXPECT_EQ(beta.strCaption, "Beta");

    // Four entries stacked: four rows of 20; the caption label is as high as the set.
    EXPECT_EQ(Shown("Stack").nHeight, 80);
    const auto stack = Buttons("Stack");
    ASSERT_EQ(stack.size(), 4u);
    CTestPlatform::Control last;
    m_Fixture.m_Platform.GetControl(stack[3].hButton, last);
    EXPECT_EQ(Rect(last), "0,60," + std::to_string(Shown("Stack").nWidth) + ",20");
    // Stack is the last control in the layout with a caption, so its label is the last one found.
    // A captioned control added after it would break this pick.
    const auto captions = m_Fixture.m_Platform.FindControls("Static_Caption");
    CTestPlatform::Control label;
    m_Fixture.m_Platform.GetControl(captions.back(), label);
    EXPECT_EQ(label.nHeight, 80);

    // A height of its own: one row, each button a third of it.
    EXPECT_EQ(Shown("Low").nHeight, 20);
    CTestPlatform::Control low;
    m_Fixture.m_Platform.GetControl(Buttons("Low")[2].hButton, low);
    // The division is in whole units: 20 / 3 gives 6, so the third button starts at 2 * 6 = 12 and
    // ends at 18, leaving 2 units of the set unused.
    EXPECT_EQ(low.nY, 12);
    EXPECT_EQ(low.nHeight, 6);
    EXPECT_TRUE(Buttons("Bare").empty());

    // Six entries: six buttons, each with its entry's caption.
    const auto many = Buttons("Many");
    ASSERT_EQ(many.size(), 6u);
    std::string strCaptions;
    for (size_t i = 0; i < many.size(); ++i)
    {
        CTestPlatform::Control button;
        ASSERT_TRUE(m_Fixture.m_Platform.GetControl(many[i].hButton, button));
        EXPECT_EQ(button.strType, i == 0 ? "First_RadioButton" : "RadioButton");
        EXPECT_EQ(many[i].strType, i == 0 ? "First_RadioButton" : "RadioButton");
        strCaptions += button.strCaption;
    }
    EXPECT_EQ(strCaptions, "UVWXYZ");
    // Selecting the last of the six checks that the value is matched against all entries, and that
    // setting it also moves the focus there.
    CQDVariant value = DUIText("z");
    m_Fixture.Control("Main", "Many")->SetValue(&value, 0, 0);
    EXPECT_EQ(States("Many"), "000001*");
}

// Walks one set through a matching value, an unknown one and a matching one again. The steps build
// on each other: each starts from the selection and focus the last one left.
TEST_F(LabelledControlTest, RadioValueIsTheSelectedEntry)
{
    CDUIBasicControl* pFlat = m_Fixture.Control("Main", "Flat");
    CQDVariant value = DUIText("b");
    pFlat->SetValue(&value, 0, 0);
    EXPECT_EQ(States("Flat"), "01*0");
    CQDVariant read;
    pFlat->GetValue(&read, 0, 0);
    EXPECT_EQ(std::string(read.ToString("").GetBuffer()), "b");

    m_Fixture.m_Platform.ClearCalls();
    // No entry has the value "z", so the selection is cleared: reading gives an empty variant, not
    // the earlier "b", and the focus is left alone.
    value = DUIText("z");
    pFlat->SetValue(&value, 0, 0);
    EXPECT_EQ(m_Fixture.m_Platform.CountOf("SetFocus"), 0);
    pFlat->GetValue(&read, 0, 0);
    EXPECT_EQ(read.GetType(), QD_VT_EMPTY);
    EXPECT_TRUE(pFlat->SetFocus()); // to the first button when none is selected
    // Just the first button is looked at: not selected, yet focused. Taking the focus does not
    // select it.
    EXPECT_EQ(States("Flat").substr(0, 2), "0*");

    value = DUIText("c");
    pFlat->SetValue(&value, 0, 0);
    // With a selection the focus goes to the selected button, here the third, and no longer to the
    // first.
    EXPECT_TRUE(pFlat->SetFocus());
    EXPECT_EQ(States("Flat"), "001*");

    CDUIBasicControl* pBare = m_Fixture.Control("Main", "Bare");
    // A set without an item has no entries and gives -1, unlike a set with entries and none
    // selected, which gives an empty variant. With no button to take it, SetFocus reports false.
    pBare->GetValue(&read, 0, 0);
    EXPECT_EQ(read.ToInt(0), -1);
    EXPECT_FALSE(pBare->SetFocus());

    // The buttons are platform controls of their own, so disabling the set has to reach each of
    // them.
    pFlat->SetEnabled(false);
    for (const DUI_RADIO_BUTTON& button : Buttons("Flat"))
    {
        CTestPlatform::Control shown;
        m_Fixture.m_Platform.GetControl(button.hButton, shown);
        EXPECT_FALSE(shown.bEnabled);
    }
}

// A caption is resolved when its element is loaded and again, with its item's data type, when its
// control is made: what changed in between (the item's value, the string table, an entry's
// shortcut) and the data type's limits show in the label.
TEST(GeneratedCaptionTest, CaptionsShowWhatTheirReferencesGiveWhenMade)
{
    // One control for each way to write a caption: "s:" and a bare text look up the string table,
    // "l:" does so and adds a colon, "d:" shows an item's value, "f:" shows the text itself. LIMIT
    // takes $(MAXVALUE) from the data type of the control's item, so Port gives 255.
    const SScriptSetTexts texts = {
        "<DataTypeList><DataType name='Port' base='SInt32'><MinValue value='1'/><MaxValue value='255'/>"
        "</DataType></DataTypeList>",
        "<SettingItemList><IOData name='A'/><IOData name='P' dataType='Port'/><IOData name='V'/></SettingItemList>",
        "<UILayout><Pane name='Main'>"
        "<UICtrl name='Keyed' type='Edit' iodata='A' caption='s:CAP'/>"
        "<UICtrl name='Plain' type='Edit' iodata='A' caption='PLAIN'/>"
        "<UICtrl name='Label' type='CheckBox' iodata='A' caption='l:PLAIN'/>"
        "<UICtrl name='Limit' type='Edit' iodata='P' caption='s:LIMIT'/>"
        "<UICtrl name='Value' type='Edit' iodata='V' caption='d:V'/>"
        "<UICtrl name='Fixed' type='Edit' iodata='A' caption='f:Fixed'/>"
        "</Pane></UILayout>",
        "<StringInfo><s id='CAP' shortcut='K'>Keyed</s><s id='PLAIN'>Plain</s>"
        "<s id='LIMIT'>Up to $(MAXVALUE)</s></StringInfo>",
        ""};
    // Lives outside the loop because the table loaded from it must be able to use its elements
    // until the fixture is gone. It has no PLAIN and no shortcuts, which is what the last case
    // shows.
    CQDXmlDocument other;
    DUIParseDocument(other, "<StringInfo><s id='CAP'>Other</s><s id='LIMIT'>At most $(MAXVALUE)</s></StringInfo>");
    // An entry whose shortcut the table reads from its element on each lookup.
    const auto readShortcutOnLookup = [](CControlFixture& fixture) {
        CDUIStringTable& table = fixture.m_Set.GetStringTable();
        CQDXmlElement* pElement = table.FindText("PLAIN")->pElement;
        pElement->SetAttribute("shortcut", "P");
        table.Clear();
        table.Load(pElement->GetOwnerDocument());
    };
    const struct
    {
        const char* szChange;
        // fnBefore runs ahead of the first resolving and may be null; fnChange runs between the
        // two and is called without a check, so even the "none" case supplies one.
        std::function<void(CControlFixture&)> fnBefore;
        std::function<void(CControlFixture&)> fnChange;
        // Caption and shortcut of the labels in layout order, "|" between them.
        const char* szExpected;
    } cases[] = {
        {"none", nullptr, [](CControlFixture&) {}, "Keyed/K|Plain/|Plain:/|Up to 255/|one/|Fixed/"},
        {"item value", nullptr,
         [](CControlFixture& fixture) { fixture.m_Manager.GetIODatas()->Find("V")->SetString(CQDString("two")); },
         "Keyed/K|Plain/|Plain:/|Up to 255/|two/|Fixed/"},
        // A shortcut the table holds stays as the table found it.
        {"shortcut added", nullptr,
         [](CControlFixture& fixture) {
             fixture.m_Set.GetStringTable().FindText("PLAIN")->pElement->SetAttribute("shortcut", "P");
         },
         "Keyed/K|Plain/|Plain:/|Up to 255/|one/|Fixed/"},
        {"shortcut changed", readShortcutOnLookup,
         [](CControlFixture& fixture) {
             fixture.m_Set.GetStringTable().FindText("PLAIN")->pElement->SetAttribute("shortcut", "Q");
         },
         "Keyed/K|Plain/Q|Plain:/Q|Up to 255/|one/|Fixed/"},
        {"table reloaded", nullptr,
         [&other](CControlFixture& fixture) {
             fixture.m_Set.GetStringTable().Clear();
             fixture.m_Set.GetStringTable().Load(&other);
         },
         "Other/|PLAIN/|PLAIN:/|At most 255/|one/|Fixed/"},
    };
    for (const auto& c : cases)
    {
        // Built anew for each case, since the changes alter its documents, items and table.
        CControlFixture fixture(texts);
        CTestValueProvider provider;
        provider.Put("V", DUIText("one"));
        if (c.fnBefore)
            c.fnBefore(fixture);
        fixture.Analyze(&provider);
        // Has to stand between Analyze and Generate: earlier, both resolvings would see the
        // change; later, the labels would already be made.
        c.fnChange(fixture);
        fixture.Generate("Main");
        std::string strShown;
        // The labels are expected in layout order, which ties each piece of the joined string to
        // its control. The check box's caption is a label like the others.
        for (DUI_PLATFORM_CONTROL hControl : fixture.m_Platform.FindControls("Static_Caption"))
        {
            CTestPlatform::Control label;
            fixture.m_Platform.GetControl(hControl, label);
            strShown += (strShown.empty() ? "" : "|") + label.strCaption + "/" + label.strShortcut;
        }
        EXPECT_EQ(strShown, c.szExpected) << c.szChange;
    }
}
