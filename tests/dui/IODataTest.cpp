// dui tests: IO data items from their definitions, reading and writing through the provider,
// checks, clock ticks, flags and the spare array.
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "DUIArrayList.h"
#include "DUIDataType.h"
#include "DUIDataTypeCollection.h"
#include "DUIIOData.h"
#include "DUIIODataIF.h"
#include "support/DUIModelTestHelpers.h"
#include "support/DUITestSupport.h"
#include "support/TestValueProvider.h"
#include "support/TestDUIManager.h"

namespace
{
// A manager with data types and a provider, and a way to load items from element texts.
class IODataFixture : public ::testing::Test
{
protected:
    // Sets up the types and the lookup before any item is loaded, since an item asks the manager
    // for its type while loading.
    void SetUp() override
    {
        DUIParseDocument(m_TypesDocument,
                         "<DataTypeList>"
                         "<DataType name='Port' base='UInt16'><DefaultValue value='10'/></DataType>"
                         "<DataType name='Flag' base='Boolean'><DefaultValue value='TRUE'/></DataType>"
                         "<DataType name='Clock' base='DateTime'><AutoUpdate value='true'/></DataType>"
                         "<DataType name='Short' base='String'><MaxSize value='3' error='too long'/></DataType>"
                         "</DataTypeList>");
        m_Types.Load(&m_Manager, &m_TypesDocument, false);
        // Finds the type and registers the asking item as its listener; without that step an event
        // of the type would never reach the item. A name that is not in the collection gives null,
        // and an item can still take a base type by its own name, as 'SInt8' does in the first
        // test.
        m_Manager.m_fnGetDataType = [this](const char* szName, IDUIReferenceEventIF* pListener) {
            CDUIDataType* pType = m_Types.Find(szName);
            if (pType != nullptr)
                pType->AddReference(pListener);
            return pType;
        };
    }
    // Loads the item from the element text (index -1 unless given).
    void Load(CDUIIOData& item, const std::string& strElement, int nIndex = -1, bool bNoRead = false)
    {
        // Each load gets a document of its own that lives until the fixture ends, so a later load
        // does not disturb the element of an earlier item. The pointers keep the documents in
        // place while the vector grows.
        m_Documents.emplace_back(new CQDXmlDocument());
        item.Load(DUIParseDocument(*m_Documents.back(), strElement), &m_Manager, &m_Provider, nullptr, bNoRead,
                  nIndex);
    }

    // The items are locals of the test bodies, so they are gone before the members whose addresses
    // they were given.
    CTestDUIManager m_Manager;
    CTestValueProvider m_Provider;
    CQDXmlDocument m_TypesDocument;
    CDUIDataTypeCollection m_Types;
    std::vector<std::unique_ptr<CQDXmlDocument>> m_Documents;
};
} // namespace

TEST_F(IODataFixture, LoadDefaultsAndTheProviderKey)
{
    m_Provider.Put("Plain", DUIText("value"));
    CDUIIOData plain("Plain");
    Load(plain, "<IOData name='Plain'/>");
    // Without an ioName the provider is asked under the item's own name, and loading reads exactly
    // once.
    EXPECT_EQ((std::vector<std::string>{"Plain"}), DUIProviderCalls(m_Provider, "Get"));
    EXPECT_STREQ("value", plain.ToString("").GetBuffer());
    EXPECT_FALSE(plain.IsModify());
    EXPECT_EQ(0, plain.GetStatus());
    EXPECT_EQ(8, plain.GetBaseType());
    EXPECT_EQ(DUI_ACCESS_READ_WRITE, plain.GetAccess());
    EXPECT_TRUE(plain.IsEnable());
    EXPECT_TRUE(plain.IsCheckModify());
    EXPECT_TRUE(plain.IsLogging());
    EXPECT_FALSE(plain.IsWork());
    EXPECT_FALSE(plain.IsEmptyFlag());
    EXPECT_FALSE(plain.HasSpareArray());
    EXPECT_TRUE(plain.IsSupported());

    CDUIIOData keyed("Keyed");
    Load(keyed, "<IOData name='Keyed' ioName='Device.Key' dataType='SInt8' commonName='Alias' access='RO'/>");
    EXPECT_EQ("Device.Key", DUIProviderCalls(m_Provider, "Get").back());
    // Nothing was put under "Device.Key", and the status is then 2, where the item that got a
    // value has 0.
    EXPECT_EQ(2, keyed.GetStatus());
    EXPECT_EQ(0, keyed.GetBaseType());
    // The item takes the type of its base even though no value was read.
    EXPECT_EQ(QD_VT_CHAR, keyed.GetType());
    EXPECT_STREQ("Alias", keyed.GetCommonName().GetBuffer());
    EXPECT_EQ(DUI_ACCESS_READ_ONLY, keyed.GetAccess());

    CDUIIOData lower("Lower"), writeOnly("WriteOnly");
    Load(lower, "<IOData name='Lower' access='ro'/>");
    Load(writeOnly, "<IOData name='WriteOnly' access='WO'/>");
    // The access texts are matched with their case: 'ro' is not recognised and leaves the item
    // readable and writable, while 'WO' takes effect.
    EXPECT_EQ(DUI_ACCESS_READ_WRITE, lower.GetAccess());
    EXPECT_EQ(DUI_ACCESS_WRITE_ONLY, writeOnly.GetAccess());

    // The item is a listener of its data type.
    struct CCounter : IDUIReferenceEventIF
    {
        void OnReferenceEvent(int, int) override { ++n; }
        int n = 0;
    } counter;
    CDUIIOData port("P");
    Load(port, "<IOData name='P' dataType='Port'/>");
    port.AddReference(&counter);
    // The counter listens to the item, not to the type, so one event counted means the type told
    // the item and the item passed it on.
    m_Types.Find("Port")->OnReferenceEvent(2, 0);
    EXPECT_EQ(1, counter.n);
}

