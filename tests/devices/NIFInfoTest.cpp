// devices tests
// NIFInfoTest: the NIF record's command engine (start, stop, synchronous commands), its
// completions, properties and list-property map, request routing and time-outs, with a started
// CM wrapper whose engine runs the recording test driver.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "CMApiTestSupport.h"
#include "support/DeviceTestSupport.h"
#include "QDCallbackInfo.h"
#include "QDCMNIFInfo.h"
#include "QDLogIDSource.h"
#include "QDModuleInstance.h"
#include "QDModuleParamCollection.h"
#include "QDProperty.h"
#include "QDTargetLock.h"
#include "QDTestDriver.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"

namespace
{
// One module and one method serve three instances that differ only in how the packet is delivered.
// The instance name in the driver log therefore shows which delivery a request chose.
const char* const kMapping = R"(<ModuleMapping>
  <Instance name="IOData_QDPC_Unicast" module="QDMDQDPC" method="Get"/>
  <Instance name="IOData_QDPC_Broadcast" module="QDMDQDPC" method="Get"/>
  <Instance name="IOData_QDPC_DirectedBroadcast" module="QDMDQDPC" method="Get"/>
</ModuleMapping>)";

// Counts the test records alive, through constructor and destructor, so a test can see that a
// record was destroyed without touching its pointer.
std::atomic<int> g_nLiveRecords{0};

// A record whose detail command is one request by route, so the engine can be driven; the
// operation-log hooks are recorded.
class CTestRecord : public CQDCMNIFInfo
{
public:
    CTestRecord() { ++g_nLiveRecords; }
    ~CTestRecord() override { --g_nLiveRecords; }

    void execGetDetailQDPC() override
    {
        // Only a success is posted here. When the request fails, RequestByRoute has already posted
        // m_nFailType, and a second completion would report one command twice.
        if (RequestByRoute("IOData_QDPC", m_strTestPacketList.GetBuffer(), 4, m_nFailType, true, true, false))
            PostCompletion(QD_NIF_DONE_GET_DETAIL, nullptr);
    }
    // Recorded as one line of kind, log id, failure flag and text, for example
    // End:SET:77:1:Failed. The detail is not part of the line.
    void OperateLogEnd(const char* kind, unsigned int logID, bool bFailed, const char* resultText,
                       const char* detail) override
    {
        m_Hooks.push_back(std::string("End:") + kind + ":" + std::to_string(logID) + ":" + (bFailed ? "1" : "0") +
                          ":" + resultText);
    }
    void OperateLogItemEnd(const char* item, const char* kind, unsigned int logID, bool bFailed,
                           const char* resultText, int, const char* detail) override
    {
        // A null detail is written as an empty text, since a null pointer must not be added to a
        // std::string. The log id is left out here, unlike in the line of OperateLogEnd.
        m_Hooks.push_back(std::string("ItemEnd:") + item + ":" + kind + ":" + (bFailed ? "1" : "0") + ":" +
                          resultText + ":" + (detail != nullptr ? detail : ""));
    }

    // The setters open protected state of the base class, so a test can post completions or set a
    // priority without running a whole command first.
    void SetCallback(IQDCMCallbackIF* pCallback) { m_pCallbackIF = pCallback; }
    void SetDataSetName(const char* name) { m_strDataSetName = name; }
    void SetPriority(long ms) { m_lPrioriTimeout = ms; }
    void SetPeculiarElement(CQDXmlElement* pElement) { m_pPeculiarFileElement = pElement; }
    void SetCommandResult(bool bResult) { m_bCommandResult = bResult; }
    const CQDString& PeculiarPacketListBase() const { return m_strPacketListPeculiar; }

    // The base name only: the request adds the delivery, so GetDetail reaches the driver as
    // GetDetail_Unicast or GetDetail_Broadcast. Scripted answers have to use the full name.
    CQDString m_strTestPacketList{"GetDetail"};
    // Type 0 has no operation in the completion table below, so a test that wants to see a failure
    // has to set a real type first.
    int m_nFailType = 0;
    std::vector<std::string> m_Hooks;
};

// Given to the engine as its factory, so that NewTarget returns a CTestRecord. The cast in SetUp
// depends on this.
CQDTarget* NewTestRecord(CQDCMApi*) { return new CTestRecord; }

