// dui tests: data types from their definitions, their rules and limits, and the collection.
#include <gtest/gtest.h>

#include <string>

#include "DUIDataType.h"
#include "DUIDataTypeCollection.h"
#include "QDBoostWrapper.h"
#include "QDVariant.h"
#include "support/DUIModelTestHelpers.h"
#include "support/TestDUIManager.h"

namespace
{
// A data type loaded from the inner XML of one "DataType" element.
class CLoadedType
{
public:
    // Both strings are pasted into the XML as they stand, so an attribute value holding a single
    // quote would end its attribute early. The manager stays null unless a test needs texts
    // resolved or actions answered.
    CLoadedType(const std::string& strAttributes, const std::string& strChildren, CDUIManager* pManager = nullptr)
    {
        // The element lives in m_Document, so the document has to be filled before the type is
        // loaded from it.
        CQDXmlElement* pElement =
            DUIParseDocument(m_Document, "<DataType name='T' " + strAttributes + ">" + strChildren + "</DataType>");
        // The last argument is false so that AutoUpdate elements count; the collection test below
        // passes true and finds AutoUpdate off.
        m_Type.Load(pManager, pElement, false);
    }
    // Gives the held object itself, not a copy: the action test compares its address with the one
    // handed to the manager. The reference ends with the CLoadedType.
    CDUIDataType& Type() { return m_Type; }

private:
    // Declared before the type, so it is destroyed after it and the parsed elements outlast the
    // type loaded from them.
    CQDXmlDocument m_Document;
    CDUIDataType m_Type{"T"};
};

// Two Japanese characters: six bytes of UTF-8, two UTF-16 units.
const char kJapanese[] = "\xE6\x97\xA5\xE6\x9C\xAC";

// One row of the rule table: a type is made from szBase and szRules, the value from fnValue is
// checked against all its rules, and bPass and szError say what must come out.
struct CheckCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold only letters and
    // digits.
    const char* szName;
    const char* szBase;
    // The child elements of the type. Their order counts where several rules could decide, as with
    // Empty in front of MinLength.
    const char* szRules;
    // A function, not a value, so that the variant is made while the test runs and not during
    // static initialization. Lambdas without captures convert to it.
    CQDVariant (*fnValue)();
    bool bPass;
    const char* szError; // the failing rule's text
};

