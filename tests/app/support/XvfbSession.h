// Window tests
// XvfbSession: CXvfbSession, a private X display with GNUstep's two servers, and screenshots of it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// A rectangle of the screen in X coordinates: from the top left corner, y downwards.
struct SScreenRect
{
    int x;
    int y;
    int width;
    int height;
};

// What ImageMagick measures of a region of a screenshot: the standard deviation over its pixels
// and channels (0 for a uniform region) and its mean red, green and blue, each from 0 to 1.
struct SRegionStats
{
    double deviation;
    double red;
    double green;
    double blue;
};

// CXvfbSession: Xvfb on a free display ("-displayfd", no TCP), with a private HOME and TMPDIR, and
// gdnc and gpbs ("--no-fork") on it as children of this process, so that no GNUstep program of the
// test starts a daemon of its own that would outlive it. The constructor points DISPLAY, HOME and
// TMPDIR of this process at the session; the destructor stops the three and removes the private
// folders. Each child dies with the thread that made the session (PR_SET_PDEATHSIG), so a test that
// crashes leaves nothing running. A process connects its GNUstep to one display only: window tests
// use Shared(), made on the main thread before the application object.
class CXvfbSession
{
public:
    // Starts the session on a screen of width x height at 24 bits, with gdnc and gpbs unless
    // bGNUstepServers is false (for a test whose programs bring their own); std::runtime_error when
    // one does not come up.
    explicit CXvfbSession(int width = 1024, int height = 768, bool bGNUstepServers = true);
    CXvfbSession(const CXvfbSession&) = delete;
    CXvfbSession& operator=(const CXvfbSession&) = delete;
    ~CXvfbSession();

    // The session of this process, started on first use.
    static CXvfbSession& Shared();

    // ":<number>"
    const std::string& GetDisplay() const { return m_strDisplay; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    // Xvfb, gdnc and gpbs, in that order (-1 for a server the session does not run).
    std::vector<pid_t> GetServerPids() const { return {m_nXvfb, m_nGdnc, m_nGpbs}; }

    // A screenshot of the whole screen (ImageMagick's import, PNG), kept for a person to look at as
    // <build>/screenshots/<test program>/<name>.png; the file's path. std::runtime_error on failure.
    std::string Screenshot(const std::string& name) const;

private:
    // Forks and runs the program (found on PATH) as a child that dies with this thread; its output
    // goes to the log file. keepFd stays open in the child; all other descriptors of this process
    // that are not standard ones are closed on exec.
    pid_t Spawn(const std::vector<std::string>& argv, int keepFd) const;
    // Waits until GNUstep's message-port folder holds the file of the named server port, or the
    // server has ended (std::runtime_error).
    void WaitForPort(const char* portFile, pid_t server, const char* what) const;
    // SIGTERM, then SIGKILL when it has not ended within a few seconds; reaps it.
    static void Stop(pid_t& pid);

    int m_nWidth;
    int m_nHeight;
    std::string m_strFolder;
    std::string m_strLog;
    std::string m_strDisplay;
    pid_t m_nXvfb = -1;
    pid_t m_nGdnc = -1;
    pid_t m_nGpbs = -1;
};

// Measures the region of a PNG file with ImageMagick's convert; std::runtime_error when it fails.
SRegionStats MeasureRegion(const std::string& png, const SScreenRect& region);

// Runs the program (found on PATH) with the arguments and gives what it wrote to standard output;
// std::runtime_error when it cannot start or exits other than 0.
std::string RunProgram(const std::vector<std::string>& argv);

// The processes whose parent is this one (orphans of its descendants included, when it is their
// subreaper), in ascending order.
std::vector<pid_t> ChildProcesses();

// Waits until the child of this process ends, up to the time-out, and reaps it; true when it has
// ended, with its wait status in *status.
bool WaitForChild(pid_t pid, std::chrono::steady_clock::duration timeout, int* status);