// Gives each test a started engine with the recording driver and one record. Commands with a
// callback run on the engine's side, and their completions arrive only while the test pumps.
class NIFInfo : public ::testing::Test
{
protected:
    NIFInfo()
        : m_Engine({"QDMDQDPC"}, kMapping, &NewTestRecord)
    {
    }
    void SetUp() override
    {
        m_pRecord = static_cast<CTestRecord*>(m_Engine.Wrapper().GetApi()->NewTarget());
        m_pRecord->SetQDCMWrapper(&m_Engine.Wrapper());
    }
    void TearDown() override
    {
        // A test whose record is destroyed on the way must set m_pRecord to null, or it would be
        // destroyed a second time here. The members still live during the pump that follows, so a
        // late completion finds its callback.
        if (m_pRecord != nullptr)
            m_pRecord->Destroy(false);
        m_Engine.Pump(0);
    }
    // The last argument creates the missing parts of the path; with false, a property that does
    // not exist is not made.
    void SetProperty(const char* path, int value)
    {
        CQDVariant v;
        v.SetInt(value);
        m_pRecord->SetPropertyValue(path, v, true);
    }
    // Looks without creating, so asking does not change what the next check sees.
    bool HasProperty(const char* path) { return m_pRecord->FindProperty(path, false) != nullptr; }
    // The scripted answer of the driver for a packet list.
    static void Answer(const std::string& packetList, std::function<void(CQDModuleInstance*, CQDModuleParamCollection*)> action)
    {
        STestAnswer answer;
        answer.m_Action = std::move(action);
        CTestModule::SetAnswer("QDMDQDPC", "Get", packetList, answer);
    }

    CStartedWrapper m_Engine;
    CTestRecord* m_pRecord = nullptr;
    CRecordingCallback m_Callback;
};

// Compares whole lines; a line that merely begins with the text does not count.
bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}
} // namespace

TEST_F(NIFInfo, ANewCommandStopsTheRunningOneFirst)
{
    std::atomic<bool> bBlocking{false};
    // Stands for a request that never ends by itself: it leaves its loop only when its instance is
    // told to stop, and then raises the stop exception.
    Answer("Block_Unicast", [&](CQDModuleInstance* pInstance, CQDModuleParamCollection*) {
        bBlocking = true;
        while (!pInstance->IsStop())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        throw new EQDStopFunctionException("test", "test", 0);
    });
    // Selects the Unicast delivery, which is what makes the packet list below match the answer for
    // Block_Unicast.
    m_pRecord->SetUnicast(true);
    m_pRecord->m_strTestPacketList = "Block";
    ASSERT_TRUE(m_pRecord->GetDetail(&m_Callback));
    // Waits, for at least five seconds if need be, until the driver is really inside the request.
    // Otherwise the second command might meet one that has not begun, and the stop would go
    // untested.
    for (int i = 0; i < 5000 && !bBlocking; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(bBlocking);
    m_pRecord->m_strTestPacketList = "GetDetail";
    // This call has to stop the blocked request itself, as nothing else in the test does.
    ASSERT_TRUE(m_pRecord->GetDetail(&m_Callback));
    EXPECT_TRUE(m_Engine.PumpUntil([&] { return m_Callback.Count() >= 1; }));
    // Gives a late completion of the stopped command time to show up; the exact comparison below
    // would then fail.
    m_Engine.Pump(50);
    // The blocked request was stopped (its instance told to stop) and posted nothing.
    EXPECT_EQ(m_Callback.Lines(), std::vector<std::string>{"OnGetDetail"});
    const auto log = CTestDriverLog::Lines("QDMDQDPC:");
    EXPECT_TRUE(Contains(log, "QDMDQDPC:Stop:IOData_QDPC_Unicast"));
    EXPECT_TRUE(Contains(log, "QDMDQDPC:CallMethod:Get:GetDetail_Unicast"));
}

TEST_F(NIFInfo, ASynchronousCommandKeepsWhatEndedIt)
{
    struct SCase
    {
        const char* szName;
        // A factory instead of an object: exceptions are thrown by pointer here, so each throw
        // needs a new one.
        std::function<EQDException*()> make;
        const char* szClass;
        int nCode;
    };
    const SCase cases[] = {
        {"device result", [] { return new EQDErrorResultException("t", "t", 0, "QDPC", 0x2003); },
         "EQDErrorResultException", 0x2003},
        {"time-out", [] { return new EQDTimeoutException("t", "t", 0); }, "EQDTimeoutException", 0},
    };
    // With a failure type set, a failed request ends in the exception path that
    // GetLastSyncException reads from.
    m_pRecord->m_nFailType = QD_NIF_FAIL_GET_DETAIL;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        Answer("GetDetail_Broadcast", [&](CQDModuleInstance*, CQDModuleParamCollection*) { throw c.make(); });
        const auto thread = std::this_thread::get_id();
        std::thread::id ranOn;
        Answer("GetDetail_Broadcast", [&](CQDModuleInstance*, CQDModuleParamCollection*) {
            ranOn = std::this_thread::get_id();
            throw c.make();
        });
        // Without a callback the command is synchronous: it runs on the calling thread, as the
        // thread ids show, and its return value is the result itself and not just the start.
        EXPECT_FALSE(m_pRecord->GetDetail(nullptr));
        EXPECT_EQ(ranOn, thread);
        // Starts at -1, so that the 0 expected for the time-out shows that the code was really
        // written.
        int code = -1;
        EXPECT_EQ(Text(m_pRecord->GetLastSyncException(&code)), c.szClass);
        EXPECT_EQ(code, c.nCode);
    }
    Answer("GetDetail_Broadcast", nullptr);
    // A success also has to wipe what the failed runs before it left behind: the class name
    // becomes empty and the code 0.
    EXPECT_TRUE(m_pRecord->GetDetail(nullptr));
    int code = -1;
    EXPECT_EQ(Text(m_pRecord->GetLastSyncException(&code)), "");
    EXPECT_EQ(code, 0);
}

