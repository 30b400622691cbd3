// Window side: the start-up checks before the core exists: the required resource files in the
// language's folder and the default one, the language's own strings, the texts of the alerts, the
// single-instance lock against a living, a killed and an ended holder in other processes, and the
// core owner's boot check over the controls bundle and libQDBoost.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QDCfgProcessCheck.h"
#import "QDConfigHandle.h"
#include "QDProcessUtility.h"
#import "support/DialogWindowSupport.h"
#import "support/WindowTestSupport.h"

namespace fs = std::filesystem;

namespace
{

const std::string kBuiltResources = std::string(QD_TEST_BINARY_DIR) + "/Resources/Settings";
const char* const kLockName = CQDCfgProcessCheck::kInstanceLockName;

const std::vector<std::string> kRequiredFiles = {
    "qdres001.dat", "qdres002.dat", "qdres003.dat", "qdres004.dat", "qdres011.dat", "qdres012.dat",
    "qdres014.dat", "qdres021.dat", "qdres022.dat", "qdres023.dat", "qdres024.dat", "qdres025.dat",
    "qdres301.dat", "qdres302.dat", "qdres303.dat", "qdres304.dat", "qdres305.dat", "qdres307.dat",
    "qdres101.dat", "qdres026.dat", "qdres027.dat", "qdres028.dat"};
const std::vector<std::string> kArchiveParts = {"qdres201.dat", "qdres202.dat", "qdres203.dat",
                                                "qdres204.dat", "qdres205.dat", "qdres206.dat"};

// The system language the checks see.
void SetLanguage(const char* szLocale)
{
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANG", szLocale, 1);
}

// A process of its own that takes and gives up the single-instance lock when told, so that the
// checks meet a holder that is another process. Made before the application starts (it forks).
class CLockHolder
{
public:
    CLockHolder()
    {
        int toChild[2];
        int toParent[2];
        if (::pipe(toChild) != 0 || ::pipe(toParent) != 0)
            std::abort();
        m_nPid = ::fork();
        if (m_nPid == 0)
        {
            ::close(toChild[1]);
            ::close(toParent[0]);
            char command = 0;
            while (::read(toChild[0], &command, 1) == 1)
            {
                char answer = 0;
                if (command == 'L')
                    answer = CreatePidFile(kLockName, true) ? 'Y' : 'N';
                else if (command == 'R')
                    RemovePidFile(kLockName);
                if (::write(toParent[1], &answer, 1) != 1)
                    break;
            }
            ::_exit(0);
        }
        ::close(toChild[0]);
        ::close(toParent[1]);
        m_nCommand = toChild[1];
        m_nAnswer = toParent[0];
    }
    ~CLockHolder()
    {
        ::close(m_nCommand);
        ::close(m_nAnswer);
        Kill();
    }
    // True when the holder took the lock.
    bool Take() { return Ask('L') == 'Y'; }
    void Release() { Ask('R'); }
    // Ends the holder as a crash would: the lock file stays behind.
    void Kill()
    {
        if (m_nPid <= 0)
            return;
        ::kill(m_nPid, SIGKILL);
        int status = 0;
        ::waitpid(m_nPid, &status, 0);
        m_nPid = -1;
    }

private:
    char Ask(char command)
    {
        char answer = 0;
        if (::write(m_nCommand, &command, 1) != 1 || ::read(m_nAnswer, &answer, 1) != 1)
            return 0;
        return answer;
    }