// Limits are inclusive unless equal='false': four bytes pass MaxSize 4 and fail it with equal off.
// For Regex, equal='false' turns the result round, so "123" then fails '[0-9]+'. Size counts bytes
// and Length counts UTF-16 units: the Japanese text passes MaxSize 6 and MaxLength 2 but fails 5
// and 1. An allowed empty text passes at once, although MinLength 3 follows. With two MaxValue
// rules, 10 and 30, the value 20 fails on the first, so a later looser rule does not lift an
// earlier one.
const CheckCase kChecks[] = {
    {"EmptyAllowedPassesAtOnce", "String", "<Empty value='true' error='e0'/><MinLength value='3' error='e7'/>",
     [] { return DUIText(""); }, true, ""},
    {"EmptyAllowedThenMinLengthFails", "String", "<Empty value='true' error='e0'/><MinLength value='3' error='e7'/>",
     [] { return DUIText("ab"); }, false, "e7"},
    {"EmptyRefused", "String", "<Empty value='false' error='e0'/><MinLength value='3' error='e7'/>",
     [] { return DUIText(""); }, false, "e0"},
    {"EmptyRefusedPassesText", "String", "<Empty value='false' error='e0'/>", [] { return DUIText("x"); }, true, ""},
    {"RegexMatches", "String", "<Regex value='[0-9]+' error='e1'/>", [] { return DUIText("123"); }, true, ""},
    {"RegexDoesNotMatch", "String", "<Regex value='[0-9]+' error='e1'/>", [] { return DUIText("12a"); }, false, "e1"},
    {"RegexEqualOffFailsAMatch", "String", "<Regex value='[0-9]+' equal='false' error='e1'/>",
     [] { return DUIText("123"); }, false, "e1"},
    {"RegexEqualOffPassesOther", "String", "<Regex value='[0-9]+' equal='false' error='e1'/>",
     [] { return DUIText("abc"); }, true, ""},
    {"MaxSizeAtLimit", "String", "<MaxSize value='4' error='e2'/>", [] { return DUIText("abcd"); }, true, ""},
    {"MaxSizeAbove", "String", "<MaxSize value='4' error='e2'/>", [] { return DUIText("abcde"); }, false, "e2"},
    {"MaxSizeEqualOffAtLimit", "String", "<MaxSize value='4' equal='false' error='e2'/>",
     [] { return DUIText("abcd"); }, false, "e2"},
    {"MinSizeEqualOffAtLimit", "String", "<MinSize value='4' equal='false' error='e3'/>",
     [] { return DUIText("abcd"); }, false, "e3"},
    {"JapaneseSizeIsSix", "String", "<MaxSize value='6' error='e2'/><MinSize value='6' error='e3'/>",
     [] { return DUIText(kJapanese); }, true, ""},
    {"JapaneseSizeAboveFive", "String", "<MaxSize value='5' error='e2'/>", [] { return DUIText(kJapanese); }, false,
     "e2"},
    {"JapaneseLengthIsTwo", "String", "<MaxLength value='2' error='e6'/><MinLength value='2' error='e7'/>",
     [] { return DUIText(kJapanese); }, true, ""},
    {"JapaneseLengthAboveOne", "String", "<MaxLength value='1' error='e6'/>", [] { return DUIText(kJapanese); }, false,
     "e6"},
    {"MinLengthEqualOffAtLimit", "String", "<MinLength value='2' equal='false' error='e7'/>",
     [] { return DUIText(kJapanese); }, false, "e7"},
    {"RangeLowEdge", "SInt32", "<MinValue value='10' error='e5'/><MaxValue value='20' error='e4'/>",
     [] { return DUINumber(10); }, true, ""},
    {"RangeHighEdge", "SInt32", "<MinValue value='10' error='e5'/><MaxValue value='20' error='e4'/>",
     [] { return DUINumber(20); }, true, ""},
    {"RangeBelow", "SInt32", "<MinValue value='10' error='e5'/><MaxValue value='20' error='e4'/>",
     [] { return DUINumber(9); }, false, "e5"},
    {"RangeAbove", "SInt32", "<MinValue value='10' error='e5'/><MaxValue value='20' error='e4'/>",
     [] { return DUINumber(21); }, false, "e4"},
    {"RangeTextConverted", "SInt32", "<MaxValue value='20' error='e4'/>", [] { return DUIText("21"); }, false, "e4"},
    {"RangeEqualOffLowEdge", "SInt32", "<MinValue value='10' equal='false' error='e5'/>",
     [] { return DUINumber(10); }, false, "e5"},
    {"RangeEqualOffHighEdge", "SInt32", "<MaxValue value='20' equal='false' error='e4'/>",
     [] { return DUINumber(20); }, false, "e4"},
    {"TwoMaxValuesBothChecked", "SInt32", "<MaxValue value='10' error='first'/><MaxValue value='30' error='second'/>",
     [] { return DUINumber(20); }, false, "first"},
    {"EnumerationMember", "String",
     "<EnumerationList error='e10'><Enumeration value='a' caption='A'/><Enumeration value='b'/></EnumerationList>",
     [] { return DUIText("b"); }, true, ""},
    {"EnumerationStranger", "String",
     "<EnumerationList error='e10'><Enumeration value='a' caption='A'/></EnumerationList>",
     [] { return DUIText("c"); }, false, "e10"},
    {"EnumerationEmptyFails", "String", "<EnumerationList error='e10'/>", [] { return DUIText("a"); }, false, "e10"},
    {"EnumerationCheckOff", "String",
     "<EnumerationList check='false' error='e10'><Enumeration value='a'/></EnumerationList>",
     [] { return DUIText("c"); }, true, ""},
    {"VerificationExPasses", "String", "<VerificationEx value='x' error='e9'/>", [] { return DUIText("x"); }, true, ""},
    {"ErrorTextVerbatim", "String", "<MaxSize value='1' error='s:ERROR_TOO_LONG $(MAXSIZE)'/>",
     [] { return DUIText("ab"); }, false, "s:ERROR_TOO_LONG $(MAXSIZE)"},
};
} // namespace

// Holds no state of its own: the type is built inside the test, so no rule is carried from one row
// to the next.
class DataTypeCheck : public ::testing::TestWithParam<CheckCase>
{
};

