// Window side: the demo as a person runs it. tools/run-demo.sh starts the simulated devices, gdnc
// and the application of this build in a private network namespace on the test's own display; the
// test drives the window from outside (xwininfo, xdotool, screenshots) and checks that the script
// leaves no process and no lock behind. A stand-in program checks the script's own contract.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/XvfbSession.h"

extern char** environ;

namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Generous bounds for a loaded two-core machine under the sanitizers; only a hang reaches them.
constexpr auto kStartTimeout = 180s;
// How long one press of the Quit key is given to end the program before it is pressed again.
constexpr auto kQuitPressWait = 10s;
// How long a double click is given to show its window before the row is double-clicked again.
constexpr auto kDoubleClickWait = 30s;
// How long a stopped run may take to end before the test kills its process group.
constexpr auto kStopTimeout = 60s;

const std::string kSourceDir = QD_TEST_SOURCE_DIR;
const std::string kBuildDir = QD_TEST_BINARY_DIR;
const std::string kScript = kSourceDir + "/tools/run-demo.sh";
const std::string kDemoOptions = kSourceDir + "/resources/devsim/OptionSettings.demo.xml";
// The single-instance lock's file, under the profile when XDG_RUNTIME_DIR is not set.
const std::string kLockFile = "QDRun/M-KAVRO_G-Quindara_A-Config_V4";
// The application's folder in the profile.
const std::string kProfileFolder = "Quindara Config V4";

// The application's windows, in pixels (a point is a pixel here), from their builders. The start-up
// panel's size. The main window's device list: its first row below the tool bar (64), the table's
// border and its column header; each row kRowHeight high; the first text column right of the state
// icon column (22); the column header's row and the "IP Address" column in it.
constexpr int kSplashWidth = 420;
constexpr int kSplashHeight = 236;
constexpr int kListTop = 87;
constexpr int kRowHeight = 16;
constexpr int kTextLeft = 28;
constexpr int kTextWidth = 150;
constexpr int kHeaderTop = 66;
constexpr int kAddressColumnLeft = 324;
// How far from a window's top left corner a click lands that only makes the window key (on the
// main window: its tool bar's background).
constexpr int kCornerClick = 6;
// A settings window with a tree: the outline at the left (a margin of 12, 180 wide), the pane right of
// it (600 wide, after a gap of 8), both 420 high below the top margin, the button row (40) below them.
constexpr SScreenRect kSettingsOutline = {12, 12, 180, 420};
constexpr SScreenRect kSettingsPane = {200, 12, 600, 420};
// The demo device that asks for a password, by its address.
constexpr int kLockedDevice = 2;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

// Waits until the condition holds, up to the time-out; polls, since what it waits for happens in
// other processes.
bool WaitUntil(const std::function<bool()>& condition, Clock::duration timeout)
{
    const auto deadline = Clock::now() + timeout;
    for (;;)
    {
        if (condition())
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(20ms);
    }
}

// A fresh folder under TMPDIR.
std::string MakeFolder(const char* what)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/qd-" + what + "-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr)
        throw std::runtime_error(std::string("cannot make a folder for ") + what);
    return pattern;
}

// The living processes whose parent is this one, but for those given; zombies among them (orphans
// of the script's children that ended) are reaped.
std::vector<pid_t> LivingChildrenBut(const std::vector<pid_t>& known)
{
    std::vector<pid_t> living;
    for (pid_t pid : ChildProcesses())
    {
        if (std::find(known.begin(), known.end(), pid) != known.end())
            continue;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            continue;
        living.push_back(pid);
    }
    return living;
}

std::string DescribeProcesses(const std::vector<pid_t>& pids)
{
    std::string text;
    for (pid_t pid : pids)
    {
        std::string command = ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
        std::replace(command.begin(), command.end(), '\0', ' ');
        text += std::to_string(pid) + ": " + command + "\n";
    }
    return text;
}

