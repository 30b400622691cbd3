// config tests
// CfgManagerStartTest: the manager's start-up and shut-down over the built resources: caption and
// portable mode, right-to-left languages, the splash time, string lookup, the start-up alerts and
// warnings, a missing definition file, the record factory and the order of Terminate.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../QDStdShare/support/FamilyExceptionCapture.h"
#include "support/CfgManagerFixture.h"
#include "QDCfgNIFInfo.h"
#include "QDConfigOptionKeys.h"
#include "QDException.h"
#include "QDFileUtility.h"
#include "QDScriptDebug.h"

namespace
{
// The options store with the language option replaced.
class CLanguageOptions : public CQDConfigOptions
{
public:
    // Copies the name into a std::string, so the caller's text may go away afterwards; null is not
    // allowed, an empty text is.
    explicit CLanguageOptions(const char* szLanguage) : m_strLanguage(szLanguage) {}
    CQDString GetString(const char* path) override
    {
        // Only the language key is answered from the test's value, and an empty value is returned
        // as it is, not replaced by the stored one. Other paths go to the real store, so the rest
        // of the start-up reads its usual options.
        if (CQDString(path) == QDCFG_KEY_ACCEPT_LANGUAGE)
            return CQDString(m_strLanguage.c_str());
        return CQDConfigOptions::GetString(path);
    }

private:
    std::string m_strLanguage;
};

// A wrapper whose engine start fails as a network that cannot be used.
class CNetworkDownWrapper : public CQDCMWrapper
{
public:
    void Inisialize(QD_NEW_TARGET_FUNC, QD_DELETE_TARGET_FUNC, IQDCustomCallbackIF*) override
    {
        // Thrown by pointer, as this exception family is. The module, the address and code 101 are
        // chosen so that a test can tell what the manager replaces in its own exception and what
        // it carries over.
        throw new EQDCommunicationException("QDCMWrapper", "Test", 1, 101, "127.0.0.1");
    }
};

// A debugger that only attaches: script debugging is on while it is set.
class CQuietDebugger : public IQDScriptDebugListener
{
public:
    bool Attach() override { return true; }
    void Detach() override {}
    void FileRegistered(CQDScrDbgFileInfo*) override {}
    void LineReached(QDScriptDebugRecord*) override {}
    void ExceptionRaised(EQDException*) override {}
};

// The options store whose Save fails once armed (the load saves too).
class CUnsavableOptions : public CQDConfigOptions
{
public:
    void Save() override
    {
        // Until armed, the real Save runs, which Start needs; arming it earlier would make the
        // start-up fail instead of the close.
        if (m_bArmed)
            QD_THROW_ARGS(EQDIOException, "QDConfig", "Test", "OptionSettings.xml", 28);
        CQDConfigOptions::Save();
    }
    bool m_bArmed = false;
};

// Finds the first text that begins with the given one and returns its index, or -1 when there is
// none. Callers pass the name with its opening bracket, so "CloseSplash(" matches whatever
// arguments were recorded. Two indexes from the same list can be compared to prove an order.
int IndexOf(const std::vector<std::string>& texts, const std::string& text)
{
    // compare stops at the end of a text shorter than the prefix and reports a difference, so
    // short entries need no length check.
    for (size_t i = 0; i < texts.size(); ++i)
        if (texts[i].compare(0, text.size(), text) == 0)
            return static_cast<int>(i);
    return -1;
}

class CfgManagerStart : public CCfgManagerFixture
{
};
} // namespace

