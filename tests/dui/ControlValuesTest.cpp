// dui tests: values between variants and platform controls by control type, drop-down lists over
// enumerations, drop-down heights, ranges and text files, on basic controls and the test platform.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DUIBasicControl.h"
#include "DUIIOData.h"
#include "DUINode.h"
#include "QDDateTime.h"
#include "QDException.h"
#include "QDLocalizeUtility.h"
#include "QDVariant.h"
#include "support/ControlFixture.h"
#include "support/DUIModelTestHelpers.h"
#include "support/DUITestSupport.h"

namespace
{
// Builds an enumeration of nCount entries, v0 captioned V0 up to v(nCount-1). The Twelve type
// takes 12 of them, so the list heights checked later are measured against that count.
std::string Enumeration(int nCount)
{
    std::string strEntries;
    for (int i = 0; i < nCount; ++i)
        strEntries += "<Enumeration value='v" + std::to_string(i) + "' caption='f:V" + std::to_string(i) + "'/>";
    return "<EnumerationList>" + strEntries + "</EnumerationList>";
}

// The documents are, in order, data types, setting items and layout. A control finds its entries
// through two names: control Gap has iodata GapPick, whose dataType is Gap. Limited and OddLimit
// share the type Twelve with Many and differ only in MaxItemNum. Edit and Free carry no iodata, so
// nothing from the data types reaches them.
const SScriptSetTexts kTexts = {
    "<DataTypeList>"
    "<DataType name='Choice' base='String'><EnumerationList><Enumeration value='10' caption='f:Ten'/>"
    "<Enumeration value='20' caption='f:Twenty'/></EnumerationList></DataType>"
    "<DataType name='Gap' base='String'><EnumerationList><Enumeration value='a' caption='f:A'/>"
    "<Enumeration value='b'/><Enumeration value='c' caption='f:C'/></EnumerationList></DataType>"
    "<DataType name='Ends' base='String'><EnumerationList><Enumeration value='a'/>"
    "<Enumeration value='b' caption='f:B'/><Enumeration value='c' caption='f:C'/><Enumeration value='d'/>"
    "</EnumerationList></DataType>"
    "<DataType name='Blankable' base='String'><EnumerationList><Enumeration value='' caption='f:None'/>"
    "<Enumeration value='x' caption='f:X'/></EnumerationList></DataType>"
    "<DataType name='Twelve' base='String'>" +
        Enumeration(12) +
        "</DataType>"
        "<DataType name='Count' base='SInt32'><MinValue value='1'/><MaxValue value='10'/></DataType>"
        "</DataTypeList>",
    "<SettingItemList><IOData name='Pick' dataType='Choice'/><IOData name='GapPick' dataType='Gap'/>"
    "<IOData name='EndsPick' dataType='Ends'/>"
    "<IOData name='BlankPick' dataType='Blankable'/><IOData name='Many' dataType='Twelve'/>"
    "<IOData name='Limited' dataType='Twelve'/><IOData name='OddLimit' dataType='Twelve'/>"
    "<IOData name='Number' dataType='Count'/></SettingItemList>",
    "<UILayout><Pane name='Main'>"
    "<UICtrl name='Edit' type='Edit'/><UICtrl name='Spin' type='Spin' iodata='Number'/>"
    "<UICtrl name='Progress' type='Progress'/><UICtrl name='Stamp' type='DateTime'/>"
    "<UICtrl name='Time' type='TimeWithoutSec'/><UICtrl name='Check' type='CheckBox'/>"
    "<UICtrl name='Radio' type='RadioButton'/><UICtrl name='Tri' type='3State'/>"
    "<UICtrl name='Pick' type='DropDownList' iodata='Pick'/><UICtrl name='Free' type='DropDownList'/>"
    "<UICtrl name='Gap' type='DropDownList' iodata='GapPick'/>"
    "<UICtrl name='Ends' type='DropDownList' iodata='EndsPick'/>"
    "<UICtrl name='Blank' type='DropDownList' iodata='BlankPick'/>"
    "<UICtrl name='Many' type='DropDownList' iodata='Many'/>"
    "<UICtrl name='Limited' type='DropDownList' iodata='Limited'><UILayoutInfo><MaxItemNum value='5'/>"
    "</UILayoutInfo></UICtrl>"
    "<UICtrl name='OddLimit' type='DropDownList' iodata='OddLimit'><UILayoutInfo><MaxItemNum value='lots'/>"
    "</UILayoutInfo></UICtrl>"
    "<UICtrl name='Picture' type='Image'/>"
    "</Pane></UILayout>"};

CQDVariant Empty() { return CQDVariant(); }
CQDVariant Number(int32_t n) { return LongValue(n); }
// Sub-second precision stays at zero, since Observe compares nothing finer than seconds.
CQDVariant When(int y, int mo, int d, int h, int mi, int s)
{
    CQDDateTime dateTime;
    dateTime.Set(y, mo, d, h, mi, s, 0);
    CQDVariant value;
    value.SetDateTime(dateTime);
    return value;
}

// What the platform shows, by aspect.
std::string Observe(const CTestPlatform::Control& c, const std::string& strAspect)
{
    // The aspect picks the one field of the platform record that a table row is about, turned into
    // text so that all rows can compare strings.
    if (strAspect == "text")
        return c.strValue;
    if (strAspect == "long")
        return std::to_string(c.lValue);
    if (strAspect == "state")
        return std::to_string(c.nState);
    // No selection is reported as -1, the same number a row expects when its value matches no
    // entry. Only the first selected index is looked at.
    if (strAspect == "selected")
        return c.selected.empty() ? "-1" : std::to_string(c.selected[0]);
    if (strAspect == "datetime")
    {
        // The parts are formatted even when no date was set, so they start at zero; bHasDateTime
        // decides at the end whether they are used.
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
        c.dateTime.Get(&y, &mo, &d, &h, &mi, &s);
        char sz[32];
        std::snprintf(sz, sizeof sz, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
        // The returned string is built from sz before the buffer goes out of scope.
        return c.bHasDateTime ? sz : "none";
    }
    // An aspect not handled above gives a text that no row expects, so a mistyped aspect fails its
    // row.
    return "?";
}

// "kind[text]" of a variant.
std::string Describe(const CQDVariant& value)
{
    // Types outside this map are described by their number, which keeps an unexpected type visible
    // in the failure message.
    static const std::map<int, std::string> kKinds = {{QD_VT_EMPTY, "empty"},  {QD_VT_INT, "int"},
                                                      {QD_VT_LONG, "long"},    {QD_VT_STRING, "string"},
                                                      {QD_VT_DATETIME, "date"}};
    const auto found = kKinds.find(value.GetType());
    const std::string strKind = found != kKinds.end() ? found->second : std::to_string(value.GetType());
    // A date is described by its kind alone, because its value is already compared through the
    // datetime aspect.
    return value.GetType() == QD_VT_DATETIME ? strKind : strKind + "[" + value.ToString("").GetBuffer() + "]";
}

// GoogleTest creates a new object of this class for each test and each table row, so values set on
// a control never carry over to the next one.
class ControlValuesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The scripts have to be analyzed before the pane can be generated from them.
        m_Fixture.Analyze();
        m_Fixture.Generate("Main");
        // The list without an item gets its entries from a script.
        for (const char* szEntry : {"a", "b", "c", "d"})
        {
            CQDVariant entry = DUIText(szEntry);
            // Free ends up with rows 0 to 3, so the table's value 3 selects its last row.
            Control("Free")->AddItem(&entry);
        }
    }
    // Control gives the object under test, Shown what the platform holds for the same node. Shown
    // returns a copy, so it has to be called again after each change.
    CDUIBasicControl* Control(const char* szNode) { return m_Fixture.Control("Main", szNode); }
    CTestPlatform::Control Shown(const char* szNode) { return m_Fixture.Shown("Main", szNode); }

