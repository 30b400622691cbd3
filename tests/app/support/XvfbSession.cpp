// Window tests
// XvfbSession: CXvfbSession, a private X display with GNUstep's two servers, and screenshots of it.
#include "XvfbSession.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace
{

// How long a server may take to come up on a loaded machine under the sanitizers.
constexpr auto kStartTimeout = std::chrono::seconds(30);
// How long a stopped server may take to end before it is killed.
constexpr auto kStopTimeout = std::chrono::seconds(5);
// The descriptor on which Xvfb writes its display number once it takes connections.
constexpr int kDisplayFd = 3;
// GNUstep names the file of a message port by the Base64 of the port's registered name.
constexpr const char* kGdncPortFile = "R0ROQ1NlcnZlcg==";                      // "GDNCServer"
constexpr const char* kGpbsPortFile = "R05Vc3RlcEdTUGFzdGVib2FyZFNlcnZlcg==";  // "GNUstepGSPasteboardServer"

std::runtime_error Failure(const std::string& what)
{
    return std::runtime_error(what + (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string()));
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The base name of this test program.
std::string ProgramName()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return "test";
    path[n] = '\0';
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

void MakeFolders(const std::string& path)
{
    for (std::string::size_type at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        mkdir(path.substr(0, at).c_str(), 0755);
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        throw Failure("cannot make " + path);
}

void RemoveTree(const std::string& path)
{
    nftw(
        path.c_str(), [](const char* entry, const struct stat*, int, struct FTW*) { return remove(entry); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

// Runs argv with standard output into outFd (or left as it is for -1) and standard error to the log
// (or left for an empty log); the child dies with the calling thread. keepFd (or -1) becomes
// descriptor kDisplayFd of the child.
pid_t ForkProgram(const std::vector<std::string>& argv, int outFd, const std::string& log, int keepFd)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        throw Failure("cannot fork for " + argv[0]);
    if (pid != 0)
        return pid;
    // Only async-signal-safe calls from here to exec.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
        _exit(126);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    if (!log.empty())
    {
        const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (outFd < 0)
            dup2(logFd, STDOUT_FILENO);
        dup2(logFd, STDERR_FILENO);
    }
    if (outFd >= 0)
        dup2(outFd, STDOUT_FILENO);
    if (keepFd >= 0)
        dup2(keepFd, kDisplayFd);
    // Nothing else of this process reaches the program.
    syscall(SYS_close_range, keepFd >= 0 ? kDisplayFd + 1 : kDisplayFd, ~0U, 0);
    execvp(args[0], args.data());
    _exit(127);
}

} // namespace

std::vector<pid_t> ChildProcesses()
{
    std::vector<pid_t> children;
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return children;
    while (dirent* entry = readdir(proc))
    {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0)
            continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        std::getline(stat, line);
        // "pid (comm) state ppid ...": the name may hold spaces and parentheses.
        const std::string::size_type close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        pid_t parent = 0;
        if (rest >> state >> parent && parent == getpid())
            children.push_back(pid);
    }
    closedir(proc);
    std::sort(children.begin(), children.end());
    return children;
}

bool WaitForChild(pid_t pid, std::chrono::steady_clock::duration timeout, int* status)
{
    const int handle = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (handle >= 0)
    {
        pollfd ended{handle, POLLIN, 0};
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count();
        const int ready = poll(&ended, 1, static_cast<int>(ms));
        close(handle);
        if (ready <= 0)
            return false;
    }
    while (waitpid(pid, status, 0) < 0)
    {
        if (errno != EINTR)
            return true;
    }
    return true;
}

CXvfbSession::CXvfbSession(int width, int height, bool bGNUstepServers) : m_nWidth(width), m_nHeight(height)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/qd-xvfb-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr)
        throw Failure("cannot make the session folder");
    m_strFolder = pattern;
    m_strLog = m_strFolder + "/servers.log";
    const std::string home = m_strFolder + "/home";
    const std::string temp = m_strFolder + "/tmp";
    MakeFolders(home);
    MakeFolders(temp);
    setenv("HOME", home.c_str(), 1);
    setenv("TMPDIR", temp.c_str(), 1);

    int display[2];
    if (pipe2(display, O_CLOEXEC) != 0)
        throw Failure("cannot make the display pipe");
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    m_nXvfb = ForkProgram({"Xvfb", "-displayfd", std::to_string(kDisplayFd), "-nolisten", "tcp", "-screen", "0", screen},
                          -1, m_strLog, display[1]);
    close(display[1]);
    // Xvfb writes the number of the display it took once it takes connections.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{display[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buffer[16];
        const ssize_t n = read(display[0], buffer, sizeof(buffer));
        if (n <= 0)
            break;
        number.append(buffer, static_cast<size_t>(n));
        if (number.find('\n') != std::string::npos)
            break;
    }
    close(display[0]);
    if (number.find('\n') == std::string::npos)
    {
        Stop(m_nXvfb);
        throw std::runtime_error("Xvfb did not start: " + ReadFile(m_strLog));
    }
    m_strDisplay = ":" + number.substr(0, number.find('\n'));
    setenv("DISPLAY", m_strDisplay.c_str(), 1);
    if (!bGNUstepServers)
        return;

    m_nGdnc = ForkProgram({"gdnc", "--no-fork"}, -1, m_strLog, -1);
    WaitForPort(kGdncPortFile, m_nGdnc, "gdnc");
    m_nGpbs = ForkProgram({"gpbs", "--no-fork"}, -1, m_strLog, -1);
    WaitForPort(kGpbsPortFile, m_nGpbs, "gpbs");
}