TEST_F(CfgManagerStart, CaptionAndSettingsFilesFollowThePortableMarker)
{
    struct Row
    {
        const char* szName;
        bool bPortable;
        const char* szCaption;
        int nDeletes;
    };
    // The portable row changes both the caption and the clean-up: the setting files are deleted
    // once there and not at all in the installed row.
    for (const Row& row : {Row{"installed", false, "Quindara Config", 0},
                           Row{"portable", true, "Quindara Config (Portable)", 1}})
    {
        SCOPED_TRACE(row.szName);
        CScopedTempFolder folder;
        m_pManager = std::make_unique<CTestCfgManager>(m_Home.Join("Operate.log"));
        m_pOptions = std::make_unique<CQDConfigOptions>();
        // The window outlives each row's manager, so it must be pointed at the new one before
        // Start makes it call back.
        m_Window.SetManager(m_pManager.get());
        Start(LinkedResourceRoot(folder.Path(), row.bPortable));
        EXPECT_EQ(m_pManager->IsPortable(), row.bPortable);
        EXPECT_STREQ(m_pManager->GetAppCaption().GetBuffer(), row.szCaption);
        Stop();
        // Counted after Stop because the deletion belongs to the shut-down; the manager object
        // itself still exists and keeps its record of events.
        EXPECT_EQ(m_pManager->CountOf("DeleteSettingFiles"), row.nDeletes);
    }
}

TEST_F(CfgManagerStart, ArabicTurnsTheWindowRightToLeftFromTheOptionOrTheSystem)
{
    struct Row
    {
        const char* szOption;
        const char* szSystem;
        bool bRightToLeft;
    };
    // A set option wins over the system: "en" with ar_SA stays left to right, while an empty
    // option lets ar_SA decide. "AR" and "ar" both count, so case does not matter. "arn_CL" starts
    // with the letters ar but is another language, so a bare prefix test on the locale would fail
    // the last row.
    for (const Row& row : {Row{"", "ar_SA.UTF-8", true}, Row{"AR", "en_US.UTF-8", true}, Row{"ar", "", true},
                           Row{"en", "ar_SA.UTF-8", false}, Row{"", "en_US.UTF-8", false},
                           Row{"", "arn_CL.UTF-8", false}})
    {
        SCOPED_TRACE(std::string("option '") + row.szOption + "', system '" + row.szSystem + "'");
        // LC_ALL takes precedence over LANG and the other locale variables, so the row does not
        // depend on the machine. An empty LC_ALL would count as unset and let those variables
        // through, hence "C" for the row without a system language.
        CScopedEnv system("LC_ALL", row.szSystem[0] != '\0' ? row.szSystem : "C");
        m_pManager = std::make_unique<CTestCfgManager>(m_Home.Join("Operate.log"));
        m_pOptions = std::make_unique<CLanguageOptions>(row.szOption);
        m_Window.SetManager(m_pManager.get());
        // The window is shared by the rows, so a SetRightToLeft left from an earlier row would be
        // counted again.
        m_Window.ClearCalls();
        Start();
        EXPECT_EQ(m_Window.CountOf("SetRightToLeft"), row.bRightToLeft ? 1 : 0);
        Stop();
    }
}

TEST_F(CfgManagerStart, TheSplashStaysUpTwoSecondsAndClosesBeforeTheStartupWarnings)
{
    // An enabled log on a file that its owner may not write.
    const std::string log = m_Home.Join("readonly.log");
    std::ofstream(log).put('\n');
    // The file has to exist before its write permission is taken away; otherwise the manager could
    // simply create a new log.
    chmod(log.c_str(), 0444);
    WriteOptions("<Log><Enable value=\"1\"/><FilePath value=\"" + log + "\"/></Log>");
    Start("", true);
    const std::vector<CRecordingWindow::Call> calls = m_Window.GetCalls();
    const std::vector<std::string> texts = m_Window.GetCallTexts();
    const int shown = IndexOf(texts, "ShowSplash(");
    const int closed = IndexOf(texts, "CloseSplash(");
    // The prefix holds the caption and the first sentence only, so the rest of the warning may
    // change without breaking the test.
    const int warned = IndexOf(texts, "ShowWarningMessage(Quindara Config, The operation log cannot be written.");
    ASSERT_GE(shown, 0);
    ASSERT_GT(closed, shown);
    EXPECT_GT(warned, closed) << "the warning follows the splash";
    EXPECT_EQ(m_Window.CountOf("ShowWarningMessage"), 1) << "the flag is cleared once shown";
    // The calls and their texts are used as parallel lists: an index found in the texts picks the
    // time stamp of the same call.
    const auto up = std::chrono::duration_cast<std::chrono::milliseconds>(calls[closed].time - calls[shown].time);
    // duration_cast cuts off fractions, so a splash of 1999.7 ms reads as 1999; the limit leaves
    // that one millisecond to rounding.
    EXPECT_GE(up.count(), 1999);
    EXPECT_EQ(m_pManager->CountOf("InitializeDialogs"), 1);
    // The options written above name no search interval, so this is the default.
    EXPECT_EQ(m_pManager->GetProbeInterval(), 2000);
}

