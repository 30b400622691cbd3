// Tests of sending the settings, the reboot polling after it and the factory reset against the
// loopback device simulator: the edited value reaches the device inside a recovery point of the
// operation log, the send-progress dialog shows the outcome (with the explanation of a refused
// value), closing it polls the device after a first wait shortened by the time the user took, and
// a device that never comes back ends in the reboot-error state.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "DUIEventThread.h"
#include "DUIPaneGroup.h"
#include "QDConfigOptionKeys.h"
#include "support/SendFixture.h"

namespace
{
using SendSettingsTest = CSendFixture;
using VS = std::vector<std::string>;

std::string Str(const CQDString& text) { return NIFText(text); }

void SetText(CQDCfgNIFInfo* pRecord, const char* szPath, const std::string& strText)
{
    CQDVariant value;
    value.SetString(CQDString(strText.c_str()));
    pRecord->SetPropertyValue(szPath, value, true);
}

bool WaitNotRebooting(CQDCMNIFInfo* pRecord)
{
    for (int i = 0; i < 1500 && pRecord->IsRebooting(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return !pRecord->IsRebooting();
}

TEST_F(SendSettingsTest, TheEditedValueReachesTheDeviceAndPollingFindsItAtItsNewAddress)
{
    m_pOptions->SetInt(QDCFG_KEY_TIMEOUT_REBOOT_START, 3000);
    CPollingRecord* pRecord = SettingRecord(QDCFG_EXEC_SEND_SETTING);
    CQDDeviceInfo* pRow = ListRow(pRecord);
    ASSERT_NE(pRow, nullptr);
    m_Send.Begin(pRecord, QDCFG_EXEC_SEND_SETTING, pRow);
    // The administrator moves the device to another address in the dialog.
    const std::string strOldAddress = Device().Address();
    const std::string strNewAddress = SimulatorBlock() + "7";
    Change(pRecord, "General_SysLocation", "Room 67");
    Change(pRecord, "TCPIP_IPAddress", strNewAddress.c_str());
    EXPECT_EQ(Str(pRecord->GetPropertyValue("IPAddress").ToString("")), strOldAddress) << "the exchange keeps the old address";
    m_Send.SetNewPassword("n3w-pass");
    m_Send.SetNewPasswordFlag(true);

    ShowSendProgress();
    ASSERT_TRUE(WaitOutcome());
    EXPECT_EQ(Caption(), Text("DLG_SEND_PROGRESS.Caption.End"));
    EXPECT_EQ(Message(), Text("DLG_SEND_PROGRESS.lbl_Message.Text.End"));
    EXPECT_EQ(Device().GetValue("QDPC.01_0020.SysLocation"), "Room 67");
    // The device, reached at its old address, took the new one as its setting.
    EXPECT_GE(Device().RequestCount("QDPC 01/0010 S"), 1);
    EXPECT_EQ(Device().Address(), strNewAddress);
    EXPECT_EQ(Str(pRecord->GetPropertyValue("IPAddress").ToString("")), strOldAddress);
    EXPECT_EQ(Device().LockModes(), (std::vector<int>{240, 1})) << "lock, then commit";
    // The password went with this one send and no copy of it stays in the manager.
    EXPECT_EQ(Str(pRecord->GetPassword()), "n3w-pass");
    EXPECT_FALSE(m_Send.IsNewPassword());
    EXPECT_EQ(Str(m_Send.GetNewPassword()), "");
    EXPECT_EQ(LogLines(), (VS{"RECOVERYPOINT Start \tInfo=" + Device().MAC(),
                              "SET Start \tQDPC.01_0010.IPAddress," + strOldAddress + "," + strNewAddress +
                                  "\n\tQDPC.01_0020.SysLocation,Lab,Room 67",
                              "SET Done", "RECOVERYPOINT Done"}));

    // The device comes back from its restart at its new address; the user closes the dialog 2.5 s
    // after the device took the settings.
    m_Send.Clock().SetNow(1002.5);
    m_Window.ClearCalls();
    PressOK();
    EXPECT_EQ(pRecord->m_lHandedFirstWait.load(), 3000 - 2500);
    EXPECT_TRUE(pRecord->IsRebooting());
    const VS calls = m_Window.GetCallTexts();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetNIFIcon(3)"), calls.end()) << "the row shows the rebooting state";
    ASSERT_EQ(WaitPollingEnd(), 1);
    EXPECT_FALSE(pRecord->IsRebooting());
    EXPECT_FALSE(pRecord->IsRebootingError());
    EXPECT_EQ(Str(pRecord->GetPropertyValue("IPAddress").ToString("")), strNewAddress);
    // The row follows with the device's new address.
    EXPECT_GE(m_Window.CountOf("RefreshNIFInfo"), 1);
    EXPECT_EQ(Str(pRow->GetValueString("TCPIP_IPAddress", false)), strNewAddress);
    EXPECT_EQ(pRow->GetState(), 0);
}

TEST_F(SendSettingsTest, ADeviceThatNeverComesBackEndsInTheRebootErrorStateAfterTheLimit)
{
    CPollingRecord* pRecord = SettingRecord(QDCFG_EXEC_SEND_SETTING);
    CQDDeviceInfo* pRow = ListRow(pRecord);
    ASSERT_NE(pRow, nullptr);
    m_Send.Begin(pRecord, QDCFG_EXEC_SEND_SETTING, pRow);
    Change(pRecord, "General_SysContact", "nobody");
    Device().SetNeverReturns(true);
    ShowSendProgress();
    ASSERT_TRUE(WaitOutcome());
    EXPECT_EQ(Caption(), Text("DLG_SEND_PROGRESS.Caption.End"));
    PressOK();
    // RebootMax is 20 s in this profile.
    EXPECT_EQ(WaitPollingEnd(), 100);
    EXPECT_FALSE(pRecord->IsRebooting());
    EXPECT_TRUE(pRecord->IsRebootingError());
    EXPECT_EQ(pRow->GetState(), 4) << "the row shows the reboot error";
}

// A device that stays silent, and one that refuses the SNMP part of the set: the dialog shows the
// failure, the recovery point is closed as failed and closing the dialog polls nothing.
TEST_F(SendSettingsTest, AFailedSendEndsTheRecoveryPointAsFailedAndStartsNoPolling)
{
    struct SCase
    {
        const char* szName;
        const char* szItem;
        bool bSilent;
    };
    for (const SCase& c : {SCase{"silent", "General_SysLocation", true}, SCase{"refused", "TrapDest_Address_1", false}})
    {
        SCOPED_TRACE(c.szName);
        MarkLog();
        CPollingRecord* pRecord = SettingRecord(QDCFG_EXEC_SEND_SETTING);
        Change(pRecord, c.szItem, "127.0.0.9");
        Device().SetSilent(c.bSilent);
        Device().RefuseSets(c.bSilent ? 0 : 5, 1);
        ShowSendProgress();
        ASSERT_TRUE(WaitOutcome());
        EXPECT_EQ(Caption(), Text("DLG_SEND_PROGRESS.Caption.Error"));
        // The refused object is none of the explained ones: no second line.
        EXPECT_EQ(Message(), Text("DLG_SEND_PROGRESS.lbl_Message.Text.Error"));
        const VS lines = LogLines();
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines.front(), "RECOVERYPOINT Start \tInfo=" + Device().MAC());
        EXPECT_EQ(lines.back(), "RECOVERYPOINT Failed");
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "RECOVERYPOINT Done"), 0);
        PressOK();
        EXPECT_EQ(pRecord->m_nPollings.load(), 0);
        EXPECT_FALSE(pRecord->IsRebooting());
        Device().SetSilent(false);
        Device().RefuseSets(0, 0);
        // The refused set left the device locked by the record; its lock runs out.
        m_Send.SendProgress().EndDialog(0);
    }
}