// A top-level window of the display that is shown, with its name ("" for none) and where it is.
struct SShownWindow
{
    std::string id;
    std::string name;
    SScreenRect rect{0, 0, 0, 0};
};

// The shown top-level windows (without a window manager the application's windows are the root's
// children), top to bottom.
std::vector<SShownWindow> ShownWindows()
{
    std::vector<SShownWindow> shown;
    std::istringstream children(RunProgram({"xwininfo", "-root", "-children"}));
    for (std::string line; std::getline(children, line);)
    {
        std::istringstream words(line);
        std::string id;
        if (!(words >> id) || id.rfind("0x", 0) != 0)
            continue;
        std::string text;
        try
        {
            text = RunProgram({"xwininfo", "-id", id});
        }
        catch (const std::runtime_error&)
        {
            // Gone meanwhile.
            continue;
        }
        std::istringstream facts(text);
        SShownWindow window{id, std::string(), {0, 0, 0, 0}};
        bool viewable = false;
        for (std::string fact; std::getline(facts, fact);)
        {
            const auto number = [&](const char* label) {
                const std::string::size_type at = fact.find(label);
                return at == std::string::npos ? -1 : std::atoi(fact.c_str() + at + std::strlen(label));
            };
            const std::string::size_type quote = fact.find(" \"");
            if (fact.find("xwininfo: Window id:") != std::string::npos && quote != std::string::npos)
                window.name = fact.substr(quote + 2, fact.rfind('"') - quote - 2);
            if (number("Absolute upper-left X:") >= 0)
                window.rect.x = number("Absolute upper-left X:");
            if (number("Absolute upper-left Y:") >= 0)
                window.rect.y = number("Absolute upper-left Y:");
            if (number("Width:") >= 0)
                window.rect.width = number("Width:");
            if (number("Height:") >= 0)
                window.rect.height = number("Height:");
            viewable = viewable || fact.find("Map State: IsViewable") != std::string::npos;
        }
        if (viewable)
            shown.push_back(window);
    }
    return shown;
}

// The window has the keyboard focus.
bool HasFocus(const SShownWindow& window)
{
    return !window.id.empty() &&
           std::stoul(RunProgram({"xdotool", "getwindowfocus"})) == std::stoul(window.id, nullptr, 16);
}

// The keyboard focus is on a shown window (not on the root or on none).
bool IsFocusOnAShownWindow()
{
    const std::vector<SShownWindow> shown = ShownWindows();
    return std::any_of(shown.begin(), shown.end(), HasFocus);
}

// The shown window of that name, or one with an empty id.
SShownWindow ShownWindowNamed(const std::string& name)
{
    for (const SShownWindow& window : ShownWindows())
    {
        if (window.name == name)
            return window;
    }
    return SShownWindow{};
}

// The region holds more than one colour.
bool IsNonBlank(const std::string& png, const SScreenRect& region)
{
    return MeasureRegion(png, region).deviation > 0;
}

// A region of the window, given from its top left corner, less a margin on each side.
SScreenRect Within(const SScreenRect& window, const SScreenRect& part, int margin)
{
    return SScreenRect{window.x + part.x + margin, window.y + part.y + margin, part.width - 2 * margin,
                       part.height - 2 * margin};
}

// A click (or a double click) of the first button at the centre of the region.
void Click(const SScreenRect& at, int count)
{
    RunProgram({"xdotool", "mousemove", std::to_string(at.x + at.width / 2), std::to_string(at.y + at.height / 2),
                "click", "--repeat", std::to_string(count), "--delay", "80", "1"});
}

// The ids of the shown windows.
std::vector<std::string> ShownIds()
{
    std::vector<std::string> ids;
    for (const SShownWindow& window : ShownWindows())
        ids.push_back(window.id);
    return ids;
}

// The largest shown window that is not among the ids given, or one with an empty id.
SShownWindow NewWindow(const std::vector<std::string>& before)
{
    SShownWindow found;
    for (const SShownWindow& window : ShownWindows())
    {
        if (std::find(before.begin(), before.end(), window.id) == before.end() &&
            static_cast<long>(window.rect.width) * window.rect.height >
                static_cast<long>(found.rect.width) * found.rect.height)
            found = window;
    }
    return found;
}