namespace
{
// One answer of the provider, a status with an empty value, together with the type's default and
// what the item must hold after loading.
struct DefaultCase
{
    const char* szName;
    const char* szBase;
    const char* szDefault;
    // The status the provider answers with; it decides whether the default is used.
    int nStatus;
    int nType;
    const char* szText;
    // Goes to 0 once a default has been taken and otherwise stays as the provider gave it.
    int nStatusAfter;
};

// Status 1 takes the default, converted to the base type: "x1" gives 0 for a number, and "TRUE"
// and "2" give true while "abc" gives false. Hex text with an odd count of digits gets a leading
// zero, so 0x414 becomes the bytes 04 14. Conversion stops at the first character that is no hex
// digit, so 4142zz43 gives 41 42, which is "AB". Status 2 and status 0 leave the default unused,
// and an IPv6 address takes none even with status 1.
const DefaultCase kDefaults[] = {
    {"UInt16Ten", "UInt16", "10", 1, QD_VT_USHORT, "10", 0},
    {"SInt8NotNumeric", "SInt8", "x1", 1, QD_VT_CHAR, "0", 0},
    {"BooleanUpperTrue", "Boolean", "TRUE", 1, QD_VT_BOOL, "true", 0},
    {"BooleanTwo", "Boolean", "2", 1, QD_VT_BOOL, "true", 0},
    {"BooleanWord", "Boolean", "abc", 1, QD_VT_BOOL, "false", 0},
    {"HexStringOddDigits", "HexString", "0x414", 1, QD_VT_STRING, "\x04\x14", 0},
    {"HexStringStopsAtNonDigit", "HexString", "4142zz43", 1, QD_VT_STRING, "AB", 0},
    {"StatusNotAvailableKeepsEmpty", "UInt16", "10", 2, QD_VT_USHORT, "0", 2},
    {"StatusValueIgnoresDefault", "String", "fallback", 0, QD_VT_STRING, "", 0},
    {"IPv6TakesNoDefault", "IPv6Address", "::1", 1, QD_VT_EMPTY, "", 1},
};
} // namespace

class IODataDefault : public IODataFixture, public ::testing::WithParamInterface<DefaultCase>
{
};

TEST_P(IODataDefault, StatusOneTakesTheDefault)
{
    const DefaultCase& c = GetParam();
    CQDXmlDocument document;
    DUIParseDocument(document, std::string("<DataTypeList><DataType name='D' base='") + c.szBase +
                                   "'><DefaultValue value='" + c.szDefault + "'/></DataType></DataTypeList>");
    // Adds the type D to those loaded in SetUp; the lookup installed there searches the same
    // collection.
    m_Types.Load(&m_Manager, &document, false);
    m_Provider.Put("Item", CQDVariant(), c.nStatus);
    CDUIIOData item("Item");
    Load(item, "<IOData name='Item' dataType='D'/>");
    EXPECT_EQ(c.nType, item.GetType());
    // The text is built from buffer and length, so the whole content is compared, including bytes
    // that do not print.
    EXPECT_EQ(c.szText, std::string(item.ToString("").GetBuffer(), item.ToString("").GetLength()));
    EXPECT_EQ(c.nStatusAfter, item.GetStatus());
    // Filling in a default is not a change by the user, so the item must not look modified.
    EXPECT_FALSE(item.IsModify());
}