    CControlFixture m_Fixture{kTexts};
};

struct ValueCase
{
    const char* szName;
    const char* szNode;
    // A function rather than a finished variant, so the value is built while the row runs and not
    // during static initialization.
    std::function<CQDVariant()> fnValue;
    const char* szAspect;
    const char* szShown;
    // What GetValue reads back afterwards.
    const char* szRead;
};

// Without an enumeration the number itself is the row index; with one, the value's text is looked
// up. Entries without a caption get no row: in Gap, c is the third entry but is shown at row 1,
// and b selects nothing and reads back empty. The names become GoogleTest parameter names, so they
// must be unique and made of letters and digits.
const ValueCase kValueCases[] = {
    {"EditText", "Edit", [] { return DUIText("abc"); }, "text", "abc", "string[abc]"},
    {"EditNumber", "Edit", [] { return Number(5); }, "text", "5", "string[5]"},
    {"EditEmpty", "Edit", Empty, "text", "", "string[]"},
    {"SpinNumber", "Spin", [] { return Number(7); }, "long", "7", "long[7]"},
    {"SpinOutsideItsRange", "Spin", [] { return Number(99); }, "long", "99", "long[99]"},
    {"SpinNonNumericText", "Spin", [] { return DUIText("many"); }, "long", "0", "long[0]"},
    {"SpinEmpty", "Spin", Empty, "long", "0", "long[0]"},
    {"ProgressNumericText", "Progress", [] { return DUIText("42"); }, "long", "42", "long[42]"},
    {"DateTime", "Stamp", [] { return When(2021, 2, 3, 4, 5, 6); }, "datetime", "2021-02-03 04:05:06", "date"},
    {"TimeWithoutSeconds", "Time", [] { return When(2000, 1, 1, 23, 59, 0); }, "datetime", "2000-01-01 23:59:00",
     "date"},
    {"CheckBoxTrueText", "Check", [] { return DUIText("true"); }, "state", "1", "int[1]"},
    {"CheckBoxEmpty", "Check", Empty, "state", "0", "int[0]"},
    {"RadioButtonOne", "Radio", [] { return Number(1); }, "state", "1", "int[1]"},
    {"ThreeStateMixed", "Tri", [] { return Number(2); }, "state", "2", "int[2]"},
    {"ThreeStateMinusOne", "Tri", [] { return Number(-1); }, "state", "2", "int[2]"},
    {"ThreeStateSeven", "Tri", [] { return Number(7); }, "state", "2", "int[2]"},
    {"ThreeStateEmpty", "Tri", Empty, "state", "0", "int[0]"},
    {"DropDownValueText", "Pick", [] { return DUIText("20"); }, "selected", "1", "string[20]"},
    {"DropDownNumberByItsText", "Pick", [] { return Number(20); }, "selected", "1", "string[20]"},
    {"DropDownUnknownValue", "Pick", [] { return DUIText("30"); }, "selected", "-1", "empty[]"},
    // A held text with a zero byte is compared as its copy, which ends at the zero.
    {"DropDownValueTextUpToAZero", "Pick",
     [] {
         // The length is passed because the literal starts with a zero byte. The held text becomes
         // four bytes, '2', '0', zero and 'x', and still has to match the entry 20.
         CQDVariant value = DUIText("20");
         value.GetString().Append("\0x", 2);
         return value;
     },
     "selected", "1", "string[20]"},
    {"DropDownEmptyWithoutEmptyEntry", "Pick", Empty, "selected", "-1", "empty[]"},
    {"DropDownEmptyEntry", "Blank", Empty, "selected", "0", "string[]"},
    {"DropDownWithoutEnumeration", "Free", [] { return Number(3); }, "selected", "3", "int[3]"},
    {"DropDownWithoutEnumerationNothing", "Free", [] { return Number(-1); }, "selected", "-1", "int[-1]"},
    {"DropDownPastAnEntryWithoutCaption", "Gap", [] { return DUIText("c"); }, "selected", "1", "string[c]"},
    {"DropDownEntryWithoutCaption", "Gap", [] { return DUIText("b"); }, "selected", "-1", "empty[]"},
    {"DropDownPastALeadingEntryWithoutCaption", "Ends", [] { return DUIText("c"); }, "selected", "1", "string[c]"},
    {"DropDownLeadingEntryWithoutCaption", "Ends", [] { return DUIText("a"); }, "selected", "-1", "empty[]"},
    {"DropDownTrailingEntryWithoutCaption", "Ends", [] { return DUIText("d"); }, "selected", "-1", "empty[]"},
};
} // namespace

