// QDStdShare tests
// WebLauncherTest: URLs reach a stand-in xdg-open as one argument, without a shell; other schemes are refused.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "QDProxyUtility.h"
#include "QDUrlOpener.h"
#include "QDWebLauncher.h"
#include "support/FileTestSupport.h"

namespace
{
// Records its argument count and first argument, then exits with $QD_TEST_OPEN_STATUS.
constexpr const char* kStub =
    "#!/bin/sh\n"
    "printf '%s\\n' \"$#\" > \"$QD_TEST_OPEN_LOG\"\n"
    "printf '%s' \"$1\" >> \"$QD_TEST_OPEN_LOG\"\n"
    "[ -n \"$QD_TEST_OPEN_SLEEP\" ] && sleep \"$QD_TEST_OPEN_SLEEP\"\n"
    "exit ${QD_TEST_OPEN_STATUS:-0}\n";

// Places a shell script named xdg-open in the first folder on PATH and points its log into the
// same temporary folder. A test calls the launcher, then reads the log to learn whether the script
// ran and what it was given. GoogleTest builds a new fixture for each test, so the log does not
// exist until that test's first start.
class WebLauncherTest : public ::testing::Test
{
protected:
    // The variables are built from m_Temp, so it has to be initialized before them. The status and
    // sleep variables are unset in case the calling environment defines them. The system folders
    // stay on PATH because the stub itself runs sleep.
    WebLauncherTest()
        : m_Path("PATH", (m_Temp.Join("bin") + ":/usr/bin:/bin").c_str()),
          m_Log("QD_TEST_OPEN_LOG", LogPath().c_str()),
          m_Status("QD_TEST_OPEN_STATUS", nullptr),
          m_Sleep("QD_TEST_OPEN_SLEEP", nullptr)
    {
        // The folder must exist before the script can be written into it. A file created through a
        // stream has no execute permission, hence the chmod after the write.
        mkdir(m_Temp.Join("bin").c_str(), 0755);
        WriteFileText(m_Temp.Join("bin/xdg-open"), kStub);
        chmod(m_Temp.Join("bin/xdg-open").c_str(), 0755);
    }
    std::string LogPath() const { return m_Temp.Join("open.log"); }
    bool StubWasCalled() const { return PathExists(LogPath()); }
    // The argument count and the first argument the stub received.
    std::string Received() const { return ReadFileText(LogPath()); }