INSTANTIATE_TEST_SUITE_P(Cases, IODataDefault, ::testing::ValuesIn(kDefaults),
                         [](const ::testing::TestParamInfo<DefaultCase>& info) { return info.param.szName; });

TEST_F(IODataFixture, WorkAndEmptyItemsAreNotRead)
{
    // Both keys have a value in the provider, so a read that should not happen would show up in
    // the item.
    m_Provider.Put("Work", DUIText("device"));
    m_Provider.Put("Empty", DUIText("device"));
    CDUIIOData work("Work"), empty("Empty");
    Load(work, "<IOData name='Work' work='true'/>");
    Load(empty, "<IOData name='Empty' empty='true'/>");
    work.SetValue(DUIText("mine"));
    // Asking for a read outright does not help either: a work item keeps the value it was given.
    work.ReadFromDevice();
    EXPECT_STREQ("mine", work.ToString("").GetBuffer());
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(DUIProviderCalls(m_Provider, "Get").empty());
}

namespace
{
// One combination of attributes and the forced flag, with whether the provider must see a write.
struct WriteCase
{
    const char* szName;
    const char* szAttributes;
    bool bSendForced;
    bool bWritten;
};

// Work items and items marked empty are held back unless sending is forced; a disabled item is
// held back when it is not.
const WriteCase kWrites[] = {
    {"Plain", "", false, true},
    {"Work", "work='true'", false, false},
    {"WorkForced", "work='true'", true, true},
    {"Disabled", "enable='false'", false, false},
    {"MarkedEmpty", "empty='true'", false, false},
    {"MarkedEmptyForced", "empty='true'", true, true},
};
} // namespace

class IODataWrite : public IODataFixture, public ::testing::WithParamInterface<WriteCase>
{
};

TEST_P(IODataWrite, WritesOnlyWhatIsDue)
{
    const WriteCase& c = GetParam();
    CDUIIOData item("Item");
    // Loaded without reading, so the value to be written comes from the test alone.
    Load(item, std::string("<IOData name='Item' ioName='Key' ") + c.szAttributes + "/>", -1, true);
    item.SetValue(DUIText("v"));
    item.SetSendForced(c.bSendForced);
    item.WriteToDevice();
    const std::vector<std::string> writes = DUIProviderCalls(m_Provider, "Set");
    // Exactly one write or none is expected, and it goes out under the ioName 'Key', not under the
    // item's name.
    EXPECT_EQ(c.bWritten ? std::vector<std::string>{"Key 0 v modify"} : std::vector<std::string>{}, writes);
}

INSTANTIATE_TEST_SUITE_P(Cases, IODataWrite, ::testing::ValuesIn(kWrites),
                         [](const ::testing::TestParamInfo<WriteCase>& info) { return info.param.szName; });

TEST_F(IODataFixture, RefreshReadsOnlyMembersOfTheDataSet)
{
    // Only Member belongs to the set. Both items are loaded without reading, so every "Get"
    // recorded comes from Refresh.
    m_Provider.AddToDataSet("Set", "Member");
    CDUIIOData member("Member"), other("Other");
    Load(member, "<IOData name='Member'/>", -1, true);
    Load(other, "<IOData name='Other'/>", -1, true);
    member.Refresh("Set");
    other.Refresh("Set");
    EXPECT_EQ((std::vector<std::string>{"Member"}), DUIProviderCalls(m_Provider, "Get"));
}

