// QDDUI tests
// ScriptFileFunctionsTest: the path tests of dialog scripts on a real tree, answered for root and,
// in a child process, for "nobody"; free space against df; the file-type lists of the panels.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>

#include "../QDStdShare/support/FileTestSupport.h"
#include "DUIScriptFileFunctions.h"
#include "DUIIOData.h"
#include "support/ScriptFunctionFixture.h"
#include "support/ScriptFunctionTestSupport.h"

namespace
{
// Asks the script file functions about real files and holds the answers against what the operating
// system grants or reports. The path tests build a small tree with mixed owners and modes as root,
// put one table of questions to their own process and to a forked child without root rights, and
// compare both with the expected columns. The free-space tests use the same fixture and take df as
// the reference. The remaining tests need no tree: they split file-type lists, open panels on a
// test control that logs its calls, and try argument counts.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// One question to the path tests: the function, the path below the tree and the access text.
struct SQuestion
{
    const char* szName;
    TDUIScriptFunctionHandler pFunction;
    const char* szPath;
    // Null leaves the access argument out of the call, while an empty text is still passed as a
    // second argument.
    const char* szAccess;
    // The answers expected from the test process as root and from the child after it has become
    // nobody.
    bool bRoot;
    bool bNobody;
};

// Sets or clears the immutable flag; false when the file system refuses.
bool SetImmutable(const std::string& path, bool bOn)
{
    // Opening read-only is enough for the flag requests. Opening for writing would be refused once
    // the flag is on, and it could then not be cleared.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    // The current flags are read first so that only the immutable bit changes and the file's other
    // flags are written back as they were.
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok)
    {
        flags = bOn ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return ok;
}

// Every entry under the root with its type, mode, owner and size.
std::map<std::string, std::string> Snapshot(const std::string& root)
{
    // The nftw callback is a plain function pointer without a user argument, so the lambda cannot
    // capture the map and reaches it through this static. Two snapshots must therefore not run at
    // the same time.
    static std::map<std::string, std::string>* s_pMap = nullptr;
    std::map<std::string, std::string> entries;
    s_pMap = &entries;
    // FTW_PHYS reports symbolic links themselves instead of following them. Times are not
    // recorded, so merely reading a file does not count as a change.
    nftw(root.c_str(),
         [](const char* path, const struct stat* info, int, struct FTW*) {
             (*s_pMap)[path] = std::to_string(info->st_mode) + "/" + std::to_string(info->st_uid) + "/" +
                               std::to_string(info->st_size);
             // Zero continues the walk; another value would end it early.
             return 0;
         },
         16, FTW_PHYS);
    return entries;
}

// Builds the tree anew for each test and undoes the one thing that would block its removal. The
// questions go straight to the handler functions, without a script or a dialog.
class ScriptFileFunctionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The skip leaves SetUp at once and the test body does not run. TearDown still runs, but
        // finds m_bImmutable false and does nothing.
        if (geteuid() != 0)
            GTEST_SKIP() << "the permission cases need root to set up owners";
        // Nobody must be able to pass through the top folder, whatever mode it was created with,
        // or the child could not reach the files below.
        chmod(m_Temp.Path().c_str(), 0755);
        Make("own.txt", 0644, 0);
        Make("nobody_ro.txt", 0444, kNobody);
        Make("nobody_rw.txt", 0600, kNobody);
        Make("secret.txt", 0600, 0);
        // Group root has no rights here but others may read and write. The system looks at the
        // group bits alone for a member of the group, so the child reaches the other bits only
        // because it gives up its groups.
        Make("others_rw.txt", 0606, 0);
        mkdir(Path("ro_dir").c_str(), 0755);
        mkdir(Path("open_dir").c_str(), 0777);
        // mkdir takes the umask off the mode, for example 0777 with umask 022 becomes 0755, which
        // would close the folder to nobody. chmod sets the full mode.
        chmod(Path("open_dir").c_str(), 0777);
        Make("ro_dir/inside.txt", 0644, 0);
        Make("immutable.txt", 0666, 0);
        // This comes last because an immutable file can no longer be written, or given another
        // mode or owner. Where the file system refuses the flag, the member stays false and the
        // immutable cases are left out.
        m_bImmutable = SetImmutable(Path("immutable.txt"), true);
    }
    void TearDown() override
    {
        // Even root cannot delete an immutable file, so the flag must go before m_Temp is
        // destroyed and its folder removed.
        if (m_bImmutable)
            SetImmutable(Path("immutable.txt"), false);
    }
    std::string Path(const std::string& name) const { return m_Temp.Join(name); }
    void Make(const std::string& name, mode_t mode, uid_t owner)
    {
        WriteFileText(Path(name), "data");
        chmod(Path(name).c_str(), mode);
        // A failed assertion leaves only Make, not SetUp. Files of root also get group root; the
        // others get kNoGroup.
        ASSERT_EQ(chown(Path(name).c_str(), owner, owner == 0 ? 0 : kNoGroup), 0);
    }
    bool Ask(const SQuestion& q)
    {
        std::vector<CQDVariant> args = {DUIText(Path(q.szPath).c_str())};
        if (q.szAccess != nullptr)
            args.push_back(DUIText(q.szAccess));
        const SScriptCall call = CallScriptFunction(q.pFunction, args);
        EXPECT_EQ(call.value.GetType(), QD_VT_BOOL) << q.szName;
        return call.value.ToBool(false);
    }
    // The answers of a child process that runs as nobody, one character per question.
    std::string AskAsNobody(const std::vector<SQuestion>& questions)
    {
        // The pipe is made before the fork so that both processes inherit its ends.
        int pipeFds[2];
        // An empty text is shorter than the question list, so the caller's size check reports the
        // failure.
        if (pipe(pipeFds) != 0)
            return "";
        const pid_t child = fork();
        if (child == 0)
        {
            close(pipeFds[0]);
            std::string answers;
            // The order matters: setgroups and setgid need root rights, which setuid gives away
            // for good. If one of the three fails, no question is asked and the parent receives an
            // empty text.
            if (setgroups(0, nullptr) == 0 && setgid(kNoGroup) == 0 && setuid(kNobody) == 0)
            {
                for (const SQuestion& q : questions)
                    answers.push_back(Ask(q) ? '1' : '0');
            }
            // The answers go out in one write. With one byte per question they fit easily into the
            // pipe's buffer, so the child does not wait for the reader.
            ssize_t written = write(pipeFds[1], answers.data(), answers.size());
            (void)written;
            // Leaves without destructors or stdio flushing. A normal return would carry on with
            // the test in a second process, remove the tree that the parent still uses and print
            // buffered output twice.
            _exit(0);
        }
        // The parent must close its own copy of the write end, or the read loop below would never
        // see the end of the data.
        close(pipeFds[1]);
        std::string answers;
        char buffer[256];
        ssize_t n;
        while ((n = read(pipeFds[0], buffer, sizeof(buffer))) > 0)
            answers.append(buffer, static_cast<size_t>(n));
        close(pipeFds[0]);
        int status = 0;
        // Collects the child so that it does not remain as a zombie. The exit status is not
        // needed, since the number of answers shows whether the child could ask.
        waitpid(child, &status, 0);
        return answers;
    }

    CScopedTempFolder m_Temp;
    bool m_bImmutable = false;
};

