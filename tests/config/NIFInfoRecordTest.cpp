// Tests of CQDCfgNIFInfo: the column texts of a record's list values, the snapshot of its detail
// values, the operation-log records of its commands (golden detail lines), the delete listeners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../QDStdShare/support/FileTestSupport.h"
#include "DUIIOData.h"
#include "DUIIODataCollection.h"
#include "DUIManager.h"
#include "QDCfgNIFInfo.h"
#include "QDOperateLog.h"
#include "QDVariant.h"
#include "support/NIFRecordTestSupport.h"
#include "support/OperateLogTestSupport.h"

namespace
{
// The copy goes by length rather than up to a terminator, so an embedded NUL would show up in a
// comparison.
std::string Str(const CQDString& text) { return std::string(text.GetBuffer(), text.GetLength()); }

// The model is stored as ModelName_02, yet the tests ask for the column ModelName and get KX-200.
// There is no value for MainBodyVersion, so that column falls back to its "not obtained" text.
const std::vector<TDeviceValue> kListValues = {
    {"MACAddress", "String", "00:1B:00:00:00:01"},
    {"ModelName_02", "String", "KX-200"},
    {"IPAddress", "IPv4Address", "192.0.2.7"},
};

const char* const kDataTypes = R"(<DataTypeList>
  <DataType name="T_Text" base="String"/>
  <DataType name="DT_AdminPassword" base="AsciiString"/>
  <DataType name="T_SJIS" base="HexString"><CharSet value="SHIFT_JIS"/></DataType>
</DataTypeList>)";

// Items in collection order; each reads the device value of its own name.
const char* const kSettingItems = R"(<SettingItemList>
  <IOData name="Name" dataType="T_Text" commonName="MIB.sysName"/>
  <IOData name="Admin" dataType="DT_AdminPassword" commonName="QDPC.03_0100.AdminPassword"/>
  <IOData name="WriteOnly" dataType="T_Text" access="WO" commonName="QDPC.01_0030.Key"/>
  <IOData name="ReadOnly" dataType="T_Text" access="RO" commonName="MIB.sysDescr"/>
  <IOData name="Quiet" dataType="T_Text" logging="false" commonName="MIB.Secret"/>
  <IOData name="Off" dataType="T_Text" enable="false" commonName="MIB.Off"/>
  <IOData name="OffIgnored" dataType="T_Text" enable="false" enableIgnore="true" commonName="MIB.OffIgnored"/>
  <IOData name="Blank" dataType="T_Text" empty="true" commonName="MIB.Blank"/>
  <IOData name="Unchanged" dataType="T_Text" commonName="MIB.sysContact"/>
  <IOData name="Local" dataType="T_Text"/>
  <IOData name="Kanji" dataType="T_SJIS" commonName="MIB.sysLocation"/>
</SettingItemList>)";

// The Kanji type text holds a closing quote and an opening charset attribute, so it relies on
// being pasted unescaped between the quotes of the type attribute. Its hex bytes are expected back
// as UTF-8 text.
const std::vector<TDeviceValue> kDetailValues = {
    {"Name", "String", "a,b"},       {"Admin", "String", "old-secret"}, {"WriteOnly", "String", "wo"},
    {"ReadOnly", "String", "desc"},  {"Quiet", "String", "hush"},       {"Off", "String", "off"},
    {"OffIgnored", "String", "oi"},  {"Blank", "String", "b"},          {"Unchanged", "String", "same"},
    {"Local", "String", "l"},        {"Kanji", "HexString\" charset=\"SHIFT_JIS", "93FA967B"},
};