TEST_F(IODataFixture, CheckRunsCheckingThenTheDataTypeThenChecked)
{
    CDUIIOData item("Item");
    Load(item,
         "<IOData name='Item' dataType='Short'><Action event='Checking' name='OnChecking'/>"
         "<Action event='Checked' name='OnChecked'/></IOData>",
         -1, true);
    // Maps an action name to the message it answers with. An empty message lets the check go on,
    // and a name without an entry gives an empty one.
    std::map<std::string, std::string> answers;
    m_Manager.m_fnIODataAction = [&](CDUIIOData* pItem, const char* szEvent) {
        return CQDString(answers[pItem->GetActionName(szEvent).GetBuffer()].c_str());
    };
    // Returns the two check events since the last call, in order, and clears the log. Other
    // events, such as those from setting a value, are left out.
    auto Events = [&] {
        std::vector<std::string> events;
        for (const auto& call : m_Manager.GetActionCalls())
            if (call.strName == "Checking" || call.strName == "Checked")
                events.push_back(call.strName);
        m_Manager.ClearActionCalls();
        return events;
    };
    CQDString strMessage;

    // Three bytes are just within the MaxSize of the type, so all three stages run.
    item.SetValue(DUIText("abc"));
    EXPECT_TRUE(item.Check(strMessage));
    EXPECT_EQ((std::vector<std::string>{"Checking", "Checked"}), Events());

    item.SetValue(DUIText("abcd"));
    EXPECT_FALSE(item.Check(strMessage));
    EXPECT_STREQ("too long", strMessage.GetBuffer());
    EXPECT_STREQ("too long", item.GetLastError().GetBuffer());
    // The type refused the four bytes, so "Checked" was not run: it follows only when the type
    // accepts the value.
    EXPECT_EQ((std::vector<std::string>{"Checking"}), Events());

    // The value is still too long, but the refusal by the first action comes before the type is
    // asked. Its message is the one returned, and the last error of the type is emptied.
    answers["OnChecking"] = "refused first";
    EXPECT_FALSE(item.Check(strMessage));
    EXPECT_STREQ("refused first", strMessage.GetBuffer());
    EXPECT_STREQ("", item.GetLastError().GetBuffer());

    answers["OnChecking"] = "";
    // Two bytes satisfy the type, so the last action is reached and can still refuse the value.
    answers["OnChecked"] = "refused last";
    item.SetValue(DUIText("ab"));
    EXPECT_FALSE(item.Check(strMessage));
    EXPECT_STREQ("refused last", strMessage.GetBuffer());

    CDUIIOData alone("Alone");
    // An item that was never loaded has no type to check against, and Check answers false instead
    // of passing it.
    EXPECT_FALSE(alone.Check(strMessage));
}

TEST_F(IODataFixture, ValuesAreConvertedAndActionsRun)
{
    CDUIIOData port("Port");
    // Two actions are given for the same event; the later one replaces the earlier, so "Later" is
    // the name found.
    Load(port, "<IOData name='Port' dataType='Port'><Action event='SetValue' name='S'/>"
               "<Action event='GetValue' name='G'/><Action event='SetValue' name='Later'/></IOData>",
         -1, true);
    // The text is converted to the base type of Port, an unsigned 16-bit number, before it is
    // stored.
    port.SetValue(DUIText("8080"));
    EXPECT_EQ(QD_VT_USHORT, port.GetType());
    EXPECT_EQ(8080, port.ToInt(0));
    EXPECT_TRUE(port.IsModify());
    CQDVariant out;
    port.GetValue(out);
    EXPECT_EQ(8080, out.ToInt(0));
    EXPECT_STREQ("Later", port.GetActionName("SetValue").GetBuffer());
    EXPECT_STREQ("", port.GetActionName("Checked").GetBuffer());
    const auto calls = m_Manager.GetActionCalls();
    // Setting and getting through the item each run one action; reading with ToInt runs none.
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ("SetValue", calls[0].strName);
    EXPECT_EQ("GetValue", calls[1].strName);

    // An IPv6 address keeps what it holds.
    CDUIIOData address("Address");
    Load(address, "<IOData name='Address' dataType='IPv6Address'/>", -1, true);
    // Writes through the base class to get a value into the item, because the item's own SetValue
    // leaves an address as it is.
    address.CQDVariant::SetString(CQDString("::1"));
    address.SetValue(DUIText("other"));
    EXPECT_STREQ("::1", address.ToString("").GetBuffer());
}

