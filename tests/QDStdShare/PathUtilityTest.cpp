// QDStdShare tests
// PathUtilityTest: path splitting and joining, the system folders and the stored path.
#include <gtest/gtest.h>

#include <string>

#include "support/FileTestSupport.h"
#include "QDPathUtility.h"

namespace
{
// Checks the path helpers by table and by environment. The split and join tests run once for each
// row of their tables, and a row's name becomes part of the test name. The folder lookups are
// steered by environment variables set for one scope, with temporary folders standing in for the
// user's. The stored path outlives a single call, so the steps of its test build on each other.
struct SplitCase
{
    const char* name;
    const char* path;
    const char* folder;
    const char* file;
};

class SplitPathTest : public ::testing::TestWithParam<SplitCase>
{
};

// The search for the last slash passes over the first byte: "/usr/x" splits into "/usr" and "x",
// but in "/x" the only slash is that byte, so the folder is empty and the name stays "/x".
TEST_P(SplitPathTest, SplitsAtTheLastSlashAfterTheFirstByte)
{
    const SplitCase& c = GetParam();
    // Both outputs start with old text, so a split that leaves one untouched fails, also for the
    // empty and the null path.
    CQDString folder("stale");
    CQDString file("stale");
    SplitPath(c.path, folder, file);
    EXPECT_STREQ(folder.GetBuffer(), c.folder);
    EXPECT_STREQ(file.GetBuffer(), c.file);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitPathTest,
    ::testing::Values(SplitCase{"FolderAndName", "/usr/x", "/usr", "x"},
                      SplitCase{"NameAlone", "x", "", "x"},
                      SplitCase{"RootedName", "/x", "", "/x"},
                      SplitCase{"TrailingSlash", "dir/", "dir", ""},
                      SplitCase{"Deep", "/a/b/c.txt", "/a/b", "c.txt"},
                      SplitCase{"Empty", "", "", ""},
                      SplitCase{"Null", nullptr, "", ""}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

struct AppendCase
{
    const char* name;
    const char* folder;
    const char* file;
    const char* expected;
};

class AppendPathTest : public ::testing::TestWithParam<AppendCase>
{
};

// "/a/" and "/a" joined with "b" both give "/a/b". An empty or null folder adds no slash, which
// keeps the result relative, while an empty name still gets one: "/a" becomes "/a/".
TEST_P(AppendPathTest, AddsOneSeparatorWhereNeeded)
{
    const AppendCase& c = GetParam();
    EXPECT_STREQ(AppendPath(c.folder, c.file).GetBuffer(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppendPathTest,
    ::testing::Values(AppendCase{"FolderWithSlash", "/a/", "b", "/a/b"},
                      AppendCase{"FolderWithoutSlash", "/a", "b", "/a/b"},
                      AppendCase{"EmptyFolder", "", "b", "b"},
                      AppendCase{"NullFolder", nullptr, "b", "b"},
                      AppendCase{"EmptyName", "/a", "", "/a/"},
                      AppendCase{"Root", "/", "etc", "/etc"}),
    [](const ::testing::TestParamInfo<AppendCase>& info) { return std::string(info.param.name); });

TEST(TempFolderTest, FollowsTmpdirAndFallsBackToTmp)
{
    {
        // The trailing slash of the variable is dropped from the result.
        CScopedEnv tmpdir("TMPDIR", "/var/tmp/");
        EXPECT_STREQ(GetTempFolder().GetBuffer(), "/var/tmp");
    }
    {
        CScopedEnv tmpdir("TMPDIR", nullptr);
        EXPECT_STREQ(GetTempFolder().GetBuffer(), "/tmp");
    }
    {
        // A relative value counts as if the variable were not set.
        CScopedEnv tmpdir("TMPDIR", "relative/dir");
        EXPECT_STREQ(GetTempFolder().GetBuffer(), "/tmp");
    }
}

TEST(PreferencesFolderTest, UsesXdgConfigHomeAndCreatesItPrivate)
{
    CScopedTempFolder temp;
    const std::string config = temp.Join("config/nested");
    CScopedEnv xdg("XDG_CONFIG_HOME", config.c_str());
    // With an empty umask the mode 0700 checked below must come from the function itself and not
    // from the mask of the test run.
    CScopedUmask mask(0);

    EXPECT_STREQ(GetPreferencesFolder().GetBuffer(), config.c_str());
    EXPECT_EQ(ModeOf(config), 0700);
    EXPECT_STREQ(GetUserSettingsFolder().GetBuffer(), config.c_str());
}

TEST(PreferencesFolderTest, FallsBackToHomeConfig)
{
    CScopedTempFolder temp;
    CScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    CScopedEnv home("HOME", temp.Path().c_str());
    EXPECT_EQ(std::string(GetPreferencesFolder().GetBuffer()), temp.Join(".config"));
    EXPECT_TRUE(PathExists(temp.Join(".config")));
}

TEST(PreferencesFolderTest, EmptyWhenItCannotBeMade)
{
    CScopedTempFolder temp;
    const std::string file = temp.Join("file");
    ASSERT_TRUE(WriteFileText(file, "x"));
    // A regular file stands where a parent folder is needed, so the folder cannot be made and the
    // result is an empty string.
    CScopedEnv xdg("XDG_CONFIG_HOME", (file + "/below").c_str());
    EXPECT_EQ(GetPreferencesFolder().GetLength(), 0);
}

TEST(ResourcesFolderTest, ReplacesTheExecutableFoldersLastComponent)
{
    const std::string resources = GetResourcesFolder().GetBuffer();
    // The test program has to lie in the bin folder of the build: from "/b/bin" the last component
    // is cut, giving "/b/Resources".
    const std::string binDir = QD_TEST_BINARY_DIR "/bin";
    const std::string parent = binDir.substr(0, binDir.rfind('/'));
    EXPECT_EQ(resources, parent + "/Resources");
}

TEST(StoredPathTest, KeepsTheLastNonEmptyPath)
{
    SetStoredPath("/first/path");
    EXPECT_STREQ(GetStoredPath().GetBuffer(), "/first/path");
    // Empty and null are both ignored, so the first path must survive the two calls.
    SetStoredPath("");
    SetStoredPath(nullptr);
    EXPECT_STREQ(GetStoredPath().GetBuffer(), "/first/path");
    SetStoredPath("/second");
    EXPECT_STREQ(GetStoredPath().GetBuffer(), "/second");
}

TEST(VolumeFreeSpaceTest, CountsBytesOfAnExistingVolumeAndZeroOtherwise)
{
    CScopedTempFolder temp;
    EXPECT_GT(GetVolumeFreeSpace(temp.Path().c_str()), 0u);
    EXPECT_EQ(GetVolumeFreeSpace(temp.Join("missing/deeper").c_str()), 0u);
    EXPECT_EQ(GetVolumeFreeSpace(""), 0u);
    EXPECT_EQ(GetVolumeFreeSpace(nullptr), 0u);
}
}  // namespace
