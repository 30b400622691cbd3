// devices tests
// RebootPollingCommandTest: the reboot-polling command against the recording test driver on a
// test clock: the polling parameters, the two waits and stops in them, the budget, the answering
// route, the identity kept through the rebuilt tree (the MAC text in the notation the record is
// listed by), and every end reporting OnRebootPolling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CommandTestSupport.h"

namespace
{
// What the polling module does on one request: answer from an instance (its path), run out
// ("timeout") or fail otherwise ("error"); the test clock moves by the milliseconds first.
struct SPoll
{
    std::string strAnswer;
    // Added to the test clock before the answer or the failure, so a time-out uses up budget as
    // well.
    int nTakesMs;
    // The "MACAddress" text the reply writes into the record, as the answering route notes it.
    std::string strMACWritten = std::string();
};

// The polling parameters one request carried.
struct SPollSeen
{
    std::string strTimeoutList;
    int nMaxTimeout = -1;
    int nElapsed = -1;
    std::string strMAC;
};

// Script sets what the polling module answers, Poll runs one command to its end, and m_PollsSeen
// and the record's waits show what it asked and how long it paused. Time is the test clock's, so
// budgets of a minute cost no real time.
class RebootPolling : public CCommandFixture
{
protected:
    void SetUp() override
    {
        CCommandFixture::SetUp();
        CQDCMWrapper& wrapper = m_Engine.Wrapper();
        // No first wait by default, so the list of waits holds only the second one unless a test
        // sets this itself.
        wrapper.SetTimeout(QD_CMW_REBOOT_FIRST_WAIT, 0);
        wrapper.SetTimeout(QD_CMW_REBOOT_SECOND_WAIT, 2000);
        wrapper.SetTimeout(QD_CMW_REBOOT_MAX, 60000);
    }
    // The polls answer in turn; after the last the device stays silent (time-outs of 1000 ms).
    void Script(const std::vector<SPoll>& polls)
    {
        // Copied, because the action below runs later, when the caller's temporary list is gone.
        m_Polls = polls;
        // Starts the script again, but leaves m_PollsSeen; a test with several cases clears that
        // itself.
        m_nPoll = 0;
        STestAnswer answer;
        answer.m_Action = [this](CQDModuleInstance*, CQDModuleParamCollection* pParams) {
            SPollSeen seen;
            // A parameter that was not sent gives an empty text, so a check on it fails with a
            // readable difference.
            auto text = [&](const char* name) {
                CQDModuleParam* pParam = pParams->Find(name);
                return pParam != nullptr ? Text(pParam->ToString("")) : std::string();
            };
            seen.strTimeoutList = text("timeoutList");
            // The leading 0 lets stoi take a parameter that was not sent: an empty text gives 0,
            // while 60000 becomes 060000 and is still read as decimal 60000.
            seen.nMaxTimeout = std::stoi("0" + text("maxTimeout"));
            seen.nElapsed = std::stoi("0" + text("allElapsedTime"));
            seen.strMAC = text("RebootPollingMACAddress");
            const SPoll poll = m_nPoll < m_Polls.size() ? m_Polls[m_nPoll] : SPoll{"timeout", 1000};
            ++m_nPoll;
            // Noted before any throw, so requests that time out or fail are counted too.
            m_PollsSeen.push_back(seen);
            CTestClock::Advance(poll.nTakesMs);
            if (poll.strAnswer == "timeout")
                throw new EQDTimeoutException("test", "test", 0);
            if (poll.strAnswer == "error")
                throw new EQDUnexpectedException("test", "test", 0);
            // Written before the result is set, as a real route would already have filled the
            // record when its answer is seen.
            if (!poll.strMACWritten.empty())
                SetText(dynamic_cast<CQDCMNIFInfo*>(pParams->GetTarget()), "MACAddress", poll.strMACWritten);
            // The result is the path of the answering instance, from which the command tells the
            // route.
            pParams->GetResult()->SetString(CQDString(poll.strAnswer.c_str()));
        };
        CTestModule::SetAnswer("QDMDRebootPolling", "Polling", "RebootPolling", answer);
    }
    // A batch-setting record (its list information is one request) as a reset leaves it.
    CCommandRecord* NewPolledRecord()
    {
        CCommandRecord* pRecord = NewRecord(1);
        pRecord->SetUnicast(false);
        SetText(pRecord, "MACAddress", "02:00:00:00:00:07");
        // A value from before the reset, there so that a test can see it disappear when the tree
        // is rebuilt.
        Set(pRecord, "QDPC.01_0010.Left", 1);
        return pRecord;
    }
    std::vector<std::string> Poll(CCommandRecord* pRecord, long firstWait)
    {
        // Returns the lines reported up to the end of the command; firstWait is added to the
        // QD_CMW_REBOOT_FIRST_WAIT option.
        return Finish(pRecord->RebootPolling(0, firstWait, &m_Callback));
    }