// Gives each test its own record, filled with list and detail values, and a log file in a
// temporary folder. The log is one shared instance, so SetUp points it at the new file and
// TearDown closes and disables it, otherwise one test's settings would reach the next.
class NIFInfoRecordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetListValues(m_Record.GetListInfoSet(), kListValues);
        m_Record.SetUnicast(true);
        // The data types, items and device values go into the detail set before the manager is
        // reset and the detail rebuilt, because the items and the snapshot take their old values
        // from that set.
        CDUIInfoSet& detail = m_Record.GetDetailInfoSet();
        AddSetDocument(detail, "DataTypes", kDataTypes);
        AddSetDocument(detail, "SettingItems", kSettingItems);
        SetListValues(detail, kDetailValues);
        m_Record.ResetDUIManager();
        m_Record.RebuildDetail();

        m_strLog = m_Folder.Join("Operate.log");
        CQDOperateLog& log = CQDOperateLog::GetInstance();
        // The shared log is closed before it gets a new path, in case earlier code in the process
        // left it open on another file.
        log.Close();
        log.SetFilePath(m_strLog.c_str());
        log.SetMaxFileSize(0);
        log.SetEnable(true);
        log.Open(true);
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so the file is closed by the
        // time the temporary folder goes.
        CQDOperateLog::GetInstance().Close();
        CQDOperateLog::GetInstance().SetEnable(false);
    }
    // Looks up by the item's name attribute, not by its commonName path. The result is not checked
    // for null, so the name has to be one from kSettingItems.
    CDUIIOData* Item(const char* name) { return m_Record.GetDUIManager()->GetIODatas()->Find(name); }
    // The new text has to differ from the value in kDetailValues, or the IsModify check fails.
    // That ASSERT leaves this helper but not the calling test, which runs on.
    void Change(const char* name, const char* text)
    {
        CQDVariant value;
        value.SetString(text, QD_CHARSET_UTF8);
        Item(name)->SetValue(value);
        ASSERT_TRUE(Item(name)->IsModify()) << name;
    }
    // Reads the file while the log is still open, so a record has to reach the file as it is
    // written. The parse result is checked with EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    std::vector<SLogRecord> Records()
    {
        const std::string file = ReadFileText(m_strLog);
        bool ok = false;
        const std::vector<SLogRecord> records = ParseRecords(file, 17, HeaderWritePos(file), &ok);
        EXPECT_TRUE(ok);
        return records;
    }

    // Members are destroyed in reverse order, so the folder outlives the record.
    CScopedTempFolder m_Folder;
    std::string m_strLog;
    CQDCfgNIFInfo m_Record;
};

// The address shows when the record is unicast and not doubled, or when the second argument forces
// it. Doubling is cleared again before unicast is switched off, so each condition is seen to hide
// the address by itself.
TEST_F(NIFInfoRecordTest, AddressTextFollowsReachabilityDoublingAndForce)
{
    EXPECT_EQ(Str(m_Record.GetValueString("IPAddress", false)), "192.0.2.7");
    m_Record.SetDoubling(true);
    EXPECT_TRUE(m_Record.IsDoubling());
    EXPECT_EQ(Str(m_Record.GetValueString("IPAddress", false)), "NIFLIST_ITEM_NONE");
    EXPECT_EQ(Str(m_Record.GetValueString("IPAddress", true)), "192.0.2.7");
    m_Record.SetDoubling(false);
    m_Record.SetUnicast(false);
    EXPECT_EQ(Str(m_Record.GetValueString("IPAddress", false)), "NIFLIST_ITEM_NONE");
    EXPECT_EQ(Str(m_Record.GetValueString("IPAddress", true)), "192.0.2.7");
    // The record is still not unicast here, which shows that the model column does not depend on
    // it.
    EXPECT_EQ(Str(m_Record.GetValueString("ModelName", false)), "KX-200");
    EXPECT_EQ(Str(m_Record.GetValueString("MainBodyVersion", false)), "NIFLIST_ITEM_UNGET_VERSION");
    CQDVariant value;
    EXPECT_TRUE(m_Record.GetValue("MACAddress", value));
    EXPECT_FALSE(m_Record.GetValue("NoSuchValue", value));
    EXPECT_EQ(m_Record.GetState(), 0);
}