CXvfbSession::~CXvfbSession()
{
    Stop(m_nGpbs);
    Stop(m_nGdnc);
    Stop(m_nXvfb);
    RemoveTree(m_strFolder);
}

CXvfbSession& CXvfbSession::Shared()
{
    static CXvfbSession s_session;
    return s_session;
}

void CXvfbSession::WaitForPort(const char* portFile, pid_t server, const char* what) const
{
    // GNUstep keeps its message-port names here whatever TMPDIR says.
    const std::string path = "/tmp/GNUstepSecure" + std::to_string(getuid()) + "/NSMessagePort/names/" + portFile;
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    for (;;)
    {
        if (access(path.c_str(), F_OK) == 0)
            return;
        int status = 0;
        if (waitpid(server, &status, WNOHANG) == server)
            throw std::runtime_error(std::string(what) + " ended at start: " + ReadFile(m_strLog));
        if (std::chrono::steady_clock::now() >= deadline)
            throw std::runtime_error(std::string(what) + " did not register its port: " + ReadFile(m_strLog));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void CXvfbSession::Stop(pid_t& pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    if (!WaitForChild(pid, kStopTimeout, &status))
    {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    pid = -1;
}

std::string CXvfbSession::Screenshot(const std::string& name) const
{
    const std::string folder = std::string(QD_TEST_BINARY_DIR) + "/screenshots/" + ProgramName();
    MakeFolders(folder);
    const std::string png = folder + "/" + name + ".png";
    // ImageMagick reads the screen as it is. xwd, which reads it through the root window's
    // colormap, leaves out a window that lies wholly inside another one when the windows have
    // colormaps of their own (as GNUstep's do): a sheet over its window would be missing.
    RunProgram({"import", "-display", m_strDisplay, "-window", "root", "png:" + png});
    return png;
}

std::string RunProgram(const std::vector<std::string>& argv)
{
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        throw Failure("cannot make a pipe for " + argv[0]);
    const pid_t pid = ForkProgram(argv, out[1], std::string(), -1);
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (;;)
    {
        const ssize_t n = read(out[0], buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(argv[0] + " failed (status " + std::to_string(status) + ")");
    return text;
}

SRegionStats MeasureRegion(const std::string& png, const SScreenRect& region)
{
    const std::string crop = std::to_string(region.width) + "x" + std::to_string(region.height) + "+" +
                             std::to_string(region.x) + "+" + std::to_string(region.y);
    std::istringstream values(RunProgram({"convert", png, "-crop", crop, "+repage", "-format",
                                          "%[fx:standard_deviation] %[fx:mean.r] %[fx:mean.g] %[fx:mean.b]", "info:"}));
    values.imbue(std::locale::classic());
    SRegionStats stats{};
    if (!(values >> stats.deviation >> stats.red >> stats.green >> stats.blue))
        throw std::runtime_error("convert measured nothing in " + png + " at " + crop);
    return stats;
}