    std::vector<SPoll> m_Polls;
    size_t m_nPoll = 0;
    std::vector<SPollSeen> m_PollsSeen;
};

using VS = std::vector<std::string>;
} // namespace

// Follows one polling from start to end. A single answer is not enough, as the device may still be
// starting up: the command waits again and needs a second answer before it reads the list
// information.
TEST_F(RebootPolling, TheSecondAnswerReadsTheListInformation)
{
    CQDCMWrapper& wrapper = m_Engine.Wrapper();
    wrapper.SetTimeout(QD_CMW_REBOOT_UNDER_15, 1100);
    wrapper.SetTimeout(QD_CMW_REBOOT_UNDER_30, 1200);
    wrapper.SetTimeout(QD_CMW_REBOOT_UNDER_60, 1300);
    wrapper.SetTimeout(QD_CMW_REBOOT_OVER_60, 1400);
    wrapper.SetTimeout(QD_CMW_REBOOT_FIRST_WAIT, 1000);
    Script({{"RebootPolling.QDPC_for_UDP", 700}, {"RebootPolling.QDPC_for_UDP", 300}});
    CCommandRecord* pRecord = NewPolledRecord();
    const VS lines = Poll(pRecord, 500);
    EXPECT_EQ(lines, VS{"OnRebootPolling:1"});
    EXPECT_FALSE(pRecord->IsRebooting());
    EXPECT_FALSE(pRecord->IsRebootingError());
    // The first wait is the command's and the option's; the second follows the first answer.
    EXPECT_EQ(pRecord->Waits(), (std::vector<int>{1500, 2000}));
    ASSERT_EQ(m_PollsSeen.size(), 2u);
    // Pairs of an upper bound in milliseconds and the time-out used up to it, so 15000,1100 is the
    // under-15 option. The last pair has -1 in place of a bound.
    EXPECT_EQ(m_PollsSeen[0].strTimeoutList, "15000,1100|30000,1200|60000,1300|-1,1400");
    EXPECT_EQ(m_PollsSeen[0].strMAC, "02:00:00:00:00:07");
    EXPECT_EQ(m_PollsSeen[0].nMaxTimeout, 60000);
    // The first wait of 1500 ms does not count against the budget.
    EXPECT_EQ(m_PollsSeen[0].nElapsed, 0);
    // After the second wait the budget is that wait and 10 s.
    EXPECT_EQ(m_PollsSeen[1].nMaxTimeout, 12000);
    EXPECT_EQ(m_PollsSeen[1].nElapsed, 0);
    // The list information comes after the second answer only.
    const VS lists = Lists();
    ASSERT_FALSE(lists.empty());
    EXPECT_EQ(lists.front(), "Peculiar");
    EXPECT_EQ(lists.back(), "GetListInfo_BatchSetting_Unicast");
    EXPECT_EQ(pRecord->GetProbeType(), QD_PROBE_TYPE_QDPC);
    EXPECT_EQ(pRecord->GetPropertyValue("DefaultRoute").ToInt(-1), 0);
    // The tree was rebuilt from the identity.
    EXPECT_FALSE(Has(pRecord, "QDPC.01_0010"));
    EXPECT_EQ(Text(pRecord->GetPropertyValue("MACAddress").ToString("")), "02:00:00:00:00:07");
    EXPECT_EQ(pRecord->GetPropertyValue("QDPC.LockMode").ToInt(-1), 80);
}

