// QDStdShare tests
// ProcessUtilityTest: pid files in a private run folder, their liveness and refusal of planted files.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "QDProcessUtility.h"
#include "support/FileTestSupport.h"

// Drives the pid file functions from both sides: this process creates, reads and removes marks,
// and a forked child plays the other holder. A fixture points the run folder into a fresh
// temporary folder, so each test starts without marks. What makes a mark alive is the lock its
// holder keeps and not the pid written in the file, so several tests write files by hand without
// taking the lock. The last tests cover descriptor inheritance and the identity of the process.
extern char** environ;

namespace
{
// The file holds the pid as four raw bytes in the machine's own order, not as digits.
std::string PidBytes(int32_t pid)
{
    return std::string(reinterpret_cast<const char*>(&pid), sizeof(pid));
}

// A pid that names no process: a child that has ended and been reaped.
int32_t DeadPid()
{
    // The child leaves by _exit, which skips the exit handlers and stream buffers copied from the
    // test program.
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    // Until it is reaped, the ended child still occupies its pid, so the number names no process
    // only after this call.
    waitpid(child, &status, 0);
    return static_cast<int32_t>(child);
}

// A child process that holds the mark of a name until it is killed.
class CMarkHolder
{
public:
    // The child creates the mark itself and reports the outcome through a pipe. The constructor
    // returns after that report, so a test can rely on IsHolding() without a delay.
    explicit CMarkHolder(const char* name)
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        m_Pid = fork();
        if (m_Pid == 0)
        {
            close(ready[0]);
            char result = CreatePidFile(name, true) ? 'y' : 'n';
            (void)!write(ready[1], &result, 1);
            for (;;)
                pause();
        }
        // With the parent's write end closed, a child that dies before reporting ends the read
        // with 0 bytes instead of blocking it for good.
        close(ready[1]);
        char result = 0;
        m_bHolding = read(ready[0], &result, 1) == 1 && result == 'y';
        close(ready[0]);
    }
    ~CMarkHolder() { Stop(); }
    void Stop()
    {
        // The pid is -1 after a failed pipe or fork and after an earlier Stop(). Without this
        // check kill(-1) would signal every process the test may reach.
        if (m_Pid > 0)
        {
            kill(m_Pid, SIGKILL);
            int status = 0;
            waitpid(m_Pid, &status, 0);
            m_Pid = -1;
        }
    }
    bool IsHolding() const { return m_bHolding; }
    pid_t Pid() const { return m_Pid; }

private:
    pid_t m_Pid = -1;
    bool m_bHolding = false;
};

class PidFileTest : public ::testing::Test
{
protected:
    // XDG_CONFIG_HOME is unset, so a test that wants the fallback folder has to set its own.
    PidFileTest() : m_Runtime("XDG_RUNTIME_DIR", m_Temp.Path().c_str()), m_Config("XDG_CONFIG_HOME", nullptr) {}
    // Runs before the members are destroyed, while the names still resolve inside the temporary
    // folder, and gives up marks this process would otherwise carry into the next test.
    void TearDown() override
    {
        for (const char* name : {"single", "other", "planted"})
            RemovePidFile(name);
    }
    std::string RunFolder() const { return m_Temp.Join("QDRun"); }
    std::string PathOf(const char* name) const { return GetPidFilePath(name).GetBuffer(); }

    // Must stay declared before the two variables: its path initialises m_Runtime, and destruction
    // in reverse order restores the environment before the folder goes.
    CScopedTempFolder m_Temp;
    CScopedEnv m_Runtime;
    CScopedEnv m_Config;
};

TEST_F(PidFileTest, PathLiesInThePrivateRunFolderWithSeparatorsReplaced)
{
    // Slash, colon and backslash each become a hyphen, so the name cannot reach into another
    // folder.
    EXPECT_EQ(PathOf("M-KAVRO_G/a:b\\c"), RunFolder() + "/M-KAVRO_G-a-b-c");
    EXPECT_EQ(ModeOf(RunFolder()), 0700);
    for (const char* bad : {"", ".", ".."})
    {
        SCOPED_TRACE(bad);
        EXPECT_EQ(GetPidFilePath(bad).GetLength(), 0);
        EXPECT_FALSE(CreatePidFile(bad, true));
    }
    EXPECT_EQ(GetPidFilePath(nullptr).GetLength(), 0);
}

