// Window tests: the display session leaves no process of its own or of GNUstep behind.
#import <AppKit/AppKit.h>

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#import "support/WindowTestSupport.h"

namespace
{

constexpr const char* kHelperFdVariable = "QD_XVFB_HELPER_FD";

TEST(XvfbSessionTest, AGNUstepProgramOnItStartsNoServerOfItsOwn)
{
    // Daemons that a descendant starts and leaves become children of this process.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    StartTestApplication();
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    NSWindow* window = MakeTestWindow(NSMakeRect(10, 10, 50, 50));
    // The two servers' work: a distributed notification and the pasteboard.
    [[NSDistributedNotificationCenter defaultCenter] postNotificationName:@"QDXvfbSessionTestNotification" object:nil];
    NSPasteboard* pasteboard = [NSPasteboard generalPasteboard];
    [pasteboard declareTypes:[NSArray arrayWithObject:NSStringPboardType] owner:nil];
    [pasteboard setString:@"pasted" forType:NSStringPboardType];
    EXPECT_TRUE([[pasteboard stringForType:NSStringPboardType] isEqualToString:@"pasted"]);
    [window close];
    [window release];
    [pool release];

    std::vector<pid_t> servers = CXvfbSession::Shared().GetServerPids();
    std::sort(servers.begin(), servers.end());
    EXPECT_EQ(ChildProcesses(), servers);
}

TEST(XvfbSessionTest, ItsServersEndWithTheProcessThatStartedThem)
{
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    // This program again, running only the helper below, in a /tmp of its own.
    const std::string runner = std::string(QD_TEST_SOURCE_DIR) + "/tools/private-tmp.sh";
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(length, 0);
    self[length] = '\0';
    const std::string fd = std::to_string(report[1]);
    const pid_t helper = fork();
    ASSERT_GE(helper, 0);
    if (helper == 0)
    {
        close(report[0]);
        setenv(kHelperFdVariable, fd.c_str(), 1);
        execl(runner.c_str(), runner.c_str(), self, "--gtest_also_run_disabled_tests",
              "--gtest_filter=XvfbSessionHelper.DISABLED_HoldsASession", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(report[1]);
    std::string text;
    pollfd ready{report[0], POLLIN, 0};
    while (text.find('\n') == std::string::npos && poll(&ready, 1, 60000) > 0)
    {
        char buffer[64];
        const ssize_t n = read(report[0], buffer, sizeof(buffer));
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(report[0]);
    std::istringstream pids(text);
    std::vector<pid_t> servers;
    for (pid_t pid = 0; pids >> pid;)
        servers.push_back(pid);
    ASSERT_EQ(servers.size(), 3u) << "the helper reported: " << text;
    for (pid_t pid : servers)
        EXPECT_EQ(kill(pid, 0), 0) << pid << " runs";

    // A crash of the test: each server gets its SIGKILL.
    ASSERT_EQ(kill(helper, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(helper, &status, 0), helper);
    for (pid_t pid : servers)
    {
        ASSERT_TRUE(WaitForChild(pid, std::chrono::seconds(30), &status)) << pid << " still runs";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << pid << " status " << status;
    }
}

// Run by the test above in a process of its own: starts a session, reports its servers' pids on the
// descriptor the test names and waits to be killed.
TEST(XvfbSessionHelper, DISABLED_HoldsASession)
{
    const char* fd = std::getenv(kHelperFdVariable);
    if (fd == nullptr)
        GTEST_SKIP() << "started only by ItsServersEndWithTheProcessThatStartedThem";
    CXvfbSession session(64, 64);
    std::string pids;
    for (pid_t pid : session.GetServerPids())
        pids += std::to_string(pid) + " ";
    pids += "\n";
    ASSERT_EQ(write(std::atoi(fd), pids.data(), pids.size()), static_cast<ssize_t>(pids.size()));
    for (;;)
        pause();
}

} // namespace