// Root passes the mode bits, so it may write to a 0444 file and does not find it read-only, while
// the immutable flag stops root as well. Nobody is bound by owner and mode.
TEST_F(ScriptFileFunctionsTest, PermissionAnswersAreThoseOfTheAskingProcess)
{
    const std::vector<SQuestion> questions = {
        {"exists: file", DUIScriptIsExistFile, "own.txt", nullptr, true, true},
        {"exists: folder", DUIScriptIsExistFile, "ro_dir", nullptr, true, true},
        {"exists: missing", DUIScriptIsExistFile, "missing.txt", nullptr, false, false},
        {"read-only: another's readable file", DUIScriptIsReadOnlyFileFunction, "own.txt", nullptr, false, true},
        {"read-only: own 0444 file", DUIScriptIsReadOnlyFileFunction, "nobody_ro.txt", nullptr, false, true},
        {"read-only: own 0600 file", DUIScriptIsReadOnlyFileFunction, "nobody_rw.txt", nullptr, false, false},
        {"read-only: unreadable", DUIScriptIsReadOnlyFileFunction, "secret.txt", nullptr, false, false},
        {"read-only: missing", DUIScriptIsReadOnlyFileFunction, "missing.txt", nullptr, false, false},
        {"read-only: immutable", DUIScriptIsReadOnlyFileFunction, "immutable.txt", nullptr, true, true},
        {"r on a readable file", DUIScriptTryFileAccess, "own.txt", "r", true, true},
        {"w on another's file", DUIScriptTryFileAccess, "own.txt", "W", true, false},
        {"rw on an own file", DUIScriptTryFileAccess, "nobody_rw.txt", "rw", true, true},
        {"w on an own 0444 file", DUIScriptTryFileAccess, "nobody_ro.txt", "w", true, false},
        {"r on an unreadable file", DUIScriptTryFileAccess, "secret.txt", "R", true, false},
        {"w through the other bits", DUIScriptTryFileAccess, "others_rw.txt", "w", true, true},
        {"neither letter, existing", DUIScriptTryFileAccess, "own.txt", "x", false, false},
        {"neither letter, missing", DUIScriptTryFileAccess, "open_dir/new.txt", "", false, false},
        {"r on a missing file", DUIScriptTryFileAccess, "open_dir/new.txt", "r", false, false},
        {"w, missing, open folder", DUIScriptTryFileAccess, "open_dir/a/b/new.txt", "w", true, true},
        {"rw, missing, open folder", DUIScriptTryFileAccess, "open_dir/new.txt", "Rw", true, true},
        {"w, missing, closed folder", DUIScriptTryFileAccess, "ro_dir/a/new.txt", "w", true, false},
        {"w under a file", DUIScriptTryFileAccess, "own.txt/new.txt", "w", false, false},
        {"w on a folder", DUIScriptTryFileAccess, "open_dir", "w", true, true},
        {"immutable: r", DUIScriptTryFileAccess, "immutable.txt", "r", false, false},
        {"immutable: w", DUIScriptTryFileAccess, "immutable.txt", "w", false, false},
    };
    // Taken before both rounds, so that a change made by the child or by this process shows up at
    // the end.
    const auto before = Snapshot(m_Temp.Path());
    const std::string nobody = AskAsNobody(questions);
    // The loop below indexes the answers by question, so the test must stop here if any are
    // missing.
    ASSERT_EQ(nobody.size(), questions.size()) << "the child could not become nobody";
    for (size_t i = 0; i < questions.size(); ++i)
    {
        const SQuestion& q = questions[i];
        const bool bImmutableCase = std::string(q.szPath) == "immutable.txt";
        if (bImmutableCase && !m_bImmutable)
            continue;
        SCOPED_TRACE(q.szName);
        EXPECT_EQ(Ask(q), q.bRoot) << "as root";
        EXPECT_EQ(nobody[i] == '1', q.bNobody) << "as nobody";
    }
    // Nothing was created or changed by asking.
    EXPECT_EQ(Snapshot(m_Temp.Path()), before);
}