TEST_F(NIFInfo, AFailedAsynchronousRequestPostsItsFailureType)
{
    Answer("GetDetail_Broadcast", [](CQDModuleInstance*, CQDModuleParamCollection*) {
        throw new EQDTimeoutException("t", "t", 0);
    });
    m_pRecord->m_nFailType = QD_NIF_FAIL_GET_DETAIL;
    // True only says that the command was started. The time-out comes later through the callback,
    // as the operation that belongs to the failure type.
    ASSERT_TRUE(m_pRecord->GetDetail(&m_Callback));
    EXPECT_TRUE(m_Engine.PumpUntil([&] { return m_Callback.Count() >= 1; }));
    EXPECT_EQ(m_Callback.Lines(), std::vector<std::string>{"OnGetDetailException:EQDTimeoutException"});
}

TEST_F(NIFInfo, EveryCompletionTypeReachesItsOperation)
{
    m_pRecord->SetCallback(&m_Callback);
    m_pRecord->SetDataSetName("DS");
    // Range 7 and position 3, as a generation announces them.
    m_pRecord->OnProgress("EVENT_START_PACKETLIST", 7);
    m_Engine.Pump(20);
    m_pRecord->OnProgress("EVENT_NEXT", 3);
    EXPECT_EQ(m_Callback.Lines(), (std::vector<std::string>{"OnCommunicationProgress:EVENT_SETRANGE:7",
                                                             "OnGenerateProgress:EVENT_DONE_ONE_PACKET"}));
    const std::string E = "EQDTimeoutException";
    // Maps each completion type to the one line it must produce. DS is the data set name set
    // above. The -99 appears where the record has no OperationResult property; the next test sets
    // that property to 5 and gets 5 instead.
    const std::map<int, std::string> expected = {
        {1, "OnGetListInfo"},
        {2, "OnGetDetail"},
        {3, "OnGetDetailException:" + E},
        {4, "OnRefreshData:DS"},
        {5, "OnRefreshDataException:DS:" + E},
        {6, "OnSetDetail"},
        {7, "OnCommunicationProgress:EVENT_SETRANGE:7"},
        {8, "OnCommunicationProgress:EVENT_DONE_ONE_PACKET:7"},
        {9, "OnSetDetailException:" + E},
        {10, "OnFactReset"},
        {13, "OnCommunicationProgress:EVENT_SETRANGE:7"},
        {14, "OnCommunicationProgress:EVENT_DONE_ONE_PACKET:7"},
        {15, "OnFactResetException:" + E},
        {16, "OnLogin:0"},
        {17, "OnLoginException:" + E},
        {18, "OnChangePassword:0"},
        {19, "OnChangePasswordException:" + E},
        {20, "OnRebootPolling:0"},
        {21, "OnRebootPollingException:" + E},
        {23, "OnExecOperation:-99"},
        {24, "OnExecOperation:-99"},
        {25, "OnExecCommand:DS"},
        {26, "OnExecCommandException:DS:" + E},
        {29, "OnExecBuiltInCommand:-99"},
        {30, "OnExecBuiltInCommandException:-99"},
        {31, "OnGetDetailMakeProperty"},
        {34, "OnGetStatusListInfo"},
        {35, "OnGetStatusListInfoMakeProperty"},
        {36, "OnGetStatusListInfoException:" + E},
        {37, "OnCommunicationProgress:EVENT_SETRANGE:7"},
        {38, "OnCommunicationProgress:EVENT_DONE_ONE_PACKET:3"},
        {39, "OnCommunicationProgress:EVENT_DONE_ONE_PACKET:7"},
        {40, "OnGetDetail"},
        {41, "OnGetDetailException:" + E},
        {42, "OnSetDetail"},
        {43, "OnCommunicationProgress:EVENT_SETRANGE:7"},
        {44, "OnCommunicationProgress:EVENT_DONE_ONE_PACKET:7"},
        {45, "OnSetDetailException:" + E},
        {46, "OnCommunicationProgress:EVENT_SETRANGE:7"},
        {47, "OnCommunicationProgress:EVENT_DONE_ONE_PACKET:7"},
        {48, "OnCommunicationProgress:EVENT_SETRANGE:7"},
    };
    // Runs past 48, the highest type in the table, and over its gaps, so numbers without a row are
    // shown to call nothing.
    for (int type = 0; type <= 60; ++type)
    {
        // This type destroys the record, which the remaining rounds still need; it has a test of
        // its own below.
        if (type == QD_NIF_NOT_SUPPORTED)
            continue;
        SCOPED_TRACE("type " + std::to_string(type));
        m_Callback.Clear();
        // Every type gets an exception, also those that report a success; the latter must still
        // call their plain operation.
        m_pRecord->PostCompletion(type, new EQDTimeoutException("t", "t", 0));
        m_Engine.Pump(5);
        auto row = expected.find(type);
        if (row == expected.end())
            EXPECT_TRUE(m_Callback.Lines().empty());
        else
            EXPECT_EQ(m_Callback.Lines(), std::vector<std::string>{row->second});
    }
}

