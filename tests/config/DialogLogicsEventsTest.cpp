// config tests
// DialogLogicsEventsTest: the application's dialogs shown over the built definition set with the
// operations recorded: what OnActive, OnOK and OnCancel call, the login and password outcomes,
// the log bookkeeping of the options dialog, progress, the send and reset outcomes, the state
// texts, pane switching, the end of a dialog without controls and an end that arrives from another
// thread around the generation of the controls.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DUIControlIF.h"
#include "DUIEventThread.h"
#include "DUIIOData.h"
#include "DUIIODataCollection.h"
#include "DUINode.h"
#include "DUIPane.h"
#include "support/CfgManagerFixture.h"
#include "support/DialogLogicsFixture.h"
#include "QDConfigOptionKeys.h"
#include "QDException.h"

namespace
{

using Events = std::vector<std::string>;

// Each test acts on a dialog and compares two records: the operations the manager was asked for
// and the calls that reached the platform. Showing a dialog already records something in both, so
// tests clear them between the showing and the step they are about.
class DialogLogicsEvents : public CDialogLogicsFixture
{
protected:
    // The recorded operations other than the values written back.
    Events Operations()
    {
        Events out;
        // Comparing with rfind at position 0 is a prefix test. Values written back are left out
        // because their number depends on the dialog's controls, while tests compare the remaining
        // operations as a complete ordered list; WroteValue looks at the writes.
        for (const std::string& event : m_pManager->GetEvents())
            if (event.rfind("SetData(", 0) != 0)
                out.push_back(event);
        return out;
    }
    bool WroteValue(const char* szName)
    {
        for (const std::string& event : m_pManager->GetEvents())
            if (event == std::string("SetData(") + szName + ")")
                return true;
        return false;
    }
    CQDCfgDUIDialogLogics& State() { return *m_pManager->GetShowStateLogics(); }
    CQDCfgDUIDialogLogics& Password() { return *m_pManager->GetInputPasswordLogics(); }
    // The state dialog and the password dialog over it, as the login of a device operation shows them.
    void ShowLogin(QDCFG_EXEC_MODE eMode)
    {
        // The state dialog comes first because the password dialog lies over it. Its activation
        // records "PostCheckDeviceState()", which is cleared below so that a later entry of that
        // name must come from the test's own step.
        Show(State(), &m_Record, eMode);
        Show(Password(), &m_Record, eMode);
        m_pManager->ClearEvents();
        m_Platform.ClearCalls();
    }

