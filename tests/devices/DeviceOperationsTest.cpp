// devices tests
// DeviceOperationsTest: operations (with progress, accepted early, built in on the caller's
// thread), command data sets, the power state and the wake from power saving on a test clock,
// the status list and the batch settings, against the recording test driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "QDCallbackInfo.h"
#include "support/CommandTestSupport.h"

namespace
{
using VS = std::vector<std::string>;

class Operations : public CCommandFixture
{
protected:
    // The operation's answer: "EVENT_OPERATION_ACCEPTED" to the listener, then the result.
    static void AnswerOperation(const std::string& packetList, int result, bool bFail = false)
    {
        STestAnswer answer;
        answer.m_Action = [result, bFail](CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) {
            if (IQDProgressListener* pListener = pParams->GetProgressListener())
            {
                CQDCallbackInfo info;
                info.SetEventName("EVENT_OPERATION_ACCEPTED");
                pListener->OnProgress(nullptr, pInstance, pParams->GetTarget(), &info);
            }
            if (bFail)
                throw new EQDTimeoutException("test", "test", 0);
            pParams->GetResult()->SetInt(result);
        };
        CTestModule::SetAnswer("QDMDSNMP", "Operation", packetList, answer);
    }
    static bool IsResult(const std::string& line)
    {
        return line.rfind("OnExecOperation:", 0) == 0 && line != "OnExecOperation:0";
    }
    static size_t IndexOf(const VS& lines, const std::string& line)
    {
        return static_cast<size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
    }
    // The wake: the device leaves power saving at the n-th state request (0: never).
    void WakeAt(int n)
    {
        m_Extra.clear();
        if (n == 0)
            return;
        m_Extra["GetPowerMgmtState_Unicast"] = [this, n](CQDTarget* pTarget) {
            if (++m_nStates < n)
                return;
            CQDTargetLock lock(pTarget);
            pTarget->GetRootProperty()->FindProperty("QDPC.00_0110.CurrentPowerState", true)->SetInt(0);
        };
        m_nStates = 0;
    }
    CCommandRecord* NewSleepingRecord(int type = 0)
    {
        CCommandRecord* pRecord = NewRecord(type);
        pRecord->SetRecoverySupport(true);
        Set(pRecord, "QDPC.00_0110.CurrentPowerState", 1);
        return pRecord;
    }

    int m_nStates = 0;
};
} // namespace