TEST_F(RebootPolling, EveryEndReportsOnce)
{
    struct SCase
    {
        const char* szName;
        int nFirstWaitOption;
        // Number of the wait in which the record is stopped, counted from 1, with 0 for no stop. A
        // first wait of 0 is not performed, so the second wait is then number 1.
        int nStopAtWait;
        std::vector<SPoll> polls;
        VS lines;
        bool bError;
        size_t nPolls;
        std::vector<int> waits;
    };
    // Whatever ends the command, one OnRebootPolling line closes it: 1 for success, 0 otherwise. A
    // failure other than a time-out ends it at the first poll and is reported as an exception
    // before that line.
    const SCase cases[] = {
        {"no first wait", 0, 0, {{"RebootPolling.QDPC_for_UDP", 10}, {"RebootPolling.QDPC_for_UDP", 10}},
         {"OnRebootPolling:1"}, false, 2, {2000}},
        {"stop in the first wait", 1000, 1, {}, {"OnRebootPolling:0"}, true, 0, {1000}},
        {"stop in the second wait", 0, 1, {{"RebootPolling.QDPC_for_UDP", 10}}, {"OnRebootPolling:0"}, true, 1, {2000}},
        {"failure", 0, 0, {{"error", 10}},
         {"OnRebootPollingException:EQDUnexpectedException", "OnRebootPolling:0"}, true, 1, {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        Clear();
        // Script does not empty this list, and the polls are counted per case.
        m_PollsSeen.clear();
        m_Engine.Wrapper().SetTimeout(QD_CMW_REBOOT_FIRST_WAIT, c.nFirstWaitOption);
        Script(c.polls);
        CCommandRecord* pRecord = NewPolledRecord();
        pRecord->m_nStopAtWait = c.nStopAtWait;
        EXPECT_EQ(Poll(pRecord, 0), c.lines);
        EXPECT_EQ(pRecord->IsRebootingError(), c.bError);
        EXPECT_FALSE(pRecord->IsRebooting());
        EXPECT_EQ(m_PollsSeen.size(), c.nPolls);
        EXPECT_EQ(pRecord->Waits(), c.waits);
    }
}

TEST_F(RebootPolling, ARequestTimeOutGoesOnTheBudgetEnds)
{
    m_Engine.Wrapper().SetTimeout(QD_CMW_REBOOT_MAX, 5000);
    Script({{"timeout", 2000}, {"timeout", 2000}, {"timeout", 2000}});
    CCommandRecord* pRecord = NewPolledRecord();
    EXPECT_EQ(Poll(pRecord, 0), VS{"OnRebootPolling:0"});
    EXPECT_TRUE(pRecord->IsRebootingError());
    ASSERT_EQ(m_PollsSeen.size(), 3u);
    // Each request gets what is left: 5000, then 5000 - 2000 = 3000, then 1000. The third still
    // takes 2000, which brings the total to 6000, past the budget, so no fourth is sent although
    // the script would go on with time-outs.
    const int expectedMax[] = {5000, 3000, 1000};
    const int expectedElapsed[] = {0, 2000, 4000};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(m_PollsSeen[i].nMaxTimeout, expectedMax[i]) << i;
        EXPECT_EQ(m_PollsSeen[i].nElapsed, expectedElapsed[i]) << i;
    }
}

TEST_F(RebootPolling, TheAnsweringRouteDecides)
{
    struct SCase
    {
        const char* szName;
        std::vector<SPoll> polls;
        int nProbeType;
        int nDefaultRoute;
        const char* szListInfo;
    };
    // The first case has different routes in its two answers: the probe type is that of the
    // network answer, while the default route stays at the 1 of bulk USB. An unknown instance does
    // not fail the command; it just leaves probe type none and route 0.
    const SCase cases[] = {
        {"bulk USB, then the network", {{"RebootPolling.QDPC_for_BSUSB", 10}, {"RebootPolling.QDPC_for_UDP", 10}},
         QD_PROBE_TYPE_QDPC, 1, "GetListInfo_BatchSetting_Unicast"},
        {"the unicast search", {{"Probe.QDPC_for_UDP_Unicast", 10}, {"Probe.QDPC_for_UDP_Unicast", 10}},
         QD_PROBE_TYPE_UNICAST, 0, "GetListInfo_BatchSetting_Unicast"},
        {"SNMP", {{"RebootPolling.SNMP_for_UDP", 10}, {"RebootPolling.SNMP_for_UDP_Subnet", 10}}, QD_PROBE_TYPE_SNMP, 0,
         "GetListInfo_BatchSetting_Unicast"},
        {"an unknown instance", {{"RebootPolling.Other", 10}, {"Elsewhere", 10}}, QD_PROBE_TYPE_NONE, 0,
         "GetListInfo_BatchSetting_Unicast"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        Clear();
        Script(c.polls);
        CCommandRecord* pRecord = NewPolledRecord();
        EXPECT_EQ(Poll(pRecord, 0), VS{"OnRebootPolling:1"});
        EXPECT_EQ(pRecord->GetProbeType(), c.nProbeType);
        EXPECT_EQ(pRecord->GetPropertyValue("DefaultRoute").ToInt(-1), c.nDefaultRoute);
        EXPECT_EQ(Lists().back(), c.szListInfo);
    }
}

// COM is carried over only together with ProbedCOM, the marker that it was found by the search.
// Without the marker it is lost with the old tree, like any value that is not part of the
// identity.
TEST_F(RebootPolling, TheIdentityGoesThroughTheRebuiltTree)
{
    struct SCase
    {
        const char* szName;
        bool bProbedCOM;
        bool bCOMKept;
    };
    for (const SCase& c : {SCase{"with its marker", true, true}, SCase{"without its marker", false, false}})
    {
        SCOPED_TRACE(c.szName);
        Clear();
        Script({{"RebootPolling.QDPC_for_UDP", 10}, {"RebootPolling.QDPC_for_UDP", 10}});
        CCommandRecord* pRecord = NewPolledRecord();
        Set(pRecord, "COM", 3);
        if (c.bProbedCOM)
            Set(pRecord, "ProbedCOM", 1);
        EXPECT_EQ(Poll(pRecord, 0), VS{"OnRebootPolling:1"});
        EXPECT_EQ(Has(pRecord, "COM"), c.bCOMKept);
        if (c.bCOMKept)
        {
            EXPECT_EQ(pRecord->GetPropertyValue("COM").ToInt(-1), 3);
        }
    }
}

TEST_F(RebootPolling, TheMACTextStaysInTheNotationTheRecordIsListedBy)
{
    struct SCase
    {
        const char* szName;
        const char* szListed;
        const char* szWritten;
        const char* szKept;
    };
    // The two texts are compared as addresses, without regard to separators or case. If they name
    // the same device, the listed notation is put back, so whoever looks the record up by that
    // text still finds it. If they differ, as in the last case, the written address stays.
    const SCase cases[] = {
        {"SLP writes separators", "020000000007", "02:00:00:00:00:07", "020000000007"},
        {"QDPC writes bare digits", "02:00:00:00:00:07", "020000000007", "02:00:00:00:00:07"},
        {"lower-case digits", "02AB00000007", "02:ab:00:00:00:07", "02AB00000007"},
        {"another device's address", "020000000007", "02:00:00:00:00:08", "02:00:00:00:00:08"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        Clear();
        Script({{"RebootPolling.SLP", 10, c.szWritten}, {"RebootPolling.SLP", 10, c.szWritten}});
        CCommandRecord* pRecord = NewPolledRecord();
        // Replaces the address NewPolledRecord gave, before the polling starts and notes it.
        SetText(pRecord, "MACAddress", c.szListed);
        EXPECT_EQ(Poll(pRecord, 0), VS{"OnRebootPolling:1"});
        EXPECT_EQ(Text(pRecord->GetPropertyValue("MACAddress").ToString("")), c.szKept);
    }
}