// ToBool is given true, the opposite of the expected answer, so a result that fell back on that
// argument would fail the check.
TEST_F(ScriptFileFunctionsTest, EmptyPathsAnswerFalse)
{
    EXPECT_FALSE(CallScriptFunction(DUIScriptIsExistFile, {DUIText("")}).value.ToBool(true));
    EXPECT_FALSE(CallScriptFunction(DUIScriptIsReadOnlyFileFunction, {DUIText("")}).value.ToBool(true));
    EXPECT_FALSE(CallScriptFunction(DUIScriptTryFileAccess, {DUIText(""), DUIText("rw")}).value.ToBool(true));
}

TEST_F(ScriptFileFunctionsTest, RelativeMissingPathsAreAskedOfTheCurrentFolder)
{
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    // The working folder belongs to the whole process. The answer is therefore kept in a variable
    // and the old folder restored before it is checked.
    ASSERT_EQ(chdir(Path("open_dir").c_str()), 0);
    const bool bWritable =
        CallScriptFunction(DUIScriptTryFileAccess, {DUIText("a/new.txt"), DUIText("w")}).value.ToBool(false);
    ASSERT_EQ(chdir(previous), 0);
    EXPECT_TRUE(bWritable);
    // The folder "a" was only asked about and must not have been made.
    EXPECT_FALSE(PathExists(Path("open_dir/a")));
}

