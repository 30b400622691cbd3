// Test helpers of the address book: programs the tests start (nginx, openssl), stopped by their pid.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

// CTestProcess: a program run in the background with its output in files; Stop (or the
// destructor) ends it by its pid and reaps it.
class CTestProcess
{
public:
    CTestProcess() = default;
    ~CTestProcess() { Stop(); }
    CTestProcess(const CTestProcess&) = delete;
    CTestProcess& operator=(const CTestProcess&) = delete;

    // Starts argv[0] (a full path) with the arguments, its standard output and error appended to
    // the files (emptied first; empty name: /dev/null). False when it could not be started.
    bool Start(const std::vector<std::string>& argv, const std::string& stdoutFile = "",
               const std::string& stderrFile = "");
    // True while the program runs (it is reaped once it has ended).
    bool IsRunning();
    // Sends SIGTERM and waits until the program has ended.
    void Stop();
    pid_t Pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};

// Runs argv[0] (a full path) to its end with its output in the files; true when it exits with 0.
bool RunTestProgram(const std::vector<std::string>& argv, const std::string& stdoutFile = "",
                    const std::string& stderrFile = "");

// A TCP port on the address that nothing listened on a moment ago (0 on failure).
int FreeTcpPort(const std::string& address);

// True when a TCP connection to address:port is accepted.
bool CanConnect(const std::string& address, int port);

// Calls ready until it answers true, the process has ended, or the deadline passes; its answer.
template <class TReady>
bool WaitUntilReady(CTestProcess& process, TReady ready, std::chrono::milliseconds deadline = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;)
    {
        if (ready())
            return true;
        if (!process.IsRunning() || std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The whole file as text ("" when it cannot be read).
std::string ReadTestFile(const std::string& path);

// A fresh folder /tmp/<prefix>-XXXXXX ("" on failure); RemoveTestFolder deletes it with its contents.
std::string MakeTestFolder(const std::string& prefix);
void RemoveTestFolder(const std::string& folder);