TEST_F(IODataFixture, OnlyTheFirstArrayItemCarriesActions)
{
    // The same array definition is loaded for the first two items; only the index handed to Load
    // tells them apart.
    const std::string strElement = "<IODataArray name='A' commonNamePrefix='P' commonNameSuffix='S'>"
                                   "<Action event='SetValue' name='S'/></IODataArray>";
    CDUIIOData first("A_1"), second("A_2"), unnamed("A_3");
    Load(first, strElement, 1, true);
    Load(second, strElement, 2, true);
    Load(unnamed, "<IODataArray name='A' commonNamePrefix='P'/>", 3, true);
    EXPECT_STREQ("S", first.GetActionName("SetValue").GetBuffer());
    // The second item has no action even though its element contains one, since only index 1 takes
    // them.
    EXPECT_STREQ("", second.GetActionName("SetValue").GetBuffer());
    EXPECT_STREQ("P.2.S", second.GetCommonName().GetBuffer());
    // A prefix without a suffix makes no alias at all, not a shortened one.
    EXPECT_STREQ("", unnamed.GetCommonName().GetBuffer());
}

TEST_F(IODataFixture, TicksKeepTheModifiedFlagAndTellListeners)
{
    // Records each event with its parameter, so the test can check the number of events and their
    // content.
    struct CCounter : IDUIReferenceEventIF
    {
        void OnReferenceEvent(int nEvent, int nParam) override { events.push_back({nEvent, nParam}); }
        std::vector<std::pair<int, int>> events;
    } counter;
    CQDDateTime start;
    start.Set(2024, 1, 1, 10, 0, 0, 0);
    CQDVariant startValue;
    startValue.SetDateTime(start);

    CDUIIOData clock("Clock");
    Load(clock, "<IOData name='Clock' dataType='Clock'/>", -1, true);
    // Attached before the value is set, so the list at the end also shows that setting a value and
    // changing the flag send no event.
    clock.AddReference(&counter);
    clock.SetValue(startValue);
    // SetValue has marked the clock as modified; the mark is cleared to see that a tick does not
    // bring it back.
    clock.ResetModify();
    clock.Tick(5);
    EXPECT_EQ(5, clock.ToDateTime().GetSecond());
    EXPECT_FALSE(clock.IsModify());
    clock.SetModify(true);
    // The clock stood at 10:00:05, and 65 seconds more make 10:01:10. This time the flag was set
    // beforehand and has to stay set.
    clock.Tick(65);
    EXPECT_EQ(1, clock.ToDateTime().GetMinute());
    EXPECT_EQ(10, clock.ToDateTime().GetSecond());
    EXPECT_TRUE(clock.IsModify());
    // One event for each of the two ticks, both with parameter 0.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{2, 0}, {2, 0}}), counter.events);

    CDUIIOData readOnly("RO");
    Load(readOnly, "<IOData name='RO' dataType='Clock' access='RO'/>", -1, true);
    readOnly.SetValue(startValue);
    readOnly.AddSeconds(30);
    EXPECT_EQ(30, readOnly.ToDateTime().GetSecond());
    // A read-only item accepts the value and the added seconds but does not count as modified.
    EXPECT_FALSE(readOnly.IsModify());
    readOnly.ForwardToValue(540);
    EXPECT_TRUE(readOnly.HasTimeZone());
    EXPECT_EQ(540, readOnly.GetTimeZone());
    EXPECT_FALSE(readOnly.IsModify());
}

TEST_F(IODataFixture, SyncTimeStampAdvancesByTheTimeSinceTheStamp)
{
    CQDDateTime stamp;
    stamp.SetCurrentTime();
    // Puts the stamp two minutes into the past, so the clock is due to move by about 120 seconds.
    stamp.AddSeconds(-120);
    CQDVariant stampValue;
    stampValue.SetDateTime(stamp);
    m_Provider.Put("Stamp", stampValue);

    CQDDateTime start;
    start.Set(2024, 1, 1, 10, 0, 0, 0);
    CQDVariant startValue;
    startValue.SetDateTime(start);
    CDUIIOData clock("Clock"), plain("Plain");
    // Loaded without reading, so the stamp is fetched only when the synchronisation asks for it.
    Load(clock, "<IOData name='Clock' dataType='Clock' timeStump='Stamp'/>", -1, true);
    Load(plain, "<IOData name='Plain' dataType='Short' timeStump='Stamp'/>", -1, true);
    clock.SetValue(startValue);
    clock.SyncTimeStamp();
    // From 10:00:00 the clock goes to 10:02; minute 3 is accepted too, in case the test itself
    // runs slowly.
    const int nMinutes = clock.ToDateTime().GetMinute();
    EXPECT_TRUE(nMinutes == 2 || nMinutes == 3) << nMinutes;
    plain.SyncTimeStamp();
    // The single read is the clock's. The plain item names the same stamp, but its type is a text
    // without automatic update, so it does not ask the provider.
    EXPECT_EQ(1u, DUIProviderCalls(m_Provider, "Get").size());
}

