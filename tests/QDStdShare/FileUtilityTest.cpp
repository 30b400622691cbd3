// QDStdShare tests
// FileUtilityTest: folder creation, file tests, access checks and byte-order marks in a temporary folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "QDFileUtility.h"
#include "support/FileTestSupport.h"

namespace
{
// Each test works in its own m_Temp folder, so paths and leftovers of one test can't disturb
// another.
class FileUtilityTest : public ::testing::Test
{
protected:
    // Creates a file in the temporary folder and returns its full path. It uses EXPECT_TRUE
    // because the ASSERT macros return without a value and so don't compile in a function that
    // returns a string.
    std::string Make(const std::string& name, const std::string& text = "x")
    {
        const std::string path = m_Temp.Join(name);
        EXPECT_TRUE(WriteFileText(path, text));
        return path;
    }
    CScopedTempFolder m_Temp;
};

TEST_F(FileUtilityTest, MakeFoldersCreatesEveryLevelWithRestrictedModes)
{
    // With no umask the modes below come from MakeFolders alone. Under the common mask 022, a
    // folder requested with 0777 would also end up as 0755 and hide a wrong mode.
    CScopedUmask mask(0);
    const std::string deep = m_Temp.Join("a/b/c");
    ASSERT_TRUE(MakeFolders(deep.c_str()));
    // The default mode is checked on the first and the last level, so parents must not get other
    // rights than the folder asked for.
    EXPECT_EQ(ModeOf(m_Temp.Join("a")), 0755);
    EXPECT_EQ(ModeOf(deep), 0755);

    const std::string privateFolder = m_Temp.Join("p/q");
    ASSERT_TRUE(MakeFolders(privateFolder.c_str(), 0700));
    EXPECT_EQ(ModeOf(privateFolder), 0700);
}

TEST_F(FileUtilityTest, MakeFoldersAcceptsExistingLevelsAndATrailingSlash)
{
    const std::string deep = m_Temp.Join("a/b");
    ASSERT_TRUE(MakeFolders(deep.c_str()));
    EXPECT_TRUE(MakeFolders(deep.c_str()));
    EXPECT_TRUE(MakeFolders((deep + "/").c_str()));
    // An empty path holds no level to create and counts as success, whereas a null path is refused
    // in the next test.
    EXPECT_TRUE(MakeFolders(""));
}

TEST_F(FileUtilityTest, MakeFoldersFailsUnderOrOnAFile)
{
    const std::string file = Make("file");
    EXPECT_FALSE(MakeFolders((file + "/below").c_str()));
    // A file where the last folder should be is no folder made.
    EXPECT_FALSE(MakeFolders(file.c_str()));
    EXPECT_FALSE(MakeFolders(nullptr));
}

TEST_F(FileUtilityTest, RemoveFolderOnlyRemovesEmptyFolders)
{
    const std::string folder = m_Temp.Join("f");
    ASSERT_TRUE(MakeFolders((folder + "/inner").c_str()));
    // The folder still holds "inner", so it can't go until the inner one has been removed.
    EXPECT_FALSE(RemoveFolder(folder.c_str()));
    EXPECT_TRUE(RemoveFolder((folder + "/inner").c_str()));
    EXPECT_TRUE(RemoveFolder(folder.c_str()));
    EXPECT_FALSE(PathExists(folder));
}

TEST_F(FileUtilityTest, RenameFileTakesTheDestinationFirst)
{
    const std::string from = Make("old", "content");
    const std::string to = m_Temp.Join("new");
    EXPECT_TRUE(RenameFile(to.c_str(), from.c_str()));
    EXPECT_FALSE(PathExists(from));
    EXPECT_EQ(ReadFileText(to), "content");
    // The first call has already moved the source away, so the same call now has nothing to rename
    // and must fail.
    EXPECT_FALSE(RenameFile(to.c_str(), from.c_str()));
}

TEST_F(FileUtilityTest, RemoveFileReportsTheErrorNumber)
{
    const std::string file = Make("doomed");
    int error = 0;
    EXPECT_TRUE(RemoveFile(file.c_str(), &error));
    EXPECT_FALSE(PathExists(file));
    // The file is already gone, which makes ENOENT the expected error. The null pointer in the
    // next call shows that the error output is optional.
    EXPECT_FALSE(RemoveFile(file.c_str(), &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(RemoveFile(file.c_str(), nullptr));
    // A folder is not a file.
    EXPECT_FALSE(RemoveFile(m_Temp.Path().c_str(), &error));
    EXPECT_TRUE(PathExists(m_Temp.Path()));
}

TEST_F(FileUtilityTest, IsFileExistsByKind)
{
    const std::string file = Make("file");
    const std::string folder = m_Temp.Path();
    const std::string missing = m_Temp.Join("missing");
    struct Row
    {
        const char* name;
        std::string path;
        bool file, folder, any;
    } rows[] = {
        {"file", file, true, false, true},
        {"folder", folder, false, true, true},
        {"missing", missing, false, false, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IsFileExists(row.path.c_str(), QD_FILE_KIND_FILE), row.file);
        EXPECT_EQ(IsFileExists(row.path.c_str(), QD_FILE_KIND_FOLDER), row.folder);
        EXPECT_EQ(IsFileExists(row.path.c_str(), QD_FILE_KIND_ANY), row.any);
        // An unlisted kind such as 7 must give the same answers as QD_FILE_KIND_ANY in all three
        // rows.
        EXPECT_EQ(IsFileExists(row.path.c_str(), 7), row.any);
    }
}

TEST_F(FileUtilityTest, IsReadOnlyFileLooksAtTheOwnerBits)
{
    const std::string file = Make("file");
    // Read-only means that the owner may read but not write: 0400 qualifies, 0600 doesn't because
    // of its write bit, and 0200 and 0000 don't because the read bit is missing.
    struct Row
    {
        mode_t mode;
        bool readOnly;
    } rows[] = {{0400, true}, {0444, true}, {0600, false}, {0200, false}, {0000, false}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.mode);
        // Changing the mode needs ownership and not access, so the same file can serve all rows,
        // even after 0000.
        ASSERT_EQ(chmod(file.c_str(), row.mode), 0);
        EXPECT_EQ(IsReadOnlyFile(file.c_str()), row.readOnly);
    }
    EXPECT_FALSE(IsReadOnlyFile(m_Temp.Join("missing").c_str()));
}

TEST_F(FileUtilityTest, CheckFileAccessOfOwnFilesFollowsTheOwnerBits)
{
    const std::string file = Make("file");
    // Each letter asked for must be granted, so "RW" fails on 0400 although "R" passes. Case
    // doesn't matter. An empty, unknown or null request is refused even on 0600. The rows also
    // hold for root, whom the system would let write to a 0400 file, because the owner's bits
    // decide.
    struct Row
    {
        mode_t mode;
        const char* access;
        bool expected;
    } rows[] = {
        {0400, "RW", false}, {0400, "R", true},  {0400, "r", true},   {0400, "w", false},
        {0600, "rw", true},  {0200, "W", true},  {0200, "R", false},  {0600, "", false},
        {0600, "x", false},  {0600, nullptr, false},
    };
    for (const Row& row : rows)
    {
        // A null access string can't be appended to a std::string, so a label stands in for it.
        // The mode is printed in decimal: 0400 shows as 256.
        SCOPED_TRACE(std::to_string(row.mode) + " " + (row.access != nullptr ? row.access : "(null)"));
        ASSERT_EQ(chmod(file.c_str(), row.mode), 0);
        EXPECT_EQ(CheckFileAccess(file.c_str(), row.access), row.expected);
    }
}

TEST_F(FileUtilityTest, CheckFileAccessCreatesAMissingFileOnlyWhenWritingIsAsked)
{
    CScopedUmask mask(0);
    const std::string readOnly = m_Temp.Join("r/sub/file.txt");
    EXPECT_FALSE(CheckFileAccess(readOnly.c_str(), "R"));
    // Not even the first parent folder may appear after a pure read check.
    EXPECT_FALSE(PathExists(m_Temp.Join("r")));

    const std::string written = m_Temp.Join("w/sub/file.txt");
    // Asking for write access creates the missing folders and an empty file. With the umask at 0,
    // the modes 0644 and 0755 below are exactly those that were requested.
    EXPECT_TRUE(CheckFileAccess(written.c_str(), "W"));
    EXPECT_TRUE(IsFileExists(written.c_str(), QD_FILE_KIND_FILE));
    EXPECT_EQ(ModeOf(written), 0644);
    EXPECT_EQ(ModeOf(m_Temp.Join("w/sub")), 0755);
    EXPECT_EQ(ReadFileText(written), "");
}

TEST_F(FileUtilityTest, CheckFileAccessNeverFollowsALinkWhenCreating)
{
    const std::string target = m_Temp.Join("elsewhere");
    const std::string link = m_Temp.Join("link");
    // The link points to a file that doesn't exist. A check that follows links would take the path
    // for missing, and a plain creating open would then make "elsewhere".
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    EXPECT_FALSE(CheckFileAccess(link.c_str(), "W"));
    EXPECT_FALSE(PathExists(target));
}

// Another user's file: the process's own rights answer, not the owner's bits.
TEST_F(FileUtilityTest, CheckFileAccessOfAnotherUsersFileAsksTheSystem)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    const std::string file = Make("root-owned");
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);
    // The other user must be able to pass through the temporary folder; otherwise the read check
    // would fail because of the folder and not because of the file.
    ASSERT_EQ(chmod(m_Temp.Path().c_str(), 0755), 0);

