// Test helpers of the address book: programs the tests start (nginx, openssl), stopped by their pid.
#include "TestProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{
// Forks and runs the program; everything the child needs is prepared before the fork.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& stdoutFile, const std::string& stderrFile)
{
    // Without this check args would hold only the null terminator, and execv would get a null
    // path.
    if (argv.empty())
        return -1;
    // The pointers lead into argv's own strings, so argv must stay unchanged until the exec; execv
    // does not write through them.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // The files are opened (and emptied) before the child runs, so what they hold is its output.
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
    const int outFd = open(stdoutFile.empty() ? "/dev/null" : stdoutFile.c_str(), flags, 0600);
    const int errFd = open(stderrFile.empty() ? "/dev/null" : stderrFile.c_str(), flags, 0600);
    const int inFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    pid_t pid = -1;
    // If an open failed, there is no fork: pid stays -1 and the loop below closes what did open.
    if (outFd >= 0 && errFd >= 0 && inFd >= 0)
        pid = fork();
    if (pid == 0)
    {
        // Copies made by dup2 lose close-on-exec, so 0, 1 and 2 survive the exec while the
        // originals close.
        if (dup2(inFd, 0) < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0)
            _exit(126);
        execv(args[0], args.data());
        // Reached only when execv fails. The parent already has a valid pid by then, so Start
        // still returns true; RunTestProgram sees status 127 and returns false.
        _exit(127);
    }
    for (const int fd : {outFd, errFd, inFd})
        if (fd >= 0)
            close(fd);
    return pid;
}

bool MakeAddress(const std::string& address, int port, sockaddr_in& out)
{
    out = sockaddr_in();
    out.sin_family = AF_INET;
    out.sin_port = htons(static_cast<uint16_t>(port));
    return inet_pton(AF_INET, address.c_str(), &out.sin_addr) == 1;
}
} // namespace

bool CTestProcess::Start(const std::vector<std::string>& argv, const std::string& stdoutFile,
                         const std::string& stderrFile)
{
    // An earlier program is ended first, as overwriting m_pid would leave it running and unreaped.
    Stop();
    m_pid = Spawn(argv, stdoutFile, stderrFile);
    return m_pid > 0;
}

bool CTestProcess::IsRunning()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    // With WNOHANG the result is 0 while the program runs. Once it is reaped its pid may be
    // reused, so m_pid is cleared to keep Stop from signalling a stranger.
    if (waitpid(m_pid, &status, WNOHANG) == m_pid)
        m_pid = -1;
    return m_pid > 0;
}

void CTestProcess::Stop()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
}

bool RunTestProgram(const std::vector<std::string>& argv, const std::string& stdoutFile, const std::string& stderrFile)
{
    const pid_t pid = Spawn(argv, stdoutFile, stderrFile);
    if (pid <= 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    // Death by a signal counts as failure too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int FreeTcpPort(const std::string& address)
{
    sockaddr_in addr;
    // Port 0 lets the kernel choose at bind; getsockname then reads the choice back.
    if (!MakeAddress(address, 0, addr))
        return 0;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    int port = 0;
    socklen_t length = sizeof(addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

bool CanConnect(const std::string& address, int port)
{
    sockaddr_in addr;
    if (!MakeAddress(address, port, addr))
        return false;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    close(fd);
    return connected;
}

std::string ReadTestFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    // A failed open leaves the stream's text empty.
    text << in.rdbuf();
    return text.str();
}

std::string MakeTestFolder(const std::string& prefix)
{
    // mkdtemp replaces the six X in place, hence the writable string.
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr)
        return "";
    return pattern;
}

void RemoveTestFolder(const std::string& folder)
{
    // Skips "" from a failed MakeTestFolder and "/tmp/" itself, which is exactly 5 long.
    if (folder.size() > 5 && folder.compare(0, 5, "/tmp/") == 0)
        RunTestProgram({"/bin/rm", "-rf", folder});
}
