// devices tests
// DetailCommandsTest: the detail, login, password and reset commands against the recording test
// driver: the requests each sends (packet lists with the lock mode, lock time-out, time-out and
// password at the moment of sending), progress marks, one completion per command, the detail
// rules, the identity a reset keeps and the web path of the address book.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "QDCMNIFInfo.h"
#include "QDModuleInstance.h"
#include "QDModuleParamCollection.h"
#include "QDProperty.h"
#include "QDTargetLock.h"
#include "QDTestDriver.h"
#include "QDWebCfgClientIF.h"
#include "support/CommandTestSupport.h"

namespace
{
// A web client that records its set-up and answers with a fixed result.
struct SWebLog
{
    // Each call is kept as one string in the order it came, so a test checks arguments and
    // sequence with a single comparison of lists.
    std::vector<std::string> calls;
    // Both ExportSetting and ImportSetting return this value. The cases treat 0 as success and a
    // non-zero value, such as 3 or 5, as a refusal that ends the command with EQDException.
    int nResult = 0;
};
// The log is global because the command gets its client through the factory and the test holds no
// pointer to that object. It outlives a single test, so it has to be reset before each use.
SWebLog g_Web;
class CTestWebClient : public IQDWebCfgClientIF
{
public:
    void SetServer(const char* host, int port, const char* password, int timeout, bool useSSL) override
    {
        g_Web.calls.push_back(std::string("SetServer:") + host + ":" + std::to_string(port) + ":" + password + ":" +
                              std::to_string(timeout) + ":" + (useSSL ? "ssl" : "plain"));
    }
    void SetURI(const char* exportURI, const char* importURI) override
    {
        g_Web.calls.push_back(std::string("SetURI:") + exportURI + ":" + importURI);
    }
    int ExportSetting(CQDProperty* pRoot) override
    {
        g_Web.calls.push_back("Export");
        // The name is written into the record's property tree whatever nResult is. A test that
        // finds "From web" in the record therefore knows that the client was given the record's
        // own tree and not a copy that was dropped.
        pRoot->FindProperty("MIB.kvHrAbookEntry.1.Name", true)->SetString(CQDString("From web"));
        return g_Web.nResult;
    }
    int ImportSetting(CQDProperty* pRoot) override
    {
        // The name is read back from the tree the command passes in, so "Import:To web" proves
        // that the record's current value reached the client.
        g_Web.calls.push_back("Import:" + Text(pRoot->FindProperty("MIB.kvHrAbookEntry.1.Name", true)->ToString("")));
        return g_Web.nResult;
    }
};

class Commands : public CCommandFixture
{
protected:
    void SetUp() override
    {
        CCommandFixture::SetUp();
        g_Web = SWebLog();
    }
};

using VS = std::vector<std::string>;
} // namespace

