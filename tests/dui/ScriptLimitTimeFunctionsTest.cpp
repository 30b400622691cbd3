// QDDUI tests
// ScriptLimitTimeFunctionsTest: data-type limits set from scripts (every item of the type bound,
// placeholders, rule order), RemoveZeroPadding, and the time functions on date-time items.
#include <gtest/gtest.h>

#include "DUIDataType.h"
#include "DUIIOData.h"
#include "DUIIODataCollection.h"
#include "DUIScriptLimitFunctions.h"
#include "QDDateTime.h"
#include "support/ScriptFunctionFixture.h"

namespace
{
// Port and Port2 share one data type, so a limit set through one shows in the other. Level starts
// with a maximum of 10 to make the order of rules visible, Plain has no data type, and ClockRO is
// the read-only twin of Clock.
const SScriptSetTexts kSet {
    "<DataTypeList>"
    "<DataType name='Port' base='SInt32'><MaxValue value='65535' error='ERR_PORT'/></DataType>"
    "<DataType name='Level' base='SInt32'><MaxValue value='10' error='ERR_MAX'/></DataType>"
    "<DataType name='Clock' base='DateTime'/>"
    "</DataTypeList>",
    "<SettingItemList><IOData name='Port' dataType='Port'/><IOData name='Port2' dataType='Port'/>"
    "<IOData name='Level' dataType='Level'/><IOData name='Plain'/>"
    "<IOData name='Clock' dataType='Clock'/><IOData name='ClockRO' dataType='Clock' access='RO'/>"
    "<Table name='Grid'><TableRow><TableData iodata='Plain'/></TableRow></Table></SettingItemList>",
    "<UILayout><Pane name='Main'/></UILayout>"};

class ScriptLimitTimeFunctionsTest : public ::testing::Test
{
protected:
    // m_Fixture must stay declared before m_Form, because members are built in that order and the
    // form is given the fixture's manager. The cast gives the null pointer a type, which picks the
    // constructor that takes an item.
    ScriptLimitTimeFunctionsTest()
        : m_Fixture(kSet), m_Form(&m_Fixture.m_Manager, nullptr, static_cast<CDUIIOData*>(nullptr))
    {
    }
    CDUIIOData* Item(const char* szName) { return m_Fixture.m_Manager.GetIODatas()->Find(szName); }
    SScriptCall Call(const char* szName, const std::vector<CQDVariant>& args) { return m_Fixture.Call(m_Form, szName, args); }
    // Asks the item's data type to check the number; the item's own value is not passed in. Item()
    // is used without a null check, so the name has to be one from kSet with a data type. pError
    // is also written when the check passes.
    bool Passes(const char* szItem, int nValue, std::string* pError = nullptr)
    {
        CQDString strError;
        const bool bOk = Item(szItem)->GetDataType()->Check(DUINumber(nValue), strError, -1);
        if (pError != nullptr)
            *pError = strError.GetBuffer();
        return bOk;
    }
    // ASSERT_TRUE leaves just this helper when the text is not a date; the calling test goes on.
    void SetClock(const char* szItem, const char* szText)
    {
        CQDDateTime time;
        ASSERT_TRUE(time.FromString(szText));
        Item(szItem)->SetDateTime(time);
        // Clears the mark left by the setup, so a later IsModify() tells what the script call did.
        Item(szItem)->SetModify(false);
    }