TEST_F(NIFInfo, CompletionsCloseTheOperationLogFirst)
{
    m_pRecord->SetCallback(&m_Callback);
    // An id other than 0 is taken as it is, so 77 has to appear in the End lines below.
    m_pRecord->NewLogID(77);
    SetProperty("OperationResult", 5);
    // Successes and failures in turn, eight completions for eight log lines. No exception is
    // passed, so the Failed entries come from the type alone. Types 6 and 9 close the whole log,
    // the others a single item.
    for (int type : {6, 9, 10, 15, 23, 24, 29, 30})
        m_pRecord->PostCompletion(type, nullptr);
    // A loaded machine may take longer than a pump's idle wait over one callback.
    m_Engine.PumpUntil([&] { return m_pRecord->m_Hooks.size() >= 8; });
    m_Engine.Pump(20);
    EXPECT_EQ(m_pRecord->m_Hooks,
              (std::vector<std::string>{"End:SET:77:0:Done", "End:SET:77:1:Failed", "ItemEnd::SET:0:Done:",
                                        "ItemEnd::SET:1:Failed:", "ItemEnd::SET:0:Done:ResultCode=5",
                                        "ItemEnd::SET:1:Failed:", "ItemEnd::SET:0:Done:ResultCode=5",
                                        "ItemEnd::SET:1:Failed:"}));
    const auto lines = m_Callback.Lines();
    EXPECT_TRUE(Contains(lines, "OnExecOperation:5"));
    EXPECT_TRUE(Contains(lines, "OnExecBuiltInCommand:5"));
}

TEST_F(NIFInfo, NotSupportedDestroysARecordWithoutASearch)
{
    // Compared as a difference, so the test does not depend on how many records are alive when it
    // begins.
    const int live = g_nLiveRecords;
    m_pRecord->SetCallback(&m_Callback);
    m_pRecord->PostCompletion(QD_NIF_NOT_SUPPORTED, nullptr);
    m_Engine.Pump(20);
    EXPECT_EQ(g_nLiveRecords, live - 1);
    // The record is already gone; without this line TearDown would destroy it again.
    m_pRecord = nullptr;
    EXPECT_TRUE(m_Callback.Lines().empty());
}