TEST_F(CfgManagerStart, GetStringFallsBackToTheIdAndTurnsBackslashNIntoLineBreaks)
{
    Start();
    EXPECT_STREQ(m_pManager->GetString("NO_SUCH_STRING_ID").GetBuffer(), "NO_SUCH_STRING_ID");
    // Starts with a text of its own, so the empty result below shows that GetString wrote to it
    // although this string has no shortcut.
    CQDString shortcut("stale");
    EXPECT_STREQ(m_pManager->GetString("ERROR_ACCESS_OPTIONFILE", &shortcut).GetBuffer(),
                 "The options file cannot be read or written.\nCheck the permissions of your settings folder.");
    EXPECT_STREQ(shortcut.GetBuffer(), "") << "the shortcut is emptied first";
    EXPECT_STREQ(m_pManager->GetString("APP_CAPTION").GetBuffer(), "Quindara Config");
}

TEST_F(CfgManagerStart, AnUnreadableOptionsFileShowsTheStartupAlertAndFails)
{
    // A file where the settings folder should be.
    std::ofstream(SettingsFolder()).put('x');
    // With a plain file in the folder's place no path below it can be opened. Only the fact that
    // something was thrown is checked here, not its type.
    EXPECT_NE(ThrownName([&] { Start("", true); }), "");
    // The whole list is compared, so the alert must be the only event the manager recorded before
    // it gave up.
    EXPECT_EQ(m_pManager->GetEvents(), std::vector<std::string>{"ShowStartupAlert(ERROR_ACCESS_OPTIONFILE)"});
    EXPECT_EQ(m_Window.CountOf("ShowSplash"), 0) << "the options come before the splash";
}

TEST_F(CfgManagerStart, ARecoveredOptionsFileIsToldAfterTheSplash)
{
    mkdir(SettingsFolder().c_str(), 0700);
    // The elements are left unclosed, so the file can be opened but not parsed. In contrast to the
    // unreadable folder, Start is expected to return normally and only warn. The folder is made
    // first because ofstream does not create one.
    std::ofstream(SettingsFolder() + "/OptionSettings.xml") << "<Options><broken";
    Start("", true);
    const std::vector<std::string> texts = m_Window.GetCallTexts();
    const int closed = IndexOf(texts, "CloseSplash(");
    const int warned = IndexOf(texts, "ShowWarningMessage(Quindara Config, The options file could not be used");
    ASSERT_GE(warned, 0);
    EXPECT_GT(warned, closed);
}

TEST_F(CfgManagerStart, ANetworkThatCannotBeUsedIsShownAndRaisedAsTheManagersOwn)
{
    m_pWrapper = std::make_unique<CNetworkDownWrapper>();
    // The holder owns the caught exception; pCommunication below only points into it and is valid
    // as long as the holder is.
    TQDExceptionHolder failure = CatchFamily([&] { Start("", true); });
    auto* pCommunication = dynamic_cast<EQDCommunicationException*>(failure.get());
    ASSERT_NE(pCommunication, nullptr);
    EXPECT_STREQ(pCommunication->GetModule().GetBuffer(), "QDConfig");
    EXPECT_EQ(pCommunication->GetSystemErrorCode(), 101);
    EXPECT_STREQ(pCommunication->GetAddress().GetBuffer(), "");
    const std::vector<std::string> texts = m_Window.GetCallTexts();
    EXPECT_GE(IndexOf(texts, "CloseSplash("), 0);
    EXPECT_GE(IndexOf(texts, "ShowErrorMessage(, The network could not be used."), 0);
}