    pid_t m_nPid = -1;
    int m_nCommand = -1;
    int m_nAnswer = -1;
};

CLockHolder* g_pLivingHolder = nullptr;
CLockHolder* g_pEndedHolder = nullptr;

// The texts of the alert and its OK button pressed.
bool AnswerAlert(NSWindow* alert, std::vector<std::string>& texts)
{
    NSButton* ok = TextsAndOKButtonOf(alert, texts);
    if (ok == nil)
        return false;
    [ok performClick:nil];
    return true;
}

// Runs the body on the main thread while a person answers the application-modal alert it shows;
// the texts of that alert, none when it shows none. (A second alert would wait for an answer.)
// With a screenshot name, the alert is kept as a person saw it.
std::vector<std::vector<std::string>> AlertsOf(const std::function<void()>& body, const std::string& strShot = "")
{
    std::vector<std::vector<std::string>> alerts;
    QDModalPerson* person = StartModalPerson([&](NSWindow* window) {
        if (!strShot.empty())
        {
            [window display];
            CXvfbSession::Shared().Screenshot(strShot);
        }
        std::vector<std::string> texts;
        if (!AnswerAlert(window, texts))
            return false;
        alerts.push_back(texts);
        return true;
    });
    body();
    [person Stop];
    return alerts;
}

bool Contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// A resource root of empty files: the required set and the archive, each in the folder the case
// names.
class CResourceRoot
{
public:
    CResourceRoot()
    {
        const char* szHome = std::getenv("HOME");
        m_strRoot = std::string(szHome != nullptr ? szHome : "/tmp") + "/Settings" + std::to_string(++s_nCount);
        fs::create_directories(m_strRoot + "/Resources/Default");
    }
    ~CResourceRoot()
    {
        std::error_code error;
        fs::remove_all(m_strRoot, error);
    }
    void Add(const std::string& strFolder, const std::string& strName, const std::string& strFrom = "")
    {
        const std::string strDir = m_strRoot + "/Resources/" + strFolder;
        fs::create_directories(strDir);
        if (strFrom.empty())
            std::ofstream(strDir + "/" + strName) << "x";
        else
            fs::copy_file(strFrom, strDir + "/" + strName, fs::copy_options::overwrite_existing);
    }
    const std::string& Path() const { return m_strRoot; }

private:
    static int s_nCount;
    std::string m_strRoot;
};
int CResourceRoot::s_nCount = 0;

// A check whose system is too old.
class COldSystemCheck : public CQDCfgProcessCheck
{
public:
    bool IsSupportedOSVersion() override { return false; }
};

class StartUpChecks : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The lock lives in the private run folder of this test's own home.
        const char* szHome = std::getenv("HOME");
        const std::string strRun = std::string(szHome != nullptr ? szHome : "/tmp") + "/run";
        ::mkdir(strRun.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", strRun.c_str(), 1);
        g_pLivingHolder = new CLockHolder();
        g_pEndedHolder = new CLockHolder();
        NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
        StartTestApplication();
        [pool release];
    }
    static void TearDownTestSuite()
    {
        delete g_pLivingHolder;
        delete g_pEndedHolder;
    }
    void SetUp() override
    {
        m_Pool = [[NSAutoreleasePool alloc] init];
        SetLanguage("C");
    }
    void TearDown() override
    {
        CQDCfgProcessCheck().ReleaseInstanceLock();
        [m_Pool release];
    }

    NSAutoreleasePool* m_Pool = nil;
};

TEST_F(StartUpChecks, RequiredFilesInTheLanguageFolderOrTheDefaultOne)
{
    const struct
    {
        const char* szName;
        const char* szLocale;
        // Where the required files lie: "ja", "Default", or "split" (every other one in each).
        const char* szRequired;
        // The archive: "200" alone, "parts" (201 to 206), "five parts" (201 to 205), "none".
        const char* szArchive;
        // A required file left out, or "".
        const char* szMissing;
        bool bPasses;
    } kCases[] = {
        {"all in the language folder", "ja_JP.UTF-8", "ja", "200", "", true},
        {"split between the folders", "ja_JP.UTF-8", "split", "200", "", true},
        {"all in the default folder", "ja_JP.UTF-8", "Default", "200", "", true},
        {"a language without a folder", "de_DE.UTF-8", "Default", "200", "", true},
        {"the language folder ignored without that language", "C", "ja", "200", "", false},
        {"one required file missing", "ja_JP.UTF-8", "split", "200", "qdres307.dat", false},
        {"the last required file missing", "C", "Default", "200", "qdres028.dat", false},
        {"the archive in its six parts", "C", "Default", "parts", "", true},
        {"five of the six parts", "C", "Default", "five parts", "", false},
        {"no archive", "C", "Default", "none", "", false},
    };
    for (const auto& row : kCases)
    {
        SCOPED_TRACE(row.szName);
        SetLanguage(row.szLocale);
        CResourceRoot root;
        for (size_t i = 0; i < kRequiredFiles.size(); ++i)
        {
            if (kRequiredFiles[i] == row.szMissing)
                continue;
            const std::string strMode = row.szRequired;
            root.Add(strMode == "split" ? (i % 2 == 0 ? "ja" : "Default") : strMode, kRequiredFiles[i]);
        }
        const std::string strArchive = row.szArchive;
        if (strArchive == "200")
            root.Add("Default", "qdres200.dat");
        for (size_t i = 0; i < kArchiveParts.size(); ++i)
        {
            if (strArchive == "parts" || (strArchive == "five parts" && i < 5))
                root.Add("Default", kArchiveParts[i]);
        }
        CQDCfgProcessCheck check;
        check.SetResourcePath(root.Path().c_str());
        EXPECT_EQ(row.bPasses, check.CheckDefaultFiles());
    }
}