TEST_F(IODataFixture, FlagBitsStayWithinThirtyTwoBits)
{
    CDUIIOData item("Item");
    // Bit 31 is the highest one; 32 and -1 lie outside and are ignored without raising.
    item.SetFlagBit(31, true);
    item.SetFlagBit(32, true);
    item.SetFlagBit(-1, true);
    EXPECT_TRUE(item.TestFlagBit(31));
    EXPECT_FALSE(item.TestFlagBit(32));
    // Shows that neither index outside the range wrapped round to bit 0, as 32 taken modulo 32
    // would.
    EXPECT_FALSE(item.TestFlagBit(0));
    item.SetSupported(false);
    // The supported state is kept the wrong way round in bit 0: a set bit means not supported, so
    // an item without any flags counts as supported.
    EXPECT_TRUE(item.TestFlagBit(0));
    EXPECT_FALSE(item.IsSupported());
    item.SetSupported(true);
    EXPECT_TRUE(item.IsSupported());
    // Clearing bit 0 must leave the other flags as they were.
    EXPECT_TRUE(item.TestFlagBit(31));
}

TEST_F(IODataFixture, AnItemThatIsNotLoggedHidesItsValue)
{
    CDUIIOData password("Password");
    Load(password, "<IOData name='Password' logging='false'/>", -1, true);
    password.SetValue(DUIText("hunter2"));
    // Switching off logging is what makes the value secret; the definition has no separate
    // attribute for it here.
    EXPECT_TRUE(password.IsSecret());
    EXPECT_EQ(std::string::npos, std::string(password.Dump().GetBuffer()).find("hunter2"));
    CQDVariant copy;
    password.GetValue(copy);
    // The mark travels with the value, so a copy taken out of the item stays hidden as well.
    EXPECT_TRUE(copy.IsSecret());
}

TEST_F(IODataFixture, SpareArrayConvertsAndChecksIndexes)
{
    CDUIIOData item("Item"), without("Without");
    Load(item, "<IOData name='Item' dataType='Port' hasSpareArray='true'/>", -1, true);
    CQDVariant value = DUIText("7");
    item.SpareAdd(value);
    CQDVariant nine = DUIText("9");
    // Inserting at 0 puts the new value in front, giving 9, 7.
    item.SpareInsert(0, nine);
    CQDVariant last = DUIText("11");
    // An index equal to the count is still valid for inserting and appends: 9, 7, 11.
    item.SpareInsert(2, last);
    ASSERT_EQ(3, item.SpareCount());
    CQDVariant out;
    item.SpareGet(0, out);
    // The values went in as texts and were converted to the type of the item, like its main value.
    EXPECT_EQ(QD_VT_USHORT, out.GetType());
    EXPECT_EQ(9, out.ToInt(0));

    // With three values an insert may go to 0 up to 3; index 4 would leave a gap and raises.
    TQDExceptionHolder pInsert = Caught([&] { item.SpareInsert(4, value); });
    ASSERT_NE(nullptr, pInsert);
    EXPECT_STREQ("EQDInvalidParamException", pInsert->GetName().GetBuffer());
    EXPECT_STREQ("DUIIOData", pInsert->GetFile().GetBuffer());
    // The exception carries a file name and a line, and the test pins both, so they are part of
    // the expected behaviour.
    EXPECT_EQ(955, pInsert->GetLine());
    // Reading allows 0 up to 2 only: index 3 equals the count and is already outside, unlike for
    // an insert.
    for (int nIndex : {3, -1})
    {
        TQDExceptionHolder pGet = Caught([&] { item.SpareGet(nIndex, out); });
        ASSERT_NE(nullptr, pGet) << nIndex;
        EXPECT_STREQ("EQDInvalidParamException", pGet->GetName().GetBuffer());
        EXPECT_EQ(984, pGet->GetLine());
    }
    // Setting and removing outside the range raise nothing and change nothing, so the count stays
    // at three.
    item.SpareSet(3, value);
    item.SpareRemove(3);
    EXPECT_EQ(3, item.SpareCount());
    // Turns 9, 7, 11 into 9, 9, 11; removing the first then leaves 9, 11, which is what the dump
    // shows.
    item.SpareSet(1, nine);
    item.SpareRemove(0);
    item.SpareGet(0, out);
    EXPECT_EQ(9, out.ToInt(0));
    EXPECT_STREQ("[\"9\",\"11\"]", item.SpareDump().GetBuffer());
    item.SpareClear();
    EXPECT_EQ(0, item.SpareCount());

    // Without an array nothing happens and nothing raises.
    without.SpareAdd(value);
    // Index 5 would raise on an item that has an array; here there is none, and the call returns
    // quietly.
    without.SpareGet(5, out);
    without.SpareInsert(9, value);
    EXPECT_EQ(0, without.SpareCount());
}