TEST_F(CfgManagerStart, AMissingDefinitionFileIsNamedAndTerminateLeavesNoThread)
{
    const int threads = ThreadCount();
    CScopedTempFolder folder;
    // The last argument names the file left out of the linked resource tree, so Start fails while
    // it loads the definitions.
    SPathError failure = CatchPathError([&] { Start(LinkedResourceRoot(folder.Path(), false, {"qdres303.dat"}), true); });
    EXPECT_EQ(failure.strName, "EQDOpenException");
    EXPECT_NE(failure.strPath.find("qdres303.dat"), std::string::npos) << failure.strPath;
    EXPECT_GE(IndexOf(m_Window.GetCallTexts(), "CloseSplash("), 0);
    // Stop must also work after a Start that threw half way; the thread count taken before Start
    // shows whether anything was left running.
    Stop();
    EXPECT_EQ(ThreadCount(), threads);
}

TEST_F(CfgManagerStart, TerminateStopsTheRoadBeforeTheDevicesAndCleansUpLast)
{
    CScopedTempFolder folder;
    Start(LinkedResourceRoot(folder.Path(), true));
    m_pManager->StartThread();
    m_pManager->PostRequest(3, &CQDCfgManagerBase::RequestDispatcher, m_pManager.get());
    ASSERT_TRUE(m_Window.WaitForCount("PostCallback", 1, 10000));
    m_Window.JoinCallbackThreads();
    Stop();
    const std::vector<std::string> events = m_pManager->GetEvents();
    const int devices = IndexOf(events, "TerminateDevices(");
    ASSERT_GE(devices, 0);
    // The event text carries the state of the thread and the queue at the moment of the call, so
    // this one comparison proves that both were finished before the devices were shut down.
    EXPECT_EQ(events[devices], "TerminateDevices(thread stopped, queue empty)");
    EXPECT_GT(IndexOf(events, "DeleteSettingFiles("), devices);
    EXPECT_FALSE(m_pManager->IsRunning());
}

TEST_F(CfgManagerStart, TheFactoryMakesApplicationRecordsAndIgnoresNull)
{
    CQDTarget* pTarget = CQDCfgManagerBase::NewTarget(nullptr);
    auto* pRecord = dynamic_cast<CQDCfgNIFInfo*>(pTarget);
    ASSERT_NE(pRecord, nullptr);
    EXPECT_EQ(pRecord->GetNIFInfoType(), 0);
    EXPECT_EQ(pRecord->GetDUIManager()->GetExtendScriptParam(), pRecord) << "scripts find their record";
    CQDCfgManagerBase::DeleteTarget(nullptr, pTarget);
    CQDCfgManagerBase::DeleteTarget(nullptr, nullptr);
}

