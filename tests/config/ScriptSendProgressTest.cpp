// Tests of the end of a peculiar operation in the send-progress dialog, shown with its controls on
// the window-less platform: the text of each result, the button, and whether closing the dialog
// polls the reboot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/DialogLogicsFixture.h"

namespace
{
class ScriptSendProgress : public CDialogLogicsFixture
{
protected:
    // The manager is handed a pointer to m_Record, a member of this fixture. This body runs before
    // members are destroyed, so the pointer is dropped while the record still exists.
    ~ScriptSendProgress() override { m_pManager->SetSettingRecord(nullptr); }
    // Matches the whole event text, arguments included; a prefix is not enough.
    bool Recorded(const std::string& strEvent)
    {
        for (const std::string& event : m_pManager->GetEvents())
            if (event == strEvent)
                return true;
        return false;
    }

    CTestRecord m_Record;
};

struct SEndCase
{
    long lResult;
    const char* szTextID;
    bool bPolling;
};

TEST_F(ScriptSendProgress, OnlyResultOneEndsThePeculiarOperationWell)
{
    // Both failures leave the reboot unpolled but differ in text: 2 gets the operation's own
    // error, -99 the general send error.
    const std::vector<SEndCase> cases = {{1, "DLG_SEND_PROGRESS_CLEAR_FAX_ADDRESS.lbl_Message.Text", true},
                                         {2, "DLG_SEND_PROGRESS_CLEAR_FAX_ADDRESS.lbl_Message.Text.Error", false},
                                         {-99, "DLG_SEND_PROGRESS.lbl_Message.Text.Error", false}};
    CQDCfgDUIDialogLogics& send = *m_pManager->GetSendProgressLogics();
    m_pManager->SetSettingRecord(&m_Record);
    m_pManager->SetExecMode(QDCFG_EXEC_PECULIAR_OPERATION);
    for (const SEndCase& c : cases)
    {
        const std::string label = std::to_string(c.lResult);
        Show(send, &m_Record, QDCFG_EXEC_PECULIAR_OPERATION);
        // The state before the callback is the reference, so the check for result 0 doesn't depend
        // on what the freshly shown dialog contains.
        const std::string before = NodeControl(send, "lbl_Message").strValue;
        const bool bEnabledBefore = Button(send.GetOKButtonHandle()).bEnabled;
        // The device accepted: nothing changes yet.
        m_pManager->Callbacks().OnExecOperation(&m_Record, 0);
        EXPECT_EQ(NodeControl(send, "lbl_Message").strValue, before) << label;
        EXPECT_EQ(Button(send.GetOKButtonHandle()).bEnabled, bEnabledBefore) << label;
        m_pManager->Callbacks().OnExecOperation(&m_Record, c.lResult);
        EXPECT_EQ(NodeControl(send, "lbl_Message").strValue, Text(c.szTextID)) << label;
        EXPECT_TRUE(Button(send.GetOKButtonHandle()).bEnabled) << label;
        // Events from earlier cases must go first: the polling recorded for result 1 would
        // otherwise still be found for result 2, where none is expected.
        m_pManager->ClearEvents();
        send.OnOK();
        EXPECT_EQ(WaitEnded(send), 1) << label;
        EXPECT_EQ(Recorded("StartRebootPolingForSettingNIF()"), c.bPolling) << label;
        // The setting ends with true even after a failed result; only the polling depends on the
        // outcome.
        EXPECT_TRUE(Recorded("OnEndDeviceSetting(true)")) << label;
    }
    EXPECT_EQ(m_Window.CountOf("OnException"), 0);
}
} // namespace
