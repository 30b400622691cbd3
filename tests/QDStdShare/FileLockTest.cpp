// QDStdShare tests
// FileLockTest: the advisory file lock between processes and the append-to-log functions.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <set>
#include <sstream>
#include <string>

#include "QDAppendLog.h"
#include "QDFileLock.h"
#include "support/FileTestSupport.h"

namespace
{
// Counts the entries of /proc/self/fd. That includes ".", ".." and the descriptor opendir itself
// uses, so the number is too high by a fixed amount and is useful only for comparing two counts.
int OpenDescriptorCount()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd"))
    {
        while (readdir(dir) != nullptr)
            ++count;
        closedir(dir);
    }
    return count;
}

TEST(FileLockTest, OpenCreatesTheFileWithoutExecuteOrWorldWrite)
{
    CScopedTempFolder temp;
    // With a umask of 0 the file gets exactly the mode that Open asks for. Under the common 022, a
    // request for 0666 would also end as 0644 and the check would prove nothing.
    CScopedUmask mask(0);
    const std::string path = temp.Join("lock");
    CQDFileLock lock(path.c_str());
    EXPECT_TRUE(PathExists(path));
    EXPECT_EQ(ModeOf(path), 0644);
    EXPECT_TRUE(lock.Lock());
    EXPECT_TRUE(lock.Unlock());
    EXPECT_TRUE(lock.Close());
    // Nothing is left to close the second time, and that is reported as false.
    EXPECT_FALSE(lock.Close());
}

TEST(FileLockTest, OperationsWithoutADescriptorFail)
{
    CScopedTempFolder temp;
    CQDFileLock none;
    EXPECT_FALSE(none.Lock());
    EXPECT_FALSE(none.Unlock());
    EXPECT_FALSE(none.Close());
    // The constructor can't report that opening failed; the caller finds out from the first Lock.
    CQDFileLock missingFolder(temp.Join("no/such/lock").c_str());
    EXPECT_FALSE(missingFolder.Lock());
    EXPECT_FALSE(none.Open(nullptr));
}

TEST(FileLockTest, ReopeningReleasesThePreviousDescriptor)
{
    CScopedTempFolder temp;
    CQDFileLock lock;
    ASSERT_TRUE(lock.Open(temp.Join("a").c_str()));
    // The baseline includes one open lock file. If reopening leaked, the five rounds below would
    // raise the count by five.
    const int held = OpenDescriptorCount();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(lock.Open(temp.Join("b").c_str()));
    EXPECT_EQ(OpenDescriptorCount(), held);
}

// Whether a process waits for a lock on the file: the kernel lists each waiter in /proc/locks as
// "-> FLOCK ..." with its process and the file's device and inode.
bool IsWaitingForLock(pid_t pid, const std::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return false;
    std::ifstream locks("/proc/locks");
    // The colon and the space enclose the number, so that inode 12 is not found inside 123 or 412.
    const std::string inode = ":" + std::to_string(info.st_ino) + " ";
    std::string line;
    while (std::getline(locks, line))
    {
        std::istringstream fields(line);
        std::string number, arrow, kind, mode, access, holder;
        // Splits a line such as "7: -> FLOCK ADVISORY WRITE 4711 ...". A line for a granted lock
        // has no arrow, so its kind lands in the arrow field and the test below rejects it.
        fields >> number >> arrow >> kind >> mode >> access >> holder;
        if (arrow == "->" && kind == "FLOCK" && holder == std::to_string(pid) && line.find(inode) != std::string::npos)
            return true;
    }
    return false;
}