TEST_F(PidFileTest, ARuntimeFolderOpenToOthersIsPassedOverForThePreferencesFolder)
{
    CScopedTempFolder config;
    CScopedEnv xdgConfig("XDG_CONFIG_HOME", config.Path().c_str());
    ASSERT_EQ(chmod(m_Temp.Path().c_str(), 0777), 0);
    EXPECT_EQ(PathOf("single"), config.Join("QDRun/single"));
    // TearDown looks the names up again; with the folder still open to others it would turn to the
    // preferences folder under HOME.
    ASSERT_EQ(chmod(m_Temp.Path().c_str(), 0700), 0);
}

TEST_F(PidFileTest, ARunFolderThatIsALinkIsRefused)
{
    CScopedTempFolder elsewhere;
    // The link has to be there before the first lookup, because looking up a path creates the run
    // folder.
    ASSERT_EQ(symlink(elsewhere.Path().c_str(), RunFolder().c_str()), 0);
    EXPECT_EQ(GetPidFilePath("single").GetLength(), 0);
    EXPECT_FALSE(CreatePidFile("single", true));
    EXPECT_FALSE(PathExists(elsewhere.Join("single")));
}

TEST_F(PidFileTest, CreateHoldsTheMarkUntilRemoved)
{
    CScopedUmask mask(0);
    ASSERT_TRUE(CreatePidFile("single", true));
    const std::string path = PathOf("single");
    EXPECT_EQ(ReadFileText(path), PidBytes(getpid()));
    EXPECT_EQ(ModeOf(path), 0600);
    EXPECT_TRUE(IsPidFileAlive("single"));
    int pid = 0;
    EXPECT_EQ(ReadPidFile(path.c_str(), &pid), QD_PID_FILE_ALIVE);
    EXPECT_EQ(pid, getpid());
    // Creating again succeeds for the process that already holds the mark, with either value of
    // the flag.
    EXPECT_TRUE(CreatePidFile("single", true));
    EXPECT_TRUE(CreatePidFile("single", false));

    RemovePidFile("single");
    EXPECT_FALSE(PathExists(path));
    EXPECT_FALSE(IsPidFileAlive("single"));
    EXPECT_EQ(ReadPidFile(path.c_str(), &pid), QD_PID_FILE_NONE);
    EXPECT_EQ(pid, -1);
}

TEST_F(PidFileTest, AMarkHeldByAnotherLivingProcessIsNeverReportedAsCreated)
{
    CMarkHolder holder("single");
    ASSERT_TRUE(holder.IsHolding());
    EXPECT_TRUE(IsPidFileAlive("single"));
    int pid = 0;
    EXPECT_EQ(ReadPidFile(PathOf("single").c_str(), &pid), QD_PID_FILE_ALIVE);
    EXPECT_EQ(pid, holder.Pid());
    EXPECT_FALSE(CreatePidFile("single", true));
    EXPECT_FALSE(CreatePidFile("single", false));
    // Removing is for the holder only.
    RemovePidFile("single");
    EXPECT_TRUE(PathExists(PathOf("single")));

    holder.Stop();
    // Killing the holder releases its lock but leaves the file. This query finds it stale and also
    // deletes it, so the next check depends on this order.
    EXPECT_FALSE(IsPidFileAlive("single"));
    EXPECT_FALSE(PathExists(PathOf("single")));
    EXPECT_TRUE(CreatePidFile("single", true));
    EXPECT_EQ(ReadFileText(PathOf("single")), PidBytes(getpid()));
}

// A file naming a process that no longer holds it is stale, whatever pid it names: a dead one, or a
// living process (pid 1) that never took the lock.
TEST_F(PidFileTest, AFileWithoutItsLockIsStaleWhateverPidItNames)
{
    for (int32_t stored : {DeadPid(), int32_t{1}})
    {
        SCOPED_TRACE(stored);
        const std::string path = PathOf("single");
        ASSERT_TRUE(WriteFileText(path, PidBytes(stored)));
        EXPECT_FALSE(IsPidFileAlive("single"));
        EXPECT_FALSE(PathExists(path));

        // Written a second time because the query above removed the file; now CreatePidFile meets
        // the stale file itself and must take it over.
        ASSERT_TRUE(WriteFileText(path, PidBytes(stored)));
        EXPECT_TRUE(CreatePidFile("single", true));
        EXPECT_EQ(ReadFileText(path), PidBytes(getpid()));
        RemovePidFile("single");
    }
}

TEST_F(PidFileTest, AnEmptyFileIsAFailureForReadingButIsTakenOverByCreate)
{
    const std::string path = PathOf("single");
    ASSERT_TRUE(WriteFileText(path, ""));
    int pid = 0;
    // An empty file has no pid to read, which is reported as a failure and not as a missing file.
    // Reading leaves it in place.
    EXPECT_EQ(ReadPidFile(path.c_str(), &pid), QD_PID_FILE_FAILURE);
    EXPECT_EQ(pid, -1);
    EXPECT_TRUE(PathExists(path));

    EXPECT_TRUE(CreatePidFile("single", true));
    EXPECT_EQ(ReadFileText(path), PidBytes(getpid()));
}