// Runs GetDetail with different security flags and record types and compares the packet lists
// sent. The plain list is asked in each case, the v1Sec list needs SNMPv1 security, and the
// PasswordEnabled list needs the password flag as well. A record of type 1 gets the plain list
// alone, even with both flags set.
TEST_F(Commands, GetDetailAsksTheSecureListsOnlyWhereTheyApply)
{
    struct SCase
    {
        const char* szName;
        int nType;
        bool bV1Sec;
        bool bPassword;
        VS lists;
        // The range announced before the first packet. The plain list adds its packet count, here
        // 0, and each secure list adds its count plus 2, which gives 0, 2 and 4 for one, two and
        // three lists.
        int nRange;
    };
    const SCase cases[] = {
        {"no SNMPv1 security", 0, false, false, {"GetDetail_Unicast"}, 0},
        {"security and password flag", 0, true, true,
         {"GetDetail_Unicast", "GetDetail_v1Sec_Unicast", "GetDetail_v1Sec_PasswordEnabled_Unicast"}, 4},
        {"security only", 0, true, false, {"GetDetail_Unicast", "GetDetail_v1Sec_Unicast"}, 2},
        {"batch record", 1, true, true, {"GetDetail_Unicast"}, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        Clear();
        CCommandRecord* pRecord = NewRecord(c.nType);
        // The flags the list information left, and the values the device gives again.
        pRecord->SetSecurity(c.bV1Sec, c.bPassword);
        // The properties have to agree with the flags given to SetSecurity: 2 goes with SNMPv1
        // security and 1 with none. Elsewhere in these tests a value above 1 likewise means that
        // the secure lists apply.
        Set(pRecord, "MIB.kvsAdminMibAccessSupport", c.bV1Sec ? 2 : 1);
        Set(pRecord, "MIB.kvsAdminNicPasswordFlag", c.bPassword ? 1 : 0);
        const VS lines = Queued(Finish(pRecord->GetDetail(&m_Callback)));
        EXPECT_EQ(Lists(), c.lists);
        // This has to be an ASSERT, because front() and back() on an empty vector are undefined.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "OnCommunicationProgress:EVENT_SETRANGE:" + std::to_string(c.nRange));
        EXPECT_EQ(lines.back(), "OnGetDetail");
        EXPECT_EQ(Ends(lines), 1u);
        // The rows' time-out is GetDetailPacket's.
        EXPECT_EQ(m_Seen.front().strTimeout, "6000");
    }
}


// Gives the three detail lists known packet counts, lets the answer to the first list report
// progress, and checks at which marks the record pauses. A mark the device has already reached or
// passed is skipped, so progress does not run backwards.
TEST_F(Commands, GetDetailProgressPausesOnlyAtMarksNotYetReached)
{
    CTestModule::SetPacketCount("QDMDQDPC", "GetDetail_Unicast", 14);
    CTestModule::SetPacketCount("QDMDQDPC", "GetDetail_v1Sec_Unicast", 2);
    CTestModule::SetPacketCount("QDMDQDPC", "GetDetail_v1Sec_PasswordEnabled_Unicast", 0);
    // 14 + (2 + 2) + (0 + 2) = 20 packets: marks at 16, 18 and 19.
    struct SCase
    {
        const char* szName;
        // The progress the device itself reports during the first list. With 17 of 20 the mark at
        // 16 (80 %) is already behind, so the pauses left are 18 and 19; with 20 none is left.
        int nReported;
        VS pauses;
    };
    const SCase cases[] = {
        {"device reports nothing", 0, {"16/500", "18/500", "19/500"}},
        {"device already past 80 %", 17, {"18/500", "19/500"}},
        {"device past every mark", 20, {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        Clear();
        CCommandRecord* pRecord = NewRecord();
        pRecord->SetSecurity(true, true);
        STestAnswer report;
        // The action runs as part of the answer to GetDetail_Unicast, so the record knows the
        // reported count before it comes to its own marks. A count of 0 makes no call at all,
        // which is the case of a silent device.
        report.m_Action = [pRecord, &c](CQDModuleInstance*, CQDModuleParamCollection*) {
            if (c.nReported != 0)
                pRecord->OnProgress("EVENT_DONE_ONE_PACKET", c.nReported);
        };
        CTestModule::SetAnswer("QDMDQDPC", "Get", "GetDetail_Unicast", report);
        const VS lines = Queued(Finish(pRecord->GetDetail(&m_Callback)));
        EXPECT_EQ(pRecord->m_Pauses, c.pauses);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "OnCommunicationProgress:EVENT_SETRANGE:20");
        // All packets done, then the properties made, then the end.
        const auto done = std::find(lines.begin(), lines.end(), "OnCommunicationProgress:EVENT_DONE_ONE_PACKET:20");
        // The search has to succeed before the next line reads the element behind the found one,
        // so a miss stops the test here.
        ASSERT_NE(done, lines.end());
        EXPECT_EQ(*(done + 1), "OnGetDetailMakeProperty");
        EXPECT_EQ(lines.back(), "OnGetDetail");
    }
}

TEST_F(Commands, GetDetailFailureAndDetailRules)
{
    // A failing request ends the command with its exception; nothing else follows.
    m_Failing = {"GetDetail_Unicast"};
    // m_Failing names the packet lists whose requests are to fail. A plain name fails the list
    // when it is sent; a name with "#2" fails its second sending, as used further down for the
    // release of the lock.
    CCommandRecord* pFailing = NewRecord();
    VS lines = Finish(pFailing->GetDetail(&m_Callback));
    EXPECT_EQ(lines.back(), "OnGetDetailException:EQDTimeoutException");
    EXPECT_EQ(Ends(lines), 1u);
    m_Failing.clear();

    struct SCase
    {
        const char* szName;
        std::map<std::string, int> values;
        // Contacts_MaxEntry is the smallest positive value among the limits the device gave. From
        // 300, 0 and 200 it becomes 200, since 0 does not count as a limit. With 0 and -3 there is
        // no positive value, and the property is not created at all.
        int nMaxEntry; // -1: absent
        // Writing over SNMP counts as allowed unless EnableSNMPv1v2 is present with 0: the first
        // three rows leave that property out and still expect true.
        bool bRW;
    };
    const SCase cases[] = {
        {"smallest positive limit", {{"MIB.kvHrMailAddrMaxAddrsAndGroups", 300}, {"MIB.kvHrFolderMaxAddresses", 0},
                                     {"MIB.kvFaxMaxSpeedAndGroupDialNum", 200}}, 200, true},
        {"first missing", {{"MIB.kvHrFolderMaxAddresses", 50}, {"MIB.kvFaxMaxSpeedAndGroupDialNum", 80}}, 50, true},
        {"none positive", {{"MIB.kvHrMailAddrMaxAddrsAndGroups", 0}, {"MIB.kvFaxMaxSpeedAndGroupDialNum", -3}}, -1, true},
        {"SNMP writing off", {{"QDPC.00_0019.EnableSNMPv1v2", 0}}, -1, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        Clear();
        CCommandRecord* pRecord = NewRecord();
        for (const auto& [path, value] : c.values)
            Set(pRecord, path.c_str(), value);
        Finish(pRecord->GetDetail(&m_Callback));
        if (c.nMaxEntry < 0)
            EXPECT_FALSE(Has(pRecord, "Contacts_MaxEntry"));
        else
            EXPECT_EQ(pRecord->GetPropertyValue("Contacts_MaxEntry").ToInt(-1), c.nMaxEntry);
        EXPECT_EQ(pRecord->IsSNMPv1v2RW(), c.bRW);
    }
    CCommandRecord* pIndexes = NewRecord();
    // The presence of the property decides, not its value: kvsLdapEnable is 0 here and
    // LDAPServerIndex still becomes 1. No fax property is set on this record, so FAXFolderIndex
    // must stay absent.
    Set(pIndexes, "MIB.kvsLdapEnable", 0);
    Clear();
    Finish(pIndexes->GetDetail(&m_Callback));
    EXPECT_EQ(pIndexes->GetPropertyValue("LDAPServerIndex").ToInt(0), 1);
    EXPECT_FALSE(Has(pIndexes, "FAXFolderIndex"));
}

// Follows a plain SetDetail through lock, settings and unlock and checks the lock time-out, the
// unlock mode and the properties the command resets at its end. The last part uses a list large
// enough to reach the upper limit of the lock time-out.
TEST_F(Commands, SetDetailLocksSetsAndUnlocks)
{
    m_Engine.Wrapper().SetTimeout(0, 12000);
    CTestModule::SetPacketCount("QDMDQDPC", "SetDetail_Unicast", 40);
    struct SCase
    {
        const char* szName;
        bool bEncrypted;
        // Encryption adds 128 to the unlock mode, so 1 becomes 129. The lock itself is taken with
        // mode 240 in both cases.
        int nUnlockMode;
    };
    for (const SCase& c : {SCase{"plain", false, 1}, SCase{"enciphered", true, 129}})
    {
        SCOPED_TRACE(c.szName);
        Clear();
        CCommandRecord* pRecord = NewRecord();
        pRecord->SetPassword("old");
        Set(pRecord, "QDPC.00_0097.WifiAutoConnect", 1);
        if (c.bEncrypted)
        {
            CQDVariant on;
            on.SetBool(true);
            pRecord->SetPropertyValue("EncryptionMode", on, true);
        }
        const VS lines = Finish(pRecord->SetDetail(&m_Callback, nullptr, 7, nullptr));
        // An unchanged password sends no "SetAdminPassword".
        EXPECT_EQ(Lists(), (VS{"Exclusive_Unicast", "SetDetail_Unicast", "Exclusive_Unicast"}));
        // 40 packets of 12000 ms: the device holds the lock 480 s.
        EXPECT_EQ(Locks(), (VS{"mode=240 timeout=480 password=old",
                               "mode=" + std::to_string(c.nUnlockMode) + " timeout=480 password=old"}));
        // The range is 42: the 40 packets of the settings list plus one each for the lock and the
        // unlock.
        EXPECT_EQ(lines, (VS{"OnCommunicationProgress:EVENT_SETRANGE:42", "OnCommunicationProgress:EVENT_DONE_ONE_PACKET:42",
                             "OnSetDetail"}));
        // The value 1 set before the command is back to 0 afterwards, so a second SetDetail would
        // not send the same request again.
        EXPECT_EQ(pRecord->GetPropertyValue("QDPC.00_0097.WifiAutoConnect").ToInt(-1), 0);
        EXPECT_FALSE(pRecord->GetPropertyValue("EncryptionMode").ToBool(false));
        // ToBool(false) gives false for a missing property too, so presence is checked apart. A
        // record that had EncryptionMode keeps it, switched off; a record without it must not gain
        // one.
        EXPECT_EQ(Has(pRecord, "EncryptionMode"), c.bEncrypted);
    }
    // A device-side lock time-out never wraps.
    Clear();
    // 6000 packets of 12000 ms make 72000 s, more than a 16-bit field holds. The time-out stops at
    // 65535; cut to 16 bits it would be 6464 s and the lock could end long before the settings are
    // sent. The fourth argument "Special" also takes the place of "SetDetail" in the list name.
    CTestModule::SetPacketCount("QDMDQDPC", "Special_Unicast", 6000);
    CCommandRecord* pLong = NewRecord();
    Finish(pLong->SetDetail(&m_Callback, nullptr, 7, "Special"));
    EXPECT_EQ(Lists(), (VS{"Exclusive_Unicast", "Special_Unicast", "Exclusive_Unicast"}));
    EXPECT_EQ(Locks().front(), "mode=240 timeout=65535 password=");
}

// Changes the password along with the settings and lets single steps fail. The order is lock,
// settings, secure settings, password, unlock; a failed step after the lock skips the remaining
// settings steps but not the unlock. The record takes the new password when the steps before the
// unlock have succeeded, and goes back to the old one if the unlock is refused.
TEST_F(Commands, SetDetailPasswordAndSecureSettings)
{
    struct SCase
    {
        const char* szName;
        bool bV1Sec;
        int nType;
        int nAuthType;
        std::set<std::string> failing;
        VS lists;
        const char* szEnd;
        const char* szPassword; // the record's password afterwards
        // The unlock has to carry the password the device holds at that moment. After a successful
        // change that is "new", after a refused step still "old". In the row where the unlock is
        // refused it goes out with "new", while the record ends with "old".
        const char* szUnlockPassword;
    };
    const SCase cases[] = {
        {"new password through the secure list", true, 0, 1, {},
         {"Exclusive_Unicast", "SetDetail_Unicast", "SetDetail_v1Sec_Unicast", "SetAdminPassword_v1Sec_Unicast",
          "Exclusive_Unicast"}, "OnSetDetail", "new", "new"},
        {"new password in the settings packet", false, 0, 1, {},
         {"Exclusive_Unicast", "SetDetail_Unicast", "Exclusive_Unicast"}, "OnSetDetail", "new", "new"},
        {"secure settings refused: no password sent", true, 0, 1, {"SetDetail_v1Sec_Unicast"},
         {"Exclusive_Unicast", "SetDetail_Unicast", "SetDetail_v1Sec_Unicast", "Exclusive_Unicast"},
         "OnSetDetailException:EQDTimeoutException", "old", "old"},
        {"password refused", true, 0, 1, {"SetAdminPassword_v1Sec_Unicast"},
         {"Exclusive_Unicast", "SetDetail_Unicast", "SetDetail_v1Sec_Unicast", "SetAdminPassword_v1Sec_Unicast",
          "Exclusive_Unicast"}, "OnSetDetailException:EQDTimeoutException", "old", "old"},
        {"settings refused: still unlocked once", false, 0, 0, {"SetDetail_Unicast"},
         {"Exclusive_Unicast", "SetDetail_Unicast", "Exclusive_Unicast"}, "OnSetDetailException:EQDTimeoutException",
         "old", "old"},
        {"unlock refused: old password back", false, 0, 0, {"Exclusive_Unicast#2"},
         {"Exclusive_Unicast", "SetDetail_Unicast", "Exclusive_Unicast"}, "OnSetDetailException:EQDTimeoutException",
         "old", "new"},
        {"batch record: no secure settings list", true, 1, 1, {},
         {"Exclusive_Unicast", "SetDetail_Unicast", "SetAdminPassword_v1Sec_Unicast", "Exclusive_Unicast"},
         "OnSetDetail", "new", "new"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        Clear();
        m_Failing = c.failing;
        CCommandRecord* pRecord = NewRecord(c.nType);
        pRecord->SetSecurity(c.bV1Sec, false);
        pRecord->SetPassword("old");
        // With 0 the property is left out altogether, so those rows cover a record whose device
        // never gave it.
        if (c.nAuthType != 0)
            Set(pRecord, "QDPC.00_0100.SupportPasswordAuthType", c.nAuthType);
        const VS lines = Finish(pRecord->SetDetail(&m_Callback, "new", 7, nullptr));
        EXPECT_EQ(Lists(), c.lists);
        EXPECT_EQ(lines.back(), c.szEnd);
        EXPECT_EQ(Ends(lines), 1u);
        EXPECT_EQ(Text(pRecord->GetPassword()), c.szPassword);
        EXPECT_EQ(Locks().back(), std::string("mode=1 timeout=0 password=") + c.szUnlockPassword);
    }
}

TEST_F(Commands, SetDetailAddressBookReportsOnce)
{
    // The address book through the device protocol fails; the settings still go, inside the lock,
    // and the first failure is reported once, after the unlock.
    m_Failing = {"Exec_SetContacts_Unicast"};
    CCommandRecord* pRecord = NewRecord();
    Set(pRecord, "MIB.kvHrAddrBookMngIntegrateSupport", 1);
    VS lines = Finish(pRecord->SetDetail(&m_Callback, nullptr, 7, nullptr));
    EXPECT_EQ(Lists(), (VS{"Exec_SetContacts_Unicast", "Exclusive_Unicast", "SetDetail_Unicast", "Exclusive_Unicast"}));
    EXPECT_EQ(lines.back(), "OnSetDetailException:EQDTimeoutException");
    EXPECT_EQ(Ends(lines), 1u);

    // A priority item changed by the dialog gives the setting requests 60000 ms.
    Clear();
    m_Failing.clear();
    CCommandRecord* pPriority = NewRecord();
    Set(pPriority, "QDPC.03_0163.Item", 1);
    Finish(pPriority->SetDetail(&m_Callback, nullptr, 7, nullptr));
    // The three requests are the lock, the settings and the unlock, in that order. The longer
    // time-out belongs to the settings request at index 1; the lock at index 0 keeps 6000. The
    // size has to be right before the indexes are used.
    ASSERT_EQ(m_Seen.size(), 3u);
    EXPECT_EQ(m_Seen[1].strList, "SetDetail_Unicast");
    EXPECT_EQ(m_Seen[1].strTimeout, "60000");
    EXPECT_EQ(m_Seen[0].strTimeout, "6000");
    EXPECT_TRUE(pPriority->IsUsePrioriTimeout());
}

// Checks the requests of Login. Missing security values are read first, then come the lock status,
// the lock, the secure login if it applies, and the release. Once the lock is taken it is released
// even when the secure login fails; when the lock itself is refused there is nothing to release,
// and no second Exclusive request goes out.
TEST_F(Commands, LoginTakesAndReleasesTheLock)
{
    m_Engine.Wrapper().SetTimeout(0, 12000);
    struct SCase
    {
        const char* szName;
        int nType;
        bool bSecurityKnown;
        int nAccessSupport;
        std::set<std::string> failing;
        VS lists;
        // The 12000 ms set above reach the device as 12 s. The release uses mode 0 with time-out 0
        // and the same password as the lock.
        VS locks;
        const char* szEnd;
    };
    const SCase cases[] = {
        {"plain login", 0, true, 1, {}, {"GetLockStatus_Unicast", "Exclusive_Unicast", "Exclusive_Unicast"},
         {"mode=240 timeout=12 password=pw", "mode=0 timeout=0 password=pw"}, "OnLogin:1"},
        {"security read first", 0, false, 2, {},
         {"GetSecRelativeInfo_Unicast", "GetLockStatus_Unicast", "Exclusive_Unicast", "Login_v1Sec_Unicast",
          "Exclusive_Unicast"},
         {"mode=240 timeout=12 password=pw", "mode=0 timeout=0 password=pw"}, "OnLogin:1"},
        {"batch record: no secure login", 1, true, 2, {},
         {"GetLockStatus_Unicast", "Exclusive_Unicast", "Exclusive_Unicast"},
         {"mode=240 timeout=12 password=pw", "mode=0 timeout=0 password=pw"}, "OnLogin:1"},
        {"secure login refused: released", 0, true, 2, {"Login_v1Sec_Unicast"},
         {"GetLockStatus_Unicast", "Exclusive_Unicast", "Login_v1Sec_Unicast", "Exclusive_Unicast"},
         {"mode=240 timeout=12 password=pw", "mode=0 timeout=0 password=pw"}, "OnLoginException:EQDTimeoutException"},
        {"lock refused", 0, true, 1, {"Exclusive_Unicast"}, {"GetLockStatus_Unicast", "Exclusive_Unicast"},
         {"mode=240 timeout=12 password=pw"}, "OnLoginException:EQDTimeoutException"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        Clear();
        m_Failing = c.failing;
        CCommandRecord* pRecord = NewRecord(c.nType);
        if (c.bSecurityKnown)
        {
            // With both values present the command skips GetSecRelativeInfo. The other branch
            // leaves them out, which forces that request.
            Set(pRecord, "MIB.kvsAdminNicPasswordFlag", 0);
            Set(pRecord, "MIB.kvsAdminMibAccessSupport", c.nAccessSupport);
            pRecord->SetSecurity(c.nAccessSupport > 1, false);
        }
        else
        {
            // The device's answer brings the security values.
            m_Extra["GetSecRelativeInfo_Unicast"] = [](CQDTarget* pTarget) {
                // The hook writes into the record while the command is running, so it holds the
                // target's lock until both values are set. The value 2 then makes the same command
                // go on to Login_v1Sec_Unicast.
                CQDTargetLock lock(pTarget);
                CQDProperty* pRoot = pTarget->GetRootProperty();
                pRoot->FindProperty("MIB.kvsAdminNicPasswordFlag", true)->SetInt(0);
                pRoot->FindProperty("MIB.kvsAdminMibAccessSupport", true)->SetInt(2);
            };
        }
        const VS lines = Finish(pRecord->Login("admin", "pw", &m_Callback));
        m_Extra.clear();
        EXPECT_EQ(Lists(), c.lists);
        EXPECT_EQ(Locks(), c.locks);
        // The whole list is compared, so the command may report its end and nothing else, not even
        // a progress line.
        EXPECT_EQ(lines, VS{c.szEnd});
    }
}

TEST_F(Commands, ChangePasswordReleasesWithTheNewPassword)
{
    m_Engine.Wrapper().SetTimeout(0, 30000);
    struct SCase
    {
        const char* szName;
        bool bEncrypted;
        std::set<std::string> failing;
        // The lock goes out with the old password and the release with the new one. If that
        // release is refused, the record returns to the old password and a second release is sent
        // with it, so the device is not left locked. "#2" fails the second Exclusive request
        // alone, and the third gets through.
        VS locks;
        const char* szEnd;
        const char* szPassword;
    };
    const SCase cases[] = {
        {"plain", false, {}, {"mode=240 timeout=30 password=old", "mode=0 timeout=0 password=new"},
         "OnChangePassword:1", "new"},
        {"enciphered", true, {}, {"mode=240 timeout=30 password=old", "mode=128 timeout=0 password=new"},
         "OnChangePassword:1", "new"},
        {"release refused: old password, released with it", false, {"Exclusive_Unicast#2"},
         {"mode=240 timeout=30 password=old", "mode=0 timeout=0 password=new", "mode=0 timeout=0 password=old"},
         "OnChangePasswordException:EQDTimeoutException", "old"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        Clear();
        CCommandRecord* pRecord = NewRecord();
        if (c.bEncrypted)
        {
            CQDVariant on;
            on.SetBool(true);
            pRecord->SetPropertyValue("EncryptionMode", on, true);
        }
        m_Failing = c.failing;
        const VS lines = Finish(pRecord->ChangePassword("old", "new", &m_Callback));
        EXPECT_EQ(Locks(), c.locks);
        EXPECT_EQ(lines, VS{c.szEnd});
        EXPECT_EQ(Text(pRecord->GetPassword()), c.szPassword);
    }
}

// Resets a fully filled record and checks what is left of it. The MAC address, the COM and
// ProbedUSB values and the password type survive, other device data goes, and nothing is added
// that was not there before. A refused reset must release the lock before it reports.
TEST_F(Commands, FactResetKeepsTheIdentity)
{
    // The two time-outs do different work: 45000 ms becomes the 45 s for which the device holds
    // the lock, and 27000 ms is how long the reset request itself may take.
    m_Engine.Wrapper().SetTimeout(7, 45000);
    m_Engine.Wrapper().SetTimeout(8, 27000);
    struct SCase
    {
        const char* szName;
        int nMode;
        // The reset is sent as a lock mode of its own, 254 for mode 1 and 253 for mode 2.
        int nResetMode;
        bool bRoute;
    };
    for (const SCase& c : {SCase{"mode 1", 1, 254, true}, SCase{"mode 2", 2, 253, false}})
    {
        SCOPED_TRACE(c.szName);
        Clear();
        CCommandRecord* pRecord = NewRecord();
        SetText(pRecord, "MACAddress", "02:00:00:00:00:01");
        Set(pRecord, "COM", 1);
        Set(pRecord, "ProbedUSB", 0);
        Set(pRecord, "QDPC.00_0100.SupportPasswordAuthType", 1);
        Set(pRecord, "QDPC.01_0010.IPAddress", 5);
        if (c.bRoute)
            Set(pRecord, "DefaultRoute", 0);
        const VS lines = Finish(pRecord->FactReset(&m_Callback, c.nMode, 3));
        EXPECT_EQ(Locks(), (VS{"mode=240 timeout=45 password=", "mode=" + std::to_string(c.nResetMode) + " timeout=45 password="}));
        EXPECT_EQ(m_Seen.back().strTimeout, "27000");
        // The range is 2, the lock and the reset request. A successful reset is not followed by a
        // release.
        EXPECT_EQ(lines, (VS{"OnCommunicationProgress:EVENT_SETRANGE:2", "OnCommunicationProgress:EVENT_DONE_ONE_PACKET:2",
                             "OnFactReset"}));
        EXPECT_EQ(Text(pRecord->GetPropertyValue("MACAddress").ToString("")), "02:00:00:00:00:01");
        EXPECT_EQ(pRecord->GetPropertyValue("COM").ToInt(-1), 1);
        EXPECT_EQ(pRecord->GetPropertyValue("ProbedUSB").ToInt(-1), 0);
        EXPECT_EQ(pRecord->GetPropertyValue("QDPC.00_0100.SupportPasswordAuthType").ToInt(-1), 1);
        // The whole 01_0010 branch has to go, while 00_0100 under the same QDPC node stays.
        // Removing or keeping QDPC as one piece would break one of the two checks.
        EXPECT_FALSE(Has(pRecord, "QDPC.01_0010"));
        EXPECT_FALSE(Has(pRecord, "Device"));
        EXPECT_FALSE(Has(pRecord, "ProbedCOM"));
        // The default of -2 tells a missing property from one that holds -1: without a route
        // before the reset, the record must have DefaultRoute set to -1 afterwards.
        EXPECT_EQ(pRecord->GetPropertyValue("DefaultRoute").ToInt(-2), c.bRoute ? 0 : -1);
    }
    // A refused reset releases the device, then reports.
    Clear();
    CCommandRecord* pRefused = NewRecord();
    m_Failing = {"Exclusive_Unicast#2"};
    const VS lines = Finish(pRefused->FactReset(&m_Callback, 1, 3));
    EXPECT_EQ(Locks(), (VS{"mode=240 timeout=45 password=", "mode=254 timeout=45 password=", "mode=0 timeout=0 password="}));
    EXPECT_EQ(lines.back(), "OnFactResetException:EQDTimeoutException");
    EXPECT_EQ(Ends(lines), 1u);
    // The release also puts the record's own LockMode back to 0, so the refused mode 254 does not
    // stay behind for a later command.
    EXPECT_EQ(pRefused->GetPropertyValue("QDPC.LockMode").ToInt(-1), 0);
}

// Runs the address book through the web client, first the export and then the import. The path,
// the address and the client are all checked before the first call to the client, so the rows that
// fail there expect an empty web log and no packet list. After a good export the rest of the
// contacts is asked from the device with the ExceptUserData list.
TEST_F(Commands, TheAddressBookOverTheWebServer)
{
    struct SCase
    {
        const char* szName;
        bool bFactory;
        const char* szURI;
        bool bAddress;
        int nResult;
        VS web;
        VS lists;
        const char* szEnd;
    };
    const SCase cases[] = {
        {"export", true, "/abook/export", true, 0,
         {"SetServer:192.0.2.7:443:pw:60000:ssl", "SetURI:/abook/export:", "Export"},
         {"Exec_GetContacts_ExceptUserData_Unicast"}, "OnRefreshData:Exec_GetContacts"},
        {"export fails", true, "/abook/export", true, 3,
         {"SetServer:192.0.2.7:443:pw:60000:ssl", "SetURI:/abook/export:", "Export"}, {},
         "OnRefreshDataException:Exec_GetContacts:EQDException"},
        {"no address", true, "/abook/export", false, 0, {}, {}, "OnRefreshDataException:Exec_GetContacts:EQDException"},
        {"no client", false, "/abook/export", true, 0, {}, {},
         "OnRefreshDataException:Exec_GetContacts:EQDUnsupportedException"},
        {"scheme", true, "https://elsewhere.invalid/x", true, 0, {}, {},
         "OnRefreshDataException:Exec_GetContacts:EQDInvalidParamException"},
        {"other host", true, "//elsewhere.invalid/x", true, 0, {}, {},
         "OnRefreshDataException:Exec_GetContacts:EQDInvalidParamException"},
        {"header injection", true, "/x\r\nHost: elsewhere", true, 0, {}, {},
         "OnRefreshDataException:Exec_GetContacts:EQDInvalidParamException"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        Clear();
        g_Web = SWebLog();
        // The result has to be set after the log is replaced, because a new SWebLog starts with 0.
        g_Web.nResult = c.nResult;
        // An empty factory stands for a program without a web client, and the command then ends
        // with EQDUnsupportedException.
        m_Engine.Wrapper().SetWebCfgClientFactory(c.bFactory ? QD_WEBCFG_CLIENT_FACTORY([] {
            return static_cast<IQDWebCfgClientIF*>(new CTestWebClient);
        })
                                                             : QD_WEBCFG_CLIENT_FACTORY());
        CCommandRecord* pRecord = NewRecord();
        pRecord->SetPassword("pw");
        SetText(pRecord, "MIB.kvHrAddrBookMngWebConfigExportURI", c.szURI);
        if (c.bAddress)
            SetText(pRecord, "IPAddress", "192.0.2.7");
        const VS lines = Finish(pRecord->RefreshData("Exec_GetContacts", &m_Callback));
        EXPECT_EQ(g_Web.calls, c.web);
        EXPECT_EQ(Lists(), c.lists);
        EXPECT_EQ(lines, VS{c.szEnd});
        // A result of 0 alone is not enough: the rows stopped before the first client call also
        // have 0, but nothing was exported for them.
        if (c.nResult == 0 && !c.web.empty())
        {
            EXPECT_EQ(Text(pRecord->GetPropertyValue("MIB.kvHrAbookEntry.1.Name").ToString("")), "From web");
        }
    }
    // Import: the address book goes to the web server before the lock; a refusal ends the command.
    m_Engine.Wrapper().SetWebCfgClientFactory([] { return static_cast<IQDWebCfgClientIF*>(new CTestWebClient); });
    for (int result : {0, 5})
    {
        SCOPED_TRACE(result);
        Clear();
        g_Web = SWebLog();
        g_Web.nResult = result;
        CCommandRecord* pRecord = NewRecord();
        // The same flag with no import path sends Exec_SetContacts_Unicast to the device, as in
        // SetDetailAddressBookReportsOnce. With the path set below, the web server takes the place
        // of that list.
        Set(pRecord, "MIB.kvHrAddrBookMngIntegrateSupport", 1);
        SetText(pRecord, "MIB.kvHrAddrBookMngWebConfigImportURI", "/abook/import");
        SetText(pRecord, "MIB.kvHrAbookEntry.1.Name", "To web");
        SetText(pRecord, "IPAddress", "192.0.2.8");
        const VS lines = Finish(pRecord->SetDetail(&m_Callback, nullptr, 7, nullptr));
        EXPECT_EQ(g_Web.calls, (VS{"SetServer:192.0.2.8:443::60000:ssl", "SetURI::/abook/import", "Import:To web"}));
        if (result == 0)
        {
            EXPECT_EQ(Lists(), (VS{"Exclusive_Unicast", "SetDetail_Unicast", "Exclusive_Unicast"}));
            EXPECT_EQ(lines.back(), "OnSetDetail");
        }
        else
        {
            // A refusal by the web server stops the command before the lock, so no settings are
            // sent. This differs from a failed Exec_SetContacts list, after which the settings
            // still go.
            EXPECT_TRUE(Lists().empty());
            EXPECT_EQ(lines.back(), "OnSetDetailException:EQDException");
        }
        EXPECT_EQ(Ends(lines), 1u);
    }
}

// Checks the rule for a path the device may name: it starts with a single slash, holds no double
// slash anywhere and no control character, and is at most 1024 characters long. The two length
// rows sit on both sides of that limit: 1 + 1023 characters pass, 1 + 1024 do not.
TEST(WebCfgPath, OnlyAPathOnTheDevicesOwnServer)
{
    struct SCase
    {
        const char* szName;
        std::string strPath;
        bool bAccepted;
    };
    const SCase cases[] = {
        {"absolute path", "/abook/export.cgi?x=1", true},
        {"root", "/", true},
        {"empty", "", false},
        {"relative", "abook", false},
        {"scheme", "http://host/abook", false},
        {"other host", "//host/abook", false},
        {"inner double slash", "/a//b", false},
        {"carriage return", "/a\rb", false},
        {"line feed", "/a\nb", false},
        {"tab", "/a\tb", false},
        {"delete", "/a\x7f", false},
        {"longest", "/" + std::string(1023, 'a'), true},
        {"too long", "/" + std::string(1024, 'a'), false},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(QDIsWebCfgPath(CQDString(c.strPath.c_str())), c.bAccepted) << c.szName;
}