TEST_P(DataTypeCheck, RulesDecide)
{
    const CheckCase& c = GetParam();
    CLoadedType loaded(std::string("base='") + c.szBase + "'", c.szRules);
    // A marker that shows whether Check writes to the text: a pass must leave it alone, a failure
    // must replace it.
    CQDString strError("untouched");
    // The kind -1 means no filter, so the rules of every kind are evaluated.
    EXPECT_EQ(c.bPass, loaded.Type().Check(c.fnValue(), strError, -1));
    // The failing rule's text is expected exactly as written in the XML; even "s:ERROR_TOO_LONG
    // $(MAXSIZE)" comes back without being resolved.
    EXPECT_STREQ(c.bPass ? "untouched" : c.szError, strError.GetBuffer());
}

// The generator names each test after its row, so a failure points to the case and not to an
// index.
INSTANTIATE_TEST_SUITE_P(Kinds, DataTypeCheck, ::testing::ValuesIn(kChecks),
                         [](const ::testing::TestParamInfo<CheckCase>& info) { return info.param.szName; });

TEST(DataType, LoadsBaseCharsetDefaultAndLimits)
{
    CLoadedType plain("", "");
    // Without a base attribute the type gets base 8, the same number that the misspelt case below
    // falls back to.
    EXPECT_EQ(8, plain.Type().GetBaseType());
    EXPECT_EQ(QD_CHARSET_UTF8, plain.Type().GetCharSet());
    // Base names are matched with their case: 'ipv4address' is not recognised and gives the
    // fallback base, while GetBaseName still returns the text as written.
    CLoadedType otherCase("base='ipv4address'", "");
    EXPECT_EQ(8, otherCase.Type().GetBaseType());
    EXPECT_STREQ("ipv4address", otherCase.Type().GetBaseName().GetBuffer());

    // Each limit given twice has its looser value second, for example MaxValue 10 then 30 and
    // MinSize 8 then 4. The getters are expected to report that second value.
    CLoadedType loaded("base='UInt16'",
                       "<DefaultValue value='10'/><AutoUpdate value='true'/><CharSet value='bogus-charset'/>"
                       "<MaxValue value='10'/><MaxValue value='30'/><MinValue value='5'/><MinValue value='-2'/>"
                       "<MinSize value='8'/><MinSize value='4'/><MaxSize value='3'/><MaxSize value='12'/>"
                       "<MaxLength value='7'/><MinLength value='2'/>");
    CDUIDataType& type = loaded.Type();
    EXPECT_EQ(4, type.GetBaseType());
    EXPECT_STREQ("10", type.GetDefaultValue().GetBuffer());
    EXPECT_TRUE(type.IsAutoUpdate());
    // A charset name that is not known gives UTF-8, as if no CharSet element were there.
    EXPECT_EQ(QD_CHARSET_UTF8, type.GetCharSet());
    EXPECT_EQ(30, type.GetMaxValue());
    EXPECT_EQ(-2, type.GetMinValue());
    EXPECT_EQ(4, type.GetMinSize());
    EXPECT_EQ(12, type.GetMaxSize());
    EXPECT_EQ(7, type.GetMaxLength());
    EXPECT_EQ(2, type.GetMinLength());
    // Repeated limits stay separate rules even though a getter reports one number: two each of
    // MaxValue, MinValue, MinSize and MaxSize, plus MaxLength and MinLength, make ten.
    // DefaultValue, AutoUpdate and CharSet add no rule.
    EXPECT_EQ(10u, type.GetCheckList().size());
}

TEST(DataType, KindFilterEvaluatesOnlyThatKind)
{
    CLoadedType loaded("base='SInt32'", "<MinLength value='5' error='len'/><MaxValue value='20' error='max'/>");
    CQDString strError;
    // The number 3 is one character long and would fail MinLength 5, so passing here shows that
    // the length rule was skipped.
    EXPECT_TRUE(loaded.Type().Check(DUINumber(3), strError, DUI_CHECK_MAX_VALUE));
    EXPECT_FALSE(loaded.Type().Check(DUINumber(30), strError, DUI_CHECK_MAX_VALUE));
    EXPECT_STREQ("max", strError.GetBuffer());
    // Without the filter the same value meets the length rule and fails with that rule's text.
    EXPECT_FALSE(loaded.Type().Check(DUINumber(3), strError, -1));
    EXPECT_STREQ("len", strError.GetBuffer());
}