TEST_F(IODataFixture, ClonesGetSpareArraysOfTheirOwn)
{
    CDUIIOData source("Addr_1");
    Load(source, "<IOData name='Addr_1' ioName='Dev.Addr' hasSpareArray='true' dataType='Port'>"
                 "<Action event='Checked' name='C'/></IOData>",
         -1, true);
    CQDVariant value = DUIText("5");
    source.SpareAdd(value);
    // The clone's key is the source's ioName followed by the clone number, so this value is ready
    // for it to read.
    m_Provider.Put("Dev.Addr2", DUIText("99"));
    {
        CDUIIOData clone;
        // The number 2 is appended to the names: Addr_1 becomes "Addr_12", not "Addr_2". Cloning
        // also reads the value under the new key.
        source.CloneTo(&clone, 2);
        EXPECT_STREQ("Addr_12", clone.GetName().GetBuffer());
        EXPECT_STREQ("Dev.Addr2", clone.GetIOName().GetBuffer());
        EXPECT_EQ(99, clone.ToInt(0));
        EXPECT_STREQ("C", clone.GetActionName("Checked").GetBuffer());
        EXPECT_TRUE(clone.HasSpareArray());
        EXPECT_EQ(0, clone.SpareCount());
        // Added to the clone, which is destroyed at the end of this block. The source must still
        // hold its single value afterwards, so the two cannot share an array.
        clone.SpareAdd(value);
    }
    CDUIIOData assigned;
    assigned.Assign(source);
    EXPECT_TRUE(assigned.HasSpareArray());
    // Assigning carries over that there is a spare array, not the values in it.
    EXPECT_EQ(0, assigned.SpareCount());
    EXPECT_EQ(1, source.SpareCount());
    CDUIIOData plain("Plain");
    // Assigning from an item without a spare array takes away the one held.
    assigned.Assign(plain);
    EXPECT_FALSE(assigned.HasSpareArray());
}

// Names, aliases, groups, the time stamp and actions that an item's definition sets, loaded over
// an item that had others and assigned both ways: what is absent from the source is empty after.
TEST_F(IODataFixture, DefinitionTextsFollowTheLastLoadOrAssign)
{
    CDUIIOData full("Full");
    Load(full, "<IOData name='Full' ioName='Dev.Full' commonName='Alias' uniqueGroup='G' timeStump='Stamp'>"
               "<Action event='Checked' name='C'/></IOData>",
         -1, true);
    // Collects the five texts in a fixed order: ioName, common name, unique group, time stamp and
    // the name of the "Checked" action.
    const auto texts = [](const CDUIIOData& item) {
        return std::vector<std::string>{item.GetIOName().GetBuffer(), item.GetCommonName().GetBuffer(),
                                        item.GetUniqueGroup().GetBuffer(), item.GetTimeStampName().GetBuffer(),
                                        item.GetActionName("Checked").GetBuffer()};
    };
    EXPECT_EQ(texts(full), (std::vector<std::string>{"Dev.Full", "Alias", "G", "Stamp", "C"}));
    EXPECT_TRUE(full.HasActions());

    CDUIIOData plain("Plain");
    Load(plain, "<IOData name='Plain'/>", -1, true);
    // Five empty strings, meaning that none of the texts is set.
    EXPECT_EQ(texts(plain), (std::vector<std::string>(5)));
    EXPECT_FALSE(plain.HasActions());
    plain.Assign(full);
    EXPECT_EQ(texts(plain), texts(full));

    // Loading again reads every text anew (actions add to those held).
    Load(full, "<IOData name='Full' uniqueGroup='H'/>", -1, false);
    // The ioName, alias and stamp are gone because the new definition lacks them, but the action C
    // stays although that definition has none.
    EXPECT_EQ(texts(full), (std::vector<std::string>{"", "", "H", "", "C"}));
    // With the ioName cleared, the read falls back to the item's own name and not to the earlier
    // "Dev.Full".
    EXPECT_EQ("Full", DUIProviderCalls(m_Provider, "Get").back());
    CDUIIOData empty;
    // Unlike another load, assigning from an empty item removes the actions too.
    full.Assign(empty);
    EXPECT_EQ(texts(full), (std::vector<std::string>(5)));
    EXPECT_FALSE(full.HasActions());
    CDUIIOData named("Named");
    // An empty text and a null pointer both count as not set.
    named.SetIOName("");
    named.SetCommonName(nullptr);
    EXPECT_EQ(texts(named), (std::vector<std::string>(5)));
    named.SetIOName("Dev.Named");
    named.SetUniqueGroup("U");
    EXPECT_EQ(texts(named), (std::vector<std::string>{"Dev.Named", "", "U", "", ""}));
    // Loading drops the names that were set by hand as well, so the provider is asked under
    // "Named" again.
    Load(named, "<IOData name='Named'/>");
    EXPECT_EQ("Named", DUIProviderCalls(m_Provider, "Get").back());
}