class ControlValueTable : public ControlValuesTest, public ::testing::WithParamInterface<ValueCase>
{
};

// Each row goes through both directions: SetValue to the platform control, then GetValue back into
// a fresh variant.
TEST_P(ControlValueTable, ShowsAndReadsBackByControlType)
{
    const ValueCase& row = GetParam();
    CDUIBasicControl* pControl = Control(row.szNode);
    // Stops the row here, since the pointer is dereferenced next.
    ASSERT_NE(pControl, nullptr);
    CQDVariant value = row.fnValue();
    pControl->SetValue(&value, 0, 0);
    EXPECT_EQ(row.szShown, Observe(Shown(row.szNode), row.szAspect));
    // Starts with a text no row expects, so a GetValue that left its argument alone would show up
    // as string[before].
    CQDVariant read = DUIText("before");
    pControl->GetValue(&read, 0, 0);
    EXPECT_EQ(row.szRead, Describe(read));
}

INSTANTIATE_TEST_SUITE_P(Types, ControlValueTable, ::testing::ValuesIn(kValueCases),
                         [](const ::testing::TestParamInfo<ValueCase>& info) { return info.param.szName; });

TEST_F(ControlValuesTest, EnumerationsFillDropDownListsWithTheirHeight)
{
    EXPECT_EQ(Shown("Many").nDropDownHeight, 12);
    EXPECT_EQ(Shown("Many").entries.size(), 12u);
    // MaxItemNum limits the height to 5 although the list holds 12 entries.
    EXPECT_EQ(Shown("Limited").nDropDownHeight, 5);
    EXPECT_EQ(Shown("OddLimit").nDropDownHeight, 12); // not a number: the entry count
    EXPECT_EQ(Shown("Gap").entries, (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(Shown("Ends").entries, (std::vector<std::string>{"B", "C"}));

    // Taking the enumeration away empties the list and also disables the control.
    Control("Pick")->SetEnumList(nullptr);
    EXPECT_TRUE(Shown("Pick").entries.empty());
    EXPECT_FALSE(Shown("Pick").bEnabled);
}

TEST_F(ControlValuesTest, ItemsSetTheRangeOfSpinsOnly)
{
    // The limits come from the Count type through the item Number. They do not clamp values: the
    // table row SpinOutsideItsRange shows 99 unchanged.
    EXPECT_EQ(Shown("Spin").lMin, 1);
    EXPECT_EQ(Shown("Spin").lMax, 10);
    // Drops the calls recorded while the pane was generated, so the count covers only the SetRange
    // on the edit control.
    m_Fixture.m_Platform.ClearCalls();
    Control("Edit")->SetRange(3, 4);
    EXPECT_EQ(m_Fixture.m_Platform.CountOf("SetRange"), 0);
}

TEST_F(ControlValuesTest, FindItemComparesTheTextOfEveryRow)
{
    EXPECT_EQ(Control("Edit")->FindItem("", 0), -1); // no entries
    CQDVariant text = DUIText("abc");
    Control("Edit")->SetValue(&text, 0, 0);
    // Two equal rows show that the first match is returned, and the search for "ab" that a mere
    // beginning does not match.
    Control("Edit")->AddItem(&text);
    Control("Edit")->AddItem(&text);
    EXPECT_EQ(Control("Edit")->FindItem("abc", 0), 0);
    EXPECT_EQ(Control("Edit")->FindItem("ab", 0), -1);
}

TEST_F(ControlValuesTest, WithoutAPlatformControlGetValueGivesAnEmptyString)
{
    CDUIBasicControl bare(false);
    // Starts as a number, so the empty string afterwards must have been written by GetValue.
    CQDVariant value = Number(3);
    bare.GetValue(&value, 0, 0);
    EXPECT_EQ("string[]", Describe(value));
    bare.SetValue(&value, 0, 0); // nothing to show on
}

TEST_F(ControlValuesTest, ImagesOpenOnlyNamesBelowTheRoot)
{
    CDUITempFolder folder;
    WriteFile(folder.Join("logo.png"), std::string("PNG"));
    CQDLocalizeUtility paths;
    // Names are resolved against this root, so it has to reach the manager before any picture is
    // set.
    paths.SetRootPath(folder.Path().c_str());
    m_Fixture.m_Manager.SetPathInfo(paths);
    struct
    {
        const char* szName;
        int nShown;
    } rows[] = {{"f:logo.png", 1}, {"f:../logo.png", 0}, {"f:/etc/hostname", 0}};
    for (const auto& row : rows)
    {
        // Cleared for each row, otherwise the image set by the first row would count for the
        // refused names too.
        m_Fixture.m_Platform.ClearCalls();
        CQDVariant value = DUIText(row.szName);
        Control("Picture")->SetValue(&value, 0, 0);
        EXPECT_EQ(m_Fixture.m_Platform.CountOf("SetImage"), row.nShown) << row.szName;
    }
    // The platform receives the file's content, not its name, and the refused names left the
    // earlier picture in place.
    EXPECT_EQ(Shown("Picture").strImage, "PNG");
}

TEST_F(ControlValuesTest, TextFilesAreReadAsLittleEndianUtf16)
{
    CDUITempFolder folder;
    // The leading FF FE is the byte order mark and is not shown. The zero unit after "Hi" ends the
    // text, so the x behind it is dropped.
    WriteFile(folder.Join("marked.txt"), TBytes{0xFF, 0xFE, 'H', 0, 'i', 0, 0, 0, 'x', 0});
    WriteFile(folder.Join("plain.txt"), TBytes{'O', 0, 'K', 0});
    // Three bytes make one whole unit and a half; the lone last byte is ignored and "A" remains.
    WriteFile(folder.Join("odd.txt"), TBytes{'A', 0, 'B'});
    WriteFile(folder.Join("empty.txt"), TBytes{});
    CQDLocalizeUtility paths;
    paths.SetRootPath(folder.Path().c_str());
    m_Fixture.m_Manager.SetPathInfo(paths);
    struct
    {
        const char* szFile;
        const char* szShown;
    } rows[] = {{"marked.txt", "Hi"}, {"plain.txt", "OK"}, {"odd.txt", "A"}, {"empty.txt", ""}};
    for (const auto& row : rows)
    {
        CQDVariant name = DUIText("");
        // Empties the control before each load, so text left by the previous row cannot pass for
        // the result.
        Control("Edit")->SetValue(&name, 0, 0);
        name = DUIText(row.szFile);
        Control("Edit")->LoadTextFile(&name, 0, 0);
        EXPECT_EQ(Shown("Edit").strValue, row.szShown) << row.szFile;
    }
    // A name leading out of the root is ignored without an exception and shows nothing, while a
    // missing file below the root throws.
    CQDVariant escape = DUIText("../marked.txt");
    m_Fixture.m_Platform.ClearCalls();
    Control("Edit")->LoadTextFile(&escape, 0, 0);
    EXPECT_EQ(m_Fixture.m_Platform.CountOf("SetValueString"), 0);
    CQDVariant missing = DUIText("missing.txt");
    TQDExceptionHolder caught = Caught([&] { Control("Edit")->LoadTextFile(&missing, 0, 0); });
    // If nothing was thrown, the holder's null pointer stays null through the cast, so this check
    // covers both the throwing and the exception's type.
    EXPECT_NE(dynamic_cast<EQDOpenException*>(caught.get()), nullptr);
}