// Replacing a rule changes the order of evaluation, and with it the error reported when several
// rules fail.
TEST(DataType, SetCheckReplacesTheRuleAndMovesItLast)
{
    CLoadedType loaded("", "<MaxSize value='4' error='old'/><Regex value='.*' error='re'/>");
    // MaxSize stood first; after the call the Regex rule has moved to index 0 and the new MaxSize
    // is at index 1.
    loaded.Type().SetCheck(DUI_CHECK_MAX_SIZE, "2", "new", true);
    const std::vector<DUI_CHECK_ITEM>& rules = loaded.Type().GetCheckList();
    ASSERT_EQ(2u, rules.size());
    EXPECT_EQ(DUI_CHECK_REGEX, rules[0].nType);
    EXPECT_EQ(DUI_CHECK_MAX_SIZE, rules[1].nType);
    EXPECT_STREQ("new", rules[1].strError.GetBuffer());
    CQDString strError;
    // Three bytes are within the old limit of 4 but above the new 2, so the failure proves that
    // the old rule is gone.
    EXPECT_FALSE(loaded.Type().Check(DUIText("abc"), strError, -1));
    EXPECT_STREQ("new", strError.GetBuffer());
    // A kind without a rule yet is appended.
    loaded.Type().SetCheck(DUI_CHECK_MIN_SIZE, "1", "min", false);
    // Two rules were held and none was of this kind, so the count goes to three.
    EXPECT_EQ(3u, loaded.Type().GetCheckList().size());
}

TEST(DataType, CheckActionAsksTheManagerWithTheConvertedValue)
{
    // Declared before the loaded types, which are given its address, so that it outlives them.
    CTestDUIManager manager;
    CDUIDataType* pSeen = nullptr;
    std::string strSeenValue;
    // Stands in for the script engine: it records the type and value it is asked about, and its
    // answer decides the rule. Only the script text "Accept" passes.
    manager.m_fnActionWithValue = [&](CDUIDataType* pType, const char* szScript, CQDVariant* pValue) {
        pSeen = pType;
        strSeenValue = pValue->ToString("").GetBuffer();
        return std::string(szScript) == "Accept";
    };
    CLoadedType accepting("base='SInt32'", "<CheckAction value='Accept' error='a'/>", &manager);
    CQDString strError;
    // The text "0012" is converted to the SInt32 base before the manager is asked, so the handler
    // sees "12".
    EXPECT_TRUE(accepting.Type().Check(DUIText("0012"), strError, -1));
    EXPECT_EQ(&accepting.Type(), pSeen);
    EXPECT_EQ("12", strSeenValue);
    CLoadedType refusing("base='SInt32'", "<CheckAction value='Refuse' error='refused'/>", &manager);
    EXPECT_FALSE(refusing.Type().Check(DUIText("1"), strError, -1));
    EXPECT_STREQ("refused", strError.GetBuffer());
}

// A Regex rule that cannot be evaluated must refuse the value, not let it through.
TEST(DataType, RegexRuleFailsClosedWithoutTheLibrary)
{
    // The wrapper names a library that does not exist. It is a local object, so the previous
    // instance has to be put back before the test ends.
    CQDBoostWrapper missing("QDNoSuchRegexLibrary");
    CQDBoostWrapper* pPrevious = CQDBoostWrapper::SetInstance(&missing);
    CLoadedType loaded("", "<Regex value='.*' error='re'/>");
    CQDString strError;
    // The pattern '.*' would match any text, so false can only come from the missing library.
    EXPECT_FALSE(loaded.Type().Check(DUIText("anything"), strError, -1));
    CLoadedType badPattern("", "<Regex value='([' error='re'/>");
    // The checks above are EXPECTs, which do not leave the test on failure, so this line is
    // reached either way and later tests get the real wrapper back.
    CQDBoostWrapper::SetInstance(pPrevious);
    // With the previous wrapper back, the pattern itself is at fault: '([' is no valid regular
    // expression, and the check fails though the value is the same text.
    EXPECT_FALSE(badPattern.Type().Check(DUIText("(["), strError, -1));
}

