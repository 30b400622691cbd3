// The application program as a person starts it, in a private network namespace with the five demo
// devices of the loopback simulator: the main window lists them, a second start of the same user
// says so and ends, and Quit by its key equivalent ends the first run with 0 and gives the
// single-instance lock up. Two starts of the program.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "QDCfgProcessCheck.h"
#include "QDProcessUtility.h"
#import "support/WindowTestSupport.h"

namespace fs = std::filesystem;

namespace
{

const std::string kBinary = std::string(QD_TEST_BINARY_DIR) + "/bin/";
const std::string kSource = QD_TEST_SOURCE_DIR;
// Where the main window's device list lies on the 1024 x 768 screen (the window's first frame):
// the left part of its first rows below the column headers, beside where the start-up panel stands
// (black before the window shows, white while the list is empty).
const SScreenRect kDeviceRows{70, 224, 220, 90};
// A part of the screen's middle where the device list stays empty (white) and an alert centred on
// the screen shows its grey.
const SScreenRect kScreenMiddle{420, 400, 180, 30};

// A child running the program with the arguments, dying with this process's thread; its output to
// the log file.
pid_t Start(const std::vector<std::string>& argv, const std::string& strLog)
{
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        std::FILE* log = std::fopen(strLog.c_str(), "w");
        if (log != nullptr)
        {
            ::dup2(::fileno(log), 1);
            ::dup2(::fileno(log), 2);
        }
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

// Waits for the condition, looking every 100 ms, up to the time-out.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::seconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

bool Shows(const std::string& strShot, const SScreenRect& region)
{
    return MeasureRegion(strShot, region).deviation > 0.01;
}

class QuindaraConfigProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::access("/proc/self/ns/net", F_OK) != 0 || std::getenv("QD_NO_NETNS") != nullptr)
            GTEST_SKIP();
        CXvfbSession& session = CXvfbSession::Shared();
        (void)session;
        m_strHome = std::getenv("HOME");
        // The lock of this user's runs, in the private run folder of this test's home.
        const std::string strRun = m_strHome + "/run";
        ::mkdir(strRun.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", strRun.c_str(), 1);
        // The demo profile: the search over the demo devices.
        const std::string strProfile = m_strHome + "/.config/Quindara Config V4";
        fs::create_directories(strProfile);
        fs::permissions(m_strHome + "/.config", fs::perms::owner_all);
        fs::copy_file(kSource + "/resources/devsim/OptionSettings.demo.xml", strProfile + "/OptionSettings.xml",
                      fs::copy_options::overwrite_existing);
        const std::string strReady = m_strHome + "/devsim-ready.txt";
        m_nDevSim = Start({kBinary + "qddevsim", "--config", kSource + "/resources/devsim/devices.xml", "--definitions",
                           std::string(QD_TEST_BINARY_DIR) + "/Resources/Settings/Resources/Default/qdres200.dat",
                           "--ready-file", strReady, "--broadcast"},
                          m_strHome + "/devsim.log");
        ASSERT_TRUE(WaitUntil([&] { return fs::exists(strReady); }, std::chrono::seconds(60))) << "qddevsim";
    }
    void TearDown() override
    {
        for (pid_t* pPid : {&m_nSecond, &m_nFirst, &m_nDevSim})
        {
            if (*pPid > 0)
            {
                ::kill(*pPid, SIGKILL);
                ::waitpid(*pPid, nullptr, 0);
                *pPid = -1;
            }
        }
    }
    std::string Log(const char* szName) const
    {
        std::ifstream file(m_strHome + "/" + szName);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    std::string m_strHome;
    pid_t m_nDevSim = -1;
    pid_t m_nFirst = -1;
    pid_t m_nSecond = -1;
};

TEST_F(QuindaraConfigProgram, ListsTheDemoDevicesRunsOnceAndQuitsByItsKey)
{
    CXvfbSession& session = CXvfbSession::Shared();
    const auto start = std::chrono::steady_clock::now();
    m_nFirst = Start({kBinary + "QuindaraConfig"}, m_strHome + "/first.log");
    std::string strShot;
    const bool bListed = WaitUntil(
        [&] {
            strShot = session.Screenshot("program-main-window");
            return Shows(strShot, kDeviceRows);
        },
        std::chrono::seconds(90));
    const auto listed = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(bListed) << Log("first.log");
    std::printf("from the start to the first listed device: %.1f s\n", std::chrono::duration<double>(listed).count());
    const std::string strLock = GetPidFilePath(CQDCfgProcessCheck::kInstanceLockName).GetBuffer();
    EXPECT_TRUE(IsPidFileAlive(CQDCfgProcessCheck::kInstanceLockName)) << strLock;

    // A second start of the same user says so, and ends once it is answered.
    m_nSecond = Start({kBinary + "QuindaraConfig"}, m_strHome + "/second.log");
    ASSERT_TRUE(WaitUntil(
        [&] {
            strShot = session.Screenshot("program-second-start");
            return MeasureRegion(strShot, kScreenMiddle).red < 0.9;
        },
        std::chrono::seconds(60)));
    int status = 0;
    EXPECT_FALSE(WaitForChild(m_nSecond, std::chrono::milliseconds(0), &status)) << "it waits for its answer";
    RunProgram({"xdotool", "key", "Return"});
    ASSERT_TRUE(WaitForChild(m_nSecond, std::chrono::seconds(60), &status)) << Log("second.log");
    m_nSecond = -1;
    EXPECT_TRUE(WIFEXITED(status)) << Log("second.log");
    EXPECT_TRUE(IsPidFileAlive(CQDCfgProcessCheck::kInstanceLockName)) << "the first run keeps it";
    EXPECT_FALSE(WaitForChild(m_nFirst, std::chrono::milliseconds(0), &status)) << "the first run goes on";

    // Quit by its key equivalent: the main window is made key with a click on its status bar first.
    // A press that a loaded machine's window server gave to no window is repeated, as a person would.
    RunProgram({"xdotool", "mousemove", "300", "673", "click", "1"});
    bool bEnded = false;
    for (int nPress = 0; nPress < 9 && !bEnded; ++nPress)
    {
        RunProgram({"xdotool", "key", "alt+q"});
        bEnded = WaitForChild(m_nFirst, std::chrono::seconds(10), &status);
    }
    ASSERT_TRUE(bEnded) << Log("first.log");
    m_nFirst = -1;
    ASSERT_TRUE(WIFEXITED(status)) << Log("first.log");
    EXPECT_EQ(0, WEXITSTATUS(status)) << Log("first.log");
    EXPECT_FALSE(fs::exists(strLock)) << "the lock is given up";
}

} // namespace