    // Keep this member first: members are initialized in declaration order and destroyed in
    // reverse, so the folder exists before any path into it is used and is removed after the
    // environment is restored.
    CScopedTempFolder m_Temp;
    CScopedEnv m_Path;
    CScopedEnv m_Log;
    CScopedEnv m_Status;
    CScopedEnv m_Sleep;
};

TEST_F(WebLauncherTest, WebAddressesReachTheOpenerAsTheirOneArgument)
{
    for (const char* url : {"http://192.168.0.10/", "HTTPS://printer.example/setup?a=1&b=2"})
    {
        SCOPED_TRACE(url);
        // Without this, a second URL that never reached the stub would be compared with the text
        // left by the first.
        remove(LogPath().c_str());
        CQDWebLauncher launcher;
        EXPECT_TRUE(launcher.OpenURL(url));
        EXPECT_EQ(Received(), std::string("1\n") + url);
    }
}

TEST_F(WebLauncherTest, ShellCharactersRunNothing)
{
    // The URL holds no space, since a space alone would get it refused. In a shell ${IFS} expands
    // to white space, so each touch would become a working command and create its file.
    const std::string url =
        "http://127.0.0.1/a;touch${IFS}PWNED1;$(touch${IFS}PWNED2)`touch${IFS}PWNED3`|touch${IFS}PWNED4&&'\"";
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    // The touch commands name relative files, so the test moves to the folder where the loop below
    // looks for them. The result is kept in a variable so that the old directory is restored
    // before it is checked.
    ASSERT_EQ(chdir(m_Temp.Path().c_str()), 0);
    CQDWebLauncher launcher;
    const bool opened = launcher.OpenURL(url.c_str());
    ASSERT_EQ(chdir(previous), 0);

    EXPECT_TRUE(opened);
    EXPECT_EQ(Received(), "1\n" + url);
    for (const char* planted : {"PWNED1", "PWNED2", "PWNED3", "PWNED4"})
        EXPECT_FALSE(PathExists(m_Temp.Join(planted))) << planted;
}

TEST_F(WebLauncherTest, TheLocallyInstalledHelpOpens)
{
    // A file URL needs an existing file here. The space in the folder name is passed on as it is,
    // although an http address with a space is refused, and the upper-case extension is accepted.
    const std::string help = m_Temp.Join("Help Folder/en/INDEX.HTM");
    ASSERT_EQ(mkdir(m_Temp.Join("Help Folder").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(m_Temp.Join("Help Folder/en").c_str(), 0755), 0);
    ASSERT_TRUE(WriteFileText(help, "<html></html>"));
    CQDWebLauncher launcher;
    EXPECT_TRUE(launcher.OpenURL(("file://" + help).c_str()));
    EXPECT_EQ(Received(), "1\nfile://" + help);
}

TEST_F(WebLauncherTest, EverythingElseIsRefusedBeforeAnythingStarts)
{
    // The script and the folder really exist, so their refusal comes from what they are: a file
    // that is not a help page, and a directory despite its .htm name.
    const std::string script = m_Temp.Join("run.sh");
    ASSERT_TRUE(WriteFileText(script, "#!/bin/sh\n"));
    const std::string helpFolder = m_Temp.Join("folder.htm");
    ASSERT_EQ(mkdir(helpFolder.c_str(), 0755), 0);
    const std::string refused[] = {
        "file://" + script,
        "file://" + m_Temp.Join("missing.htm"),
        "file://" + helpFolder,
        "file://relative/INDEX.HTM",
        "javascript:alert(1)",
        "ftp://192.168.0.10/",
        "mailto:admin@example.com",
        "-http://x/",
        "http://",
        "http:///etc/passwd",
        "http://host/with space",
        "http://host/\nsecond",
        "http://host/\x7f",
        "",
    };
    // The log is not removed between rows, so a single start would also fail every later row; the
    // first traced URL that fails is the one to look at.
    CQDWebLauncher launcher;
    for (const std::string& url : refused)
    {
        SCOPED_TRACE(url);
        EXPECT_FALSE(qdplatform::IsOpenableURL(url.c_str()));
        EXPECT_FALSE(launcher.OpenURL(url.c_str()));
        EXPECT_FALSE(StubWasCalled());
    }
    // Null is tested apart from the table because a std::string cannot be built from it.
    EXPECT_FALSE(launcher.OpenURL(nullptr));
    EXPECT_FALSE(StubWasCalled());
}

TEST_F(WebLauncherTest, AFailingOrMissingOpenerIsReported)
{
    CQDWebLauncher launcher;
    {
        // This hides the fixture's unset value until the block ends. The stub writes its log
        // before it exits with 3, so the call is recorded although the launcher reports failure.
        CScopedEnv status("QD_TEST_OPEN_STATUS", "3");
        EXPECT_FALSE(launcher.OpenURL("http://127.0.0.1/"));
        EXPECT_TRUE(StubWasCalled());
    }
    {
        // The folder "empty" is never created, so the search on PATH finds no opener. The log from
        // the block above still exists, which is why StubWasCalled is not asked here.
        CScopedEnv path("PATH", m_Temp.Join("empty").c_str());
        EXPECT_FALSE(launcher.OpenURL("http://127.0.0.1/"));
    }
}

TEST_F(WebLauncherTest, AnOpenerStillRunningAtTheDeadlineCountsAsStarted)
{
    // The stub sleeps one second while the deadline is 100 ms. Returning true within 900 ms shows
    // that the call did not wait for the stub to exit, with 800 ms to spare for a slow machine.
    CScopedEnv sleep("QD_TEST_OPEN_SLEEP", "1");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(qdplatform::OpenURLWithDefaultHandler("http://127.0.0.1/", 100));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
}

TEST_F(WebLauncherTest, SetBrowserChangesNothing)
{
    CQDWebLauncher launcher;
    // A name and null are both accepted. Only the result of the open that follows is checked, not
    // the log.
    EXPECT_TRUE(launcher.SetBrowser("firefox"));
    EXPECT_TRUE(launcher.SetBrowser(nullptr));
    EXPECT_TRUE(launcher.OpenURL("http://127.0.0.1/"));
}

TEST(ProxyUtilityTest, NoProxyIsEverConfigured)
{
    // The second round would show a value left behind by the first.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_FALSE(IsProxyEnable());
        EXPECT_EQ(GetProxyAddress().GetLength(), 0);
        EXPECT_EQ(GetProxyPort().GetLength(), 0);
    }
}
}  // namespace