TEST_F(NIFInfo, ACompletionWithoutCallbackOrWrapperThrowsOnlyItsException)
{
    // Synchronous: nothing happens without an exception; the exception is thrown.
    EXPECT_NO_THROW(m_pRecord->PostCompletion(QD_NIF_DONE_GET_DETAIL, nullptr));
    // With no callback set there is nobody to report to, so the exception goes straight to the
    // caller.
    EXPECT_EQ(ThrownName([&] { m_pRecord->PostCompletion(3, new EQDTimeoutException("t", "t", 0)); }),
              "EQDTimeoutException");
    CQDCallbackInfo record;
    record.SetTarget(m_pRecord);
    // Called directly, once without a callback and once without the callback record. Both must
    // return quietly, as the empty list of lines shows.
    CQDCMNIFInfo::DispatchCompletion(QD_NIF_DONE_GET_DETAIL, nullptr, &record);
    CQDCMNIFInfo::DispatchCompletion(QD_NIF_DONE_GET_DETAIL, &m_Callback, nullptr);
    EXPECT_TRUE(m_Callback.Lines().empty());
}

TEST_F(NIFInfo, SOAPCommandsNeverReportASuccess)
{
    m_pRecord->SetSupportSOAP(true);
    struct SCase
    {
        const char* szName;
        // Returns whether the command was started, not whether it worked: with SOAP set, each one
        // starts and then ends in its own exception operation.
        std::function<bool()> start;
        const char* szLine;
    };
    const SCase cases[] = {
        {"detail", [&] { return m_pRecord->GetDetail(&m_Callback); }, "OnGetDetailException:EQDUnsupportedException"},
        {"login", [&] { return m_pRecord->Login("admin", "pw", &m_Callback); },
         "OnLoginException:EQDUnsupportedException"},
        {"set", [&] { return m_pRecord->SetDetail(&m_Callback, nullptr, 1, nullptr); },
         "OnSetDetailException:EQDUnsupportedException"},
        {"reset", [&] { return m_pRecord->FactReset(&m_Callback, 1, 1); },
         "OnFactResetException:EQDUnsupportedException"},
        {"password", [&] { return m_pRecord->ChangePassword("a", "b", &m_Callback); },
         "OnChangePasswordException:EQDUnsupportedException"},
        {"reboot", [&] { return m_pRecord->RebootPolling(0, 0, &m_Callback); },
         "OnRebootPollingException:EQDUnsupportedException"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        m_Callback.Clear();
        ASSERT_TRUE(c.start());
        EXPECT_TRUE(m_Engine.PumpUntil([&] { return m_Callback.Count() >= 1; }));
        EXPECT_EQ(m_Callback.Lines(), std::vector<std::string>{c.szLine});
    }
    // The state after the last case, the reboot: it counts as failed and not as running.
    EXPECT_FALSE(m_pRecord->IsRebooting());
    EXPECT_TRUE(m_pRecord->IsRebootingError());
    EXPECT_FALSE(m_pRecord->GetCurrentPowerState());
    // The code pointer may be null when only the class name is wanted.
    EXPECT_EQ(Text(m_pRecord->GetLastSyncException(nullptr)), "EQDUnsupportedException");
    // Refused at once: unlike the reset in the table, which differs only in its second argument,
    // this one does not even start.
    EXPECT_FALSE(m_pRecord->FactReset(&m_Callback, 3, 1));
}

TEST_F(NIFInfo, RefreshDetailInfoSetPrunesToTheListInformation)
{
    SetProperty("MACAddress", 1);
    SetProperty("QDPC.00_0100.QDPCType", 2);
    // Marks the border: the properties that exist now are the list information to keep, and those
    // set afterwards are details that a refresh removes. Moving this line changes what survives.
    m_pRecord->ResetGetListPropertyMap();
    SetProperty("QDPC.00_0100.Detail", 3);
    SetProperty("QDPC.01_0010.IPMode", 4);
    SetProperty("MIB.sysName", 5);
    EXPECT_TRUE(m_pRecord->RefreshDetailInfoSet());
    EXPECT_TRUE(HasProperty("MACAddress"));
    EXPECT_TRUE(HasProperty("QDPC.00_0100.QDPCType"));
    EXPECT_FALSE(HasProperty("QDPC.00_0100.Detail"));
    // Pruning works on whole branches: 01_0010 and MIB hold nothing from the list and vanish with
    // their nodes, while 00_0100 stays for its QDPCType and loses only Detail.
    EXPECT_FALSE(HasProperty("QDPC.01_0010"));
    EXPECT_FALSE(HasProperty("MIB"));
}

TEST(NIFInfoAlone, FlagsPropertiesAndLogIds)
{
    // Stands alone, without engine or wrapper, so these are the values a new record has by itself.
    // The route is -1 until it is first read.
    CQDCMNIFInfo record;
    EXPECT_EQ(record.GetProbeType(), QD_PROBE_TYPE_QDPC);
    EXPECT_EQ(record.GetRouteType(), -1);
    EXPECT_TRUE(record.RefreshDetailInfoSet());
    EXPECT_FALSE(record.IsUnicastForUDP());
    // Asking for the flag must not create the property; only SetUnicast does, and it changes flag
    // and property together.
    EXPECT_EQ(record.FindProperty("UnicastFlag", false), nullptr);
    record.SetUnicast(true);
    EXPECT_TRUE(record.IsUnicast());
    EXPECT_TRUE(record.IsUnicastForUDP());
    EXPECT_TRUE(record.GetPropertyValue("UnicastFlag").ToBool(false));
    CQDVariant value;
    value.SetInt(9);
    record.SetPropertyValue("A.B", value, false);
    EXPECT_EQ(record.FindProperty("A.B", false), nullptr);
    record.SetData("A.B", value, true);
    EXPECT_EQ(record.GetData("A.B").ToInt(0), 9);
    EXPECT_TRUE(record.GetPropertyValue("No.Such").IsEmpty());
    record.SetCancel(true);
    EXPECT_TRUE(record.IsCancel());
    // A cancelled record also counts as stopped, so code that asks only IsStop ends too.
    EXPECT_TRUE(record.IsStop());

    EXPECT_EQ(record.NewLogID(42), 42u);
    // Zero asks the record for an id of its own. Two such calls in a row give neighbouring numbers
    // as long as no source is installed.
    const unsigned int first = record.NewLogID(0);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(record.NewLogID(0), first + 1);
    QDSetLogIDSource([]() -> uint32_t { return 4242; });
    EXPECT_EQ(record.NewLogID(0), 4242u);
    // The source is global, so it has to be taken out again or later tests would all get 4242.
    QDSetLogIDSource(nullptr);
    // The highest value is followed by 1 and not 0, because 0 means that no id was given.
    EXPECT_EQ(QDFollowingLogID(0xFFFFFFFFu), 1u);
    EXPECT_EQ(QDFollowingLogID(7), 8u);
}

TEST(NIFInfoAlone, ProbeTypeSelectsThePeculiarPacketLists)
{
    // The values just outside the range 1 to 10, and a negative one, must leave the base name
    // empty.
    for (int type : {0, 11, -1})
    {
        CTestRecord record;
        record.SetProbeType(type);
        EXPECT_EQ(Text(record.PeculiarPacketListBase()), "") << type;
    }
    for (int type = 1; type <= 10; ++type)
    {
        // A new record for each type, so a base name left from the type before cannot pass for a
        // right one.
        CTestRecord record;
        record.SetProbeType(type);
        EXPECT_EQ(Text(record.PeculiarPacketListBase()), "Peculiar") << type;
        EXPECT_EQ(record.GetProbeType(), type);
    }
}

TEST(NIFInfoAlone, CopyPropertyChildrenCopiesSubtreesUnmodified)
{
    CQDCMNIFInfo source;
    CQDCMNIFInfo record;
    CQDVariant value;
    value.SetInt(3);
    source.SetPropertyValue("Group.A", value, true);
    source.SetPropertyValue("Group.B.C", value, true);
    record.SetPropertyValue("Target.Old", value, true);
    // A null source is refused with false.
    EXPECT_FALSE(record.CopyPropertyChildren(nullptr, record.FindProperty("Target", false)));
    EXPECT_TRUE(record.CopyPropertyChildren(source.FindProperty("Group", false), record.FindProperty("Target", false)));
    ASSERT_NE(record.FindProperty("Target.B.C", false), nullptr);
    EXPECT_EQ(record.GetPropertyValue("Target.A").ToInt(0), 3);
    // The copies must not look like edits, though they are new in this tree.
    EXPECT_FALSE(record.FindProperty("Target.B.C", false)->IsModifyTree());
    // Copying merges: children that the target already had stay beside the new ones.
    EXPECT_NE(record.FindProperty("Target.Old", false), nullptr);
}

TEST(NIFInfoAlone, PacketProgressReachesTheCallbackDirectly)
{
    CTestRecord record;
    CRecordingCallback callback;
    // Without an engine there is nothing to pump, so the lines can only come from calls made
    // inside OnProgress.
    record.SetCallback(&callback);
    CQDCallbackInfo info;
    // The same packet event twice shows that the record counts by itself, 1 and then 2, as the
    // event carries no number. The accepted event becomes an OnExecOperation with 0, and the
    // unknown one calls nothing.
    for (const char* event : {"EVENT_DONE_ONE_PACKET", "EVENT_DONE_ONE_PACKET", "EVENT_OPERATION_ACCEPTED", "OTHER"})
    {
        info.SetEventName(event);
        record.OnProgress(nullptr, nullptr, nullptr, &info);
    }
    EXPECT_EQ(callback.Lines(), (std::vector<std::string>{"OnCommunicationProgress:EVENT_DONE_ONE_PACKET:1",
                                                           "OnCommunicationProgress:EVENT_DONE_ONE_PACKET:2",
                                                           "OnExecOperation:0"}));
}

// ---- request routing ----------------------------------------------------------------------------

TEST_F(NIFInfo, TimeoutsAndRetriesOfARequest)
{
    CQDCMWrapper& wrapper = m_Engine.Wrapper();
    wrapper.SetTimeout(4, 7000);
    // A retry of 0 is stored on purpose: the parameters below still have to say 1.
    wrapper.SetRetry(4, 0);
    struct SCase
    {
        const char* szName;
        bool bPriority;
        long lPriority;
        std::map<std::string, int> expected;
    };
    // With a priority, QDPC and SNMP take it unchanged, while the BSUSB and BSCOM modules get
    // less: 9000 for 10000. For a priority of 1 nothing useful would be left for them, so they
    // fall back to the 7000 of the table.
    const SCase cases[] = {
        {"table", false, 0, {{"QDMDQDPC.timeout", 7000}, {"QDMDQDPC.retry", 1}, {"QDMDSNMP.timeout", 7000}}},
        {"priority 10000", true, 10000,
         {{"QDMDQDPC.timeout", 10000}, {"QDMDSNMP.timeout", 10000}, {"QDMDBSUSB.timeout", 9000},
          {"QDMDBSCOM.timeout", 9000}, {"QDMDBSCOM.retry", 1}}},
        {"priority 1", true, 1,
         {{"QDMDQDPC.timeout", 1}, {"QDMDBSUSB.timeout", 7000}, {"QDMDBSCOM.timeout", 7000}}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        m_pRecord->SetPriority(c.lPriority);
        CQDModuleParamCollection params;
        m_pRecord->SetTimeouts(4, params, c.bPriority);
        for (const auto& [name, value] : c.expected)
        {
            CQDModuleParam* pParam = params.Find(name.c_str());
            ASSERT_NE(pParam, nullptr) << name;
            EXPECT_EQ(pParam->ToInt(-1), value) << name;
        }
        if (!c.bPriority)
        {
            // Without the priority, the BSUSB module gets no time-out of its own.
            EXPECT_EQ(params.Find("QDMDBSUSB.timeout"), nullptr);
        }
    }
    m_pRecord->SetSupportSOAP(true);
    CQDModuleParamCollection none;
    m_pRecord->SetTimeouts(4, none, false);
    // With SOAP set, the collection stays untouched, not even filled with the values of the table.
    EXPECT_EQ(none.GetCount(), 0);
}

TEST_F(NIFInfo, RouteAndDeliverySuffixes)
{
    std::string timeout;
    // Catches any packet list and keeps the time-out that reaches the module, where the name no
    // longer has the module in front.
    Answer("*", [&](CQDModuleInstance*, CQDModuleParamCollection* pParams) {
        if (CQDModuleParam* pParam = pParams->Find("timeout"))
            timeout = Text(pParam->ToString(""));
    });
    struct SCase
    {
        const char* szName;
        bool bUnicast;
        bool bDirected;
        const char* szInstance;
        const char* szPacketList;
    };
    // Unicast wins over directed broadcast when both are set. The directed form shows only in the
    // instance name; its packet list is the same as for a plain broadcast.
    const SCase cases[] = {
        {"unicast", true, true, "IOData_QDPC_Unicast", "GetDetail_Unicast"},
        {"directed", false, true, "IOData_QDPC_DirectedBroadcast", "GetDetail_Broadcast"},
        {"broadcast", false, false, "IOData_QDPC_Broadcast", "GetDetail_Broadcast"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        // The log keeps growing, so a line of the case before could otherwise satisfy the checks
        // of this one.
        CTestDriverLog::Clear();
        m_pRecord->SetUnicast(c.bUnicast);
        m_pRecord->SetLocalNetworkDBCEnable(c.bDirected);
        EXPECT_TRUE(m_pRecord->RequestByRoute("IOData_QDPC", "GetDetail", 4, 0, false, false, false));
        const auto log = CTestDriverLog::Lines("QDMDQDPC:");
        EXPECT_TRUE(Contains(log, std::string("QDMDQDPC:ForwardToEach:") + c.szInstance));
        EXPECT_TRUE(Contains(log, std::string("QDMDQDPC:CallMethod:Get:") + c.szPacketList));
        // No time-out was set in this test, so this is the default for the 4 passed above.
        EXPECT_EQ(timeout, "6000");
    }
}

TEST_F(NIFInfo, NoSupportInformationIsASuccess)
{
    Answer("*", [](CQDModuleInstance*, CQDModuleParamCollection*) {
        throw new EQDErrorResultException("t", "t", 0, "QDPC", 0x1000);
    });
    // The same device result is taken as a success for SupportInformation and as a failure for any
    // other list, as the next call shows.
    EXPECT_TRUE(m_pRecord->RequestByRoute("IOData_QDPC", "SupportInformation", 3, 3, false, true, false));
    EXPECT_FALSE(m_pRecord->RequestByRoute("IOData_QDPC", "Other", 3, 0, false, true, false));
    // A failure type without bPost posts nothing (and throws nothing on a synchronous record).
    EXPECT_FALSE(m_pRecord->RequestByRoute("IOData_QDPC", "Other", 3, 3, false, false, false));
}

TEST(NIFInfoAlone, BuildRouteNameReadsDefaultRouteOnce)
{
    struct SCase
    {
        int nDefaultRoute;
        const char* szExpected;
    };
    // Only 1 and 2 have a suffix; 0 and 3 stand for the values on either side of them and leave
    // the name bare.
    for (const SCase& c : {SCase{1, "GetPeculiar_QDPC_BSUSB"}, SCase{2, "GetPeculiar_QDPC_BSCOM"},
                           SCase{0, "GetPeculiar_QDPC"}, SCase{3, "GetPeculiar_QDPC"}})
    {
        CQDCMNIFInfo record;
        CQDVariant value;
        value.SetInt(c.nDefaultRoute);
        record.SetPropertyValue("DefaultRoute", value, true);
        int route = -1;
        EXPECT_EQ(Text(record.BuildRouteName("GetPeculiar_QDPC", &route)), c.szExpected);
        EXPECT_EQ(route, c.nDefaultRoute);
        // Changes the property behind the record's back. For the cases 0, 2 and 3 a second reading
        // would now give the BSUSB name.
        value.SetInt(1);
        record.SetPropertyValue("DefaultRoute", value, true);
        // The route is kept: the property is not read again.
        EXPECT_EQ(Text(record.BuildRouteName("GetPeculiar_QDPC", &route)), c.szExpected);
        // An empty name stays empty: the suffix of the route is not added to nothing.
        EXPECT_EQ(Text(record.BuildRouteName("", &route)), "");
    }
    // Without a DefaultRoute property the name comes back as it was and the route stays -1.
    CQDCMNIFInfo none;
    int route = -1;
    EXPECT_EQ(Text(none.BuildRouteName("X", &route)), "X");
    EXPECT_EQ(route, -1);
}

TEST(NIFInfoAlone, PeculiarFileMapsPacketListsAndTemplateSets)
{
    // Declared before the record, which is handed an element of this document, so the document
    // outlives it.
    CQDXmlDocument document;
    ParseXmlText(document, R"(<PeculiarFile xmlns:qdcmw="urn:x">
        <qdcmw:GetDetail packetList="GetDetail_Model" templateSet="ModelSet"/>
        <qdcmw:SetDetail templateSet="OnlySet"/>
    </PeculiarFile>)");
    CTestRecord record;
    CQDString packetList("GetDetail");
    CQDString templateSet("Default");
    // No file is set yet, so both texts must come back unchanged.
    record.GetPeculiarPacketList("GetDetail", &packetList, &templateSet);
    EXPECT_EQ(Text(packetList), "GetDetail");
    record.SetPeculiarElement(document.GetDocumentElement());
    record.GetPeculiarPacketList("GetDetail", &packetList, &templateSet);
    EXPECT_EQ(Text(packetList), "GetDetail_Model");
    EXPECT_EQ(Text(templateSet), "ModelSet");
    packetList = "SetDetail";
    // Each attribute counts for itself: the element for SetDetail has only a template set, so the
    // packet list keeps the caller's value.
    record.GetPeculiarPacketList("SetDetail", &packetList, &templateSet);
    EXPECT_EQ(Text(packetList), "SetDetail");
    EXPECT_EQ(Text(templateSet), "OnlySet");
    packetList = "Login";
    // No element of this name exists, so the caller's list stays. The template set may be null
    // when it is not wanted.
    record.GetPeculiarPacketList("Login", &packetList, nullptr);
    EXPECT_EQ(Text(packetList), "Login");
}
