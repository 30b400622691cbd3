// devices tests
// ProbeInstanceTest: the search's filter and merge by MAC address, its reports and the queue of
// list-information commands, with replies handed to the probe instance as the engine would and
// records whose list-information command the test controls.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "QDCallbackInfo.h"
#include "QDCMNIFInfo.h"
#include "QDCMProbeInstance.h"
#include "QDMACKey.h"
#include "QDModuleInstance.h"
#include "QDProperty.h"
#include "QDTargetList.h"
#include "QDTargetLock.h"
#include "support/DeviceTestSupport.h"

namespace
{
// No test names this instance: replies go in through Deliver and the list-information command is
// replaced in CGateRecord, so the mapping only has to give the engine something to load.
const char* const kMapping = R"(<ModuleMapping><Instance name="Unused" module="QDMDQDPC"/></ModuleMapping>)";

// The list-information commands of the records: each waits at the gate (when closed), then
// ends as the mode says.
struct SGate
{
    // Guards the plain fields of the gate, which the command threads and the test thread share.
    // nLive is atomic instead, because records are also created and destroyed on the reply threads
    // of the concurrency test, where this lock is not taken.
    std::mutex sync;
    std::condition_variable changed;
    // While true, commands pass without using up a release.
    bool bOpen = true;
    int nRunning = 0;
    // High-water mark of nRunning, taken as each command arrives; it shows whether the search's
    // limit on parallel commands held at every moment, not just when a test looked.
    int nMaxRunning = 0;
    // Tickets for a closed gate: each lets one command through, and one that finds no command
    // waiting stays for the next to arrive.
    int nReleases = 0;
    // 0: completion 1, 1: completion 22, 2: no completion, 3: the start is refused, 4: the
    // command throws.
    int nMode = 0;
    // MAC texts in the order the commands began, in the notation of the record; refused starts are
    // noted too.
    std::vector<std::string> starts;
    // Records in existence. The fixture does not reset it, so tests compare it with a value taken
    // at their own start.
    std::atomic<int> nLive{0};
};
SGate g_Gate;

// Run once by the next record that is stopped, before it stops.
std::function<void()> g_OnStop;

// Only the body of the command is replaced. Outside mode 3 GetListInfo still goes through
// CQDCMNIFInfo, so the tests run the real start, completion and stop of a command.
class CGateRecord : public CQDCMNIFInfo
{
public:
    CGateRecord() { ++g_Gate.nLive; }
    ~CGateRecord() override { --g_Gate.nLive; }
    void Stop() override
    {
        // The hook is taken out of g_OnStop before it runs, so it runs once even if it leads to
        // another Stop, and the lambda with its references to test locals does not stay behind.
        if (std::function<void()> onStop = std::exchange(g_OnStop, nullptr))
            onStop();
        CQDCMNIFInfo::Stop();
    }
    bool GetListInfo(IQDCMCallbackIF* pCallback) override
    {
        {
            std::lock_guard<std::mutex> lock(g_Gate.sync);
            // A refusal has to come from GetListInfo itself, on the caller's side, before any
            // command exists; throwing in execGetListInfoQDPC is the different case of mode 4.
            if (g_Gate.nMode == 3)
            {
                // Noted before the throw, so a test can count refused starts just like real ones.
                g_Gate.starts.push_back(Text(GetPropertyValue("MACAddress").ToString("")));
                throw new EQDTimeoutException("test", "test", 0);
            }
        }
        return CQDCMNIFInfo::GetListInfo(pCallback);
    }
    // Returns true only in mode 0. Modes 1 and 2 both return false and differ in whether a
    // completion was posted before that.
    bool execGetListInfoQDPC(bool bPost, bool) override
    {
        std::unique_lock<std::mutex> lock(g_Gate.sync);
        g_Gate.starts.push_back(Text(GetPropertyValue("MACAddress").ToString("")));
        // The increment is inside the max, so the arriving command is counted in the high-water
        // mark as well.
        g_Gate.nMaxRunning = std::max(g_Gate.nMaxRunning, ++g_Gate.nRunning);
        while (!g_Gate.bOpen && g_Gate.nReleases == 0)
        {
            // Only Open and ReleaseOne notify this condition; a stop does not. The wait is
            // therefore cut into steps of 1 ms with the stop flag tested after each, or a stopped
            // command would stay at a closed gate.
            g_Gate.changed.wait_for(lock, std::chrono::milliseconds(1));
            if (CQDThread::IsStop())
            {
                // A stopped command leaves the count but takes no release and posts no completion,
                // which makes it an end the search must notice by other means.
                --g_Gate.nRunning;
                return false;
            }
        }
        // A release is used up only at a closed gate; an open one leaves the count as it is.
        if (!g_Gate.bOpen)
            --g_Gate.nReleases;
        --g_Gate.nRunning;
        // The mode is copied under the lock because tests change it between replies. The lock is
        // then dropped so that neither the posting nor the throw happens while other commands need
        // the gate.
        const int mode = g_Gate.nMode;
        lock.unlock();
        if (mode == 4)
            throw new EQDTimeoutException("test", "test", 0);
        // Mode 2 matches neither branch, so the command ends silently. With bPost false no mode
        // posts anything.
        if (mode == 0 && bPost)
            PostCompletion(QD_NIF_DONE_GET_LIST_INFO, nullptr);
        else if (mode == 1 && bPost)
            PostCompletion(QD_NIF_NOT_SUPPORTED, nullptr);
        return mode == 0;
    }
};

// A plain function, as the engine takes a pointer to it; this is why the gate it serves is a
// global and not a member of the fixture.
CQDTarget* NewGateRecord(CQDCMApi*) { return new CGateRecord; }

// Opens two inherited members to the tests, so that a directed address or another callback can be
// put in without running a real search.
class CTestProbe : public CQDCMProbeInstance
{
public:
    // Keyed by the full instance path, for example Probe.QDPC_for_UDP_Directed_2, which must match
    // the path given to Deliver.
    void SetAddress(const char* path, const char* address) { m_LDBCAddressInfoMap[CQDString(path)] = CQDString(address); }
    // Only the pointer is replaced. A test that passes a local callback puts m_Callback back
    // before the local goes out of scope, since TearDown still works with the probe.
    void SetCallback(IQDCMCallbackIF* pCallback) { m_pCallbackIF = pCallback; }
};

// NewReply lists a record, Deliver passes it to OnProbe on the calling thread, and whatever the
// list-information commands post is handled when the engine is pumped. A report that needs no
// command can thus be checked right after Deliver; one that follows a command needs PumpUntil.
class ProbeInstance : public ::testing::Test
{
protected:
    ProbeInstance()
        : m_Engine({"QDMDQDPC"}, kMapping, &NewGateRecord)
    {
        // The gate is shared by all tests of the file, so the settings of the previous one are
        // cleared here. nLive stays, as it follows objects that really exist.
        std::lock_guard<std::mutex> lock(g_Gate.sync);
        g_Gate.bOpen = true;
        g_Gate.nRunning = g_Gate.nMaxRunning = g_Gate.nReleases = g_Gate.nMode = 0;
        g_Gate.starts.clear();
    }
    void SetUp() override
    {
        m_Probe.Inisialize(&m_Engine.Wrapper(), &m_Callback);
        m_Instance.SetTarget(nullptr);
    }
    void TearDown() override
    {
        // Opened first, so commands still waiting at a gate the test closed can run to their end
        // while the search is terminated.
        Open();
        m_Probe.Terminate();
        // Pumped while the probe and the callback still exist, so that anything still posted meets
        // live objects.
        m_Engine.Pump(0);
    }
    // A new record of the search holding the reply's properties, as the protocol module makes it.
    CQDCMNIFInfo* NewReply(const std::string& mac)
    {
        auto* pRecord = static_cast<CQDCMNIFInfo*>(m_Engine.Wrapper().GetApi()->NewTarget());
        // An empty mac leaves the property out altogether, which is not the same input as a
        // MACAddress holding an empty text; the drop test covers both.
        if (!mac.empty())
            pRecord->GetRootProperty()->FindProperty("MACAddress", true)->SetString(CQDString(mac.c_str()));
        // The record is in the search's list before the search judges it. Dropping a reply
        // therefore means taking it off the list as well as destroying it, and the tests check
        // both counts.
        m_Probe.GetTargetList()->Add(pRecord);
        return pRecord;
    }
    // Hands a reply of the protocol instance path to the search.
    void Deliver(CQDCMNIFInfo* pReply, const char* path)
    {
        // Only the path is set, so here the route is read from it. The last test shows that an
        // instance name, when there is one, decides instead.
        CQDCallbackInfo info;
        info.SetInstancePath(path);
        m_Probe.OnProbe(nullptr, &m_Instance, pReply, &info);
    }
    // Finds a record by address whatever the notation: 02:00:00:00:00:01 and 020000000001 both
    // become 020000000001 before they are compared. The pointer still belongs to the list and ends
    // with the record; an address that is not listed gives null.
    CQDCMNIFInfo* Listed(const std::string& mac)
    {
        for (CQDTargetIterator it = m_Probe.GetTargetList()->Begin(); !it.IsEnd(); it.Next())
        {
            auto* pRecord = dynamic_cast<CQDCMNIFInfo*>(it.Get());
            if (pRecord != nullptr &&
                Text(QDNormalizeMACKey(pRecord->GetPropertyValue("MACAddress").ToString(""))) ==
                    Text(QDNormalizeMACKey(CQDString(mac.c_str()))))
                return pRecord;
        }
        return nullptr;
    }
    void Close()
    {
        std::lock_guard<std::mutex> lock(g_Gate.sync);
        // Releases left over from before stay valid, so a closed gate holds commands back only
        // while nReleases is 0.
        g_Gate.bOpen = false;
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(g_Gate.sync);
        g_Gate.bOpen = true;
        g_Gate.changed.notify_all();
    }
    // Wakes every waiter, but the first to get the lock takes the ticket and the others find zero
    // and wait on. Which command goes through is not determined.
    void ReleaseOne()
    {
        std::lock_guard<std::mutex> lock(g_Gate.sync);
        ++g_Gate.nReleases;
        g_Gate.changed.notify_all();
    }
    int Running()
    {
        std::lock_guard<std::mutex> lock(g_Gate.sync);
        return g_Gate.nRunning;
    }
    // Waits for commands that have arrived at the gate, which can lag behind the search's own
    // running count because a command's thread has to get there first. It gives up after 5000
    // steps of at least 1 ms and tests once more, so a count reached in the last step is still
    // accepted.
    bool WaitRunning(int count)
    {
        for (int i = 0; i < 5000 && Running() != count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return Running() == count;
    }

    // Declared first, so it is built before the probe that uses its wrapper and destroyed after
    // it.
    CStartedWrapper m_Engine;
    CTestProbe m_Probe;
    CRecordingCallback m_Callback;
    CQDModuleInstance m_Instance;
};
} // namespace

// Twelve hexadecimal digits, bare or in pairs separated by colons or hyphens, become twelve
// upper-case digits. Any other text comes back unchanged: neither ten digits with colons nor
// fourteen bare ones are shortened, padded or changed in case, so such a text matches only itself.
TEST(MACKey, OneFormForEveryMACText)
{
    struct SCase
    {
        const char* szIn;
        const char* szOut;
    };
    for (const SCase& c : {SCase{"02:00:00:0a:0b:0c", "0200000A0B0C"}, SCase{"02-00-00-0A-0B-0C", "0200000A0B0C"},
                           SCase{"0200000a0b0c", "0200000A0B0C"}, SCase{"02:00:00:0a:0b", "02:00:00:0a:0b"},
                           SCase{"not a mac", "not a mac"}, SCase{"0200000A0B0C0D", "0200000A0B0C0D"}, SCase{"", ""}})
        EXPECT_EQ(Text(QDNormalizeMACKey(CQDString(c.szIn))), c.szOut) << c.szIn;
}

// The path is compared as a whole and with its case. The longer Probe.QDPC_for_UDP_Subnet gives 4
// and not the 6 of Probe.QDPC_for_UDP, the lower-case spelling gives 0, and a directed suffix
// counts only within its range: 3 is accepted, 6 is not.
TEST(ProbeTypes, InstancePathsClassifyWhole)
{
    struct SCase
    {
        const char* szPath;
        int nType;
    };
    for (const SCase& c : {SCase{"Probe.SLP_for_Subnet1dot1", 1}, SCase{"Probe.QDPC_for_UDP", 6},
                           SCase{"Probe.SNMP_for_UDP", 3}, SCase{"Probe.QDPC_for_UDP_Subnet", 4},
                           SCase{"Probe.SNMP_for_UDP_Subnet", 2}, SCase{"Probe.QDPC_for_UDP_Directed_3", 5},
                           SCase{"Probe.QDPC_for_UDP_Unicast", 7}, SCase{"Probe.QDPC_for_USB", 8},
                           SCase{"Probe.QDPC_for_BSUSB", 9}, SCase{"Probe.QDPC_for_BSCOM", 10},
                           SCase{"probe.qdpc_for_udp", 0}, SCase{"Probe.QDPC_for_UDP_Directed_6", 0}, SCase{"", 0}})
        EXPECT_EQ(CQDCMProbeInstance::ClassifyInstancePath(CQDString(c.szPath), nullptr), c.nType) << c.szPath;
}

TEST_F(ProbeInstance, RepliesOfOneInterfaceMergeByMACAddress)
{
    // With the list information off, a network reply is reported inside Deliver, so the lines can
    // be compared at once without pumping.
    m_Probe.SetProbeWithGetListInfo(false);
    // Taken before the first reply, so live + 1 below means that one record is left of all those
    // delivered.
    const int live = g_Gate.nLive;
    Deliver(NewReply("02:00:00:00:00:01"), "Probe.QDPC_for_UDP");
    ASSERT_NE(Listed("020000000001"), nullptr);
    EXPECT_EQ(m_Callback.Lines(), std::vector<std::string>{"OnProbe:0"});
    // The same interface by SNMP broadcast: the LAN already answered; dropped and destroyed. The
    // record keeps its own values and takes only what it lacks (the protocol state an SNMP or
    // SLP answer may carry where the first one did not).
    m_Callback.Clear();
    // Both records get a QDPCVersion, 53 here and 49 in the reply, while only the reply has an
    // EncryptionMode. After the merge 53 must remain and the 1 must have been added.
    Listed("020000000001")->GetRootProperty()->FindProperty("QDPCVersion", true)->SetByte(53);
    CQDCMNIFInfo* pSNMP = NewReply("02-00-00-00-00-01");
    pSNMP->GetRootProperty()->FindProperty("QDPCVersion", true)->SetByte(49);
    pSNMP->GetRootProperty()->FindProperty("EncryptionMode", true)->SetByte(1);
    Deliver(pSNMP, "Probe.SNMP_for_UDP");
    EXPECT_TRUE(m_Callback.Lines().empty());
    // Reads one more, not two: the SNMP record is already destroyed when Deliver returns, so pSNMP
    // must not be used from here on.
    EXPECT_EQ(g_Gate.nLive, live + 1);
    EXPECT_EQ(Listed("020000000001")->GetPropertyValue("QDPCVersion").ToInt(-1), 53);
    EXPECT_EQ(Listed("020000000001")->GetPropertyValue("EncryptionMode").ToInt(-1), 1);
    EXPECT_EQ(Listed("020000000001")->GetPropertyValue("MACAddress").ToString(""), CQDString("02:00:00:00:00:01"));
    // A unicast reply for it: merged and reported as an update, probe type 7. Its MAC text in
    // another notation leaves the listed one.
    Deliver(NewReply("020000000001"), "Probe.QDPC_for_UDP_Unicast");
    EXPECT_EQ(m_Callback.Lines(), std::vector<std::string>{"OnProbe:1"});
    CQDCMNIFInfo* pListed = Listed("020000000001");
    EXPECT_EQ(pListed->GetPropertyValue("MACAddress").ToString(""), CQDString("02:00:00:00:00:01"));
    EXPECT_EQ(pListed->GetProbeType(), QD_PROBE_TYPE_UNICAST);
    EXPECT_TRUE(pListed->IsProbedByUnicastModule());
    // The fallback -9 is no route value, so a property that is not there cannot pass for route 0.
    EXPECT_EQ(pListed->GetPropertyValue("DefaultRoute").ToInt(-9), 0);
    EXPECT_EQ(g_Gate.nLive, live + 1);
    // The map by MAC address and the target list are separate containers; a merge that cleaned up
    // only one of them would show here.
    EXPECT_EQ(m_Probe.GetRecordCount(), 1);
    EXPECT_EQ(m_Probe.GetTargetList()->GetCount(), 1);
}

TEST_F(ProbeInstance, RepliesThatAreDroppedDestroyTheirRecord)
{
    m_Probe.SetProbeWithGetListInfo(false);
    // Taken before the one record that stays, so each case must bring the count back to live + 1.
    const int live = g_Gate.nLive;
    struct SCase
    {
        const char* szName;
        std::function<void()> deliver;
    };
    Deliver(NewReply("02:00:00:00:00:02"), "Probe.QDPC_for_UDP");
    // This record serves the edit mode case: a unicast reply would otherwise merge into it and be
    // reported as OnProbe:1, but a record being edited must not change underneath its user.
    Listed("020000000002")->SetEditMode(true);
    m_Callback.Clear();
    const SCase cases[] = {
        {"no MACAddress", [&] { Deliver(NewReply(""), "Probe.QDPC_for_UDP"); }},
        {"empty MACAddress",
         [&] {
             CQDCMNIFInfo* p = NewReply("");
             p->GetRootProperty()->FindProperty("MACAddress", true)->SetString(CQDString(""));
             Deliver(p, "Probe.QDPC_for_UDP");
         }},
        {"protocol bits",
         [&] {
             CQDCMNIFInfo* p = NewReply("02:00:00:00:00:03");
             // The bit 0x20 is set both here and in NICEnableProtocol, and the reply comes by a
             // QDPC route. The SLP reply and the unknown path further down carry the same bit and
             // are kept, so the route matters as well as the bits.
             p->GetRootProperty()->FindProperty("NICProtocol", true)->SetUInt(0x21);
             p->GetRootProperty()->FindProperty("NICEnableProtocol", true)->SetUInt(0x20);
             Deliver(p, "Probe.QDPC_for_UDP");
         }},
        {"edit mode", [&] { Deliver(NewReply("02:00:00:00:00:02"), "Probe.QDPC_for_UDP_Unicast"); }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        c.deliver();
        // Counted after each case, so a record leaked by one of them is traced to its name.
        EXPECT_EQ(g_Gate.nLive, live + 1);
        EXPECT_TRUE(m_Callback.Lines().empty());
    }
    // An SLP reply with the same protocol bits stays.
    CQDCMNIFInfo* pSLP = NewReply("02:00:00:00:00:04");
    pSLP->GetRootProperty()->FindProperty("NICProtocol", true)->SetUInt(0x20);
    pSLP->GetRootProperty()->FindProperty("NICEnableProtocol", true)->SetUInt(0x20);
    Deliver(pSLP, "Probe.SLP");
    EXPECT_EQ(m_Callback.Lines(), std::vector<std::string>{"OnProbe:0"});
    // An unknown path: probe type 0, no protocol-bit test, still merged by MAC address (into a
    // record that has not answered on the LAN yet).
    Deliver(NewReply("02:00:00:00:00:0a"), "Probe.QDPC_for_BSUSB");
    // Two reports are awaited because the SLP line has not been cleared. The bulk USB reply reads
    // its list information even with the option off, so its report arrives only by pumping.
    ASSERT_TRUE(m_Engine.PumpUntil([&] { return m_Callback.Count() >= 2; }));
    m_Callback.Clear();
    CQDCMNIFInfo* pUnknown = NewReply("02:00:00:00:00:0a");
    pUnknown->GetRootProperty()->FindProperty("NICProtocol", true)->SetUInt(0x20);
    pUnknown->GetRootProperty()->FindProperty("NICEnableProtocol", true)->SetUInt(0x20);
    Deliver(pUnknown, "Probe.Other");
    EXPECT_EQ(m_Callback.Lines(), std::vector<std::string>{"OnProbe:1"});
    // The latest reply sets the probe type even when its path is unknown, while the default route
    // of 1 that the bulk USB reply gave is left alone.
    EXPECT_EQ(Listed("02000000000A")->GetProbeType(), QD_PROBE_TYPE_NONE);
    EXPECT_EQ(Listed("02000000000A")->GetPropertyValue("DefaultRoute").ToInt(-9), 1);
}

// A local connection outranks the LAN as default route: the value goes from 0 to 1 for bulk USB
// and to 2 for BSCOM. The record must then be read again over the new connection, although the
// list information is switched off for the search.
TEST_F(ProbeInstance, LANThenBulkUSBMergesAndFetchesTheListInformationAgain)
{
    m_Probe.SetProbeWithGetListInfo(false);
    Deliver(NewReply("02:00:00:00:00:05"), "Probe.QDPC_for_UDP");
    m_Callback.Clear();
    Deliver(NewReply("02:00:00:00:00:05"), "Probe.QDPC_for_BSUSB");
    CQDCMNIFInfo* pListed = Listed("020000000005");
    EXPECT_EQ(pListed->GetPropertyValue("DefaultRoute").ToInt(-9), 1);
    EXPECT_TRUE(pListed->IsLocalNIF());
    EXPECT_EQ(pListed->GetProbeType(), QD_PROBE_TYPE_BSUSB);
    ASSERT_TRUE(m_Engine.PumpUntil([&] { return m_Callback.Count() >= 1; }));
    // A single start: the LAN reply read nothing, and the merge led to exactly one command, with
    // the MAC text of the listed record.
    EXPECT_EQ(g_Gate.starts, std::vector<std::string>{"02:00:00:00:00:05"});
    // The report waits for the read and carries 0, as for a newly found device, although the
    // record was already listed and reported.
    EXPECT_EQ(m_Callback.Lines(), std::vector<std::string>{"OnProbe:0"});
    // With "UnicastFlag" true on the merged record it is reported as an update instead.
    m_Callback.Clear();
    Deliver(NewReply("02:00:00:00:00:06"), "Probe.QDPC_for_UDP");
    // The flag is set on the listed record, not on the reply, because the listed one is what the
    // merge looks at.
    Listed("020000000006")->GetRootProperty()->FindProperty("UnicastFlag", true)->SetBool(true);
    m_Callback.Clear();
    Deliver(NewReply("02:00:00:00:00:06"), "Probe.QDPC_for_BSCOM");
    // Checked without pumping: this report is made inside Deliver and not after a command.
    EXPECT_EQ(m_Callback.Lines(), std::vector<std::string>{"OnProbe:1"});
    EXPECT_EQ(Listed("020000000006")->GetPropertyValue("DefaultRoute").ToInt(-9), 2);
}

TEST_F(ProbeInstance, SLPThenDirectedBroadcastTakesTheDirectedAddress)
{
    m_Probe.SetProbeWithGetListInfo(false);
    // Filled in by hand, in place of the address a real search would have stored for this route;
    // the record must receive this very text as LDBCAddress.
    m_Probe.SetAddress("Probe.QDPC_for_UDP_Directed_2", "10.2.255.255");
    Deliver(NewReply("02:00:00:00:00:07"), "Probe.SLP");
    m_Callback.Clear();
    CQDCMNIFInfo* pSecond = NewReply("02:00:00:00:00:07");
    // A property of no meaning to the search, there to show that this merge does not copy the
    // reply wholesale.
    pSecond->GetRootProperty()->FindProperty("Extra", true)->SetInt(1);
    Deliver(pSecond, "Probe.QDPC_for_UDP_Directed_2");
    CQDCMNIFInfo* pListed = Listed("020000000007");
    EXPECT_EQ(pListed->GetProbeType(), QD_PROBE_TYPE_DIRECTED);
    EXPECT_EQ(Text(pListed->GetPropertyValue("LDBCAddress").ToString("")), "10.2.255.255");
    EXPECT_TRUE(pListed->IsLocalNetworkDBCEnable());
    EXPECT_EQ(pListed->FindProperty("Extra", false), nullptr);
    // The directed reply changes the listed record without a report, unlike a unicast or a bulk
    // USB reply.
    EXPECT_TRUE(m_Callback.Lines().empty());
    // A new record found by directed broadcast gets its address as well.
    Deliver(NewReply("02:00:00:00:00:08"), "Probe.QDPC_for_UDP_Directed_2");
    EXPECT_EQ(Text(Listed("020000000008")->GetPropertyValue("LDBCAddress").ToString("")), "10.2.255.255");
}

TEST_F(ProbeInstance, ListInformationReportsFirstFalseThenTrue)
{
    Deliver(NewReply("02:00:00:00:00:09"), "Probe.QDPC_for_UDP");
    // The list information is on here, so Deliver only starts the command; the report is made once
    // its completion has been pumped.
    ASSERT_TRUE(m_Engine.PumpUntil([&] { return m_Callback.Count() >= 1; }));
    EXPECT_EQ(m_Callback.Lines(), std::vector<std::string>{"OnProbe:0"});
    m_Callback.Clear();
    CQDCMNIFInfo* pListed = Listed("020000000009");
    // Started directly on the record, past the search's queue, with the probe as callback. The
    // completion must be reported as a repeat, and the running count must end at 0 rather than be
    // lowered for a place that was not taken.
    pListed->GetListInfo(&m_Probe);
    ASSERT_TRUE(m_Engine.PumpUntil([&] { return m_Callback.Count() >= 1; }));
    EXPECT_EQ(m_Callback.Lines(), std::vector<std::string>{"OnProbe:1"});
    EXPECT_EQ(m_Probe.GetRunningGetListInfo(), 0);
    // A record no longer listed reports nothing.
    m_Callback.Clear();
    // Made by the engine but not added to the target list, so OnGetListInfo gets a record the
    // search does not hold.
    CQDCMNIFInfo* pOther = static_cast<CQDCMNIFInfo*>(m_Engine.Wrapper().GetApi()->NewTarget());
    m_Probe.OnGetListInfo(pOther);
    EXPECT_TRUE(m_Callback.Lines().empty());
    // No list owns this record, so the test has to destroy it.
    pOther->Destroy(false);
}

TEST_F(ProbeInstance, AHundredAtOnceTheRestOldestFirst)
{
    // Closed before the first reply, so no command can finish while the 150 replies come in and
    // the split into 100 running and 50 waiting is exact.
    Close();
    for (int i = 0; i < 150; ++i)
    {
        char mac[32];
        snprintf(mac, sizeof(mac), "02:00:00:00:%02x:%02x", i / 256, i % 256);
        Deliver(NewReply(mac), "Probe.QDPC_for_UDP");
    }
    // Waiting for the gate first makes sure that all hundred threads have arrived; the two counts
    // below are the search's own.
    ASSERT_TRUE(WaitRunning(100));
    EXPECT_EQ(m_Probe.GetRunningGetListInfo(), 100);
    EXPECT_EQ(m_Probe.GetQueuedGetListInfo(), 50);
    // Each round ends one command, and the place it frees goes to one waiting record. After round
    // 49 (done is 49) the last of the 50 has started and 100 are still running; after the next
    // round 99 are, which is what the min below works out.
    for (int done = 0; done < 150; ++done)
    {
        ReleaseOne();
        ASSERT_TRUE(m_Engine.PumpUntil([&] { return m_Callback.Count() >= static_cast<size_t>(done + 1); }));
        EXPECT_LE(m_Probe.GetRunningGetListInfo(), 100);
        // The next waiting record has started before the next release.
        ASSERT_TRUE(WaitRunning(std::min(100, 150 - (done + 1))));
    }
    EXPECT_EQ(g_Gate.nMaxRunning, 100);
    EXPECT_EQ(m_Probe.GetRunningGetListInfo(), 0);
    EXPECT_EQ(m_Probe.GetQueuedGetListInfo(), 0);
    std::lock_guard<std::mutex> lock(g_Gate.sync);
    ASSERT_EQ(g_Gate.starts.size(), 150u);
    // The waiting records started in the order they arrived.
    for (int i = 100; i < 150; ++i)
    {
        char mac[32];
        snprintf(mac, sizeof(mac), "02:00:00:00:%02x:%02x", i / 256, i % 256);
        EXPECT_EQ(g_Gate.starts[i], mac);
    }
}

// 150 replies are 50 more than may run at once, so the last ones start only if commands that end
// without a normal completion give their places back. A single way of ending that kept its place
// would leave the queue standing and PumpUntil would fail.
TEST_F(ProbeInstance, UnsupportedAndStoppedCommandsGiveTheirPlaceBack)
{
    struct SCase
    {
        const char* szName;
        int nMode;
    };
    for (const SCase& c :
         {SCase{"removed (22)", 1}, SCase{"ended without a completion", 2}, SCase{"start refused", 3}})
    {
        m_Callback.Clear();
        SCOPED_TRACE(c.szName);
        {
            std::lock_guard<std::mutex> lock(g_Gate.sync);
            g_Gate.nMode = c.nMode;
            g_Gate.starts.clear();
        }
        for (int i = 0; i < 150; ++i)
        {
            char mac[32];
            // The mode is the third byte, so the cases share no address: mode 2 with i = 149 gives
            // 02:00:02:00:00:95. Otherwise the replies of a later case would merge into records of
            // an earlier one.
            snprintf(mac, sizeof(mac), "02:00:%02x:00:%02x:%02x", c.nMode, i / 256, i % 256);
            Deliver(NewReply(mac), "Probe.QDPC_for_UDP");
        }
        // Both conditions are needed: the running count may be 0 before the first start, and all
        // 150 may have started while some are still running.
        ASSERT_TRUE(m_Engine.PumpUntil([&] {
            std::lock_guard<std::mutex> lock(g_Gate.sync);
            return g_Gate.starts.size() == 150u && m_Probe.GetRunningGetListInfo() == 0;
        }));
        EXPECT_EQ(m_Probe.GetQueuedGetListInfo(), 0);
        // A refused start is reported with its record.
        if (c.nMode == 3)
        {
            EXPECT_EQ(m_Callback.Lines(), std::vector<std::string>(150, "OnProbeException:EQDTimeoutException"));
        }
    }
    // Every removed record is gone from the map and the list; the others stay.
    m_Engine.Pump(20);
    // Of the 450 records the 150 of mode 1 are removed, as their device does not support the
    // request. Those of modes 2 and 3 stay, 150 each.
    EXPECT_EQ(m_Probe.GetRecordCount(), 300);
    EXPECT_EQ(m_Probe.GetTargetList()->GetCount(), 300);
    // Stopping every record frees their places as well.
    {
        std::lock_guard<std::mutex> lock(g_Gate.sync);
        // With mode 0 the command would complete normally if it were let through; the closed gate
        // holds it, so the stop is what ends it.
        g_Gate.nMode = 0;
    }
    Close();
    Deliver(NewReply("02:00:09:00:00:01"), "Probe.QDPC_for_UDP");
    ASSERT_TRUE(WaitRunning(1));
    EXPECT_EQ(m_Probe.GetRunningGetListInfo(), 1);
    m_Probe.StopAllNIFInfo();
    m_Engine.Pump(20);
    // The stopped command posted no completion, so the place must have been given back by the stop
    // itself or by the end of the command.
    EXPECT_EQ(m_Probe.GetRunningGetListInfo(), 0);
}

TEST_F(ProbeInstance, ARecordWhoseReadFailedIsReadAgainAtItsNextReplyAndThenReported)
{
    struct SCase
    {
        const char* szName;
        int nMode;
        std::vector<std::string> failureLines;
    };
    // A command that ends silently yields no line, one that throws yields its exception; either
    // way the record must count as unread.
    const std::vector<SCase> cases = {{"ended without a completion", 2, {}},
                                      {"the command threw", 4, {"OnProbeException:EQDTimeoutException"}}};
    for (size_t i = 0; i < cases.size(); ++i)
    {
        const SCase& c = cases[i];
        SCOPED_TRACE(c.szName);
        m_Callback.Clear();
        // The index is appended as one digit, so this holds for up to ten cases.
        const std::string mac = "02:00:00:0a:00:0" + std::to_string(i);
        {
            std::lock_guard<std::mutex> lock(g_Gate.sync);
            g_Gate.nMode = c.nMode;
            g_Gate.starts.clear();
        }
        Deliver(NewReply(mac), "Probe.QDPC_for_UDP");
        // The place can be free before the exception has been reported, so the lines are awaited
        // too. For the silent case the required number is 0 and that part is met at once.
        ASSERT_TRUE(m_Engine.PumpUntil([&] {
            std::lock_guard<std::mutex> lock(g_Gate.sync);
            return g_Gate.starts.size() == 1u && m_Probe.GetRunningGetListInfo() == 0 &&
                   m_Callback.Count() >= c.failureLines.size();
        }));
        EXPECT_EQ(m_Callback.Lines(), c.failureLines);
        m_Callback.Clear();
        // The device answers the search again (a route whose replies merge): its record is read
        // again, not reported unread.
        {
            std::lock_guard<std::mutex> lock(g_Gate.sync);
            g_Gate.nMode = 0;
        }
        Deliver(NewReply(mac), "Probe.QDPC_for_UDP_Unicast");
        ASSERT_TRUE(m_Engine.PumpUntil([&] { return m_Callback.Count() >= 1; }));
        // Reported with 0, although the record was merged: it has not been reported as read
        // before.
        EXPECT_EQ(m_Callback.Lines(), std::vector<std::string>{"OnProbe:0"});
        {
            std::lock_guard<std::mutex> lock(g_Gate.sync);
            // The same address twice: the failed read and the repeated one.
            EXPECT_EQ(g_Gate.starts, std::vector<std::string>(2, mac));
        }
        // Once read, a further reply is reported as the record's update and reads nothing.
        m_Callback.Clear();
        Deliver(NewReply(mac), "Probe.QDPC_for_UDP_Unicast");
        ASSERT_TRUE(m_Engine.PumpUntil([&] { return m_Callback.Count() >= 1; }));
        EXPECT_EQ(m_Callback.Lines(), std::vector<std::string>{"OnProbe:1"});
        std::lock_guard<std::mutex> lock(g_Gate.sync);
        EXPECT_EQ(g_Gate.starts.size(), 2u);
    }
    EXPECT_EQ(m_Probe.GetRecordCount(), 2);
}

TEST_F(ProbeInstance, AReplyWhileTheRecordIsReadReadsNothingMoreAndTheRecordIsReportedWhenItsReadEnds)
{
    // Holds the first command in the middle of its read, so the second reply is certain to arrive
    // during it.
    Close();
    Deliver(NewReply("02:00:00:0b:00:01"), "Probe.QDPC_for_UDP");
    ASSERT_TRUE(WaitRunning(1));
    Deliver(NewReply("02:00:00:0b:00:01"), "Probe.QDPC_for_UDP_Unicast");
    // The reply merged into the record being read is reported as not yet read through.
    ASSERT_TRUE(m_Engine.PumpUntil([&] { return m_Callback.Count() >= 1; }));
    EXPECT_EQ(m_Callback.Lines(), std::vector<std::string>{"OnProbe:1"});
    EXPECT_EQ(m_Probe.GetRunningGetListInfo(), 1);
    // Nothing queued and one running: the merge must not line up a second read behind the first.
    EXPECT_EQ(m_Probe.GetQueuedGetListInfo(), 0);
    m_Callback.Clear();
    ReleaseOne();
    ASSERT_TRUE(m_Engine.PumpUntil([&] { return m_Callback.Count() >= 1; }));
    // The end of the read reports 0 even though the merged reply has already been reported with 1.
    EXPECT_EQ(m_Callback.Lines(), std::vector<std::string>{"OnProbe:0"});
    std::lock_guard<std::mutex> lock(g_Gate.sync);
    EXPECT_EQ(g_Gate.starts.size(), 1u);
}

// Each thread adds records to the list and hands them to OnProbe itself, so adding, looking up,
// merging and destroying overlap. The counts at the end show whether two replies of one interface
// ever both became records.
TEST_F(ProbeInstance, ConcurrentRepliesKeepOneRecordPerInterface)
{
    m_Probe.SetProbeWithGetListInfo(false);
    const int live = g_Gate.nLive;
    constexpr int kThreads = 8;
    constexpr int kReplies = 10000;
    constexpr int kDevices = 50;
    const char* const paths[] = {"Probe.QDPC_for_UDP", "Probe.SNMP_for_UDP", "Probe.QDPC_for_UDP_Unicast",
                                 "Probe.SLP"};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            // The threads take turns through the numbers: thread 3 handles 3, 11, 19 and so on,
            // 1250 replies each. Neighbouring numbers, and with them the 200 replies of one
            // device, are thus spread over several threads.
            for (int i = t; i < kReplies; i += kThreads)
            {
                char mac[32];
                snprintf(mac, sizeof(mac), "02:00:00:00:00:%02x", i % kDevices);
                CQDCMNIFInfo* pReply = NewReply(mac);
                // Every reply has its own instance and callback info, so the probe's state is what
                // the threads share, not the fixture's m_Instance.
                CQDModuleInstance instance;
                CQDCallbackInfo info;
                // Device and route go together: even devices get the UDP and unicast routes, odd
                // ones SNMP and SLP. Device 0 is number 0 (UDP), then 50 (unicast), then 100
                // (UDP).
                info.SetInstancePath(paths[i % 4]);
                m_Probe.OnProbe(nullptr, &instance, pReply, &info);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(m_Probe.GetRecordCount(), kDevices);
    EXPECT_EQ(m_Probe.GetTargetList()->GetCount(), kDevices);
    // Of the 10000 records 9950 must have been destroyed, each exactly once.
    EXPECT_EQ(g_Gate.nLive, live + kDevices);
}

TEST_F(ProbeInstance, AReplyMergedAwayWhileTheRecordsStopIsDestroyedAfterTheStop)
{
    m_Probe.SetProbeWithGetListInfo(false);
    Deliver(NewReply("02:00:00:00:00:60"), "Probe.QDPC_for_UDP");
    // A second reply of the same interface is already in the search's list when the stop begins
    // and is merged away while the first record stops.
    CQDCMNIFInfo* pLate = NewReply("02:00:00:00:00:60");
    // Taken when both records exist, so live - 1 at the end means that just the late one is gone.
    const int live = g_Gate.nLive;
    bool bMergedDuringStop = false;
    // Runs inside CGateRecord::Stop, while StopAllNIFInfo is still at work on the records.
    g_OnStop = [&] {
        Deliver(pLate, "Probe.QDPC_for_UDP");
        // The late record must still exist after its merge, because the stop that is under way may
        // yet reach it; its destruction is put off until the stop is over.
        bMergedDuringStop = g_Gate.nLive == live;
    };
    m_Probe.StopAllNIFInfo();
    EXPECT_TRUE(bMergedDuringStop);
    EXPECT_EQ(g_Gate.nLive, live - 1);
    EXPECT_EQ(m_Probe.GetTargetList()->GetCount(), 1);
    EXPECT_EQ(m_Probe.GetRecordCount(), 1);
}

namespace
{
// A report that fails: an EQDException or a foreign exception, once each.
class CFailingCallback : public CRecordingCallback
{
public:
    void OnProbe(CQDCMNIFInfo* pNIFInfo, bool bAgain) override
    {
        // Recorded before the throw, so the lines show the report that failed and then what the
        // search made of the failure.
        CRecordingCallback::OnProbe(pNIFInfo, bAgain);
        if (m_nFail == 1)
        {
            // Cleared before the throw, so the following report succeeds and shows that the search
            // goes on.
            m_nFail = 0;
            throw new EQDTimeoutException("test", "test", 0);
        }
        if (m_nFail == 2)
        {
            m_nFail = 0;
            throw std::runtime_error("foreign");
        }
    }
    // 0: no failure, 1: an EQDException thrown by pointer, 2: a standard exception thrown by
    // value.
    int m_nFail = 0;
};

// Each report checks that another thread can take the search's lock meanwhile; the checking
// threads are joined once the reports are over.
class CLockCheckingCallback : public CRecordingCallback
{
public:
    // A thread still joinable when it is destroyed ends the program, so the join also happens when
    // a test leaves early.
    ~CLockCheckingCallback() override { Join(); }
    void OnProbe(CQDCMNIFInfo* pNIFInfo, bool bAgain) override
    {
        // Shared with the thread, since the thread may set the flag after this method has given up
        // waiting and returned.
        auto pDone = std::make_shared<std::atomic<bool>>(false);
        // The lock is tried from a second thread because the reporting thread might be able to
        // take a lock it already holds. If the lock is held, this thread simply blocks until the
        // report is over; the loop below then runs out and counts it, and nothing deadlocks.
        m_Threads.emplace_back([this, pDone] {
            m_pProbe->GetRecordCount();
            *pDone = true;
        });
        for (int i = 0; i < 5000 && !*pDone; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!*pDone)
            ++m_nLocked;
        CRecordingCallback::OnProbe(pNIFInfo, bAgain);
    }
    void Join()
    {
        for (std::thread& thread : m_Threads)
            thread.join();
        m_Threads.clear();
    }
    // Must be set before the callback is given to the probe, as the threads use it without a test
    // for null.
    CQDCMProbeInstance* m_pProbe = nullptr;
    std::atomic<int> m_nLocked{0};
    std::vector<std::thread> m_Threads;
};
} // namespace

TEST_F(ProbeInstance, AFailingReplyIsReportedAndTheSearchGoesOn)
{
    m_Probe.SetProbeWithGetListInfo(false);
    CFailingCallback failing;
    m_Probe.SetCallback(&failing);
    struct SCase
    {
        const char* szName;
        int nFail;
        const char* szReport;
    };
    // Counted up twice per case, giving the addresses ending in 20 to 23, so each reply is a new
    // device and reports 0.
    int device = 0x20;
    for (const SCase& c : {SCase{"house exception", 1, "OnProbeException:EQDTimeoutException"},
                           SCase{"foreign exception", 2, "OnProbeException:EQDUnexpectedException"}})
    {
        SCOPED_TRACE(c.szName);
        failing.Clear();
        failing.m_nFail = c.nFail;
        char mac[32];
        snprintf(mac, sizeof(mac), "02:00:00:00:00:%02x", device++);
        Deliver(NewReply(mac), "Probe.QDPC_for_UDP");
        // The house exception keeps its class in the report; the foreign one arrives as
        // EQDUnexpectedException.
        EXPECT_EQ(failing.Lines(), (std::vector<std::string>{"OnProbe:0", c.szReport}));
        // The next reply is handled as usual.
        failing.Clear();
        snprintf(mac, sizeof(mac), "02:00:00:00:00:%02x", device++);
        Deliver(NewReply(mac), "Probe.QDPC_for_UDP");
        EXPECT_EQ(failing.Lines(), std::vector<std::string>{"OnProbe:0"});
    }
    // The local callback ends with this test, before TearDown terminates the probe.
    m_Probe.SetCallback(&m_Callback);
}

TEST_F(ProbeInstance, AReplyOnTheListedRecordItselfIsKept)
{
    // With a merge list the engine hands the listed record back as the reply's target.
    m_Probe.SetProbeWithGetListInfo(false);
    const int live = g_Gate.nLive;
    Deliver(NewReply("02:00:00:00:00:30"), "Probe.QDPC_for_UDP");
    CQDCMNIFInfo* pListed = Listed("020000000030");
    ASSERT_NE(pListed, nullptr);
    m_Callback.Clear();
    // Reply and listed record are the same object, so the usual merge, which destroys the reply,
    // would destroy the listed record. The search has to recognise this, update the record and
    // keep it.
    Deliver(pListed, "Probe.QDPC_for_UDP_Unicast");
    EXPECT_EQ(m_Callback.Lines(), std::vector<std::string>{"OnProbe:1"});
    EXPECT_EQ(Listed("020000000030"), pListed);
    EXPECT_EQ(pListed->GetProbeType(), QD_PROBE_TYPE_UNICAST);
    // One record alive and still in the map: it was neither destroyed nor entered a second time.
    EXPECT_EQ(g_Gate.nLive, live + 1);
    EXPECT_EQ(m_Probe.GetRecordCount(), 1);
}

// Covers both ways to a report, the completion of a command and the direct one inside OnProbe. A
// callback made under the lock could deadlock as soon as the user's code waits for another thread
// that needs the search.
TEST_F(ProbeInstance, ReportsAreMadeWithTheSearchLockFree)
{
    CLockCheckingCallback checking;
    checking.m_pProbe = &m_Probe;
    m_Probe.SetCallback(&checking);
    // After the list information, then directly for a merged reply.
    Deliver(NewReply("02:00:00:00:00:40"), "Probe.QDPC_for_UDP");
    ASSERT_TRUE(m_Engine.PumpUntil([&] { return checking.Count() >= 1; }));
    m_Probe.SetProbeWithGetListInfo(false);
    Deliver(NewReply("02:00:00:00:00:40"), "Probe.QDPC_for_UDP_Unicast");
    EXPECT_EQ(checking.Lines(), (std::vector<std::string>{"OnProbe:0", "OnProbe:1"}));
    // All checking threads have ended before the count is read and before the local callback is
    // given up.
    checking.Join();
    EXPECT_EQ(checking.m_nLocked, 0);
    m_Probe.SetCallback(&m_Callback);
}

TEST_F(ProbeInstance, TheRouteThatPostedTheReplyNamesItsProbeType)
{
    // The engine's callback carries the search's own path; its posting instance is the route.
    m_Probe.SetProbeWithGetListInfo(false);
    CQDCallbackInfo info;
    // This path alone names no route and would give probe type 0; the instance name set next has
    // to win.
    info.SetInstancePath("Probe");
    info.SetInstanceName("Probe.QDPC_for_UDP_Unicast");
    m_Probe.OnProbe(nullptr, &m_Instance, NewReply("02:00:00:00:00:50"), &info);
    ASSERT_NE(Listed("020000000050"), nullptr);
    EXPECT_EQ(Listed("020000000050")->GetProbeType(), QD_PROBE_TYPE_UNICAST);
    EXPECT_TRUE(Listed("020000000050")->IsProbedByUnicastModule());
}