// df's free bytes for the user on the file system of the path.
uint64_t DfAvailable(const std::string& path)
{
    // -B1 makes df count in bytes, avail is the space open to ordinary users, and tail drops the
    // heading. Error text is discarded, so a failing df yields no number and the function returns
    // 0.
    const std::string command = "df --output=avail -B1 '" + path + "' 2>/dev/null | tail -n 1";
    FILE* pipeFile = popen(command.c_str(), "r");
    if (pipeFile == nullptr)
        return 0;
    unsigned long long value = 0;
    if (fscanf(pipeFile, "%llu", &value) != 1)
        value = 0;
    pclose(pipeFile);
    return value;
}

uint64_t FreeSpaceOf(const std::string& path)
{
    const SScriptCall call = CallScriptFunction(DUIScriptGetDiskFreeSpaceFunction, {DUIText(path.c_str())});
    EXPECT_EQ(call.value.GetType(), QD_VT_UINT64);
    return call.value.ToUInt64(0);
}

// Other programs write to the same disk meanwhile: equal within 1 GiB, which still tells the
// shared-memory file system from the root one.
void ExpectNear(uint64_t actual, uint64_t expected)
{
    // The values are unsigned, so the smaller is taken from the larger; 5 - 7 would wrap to a
    // number near 2^64.
    const uint64_t difference = actual > expected ? actual - expected : expected - actual;
    EXPECT_LE(difference, uint64_t(1) << 30) << actual << " against " << expected;
}

TEST_F(ScriptFileFunctionsTest, FreeSpaceIsThatOfTheNearestExistingFolder)
{
    ExpectNear(FreeSpaceOf(m_Temp.Path()), DfAvailable(m_Temp.Path()));
    // None of the three parts exists, so the search climbs to the temporary folder and must report
    // its volume.
    ExpectNear(FreeSpaceOf(Path("not/yet/made.csv")), DfAvailable(m_Temp.Path()));
    // A mount below a top folder is measured itself, not the top folder's volume.
    if (PathExists("/dev/shm") && DfAvailable("/dev/shm") != DfAvailable("/dev"))
    {
        // This block runs only where df reports different figures for /dev and /dev/shm, so an
        // answer taken from /dev would be noticed.
        EXPECT_EQ(FreeSpaceOf("/dev/shm/not/yet/made.csv"), DfAvailable("/dev/shm"));
        EXPECT_NE(FreeSpaceOf("/dev/shm/not/yet/made.csv"), DfAvailable("/dev"));
    }
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(chdir(m_Temp.Path().c_str()), 0);
    // No part of this path exists, which leaves the current folder, here the temporary one, to be
    // measured.
    const uint64_t relative = FreeSpaceOf("missing/file.csv");
    ASSERT_EQ(chdir(previous), 0);
    ExpectNear(relative, DfAvailable(m_Temp.Path()));
    EXPECT_EQ(FreeSpaceOf(""), 0U);
}

