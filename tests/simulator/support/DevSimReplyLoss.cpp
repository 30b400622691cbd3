// simulator tests - support
#include "DevSimReplyLoss.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>

// Installs a packet filter rule by running the nft program, reads the rule's counter back from its
// listing, and deletes the rule's table at the end. The constructor stops at the first step that
// fails and keeps its message; only a full run sets m_bOn, without which Dropped returns 0. Each
// call starts one child process and waits for it.
extern char** environ;

namespace
{
constexpr const char* kTable = "qdloss";
}

CDevSimReplyLoss::CDevSimReplyLoss(int nOneIn)
{
    // The order is fixed: the chain needs the table, and the rule needs the chain. The counter
    // stands after the random match, so it counts only the packets that are dropped.
    const std::vector<std::vector<std::string>> vecSteps = {
        {"add", "table", "inet", kTable},
        {"add", "chain", "inet", kTable, "in", "{ type filter hook input priority 0 ; }"},
        {"add", "rule", "inet", kTable, "in", "udp", "sport", "{ 161, 427, 3289 }", "numgen", "random", "mod",
         std::to_string(nOneIn), "==", "0", "counter", "drop"},
    };
    for (const std::vector<std::string>& vecStep : vecSteps)
    {
        std::string strOutput;
        const int nCode = Nft(vecStep, &strOutput);
        if (nCode != 0)
        {
            m_strError = "nft " + vecStep[0] + " " + vecStep[1] + " failed (" +
                         (nCode == 127 ? std::string("nft not found: install nftables") : "exit " + std::to_string(nCode)) +
                         "): " + strOutput;
            return;
        }
    }
    m_bOn = true;
}

CDevSimReplyLoss::~CDevSimReplyLoss() { Nft({"delete", "table", "inet", kTable}); }

uint64_t CDevSimReplyLoss::Dropped()
{
    std::string strOutput;
    if (!m_bOn || Nft({"list", "table", "inet", kTable}, &strOutput) != 0)
        return 0;
    std::smatch match;
    if (!std::regex_search(strOutput, match, std::regex("counter packets ([0-9]+)")))
        return 0;
    return std::strtoull(match[1].str().c_str(), nullptr, 10);
}

int CDevSimReplyLoss::Nft(const std::vector<std::string>& vecArgs, std::string* pOutput)
{
    std::vector<std::string> vecCopy(vecArgs);
    vecCopy.insert(vecCopy.begin(), "nft");
    std::vector<char*> vecArgv;
    for (std::string& strArg : vecCopy)
        vecArgv.push_back(&strArg[0]);
    // The argument array must end with a null pointer.
    vecArgv.push_back(nullptr);
    int aPipe[2] = {-1, -1};
    if (pipe2(aPipe, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, aPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, aPipe[1], STDERR_FILENO);
    pid_t nPid = 0;
    const int nSpawn = posix_spawnp(&nPid, "nft", &actions, nullptr, vecArgv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must be closed, or the read below would never see the end of the
    // output.
    close(aPipe[1]);
    std::string strOutput;
    char aBuffer[4096];
    // Reads to the end before waiting for the child, which could otherwise block on a full pipe
    // and never exit.
    for (ssize_t n; nSpawn == 0 && (n = read(aPipe[0], aBuffer, sizeof aBuffer)) > 0;)
        strOutput.append(aBuffer, static_cast<size_t>(n));
    close(aPipe[0]);
    if (pOutput != nullptr)
        *pOutput = strOutput;
    if (nSpawn != 0)
        return 127;
    int nStatus = 0;
    // A child ended by a signal has no exit code and gives -1.
    if (waitpid(nPid, &nStatus, 0) != nPid || !WIFEXITED(nStatus))
        return -1;
    return WEXITSTATUS(nStatus);
}