// Waits for a shown window that is not among the ids given and is at least as large as asked; the
// window, or one with an empty id at the time-out.
SShownWindow WaitForNewWindow(const std::vector<std::string>& before, int minWidth, int minHeight,
                              Clock::duration timeout)
{
    SShownWindow window;
    WaitUntil(
        [&] {
            window = NewWindow(before);
            return !window.id.empty() && window.rect.width >= minWidth && window.rect.height >= minHeight;
        },
        timeout);
    return window.rect.width >= minWidth && window.rect.height >= minHeight ? window : SShownWindow{};
}

// Double-clicks the region until a new window of at least the size given shows, as a person does
// when the program was still busy with the last request and let a double click pass; the window, or
// one with an empty id after the time-out.
SShownWindow DoubleClickForNewWindow(const SScreenRect& at, int minWidth, int minHeight, Clock::duration timeout)
{
    const std::vector<std::string> before = ShownIds();
    const auto end = Clock::now() + timeout;
    SShownWindow window;
    while (window.id.empty() && Clock::now() < end)
    {
        Click(at, 2);
        window = WaitForNewWindow(before, minWidth, minHeight, kDoubleClickWait);
    }
    return window;
}

// Waits until the region's colour differs from what was measured; true when it does.
bool WaitForColourChange(const CXvfbSession& session, const char* shot, const SScreenRect& region,
                         const SRegionStats& was, Clock::duration timeout)
{
    return WaitUntil(
        [&] {
            const SRegionStats now = MeasureRegion(session.Screenshot(shot), region);
            return now.red != was.red || now.green != was.green || now.blue != was.blue;
        },
        timeout);
}

bool IsShown(const std::string& id)
{
    const std::vector<std::string> ids = ShownIds();
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A region inside the window, away from its edges by the margin.
SScreenRect Inside(const SScreenRect& window, int margin)
{
    return SScreenRect{window.x + margin, window.y + margin, window.width - 2 * margin, window.height - 2 * margin};
}

// One run of tools/run-demo.sh in a process group of its own, its output in a log. Without
// XDG_RUNTIME_DIR, so that the application's lock lies in the profile; with DISPLAY or without.
// The script gets SIGTERM when this thread ends first, and stops what it started.
class CDemoRun
{
public:
    CDemoRun(const std::string& build, const std::string& profile, bool withDisplay,
             const std::vector<std::string>& extraEnvironment = {})
        : m_strLog(profile + ".log")
    {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry != nullptr; ++entry)
        {
            const std::string text = *entry;
            if (text.rfind("XDG_RUNTIME_DIR=", 0) == 0 || (!withDisplay && text.rfind("DISPLAY=", 0) == 0))
                continue;
            environment.push_back(text);
        }
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        const std::vector<std::string> arguments = {kScript, "--profile", profile, build};
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& entry : environment)
            envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
        const int log = open(m_strLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (log < 0)
            throw std::runtime_error("cannot make " + m_strLog);
        const pid_t parent = getpid();
        m_Started = Clock::now();
        m_nPid = fork();
        if (m_nPid < 0)
            throw std::runtime_error("cannot fork for the demo");
        if (m_nPid == 0)
        {
            // Only async-signal-safe calls from here to exec.
            setpgid(0, 0);
            if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent)
                _exit(126);
            const int null = open("/dev/null", O_RDONLY);
            dup2(null, STDIN_FILENO);
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(log);
        setpgid(m_nPid, m_nPid);
    }
    CDemoRun(const CDemoRun&) = delete;
    CDemoRun& operator=(const CDemoRun&) = delete;

    // A run that has not ended is stopped as Ctrl-C would, then killed with its group.
    ~CDemoRun()
    {
        if (m_nPid <= 0)
            return;
        Interrupt();
        int status = 0;
        if (!WaitForChild(m_nPid, kStopTimeout, &status))
        {
            killpg(m_nPid, SIGKILL);
            waitpid(m_nPid, &status, 0);
        }
    }

    Clock::time_point GetStarted() const { return m_Started; }
    std::string GetLog() const { return ReadFile(m_strLog); }

    // Ctrl-C in the terminal: SIGINT to the whole foreground group, while the script runs.
    void Interrupt() const
    {
        if (m_nPid > 1)
            killpg(m_nPid, SIGINT);
    }

    // The script has ended (its status is kept for Wait).
    bool HasEnded()
    {
        if (m_nPid > 0 && waitpid(m_nPid, &m_nStatus, WNOHANG) == m_nPid)
            m_nPid = -1;
        return m_nPid <= 0;
    }

    // The script's exit status, or -1 when it has not ended within the time-out (or was signalled).
    int Wait(Clock::duration timeout)
    {
        if (m_nPid > 0)
        {
            if (!WaitForChild(m_nPid, timeout, &m_nStatus))
                return -1;
            m_nPid = -1;
        }
        return WIFEXITED(m_nStatus) ? WEXITSTATUS(m_nStatus) : -1;
    }

private:
    std::string m_strLog;
    pid_t m_nPid = -1;
    int m_nStatus = 0;
    Clock::time_point m_Started;
};

class DemoTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Daemons that a descendant leaves running become children of this process, where the
        // tests see them.
        ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        // One display for the whole program, without GNUstep's servers: the script starts its own
        // gdnc beside the application.
        static CXvfbSession s_session(1024, 768, false);
        s_pSession = &s_session;
    }

    // No process of the test is left but the display; what is left is killed.
    static void ExpectNothingLeft()
    {
        const std::vector<pid_t> left = LivingChildrenBut({s_pSession->GetServerPids()[0]});
        EXPECT_TRUE(left.empty()) << "left running:\n" << DescribeProcesses(left);
        for (pid_t pid : left)
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    static CXvfbSession* s_pSession;
};

CXvfbSession* DemoTest::s_pSession = nullptr;

// A build folder whose program is a shell script that records what it found: its arguments, its
// profile, its display, the network it runs in, gdnc and the simulator's sockets. With
// STAND_IN_WAIT set it then waits to be stopped, otherwise it exits with status 7.
class CStandInBuild
{
public:
    CStandInBuild() : m_strFolder(MakeFolder("demo-build"))
    {
        mkdir((m_strFolder + "/bin").c_str(), 0755);
        if (symlink((kBuildDir + "/bin/qddevsim").c_str(), (m_strFolder + "/bin/qddevsim").c_str()) != 0)
            throw std::runtime_error("cannot link the simulator");
        const std::string program = m_strFolder + "/bin/QuindaraConfig";
        std::ofstream(program) << "#!/bin/sh\n"
                                  "record=\"$(dirname \"$0\")/../record.txt\"\n"
                                  "{\n"
                                  "  echo \"arguments $#\"\n"
                                  "  echo \"config $XDG_CONFIG_HOME\"\n"
                                  "  echo \"display $DISPLAY\"\n"
                                  "  xwininfo -root >/dev/null 2>&1 && echo \"display reachable\"\n"
                                  "  cmp -s \"$XDG_CONFIG_HOME/Quindara Config V4/OptionSettings.xml\" '"
                               << kDemoOptions
                               << "' && echo seeded\n"
                                  "  echo \"interfaces $(ip -o link show | awk -F': ' '{ printf \"%s \", $2 }')\"\n"
                                  "  [ -e \"/tmp/GNUstepSecure$(id -u)/NSMessagePort/names/R0ROQ1NlcnZlcg==\" ] && echo gdnc\n"
                                  "  ss -Hlun | awk '{ print \"socket \" $4 }'\n"
                                  "} >\"$record.part\"\n"
                                  "mv \"$record.part\" \"$record\"\n"
                                  "[ -n \"$STAND_IN_WAIT\" ] && exec sleep 600\n"
                                  "exit 7\n";
        chmod(program.c_str(), 0755);
    }
    ~CStandInBuild() { RunProgram({"rm", "-rf", m_strFolder}); }