TEST_F(StartUpChecks, TheLanguageWithoutItsOwnStringsIsWarnedOf)
{
    const struct
    {
        const char* szName;
        const char* szLocale;
        std::vector<std::string> languageFiles;
        bool bMissing;
    } kCases[] = {
        {"the language folder lacks the dialog strings", "ja_JP.UTF-8", {"qdres501.dat"}, true},
        {"the language folder lacks the window strings", "ja_JP.UTF-8", {"qdres301.dat"}, true},
        {"both strings in the language folder", "ja_JP.UTF-8", {"qdres301.dat", "qdres501.dat"}, false},
        {"a language without a folder", "de_DE.UTF-8", {}, false},
        {"no language", "C", {}, false},
    };
    for (const auto& row : kCases)
    {
        SCOPED_TRACE(row.szName);
        SetLanguage(row.szLocale);
        CResourceRoot root;
        root.Add("Default", "qdres301.dat");
        root.Add("Default", "qdres501.dat");
        root.Add("ja", "qdres302.dat");
        for (const std::string& strName : row.languageFiles)
            root.Add("ja", strName);
        CQDCfgProcessCheck check;
        check.SetResourcePath(root.Path().c_str());
        EXPECT_EQ(row.bMissing, check.IsLocalizedSetMissing());
    }
}

TEST_F(StartUpChecks, TheAlertsTextsComeFromTheStringTableElseTheBuiltInOne)
{
    const std::string strBuiltIn = CQDCfgProcessCheckBase::kBuiltInMessage;
    ASSERT_NE(std::string::npos, strBuiltIn.find('\n'));
    CResourceRoot broken;
    broken.Add("Default", "qdres301.dat");
    CResourceRoot empty;
    const struct
    {
        const char* szName;
        std::string strRoot;
        const char* szID;
        std::string strText;
    } kCases[] = {
        {"an empty id", kBuiltResources, "", strBuiltIn},
        {"the second instance", kBuiltResources, "DOUBLE_ERROR", "Quindara Config is already running."},
        {"the old system", kBuiltResources, "OSVER_ERROR", "This version of the operating system is not supported."},
        {"a line break of the table",
         kBuiltResources,
         "ERROR_DEFAULT_FILE_LOAD",
         "A part of the application is missing (the controls bundle or the regular-expression library).\n"
         "Please install the application again."},
        {"an id the table lacks", kBuiltResources, "NO_SUCH_MESSAGE", ""},
        {"no string table", empty.Path(), "DOUBLE_ERROR", strBuiltIn},
        {"an unreadable string table", broken.Path(), "DOUBLE_ERROR", strBuiltIn},
    };
    for (const auto& row : kCases)
    {
        SCOPED_TRACE(row.szName);
        CQDCfgProcessCheck check;
        check.SetResourcePath(row.strRoot.c_str());
        EXPECT_EQ(row.strText, check.GetMessageBoxText(row.szID).GetBuffer());
    }
}

TEST_F(StartUpChecks, TheSingleInstanceLockAgainstOtherRuns)
{
    ASSERT_TRUE(g_pLivingHolder->Take());
    ASSERT_TRUE(IsPidFileAlive(kLockName));
    bool bPassed = true;
    auto alerts = AlertsOf([&] { bPassed = CQDCfgProcessCheck().Check(kBuiltResources.c_str()); });
    EXPECT_FALSE(bPassed) << "another run holds the lock";
    ASSERT_EQ(1u, alerts.size());
    EXPECT_TRUE(Contains(alerts[0], "Quindara Config is already running."));

    // The holder crashes: its lock file stays, and blocks nothing.
    g_pLivingHolder->Kill();
    ASSERT_TRUE(fs::exists(GetPidFilePath(kLockName).GetBuffer()));
    alerts = AlertsOf([&] { bPassed = CQDCfgProcessCheck().Check(kBuiltResources.c_str()); });
    EXPECT_TRUE(bPassed);
    EXPECT_TRUE(alerts.empty());
    EXPECT_TRUE(IsPidFileAlive(kLockName)) << "held by this run now";
    // Once this run has given it up, another takes it; after that one has quit, this one again.
    CQDCfgProcessCheck().ReleaseInstanceLock();
    EXPECT_FALSE(fs::exists(GetPidFilePath(kLockName).GetBuffer()));
    ASSERT_TRUE(g_pEndedHolder->Take());
    g_pEndedHolder->Release();
    alerts = AlertsOf([&] { bPassed = CQDCfgProcessCheck().Check(kBuiltResources.c_str()); });
    EXPECT_TRUE(bPassed);
    EXPECT_TRUE(alerts.empty());
}