    // Giving up root can't be undone, so it happens in a child process and the test runner keeps
    // its rights.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit code because a failed assertion there wouldn't reach the
    // parent. _exit skips destructors, so the child doesn't clean up m_Temp while the parent still
    // uses it. The group is changed before the user, since after setuid the right to change it is
    // gone.
    if (child == 0)
    {
        // 65534: the unprivileged "nobody" user.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(10);
        // Mode 0644 gives others only the read bit, so "R" must pass while "W" and "RW" must fail.
        if (!CheckFileAccess(file.c_str(), "R"))
            _exit(11);
        if (CheckFileAccess(file.c_str(), "W"))
            _exit(12);
        if (CheckFileAccess(file.c_str(), "RW"))
            _exit(13);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // A value from 10 to 13 tells which step in the child failed.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ByteOrderMarkTest, RecognisesBothUtf16Marks)
{
    // The length limits what may be looked at: one byte 0xFF is no mark yet, and bytes after the
    // first two don't matter. The three-byte UTF-8 mark isn't recognised and gives QD_BOM_NONE.
    struct Row
    {
        const char* name;
        const char* bytes;
        int length;
        int expected;
    } rows[] = {
        {"little", "\xFF\xFE", 2, QD_BOM_UTF16LE},   {"big", "\xFE\xFF", 2, QD_BOM_UTF16BE},
        {"littleLonger", "\xFF\xFEzz", 4, QD_BOM_UTF16LE}, {"single", "\xFF", 1, QD_BOM_NONE},
        {"utf8", "\xEF\xBB\xBF", 3, QD_BOM_NONE},      {"null", nullptr, 2, QD_BOM_NONE},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CheckByteOrderMark(row.bytes, row.length), row.expected);
    }
}

TEST_F(FileUtilityTest, SaveFileAtomicallyReplacesWholeOrNotAtAll)
{
    const std::string path = Make("settings.xml", "old content");
    // Starting from 0644 makes the later 0600 meaningful: the saved file gets its own mode and
    // doesn't take over that of the old one.
    chmod(path.c_str(), 0644);
    int error = -1;
    ASSERT_TRUE(QDSaveFileAtomically(path.c_str(), "new", 3, &error));
    EXPECT_EQ(ReadFileText(path), "new");
    EXPECT_EQ(ModeOf(path), 0600);
    // Null data is accepted together with length 0 and leaves an empty file; the error pointer may
    // be null too.
    ASSERT_TRUE(QDSaveFileAtomically(path.c_str(), nullptr, 0, nullptr));
    EXPECT_EQ(ReadFileText(path), "");

    // A folder in the way: nothing changes and no temporary file is left.
    const std::string folder = m_Temp.Join("folder");
    mkdir(folder.c_str(), 0700);
    EXPECT_FALSE(QDSaveFileAtomically(folder.c_str(), "x", 1, &error));
    EXPECT_EQ(error, EISDIR);
    // A missing parent folder is an error here and isn't created, unlike in CheckFileAccess with
    // "W".
    EXPECT_FALSE(QDSaveFileAtomically(m_Temp.Join("missing/file").c_str(), "x", 1, &error));
    EXPECT_EQ(error, ENOENT);
    // The count of removed leftovers is 0, so the failed save onto the folder had already cleaned
    // up after itself.
    EXPECT_EQ(QDRemoveStaleTempFiles(m_Temp.Path().c_str(), "folder"), 0);
}

TEST_F(FileUtilityTest, RemoveStaleTempFilesTakesOnlyTheNamedFilesLeftovers)
{
    Make("settings.xml.tmp-a1b2c3");
    Make("settings.xml.tmp-zzzzzz");
    Make("settings.xml");
    Make("other.xml.tmp-a1b2c3");
    mkdir(m_Temp.Join("settings.xml.tmp-folder").c_str(), 0700);
    // Two of the five entries count. The file itself has no suffix, the other leftover belongs to
    // another name, and the folder is passed over although its name fits the pattern.
    EXPECT_EQ(QDRemoveStaleTempFiles(m_Temp.Path().c_str(), "settings.xml"), 2);
    EXPECT_TRUE(PathExists(m_Temp.Join("settings.xml")));
    EXPECT_TRUE(PathExists(m_Temp.Join("other.xml.tmp-a1b2c3")));
    EXPECT_TRUE(PathExists(m_Temp.Join("settings.xml.tmp-folder")));
    // A folder that doesn't exist yields 0, the same as one without leftovers.
    EXPECT_EQ(QDRemoveStaleTempFiles(m_Temp.Join("absent").c_str(), "settings.xml"), 0);
}
}  // namespace
