// Tests of the device status list against the loopback device simulator: the state dialog while
// the record fetches the list, the status-list dialog over the record's generated definitions,
// and the end of the operation (record released, details and template cache dropped) after the
// list dialog's OK or Cancel, after a stop, after a failure and after a command that never
// started; requests while busy or for a device known only from the cache start nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "QDCMWrapper.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "support/StatusListFixture.h"

namespace
{
using StatusListTest = CStatusListFixture;

// A record whose status-list command does not start.
class CNotStartingRecord : public CQDCfgNIFInfo
{
public:
    bool GetStatusListInfo(IQDCMCallbackIF*) override { return false; }
};

int CountStarting(const std::vector<std::string>& calls, const std::string& prefix)
{
    return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                          [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
}

// The cached template document of the status list, marked so that a later read shows whether the
// cache was emptied in between.
void MarkCachedTemplate()
{
    CQDXmlDocument* pDocument = CQDCMWrapper::GetTemplateDefineDocument("GetStatusListInfo_UILayout.dat", "UILayout");
    ASSERT_NE(pDocument, nullptr);
    ASSERT_NE(pDocument->GetDocumentElement(), nullptr);
    pDocument->GetDocumentElement()->SetAttribute("qdtestMark", "cached");
}

bool CachedTemplateMarked()
{
    CQDXmlDocument* pDocument = CQDCMWrapper::GetTemplateDefineDocument("GetStatusListInfo_UILayout.dat", "UILayout");
    return pDocument != nullptr && pDocument->GetDocumentElement() != nullptr &&
           pDocument->GetDocumentElement()->GetAttributeNode("qdtestMark") != nullptr;
}

// The list of a device that protects its settings with a password opens without a login; the
// list dialog's OK and its Cancel both end the operation the same way, and a new one can start.
TEST_F(StatusListTest, ListOfAProtectedDeviceOpensWithoutLoginAndEitherButtonEndsIt)
{
    Device().SetPassword("s3cret");
    CQDCfgNIFInfo* pRecord = SelectRecord();
    int nShowings = 0;
    for (const bool bOK : {true, false})
    {
        SCOPED_TRACE(bOK ? "OK" : "Cancel");
        m_Window.ClearCalls();
        Device().ClearRequests();
        StartStatusList();
        ASSERT_TRUE(WaitOpen(m_pConfig->StatusListLogics(), ++nShowings));
        JoinOperation();
        EXPECT_EQ(m_pConfig->SettingRecord(), pRecord);
        EXPECT_EQ(m_pConfig->SettingEntry(), &m_SelectedRow);
        EXPECT_TRUE(pRecord->IsEditMode());
        EXPECT_GT(pRecord->GetDetailInfoSet().GetLength(), 0);
        EXPECT_EQ(m_pConfig->StatusListLogics().GetNIFInfo(), pRecord);
        EXPECT_EQ(m_pConfig->StatusListLogics().GetMode(), QDCFG_EXEC_STATUS_LIST);

        const std::vector<std::string> calls = m_Window.GetCallTexts();
        // The state dialog ended with 1; the list dialog is the only other dialog.
        EXPECT_EQ(CountStarting(calls, "ShowDialog("), 2);
        EXPECT_EQ(CountStarting(calls, "DialogEnded(1)"), 1);
        EXPECT_EQ(CountStarting(calls, "ShowErrorMessage("), 0);
        EXPECT_EQ(CountStarting(calls, "SetCursorWait("), 1);
        EXPECT_EQ(CountStarting(calls, "SetCursorNormal("), 1);
        // Asked for its list only: no lock, so no password.
        const std::vector<std::string> requests = Device().RequestLog();
        EXPECT_NE(std::find(requests.begin(), requests.end(), "QDPC 00/0110 Q"), requests.end());
        EXPECT_EQ(std::find(requests.begin(), requests.end(), "QDPC 00/0200 C"), requests.end());

        // The list dialog shows the record's generated page.
        ASSERT_NE(m_pConfig->StatusListLogics().GetPane(), nullptr);
        MarkCachedTemplate();
        ASSERT_TRUE(CachedTemplateMarked());
        if (bOK)
            m_pConfig->StatusListLogics().OnOK();
        else
            EXPECT_TRUE(m_pConfig->StatusListLogics().OnCancel());
        ASSERT_TRUE(WaitShowing(m_pConfig->StatusListLogics(), false));
        EXPECT_EQ(m_pConfig->SettingRecord(), nullptr);
        EXPECT_EQ(m_pConfig->SettingEntry(), nullptr);
        EXPECT_FALSE(pRecord->IsEditMode());
        EXPECT_EQ(pRecord->GetDetailInfoSet().GetLength(), 0);
        EXPECT_FALSE(CachedTemplateMarked()) << "the template cache was not emptied";
    }
}

// A request while another device operation holds its record does nothing at all; a selection
// without a live record (a cached device, or nothing) starts nothing and shows nothing, but the
// passwords of the last operation are forgotten.
TEST_F(StatusListTest, RequestWhileBusyOrWithoutALiveRecordStartsNothing)
{
    CQDCfgNIFInfo* pRecord = Record();
    // A row known only from the device cache has no record behind it.
    CQDDeviceInfo cached(nullptr, "02:00:00:61:00:02");
    struct SCase
    {
        const char* szName;
        IQDNIFInfoIF* pSelected;
        bool bBusy;
        const char* szPasswordAfter;
    };
    const SCase cases[] = {
        {"busy", &m_SelectedRow, true, "kept"},
        {"cached device", &cached, false, ""},
        {"nothing selected", nullptr, false, ""},
    };
    m_SelectedRow.SetNIFInfo(pRecord);
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.szName);
        CQDCfgNIFInfo other;
        if (test.bBusy)
        {
            ASSERT_TRUE(m_pConfig->Claim(&other));
        }
        m_Window.SetSelectedNIFInfo(test.pSelected);
        m_pConfig->SetLoginPassword("kept");
        m_pConfig->SetNewPassword("kept");
        m_Window.ClearCalls();
        m_pConfig->StartDeviceStatusList();
        EXPECT_EQ(m_pConfig->SettingRecord(), test.bBusy ? &other : nullptr);
        EXPECT_EQ(std::string(m_pConfig->GetLoginPassword().GetBuffer()), test.szPasswordAfter);
        EXPECT_EQ(std::string(m_pConfig->GetNewPassword().GetBuffer()), test.szPasswordAfter);
        EXPECT_FALSE(pRecord->IsEditMode());
        const std::vector<std::string> calls = m_Window.GetCallTexts();
        for (const char* szCall : {"ShowDialog(", "SetCursorWait(", "ShowErrorMessage("})
            EXPECT_EQ(CountStarting(calls, szCall), 0) << szCall;
        if (test.bBusy)
            m_pConfig->OnEndDeviceStatusList(false);
    }
}