TEST_F(SendSettingsTest, ARefusedValueIsExplainedOnlyForTheTablesExactPaths)
{
    struct SCase
    {
        const char* szPath;
        const char* szMessageID;
    };
    const SCase cases[] = {
        {"MIB.kvPrtPclFontSource", "DLG_SEND_PROGRESS_EXTEND_ERROR_FONTSOURE.lbl_Message.Text"},
        {"MIB.kvPrtPclFontNumber", "DLG_SEND_PROGRESS_EXTEND_ERROR_FONTNUMBER.lbl_Message.Text"},
        {"MIB.kvPrtEscp2TextLines", "DLG_SEND_PROGRESS_EXTEND_ERROR_TEXTLINES_ESCP2.lbl_Message.Text"},
        {"MIB.kvPrtFxTextLines", "DLG_SEND_PROGRESS_EXTEND_ERROR_TEXTLINES_FX.lbl_Message.Text"},
        {"MIB.kvPrtI239xTextLines", "DLG_SEND_PROGRESS_EXTEND_ERROR_TEXTLINES_I239X.lbl_Message.Text"},
        {"MIB.kvPrtStandbyTimeout", "DLG_SEND_PROGRESS_EXTEND_ERROR_STANDBYTIMEOUT.lbl_Message.Text"},
        {"MIB.kvPrtAutoShutdownTimeoutData", "DLG_SEND_PROGRESS_EXTEND_ERROR_SHUTDOWNTIMEOUT.lbl_Message.Text"},
        {"MIB.kvPrtLocalDate", "DLG_SEND_PROGRESS_EXTEND_ERROR_LOCALDATE.lbl_Message.Text"},
        {"Lang", "DLG_SEND_PROGRESS_EXTEND_ERROR_CHANNELLANG.lbl_Message.Text"},
        {"Size", "DLG_SEND_PROGRESS_EXTEND_ERROR_INPUTPAPERSIZE.lbl_Message.Text"},
        {"mib.kvprtlocaldate", nullptr},
        {"MIB.kvPrtLocalDate.0", nullptr},
        {"MIB.kvPrtLocalDat", nullptr},
        {"Size ", nullptr},
        {"MIB.kvsTrapDest.1.Address", nullptr},
        {"", nullptr},
    };
    CQDCfgNIFInfo* pRecord = Record();
    EXPECT_EQ(Str(m_Send.GetExtendErrorString(pRecord)), "") << "before any exchange";
    EXPECT_EQ(Str(m_Send.GetExtendErrorString(nullptr)), "");
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szPath);
        SetText(pRecord, "MIB.ErrorPropertyPath", c.szPath);
        const std::string expected = c.szMessageID != nullptr ? "\n" + Text(c.szMessageID) : "";
        EXPECT_EQ(Str(m_Send.GetExtendErrorString(pRecord)), expected);
        if (c.szMessageID != nullptr)
        {
            EXPECT_NE(Text(c.szMessageID), c.szMessageID) << "the string tables hold the explanation";
        }
    }

    // In the dialog the explanation follows the failure text on a line of its own.
    m_Send.Begin(pRecord, QDCFG_EXEC_NONE);
    ShowSendProgress();
    SetText(pRecord, "MIB.ErrorPropertyPath", "MIB.kvPrtStandbyTimeout");
    m_Send.OnSetDetailException(pRecord, nullptr);
    EXPECT_EQ(Message(), Text("DLG_SEND_PROGRESS.lbl_Message.Text.Error") + "\n" +
                             Text("DLG_SEND_PROGRESS_EXTEND_ERROR_STANDBYTIMEOUT.lbl_Message.Text"));
    EXPECT_TRUE(ButtonEnabled());
    PressOK();
}