// The list is cut at the bars, then each part at its first comma: "Sheets,*.csv,*.slk" gives
// "Sheets" and "*.csv,*.slk". A part without a comma is dropped, which also covers a trailing bar,
// but a lone comma still counts as an entry with two empty texts.
TEST(ScriptFileTypesTest, ListsSplitIntoDescriptionsAndPatterns)
{
    const struct
    {
        const char* szName;
        const char* szList;
        DUI_FILE_TYPE_LIST types;
    } cases[] = {
        {"two entries", "CSV files,*.csv|All files,*.*", {{"CSV files", "*.csv"}, {"All files", "*.*"}}},
        {"entry without comma", "CSV,*.csv|nothing|Text,*.txt", {{"CSV", "*.csv"}, {"Text", "*.txt"}}},
        {"trailing bar", "CSV,*.csv|", {{"CSV", "*.csv"}}},
        {"pattern with commas", "Sheets,*.csv,*.slk", {{"Sheets", "*.csv,*.slk"}}},
        {"empty parts", ",|,x", {{"", ""}, {"", "x"}}},
        {"empty list", "", {}},
        {"bars only", "||", {}},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.szName);
        EXPECT_EQ(DUIScriptSplitFileTypes(CQDString(row.szList)), row.types);
    }
}

const SScriptSetTexts kPaneSet {"", "", "<UILayout><Pane name='Main'><UICtrl name='Path'/></Pane></UILayout>"};

TEST(ScriptFilePanelTest, PanelsOpenOverTheFormsPaneWithTheirArguments)
{
    CScriptFunctionFixture fixture(kPaneSet);
    CTestControl* pPane = fixture.Attach("Main", "", "pane");
    pPane->m_strChosenPath = "/home/user/book.csv";
    // The form stands on the control Path inside the pane, yet the log lines below must begin with
    // "pane", the name given to the pane's control.
    CDUIScriptExtend form(&fixture.m_Manager, nullptr, fixture.Pane("Main"), fixture.Node("Main", "Path"));
    // The file panels take the type list, the path and the title in that order, while the log
    // shows the title first. The folder panel takes title and path and ignores a third argument.
    // Arguments left out appear as empty texts.
    const struct
    {
        const char* szName;
        std::vector<CQDVariant> args;
        const char* szLog;
    } cases[] = {
        {"ShowOpenFolderDialog", {DUIText("Pick")}, "pane.OpenFolder Pick / "},
        {"ShowOpenFolderDialog", {DUIText("Pick"), DUIText("/srv"), DUIText("ignored")}, "pane.OpenFolder Pick / /srv"},
        {"ShowOpenFileDialog", {DUIText("CSV files,*.csv|All,*.*|")}, "pane.OpenFile  /  / CSV files=*.csv;All=*.*;"},
        {"Main.Path.ShowOpenFileDialog", {DUIText("Sheets,*.csv,*.slk|none"), DUIText("/tmp/a.csv"), DUIText("Open")},
         "pane.OpenFile Open / /tmp/a.csv / Sheets=*.csv,*.slk;"},
        {"ShowSaveFileDialog", {DUIText("CSV,*.csv"), DUIText("/tmp/b.csv"), DUIText("Save as")},
         "pane.SaveFile Save as / /tmp/b.csv / CSV=*.csv;"},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.szLog);
        const SScriptCall call = fixture.Call(form, row.szName, row.args);
        EXPECT_EQ(call.nError, 0);
        EXPECT_EQ(std::string(call.value.ToString("").GetBuffer()), "/home/user/book.csv");
        EXPECT_EQ(fixture.TakeLog(), std::vector<std::string> {row.szLog});
    }
    // A cancelled panel gives the empty text.
    pPane->m_strChosenPath.clear();
    const SScriptCall cancelled = fixture.Call(form, "ShowSaveFileDialog", {DUIText("CSV,*.csv")});
    // The type is checked as well, because a cancelled panel must still return a text and not an
    // empty variant.
    EXPECT_EQ(cancelled.value.GetType(), QD_VT_STRING);
    EXPECT_EQ(std::string(cancelled.value.ToString("x").GetBuffer()), "");
    // Four arguments show nothing.
    EXPECT_EQ(fixture.Call(form, "ShowSaveFileDialog", ZeroArgs(4)).nError, QD_SCRIPT_PARAMS_COUNT_ERROR);
    EXPECT_EQ(fixture.Call(form, "ShowOpenFolderDialog", {}).nError, QD_SCRIPT_PARAMS_COUNT_ERROR);
    fixture.TakeLog();
    EXPECT_TRUE(fixture.TakeLog().empty());
}