    const std::string& GetFolder() const { return m_strFolder; }
    std::string GetRecordPath() const { return m_strFolder + "/record.txt"; }
    std::vector<std::string> GetRecord() const
    {
        std::vector<std::string> lines;
        std::istringstream text(ReadFile(GetRecordPath()));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }

private:
    std::string m_strFolder;
};

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(DemoTest, TheProgramRunsInTheNamespaceBesideTheDevicesUnderTheSeededProfile)
{
    CStandInBuild build;
    const std::string profile = MakeFolder("demo-profile");
    {
        CDemoRun run(build.GetFolder(), profile, true);
        EXPECT_EQ(run.Wait(kStartTimeout), 7) << run.GetLog();
        const std::vector<std::string> record = build.GetRecord();
        const std::string text = ReadFile(build.GetRecordPath());
        EXPECT_TRUE(Has(record, "arguments 0")) << text;
        EXPECT_TRUE(Has(record, "config " + profile)) << text;
        EXPECT_TRUE(Has(record, "display " + s_pSession->GetDisplay())) << text;
        EXPECT_TRUE(Has(record, "display reachable")) << text;
        EXPECT_TRUE(Has(record, "seeded")) << text;
        EXPECT_TRUE(Has(record, "gdnc")) << text;
        // The simulator was ready before the program started: each device's QDPC socket, and the
        // broadcast one of the namespace (which holds lo alone).
        EXPECT_TRUE(Has(record, "interfaces lo ")) << text;
        for (int device = 1; device <= 5; ++device)
            EXPECT_TRUE(Has(record, "socket 127.77.0." + std::to_string(device) + ":3289")) << text;
        EXPECT_TRUE(Has(record, "socket 255.255.255.255:3289")) << text;
        EXPECT_NE(run.GetLog().find("device 127.77.0.2 02:00:00:77:00:02 locked.quindara.invalid"), std::string::npos)
            << run.GetLog();
    }
    ExpectNothingLeft();

    // The profile is seeded once: what the user changed in it stays.
    const std::string options = profile + "/" + kProfileFolder + "/OptionSettings.xml";
    struct stat info {};
    ASSERT_EQ(stat(options.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::ofstream(options) << "<Options/>\n";
    {
        CDemoRun run(build.GetFolder(), profile, true);
        EXPECT_EQ(run.Wait(kStartTimeout), 7) << run.GetLog();
    }
    EXPECT_EQ(ReadFile(options), "<Options/>\n");
    EXPECT_FALSE(Has(build.GetRecord(), "seeded"));
    ExpectNothingLeft();
    RunProgram({"rm", "-rf", profile});
}

TEST_F(DemoTest, CtrlCStopsTheProgramTheDevicesGdncAndTheOwnDisplay)
{
    CStandInBuild build;
    const std::string profile = MakeFolder("demo-profile");
    {
        // Without DISPLAY: a display of its own, which it names.
        CDemoRun run(build.GetFolder(), profile, false, {"STAND_IN_WAIT=1"});
        ASSERT_TRUE(WaitUntil([&] { return Exists(build.GetRecordPath()); }, kStartTimeout)) << run.GetLog();
        const std::vector<std::string> record = build.GetRecord();
        EXPECT_TRUE(Has(record, "display reachable")) << ReadFile(build.GetRecordPath());
        const std::string log = run.GetLog();
        EXPECT_NE(log.find("No DISPLAY: the demo runs on its own Xvfb display :"), std::string::npos) << log;
        EXPECT_FALSE(Has(record, "display " + s_pSession->GetDisplay()));

        run.Interrupt();
        EXPECT_EQ(run.Wait(kStopTimeout), 130) << run.GetLog();
    }
    ExpectNothingLeft();
    RunProgram({"rm", "-rf", profile});
}

TEST_F(DemoTest, ABuildWithoutTheProgramIsToldAndStartsNothing)
{
    CStandInBuild build;
    unlink((build.GetFolder() + "/bin/QuindaraConfig").c_str());
    const std::string profile = MakeFolder("demo-profile");
    {
        CDemoRun run(build.GetFolder(), profile, true);
        EXPECT_EQ(run.Wait(kStartTimeout), 1);
        EXPECT_NE(run.GetLog().find(build.GetFolder() + "/bin/QuindaraConfig is missing"), std::string::npos)
            << run.GetLog();
    }
    EXPECT_FALSE(Exists(profile + "/" + kProfileFolder));
    ExpectNothingLeft();
    RunProgram({"rm", "-rf", profile});
}

// The start-up panel is shown, in *splash when given.
bool IsSplashShown(SShownWindow* splash = nullptr)
{
    for (const SShownWindow& window : ShownWindows())
    {
        if (window.rect.width == kSplashWidth && window.rect.height == kSplashHeight)
        {
            if (splash != nullptr)
                *splash = window;
            return true;
        }
    }
    return false;
}

// Starts the demo on this build's program and waits as a person would: the start-up panel with the
// product image, then the main window by its name, while the program holds its lock. The main
// window in *main.
void WaitForMainWindow(CDemoRun& run, const CXvfbSession& session, const std::string& lock, SShownWindow* main)
{
    SShownWindow splash;
    ASSERT_TRUE(WaitUntil([&] { return IsSplashShown(&splash) || !ShownWindowNamed("Quindara Config").id.empty() ||
                                       run.HasEnded(); },
                          kStartTimeout))
        << run.GetLog();
    ASSERT_FALSE(run.HasEnded()) << run.GetLog();
    ASSERT_FALSE(splash.id.empty()) << "the main window came without a start-up panel before it";
    EXPECT_TRUE(IsNonBlank(session.Screenshot("splash"), Inside(splash.rect, 4)));

    ASSERT_TRUE(WaitUntil(
        [&] {
            *main = ShownWindowNamed("Quindara Config");
            return !main->id.empty() || run.HasEnded();
        },
        kStartTimeout))
        << run.GetLog();
    ASSERT_FALSE(run.HasEnded()) << run.GetLog();
    EXPECT_NE(RunProgram({"xwininfo", "-root", "-tree"}).find("\"Quindara Config\""), std::string::npos);
    EXPECT_TRUE(Exists(lock)) << lock;
    EXPECT_TRUE(IsNonBlank(session.Screenshot("main-window"), Inside(main->rect, 2)));
}

// Quit by its key equivalent (Command is Alt on GNUstep), sent to the key window: the program ends
// with 0 and so does the script.
// A press that finds Quit refused (while the start-up or a search holds it) is made again, as a
// person would; when the program never ends, the windows it shows are named.
void QuitByKey(CDemoRun& run)
{
    const auto end = Clock::now() + kStartTimeout;
    int status = -1;
    while (status == -1 && !run.HasEnded() && Clock::now() < end)
    {
        RunProgram({"xdotool", "key", "alt+q"});
        status = run.Wait(kQuitPressWait);
    }
    if (status == -1)
        status = run.Wait(Clock::duration::zero());
    std::string shown;
    for (const SShownWindow& window : ShownWindows())
        shown += " \"" + window.name + "\"";
    EXPECT_EQ(status, 0) << "windows shown:" << shown << "\n" << run.GetLog();
}

// The cases that run the application of this build, each under a fresh profile (skipped where the
// build has no program).
class DemoProgramTest : public DemoTest
{
protected:
    void SetUp() override
    {
        if (!Exists(kBuildDir + "/bin/QuindaraConfig"))
            GTEST_SKIP() << "this build has no application program";
        profile = MakeFolder("demo-profile");
        lock = profile + "/" + kLockFile;
    }
    void TearDown() override
    {
        if (!profile.empty())
            RunProgram({"rm", "-rf", profile});
    }

    std::string profile;
    std::string lock;
};

// The application of this build starts on the demo devices and quits by its key; a second instance
// meanwhile is told and ends. Nothing of either run is left, nor the lock.
TEST_F(DemoProgramTest, TheApplicationStartsOnceAndQuitsByItsKey)
{
    {
        CDemoRun run(kBuildDir, profile, true);
        SShownWindow main;
        WaitForMainWindow(run, *s_pSession, lock, &main);
        if (HasFatalFailure())
            return;

        // A second start under the same profile is told that one runs, and ends when that is seen.
        {
            const std::vector<std::string> before = ShownIds();
            CDemoRun second(kBuildDir, profile, true);
            const SShownWindow told = WaitForNewWindow(before, 100, 50, kStartTimeout);
            ASSERT_FALSE(told.id.empty()) << second.GetLog();
            EXPECT_TRUE(IsNonBlank(s_pSession->Screenshot("second-instance"), Inside(told.rect, 4)));
            RunProgram({"xdotool", "key", "Return"});
            const int status = second.Wait(kStartTimeout);
            EXPECT_NE(status, -1) << second.GetLog();
            std::printf("[ note ] the second instance ended with %d\n", status);
        }
        EXPECT_TRUE(Exists(lock)) << lock;
        EXPECT_FALSE(run.HasEnded());

        // The keys go to the application again once its topmost window over the main window (the
        // main window, or a sheet or alert on it) is clicked near its top left corner.
        SScreenRect top = main.rect;
        for (const SShownWindow& window : ShownWindows())
        {
            const SScreenRect& at = window.rect;
            if (at.x >= main.rect.x && at.y >= main.rect.y && at.x + at.width <= main.rect.x + main.rect.width &&
                at.y + at.height <= main.rect.y + main.rect.height)
            {
                top = at;
                break;
            }
        }
        Click(SScreenRect{top.x + kCornerClick, top.y + kCornerClick, 1, 1}, 1);
        ASSERT_TRUE(WaitUntil(IsFocusOnAShownWindow, kStartTimeout));
        QuitByKey(run);
    }
    EXPECT_FALSE(Exists(lock)) << lock;
    ExpectNothingLeft();
}

// Ctrl-C while the start-up panel shows: the script stops the application, the devices, gdnc and
// itself; no process is left, and no lock that would keep the next start out.
TEST_F(DemoProgramTest, CtrlCDuringStartUpLeavesNoProcessAndNoLock)
{
    {
        CDemoRun run(kBuildDir, profile, true);
        ASSERT_TRUE(WaitUntil([&] { return IsSplashShown() || run.HasEnded(); }, kStartTimeout)) << run.GetLog();
        ASSERT_FALSE(run.HasEnded()) << run.GetLog();
        run.Interrupt();
        EXPECT_EQ(run.Wait(kStopTimeout), 130) << run.GetLog();
    }
    ExpectNothingLeft();
    // A lock file that stays behind is held by no one.
    const int fd = open(lock.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
    {
        EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0) << lock << " is still held";
        close(fd);
    }
}

// The application of this build, as a person uses it: the listed devices, a device's settings and
// the password dialog. Each step waits for what he would see.
TEST_F(DemoProgramTest, TheListedDevicesOpenTheirSettingsAndThePasswordDialog)
{
    {
        CDemoRun run(kBuildDir, profile, true);
        SShownWindow main;
        WaitForMainWindow(run, *s_pSession, lock, &main);
        if (HasFatalFailure())
            return;

        // The five devices: five rows with text in them and a blank sixth.
        const auto Row = [&](int index) {
            return SScreenRect{main.rect.x + kTextLeft, main.rect.y + kListTop + index * kRowHeight + 1, kTextWidth,
                               kRowHeight - 2};
        };
        const auto ListsFive = [&](const std::string& png) {
            for (int row = 0; row < 5; ++row)
            {
                if (!IsNonBlank(png, Row(row)))
                    return false;
            }
            return !IsNonBlank(png, Row(5));
        };
        std::string png;
        ASSERT_TRUE(WaitUntil(
            [&] {
                png = s_pSession->Screenshot("list");
                return ListsFive(png) || run.HasEnded();
            },
            kStartTimeout))
            << run.GetLog();
        ASSERT_FALSE(run.HasEnded()) << run.GetLog();
        const double listed = std::chrono::duration<double>(Clock::now() - run.GetStarted()).count();
        std::printf("[ figure ] from the script's start to five listed devices: %.2f s\n", listed);
        RecordProperty("SecondsToFiveDevices", std::to_string(listed));

        // The first click into a window may only make it key: the window is clicked on its tool
        // bar first. Then the list is sorted by address (the header shows its indicator), which puts
        // the open device first and the password-protected one second, and row 1 is selected.
        Click(SScreenRect{main.rect.x + kCornerClick, main.rect.y + kCornerClick, 1, 1}, 1);
        ASSERT_TRUE(WaitUntil([&] { return HasFocus(main); }, kStartTimeout));
        const SScreenRect header{main.rect.x + kAddressColumnLeft, main.rect.y + kHeaderTop, 120, kRowHeight};
        const SRegionStats unsorted = MeasureRegion(png, header);
        Click(header, 1);
        ASSERT_TRUE(WaitForColourChange(*s_pSession, "sorted", header, unsorted, kStartTimeout));
        const SRegionStats unselected = MeasureRegion(s_pSession->Screenshot("sorted"), Row(0));
        Click(Row(0), 1);
        ASSERT_TRUE(WaitForColourChange(*s_pSession, "row-1-selected", Row(0), unselected, kStartTimeout));

        // A double click on row 1 opens the device's settings: a window of its own, with the outline
        // and the pane drawn.
        const SShownWindow settings = DoubleClickForNewWindow(Row(0), kSettingsPane.x + kSettingsPane.width,
                                                              kSettingsPane.height, kStartTimeout);
        ASSERT_FALSE(settings.id.empty()) << run.GetLog();
        png = s_pSession->Screenshot("settings");
        EXPECT_TRUE(IsNonBlank(png, Within(settings.rect, kSettingsOutline, 4)));
        EXPECT_TRUE(IsNonBlank(png, Within(settings.rect, kSettingsPane, 4)));

        // Escape asks whether to cancel; Return answers yes, and the settings window goes.
        const std::vector<std::string> before = ShownIds();
        RunProgram({"xdotool", "key", "Escape"});
        const SShownWindow question = WaitForNewWindow(before, 1, 1, kStartTimeout);
        ASSERT_FALSE(question.id.empty()) << run.GetLog();
        s_pSession->Screenshot("cancel-question");
        RunProgram({"xdotool", "key", "Return"});
        ASSERT_TRUE(WaitUntil([&] { return !IsShown(settings.id) && !IsShown(question.id); }, kStartTimeout))
            << run.GetLog();

        // The list works again: a click selects the password-protected device's row.
        const SScreenRect locked = Row(kLockedDevice - 1);
        const SRegionStats other = MeasureRegion(s_pSession->Screenshot("after-settings"), locked);
        Click(locked, 1);
        ASSERT_TRUE(WaitForColourChange(*s_pSession, "locked-selected", locked, other, kStartTimeout));

        // A double click on it asks for the password; Escape cancels that.
        const SShownWindow password = DoubleClickForNewWindow(locked, 1, 1, kStartTimeout);
        ASSERT_FALSE(password.id.empty()) << run.GetLog();
        EXPECT_TRUE(IsNonBlank(s_pSession->Screenshot("password"), Inside(password.rect, 4)));
        RunProgram({"xdotool", "key", "Escape"});
        ASSERT_TRUE(WaitUntil([&] { return !IsShown(password.id); }, kStartTimeout)) << run.GetLog();

        QuitByKey(run);
    }
    EXPECT_FALSE(Exists(lock)) << lock;
    ExpectNothingLeft();
}

} // namespace