// The state dialog's button during the fetch of a device that does not answer: the dialog ends
// with 0 and no message, and the operation ends with the record's edit mark cleared and its
// details removed.
TEST_F(StatusListTest, StopDuringTheFetchEndsQuietly)
{
    // Without power management the device-state check asks nothing: the fetch is the first exchange.
    Device().SetValue("QDPC.00_0100.SupportPowerMgmtFunction", "0");
    CQDCfgNIFInfo* pRecord = SelectRecord();
    Device().SetSilent(true);
    Device().ClearRequests();
    m_Window.ClearCalls();
    StartStatusList();
    ASSERT_TRUE(WaitShowing(m_pConfig->StateLogics()));
    for (int i = 0; i < 2000 && Device().RequestCount("QDPC 00/0110 Q") == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GT(Device().RequestCount("QDPC 00/0110 Q"), 0);
    m_pConfig->StateLogics().OnOK();
    ASSERT_TRUE(WaitIdle());
    JoinOperation();
    m_Window.JoinCallbackThreads();
    const std::vector<std::string> calls = m_Window.GetCallTexts();
    EXPECT_EQ(CountStarting(calls, "DialogEnded(0)"), 1);
    EXPECT_EQ(CountStarting(calls, "ShowDialog("), 1);
    EXPECT_EQ(CountStarting(calls, "ShowErrorMessage("), 0);
    EXPECT_FALSE(pRecord->IsEditMode());
    EXPECT_EQ(pRecord->GetDetailInfoSet().GetLength(), 0);
    EXPECT_EQ(m_pConfig->SettingEntry(), nullptr);
}

// A fetch that fails (the device does not answer, or answers with replies that end inside their header), and one
// whose command never starts, each show exactly one error box titled with the application's
// caption and end the operation.
class StatusListFailureTest : public CStatusListFixture
{
protected:
    void SetUp() override
    {
        WriteOptions("<Timeout><GetDetailPacket value=\"1000\"/></Timeout><Retry><GetDetailPacket value=\"0\"/></Retry>");
        CStatusListFixture::SetUp();
    }
};

TEST_F(StatusListFailureTest, FailedOrUnstartedFetchShowsOneErrorBoxThenEnds)
{
    // Without power management the device-state check asks nothing: the fetch is the first exchange.
    Device().SetValue("QDPC.00_0100.SupportPowerMgmtFunction", "0");
    CQDCfgNIFInfo* pSimulated = Record();
    ASSERT_FALSE(pSimulated->IsSupportRecoveryPowerSavingCommand());
    CNotStartingRecord notStarting;
    notStarting.SetConfigManager(m_pConfig.get());
    struct SCase
    {
        const char* szName;
        CQDCfgNIFInfo* pRecord;
        bool bSilent;
        bool bMalformed;
    };
    const SCase cases[] = {{"silent device", pSimulated, true, false},
                           {"malformed replies", pSimulated, false, true},
                           {"command not started", &notStarting, false, false}};
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.szName);
        CQDCfgNIFInfo* pRecord = test.pRecord;
        Device().SetSilent(test.bSilent);
        Device().SetMalformedReplies(test.bMalformed);
        Select(pRecord);
        m_Window.ClearCalls();
        StartStatusList();
        ASSERT_TRUE(WaitIdle());
        JoinOperation();
        m_Window.JoinCallbackThreads();
        const std::vector<std::string> calls = m_Window.GetCallTexts();
        const std::string expected = "ShowErrorMessage(" + std::string(m_pConfig->GetAppCaption().GetBuffer()) + ", " +
                                     m_pConfig->GetString("ERROR_FAILED_SETDETAIL").GetBuffer() + ", false)";
        EXPECT_EQ(CountStarting(calls, "ShowErrorMessage("), 1);
        EXPECT_EQ(CountStarting(calls, expected), 1);
        EXPECT_EQ(CountStarting(calls, "DialogEnded(-1)"), 1);
        EXPECT_EQ(CountStarting(calls, "ShowDialog("), 1);
        EXPECT_FALSE(pRecord->IsEditMode());
    }
}

// Completions of a record that no longer holds the operation (it was stopped and ended) open and
// end nothing.
TEST_F(StatusListTest, LateCompletionsOfAnEndedOperationChangeNothing)
{
    CQDCfgNIFInfo* pRecord = Record();
    m_Window.ClearCalls();
    m_pConfig->OnGetStatusListInfo(pRecord);
    m_pConfig->OnGetStatusListInfoException(pRecord, nullptr);
    m_pConfig->OnGetStatusListInfoException(nullptr, nullptr);
    m_Window.JoinCallbackThreads();
    const std::vector<std::string> calls = m_Window.GetCallTexts();
    EXPECT_EQ(CountStarting(calls, "ShowDialog("), 0);
    EXPECT_EQ(CountStarting(calls, "ShowErrorMessage("), 0);
    EXPECT_EQ(m_pConfig->StatusListLogics().GetNIFInfo(), nullptr);
}
} // namespace