TEST_F(CfgManagerStart, WhileScriptsAreDebuggedTemplateScriptsAreSourcesAndDefinitionsReload)
{
    CScopedTempFolder folder;
    const std::string root = LinkedResourceRoot(folder.Path(), false);
    const std::string strings = root + "/Resources/Default/qdres301.dat";
    const char* const kID = "ERROR_ACCESS_OPTIONFILE";
    CQuietDebugger debugger;
    for (bool bDebugging : {false, true})
    {
        SCOPED_TRACE(bDebugging ? "debugging" : "not debugging");
        // The listener is set before Start because the script files are registered while the
        // definitions load. The return value tells whether debugging is on, so passing null must
        // give false.
        ASSERT_EQ(SetScriptDebugListener(bDebugging ? &debugger : nullptr), bDebugging);
        m_pManager = std::make_unique<CTestCfgManager>(m_Home.Join("Operate.log"));
        m_pOptions = std::make_unique<CQDConfigOptions>();
        m_Window.SetManager(m_pManager.get());
        // Only the link is removed, not the built file behind it. The first pass leaves the link
        // on the Japanese strings, so each pass has to put the default ones back before Start.
        unlink(strings.c_str());
        symlink((BuiltResourceRoot() + "/Resources/Default/qdres301.dat").c_str(), strings.c_str());
        Start(root);
        EXPECT_EQ(FindScriptDebugFileInfo("GenericNIF_UIAction.dat") != nullptr, bDebugging);
        EXPECT_EQ(FindScriptDebugFileInfo("GenericNIF_StringInfo.dat"), nullptr) << "not a script";
        const std::string english = m_pManager->GetString(kID).GetBuffer();

        // The Japanese strings where the default ones were.
        unlink(strings.c_str());
        symlink((BuiltResourceRoot() + "/Resources/ja/qdres301.dat").c_str(), strings.c_str());
        m_pManager->ReloadInfoSet();
        // The text may change only while debugging, when ReloadInfoSet reads the files again;
        // otherwise the strings loaded at Start stay in use.
        EXPECT_EQ(m_pManager->GetString(kID).GetBuffer() != english, bDebugging);
        Stop();
    }
    // The debugger is a local object, so debugging must end before it goes out of scope.
    StopScriptDebug();
}

TEST_F(CfgManagerStart, CloseAllEndsTheSearchAndTheThreadAndSavesWithoutThrowing)
{
    Start();
    m_pManager->StartThread();
    m_pManager->CloseAll();
    EXPECT_TRUE(m_pManager->IsStopThreadSet());
    const std::vector<std::string> texts = m_Window.GetCallTexts();
    const int widths = IndexOf(texts, "GetColumnListWidth(");
    EXPECT_GE(widths, 0);
    // The column widths have to be read while the main window still exists, since they are part of
    // what is saved.
    EXPECT_GT(IndexOf(texts, "CloseMainWindow("), widths);
    EXPECT_TRUE(IsFileExists((SettingsFolder() + "/OptionSettings.xml").c_str(), QD_FILE_KIND_FILE));
    EXPECT_EQ(m_Window.CountOf("OnException"), 0);
    Stop();

    m_pManager = std::make_unique<CTestCfgManager>(m_Home.Join("Operate.log"));
    auto pOptions = std::make_unique<CUnsavableOptions>();
    // The store moves into m_pOptions, which owns it from then on; this pointer is kept only to
    // arm it after Start has done its own saving.
    CUnsavableOptions* pUnsavable = pOptions.get();
    m_pOptions = std::move(pOptions);
    m_Window.SetManager(m_pManager.get());
    m_Window.ClearCalls();
    Start();
    pUnsavable->m_bArmed = true;
    m_pManager->CloseAll();
    ASSERT_EQ(m_Window.CountOf("OnException"), 1);
    // CloseAll catches the failed save and hands it to the window as the last recorded call; if
    // the exception came out of CloseAll, the test would end there.
    EXPECT_NE(m_Window.GetCallTexts().back().find("EQDIOException"), std::string::npos);
}

TEST_F(CfgManagerStart, ARequestPostedTwiceRunsTwiceOnDispatchThreads)
{
    Start();
    m_pManager->StartThread();
    for (int i = 0; i < 2; ++i)
        m_pManager->PostRequest(5, &CQDCfgManagerBase::RequestDispatcher, m_pManager.get());
    // Both requests carry the same number and the same function, so a queue that merged equal
    // entries would stop at one callback and time out here.
    ASSERT_TRUE(m_Window.WaitForCount("PostCallback", 2, 10000));
    m_Window.JoinCallbackThreads();
    // Each request runs on a dispatch thread of its own, which may record it after the callback.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (m_pManager->GetRequests().size() < 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(m_pManager->GetRequests(), (std::vector<int>{5, 5}));
}