// The lock waits while another process holds it and is granted once that one lets go: the child
// takes the lock, this process's Lock waits (the kernel shows it waiting), and only then is the
// child told to unlock.
TEST(FileLockTest, LockWaitsForAnotherProcessToRelease)
{
    CScopedTempFolder temp;
    const std::string path = temp.Join("lock");
    int ready[2];
    int release[2];
    // One pipe tells the parent that the child holds the lock, the other tells the child to let
    // go. This fixes the order without relying on sleep times.
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        CQDFileLock lock(path.c_str());
        char ok = lock.Lock() ? 'y' : 'n';
        (void)!write(ready[1], &ok, 1);
        // The read that follows blocks, so the child keeps the lock until the parent writes its
        // byte.
        char go = 0;
        (void)!read(release[0], &go, 1);
        lock.Unlock();
        // Leaves without running destructors or exit handlers; the child has copies of the
        // parent's objects, among them the temporary folder.
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');

    // Opened after the fork, so that it is separate from the child's. A flock lock belongs to the
    // open file, and a descriptor shared through fork would count as the same holder and not wait.
    CQDFileLock lock(path.c_str());
    std::atomic<bool> released{false};
    std::atomic<bool> grantedAfterRelease{false};
    std::thread locker([&] {
        const bool bLocked = lock.Lock();
        // If Lock came back too early, released would still be false and the result would show it.
        grantedAfterRelease = bLocked && released;
    });
    bool bWaiting = false;
    // Polls every millisecond and stops once the kernel lists the waiter; the limit of about a
    // minute matters only when Lock fails to wait.
    for (int i = 0; i < 60000 && !bWaiting; ++i)
    {
        bWaiting = IsWaitingForLock(getpid(), path);
        if (!bWaiting)
            usleep(1000);
    }
    EXPECT_TRUE(bWaiting) << "Lock did not wait for the holder";
    // Must be set before the byte is written, or the locker could get the lock and still read
    // false.
    released = true;
    (void)!write(release[1], "g", 1);
    locker.join();
    EXPECT_TRUE(grantedAfterRelease);
    lock.Unlock();
    int status = 0;
    waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        close(fd);
}

class AppendLogTest : public ::testing::Test
{
protected:
    // The log target outlives a single test, so it is switched off here; an empty name means off.
    void TearDown() override { SetAppendLogFile(""); }
    CScopedTempFolder m_Temp;
};

TEST_F(AppendLogTest, AppendsFormattedTextOnlyWhileSwitchedOn)
{
    const std::string path = m_Temp.Join("log.txt");
    AppendLog("before %d\n", 1);
    EXPECT_FALSE(PathExists(path));

    SetAppendLogFile(path.c_str());
    AppendLog("line %d %s\n", 1, "one");
    AppendLog("line %d %s\n", 2, "two");
    EXPECT_EQ(ReadFileText(path), "line 1 one\nline 2 two\n");

    SetAppendLogFile("");
    AppendLog("after\n");
    EXPECT_EQ(ReadFileText(path), "line 1 one\nline 2 two\n");

    // A target whose folder doesn't exist drops the text quietly, and the folder is not created.
    SetAppendLogFile(m_Temp.Join("missing/log.txt").c_str());
    AppendLog("dropped\n");
    EXPECT_FALSE(PathExists(m_Temp.Join("missing")));
}

TEST_F(AppendLogTest, SeveralProcessesAppendWholeLines)
{
    const std::string path = m_Temp.Join("shared.txt");
    // Set before forking, so that the children inherit the target.
    SetAppendLogFile(path.c_str());
    constexpr int kProcesses = 3;
    constexpr int kLines = 200;
    pid_t children[kProcesses];
    for (int p = 0; p < kProcesses; ++p)
    {
        children[p] = fork();
        ASSERT_GE(children[p], 0);
        if (children[p] == 0)
        {
            for (int i = 0; i < kLines; ++i)
                AppendLog("process %d line %03d %s\n", p, i, "payload-payload-payload");
            _exit(0);
        }
    }
    // The file is complete only when the children have ended, so it is read after this loop.
    for (pid_t child : children)
    {
        int status = 0;
        waitpid(child, &status, 0);
    }
    std::istringstream lines(ReadFileText(path));
    std::set<std::string> seen;
    std::string line;
    while (std::getline(lines, line))
    {
        // Lines have equal length because the process number has one digit and the line number is
        // padded to three. A torn or merged line has a different length.
        EXPECT_EQ(line.size(), std::string("process 0 line 000 payload-payload-payload").size()) << line;
        seen.insert(line);
    }
    // The set drops duplicates, so 3 × 200 = 600 distinct lines must have arrived; a lost or
    // overwritten one lowers the number.
    EXPECT_EQ(seen.size(), static_cast<size_t>(kProcesses * kLines));
}
}  // namespace
