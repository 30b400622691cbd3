// devices tests - support
// CommandTestSupport: a fixture for the record's commands against the recording test driver: a
// record whose waits run on a test clock, and a trace of every request with the lock mode, lock
// time-out, time-out and password at the moment of sending.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "DeviceTestSupport.h"
#include "QDCMNIFInfo.h"
#include "QDModuleInstance.h"
#include "QDModuleParamCollection.h"
#include "QDProperty.h"
#include "QDStopWatch.h"
#include "QDTargetLock.h"
#include "QDTestDriver.h"

inline const char* const kCommandMapping = R"(<ModuleMapping>
  <Instance name="IOData_QDPC_Unicast" module="QDMDQDPC" method="Get"/>
  <Instance name="IOData_QDPC_Broadcast" module="QDMDQDPC" method="Get"/>
  <Instance name="IOData_QDPC_DirectedBroadcast" module="QDMDQDPC" method="Get"/>
  <Instance name="IOData_QDPC_BSUSB_Unicast" module="QDMDQDPC" method="Get"/>
  <Instance name="GetPeculiar_QDPC_Unicast" module="QDMDQDPC" method="Get"/>
  <Instance name="GetPeculiar_QDPC_BSUSB_Unicast" module="QDMDQDPC" method="Get"/>
  <Instance name="ExecCommand_Unicast" module="QDMDQDPC" method="Get"/>
  <Instance name="ExecOperation" module="QDMDSNMP" method="Operation"/>
  <Instance name="RebootPolling" module="QDMDRebootPolling" method="Polling"/>
</ModuleMapping>)";

inline const char* const kCommandPeculiar = R"(<PeculiarList>
  <TemplateSet name="Generic"><Template name="strings.xml" type="StringInfo"/></TemplateSet>
  <TemplateSet name="GetStatusListInfo"><Template name="status.xml" type="StringInfo"/></TemplateSet>
</PeculiarList>)";

// The time of the waits and budgets of a record's commands in tests, in milliseconds: it moves
// only when a test or a wait moves it.
class CTestClock
{
public:
    static void Set(int64_t ms) { Now() = ms; }
    static void Advance(int64_t ms) { Now() += ms; }
    static int64_t Get() { return Now(); }

private:
    static std::atomic<int64_t>& Now()
    {
        static std::atomic<int64_t> now{0};
        return now;
    }
};

// A countdown on the test clock.
class CTestStopWatch : public CQDStopWatch
{
public:
    explicit CTestStopWatch(int timeoutMs)
        : CQDStopWatch(timeoutMs)
    {
    }
    double GetCurrentTime() const override { return static_cast<double>(CTestClock::Get()) / 1000.0; }
};

// A record whose security flags and template set a test sets, whose progress pauses are
// recorded instead of slept, and whose waits and budgets run on the test clock: a wait takes its
// whole time at once, or is woken as by a stop at the wait numbered m_nStopAtWait (from 1).
class CCommandRecord : public CQDCMNIFInfo
{
public:
    explicit CCommandRecord(int type)
        : CQDCMNIFInfo(type)
    {
        m_strTemplateSetName = "Generic";
    }
    void SetSecurity(bool bV1Sec, bool bPasswordEnabled)
    {
        m_bSNMPv1Security = bV1Sec;
        m_bAdminPasswordEnableFromSNMP = bPasswordEnabled;
    }
    void SetRecoverySupport(bool bSupport) { m_bSupportRecoveryPowerSavingCommand = bSupport; }
    void SetPowerSaving(bool bSaving) { m_bPowerSavingMode = bSaving; }
    void PauseProgress(int ms) override { m_Pauses.push_back(std::to_string(m_ProgressPos.load()) + "/" + std::to_string(ms)); }
    std::unique_ptr<CQDStopWatch> NewStopWatch(int timeoutMs) override
    {
        return std::make_unique<CTestStopWatch>(timeoutMs);
    }
    int WaitCommandStop(int ms) override
    {
        std::lock_guard<std::mutex> lock(m_WaitSync);
        m_Waits.push_back(ms);
        if (static_cast<int>(m_Waits.size()) == m_nStopAtWait)
            return 0;
        CTestClock::Advance(ms);
        return 1;
    }
    std::vector<int> Waits()
    {
        std::lock_guard<std::mutex> lock(m_WaitSync);
        return m_Waits;
    }

    std::vector<std::string> m_Pauses;
    int m_nStopAtWait = 0;

private:
    std::mutex m_WaitSync;
    std::vector<int> m_Waits;
};

inline int g_nNextType = 0;
inline CQDTarget* NewCommandRecord(CQDCMApi*) { return new CCommandRecord(g_nNextType); }

// One request as the device saw it.
struct SSeen
{
    std::string strList;
    int nLockMode = -1;
    int nLockTimeout = -1;
    std::string strTimeout;
    std::string strPassword;
};

class CCommandFixture : public ::testing::Test
{
protected:
    CCommandFixture()
        : m_Engine({"QDMDQDPC", "QDMDSNMP", "QDMDRebootPolling"}, kCommandMapping, &NewCommandRecord, std::string(),
                   kCommandPeculiar)
    {
    }
    void SetUp() override
    {
        CTestClock::Set(0);
        TraceAll();
    }
    void TearDown() override
    {
        for (CCommandRecord* pRecord : m_Records)
            pRecord->Destroy(false);
        m_Engine.Pump(0);
    }
    CCommandRecord* NewRecord(int type = 0)
    {
        g_nNextType = type;
        auto* pRecord = static_cast<CCommandRecord*>(m_Engine.Wrapper().GetApi()->NewTarget());
        pRecord->SetQDCMWrapper(&m_Engine.Wrapper());
        pRecord->SetUnicast(true);
        m_Records.push_back(pRecord);
        return pRecord;
    }
    static void Set(CQDCMNIFInfo* pRecord, const char* path, int value) { SetRecordInt(pRecord, path, value); }
    static void SetText(CQDCMNIFInfo* pRecord, const char* path, const std::string& text)
    {
        SetRecordText(pRecord, path, text);
    }
    static bool Has(CQDCMNIFInfo* pRecord, const char* path) { return pRecord->FindProperty(path, false) != nullptr; }