TEST(DataType, EnumerationIsLoadedOnceAndReloadedOnAReferenceEvent)
{
    CTestDUIManager manager;
    manager.SetText("d:Current", "one");
    manager.SetText("s:CAPTION", "Caption", "C");
    // Only the first EnumerationList counts: the list ends up with one entry and 'ignored' is not
    // among them.
    CLoadedType loaded("",
                       "<EnumerationList><Enumeration value='d:Current' caption='s:CAPTION'/></EnumerationList>"
                       "<EnumerationList><Enumeration value='ignored'/></EnumerationList>",
                       &manager);
    // The pointer is used again after the reload, so the reload must refill this same list and not
    // put another in its place.
    CDUIEnumList* pList = loaded.Type().GetEnumList();
    ASSERT_EQ(1, pList->GetCount());
    EXPECT_STREQ("one", pList->GetAt(0)->GetValue().GetBuffer());
    EXPECT_STREQ("Caption", pList->GetAt(0)->GetCaption().GetBuffer());
    EXPECT_STREQ("C", pList->GetAt(0)->GetShortcut().GetBuffer());

    // Records the events a type passes on to its listeners, as pairs of event and parameter.
    struct CCounter : IDUIReferenceEventIF
    {
        void OnReferenceEvent(int nEvent, int nParam) override { events.push_back({nEvent, nParam}); }
        std::vector<std::pair<int, int>> events;
    } counter;
    loaded.Type().AddReference(&counter);
    manager.SetText("d:Current", "two");
    // The event makes the type resolve 'd:Current' again, which now gives "two"; the list is
    // refilled, not added to.
    loaded.Type().OnReferenceEvent(2, 77);
    ASSERT_EQ(1, pList->GetCount());
    EXPECT_STREQ("two", pList->GetAt(0)->GetValue().GetBuffer());
    ASSERT_EQ(1u, counter.events.size());
    // The event number is passed on, but the parameter 77 is not: listeners get 0.
    EXPECT_EQ(std::make_pair(2, 0), counter.events[0]);
}

TEST(DataType, SetEnumerationCopiesAndResolvesAgain)
{
    CTestDUIManager manager;
    // The source has no manager, so its captions stay the raw keys 's:ONE' and 's:TWO'.
    CLoadedType source("", "<EnumerationList><Enumeration value='1' caption='s:ONE'/>"
                           "<Enumeration value='2' caption='s:TWO'/></EnumerationList>");
    manager.SetText("s:ONE", "One");
    CLoadedType target("", "<EnumerationList><Enumeration value='x'/></EnumerationList>", &manager);
    // Replaces the entry 'x' of the target and resolves the copied captions through the target's
    // own manager. Only 's:ONE' has a text there, so 's:TWO' stays a key.
    target.Type().SetEnumeration(source.Type());
    CDUIEnumList* pList = target.Type().GetEnumList();
    ASSERT_EQ(2, pList->GetCount());
    EXPECT_STREQ("One", pList->GetAt(0)->GetCaption().GetBuffer());
    EXPECT_STREQ("s:TWO", pList->GetAt(1)->GetCaption().GetBuffer());
    EXPECT_STREQ("2", pList->GetAt(1)->GetValue().GetBuffer());
}

TEST(DataTypeCollection, FirstDefinitionWinsAndTheRootMustMatch)
{
    CQDXmlDocument document;
    // Of these five elements two are kept: the first A and C. The second A, the type without a
    // name and the element that is no DataType are passed over.
    DUIParseDocument(document, "<DataTypeList><DataType name='A' base='SInt8'/><DataType name='A' base='Double'/>"
                               "<DataType base='UInt8'/><Other name='B'/>"
                               "<DataType name='C'><AutoUpdate value='true'/></DataType></DataTypeList>");
    CDUIDataTypeCollection types;
    types.Load(nullptr, &document, false);
    ASSERT_EQ(2, types.GetCount());
    // Base 0 belongs to the SInt8 definition, so the later Double did not overwrite it.
    EXPECT_EQ(0, types.Find("A")->GetBaseType());
    EXPECT_TRUE(types.Find("C")->IsAutoUpdate());
    EXPECT_EQ(nullptr, types.Find("B"));

    CDUIDataTypeCollection disregarding;
    // The same document, loaded with the last argument true, leaves out the AutoUpdate of C.
    disregarding.Load(nullptr, &document, true);
    EXPECT_FALSE(disregarding.Find("C")->IsAutoUpdate());

    CQDXmlDocument wrongRoot;
    DUIParseDocument(wrongRoot, "<SettingItemList><DataType name='A'/></SettingItemList>");
    CDUIDataTypeCollection none;
    // A root of another name and a null document both leave the collection empty without raising.
    none.Load(nullptr, &wrongRoot, false);
    none.Load(nullptr, nullptr, false);
    EXPECT_EQ(0, none.GetCount());
}