TEST_F(PidFileTest, APlantedLinkIsNeitherFollowedNorTrusted)
{
    const std::string victim = m_Temp.Join("victim");
    // The target holds a well-formed pid, so a function that followed the link would find readable
    // content; the unchanged bytes below show that nothing wrote through it.
    ASSERT_TRUE(WriteFileText(victim, PidBytes(1)));
    ASSERT_EQ(symlink(victim.c_str(), PathOf("planted").c_str()), 0);

    int pid = 0;
    EXPECT_EQ(ReadPidFile(PathOf("planted").c_str(), &pid), QD_PID_FILE_FAILURE);
    EXPECT_FALSE(IsPidFileAlive("planted"));
    EXPECT_FALSE(CreatePidFile("planted", true));
    EXPECT_EQ(ReadFileText(victim), PidBytes(1));
    EXPECT_TRUE(PathExists(PathOf("planted")));
}

TEST_F(PidFileTest, AnotherUsersPlantedFileIsRefusedAndLeftAlone)
{
    // Only root can give a file to another user, so other runs skip this test.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to plant a file of another user";
    const std::string path = PathOf("planted");
    ASSERT_TRUE(WriteFileText(path, PidBytes(1)));
    ASSERT_EQ(chown(path.c_str(), 12345, 12345), 0);

    int pid = 0;
    EXPECT_EQ(ReadPidFile(path.c_str(), &pid), QD_PID_FILE_FAILURE);
    EXPECT_FALSE(IsPidFileAlive("planted"));
    EXPECT_FALSE(CreatePidFile("planted", true));
    EXPECT_FALSE(CreatePidFile("planted", false));
    EXPECT_TRUE(PathExists(path));
    EXPECT_EQ(ReadFileText(path), PidBytes(1));
}

TEST_F(PidFileTest, ReadPidFileOfAMissingPathOrFolder)
{
    int pid = 0;
    EXPECT_EQ(ReadPidFile(m_Temp.Join("missing").c_str(), &pid), QD_PID_FILE_NONE);
    // A folder exists but is no pid file, hence a failure, whereas a missing path gives
    // QD_PID_FILE_NONE.
    EXPECT_EQ(ReadPidFile(m_Temp.Path().c_str(), &pid), QD_PID_FILE_FAILURE);
    EXPECT_EQ(ReadPidFile(nullptr, &pid), QD_PID_FILE_FAILURE);
    EXPECT_EQ(pid, -1);
}

// The lock must not pass to programs this process starts: they would keep the mark alive after it ends.
TEST_F(PidFileTest, TheHeldDescriptorIsNotInheritedByStartedPrograms)
{
    ASSERT_TRUE(CreatePidFile("single", true));
    const std::string path = PathOf("single");
    char program[] = "sleep";
    char seconds[] = "5";
    char* argv[] = {program, seconds, nullptr};
    pid_t child = 0;
    // The spawned program receives every descriptor not marked close-on-exec, so a held pid file
    // without that mark would show up among its open files.
    ASSERT_EQ(posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ), 0);
    // Give exec a moment to replace the child's image.
    usleep(200000);
    const std::string fdFolder = "/proc/" + std::to_string(child) + "/fd";
    bool inherited = false;
    if (DIR* dir = opendir(fdFolder.c_str()))
    {
        while (dirent* entry = readdir(dir))
        {
            char target[4096] = {};
            const std::string link = fdFolder + "/" + entry->d_name;
            // readlink adds no terminator; the zeroed buffer and the size less one keep the target
            // a proper string.
            if (readlink(link.c_str(), target, sizeof(target) - 1) > 0 && path == target)
                inherited = true;
        }
        closedir(dir);
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_FALSE(inherited);
}

TEST(ProcessIdentityTest, IdNameAndThread)
{
    CQDString text;
    EXPECT_EQ(GetProcessId(&text), getpid());
    EXPECT_EQ(std::string(text.GetBuffer()), std::to_string(getpid()));
    EXPECT_EQ(GetProcessId(nullptr), getpid());

    // The kernel shortens this name to 15 characters, so the expected text is read from there
    // instead of being taken from the program's path.
    std::ifstream comm("/proc/self/comm");
    std::string expected;
    std::getline(comm, expected);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(std::string(GetProcessName().GetBuffer()), expected);
    EXPECT_TRUE(pthread_equal(GetCurrentThreadHandle(), pthread_self()));
}
}  // namespace
