// Test helpers of the SNMP module: Debian's snmpd on 127.0.0.1 with the test's own configuration.
#include "SNMPAgent.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/SocketAddress.h>

#include "SNMPTestEngine.h"

namespace
{
// Binds to port 0 so that the kernel picks an unused UDP port, then reads its number back. The
// socket closes on return, which leaves the port free for snmpd to bind.
int FreeUdpPort()
{
    Poco::Net::DatagramSocket socket(Poco::Net::SocketAddress("127.0.0.1", 0), false);
    return socket.address().port();
}

// Returns the command's standard output without trailing line breaks. A failed start and a nonzero
// exit status both give "", so a caller can't tell a failure from a command that printed nothing.
std::string Run(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[512];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            out.append(buffer, n);
        if (pclose(pipe) != 0)
            return "";
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}
} // namespace

CSNMPAgent::CSNMPAgent()
{
    char pattern[] = "/tmp/qd-snmpd-XXXXXX";
    // Without a folder the constructor stops here: m_pid stays -1, so Available() is false, and
    // the destructor has no process to stop and no folder to remove.
    if (mkdtemp(pattern) == nullptr)
        return;
    m_strFolder = pattern;
    m_nPort = FreeUdpPort();
    const std::string script = std::string(QD_TEST_SOURCE_DIR) + "/tests/modules/support/snmp_pass.py";
    const std::string config = m_strFolder + "/snmpd.conf";
    {
        // The inner block closes the stream, so the configuration is written out before the child
        // process starts and reads it.
        std::ofstream out(config);
        out << "rwcommunity " << kSNMPTestCommunity << " 127.0.0.1\n"
            << "sysName qd-test-agent\n"
            << "sysDescr Quindara Config test agent\n"
            << "sysLocation loopback\n"
            << "pass_persist .1.3.6.1.4.1.32473 /usr/bin/python3 " << script << " " << m_strFolder << "/set.log\n";
    }
    const std::string persistent = m_strFolder + "/persist";
    m_pid = fork();
    if (m_pid == 0)
    {
        setenv("SNMP_PERSISTENT_DIR", persistent.c_str(), 1);
        setenv("MIBS", "", 1);
        freopen("/dev/null", "w", stdout);
        execl("/usr/sbin/snmpd", "snmpd", "-f", "-Lo", "-C", "-c", config.c_str(), "-M", "/nonexistent",
              ("udp:127.0.0.1:" + std::to_string(m_nPort)).c_str(), static_cast<char*>(nullptr));
        // Reached only when execl fails. _exit ends the child without running the exit handlers or
        // flushing the stdio buffers it inherited from the test process; the parent then sees the
        // exit through waitpid.
        _exit(127);
    }
    for (int i = 0; i < 100 && m_pid > 0; ++i)
    {
        if (!Get("1.3.6.1.2.1.1.5.0").empty())
        {
            m_bAnswers = true;
            break;
        }
        int status = 0;
        // WNOHANG only looks whether the child has ended already. If so, it is reaped here and
        // m_pid goes back to -1, so the destructor doesn't signal a pid that the system may have
        // given to another process.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid)
        {
            m_pid = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

CSNMPAgent::~CSNMPAgent()
{
    if (m_pid > 0)
    {
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    if (!m_strFolder.empty())
        Run("rm -rf '" + m_strFolder + "'");
}

std::string CSNMPAgent::Get(const char* oid) const
{
    // A loaded machine can keep the agent (and the set script it has just run) from answering
    // within a second: the reading is retried before it counts as no answer.
    std::ostringstream command;
    // With two retries of two seconds each after the first try, a silent agent costs about six
    // seconds per call, so the constructor's 100 rounds can last longer than their pauses add up
    // to.
    command << "snmpget -v1 -c " << kSNMPTestCommunity << " -r2 -t2 -Oqv -M /nonexistent -m '' 127.0.0.1:" << m_nPort << " "
            << oid << " 2>/dev/null";
    return Run(command.str());
}

std::string CSNMPAgent::SetLog() const
{
    std::ifstream in(m_strFolder + "/set.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
