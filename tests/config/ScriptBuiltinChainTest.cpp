// Tests of the built-in command's road from the settings dialog's script through the state dialog,
// the device-state check and the login, against the simulated devices: the command itself is
// recorded where it would run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QDScriptParams.h"
#include "support/DeviceSettingFixture.h"

namespace
{
using namespace DeviceSettingFixtureDetail;

class ScriptBuiltinChain : public CDeviceSettingFixture
{
protected:
    void OpenSettings(CQDCfgNIFInfo* pRecord)
    {
        const int nOpenings = Openings(Settings());
        Start(pRecord);
        ASSERT_TRUE(WaitShowing(Settings(), nOpenings + 1));
        ASSERT_TRUE(WaitStartReturned());
    }
    // The settings dialog's script asks for the command.
    void ExecBuiltinCommand(CQDCfgNIFInfo* pRecord, bool bLogin)
    {
        CQDScriptParams params;
        params.AddNew()->SetString("ResetScanFolder", QD_CHARSET_UTF8);
        params.AddNew()->SetString("", QD_CHARSET_UTF8);
        params.AddNew()->SetBool(bLogin);
        params.AddNew()->SetString("OnBuiltin", QD_CHARSET_UTF8);
        m_pManager->CallFunction("ExtendExecBuiltinCommand", params, 0, pRecord);
    }
    void CloseSettings()
    {
        CancelSettings();
        ASSERT_TRUE(WaitIdle());
    }
};

TEST_F(ScriptBuiltinChain, WithoutLoginTheCheckRunsTheCommandItself)
{
    CQDCfgNIFInfo* pRecord = Record(kOpen);
    OpenSettings(pRecord);
    Device(kOpen).ClearRequests();
    ExecBuiltinCommand(pRecord, false);
    ASSERT_TRUE(WaitShowing(State(), 2));
    ASSERT_TRUE(WaitFor([&] { return m_pManager->CountOf("ChoiceExecCommand()") == 1; }));
    EXPECT_EQ(m_pManager->GetExecMode(), QDCFG_EXEC_BUILTIN_COMMAND);
    EXPECT_EQ(m_pManager->CountOf("request 10"), 1);
    EXPECT_EQ(m_pManager->CountOf("request 5"), 0);
    EXPECT_EQ(m_pManager->CountOf("PostChoiceExecCommand()"), 0);
    // Nothing was asked of the device: no login.
    EXPECT_TRUE(Device(kOpen).RequestLog().empty());
    State().EndDialog(1);
    CloseSettings();
}

TEST_F(ScriptBuiltinChain, WithLoginTheCommandFollowsTheLogin)
{
    CQDCfgNIFInfo* pRecord = Record(kOpen);
    OpenSettings(pRecord);
    Device(kOpen).ClearRequests();
    ExecBuiltinCommand(pRecord, true);
    ASSERT_TRUE(WaitFor([&] { return m_pManager->CountOf("PostChoiceExecCommand()") == 1; }));
    EXPECT_EQ(m_pManager->CountOf("ChoiceExecCommand()"), 0);
    EXPECT_FALSE(Device(kOpen).RequestLog().empty());
    State().EndDialog(1);
    CloseSettings();
}

TEST_F(ScriptBuiltinChain, ACancelledLoginRunsNothing)
{
    QueuePassword("secret");
    CQDCfgNIFInfo* pRecord = Record(kSecret);
    OpenSettings(pRecord);
    // The kept password no longer opens the device: the password dialog asks.
    m_pManager->SetLoginPassword("");
    ExecBuiltinCommand(pRecord, true);
    ASSERT_TRUE(WaitShowing(Password(), 2));
    // As a user would: once the events of the dialog's opening have been handled.
    if (CDUIPane* pPane = Password().GetPane())
    {
        ASSERT_TRUE(pPane->GetEventThread()->WaitEventLeave(10000));
    }
    EXPECT_TRUE(Password().OnCancel());
    ASSERT_TRUE(WaitFor([&] { return !State().IsShowing(); }));
    EXPECT_EQ(m_pManager->CountOf("PostChoiceExecCommand()"), 0);
    EXPECT_EQ(m_pManager->CountOf("ChoiceExecCommand()"), 0);
    EXPECT_TRUE(Settings().IsShowing());
    CloseSettings();
}
} // namespace