TEST_F(NIFInfoRecordTest, SnapshotKeepsEachValueWithItsCharset)
{
    const QDCFG_GET_DETAIL_NIF_INFO* pName = m_Record.FindGetDetailInfo("MIB.sysName");
    ASSERT_NE(pName, nullptr);
    EXPECT_EQ(Str(pName->strValue), "a,b");
    EXPECT_EQ(pName->eCharset, QD_CHARSET_UTF8);
    EXPECT_TRUE(pName->bEnable);
    EXPECT_FALSE(pName->bModify);

    // The text is converted to UTF-8 while eCharset keeps the device's own charset, so the two
    // differ for this item.
    const QDCFG_GET_DETAIL_NIF_INFO* pKanji = m_Record.FindGetDetailInfo("MIB.sysLocation");
    ASSERT_NE(pKanji, nullptr);
    EXPECT_EQ(Str(pKanji->strValue), "\xe6\x97\xa5\xe6\x9c\xac");
    EXPECT_EQ(pKanji->strValue.GetCharset(), QD_CHARSET_UTF8);
    EXPECT_EQ(pKanji->eCharset, QD_CHARSET_SHIFT_JIS);

    // A disabled item still gets an entry, marked by bEnable.
    const QDCFG_GET_DETAIL_NIF_INFO* pOff = m_Record.FindGetDetailInfo("MIB.Off");
    ASSERT_NE(pOff, nullptr);
    EXPECT_FALSE(pOff->bEnable);
    // Items without a property path have no entry; the snapshot goes with the detail set.
    EXPECT_EQ(m_Record.FindGetDetailInfo(""), nullptr);
    EXPECT_EQ(m_Record.FindGetDetailInfo("MIB.NoSuchPath"), nullptr);
    // This drops the entries, so the pointers fetched above must not be read after it.
    m_Record.RefreshDetailInfoSet();
    EXPECT_EQ(m_Record.FindGetDetailInfo("MIB.sysName"), nullptr);
}

// Nine items change but five are listed, in collection order. ReadOnly, the disabled Off, Blank
// and the pathless Local are missing, while OffIgnored stays because of enableIgnore. Quiet and
// Admin keep their lines with both sides hidden, and WriteOnly hides just the old side. A comma
// separates the parts of a line, so one inside a value is written as %C: "a,b" becomes "a%Cb".
TEST_F(NIFInfoRecordTest, StartRecordListsChangedItemsWithSecretsHidden)
{
    Change("Name", "new");
    Change("Admin", "new-secret");
    Change("WriteOnly", "w,2");
    Change("ReadOnly", "d2");
    Change("Quiet", "hush2");
    Change("Off", "off2");
    Change("OffIgnored", "oi2");
    Change("Blank", "b2");
    Change("Local", "l2");
    m_Record.OperateLogStart("SET", 7);
    const std::vector<SLogRecord> records = Records();
    ASSERT_EQ(records.size(), 1u);
    // The first field is left out of the comparison, so the expected list starts at index 1 of the
    // record and its last entry, the change flag, is fields[8].
    const std::vector<std::string> fields(records[0].fields.begin() + 1, records[0].fields.end());
    EXPECT_EQ(fields, (std::vector<std::string>{"7", "SET", "Start", "0", "00:1B:00:00:00:01", "KX-200", "192.0.2.7",
                                                "1"}));
    EXPECT_EQ(records[0].strDetail, "\tMIB.sysName,a%Cb,new\n"
                                    "\tQDPC.03_0100.AdminPassword,#NULL#,#NULL#\n"
                                    "\tQDPC.01_0030.Key,#NULL#,w%C2\n"
                                    "\tMIB.Secret,#NULL#,#NULL#\n"
                                    "\tMIB.OffIgnored,oi,oi2");
}

TEST_F(NIFInfoRecordTest, StartRecordWithoutChangesHasFlagZero)
{
    // Nothing was changed after SetUp, so the record is still written, but with no detail lines
    // and a flag of 0.
    m_Record.OperateLogStart("SET", 3);
    const std::vector<SLogRecord> records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].fields[3], "Start");
    EXPECT_EQ(records[0].fields[8], "0");
    EXPECT_EQ(records[0].strDetail, "");
}