    CScriptFunctionFixture m_Fixture;
    CDUIScriptExtend m_Form;
};

TEST_F(ScriptLimitTimeFunctionsTest, AMaxValueBoundsEveryItemOfTheType)
{
    EXPECT_EQ(Call("IODatas.Port.SetMaxValue", {DUIText("1024"), DUIText("ERR_1024")}).nError, 0);
    std::string strError;
    EXPECT_FALSE(Passes("Port2", 2000, &strError));
    EXPECT_EQ(strError, "ERR_1024");
    EXPECT_TRUE(Passes("Port2", 1024));
    CDUIDataType* pType = Item("Port")->GetDataType();
    EXPECT_EQ(pType->GetMaxValue(), 1024);
    EXPECT_EQ(std::string(m_Fixture.m_Manager.GetText("f:at most $(MAXVALUE)", nullptr, pType).GetBuffer()),
              "at most 1024");
    // Without the bound itself.
    EXPECT_EQ(Call("IODatas.Port.SetMaxValue", {DUIText("1024"), DUIText("ERR_1024"), DUINumber(0)}).nError, 0);
    // The optional third argument says whether the bound itself is allowed: 0 refuses 1024, while
    // 1 or no argument accepts it.
    EXPECT_FALSE(Passes("Port", 1024));
    EXPECT_EQ(Call("IODatas.Port.SetMaxValue", {DUIText("1024"), DUIText("ERR_1024"), DUINumber(1)}).nError, 0);
    EXPECT_TRUE(Passes("Port", 1024));
    // One rule of the kind: the definition's 65535 is gone.
    int nMaxRules = 0;
    for (const DUI_CHECK_ITEM& rule : pType->GetCheckList())
        nMaxRules += rule.nType == DUI_CHECK_MAX_VALUE ? 1 : 0;
    EXPECT_EQ(nMaxRules, 1);
}

// 50 breaks both rules, below the minimum 100 and above the maximum 10. ERR_MAX is reported, so
// the definition's rule runs before the one added by the script.
TEST_F(ScriptLimitTimeFunctionsTest, ANewRuleRunsAfterTheOthersAndKeepsItsText)
{
    EXPECT_EQ(Call("IODatas.Level.SetMinValue", {DUIText("100"), DUIText("ERR_MIN")}).nError, 0);
    std::string strError;
    EXPECT_FALSE(Passes("Level", 50, &strError));
    EXPECT_EQ(strError, "ERR_MAX");
    EXPECT_EQ(Call("IODatas.Level.SetMinValue", {DUIText("abc"), DUIText("ERR_MIN")}).nError, 0);
    CDUIDataType* pType = Item("Level")->GetDataType();
    EXPECT_EQ(pType->GetMinValue(), 0);
    // The text that is not a number reads as 0 through GetMinValue(), but the rule keeps it
    // unchanged.
    EXPECT_EQ(std::string(pType->GetCheckList().back().strValue.GetBuffer()), "abc");
    // The other limits write their own kinds and numbers.
    const struct
    {
        const char* szName;
        int nKind;
        int32_t (CDUIDataType::*pGet)() const;
    } cases[] = {{"SetMaxSize", DUI_CHECK_MAX_SIZE, &CDUIDataType::GetMaxSize},
                 {"SetMinSize", DUI_CHECK_MIN_SIZE, &CDUIDataType::GetMinSize},
                 {"SetMaxLength", DUI_CHECK_MAX_LENGTH, &CDUIDataType::GetMaxLength},
                 {"SetMinLength", DUI_CHECK_MIN_LENGTH, &CDUIDataType::GetMinLength},
                 {"SetMaxValue", DUI_CHECK_MAX_VALUE, &CDUIDataType::GetMaxValue}};
    for (const auto& row : cases)
    {
        const std::string strName = std::string("IODatas.Level.") + row.szName;
        EXPECT_EQ(Call(strName.c_str(), {DUIText("7"), DUIText("e")}).nError, 0) << row.szName;
        // The rows share one data type, so each call has to leave its rule at the end of the list.
        // Level already had a maximum from its definition, so the SetMaxValue row also shows that
        // a rule set again goes to the end and not to its old place.
        EXPECT_EQ(pType->GetCheckList().back().nType, row.nKind) << row.szName;
        EXPECT_EQ((pType->*row.pGet)(), 7) << row.szName;
    }
}

// IODatas.Nowhere with one argument gives the count error although the item does not exist, which
// shows the order of the two checks. With a valid count, DataTypes.Port is refused although it
// names a data type itself, and Plain is refused because it has none.
TEST_F(ScriptLimitTimeFunctionsTest, LimitCountsComeFirstAndOnlyItemsWithATypeAreTargets)
{
    const struct
    {
        const char* szName;
        int nArgs;
        int nError;
    } cases[] = {
        {"IODatas.Port.SetMinValue", 1, QD_SCRIPT_PARAMS_COUNT_ERROR},
        {"IODatas.Port.SetMinValue", 4, QD_SCRIPT_PARAMS_COUNT_ERROR},
        {"IODatas.Nowhere.SetMaxSize", 1, QD_SCRIPT_PARAMS_COUNT_ERROR},
        {"Tables.Grid.SetMinValue", 2, QD_SCRIPT_NULL_OBJECT_ERROR},
        {"DataTypes.Port.SetMinValue", 2, QD_SCRIPT_NULL_OBJECT_ERROR},
        {"IODatas.Plain.SetMaxLength", 2, QD_SCRIPT_NULL_OBJECT_ERROR},
        {"RemoveZeroPadding", 0, QD_SCRIPT_PARAMS_COUNT_ERROR},
        {"RemoveZeroPadding", 2, QD_SCRIPT_PARAMS_COUNT_ERROR},
    };
    for (const auto& row : cases)
        EXPECT_EQ(Call(row.szName, ZeroArgs(row.nArgs)).nError, row.nError) << row.szName << " " << row.nArgs;
}

TEST(ScriptRemoveZeroPaddingTest, DottedNumbersLoseTheirLeadingZeros)
{
    const struct
    {
        const char* szIn;
        const char* szOut;
    } cases[] = {{"192.168.001.010", "192.168.1.10"}, {"010.000.000.001", "10.0.0.1"}, {"0.0.0.0", "0.0.0.0"},
                 {"1.0.0.0", "1.0.0.0"},               {"1.1.1.000", "1.1.1.0"},     {"00", "0"},
                 {"", "0"},                            {"000.1.1.1", "0.1.1.1"},     {"192.168.000.001", "192.168.0.1"},
                 {"1.2.3.4", "1.2.3.4"},               {"1..2", "1.0.2"},            {"abc", "abc"}};
    for (const auto& row : cases)
    {
        const SScriptCall call = CallScriptFunction(DUIScriptRemoveZeroPadding, {DUIText(row.szIn)});
        EXPECT_EQ(call.value.GetType(), QD_VT_STRING) << row.szIn;
        EXPECT_EQ(std::string(call.value.ToString("").GetBuffer()), row.szOut) << row.szIn;
    }
}

// The argument is in seconds: 90 moves 00:00:00 to 00:01:30. The read-only item is shifted as
// well; just its modified mark stays off.
TEST_F(ScriptLimitTimeFunctionsTest, CalcTimeShiftsTheValueAndMarksItModifiedExceptReadOnly)
{
    SetClock("Clock", "2020/01/01 00:00:00");
    SetClock("ClockRO", "2020/01/01 00:00:00");
    EXPECT_EQ(Call("IODatas.Clock.CalcTime", {DUINumber(90)}).nError, 0);
    EXPECT_EQ(Call("IODatas.ClockRO.CalcTime", {DUINumber(90)}).nError, 0);
    for (const char* szItem : {"Clock", "ClockRO"})
    {
        EXPECT_EQ(Item(szItem)->GetType(), QD_VT_DATETIME) << szItem;
        EXPECT_EQ(std::string(Item(szItem)->ToDateTime().ToString().GetBuffer()), "2020/01/01 00:01:30") << szItem;
    }
    EXPECT_TRUE(Item("Clock")->IsModify());
    EXPECT_FALSE(Item("ClockRO")->IsModify());
    // A shift back past the beginning gives the value 0, not an error.
    SetClock("Clock", "1970/01/02 00:00:00");
    // 1970/01/02 is 86400 seconds after the beginning, so the shift would give 86400 - 1000000 =
    // -913600; the result is held at 0.
    EXPECT_EQ(Call("IODatas.Clock.CalcTime", {DUINumber(-1000000)}).nError, 0);
    EXPECT_EQ(Item("Clock")->ToDateTime().ToTime(), 0);
}

// The zone is given in minutes: 540 / 60 = 9 gives +09:00, and -300 gives -05:00. The clock part
// stays 12:00:00, so the value is relabelled and not converted to the new zone.
TEST_F(ScriptLimitTimeFunctionsTest, TimeZonesChangeOnlyTheBias)
{
    SetClock("Clock", "2020/01/01 12:00:00");
    EXPECT_EQ(Call("IODatas.Clock.GetTimeZone", {}).value.ToInt(-1), 0);
    EXPECT_EQ(Call("IODatas.Clock.SetTimeZone", {DUINumber(540)}).nError, 0);
    const SScriptCall zone = Call("IODatas.Clock.GetTimeZone", {});
    EXPECT_EQ(zone.value.GetType(), QD_VT_INT);
    EXPECT_EQ(zone.value.ToInt(0), 540);
    std::string strText = Item("Clock")->ToDateTime().ToString().GetBuffer();
    EXPECT_EQ(strText.substr(strText.size() - 6), "+09:00") << strText;
    EXPECT_EQ(strText.substr(0, 19), "2020/01/01 12:00:00") << strText;
    EXPECT_EQ(Call("IODatas.Clock.SetTimeZone", {DUINumber(-300)}).nError, 0);
    strText = Item("Clock")->ToDateTime().ToString().GetBuffer();
    EXPECT_EQ(strText.substr(strText.size() - 6), "-05:00") << strText;
    SetClock("ClockRO", "2020/01/01 12:00:00");
    EXPECT_EQ(Call("IODatas.ClockRO.SetTimeZone", {DUINumber(60)}).nError, 0);
    EXPECT_FALSE(Item("ClockRO")->IsModify());
}

TEST_F(ScriptLimitTimeFunctionsTest, TimeCountsComeFirstAndOnlyItemsAreTargets)
{
    const struct
    {
        const char* szName;
        int nArgs;
        int nError;
    } cases[] = {
        {"IODatas.Clock.CalcTime", 0, QD_SCRIPT_PARAMS_COUNT_ERROR},
        {"IODatas.Nowhere.CalcTime", 2, QD_SCRIPT_PARAMS_COUNT_ERROR},
        {"Tables.Grid.CalcTime", 1, QD_SCRIPT_NULL_OBJECT_ERROR},
        {"IODatas.Clock.SetTimeZone", 2, QD_SCRIPT_PARAMS_COUNT_ERROR},
        {"IODatas.Clock.GetTimeZone", 1, QD_SCRIPT_PARAMS_COUNT_ERROR},
        {"DataTypes.Clock.GetTimeZone", 0, QD_SCRIPT_NULL_OBJECT_ERROR},
    };
    for (const auto& row : cases)
        EXPECT_EQ(Call(row.szName, ZeroArgs(row.nArgs)).nError, row.nError) << row.szName << " " << row.nArgs;
    // A value that is no date: the empty date and time is shifted like any other.
    Item("Plain")->SetValue(DUIText("not a date"));
    // Plain has no data type, yet it is a valid target here, unlike for the limits. The call also
    // turns its text value into a date-time.
    EXPECT_EQ(Call("IODatas.Plain.CalcTime", {DUINumber(5)}).nError, 0);
    EXPECT_EQ(Item("Plain")->GetType(), QD_VT_DATETIME);
}
} // namespace