TEST(ArrayList, IndexesClampOnInsertAndRaiseOnAccess)
{
    CDUIArrayList list;
    CQDVariant one, two, three;
    one.SetLong(1);
    two.SetLong(2);
    three.SetLong(3);
    list.AddValue(one);
    // An index below zero is treated as the front and one past the end as the end, so the order
    // becomes 2, 1, 3.
    list.InsertValueAt(-1, two);
    list.InsertValueAt(5, three);
    ASSERT_EQ(3, list.GetCount());
    EXPECT_EQ(2, list.GetValueAt(0).ToInt(0));
    EXPECT_EQ(3, list.GetValueAt(2).ToInt(0));
    // A copy of the stored value: changing it to 42 must leave the 1 in the list.
    CQDVariant copy = list.GetValueAt(1);
    copy.SetLong(42);
    EXPECT_EQ(1, list.GetValueAt(1).ToInt(0));
    // Reading and setting do not clamp as inserting does: only 0 to 2 are valid here, and the
    // exception comes from the underlying object list.
    EXPECT_EQ("EQDInvalidParamException QDStd TQDObjectList", Describe(Caught([&] { list.GetValueAt(3); })));
    EXPECT_EQ("EQDInvalidParamException QDStd TQDObjectList", Describe(Caught([&] { list.SetValueAt(-1, one); })));
}

TEST(EnumList, InsertsAtTheEndsAndKeepsTextsWithoutAManager)
{
    CQDXmlDocument document;
    // The XML comment and the element of another name are skipped, which leaves two entries.
    CQDXmlElement* pElement = DUIParseDocument(
        document, "<EnumerationList><Enumeration value='1' caption='s:ONE'/><!-- c --><Other value='x'/>"
                  "<Enumeration value='2'/></EnumerationList>");
    CDUIEnumList list;
    list.Load(nullptr, nullptr, pElement);
    // The second load replaces the entries of the first; adding to them would give four.
    list.Load(nullptr, nullptr, pElement);
    ASSERT_EQ(2, list.GetCount());
    EXPECT_STREQ("s:ONE", list.GetAt(0)->GetCaption().GetBuffer());
    CQDVariant front, back;
    front.SetString(CQDString("front"));
    back.SetString(CQDString("back"));
    // An index of -1 inserts at the front, and a null caption gives an empty text.
    list.InsertValueAt(-1, &front, nullptr);
    // An index equal to the count appends. The list is then front, 1, 2, back, so the new entry is
    // found at 3.
    list.InsertValueAt(list.GetCount(), &back, &back);
    EXPECT_STREQ("front", list.GetAt(0)->GetValue().GetBuffer());
    EXPECT_STREQ("", list.GetAt(0)->GetCaption().GetBuffer());
    EXPECT_STREQ("back", list.GetAt(3)->GetValue().GetBuffer());
    // A null element empties the list instead of leaving the old entries in place.
    list.Load(nullptr, nullptr, nullptr);
    EXPECT_EQ(0, list.GetCount());
}