// Starting NICResetCmd lists the command with the value 1 and then the snapshot, with #NULL# as
// every new value, whereas starting Exec_Reboot lists just itself. Nothing needs to be modified
// first. Unlike in the change record, the disabled Off is listed here, and so is Blank.
TEST_F(NIFInfoRecordTest, ResetRecordListsTheValuesTheResetDiscards)
{
    m_Record.OperateLogItemStart("NICResetCmd", "SET", 8, 0);
    m_Record.OperateLogItemEnd("", "SET", 8, false, "Done", 0, nullptr);
    m_Record.OperateLogItemStart("Exec_Reboot", "SET", 9, 0);
    m_Record.OperateLogItemEnd("", "SET", 9, false, "Done", 0, "ResultCode=3");
    m_Record.OperateLogEnd("SET", 10, true, "Failed", nullptr);
    // Null texts must be accepted: they come out as empty fields, and the record is still written.
    m_Record.OperateLogItemEnd(nullptr, nullptr, 11, true, nullptr, 0, nullptr);
    const std::vector<SLogRecord> records = Records();
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records[0].fields[3], "Start");
    EXPECT_EQ(records[0].fields[5], "00:1B:00:00:00:01");
    // Snapshot paths in order; read-only items are left out, secrets and blanks show no value.
    EXPECT_EQ(records[0].strDetail, "\tNICResetCmd,#NULL#,1\n"
                                    "\tMIB.Blank,#NULL#,#NULL#\n"
                                    "\tMIB.Off,off,#NULL#\n"
                                    "\tMIB.OffIgnored,oi,#NULL#\n"
                                    "\tMIB.Secret,#NULL#,#NULL#\n"
                                    "\tMIB.sysContact,same,#NULL#\n"
                                    "\tMIB.sysLocation,\xe6\x97\xa5\xe6\x9c\xac,#NULL#\n"
                                    "\tMIB.sysName,a%Cb,#NULL#\n"
                                    "\tQDPC.01_0030.Key,#NULL#,#NULL#\n"
                                    "\tQDPC.03_0100.AdminPassword,#NULL#,#NULL#");
    // End records leave the address, model and IP fields empty. The fourth value follows the bool
    // argument: 0 for false here, 1 for true in the "Failed" record below.
    const std::vector<std::string> done(records[1].fields.begin() + 1, records[1].fields.end());
    EXPECT_EQ(done, (std::vector<std::string>{"8", "SET", "Done", "0", "", "", "", "0"}));
    EXPECT_EQ(records[2].strDetail, "\tExec_Reboot,#NULL#,1");
    EXPECT_EQ(records[3].strDetail, "\tResultCode=3");
    const std::vector<std::string> failed(records[4].fields.begin() + 1, records[4].fields.end());
    EXPECT_EQ(failed, (std::vector<std::string>{"10", "SET", "Failed", "1", "", "", "", "0"}));
    const std::vector<std::string> bare(records[5].fields.begin() + 1, records[5].fields.end());
    EXPECT_EQ(bare, (std::vector<std::string>{"11", "", "", "1", "", "", "", "0"}));
}

TEST_F(NIFInfoRecordTest, NothingIsWrittenWhileTheLogIsOff)
{
    // The log stays open and is just disabled. Enabling it again before reading shows that the
    // earlier calls were dropped, not held back for later.
    CQDOperateLog::GetInstance().SetEnable(false);
    Change("Name", "new");
    m_Record.OperateLogStart("SET", 7);
    m_Record.OperateLogItemStart("NICResetCmd", "SET", 8, 0);
    CQDOperateLog::GetInstance().SetEnable(true);
    EXPECT_TRUE(Records().empty());
}

// Counts what it is told; may take itself off while it is told.
class CCountingListener : public CQDCfgNIFInfo::IDeleteListener
{
public:
    explicit CCountingListener(bool bRemoveItself = false) : m_bRemoveItself(bRemoveItself) {}
    void OnDeleteNIFInfo(CQDCfgNIFInfo* pNIFInfo) override
    {
        m_Told.push_back(pNIFInfo);
        // The call comes from inside the record's own delete notification, so the record has to
        // cope with its listener list changing while it is telling the listeners.
        if (m_bRemoveItself)
            pNIFInfo->RemoveListener(this);
    }
    // The pointers are kept for comparison and must not be followed, since the record is being
    // destroyed when they arrive.
    std::vector<CQDCfgNIFInfo*> m_Told;
    bool m_bRemoveItself;
};

// Registrations are counted, not listeners: "twice" is added two times and told two times. A
// single RemoveListener takes off both registrations of "removed". "once" sits between the two
// entries of "twice" and takes itself off when told, which must not make the record skip the entry
// after it.
TEST(NIFInfoListenerTest, EveryRegistrationIsToldOnceWhenTheRecordGoes)
{
    CCountingListener twice;
    CCountingListener once(true);
    CCountingListener removed;
    auto* pRecord = new CQDCfgNIFInfo(0);
    pRecord->AddListener(&twice);
    pRecord->AddListener(&once);
    pRecord->AddListener(&twice);
    pRecord->AddListener(&removed);
    pRecord->AddListener(&removed);
    pRecord->RemoveListener(&removed);
    delete pRecord;
    EXPECT_EQ(twice.m_Told, (std::vector<CQDCfgNIFInfo*>{pRecord, pRecord}));
    EXPECT_EQ(once.m_Told, (std::vector<CQDCfgNIFInfo*>{pRecord}));
    EXPECT_TRUE(removed.m_Told.empty());
}
} // namespace