TEST_F(StartUpChecks, TheFirstFailingCheckIsReportedOnce)
{
    CResourceRoot empty;
    bool bPassed = true;
    auto alerts = AlertsOf([&] { bPassed = CQDCfgProcessCheck().Check(empty.Path().c_str()); });
    EXPECT_FALSE(bPassed);
    ASSERT_EQ(1u, alerts.size());
    EXPECT_TRUE(Contains(alerts[0], CQDCfgProcessCheckBase::kBuiltInMessage));
    EXPECT_FALSE(IsPidFileAlive(kLockName)) << "the lock is taken last";

    alerts = AlertsOf([&] { bPassed = COldSystemCheck().Check(kBuiltResources.c_str()); });
    EXPECT_FALSE(bPassed);
    ASSERT_EQ(1u, alerts.size());
    EXPECT_TRUE(Contains(alerts[0], "This version of the operating system is not supported."));
    EXPECT_FALSE(IsPidFileAlive(kLockName));
}

TEST_F(StartUpChecks, TheBootCheckNeedsTheControlsBundleAndLibQDBoost)
{
    const char* szHome = std::getenv("HOME");
    const std::string strFolders = std::string(szHome != nullptr ? szHome : "/tmp") + "/need";
    const std::string strPlugins = strFolders + "/plugins";
    const std::string strLibrary = strFolders + "/lib";
    NSString* plugins = [NSString stringWithUTF8String:strPlugins.c_str()];
    NSString* library = [NSString stringWithUTF8String:strLibrary.c_str()];
    fs::create_directories(strPlugins);
    fs::create_directories(strLibrary);
    const struct
    {
        const char* szName;
        bool bBundle;
        bool bLibrary;
    } kCases[] = {{"neither", false, false}, {"the bundle alone", true, false}, {"the library alone", false, true},
                  {"both", true, true}};
    for (const auto& row : kCases)
    {
        SCOPED_TRACE(row.szName);
        fs::remove_all(strPlugins + "/QDDUICA.bundle");
        fs::remove(strLibrary + "/libQDBoost.so");
        if (row.bBundle)
            fs::create_directories(strPlugins + "/QDDUICA.bundle");
        if (row.bLibrary)
            std::ofstream(strLibrary + "/libQDBoost.so") << "x";
        EXPECT_EQ(row.bBundle && row.bLibrary, [QDConfigHandle CheckNeedFilesInPluginsFolder:plugins libraryFolder:library]);
    }
    EXPECT_TRUE([QDConfigHandle CheckNeedFiles]) << "the build's own";

    // Without libQDBoost the boot check warns, fails and gives the lock up again.
    fs::remove(strLibrary + "/libQDBoost.so");
    NSString* root = [NSString stringWithUTF8String:kBuiltResources.c_str()];
    BOOL bPassed = YES;
    auto alerts = AlertsOf(
        [&] { bPassed = [QDConfigHandle BootCheckWithResourceRoot:root pluginsFolder:plugins libraryFolder:library]; },
        "missing-library-alert");
    EXPECT_FALSE(bPassed);
    ASSERT_EQ(1u, alerts.size());
    EXPECT_TRUE(Contains(alerts[0], "A part of the application is missing (the controls bundle or the regular-expression "
                                    "library).\nPlease install the application again."));
    EXPECT_FALSE(IsPidFileAlive(kLockName));

    // A language whose folder lacks the window strings starts, with a warning in its own words.
    std::ofstream(strLibrary + "/libQDBoost.so") << "x";
    SetLanguage("ja_JP.UTF-8");
    CResourceRoot japanese;
    const std::string strDefault = kBuiltResources + "/Resources/Default/";
    for (const auto& entry : fs::directory_iterator(strDefault))
        japanese.Add("Default", entry.path().filename().string(), entry.path().string());
    japanese.Add("ja", "qdres301.dat", kBuiltResources + "/Resources/ja/qdres301.dat");
    alerts = AlertsOf([&] {
        bPassed = [QDConfigHandle BootCheckWithResourceRoot:[NSString stringWithUTF8String:japanese.Path().c_str()]
                                              pluginsFolder:plugins libraryFolder:library];
    });
    EXPECT_TRUE(bPassed);
    ASSERT_EQ(1u, alerts.size());
    ASSERT_FALSE(alerts[0].empty());
    EXPECT_EQ(alerts[0][0].find("The dialogs are not available"), std::string::npos) << "the Japanese text";
    EXPECT_TRUE(IsPidFileAlive(kLockName)) << "the lock is kept for the run";
}

} // namespace
