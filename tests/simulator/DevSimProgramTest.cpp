// simulator tests
// The program qddevsim: its ready file lists the ports and devices once every socket is bound, the
// devices answer, SIGTERM ends it at once with status 0 and the ready file gone; a bad device
// file or bad arguments end it with a message and no ready file, and the message names the file
// and line, the file that cannot be read or the port in use, once.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/DevSimTestSupport.h"

namespace
{

// Runs the simulator program as a child process and judges it from outside, by its exit status,
// error output, ready file and answer to an SNMP query. CProgram forks and executes it, Wait polls
// for its end, and the destructor kills a child that is still running, so none outlives its test.
// The fixture supplies a fresh folder for the device file, the ready file and the error output.
// Tests read the ready file only after it appears, and the error output only after the program has
// ended.
class CProgram
{
public:
    // The program's error output goes to strErrors when given.
    explicit CProgram(const std::vector<std::string>& vecArgs, const std::string& strErrors = std::string())
    {
        m_nPid = fork();
        if (m_nPid == 0)
        {
            // The pointers refer to strExe and vecArgs, which both stay alive until execv replaces
            // the process.
            std::vector<char*> vecArgv;
            const std::string strExe = std::string(QD_TEST_BINARY_DIR) + "/bin/qddevsim";
            vecArgv.push_back(const_cast<char*>(strExe.c_str()));
            for (const std::string& strArg : vecArgs)
                vecArgv.push_back(const_cast<char*>(strArg.c_str()));
            // execv finds the end of the list by this null.
            vecArgv.push_back(nullptr);
            // Redirected before execv, because the new program inherits the open streams. Mode "w"
            // empties the error file, so it holds the output of this run only.
            freopen("/dev/null", "w", stdout);
            if (!strErrors.empty())
                freopen(strErrors.c_str(), "w", stderr);
            execv(strExe.c_str(), vecArgv.data());
            // Reached only when execv fails. _exit skips the exit handlers and buffers copied from
            // the test process, and 127 differs from every status the tests expect.
            _exit(127);
        }
    }
    ~CProgram()
    {
        // After a successful Wait the pid is released and may belong to another process, so it
        // must not be signalled. The check for a positive pid matters as well: after a failed fork
        // it is -1, and kill(-1) would reach every process the user may signal.
        if (m_nPid > 0 && !m_bDone)
        {
            kill(m_nPid, SIGKILL);
            // Collects the killed child, which would otherwise stay behind as a zombie.
            waitpid(m_nPid, nullptr, 0);
        }
    }
    // The exit status within nMs, -1 when it still runs.
    int Wait(int nMs)
    {
        // Polls every 10 ms, so 10000 gives 1000 tries; a value below 10 gives none and returns -1
        // at once.
        for (int i = 0; i < nMs / 10; ++i)
        {
            int nStatus = 0;
            // With WNOHANG, waitpid returns 0 while the child still runs.
            if (waitpid(m_nPid, &nStatus, WNOHANG) == m_nPid)
            {
                m_bDone = true;
                // A child ended by a signal gives 128 plus its number, as in a shell: SIGKILL (9)
                // gives 137.
                return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : 128 + WTERMSIG(nStatus);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    pid_t m_nPid = -1;
    bool m_bDone = false;
};

std::string ReadFile(const std::string& strPath)
{
    std::ifstream in(strPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives each test its own temporary folder and the ready file's path in it; the destructor removes
// the folder with everything in it.
class DevSimProgramTest : public ::testing::Test
{
protected:
    DevSimProgramTest()
    {
        char szFolder[] = "/tmp/qd_devsim_program_XXXXXX";
        m_strFolder = mkdtemp(szFolder);
        m_strReady = m_strFolder + "/ready.txt";
    }
    ~DevSimProgramTest() override { std::system(("rm -rf " + m_strFolder).c_str()); }
    std::string Config(const std::string& strText)
    {
        const std::string strPath = m_strFolder + "/devices.xml";
        // The temporary stream closes at the end of the statement, so the file is complete when
        // its path is returned. Each call overwrites the same devices.xml.
        std::ofstream(strPath) << strText;
        return strPath;
    }
    std::string m_strFolder;
    std::string m_strReady;
};

TEST_F(DevSimProgramTest, ReadyFileThenStopOnSIGTERM)
{
    // A count of 2 yields consecutive devices: addresses ending in 1 and 2, MAC addresses ending
    // in 01 and 02, names prog-1 and prog-2.
    const std::string strConfig =
        Config(DevSimConfigText("<Device first=\"" + DevSimBlockPrefix() + "1\" count=\"2\" mac=\"02:00:00:38:60:01\" name=\"prog\"/>"));
    CProgram program({"--config", strConfig, "--ready-file", m_strReady});
    struct stat info{};
    // Waits up to about 10 seconds. If the file never appears, ReadFile returns an empty text and
    // the next ASSERT stops the test.
    for (int i = 0; i < 1000 && stat(m_strReady.c_str(), &info) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string strReady = ReadFile(m_strReady);
    ASSERT_NE(std::string::npos, strReady.find("device " + DevSimBlockPrefix() + "2 02:00:00:38:60:02 prog-2")) << strReady;
    EXPECT_NE(std::string::npos, strReady.find("block " + DevSimBlockPrefix() + "0/24")) << strReady;
    EXPECT_EQ(std::string::npos, strReady.find("qdpc 0\n")) << "the ephemeral port is listed";
    const size_t nSNMP = strReady.find("snmp ");
    ASSERT_NE(std::string::npos, nSNMP);
    // Skips the five characters of "snmp " and stops at the line's end: "snmp 40161" gives
    // "40161".
    const std::string strPort = strReady.substr(nSNMP + 5, strReady.find('\n', nSNMP) - nSNMP - 5);
    // One second and one retry keep a silent device from hanging the test. Errors are joined to
    // the output, so the failure message shows them.
    const std::string strCommand = "snmpget -v1 -c lupin -t 1 -r 1 -Oqv " + DevSimBlockPrefix() + "1:" + strPort +
                                   " .1.3.6.1.2.1.1.5.0 2>&1";
    FILE* pPipe = popen(strCommand.c_str(), "r");
    char aLine[256] = {};
    const bool bRead = pPipe != nullptr && fgets(aLine, sizeof aLine, pPipe) != nullptr;
    if (pPipe != nullptr)
        pclose(pPipe);
    EXPECT_TRUE(bRead);
    EXPECT_NE(nullptr, std::strstr(aLine, "prog-1")) << aLine;

    const auto tStart = std::chrono::steady_clock::now();
    kill(program.m_nPid, SIGTERM);
    // The 10 seconds here only bound a hang; the check below demands an end within 5.
    EXPECT_EQ(0, program.Wait(10000));
    EXPECT_LT(std::chrono::steady_clock::now() - tStart, std::chrono::seconds(5));
    EXPECT_NE(0, stat(m_strReady.c_str(), &info)) << "the ready file is removed";
}

TEST_F(DevSimProgramTest, RefusesBadInputWithoutAReadyFile)
{
    struct SCase
    {
        const char* m_szName;
        std::vector<std::string> m_vecArgs;
        int m_nStatus;
    };
    // The unknown-option case uses this file as well, yet expects 2 rather than 1: a bad argument
    // is reported ahead of a bad device file.
    const std::string strOutside = Config("<DeviceSimulator block=\"10.0.0.0/24\"/>");
    const std::vector<SCase> cases = {
        {"no config", {"--ready-file", m_strReady}, 2},
        {"unknown option", {"--config", strOutside, "--verbose"}, 2},
        {"block outside loopback", {"--config", strOutside, "--ready-file", m_strReady}, 1},
        {"missing file", {"--config", m_strFolder + "/none.xml", "--ready-file", m_strReady}, 1},
    };
    for (const SCase& c : cases)
    {
        CProgram program(c.m_vecArgs);
        EXPECT_EQ(c.m_nStatus, program.Wait(10000)) << c.m_szName;
        struct stat info{};
        EXPECT_NE(0, stat(m_strReady.c_str(), &info)) << c.m_szName;
    }
}

// A UDP socket bound on the address at an ephemeral port, which it holds until it is destroyed.
class CTakenPort
{
public:
    explicit CTakenPort(const std::string& strAddress)
    {
        // SOCK_CLOEXEC closes the socket in the child at execv, so the program under test does not
        // inherit it.
        m_nFd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        // The port stays zero, which lets bind choose a free one; getsockname then tells which.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        inet_pton(AF_INET, strAddress.c_str(), &address.sin_addr);
        socklen_t nLength = sizeof address;
        // If any step fails, m_nPort stays 0, which the test asserts against before using it.
        if (m_nFd >= 0 && bind(m_nFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(m_nFd, reinterpret_cast<sockaddr*>(&address), &nLength) == 0)
            m_nPort = ntohs(address.sin_port);
    }
    ~CTakenPort()
    {
        if (m_nFd >= 0)
            close(m_nFd);
    }
    int m_nFd = -1;
    int m_nPort = 0;
};

// Compares the whole error output, so a message printed twice or an extra line fails as well.
TEST_F(DevSimProgramTest, FailureMessagesNameTheFileLineOrPort)
{
    const std::string strBlock = DevSimBlockPrefix();
    const std::string strHead = "<DeviceSimulator block=\"" + strBlock + "0/24\" qdpcPort=\"0\" snmpPort=\"0\" slpPort=\"0\">\n";
    const std::string strDevice = "  <Device address=\"" + strBlock + "1\"/>\n";
    // Must live until the loop is over, since it keeps the port of the last case occupied.
    const CTakenPort taken(strBlock + "1");
    ASSERT_NE(0, taken.m_nPort);
    const std::string strPort = std::to_string(taken.m_nPort);
    struct SCase
    {
        const char* m_szName;
        std::string m_strText;  // the device file; none when empty
        std::vector<std::string> m_vecArgs;
        std::string m_strMessage;  // the whole error output, with "{config}" for the device file's path
    };
    const std::string strNone = m_strFolder + "/none.xml";
    const std::vector<SCase> cases = {
        {"not well-formed", strHead + strDevice + "  <Device address=" + strBlock + "2/>\n</DeviceSimulator>\n", {},
         "qddevsim: {config}:3: not well-formed XML\n"},
        {"unclosed element", strHead + strDevice + "  <Device address=\"" + strBlock + "2\">\n</DeviceSimulator>\n", {},
         "qddevsim: {config}:4: not well-formed XML\n"},
        {"value out of range, attribute on its own line",
         strHead + strDevice + "  <Device first=\"" + strBlock + "2\"\n          count=\"x\"/>\n</DeviceSimulator>\n", {},
         "qddevsim: {config}:4: \"count\" must be a whole number from 1 to 1000, not \"x\"\n"},
        {"address taken twice", strHead + strDevice + strDevice + "</DeviceSimulator>\n", {},
         "qddevsim: {config}:3: the address " + strBlock + "1 is taken by another device\n"},
        {"another root", "<!-- a comment <Device> -->\n<Devices/>\n", {},
         "qddevsim: {config}:2: the root element must be \"DeviceSimulator\"\n"},
        {"empty file", "\n", {}, "qddevsim: {config}:1: not well-formed XML\n"},
        {"missing device file", "", {"--config", strNone},
         "qddevsim: cannot read " + strNone + ": No such file or directory\n"},
        {"missing model", strHead + strDevice + "</DeviceSimulator>\n", {"--model", strNone},
         "qddevsim: cannot read " + strNone + ": No such file or directory\n"},
        {"port in use",
         "<DeviceSimulator block=\"" + strBlock + "0/24\" qdpcPort=\"" + strPort + "\" snmpPort=\"0\" slpPort=\"0\">\n" +
             strDevice + "</DeviceSimulator>\n",
         {}, "qddevsim: port " + strPort + " in use on " + strBlock + "1: Address already in use\n"},
    };
    for (const SCase& c : cases)
    {
        // With an empty text no device file is written, and --config names a path that does not
        // exist.
        const std::string strConfig = c.m_strText.empty() ? strNone : Config(c.m_strText);
        std::vector<std::string> vecArgs = {"--config", strConfig, "--ready-file", m_strReady};
        vecArgs.insert(vecArgs.end(), c.m_vecArgs.begin(), c.m_vecArgs.end());
        const std::string strErrors = m_strFolder + "/errors.txt";
        CProgram program(vecArgs, strErrors);
        // Waiting comes first, so the error file is complete when it is read.
        EXPECT_EQ(1, program.Wait(10000)) << c.m_szName;
        std::string strExpected = c.m_strMessage;
        // The path is known only at run time, so the 8 characters of the placeholder are replaced
        // here; messages without it stay as they are.
        const size_t nAt = strExpected.find("{config}");
        if (nAt != std::string::npos)
            strExpected.replace(nAt, 8, strConfig);
        EXPECT_EQ(strExpected, ReadFile(strErrors)) << c.m_szName;
        struct stat info{};
        EXPECT_NE(0, stat(m_strReady.c_str(), &info)) << c.m_szName;
    }
}

}  // namespace