    // Owner of the dialogs shown for a device. It also carries the stop flag that the state
    // dialog's button sets.
    CTestRecord m_Record;
};

// ---- OnActive ---------------------------------------------------------------------------------

TEST_F(DialogLogicsEvents, OnActiveStartsTheSendAndTheStateCheckOnly)
{
    // Four dialogs are shown but only two operations are expected, in the order of showing. The
    // version and options dialogs thereby prove to start nothing when they become active.
    Show(*m_pManager->GetSendProgressLogics(), &m_Record, QDCFG_EXEC_SEND_SETTING);
    Show(State(), &m_Record, QDCFG_EXEC_DEVICE_SETTING);
    Show(*m_pManager->GetShowVersionLogics(), nullptr, QDCFG_EXEC_NONE);
    Show(*m_pManager->GetOptionSettingLogics(), nullptr, QDCFG_EXEC_NONE);
    EXPECT_EQ((Events{"SendDataForSettingNIF()", "PostCheckDeviceState()"}), Operations());
}

// ---- OnOK -------------------------------------------------------------------------------------

TEST_F(DialogLogicsEvents, OKOfTheSendProgressPollsTheRebootUnlessTheSendFailed)
{
    CQDCfgDUIDialogLogics& logics = *m_pManager->GetSendProgressLogics();
    Show(logics, &m_Record, QDCFG_EXEC_SEND_SETTING);
    // Activation has just recorded the start of the send; without clearing, it would stand in
    // front of the operations of OK.
    m_pManager->ClearEvents();
    logics.OnOK();
    EXPECT_EQ(1, WaitEnded(logics));
    EXPECT_EQ((Events{"StartRebootPolingForSettingNIF()", "OnEndDeviceSetting(true)"}), Operations());

    Show(logics, &m_Record, QDCFG_EXEC_SEND_SETTING);
    // The error is remembered by the dialog and changes what OK does: the polling of the reboot is
    // left out and only the end of the operation remains.
    logics.OnSetDetailError(&m_Record);
    m_pManager->ClearEvents();
    logics.OnOK();
    EXPECT_EQ(1, WaitEnded(logics));
    EXPECT_EQ((Events{"OnEndDeviceSetting(true)"}), Operations());

    // The next showing starts without the error.
    Show(logics, &m_Record, QDCFG_EXEC_SEND_SETTING);
    m_pManager->ClearEvents();
    logics.OnOK();
    EXPECT_EQ(1, WaitEnded(logics));
    EXPECT_EQ((Events{"StartRebootPolingForSettingNIF()", "OnEndDeviceSetting(true)"}), Operations());
}

TEST_F(DialogLogicsEvents, OKOfVersionAndStatusListEndsThem)
{
    CQDCfgDUIDialogLogics& version = *m_pManager->GetShowVersionLogics();
    Show(version, nullptr, QDCFG_EXEC_NONE);
    version.OnOK();
    EXPECT_EQ(1, WaitEnded(version));

    // The status list takes its pane from the record's dialog manager.
    CBlockingDUIManager device(BuiltResourceRoot(), m_pManager.get());
    // The record is given its own dialog manager, since that is where the status list looks for
    // its pane.
    CTestRecord record(&device);
    CQDCfgDUIDialogLogics& list = *m_pManager->GetDeviceStatusListLogics();
    Show(list, &record, QDCFG_EXEC_STATUS_LIST);
    m_pManager->ClearEvents();
    list.OnOK();
    // The status list ends with 0 even on OK, unlike the version dialog with 1, so the result does
    // not tell its two buttons apart.
    EXPECT_EQ(0, WaitEnded(list));
    EXPECT_EQ((Events{"OnEndDeviceStatusList(true)"}), Operations());
}

TEST_F(DialogLogicsEvents, OKOfTheSettingsSendsOnlyWhenConfirmedAndStaysLocked)
{
    CQDCfgDUIDialogLogics& logics = *m_pManager->GetDeviceSettingLogics();
    Show(logics, &m_Record, QDCFG_EXEC_DEVICE_SETTING);
    m_pManager->ClearEvents();
    m_Platform.ClearCalls();
    // The dialog is locked while the question is open and unlocked again when the user declines,
    // which gives one call of each.
    m_Platform.QueueConfirmAnswer(false);
    logics.OnOK();
    EXPECT_TRUE(Operations().empty());
    EXPECT_EQ(1, m_Platform.CountOf("LockDialog"));
    EXPECT_EQ(1, m_Platform.CountOf("UnlockDialog"));

    m_Platform.QueueConfirmAnswer(true);
    logics.OnOK();
    EXPECT_EQ((Events{"StartSendSettingData()"}), Operations());
    // The counts run on from the declined try: a second lock and still one unlock. The missing
    // unlock is the point, as the settings must not be edited while they are being sent.
    EXPECT_EQ(2, m_Platform.CountOf("LockDialog"));
    EXPECT_EQ(1, m_Platform.CountOf("UnlockDialog"));
    EXPECT_TRUE(IsOpen(logics));
    const std::vector<std::string> texts = MessageTexts();
    ASSERT_EQ(2u, texts.size());
    // The index 1 is the question of the second try; the first try asked one too, hence the two
    // texts.
    EXPECT_NE(std::string::npos, texts[1].find(Text("QUESTION_START_SETDETAIL")));
}

TEST_F(DialogLogicsEvents, OKOfThePasswordDialogWritesThePasswordThenChecksTheDevice)
{
    ShowLogin(QDCFG_EXEC_DEVICE_SETTING);
    Password().OnOK();
    EXPECT_TRUE(WroteValue("Password"));
    EXPECT_EQ((Events{"PostCheckDeviceState()"}), Operations());
    // Buttons and edit field stay disabled while the login is pending, so a second OK or a changed
    // password cannot cross it. The outcome of the login enables them again or ends the dialog.
    EXPECT_FALSE(Button(Password().GetOKButtonHandle()).bEnabled);
    EXPECT_FALSE(Button(Password().GetCancelButtonHandle()).bEnabled);
    EXPECT_FALSE(NodeControl(Password(), "txt_Password").bEnabled);
    EXPECT_TRUE(IsOpen(Password()));
}

TEST_F(DialogLogicsEvents, OKOfThePasswordChangeWritesTheValuesThenChanges)
{
    CQDCfgDUIDialogLogics& logics = *m_pManager->GetModifyPasswordLogics();
    Show(logics, &m_Record, QDCFG_EXEC_NONE);
    m_pManager->ClearEvents();
    logics.OnOK();
    EXPECT_EQ((Events{"ChangePasswordForSettingNIF()"}), Operations());
    // The button is disabled while the change is pending. An error enables it for another try,
    // whereas success ends the dialog, so the enabling belongs to the error path alone.
    EXPECT_FALSE(Button(logics.GetOKButtonHandle()).bEnabled);
    logics.OnChangePasswordError(&m_Record, nullptr);
    EXPECT_TRUE(Button(logics.GetOKButtonHandle()).bEnabled);
    EXPECT_NE(std::string::npos, MessageTexts().back().find(Text("ERROR_FAILD_CHANGE_PASSWORD")));
    m_pManager->ClearEvents();
    logics.OnChangePasswordDone(&m_Record, true);
    EXPECT_EQ(1, WaitEnded(logics));
    // The passwords typed are forgotten with the dialog.
    EXPECT_EQ((Events{"ClearPasswordEntries()"}), Operations());
}

TEST_F(DialogLogicsEvents, OKOfTheStateDialogAsksTheRunningStepToStop)
{
    Show(State(), &m_Record, QDCFG_EXEC_DEVICE_SETTING);
    EXPECT_FALSE(m_Record.IsStop());
    State().OnOK();
    // The button only sets the flag on the record; the step that is running has to notice it.
    // Disabling the button and changing the text tell the user that the request was taken.
    EXPECT_TRUE(m_Record.IsStop());
    EXPECT_FALSE(Button(State().GetOKButtonHandle()).bEnabled);
    EXPECT_EQ(Text("DLG_SHOW_STATE.CancelMessage"), NodeControl(State(), "lbl_State_Message").strValue);
    // The stopped step ends the dialog, not the button.
    EXPECT_TRUE(IsOpen(State()));
}

// ---- OnCancel ---------------------------------------------------------------------------------

TEST_F(DialogLogicsEvents, CancelOfEachDialog)
{
    CQDCfgDUIDialogLogics& settings = *m_pManager->GetDeviceSettingLogics();
    Show(settings, &m_Record, QDCFG_EXEC_DEVICE_SETTING);
    m_pManager->ClearEvents();
    // The settings dialog asks before it closes even though nothing was edited. Declined, OnCancel
    // returns false and records no operation, so the single end event below belongs to the
    // confirmed cancel.
    m_Platform.QueueConfirmAnswer(false);
    EXPECT_FALSE(settings.OnCancel());
    EXPECT_TRUE(IsOpen(settings));
    m_Platform.QueueConfirmAnswer(true);
    EXPECT_TRUE(settings.OnCancel());
    EXPECT_EQ(0, WaitEnded(settings));
    EXPECT_EQ((Events{"OnEndDeviceSetting(true)"}), Operations());

    CQDCfgDUIDialogLogics& options = *m_pManager->GetOptionSettingLogics();
    Show(options, nullptr, QDCFG_EXEC_NONE);
    const size_t nBoxes = m_Platform.GetMessageBoxes().size();
    EXPECT_TRUE(options.OnCancel());
    EXPECT_EQ(0, WaitEnded(options));
    // Unmodified options close without a question, so the number of boxes stays the same.
    EXPECT_EQ(nBoxes, m_Platform.GetMessageBoxes().size());

    CBlockingDUIManager device(BuiltResourceRoot(), m_pManager.get());
    CTestRecord record(&device);
    CQDCfgDUIDialogLogics& list = *m_pManager->GetDeviceStatusListLogics();
    Show(list, &record, QDCFG_EXEC_STATUS_LIST);
    m_pManager->ClearEvents();
    EXPECT_TRUE(list.OnCancel());
    EXPECT_EQ(0, WaitEnded(list));
    EXPECT_EQ((Events{"OnEndDeviceStatusList(true)"}), Operations());

    Show(State(), &m_Record, QDCFG_EXEC_DEVICE_SETTING);
    // Here true does not mean that the dialog has ended: it stays open, and the test has to end it
    // itself before the next part.
    EXPECT_TRUE(State().OnCancel());
    EXPECT_TRUE(IsOpen(State()));
    State().EndDialog(0);
    EXPECT_EQ(0, WaitEnded(State()));

    CQDCfgDUIDialogLogics& version = *m_pManager->GetShowVersionLogics();
    Show(version, nullptr, QDCFG_EXEC_NONE);
    EXPECT_TRUE(version.OnCancel());
    EXPECT_EQ(0, WaitEnded(version));
}

TEST_F(DialogLogicsEvents, CancelOfModifiedOptionsAsksFirst)
{
    CQDCfgDUIDialogLogics& options = *m_pManager->GetOptionSettingLogics();
    Show(options, nullptr, QDCFG_EXEC_NONE);
    CDUIPane* pTimeout = m_pManager->GetDUIManager()->GetPane("OPT_TIMEOUT");
    ASSERT_NE(nullptr, pTimeout);
    // The pane has to be selected first, because the node's control is needed below to enter a
    // value.
    ASSERT_TRUE(options.SelectPane(pTimeout));
    CDUINode* pNode = pTimeout->GetNode("txt_GetData");
    ASSERT_NE(nullptr, pNode);
    ASSERT_NE(nullptr, pNode->GetControl());
    // Writes straight into the platform's edit field, as typing would do. The options then count
    // as modified and the cancel has to ask.
    m_Platform.SetValueString("Edit", pNode->GetControl()->GetPlatformControl(), "7000", 0, 0);
    const size_t nBoxes = m_Platform.GetMessageBoxes().size();
    m_Platform.QueueConfirmAnswer(false);
    EXPECT_FALSE(options.OnCancel());
    // Exactly one box more than before the cancel: the question itself. The same count taken after
    // the unmodified cancel in the previous test does not move.
    ASSERT_EQ(nBoxes + 1, m_Platform.GetMessageBoxes().size());
    EXPECT_EQ(Text("QUESTION_DEVICE_SETTING_MODIFY"), m_Platform.GetMessageBoxes().back().strMessage);
    EXPECT_TRUE(IsOpen(options));
    m_Platform.QueueConfirmAnswer(true);
    EXPECT_TRUE(options.OnCancel());
    EXPECT_EQ(0, WaitEnded(options));
}

TEST_F(DialogLogicsEvents, CancelOfThePasswordDialogEndsTheStateDialogToo)
{
    ShowLogin(QDCFG_EXEC_DEVICE_SETTING);
    EXPECT_TRUE(Password().OnCancel());
    EXPECT_EQ(0, WaitEnded(Password()));
    // The state dialog waits underneath for the login. If the cancel ended only the password
    // dialog, the state dialog would remain with nothing left to close it.
    EXPECT_EQ(0, WaitEnded(State()));
    EXPECT_EQ((Events{"ClearPasswordEntries()"}), Operations());
}

TEST_F(DialogLogicsEvents, CancelWhileAControlEventRunsDoesNothing)
{
    CBlockingDUIManager blocking(BuiltResourceRoot(), m_pManager.get());
    CTestRecord record(&blocking);
    CQDCfgDUIDialogLogics& list = *m_pManager->GetDeviceStatusListLogics();
    Show(list, &record, QDCFG_EXEC_STATUS_LIST);
    ASSERT_NE(nullptr, list.GetPane());
    ASSERT_NE(nullptr, list.GetPane()->GetEventThread());
    // Posts an event whose handler blocks, so that the pane's event thread is busy for as long as
    // the test wants.
    list.GetPane()->GetEventThread()->PostDUIEvent(list.GetPane(), "Block", nullptr, 0);
    // Posting only queues the event. The cancel must come while the handler is running, so its
    // entry is waited for.
    ASSERT_TRUE(blocking.WaitBlocked(10000));
    m_pManager->ClearEvents();
    // The refusal must leave no trace: the dialog is still open and no operation has been
    // recorded, so the same cancel can be repeated later.
    EXPECT_FALSE(list.OnCancel());
    EXPECT_TRUE(IsOpen(list));
    EXPECT_TRUE(Operations().empty());
    blocking.Release();
    // After the release the handler still needs time to leave. Without this wait the second cancel
    // could meet the event running and be refused again.
    ASSERT_TRUE(list.GetPane()->GetEventThread()->WaitEventLeave(10000));
    EXPECT_TRUE(list.OnCancel());
    EXPECT_EQ(0, WaitEnded(list));
}

TEST_F(DialogLogicsEvents, CancelWithoutPaneOrGroupReturnsFalse)
{
    CQDCfgDUIDialogLogics& settings = *m_pManager->GetDeviceSettingLogics();
    // Without a record the settings have no dialog manager, hence no pane group.
    Show(settings, nullptr, QDCFG_EXEC_DEVICE_SETTING);
    EXPECT_EQ(nullptr, settings.GetRootPaneGroup());
    // With no pane group there is nothing to cancel, and the dialog remains open. It is therefore
    // ended directly, which does not need the group.
    EXPECT_FALSE(settings.OnCancel());
    settings.EndDialog(0);
    EXPECT_EQ(0, WaitEnded(settings));
}

// ---- login outcomes ---------------------------------------------------------------------------

struct SLoginErrorCase
{
    const char* szName;
    // A function and not an object, because each test needs a fresh exception that its holder then
    // owns and deletes. It may return null, which stands for a failure reported without an
    // exception.
    EQDException* (*make)();
    const char* szMessageID;
    // True when the user may try again. False means that both the password dialog and the state
    // dialog beneath it end.
    bool bStaysOpen;
};

// The first and third rows use the same exception class and differ only in the code: 4096 keeps
// the dialog open for another password, 5 ends the login. Choosing by class alone would not be
// enough.
const SLoginErrorCase kLoginErrors[] = {
    {"ResultCode4096", [] { return static_cast<EQDException*>(new EQDErrorResultException("QDPC", "t", 1, "QDPC", 4096)); },
     "ERROR_INCORRECT_PASSWORD", true},
    {"LoginException", [] { return static_cast<EQDException*>(new EQDLoginException("QDPC", "t", 1)); },
     "ERROR_TEMPORARY", false},
    {"OtherResultCode", [] { return static_cast<EQDException*>(new EQDErrorResultException("QDPC", "t", 1, "QDPC", 5)); },
     "ERROR_NO_RESPONSE", false},
    {"OtherException", [] { return static_cast<EQDException*>(new EQDTimeoutException("QDPC", "t", 1)); },
     "ERROR_NO_RESPONSE", false},
    {"NoException", [] { return static_cast<EQDException*>(nullptr); }, "ERROR_NO_RESPONSE", false},
};

class LoginErrors : public DialogLogicsEvents, public ::testing::WithParamInterface<SLoginErrorCase>
{
};

TEST_P(LoginErrors, ShowTheirMessageAndEndOrReopenTheLogin)
{
    const SLoginErrorCase& c = GetParam();
    ShowLogin(QDCFG_EXEC_DEVICE_SETTING);
    // As after OK: the password dialog waits for the login with its controls disabled.
    Password().OnOK();
    // The holder takes over the new exception and lives to the end of the test, so the pointer
    // passed to the dialog stays valid during the call.
    TQDExceptionHolder exception(c.make());
    Password().OnLoginError(&m_Record, exception.get());
    const std::vector<CTestPlatform::MessageBox> boxes = m_Platform.GetMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(Text(c.szMessageID), boxes.back().strMessage);
    EXPECT_EQ(Password().GetDialogCaption().GetBuffer(), boxes.back().strTitle);
    if (c.bStaysOpen)
    {
        EXPECT_TRUE(IsOpen(Password()));
        EXPECT_TRUE(IsOpen(State()));
        EXPECT_TRUE(Button(Password().GetOKButtonHandle()).bEnabled);
        EXPECT_TRUE(Button(Password().GetCancelButtonHandle()).bEnabled);
        EXPECT_TRUE(NodeControl(Password(), "txt_Password").bEnabled);
    }
    else
    {
        // The two dialogs end with different results: 1 for the password dialog, which was left
        // through OK, and -1 for the state dialog, which marks the failed operation.
        EXPECT_EQ(1, WaitEnded(Password()));
        EXPECT_EQ(-1, WaitEnded(State()));
    }
}

INSTANTIATE_TEST_SUITE_P(Outcomes, LoginErrors, ::testing::ValuesIn(kLoginErrors),
                         [](const ::testing::TestParamInfo<SLoginErrorCase>& info) { return info.param.szName; });

struct SLoginResultCase
{
    QDCFG_EXEC_MODE eMode;
    // The operation posted after the login, or null when the mode has no further step. In that
    // case only the clearing of the password entries is expected.
    const char* szNext;
};

// The five modes that send or reset share one next step; the device setting goes on to the details
// and the built-in command to its choice. The last two rows cover modes for which a login leads
// nowhere.
const SLoginResultCase kLoginResults[] = {
    {QDCFG_EXEC_SEND_SETTING, "PostEndDialogDeviceSetting()"},
    {QDCFG_EXEC_FACT_RESET_1, "PostEndDialogDeviceSetting()"},
    {QDCFG_EXEC_FACT_RESET_2, "PostEndDialogDeviceSetting()"},
    {QDCFG_EXEC_RESET_SCAN_FOLDER, "PostEndDialogDeviceSetting()"},
    {QDCFG_EXEC_PECULIAR_OPERATION, "PostEndDialogDeviceSetting()"},
    {QDCFG_EXEC_DEVICE_SETTING, "PostStartGetDetailSequence()"},
    {QDCFG_EXEC_BUILTIN_COMMAND, "PostChoiceExecCommand()"},
    {QDCFG_EXEC_STATUS_LIST, nullptr},
    {QDCFG_EXEC_NONE, nullptr},
};

class LoginResults : public DialogLogicsEvents, public ::testing::WithParamInterface<SLoginResultCase>
{
};

TEST_P(LoginResults, ASuccessEndsThePasswordDialogUnlocksTheSettingsAndGoesOnByMode)
{
    const SLoginResultCase& c = GetParam();
    ShowLogin(c.eMode);
    Password().OnLoginResult(&m_Record, true);
    EXPECT_EQ(1, WaitEnded(Password()));
    // Only the password dialog ends on success. The state dialog stays, since the next step goes
    // on showing its texts there.
    EXPECT_TRUE(IsOpen(State()));
    EXPECT_EQ(1, m_Platform.CountOf("UnlockDialog"));
    // The typed password is cleared before the next step is posted; the comparison of the complete
    // list fixes this order.
    Events expected{"ClearPasswordEntries()"};
    if (c.szNext != nullptr)
        expected.push_back(c.szNext);
    EXPECT_EQ(expected, Operations());
}

// No name function is given, so gtest numbers these cases by their place in the table, starting at
// 0.
INSTANTIATE_TEST_SUITE_P(Modes, LoginResults, ::testing::ValuesIn(kLoginResults));

TEST_F(DialogLogicsEvents, ARefusedLoginResultLetsTheUserTryAgain)
{
    ShowLogin(QDCFG_EXEC_DEVICE_SETTING);
    Password().OnOK();
    // A login that answers false without an exception is treated like the result code 4096: same
    // message, dialog open and controls enabled again.
    Password().OnLoginResult(&m_Record, false);
    EXPECT_EQ(Text("ERROR_INCORRECT_PASSWORD"), m_Platform.GetMessageBoxes().back().strMessage);
    EXPECT_TRUE(IsOpen(Password()));
    EXPECT_TRUE(Button(Password().GetOKButtonHandle()).bEnabled);
    EXPECT_TRUE(NodeControl(Password(), "txt_Password").bEnabled);
}

// ---- the options dialog's log bookkeeping -----------------------------------------------------

struct SLogCase
{
    const char* szName;
    // The logging switch as the dialog shows it. When it is off, a changed path or size leaves the
    // bookkeeping as it was.
    bool bEnable;
    const char* szNewPath;
    int nNewSize;
    int nSizeChangedBefore;  // "FileSizeChanged" before OK
    int nSizeOldBefore;      // "FileSizeOld" before OK
    // The size question comes only when the size differs and the path does not. A new path takes
    // precedence and asks nothing, even if the size was changed along with it.
    bool bQuestion;          // the size question is asked
    bool bAnswer;
    bool bEnds;              // OK goes through (values written, dialog ended)
    // The three bookkeeping values expected in the options after OK, both for an accepted and for
    // a declined change.
    int nPathChanged, nSizeChanged, nSizeOld;  // afterwards
};

// The options start with path "/var/log/q.log", size 2, all change flags 0 (except where set).
const SLogCase kLogCases[] = {
    {"PathChangeIsRecorded", true, "/var/log/other.log", 2, 0, 0, false, false, true, 1, 0, 0},
    {"PathChangeResetsAnEarlierSizeChange", true, "/var/log/other.log", 9, 1, 2, false, false, true, 1, 0, 0},
    {"ConfirmedSizeChangeIsRecorded", true, "/var/log/q.log", 9, 0, 0, true, true, true, 0, 1, 2},
    {"DeclinedSizeChangeWritesNothing", true, "/var/log/q.log", 9, 0, 0, true, false, false, 0, 0, 0},
    {"SecondSizeChangeKeepsTheFirstOldSize", true, "/var/log/q.log", 9, 1, 5, true, true, true, 0, 1, 5},
    {"NoChangeAsksNothing", true, "/var/log/q.log", 2, 0, 0, false, false, true, 0, 0, 0},
    {"LoggingOffWritesNothing", false, "/var/log/other.log", 9, 0, 0, false, false, true, 0, 0, 0},
};

class LogBookkeeping : public DialogLogicsEvents, public ::testing::WithParamInterface<SLogCase>
{
};

TEST_P(LogBookkeeping, OKOfTheOptionsDialog)
{
    const SLogCase& c = GetParam();
    m_pOptions->SetString(QDCFG_KEY_LOG_FILE_PATH, "/var/log/q.log");
    // The stored size is 2. A confirmed change to 9 therefore records 2 as the old size, unless an
    // earlier change is still noted: with the changed flag at 1 and the old size at 5, the 5 is
    // kept.
    m_pOptions->SetInt(QDCFG_KEY_LOG_FILE_SIZE, 2);
    m_pOptions->SetInt(QDCFG_KEY_LOG_FILE_PATH_CHANGED, 0);
    m_pOptions->SetInt(QDCFG_KEY_LOG_FILE_SIZE_CHANGED, c.nSizeChangedBefore);
    m_pOptions->SetInt(QDCFG_KEY_LOG_FILE_SIZE_OLD, c.nSizeOldBefore);
    // The values the dialog shows are the user's edits.
    CQDVariant enable, path, size;
    // The edited values go into the manager before the dialog is shown, while the options keep the
    // stored ones. OK compares the two, so no control has to be operated here.
    enable.SetInt(c.bEnable ? 1 : 0);
    path.SetString(CQDString(c.szNewPath));
    size.SetInt(c.nNewSize);
    m_pManager->SetValue("optLogEnable", enable);
    m_pManager->SetValue("optLogFilePath", path);
    m_pManager->SetValue("optLogFileSize", size);

    CQDCfgDUIDialogLogics& options = *m_pManager->GetOptionSettingLogics();
    Show(options, nullptr, QDCFG_EXEC_NONE);
    m_pManager->ClearEvents();
    // Counted after the showing, so only boxes raised by OK are taken into account.
    const size_t nBoxes = m_Platform.GetMessageBoxes().size();
    // An answer is queued for every row, even where no question is expected. The number of boxes,
    // and not the answer, shows whether the question was asked.
    m_Platform.QueueConfirmAnswer(c.bAnswer);
    options.OnOK();

    const std::vector<CTestPlatform::MessageBox> boxes = m_Platform.GetMessageBoxes();
    ASSERT_EQ(nBoxes + (c.bQuestion ? 1 : 0), boxes.size());
    if (c.bQuestion)
    {
        EXPECT_EQ(Text("CONFIRM_LOGFILESIZE_CHANGED"), boxes.back().strMessage);
    }
    // The default of -1 keeps a missing key apart from a stored 0, so a value that was dropped
    // instead of reset would fail.
    EXPECT_EQ(c.nPathChanged, m_pOptions->GetInt(QDCFG_KEY_LOG_FILE_PATH_CHANGED, -1));
    EXPECT_EQ(c.nSizeChanged, m_pOptions->GetInt(QDCFG_KEY_LOG_FILE_SIZE_CHANGED, -1));
    EXPECT_EQ(c.nSizeOld, m_pOptions->GetInt(QDCFG_KEY_LOG_FILE_SIZE_OLD, -1));
    if (c.bEnds)
    {
        EXPECT_EQ(1, WaitEnded(options));
        // The order counts: the options are written out, then applied, and only then is the view
        // asked to refresh.
        EXPECT_EQ((Events{"OutputOptionSetting()", "ApplyOptions()", "PostCheckViewRefresh()"}), Operations());
        EXPECT_TRUE(WroteValue("optLogFileSize"));
    }
    else
    {
        EXPECT_TRUE(IsOpen(options));
        // This looks at the complete record and not at Operations(), so it also rules out values
        // written back. A declined question has to come before the first write.
        EXPECT_TRUE(m_pManager->GetEvents().empty());
        options.EndDialog(0);
        EXPECT_EQ(0, WaitEnded(options));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LogBookkeeping, ::testing::ValuesIn(kLogCases),
                         [](const ::testing::TestParamInfo<SLogCase>& info) { return info.param.szName; });

// ---- progress ---------------------------------------------------------------------------------

TEST_F(DialogLogicsEvents, ProgressSetsRangeAndPosition)
{
    Show(State(), &m_Record, QDCFG_EXEC_DEVICE_SETTING);
    State().UpdateGetProgress(&m_Record, "EVENT_SETRANGE", 7);
    State().UpdateGetProgress(&m_Record, "EVENT_DONE_ONE_PACKET", 3);
    CTestPlatform::Control progress = NodeControl(State(), "prg_GetProgress");
    EXPECT_EQ(0, progress.lMin);
    EXPECT_EQ(7, progress.lMax);
    EXPECT_EQ(3, progress.lValue);
    // A new range of 0 replaces the maximum but leaves the position at 3, as the values read below
    // show. The unknown event and the null event change neither.
    State().UpdateGetProgress(&m_Record, "EVENT_SETRANGE", 0);
    State().UpdateGetProgress(&m_Record, "EVENT_OTHER", 99);
    State().UpdateGetProgress(&m_Record, nullptr, 99);
    progress = NodeControl(State(), "prg_GetProgress");
    EXPECT_EQ(0, progress.lMin);
    EXPECT_EQ(0, progress.lMax);
    EXPECT_EQ(3, progress.lValue);

    CQDCfgDUIDialogLogics& send = *m_pManager->GetSendProgressLogics();
    Show(send, &m_Record, QDCFG_EXEC_SEND_SETTING);
    send.UpdateSendProgress(&m_Record, "EVENT_SETRANGE", 12);
    EXPECT_EQ(12, NodeControl(send, "prg_SendProgress").lMax);
    // The state dialog has no send progress: nothing happens.
    State().UpdateSendProgress(&m_Record, "EVENT_SETRANGE", 5);
}

TEST_F(DialogLogicsEvents, ProgressArrivesOnSeveralThreadsAtOnce)
{
    CQDCfgDUIDialogLogics& send = *m_pManager->GetSendProgressLogics();
    Show(send, &m_Record, QDCFG_EXEC_SEND_SETTING);
    // Recording is switched off because four threads make 1600 updates here, and the test looks
    // only at the final state of the control.
    m_Platform.SetRecordCalls(false);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&send, this] {
            for (int i = 1; i <= 200; ++i)
            {
                send.UpdateSendProgress(&m_Record, "EVENT_SETRANGE", 200);
                send.UpdateSendProgress(&m_Record, "EVENT_DONE_ONE_PACKET", i);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    const CTestPlatform::Control progress = NodeControl(send, "prg_SendProgress");
    EXPECT_EQ(200, progress.lMax);
    // The threads interleave, so the last position written cannot be predicted. What holds is that
    // it is one of the values sent, between 1 and 200.
    EXPECT_GE(progress.lValue, 1);
    EXPECT_LE(progress.lValue, 200);
}

// The operations' threads go on reporting while the dialog ends: an update either reaches a live
// control or none, never one whose destruction has begun.
TEST_F(DialogLogicsEvents, ProgressDuringTheEndNeverReachesAControlBeingDestroyed)
{
    CQDCfgDUIDialogLogics& send = *m_pManager->GetSendProgressLogics();
    m_Platform.SetRecordCalls(false);
    // The meeting of an update with the end depends on timing, so it is repeated 20 times with a
    // fresh showing in each round.
    for (int nRound = 0; nRound < 20; ++nRound)
    {
        Show(send, &m_Record, QDCFG_EXEC_SEND_SETTING);
        std::atomic<bool> bStop{false};
        std::atomic<int> nStarted{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t)
            threads.emplace_back([&] {
                ++nStarted;
                // The threads run until they are told to stop, and that happens only after the
                // dialog has ended. Updates therefore arrive before, during and after the
                // destruction of the controls.
                for (int i = 0; !bStop; ++i)
                    send.UpdateSendProgress(&m_Record, "EVENT_DONE_ONE_PACKET", i % 100);
            });
        // Both threads must be running before the end begins; otherwise a quick end could be over
        // before the first update.
        while (nStarted < 2)
            std::this_thread::yield();
        send.EndDialog(1);
        EXPECT_EQ(1, WaitEnded(send));
        bStop = true;
        for (std::thread& thread : threads)
            thread.join();
    }
}

// ---- send and reset outcomes ------------------------------------------------------------------

TEST_F(DialogLogicsEvents, SendOutcomesShowTheirCaptionTextAndEnableOK)
{
    // This additional text is expected only after a failed send. The failed reset shows its plain
    // message although the text is still set.
    m_pManager->SetExtendError("\nThe font number is out of range.");
    CQDCfgDUIDialogLogics& send = *m_pManager->GetSendProgressLogics();
    struct
    {
        // Pointer to the member function that reports the outcome, so that one loop body can serve
        // the four of them.
        void (CQDCfgDUIDialogLogics::*fn)(CQDCfgNIFInfo*);
        const char* szCaptionID;
        std::string strText;
    } const cases[] = {
        {&CQDCfgDUIDialogLogics::OnSetDetailEnd, "DLG_SEND_PROGRESS.Caption.End",
         Text("DLG_SEND_PROGRESS.lbl_Message.Text.End")},
        {&CQDCfgDUIDialogLogics::OnSetDetailError, "DLG_SEND_PROGRESS.Caption.Error",
         Text("DLG_SEND_PROGRESS.lbl_Message.Text.Error") + "\nThe font number is out of range."},
        {&CQDCfgDUIDialogLogics::OnFactResetEnd, "DLG_SEND_PROGRESS.Caption.End",
         Text("DLG_SEND_PROGRESS.lbl_Message.Text.End")},
        {&CQDCfgDUIDialogLogics::OnFactResetError, "DLG_SEND_PROGRESS.Caption.Error",
         Text("DLG_SEND_PROGRESS.lbl_Message.Text.Error")},
    };
    for (const auto& c : cases)
    {
        Show(send, &m_Record, QDCFG_EXEC_SEND_SETTING);
        // The button is disabled first, so that finding it enabled afterwards is the work of the
        // outcome and not of the new showing.
        send.EnableButton(false);
        (send.*c.fn)(&m_Record);
        EXPECT_EQ(Text(c.szCaptionID), m_Platform.GetDialogCaption(send.GetDialog()));
        EXPECT_EQ(c.strText, NodeControl(send, "lbl_Message").strValue);
        EXPECT_TRUE(Button(send.GetOKButtonHandle()).bEnabled);
        send.EndDialog(0);
        EXPECT_EQ(0, WaitEnded(send));
    }

    // In this mode the text comes from the caller instead of the string table; only the caption is
    // still looked up. The error is set after the end on the same showing and replaces both.
    Show(send, &m_Record, QDCFG_EXEC_PECULIAR_OPERATION);
    send.SetSendProgressEnd(&m_Record, "Done by the device.");
    EXPECT_EQ(Text("DLG_SEND_PROGRESS.Caption.End"), m_Platform.GetDialogCaption(send.GetDialog()));
    EXPECT_EQ("Done by the device.", NodeControl(send, "lbl_Message").strValue);
    send.SetSendProgressError(&m_Record, "Refused by the device.");
    EXPECT_EQ(Text("DLG_SEND_PROGRESS.Caption.Error"), m_Platform.GetDialogCaption(send.GetDialog()));
    EXPECT_EQ("Refused by the device.", NodeControl(send, "lbl_Message").strValue);
    m_pManager->ClearEvents();
    send.OnOK();
    EXPECT_EQ(1, WaitEnded(send));
    // The last outcome set was the error, so OK does not start the polling of the reboot and only
    // ends the operation.
    EXPECT_EQ((Events{"OnEndDeviceSetting(true)"}), Operations());
}

// ---- state texts ------------------------------------------------------------------------------

TEST_F(DialogLogicsEvents, StateTextsShowTheirStrings)
{
    Show(State(), &m_Record, QDCFG_EXEC_DEVICE_SETTING);
    struct
    {
        // A plain function pointer is enough because the lambdas capture nothing. It also hides
        // that two of the calls take an argument and the others do not.
        void (*fn)(CQDCfgDUIDialogLogics&);
        const char* szID;
    } const cases[] = {
        {[](CQDCfgDUIDialogLogics& l) { l.ShowCheckDeviceStateMessage(); }, "DLG_SHOW_STATE.Message"},
        {[](CQDCfgDUIDialogLogics& l) { l.ShowRecoveryPowerSavingMessage(); },
         "DLG_SHOW_STATE.RecoveryPowerSavingMessage"},
        {[](CQDCfgDUIDialogLogics& l) { l.ShowExecCommandMessage(); }, "DLG_SHOW_STATE.ExecCommandMessage"},
        {[](CQDCfgDUIDialogLogics& l) { l.ShowRecvProgressMessage(); }, "DLG_SHOW_STATE.RecvProgressMessage"},
        {[](CQDCfgDUIDialogLogics& l) { l.ShowMakeStatusListMessage(true); }, "DLG_SHOW_STATE.MakeStatusListMessage"},
        {[](CQDCfgDUIDialogLogics& l) { l.ShowMakePropertyMessage(true); }, "DLG_SHOW_STATE.MakePropertyMessage"},
    };
    for (const auto& c : cases)
    {
        c.fn(State());
        EXPECT_EQ(Text(c.szID), NodeControl(State(), "lbl_State_Message").strValue) << c.szID;
    }
    State().ShowMakeStatusListMessage(false);
    State().ShowMakePropertyMessage(false);
    // The loop has left the property text in the label. Both calls with false must keep it; had
    // the first one written its text, the label would show the status list message now.
    EXPECT_EQ(Text("DLG_SHOW_STATE.MakePropertyMessage"), NodeControl(State(), "lbl_State_Message").strValue);
}

// ---- panes and the end of a dialog ------------------------------------------------------------

TEST_F(DialogLogicsEvents, SelectPaneOfTheShownPaneAndAFailingCheck)
{
    CQDCfgDUIDialogLogics& options = *m_pManager->GetOptionSettingLogics();
    Show(options, nullptr, QDCFG_EXEC_NONE);
    CDUIPane* pTimeout = m_pManager->GetDUIManager()->GetPane("OPT_TIMEOUT");
    CDUIPane* pLog = m_pManager->GetDUIManager()->GetPane("OPT_LOG");
    ASSERT_NE(nullptr, pTimeout);
    ASSERT_NE(nullptr, pLog);
    // Showing the options selects no pane by itself, so the first selection has no earlier pane
    // whose values would need checking.
    EXPECT_EQ(nullptr, options.GetNowPane());
    EXPECT_TRUE(options.SelectPane(pTimeout));
    EXPECT_EQ(pTimeout, options.GetNowPane());
    const size_t nBoxes = m_Platform.GetMessageBoxes().size();
    // The shown pane again: true, and no check (no message box).
    EXPECT_TRUE(options.SelectPane(pTimeout));
    EXPECT_EQ(nBoxes, m_Platform.GetMessageBoxes().size());

    // A time-out below its minimum fails the check: the message is shown and the pane stays.
    CDUINode* pNode = pTimeout->GetNode("txt_GetData");
    ASSERT_NE(nullptr, pNode);
    ASSERT_NE(nullptr, pNode->GetControl());
    m_Platform.SetValueString("Edit", pNode->GetControl()->GetPlatformControl(), "5", 0, 0);
    // The check concerns the pane being left, not the one selected: the bad value is in the
    // time-out pane, and it is the log pane that is refused.
    EXPECT_FALSE(options.SelectPane(pLog));
    EXPECT_EQ(pTimeout, options.GetNowPane());
    EXPECT_EQ(nBoxes + 1, m_Platform.GetMessageBoxes().size());
    EXPECT_NE(0, options.GetErrorMessage().GetLength());

    m_Platform.SetValueString("Edit", pNode->GetControl()->GetPlatformControl(), "6000", 0, 0);
    // With a valid value in the same field the same selection goes through, so the refusal came
    // from the value alone.
    EXPECT_TRUE(options.SelectPane(pLog));
    EXPECT_EQ(pLog, options.GetNowPane());
    options.EndDialog(0);
    EXPECT_EQ(0, WaitEnded(options));
    EXPECT_EQ(nullptr, options.GetNowPane());
}

TEST_F(DialogLogicsEvents, EndDialogWithoutControlsOnlyEndsThePlatformDialog)
{
    CQDCfgDUIDialogLogics& version = *m_pManager->GetShowVersionLogics();
    // The showing then stops short of creating the pane's controls, which is the state an early
    // end would find.
    m_bGenerateControls = false;
    Show(version, nullptr, QDCFG_EXEC_NONE);
    ASSERT_NE(nullptr, version.GetPane());
    EXPECT_EQ(nullptr, version.GetPane()->GetControl());
    m_Platform.ClearCalls();
    version.EndDialog(1);
    EXPECT_EQ(1, WaitEnded(version));
    EXPECT_FALSE(version.IsShowing());
    EXPECT_EQ(nullptr, version.GetNowPane());
    EXPECT_EQ(1, m_Platform.CountOf("EndDialog"));
    // Without controls there is nothing to destroy, so ending the platform's dialog is the only
    // one of the two calls expected.
    EXPECT_EQ(0, m_Platform.CountOf("DestroyPlatformControl"));
    // The handle stays for the operations that still ask for it.
    EXPECT_NE(0u, version.GetDialog());
}

TEST_F(DialogLogicsEvents, SetControlEnabledOfAMissingNodeDoesNothing)
{
    Show(Password(), &m_Record, QDCFG_EXEC_DEVICE_SETTING);
    m_Platform.ClearCalls();
    // The zero count shows that the unknown name is not passed on to the platform. The call with
    // an existing node afterwards shows that the count would have noticed one.
    Password().SetControlEnabled("txt_Missing", false);
    EXPECT_EQ(0, m_Platform.CountOf("SetEnabled"));
    Password().SetControlEnabled("txt_Password", false);
    EXPECT_FALSE(NodeControl(Password(), "txt_Password").bEnabled);
}

// ---- an end while the controls are generated --------------------------------------------------

// A device's dialog manager whose control creation, once armed, stops at the given call until the
// test lets it go on: the window side is then in the middle of generating the dialog's controls.
class CGenerationGate : public CBlockingDUIManager
{
public:
    using CBlockingDUIManager::CBlockingDUIManager;
    // Opens the gate when the object goes, so that a creation held in the wait is released even if
    // the test did not get as far as opening it.
    ~CGenerationGate() override { Open(); }
    // Calls are counted from 1, so the initial 0 matches none and an unarmed gate lets them pass.
    // Only the count is reset here; a gate that has been opened stays open, so a new one is needed
    // for another stop.
    void Arm(int nStopAt)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_nStopAt = nStopAt;
        m_nCalls = 0;
    }
    IDUIControlIF* CreateControl(IDUILayoutIF* pParentIF, CDUINode* pNode, CDUINode* pContainerNode,
                                 CDUINode* pSubNode) override
    {
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            // The comparison is for equality, so one call is held and the later ones go through.
            // Counter and flags are changed only under the mutex.
            if (++m_nCalls == m_nStopAt)
            {
                m_bStopped = true;
                m_Changed.notify_all();
                // Waiting gives the mutex back, which WaitStopped and Open need in order to get
                // in. Both sides use the same condition variable, so each wait checks its own flag
                // and is not misled by the other's notification.
                m_Changed.wait(lock, [this] { return m_bOpen; });
            }
        }
        // The lock has ended with the inner block. Creating the control under it would hold the
        // mutex through code that is not part of the gate.
        return CBlockingDUIManager::CreateControl(pParentIF, pNode, pContainerNode, pSubNode);
    }
    bool WaitStopped()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // Returns false when no creation was held within ten seconds, so the test fails with a
        // message instead of hanging.
        return m_Changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_bStopped; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bOpen = true;
        m_Changed.notify_all();
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    int m_nStopAt = 0;
    int m_nCalls = 0;
    bool m_bStopped = false;
    bool m_bOpen = false;
};

// An operation's thread ends the status list just before, while and just after the window side
// generates its controls: the generation is never cut short under its feet, the end reaches the
// showing thread once, and no control of the pane outlives the end.
TEST_F(DialogLogicsEvents, EndFromAnotherThreadAroundTheGeneration)
{
    enum class EMoment { Before, During, After };
    for (EMoment eMoment : {EMoment::Before, EMoment::During, EMoment::After})
    {
        SCOPED_TRACE(static_cast<int>(eMoment));
        // Gate and record are made anew in each round, because an opened gate does not close
        // again. They are declared before the threads that use them and outlive their joins.
        CGenerationGate device(BuiltResourceRoot(), m_pManager.get());
        CTestRecord record(&device);
        CQDCfgDUIDialogLogics& list = *m_pManager->GetDeviceStatusListLogics();
        list.SetOwner(&record, QDCFG_EXEC_STATUS_LIST);
        m_Platform.SetRecordCalls(true);
        m_Platform.ClearCalls();
        // Before: the window side has set the showing up but not yet generated it.
        m_bGenerateControls = eMoment != EMoment::Before;
        if (eMoment == EMoment::During)
            device.Arm(1);
        // A value that the end in this test does not produce, so 0 can only have come from
        // ShowDialog. It is written by the showing thread and read after the join.
        int nResult = -100;
        std::thread showing([&] { nResult = m_Window.ShowDialog(&list); });
        if (eMoment == EMoment::During)
            EXPECT_TRUE(device.WaitStopped());
        else
            EXPECT_NE(0u, m_Platform.WaitForOpenDialog(10000));
        std::thread ending([&] { list.EndDialog(0); });
        // In the round with the held generation the gate is still closed here. EndDialog therefore
        // has to return without waiting for the generation; if it waited, this join would not come
        // back.
        ending.join();
        if (eMoment == EMoment::Before)
            list.GenerateDUI();
        // Lets the held generation go on to its end. In the other two rounds nothing is waiting
        // and the call has no effect on the controls.
        device.Open();
        showing.join();
        EXPECT_EQ(0, nResult);
        EXPECT_FALSE(list.IsShowing());
        ASSERT_NE(nullptr, list.GetPane());
        EXPECT_EQ(nullptr, list.GetPane()->GetControl());
        EXPECT_EQ(nullptr, list.GetPane()->GetEventThread());
        EXPECT_EQ(1, m_Platform.CountOf("EndDialog"));
        // Only the window side's two buttons and panel are left; nothing is created after the end.
        EXPECT_EQ(3, m_Platform.CountOf("CreatePlatformControl") - m_Platform.CountOf("DestroyPlatformControl"));
        const std::vector<std::string> calls = m_Platform.GetCalls();
        bool bEnded = false;
        for (const std::string& call : calls)
        {
            // From the first EndDialog call onwards the flag stays set, and a creation after it
            // fails with its own text. Counting alone would miss a control that was created late
            // and then destroyed again.
            bEnded = bEnded || call.rfind("EndDialog", 0) == 0;
            EXPECT_FALSE(bEnded && call.rfind("CreatePlatformControl", 0) == 0) << call;
        }
    }
}

} // namespace
