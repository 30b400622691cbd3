// Tests of the peculiar operation under the send-progress dialog against the simulated device: the
// operation runs on the device, its end is judged by its result alone, and the recovery point of
// the send is closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/SendFixture.h"

namespace
{
using VS = std::vector<std::string>;

class ScriptPeculiarSend : public CSendFixture
{
};

TEST_F(ScriptPeculiarSend, AnOperationThatDoesNotReportSuccessEndsAsFailedWithoutPolling)
{
    MarkLog();
    CPollingRecord* pRecord = SettingRecord(QDCFG_EXEC_PECULIAR_OPERATION);
    m_Send.SetPeculiarOperation("ResetScanFolder");
    // The device refuses the operation: status 1 in its row, the operation's result -1.
    Device().SetOperationResult(1);
    ShowSendProgress();
    ASSERT_TRUE(WaitOutcome());
    const long lResult = pRecord->GetPropertyValue("OperationResult").ToLong(-99);
    ASSERT_EQ(lResult, -1);
    EXPECT_EQ(Caption(), Text("DLG_SEND_PROGRESS.Caption.Error"));
    EXPECT_EQ(Message(), Text(lResult == -99 ? "DLG_SEND_PROGRESS.lbl_Message.Text.Error"
                                             : "DLG_SEND_PROGRESS_CLEAR_FAX_ADDRESS.lbl_Message.Text.Error"));
    const VS lines = LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "RECOVERYPOINT Start \tInfo=" + Device().MAC());
    EXPECT_EQ(lines.back(), "RECOVERYPOINT Failed");
    PressOK();
    EXPECT_EQ(pRecord->m_nPollings.load(), 0);
}
} // namespace
