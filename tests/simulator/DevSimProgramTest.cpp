// simulator tests
// The program qddevsim: its ready file lists the ports and devices once every socket is bound, the
// devices answer, SIGTERM ends it at once with status 0 and the ready file gone; a bad device
// file or bad arguments end it with a message and no ready file.
#include <gtest/gtest.h>

#include <signal.h>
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

class CProgram
{
public:
    explicit CProgram(const std::vector<std::string>& vecArgs)
    {
        m_nPid = fork();
        if (m_nPid == 0)
        {
            std::vector<char*> vecArgv;
            const std::string strExe = std::string(QD_TEST_BINARY_DIR) + "/bin/qddevsim";
            vecArgv.push_back(const_cast<char*>(strExe.c_str()));
            for (const std::string& strArg : vecArgs)
                vecArgv.push_back(const_cast<char*>(strArg.c_str()));
            vecArgv.push_back(nullptr);
            freopen("/dev/null", "w", stdout);
            execv(strExe.c_str(), vecArgv.data());
            _exit(127);
        }
    }
    ~CProgram()
    {
        if (m_nPid > 0 && !m_bDone)
        {
            kill(m_nPid, SIGKILL);
            waitpid(m_nPid, nullptr, 0);
        }
    }
    // The exit status within nMs, -1 when it still runs.
    int Wait(int nMs)
    {
        for (int i = 0; i < nMs / 10; ++i)
        {
            int nStatus = 0;
            if (waitpid(m_nPid, &nStatus, WNOHANG) == m_nPid)
            {
                m_bDone = true;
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
        std::ofstream(strPath) << strText;
        return strPath;
    }
    std::string m_strFolder;
    std::string m_strReady;
};

TEST_F(DevSimProgramTest, ReadyFileThenStopOnSIGTERM)
{
    const std::string strConfig =
        Config(DevSimConfigText("<Device first=\"" + DevSimBlockPrefix() + "1\" count=\"2\" mac=\"02:00:00:38:60:01\" name=\"prog\"/>"));
    CProgram program({"--config", strConfig, "--ready-file", m_strReady});
    struct stat info{};
    for (int i = 0; i < 1000 && stat(m_strReady.c_str(), &info) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string strReady = ReadFile(m_strReady);
    ASSERT_NE(std::string::npos, strReady.find("device " + DevSimBlockPrefix() + "2 02:00:00:38:60:02 prog-2")) << strReady;
    EXPECT_NE(std::string::npos, strReady.find("block " + DevSimBlockPrefix() + "0/24")) << strReady;
    EXPECT_EQ(std::string::npos, strReady.find("qdpc 0\n")) << "the ephemeral port is listed";
    const size_t nSNMP = strReady.find("snmp ");
    ASSERT_NE(std::string::npos, nSNMP);
    const std::string strPort = strReady.substr(nSNMP + 5, strReady.find('\n', nSNMP) - nSNMP - 5);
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

}  // namespace