// Reset commands 1 and 2 reach the device as lock modes 254 and 253 through the requests that end
// the settings dialog and show the send-progress dialog; the recovery point closes once and the
// device is polled after OK.
TEST_F(SendSettingsTest, FactoryResetsReachTheDeviceAsTheirLockModesAndArePolled)
{
    struct SCase
    {
        QDCFG_EXEC_MODE eMode;
        int nLockMode;
    };
    for (const SCase& c : {SCase{QDCFG_EXEC_FACT_RESET_1, 254}, SCase{QDCFG_EXEC_FACT_RESET_2, 253}})
    {
        SCOPED_TRACE(c.nLockMode);
        MarkLog();
        CPollingRecord* pRecord = SettingRecord(c.eMode);
        Device().SetValue("QDPC.01_0020.SysLocation", "Moved");
        Device().ClearRequests();
        const int nSendSteps = m_Send.Requests(0);
        // As after the login of the reset.
        m_Send.PostEndDialogDeviceSetting();
        ASSERT_TRUE(WaitSendProgressActive());
        ASSERT_TRUE(WaitOutcome());
        EXPECT_EQ(m_Send.Requests(0), nSendSteps + 1);
        EXPECT_EQ(m_Send.GetExecMode(), c.eMode);
        EXPECT_EQ(Caption(), Text("DLG_SEND_PROGRESS.Caption.End"));
        EXPECT_EQ(Message(), Text("DLG_SEND_PROGRESS.lbl_Message.Text.End"));
        EXPECT_EQ(Device().LockModes(), (std::vector<int>{240, c.nLockMode}));
        EXPECT_EQ(Device().GetValue("QDPC.01_0020.SysLocation"), "Lab");
        const VS lines = LogLines();
        EXPECT_EQ(lines.front(), "RECOVERYPOINT Start \tInfo=" + Device().MAC());
        EXPECT_EQ(lines.back(), "RECOVERYPOINT Done");
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) { return line.rfind("RECOVERYPOINT", 0) == 0; }),
                  2);
        PressOK();
        EXPECT_EQ(pRecord->m_nPollings.load(), 1);
        EXPECT_TRUE(WaitNotRebooting(pRecord));
        EXPECT_FALSE(pRecord->IsRebootingError());
    }
}

