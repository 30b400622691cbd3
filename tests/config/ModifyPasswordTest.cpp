// Tests of the administrator password change while the status list holds the record of a
// simulated device that protects its settings: a refused change (wrong current password) keeps
// the dialog open with OK enabled and an error, a corrected second OK changes the password and
// ends the dialog with 1, after which the device refuses the old password with 4096 and accepts
// the new one; the dialog's entries are forgotten once sent and when the dialog ends. Without a
// window, without a held record, or with a command that does not start, nothing hangs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "support/StatusListFixture.h"

namespace
{
class ModifyPasswordTest : public CStatusListFixture
{
protected:
    // Shows the password-change dialog on a thread of its own, as the list dialog's action does;
    // the dialog's end result arrives in m_nResult.
    void ShowModifyPassword(int nTimes)
    {
        m_nResult = -100;
        m_Dialog = std::thread([this] { m_nResult = m_pConfig->ShowModifyPassword(); });
        ASSERT_TRUE(WaitOpen(m_pConfig->ModifyPasswordLogics(), nTimes));
    }
    // The dialog's end result; -100 while it is still open after the wait.
    int WaitResult()
    {
        if (!WaitShowing(m_pConfig->ModifyPasswordLogics(), false))
            return -100;
        if (m_Dialog.joinable())
            m_Dialog.join();
        return m_nResult;
    }
    void TearDown() override
    {
        m_pConfig->CloseAll();
        WaitResult();
        CStatusListFixture::TearDown();
    }
    void TypeEntries(const char* szOld, const char* szNew)
    {
        Type(m_pConfig->ModifyPasswordLogics(), "txt_OldPassword", szOld);
        Type(m_pConfig->ModifyPasswordLogics(), "txt_NewPassword", szNew);
        Type(m_pConfig->ModifyPasswordLogics(), "txt_ConfirmPassword", szNew);
    }
    bool OKEnabled()
    {
        CTestPlatform::Control button;
        m_Platform.GetControl(m_pConfig->ModifyPasswordLogics().GetOKButtonHandle(), button);
        return button.bEnabled;
    }
    int CountMessages(const std::string& strID)
    {
        const std::string text = m_pConfig->GetString(strID.c_str()).GetBuffer();
        int count = 0;
        for (const CTestPlatform::MessageBox& box : m_Platform.GetMessageBoxes())
            count += box.strMessage.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
    bool WaitMessages(const std::string& strID, int nCount)
    {
        for (int i = 0; i < kWaitMs / 10 && CountMessages(strID) < nCount; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return CountMessages(strID) >= nCount;
    }
    bool EntriesEmpty()
    {
        for (const char* szName : {"OldPassword", "NewPassword", "ConfirmPassword"})
            if (m_pConfig->GetOptionText(szName).GetLength() != 0)
                return false;
        return true;
    }

    std::thread m_Dialog;
    std::atomic<int> m_nResult{-100};
};

// A record whose password-change command does not start.
class CNotStartingRecord : public CQDCfgNIFInfo
{
public:
    bool ChangePassword(const char*, const char*, IQDCMCallbackIF*) override { return false; }
};

TEST_F(ModifyPasswordTest, RefusedChangeStaysOpenThenACorrectedOKChangesThePassword)
{
    Device().SetPassword("s3cret");
    CQDCfgNIFInfo* pRecord = SelectRecord();
    StartStatusList();
    ASSERT_TRUE(WaitOpen(m_pConfig->StatusListLogics(), 1));
    JoinOperation();

    ShowModifyPassword(1);
    EXPECT_EQ(m_pConfig->ModifyPasswordLogics().GetNIFInfo(), pRecord);
    EXPECT_EQ(m_pConfig->ModifyPasswordLogics().GetMode(), QDCFG_EXEC_STATUS_LIST);
    // The texts go as typed: nothing is trimmed.
    const char* const szNew = " n3w one ";
    TypeEntries("wrong", szNew);
    m_pConfig->ModifyPasswordLogics().OnOK();
    EXPECT_TRUE(EntriesEmpty()) << "the entries stay after the change took them";
    ASSERT_TRUE(WaitMessages("ERROR_FAILD_CHANGE_PASSWORD", 1));
    for (int i = 0; i < 200 && !OKEnabled(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(OKEnabled());
    EXPECT_TRUE(m_pConfig->ModifyPasswordLogics().IsShowing());
    EXPECT_EQ(Device().GetPassword(), "s3cret");

    // The user corrects the current password; the dialog's other entries are sent again.
    Device().ClearRequests();
    Type(m_pConfig->ModifyPasswordLogics(), "txt_OldPassword", "s3cret");
    m_pConfig->ModifyPasswordLogics().OnOK();
    EXPECT_EQ(WaitResult(), 1);
    EXPECT_EQ(CountMessages("ERROR_FAILD_CHANGE_PASSWORD"), 1);
    EXPECT_EQ(Device().GetPassword(), szNew);
    EXPECT_TRUE(EntriesEmpty());
    EXPECT_EQ(m_pConfig->SettingRecord(), pRecord) << "the change ended the operation that holds the record";

    EXPECT_TRUE(m_pConfig->StatusListLogics().OnCancel());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(pRecord->GetPassword().GetLength(), 0) << "the record keeps the password after the operation";
    EXPECT_EQ(pRecord->GetNewPassword().GetLength(), 0);
    // The device now refuses the old password as a wrong one and takes the new one.
    EXPECT_FALSE(pRecord->Login("", "s3cret", nullptr));
    int nCode = 0;
    EXPECT_EQ(std::string(pRecord->GetLastSyncException(&nCode).GetBuffer()), "EQDErrorResultException");
    EXPECT_EQ(nCode, 4096);
    EXPECT_TRUE(pRecord->Login("", szNew, nullptr));
}

// The dialog reached through the list dialog's action: Cancel ends it with 0 and forgets what was
// typed.
TEST_F(ModifyPasswordTest, CancelEndsTheDialogAndForgetsTheEntries)
{
    SelectRecord();
    StartStatusList();
    ASSERT_TRUE(WaitOpen(m_pConfig->StatusListLogics(), 1));
    JoinOperation();
    m_Dialog = std::thread([this] { m_pConfig->StatusListLogics().OnModifyPassword(); });
    ASSERT_TRUE(WaitOpen(m_pConfig->ModifyPasswordLogics(), 1));
    TypeEntries("s3cret", "n3w-one");
    EXPECT_TRUE(m_pConfig->ModifyPasswordLogics().OnCancel());
    WaitResult();
    EXPECT_FALSE(m_pConfig->ModifyPasswordLogics().IsShowing());
    EXPECT_TRUE(EntriesEmpty());
    EXPECT_EQ(Device().RequestCount("QDPC 00/0200 C"), 0);
}

// Without a window the dialog is not shown and the result is 0; with no record held, OK sends
// nothing and leaves OK disabled; a command that does not start shows the error and enables OK.
TEST_F(ModifyPasswordTest, NoWindowNoRecordOrNoStartNeverHangs)
{
    m_pConfig->SetMainWindow(nullptr);
    EXPECT_EQ(m_pConfig->ShowModifyPassword(), 0);
    m_pConfig->SetMainWindow(&m_Window);

    ShowModifyPassword(1);
    TypeEntries("s3cret", "n3w-one");
    m_pConfig->ModifyPasswordLogics().OnOK();
    EXPECT_FALSE(OKEnabled());
    EXPECT_EQ(CountMessages("ERROR_FAILD_CHANGE_PASSWORD"), 0);
    EXPECT_TRUE(m_pConfig->ModifyPasswordLogics().OnCancel());
    EXPECT_EQ(WaitResult(), 0);

    CNotStartingRecord record;
    ASSERT_TRUE(m_pConfig->Claim(&record));
    ShowModifyPassword(2);
    TypeEntries("s3cret", "n3w-one");
    m_pConfig->ModifyPasswordLogics().OnOK();
    EXPECT_EQ(CountMessages("ERROR_FAILD_CHANGE_PASSWORD"), 1);
    EXPECT_TRUE(OKEnabled());
    EXPECT_TRUE(m_pConfig->ModifyPasswordLogics().IsShowing());
    EXPECT_TRUE(m_pConfig->ModifyPasswordLogics().OnCancel());
    EXPECT_EQ(WaitResult(), 0);
    m_pConfig->OnEndDeviceStatusList(false);
}
} // namespace