TEST_F(Operations, ExecOperationReportsProgressAndItsResult)
{
    AnswerOperation("ResetScanFolder", 5);
    struct SCase
    {
        const char* szName;
        bool bProgress;
        VS queued;
    };
    const SCase cases[] = {
        {"with progress", true,
         {"OnCommunicationProgress:EVENT_SETRANGE:3", "OnCommunicationProgress:EVENT_DONE_ONE_PACKET:2",
          "OnCommunicationProgress:EVENT_DONE_ONE_PACKET:3", "OnExecOperation:5"}},
        {"without progress", false, {"OnExecOperation:5"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        Clear();
        CCommandRecord* pRecord = NewRecord();
        const VS lines = Finish(pRecord->ExecOperation("ResetScanFolder", &m_Callback, c.bProgress, 4), IsResult);
        // Accepted goes straight to the callback, before the result.
        ASSERT_LT(IndexOf(lines, "OnExecOperation:0"), lines.size());
        EXPECT_LT(IndexOf(lines, "OnExecOperation:0"), IndexOf(lines, "OnExecOperation:5"));
        VS queued;
        for (const std::string& line : lines)
            if (line != "OnExecOperation:0")
                queued.push_back(line);
        EXPECT_EQ(queued, c.queued);
        EXPECT_EQ(pRecord->GetPropertyValue("OperationResult").ToInt(0), 5);
    }
    AnswerOperation("Refused", 0, true);
    Clear();
    CCommandRecord* pFailing = NewRecord();
    const VS lines = Finish(pFailing->ExecOperation("Refused", &m_Callback, false, 4), IsResult);
    EXPECT_EQ(lines.back(), "OnExecOperation:-99");
}

TEST_F(Operations, ABuiltInCommandReportsToItsOwnCallback)
{
    AnswerOperation("ResetScanFolder", 7);
    AnswerOperation("Refused", 0, true);
    CCommandRecord* pRecord = NewRecord();
    CRecordingCallback builtIn;
    // A command of the record runs with its own callback meanwhile.
    ASSERT_TRUE(pRecord->GetDetail(&m_Callback));
    pRecord->ExecBuiltInCommand("ResetScanFolder", &builtIn);
    pRecord->ExecBuiltInCommand("Refused", &builtIn);
    m_Engine.PumpUntil([&] { return builtIn.Count() >= 2; });
    Finish(true);
    EXPECT_EQ(builtIn.Lines(), (VS{"OnExecBuiltInCommand:7", "OnExecBuiltInCommandException:-99"}));
    for (const std::string& line : m_Callback.Lines())
        EXPECT_EQ(line.find("BuiltIn"), std::string::npos) << line;
    EXPECT_EQ(m_Callback.Lines().back(), "OnGetDetail");
}

TEST_F(Operations, ExecCommandRunsTheDataSet)
{
    CCommandRecord* pRecord = NewRecord();
    EXPECT_EQ(Finish(pRecord->ExecCommand("DS", &m_Callback)), VS{"OnExecCommand:DS"});
    EXPECT_EQ(Lists(), VS{"DS_Unicast"});
    Clear();
    m_Failing = {"DS_Unicast"};
    EXPECT_EQ(Finish(pRecord->ExecCommand("DS", &m_Callback)), VS{"OnExecCommandException:DS:EQDTimeoutException"});
}

TEST_F(Operations, PowerStateAndWake)
{
    CQDCMWrapper& wrapper = m_Engine.Wrapper();
    wrapper.SetTimeout(QD_CMW_RECOVERY_POWER_SAVING_INTERVAL, 1000);
    wrapper.SetTimeout(QD_CMW_RECOVERY_POWER_SAVING_MAX, 10000);
    // A device that cannot be woken is awake at once, without a request.
    CCommandRecord* pPlain = NewRecord();
    EXPECT_TRUE(pPlain->GetCurrentPowerState());
    EXPECT_TRUE(pPlain->RecoveryFromPowerSaving());
    EXPECT_FALSE(pPlain->IsPowerSavingMode());
    EXPECT_TRUE(Lists().empty());

    CCommandRecord* pSleeping = NewSleepingRecord();
    EXPECT_TRUE(pSleeping->GetCurrentPowerState());
    EXPECT_TRUE(pSleeping->IsPowerSavingMode());
    m_Failing = {"GetPowerMgmtState_Unicast"};
    EXPECT_FALSE(pSleeping->GetCurrentPowerState());
    EXPECT_EQ(Text(pSleeping->GetLastSyncException(nullptr)), "EQDTimeoutException");
    m_Failing.clear();

    struct SCase
    {
        const char* szName;
        int nWakeupTime; // seconds; -1: none
        int nWakesAt;
        int nReply;
        bool bAwake;
        size_t nWaits;
    };
    const SCase cases[] = {
        {"wakes at the third look", -1, 3, 0, true, 3},
        {"never wakes: the option's limit", -1, 0, 0, false, 10},
        {"never wakes: the device's longer wake-up time", 90, 0, 0, false, 90},
        {"the device's shorter wake-up time", 2, 0, 0, false, 10},
        {"wake refused", -1, 1, 4, false, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        Clear();
        CCommandRecord* pRecord = NewSleepingRecord();
        if (c.nWakeupTime >= 0)
            Set(pRecord, "QDPC.00_0110.WakeupTime", c.nWakeupTime);
        if (c.nReply != 0)
            Set(pRecord, "QDPC.00_0111.PowerMgmtCommandReply", c.nReply);
        WakeAt(c.nWakesAt);
        EXPECT_EQ(pRecord->RecoveryFromPowerSaving(), c.bAwake);
        EXPECT_EQ(pRecord->Waits().size(), c.nWaits);
        const VS lists = Lists();
        ASSERT_FALSE(lists.empty());
        EXPECT_EQ(lists.front(), "ExecutePowerMgmtCommand_Unicast");
        EXPECT_EQ(pRecord->GetPropertyValue("QDPC.00_0111.PowerMgmtCommand").ToInt(-1), 1);
        EXPECT_EQ(lists.size(), c.nWaits + 1);
    }
}

TEST_F(Operations, StatusList)
{
    CTestModule::SetPacketCount("QDMDQDPC", "GetStatusListInfo_Unicast", 6);
    CCommandRecord* pRecord = NewRecord();
    const VS lines = Queued(Finish(pRecord->GetStatusListInfo(&m_Callback)));
    EXPECT_EQ(Lists(), VS{"GetStatusListInfo_Unicast"});
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "OnCommunicationProgress:EVENT_SETRANGE:6");
    EXPECT_EQ(lines[1], "OnCommunicationProgress:EVENT_DONE_ONE_PACKET:6");
    EXPECT_EQ(lines[2], "OnGetStatusListInfoMakeProperty");
    EXPECT_EQ(lines.back(), "OnGetStatusListInfo");
    Clear();
    m_Failing = {"GetStatusListInfo_Unicast"};
    EXPECT_EQ(Finish(pRecord->GetStatusListInfo(&m_Callback)).back(),
              "OnGetStatusListInfoException:EQDTimeoutException");
}

TEST_F(Operations, BatchSettings)
{
    struct SCase
    {
        const char* szName;
        bool bSleeping;
        std::set<std::string> failing;
        VS lists;
        const char* szEnd;
    };
    const SCase cases[] = {
        {"unchanged password: lock, setting, unlock", false, {},
         {"Exclusive_Unicast", "SetDetail_BatchSetting_Unicast", "Exclusive_Unicast"}, "OnSetDetail"},
        {"woken first", true, {},
         {"ExecutePowerMgmtCommand_Unicast", "GetPowerMgmtState_Unicast", "Exclusive_Unicast",
          "SetDetail_BatchSetting_Unicast", "Exclusive_Unicast"},
         "OnSetDetail"},
        {"setting refused: still unlocked", false, {"SetDetail_BatchSetting_Unicast"},
         {"Exclusive_Unicast", "SetDetail_BatchSetting_Unicast", "Exclusive_Unicast"},
         "OnSetDetailException:EQDTimeoutException"},
        {"wake refused", true, {"ExecutePowerMgmtCommand_Unicast"}, {"ExecutePowerMgmtCommand_Unicast"},
         "OnSetDetailException:null"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        Clear();
        m_Failing = c.failing;
        CCommandRecord* pRecord = c.bSleeping ? NewSleepingRecord(1) : NewRecord(1);
        WakeAt(1);
        const VS lines = Finish(pRecord->BatchSettingSetDetail(&m_Callback, nullptr, 9));
        EXPECT_EQ(Lists(), c.lists);
        EXPECT_EQ(lines.back(), c.szEnd);
        EXPECT_EQ(Ends(lines), 1u);
    }
    Clear();
    m_Failing.clear();
    CCommandRecord* pRecord = NewRecord(1);
    Set(pRecord, "MIB.kvsAdminMibAccessSupport", 2);
    EXPECT_EQ(Finish(pRecord->BatchSettingGetDetail(&m_Callback)), VS{"OnGetDetail"});
    EXPECT_EQ(Lists(), VS{"GetDetail_BatchSetting_Unicast"});
    EXPECT_TRUE(pRecord->IsSNMPv1Security());
}