TEST_F(SendSettingsTest, AResetRequestPostsItsCodeByTheCommand)
{
    struct SCase
    {
        int nCommand;
        int nCode;
    };
    for (const SCase& c : {SCase{1, 9}, SCase{2, 13}, SCase{0, 13}, SCase{7, 13}})
    {
        SCOPED_TRACE(c.nCommand);
        const int nBefore = m_Send.Requests(c.nCode);
        m_Send.PostStartExtendFactReset(c.nCommand);
        for (int i = 0; i < 500 && m_Send.Requests(c.nCode) == nBefore; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(m_Send.Requests(c.nCode), nBefore + 1);
    }
}

TEST_F(SendSettingsTest, APeculiarOperationWithoutANameIsRefusedBeforeTheRecoveryPoint)
{
    CPollingRecord* pRecord = SettingRecord(QDCFG_EXEC_PECULIAR_OPERATION);
    m_Send.SetPeculiarOperation("");
    Device().ClearRequests();
    ShowSendProgress();
    ASSERT_TRUE(WaitOutcome());
    EXPECT_EQ(Caption(), Text("DLG_SEND_PROGRESS.Caption.Error"));
    EXPECT_EQ(Message(), Text("DLG_SEND_PROGRESS.lbl_Message.Text.Error"));
    EXPECT_EQ(LogLines(), VS{});
    EXPECT_EQ(Device().RequestLog(), VS{});
    PressOK();
    EXPECT_EQ(pRecord->m_nPollings.load(), 0);
}

// The first wait handed to the polling is RebootStart less the time the stopwatch measured since
// the device took the command (the record adds RebootFirstwait); it may be negative.
TEST_F(SendSettingsTest, TheFirstWaitIsRebootStartLessTheTimeSinceTheDeviceTookTheCommand)
{
    struct SCase
    {
        int nRebootStart;
        int nElapsedMs;
        long lHanded;
    };
    for (const SCase& c : {SCase{0, 2500, -2500}, SCase{0, 7000, -7000}, SCase{20000, 5000, 15000}, SCase{800, 0, 800}})
    {
        SCOPED_TRACE(c.nRebootStart);
        auto* pRecord = new CPollingRecord();
        Record(pRecord);
        m_Send.Begin(pRecord, QDCFG_EXEC_SEND_SETTING);
        m_pOptions->SetInt(QDCFG_KEY_TIMEOUT_REBOOT_START, c.nRebootStart);
        m_Send.Clock().SetNow(2000.0);
        m_Send.GetRebootStopWatch().Start();
        m_Send.Clock().SetNow(2000.0 + c.nElapsedMs / 1000.0);
        m_Send.StartRebootPolingForSettingNIF();
        EXPECT_EQ(pRecord->m_lHandedFirstWait.load(), c.lHanded);
        EXPECT_TRUE(pRecord->IsRebooting());
        pRecord->Stop();
        EXPECT_TRUE(WaitNotRebooting(pRecord));
    }
    // Without a record being set nothing is polled.
    m_Send.Begin(nullptr, QDCFG_EXEC_SEND_SETTING);
    m_Send.StartRebootPolingForSettingNIF();
    EXPECT_EQ(m_Window.CountOf("OnException"), 0);
}
} // namespace