    // Records every request; the lists in m_Failing fail with a time-out.
    void TraceAll()
    {
        STestAnswer answer;
        answer.m_Action = [this](CQDModuleInstance*, CQDModuleParamCollection* pParams) {
            SSeen seen;
            seen.strList = Text(pParams->GetPacketListName());
            if (CQDModuleParam* pTimeout = pParams->Find("timeout"))
                seen.strTimeout = Text(pTimeout->ToString(""));
            CQDTarget* pTarget = pParams->GetTarget();
            {
                CQDTargetLock lock(pTarget);
                CQDProperty* pRoot = pTarget->GetRootProperty();
                if (CQDProperty* pMode = pRoot->FindProperty("QDPC.LockMode", false))
                    seen.nLockMode = pMode->ToInt(-1);
                if (CQDProperty* pTime = pRoot->FindProperty("QDPC.LockTimeout", false))
                    seen.nLockTimeout = pTime->ToInt(-1);
                seen.strPassword = Text(pTarget->GetPassword());
            }
            int nth = 0;
            std::function<void(CQDTarget*)> extra;
            {
                std::lock_guard<std::mutex> lock(m_Sync);
                m_Seen.push_back(seen);
                for (const SSeen& earlier : m_Seen)
                    nth += earlier.strList == seen.strList ? 1 : 0;
                auto entry = m_Extra.find(seen.strList);
                if (entry != m_Extra.end())
                    extra = entry->second;
            }
            if (extra)
                extra(pTarget);
            if (m_Failing.count(seen.strList) != 0 || m_Failing.count(seen.strList + "#" + std::to_string(nth)) != 0)
                throw new EQDTimeoutException("test", "test", 0);
        };
        CTestModule::SetAnswer("QDMDQDPC", "Get", "*", answer);
        CTestModule::SetAnswer("QDMDSNMP", "Operation", "*", answer);
    }
    // Runs a started command to its end and returns the callback's lines.
    std::vector<std::string> Finish(bool bStarted, const std::function<bool(const std::string&)>& isEnd = IsEnd)
    {
        EXPECT_TRUE(bStarted);
        m_Engine.PumpUntil([&] {
            for (const std::string& line : m_Callback.Lines())
                if (isEnd(line))
                    return true;
            return false;
        });
        m_Engine.Pump(30);
        return m_Callback.Lines();
    }
    static bool IsEnd(const std::string& line)
    {
        for (const char* end : {"OnGetDetail", "OnGetDetailException", "OnRefreshData", "OnRefreshDataException",
                                "OnSetDetail", "OnSetDetailException", "OnLogin", "OnLoginException",
                                "OnChangePassword", "OnChangePasswordException", "OnFactReset",
                                "OnFactResetException", "OnReserved", "OnRebootPolling", "OnExecCommand",
                                "OnExecCommandException", "OnGetStatusListInfo", "OnGetStatusListInfoException"})
            if (line == end || line.rfind(std::string(end) + ":", 0) == 0)
                return true;
        return false;
    }
    std::vector<std::string> Lists()
    {
        std::lock_guard<std::mutex> lock(m_Sync);
        std::vector<std::string> lists;
        for (const SSeen& seen : m_Seen)
            lists.push_back(seen.strList);
        return lists;
    }
    // "<list> mode=<m> timeout=<t>" of every "Exclusive" request.
    std::vector<std::string> Locks()
    {
        std::lock_guard<std::mutex> lock(m_Sync);
        std::vector<std::string> locks;
        for (const SSeen& seen : m_Seen)
            if (seen.strList.rfind("Exclusive", 0) == 0)
                locks.push_back("mode=" + std::to_string(seen.nLockMode) + " timeout=" + std::to_string(seen.nLockTimeout) +
                                " password=" + seen.strPassword);
        return locks;
    }
    // The lines that came over the callback road: the generation's progress reaches the callback
    // directly from the record's thread, in no fixed order with them.
    static std::vector<std::string> Queued(const std::vector<std::string>& lines)
    {
        std::vector<std::string> queued;
        for (const std::string& line : lines)
            if (line.rfind("OnGenerateProgress:", 0) != 0)
                queued.push_back(line);
        return queued;
    }
    static size_t Ends(const std::vector<std::string>& lines)
    {
        size_t n = 0;
        for (const std::string& line : lines)
            n += IsEnd(line) ? 1 : 0;
        return n;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_Sync);
        m_Seen.clear();
        m_Callback.Clear();
    }

    CStartedWrapper m_Engine;
    CRecordingCallback m_Callback;
    std::vector<CCommandRecord*> m_Records;
    std::mutex m_Sync;
    std::vector<SSeen> m_Seen;
    // Lists that fail with a time-out: "<list>" always, "<list>#<n>" its n-th time.
    std::set<std::string> m_Failing;
    // What the device does besides answering, by packet list.
    std::map<std::string, std::function<void(CQDTarget*)>> m_Extra;
};