// The first form has a pane to which no control was attached, the second has no pane at all. Both
// calls must succeed with an empty text, just as after a cancelled panel.
TEST(ScriptFilePanelTest, WithoutAPaneControlNothingIsShown)
{
    CScriptFunctionFixture fixture(kPaneSet);
    CDUIScriptExtend generatedLater(&fixture.m_Manager, nullptr, fixture.Pane("Main"));
    // The cast selects the constructor for a pane; a bare nullptr would not say which pointer type
    // is meant.
    CDUIScriptExtend paneless(&fixture.m_Manager, nullptr, static_cast<CDUIPane*>(nullptr));
    for (CDUIScriptExtend* pForm : {&generatedLater, &paneless})
    {
        for (const char* szName : {"ShowOpenFolderDialog", "ShowOpenFileDialog", "ShowSaveFileDialog"})
        {
            const SScriptCall call = fixture.Call(*pForm, szName, {DUIText("CSV,*.csv")});
            EXPECT_EQ(call.nError, 0) << szName;
            EXPECT_EQ(call.value.GetType(), QD_VT_STRING) << szName;
            EXPECT_EQ(std::string(call.value.ToString("x").GetBuffer()), "") << szName;
        }
    }
}

// A form built on an IO data item, even a null one, is a value form. TryFileAccess gets one
// argument here although it needs two, and the error is still the unknown function, so the name is
// refused before the count.
TEST(ScriptFilePanelTest, FileFunctionsAreNotKnownInTheValueForms)
{
    CScriptFunctionFixture fixture(kPaneSet);
    CDUIScriptExtend check(&fixture.m_Manager, nullptr, static_cast<CDUIIOData*>(nullptr));
    for (const char* szName : {"ShowOpenFolderDialog", "ShowOpenFileDialog", "ShowSaveFileDialog", "IsExistFile",
                               "IsReadOnlyFile", "TryFileAccess", "GetDiskFreeSpace"})
        EXPECT_EQ(fixture.Call(check, szName, {DUIText("/")}).nError, QD_SCRIPT_NO_FUNCTION_ERROR) << szName;
}

// Each list holds the counts that must be refused: TryFileAccess takes exactly two of the counts
// tried, the others exactly one.
TEST(ScriptFileCountsTest, CountsAreCheckedFirst)
{
    const struct
    {
        const char* szName;
        TDUIScriptFunctionHandler pFunction;
        std::vector<int> refused;
    } cases[] = {
        {"IsExistFile", DUIScriptIsExistFile, {0, 2, 3}},
        {"IsReadOnlyFile", DUIScriptIsReadOnlyFileFunction, {0, 2, 3}},
        {"TryFileAccess", DUIScriptTryFileAccess, {0, 1, 3}},
        {"GetDiskFreeSpace", DUIScriptGetDiskFreeSpaceFunction, {0, 2, 3}},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.szName);
        EXPECT_EQ(RefusedCounts(row.pFunction, 2), row.refused);
    }
}
} // namespace