namespace
{
// The whole chain from the settings dialog's OK: the state dialog checks the device and logs in
// (silently, the device has no password), the login posts the end of the two dialogs, which posts
// the send, and the send-progress dialog carries the value to the device.
TEST_F(SendSettingsTest, TheSendFromTheSettingsDialogRunsTheStateDialogAndTheLoginFirst)
{
    CPollingRecord* pRecord = SettingRecord(QDCFG_EXEC_DEVICE_SETTING);
    Change(pRecord, "General_SysLocation", "Via the chain");
    std::thread ok([this] { m_Send.StartSendSettingData(); });
    const bool bShown = WaitSendProgressActive();
    ok.join();
    ASSERT_TRUE(bShown);
    ASSERT_TRUE(WaitOutcome());
    EXPECT_EQ(m_Send.Requests(1), 1);
    EXPECT_EQ(m_Send.Requests(0), 1);
    EXPECT_EQ(m_Send.GetExecMode(), QDCFG_EXEC_SEND_SETTING);
    EXPECT_FALSE(m_Send.ShowState().IsShowing());
    EXPECT_EQ(Caption(), Text("DLG_SEND_PROGRESS.Caption.End"));
    EXPECT_EQ(Device().GetValue("QDPC.01_0020.SysLocation"), "Via the chain");
    PressOK();
    EXPECT_EQ(pRecord->m_nPollings.load(), 1);
    EXPECT_EQ(m_Send.GetSettingNIFInfo(), nullptr) << "closing the dialog ended the operation";
}

// A device with a password the record does not hold: the reset's login asks for it, the user
// cancels, and the settings dialog stays open and is unlocked; nothing reached the device.
class SendSettingsPasswordTest : public CSendFixture
{
protected:
    SendSettingsPasswordTest() { m_strDeviceAttributes += " adminPassword=\"s3cret\""; }
};

TEST_F(SendSettingsPasswordTest, AFailedLoginDuringAResetLeavesTheSettingsDialogUsable)
{
    CPollingRecord* pRecord = SettingRecord(QDCFG_EXEC_DEVICE_SETTING);
    CQDCfgDUIDialogLogics& settings = m_Send.DeviceSetting();
    settings.SetOwner(pRecord, QDCFG_EXEC_DEVICE_SETTING);
    std::thread dialog([&] { m_Window.ShowDialog(&settings); });
    // As a user would: once the dialog is open and the events of its opening have been handled.
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        ASSERT_TRUE(m_Changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_Active[&settings]; }));
    }
    CDUIPaneGroup* pGroup = settings.GetRootPaneGroup();
    CDUIEventThread* pEvents = pGroup != nullptr ? pGroup->GetEventThread() : nullptr;
    if (pEvents != nullptr)
    {
        ASSERT_TRUE(pEvents->WaitEventLeave(10000));
    }
    ASSERT_TRUE(settings.IsShowing());
    settings.LockDialog();
    MarkLog();
    Device().ClearRequests();
    const int nUnlocks = m_Platform.CountOf("UnlockDialog");

    m_Send.PostStartExtendFactReset(1);
    CQDCfgDUIDialogLogics& password = *m_Send.GetInputPasswordLogics();
    // The user cancels the password dialog once it is open.
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        ASSERT_TRUE(m_Changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_Active[&password]; }))
            << "the login asks for the password";
    }
    ASSERT_TRUE(password.IsShowing());
    EXPECT_EQ(m_Send.GetExecMode(), QDCFG_EXEC_FACT_RESET_1);
    bool bCancelled = false;
    for (int i = 0; i < 1000 && !bCancelled; ++i)
    {
        bCancelled = password.OnCancel();
        if (!bCancelled)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(bCancelled);
    for (int i = 0; i < 1000 && m_Send.ShowState().IsShowing(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (int i = 0; i < 1000 && m_Platform.CountOf("UnlockDialog") == nUnlocks; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(m_Send.ShowState().IsShowing());
    EXPECT_TRUE(settings.IsShowing());
    EXPECT_GT(m_Platform.CountOf("UnlockDialog"), nUnlocks);
    EXPECT_EQ(m_Send.Requests(1), 0);
    EXPECT_EQ(m_Send.Requests(0), 0);
    const std::vector<int> modes = Device().LockModes();
    EXPECT_EQ(std::count(modes.begin(), modes.end(), 254), 0) << "no reset reached the device";
    EXPECT_EQ(LogLines(), VS{}) << "no recovery point";
    settings.EndDialog(0);
    dialog.join();
}
} // namespace
