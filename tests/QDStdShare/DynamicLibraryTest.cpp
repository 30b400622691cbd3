// QDStdShare tests
// DynamicLibraryTest: the executable's folder, the search order, entry look-up and the failures.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "QDDynamicLibrary.h"
#include "QDException.h"
#include "QDString.h"

namespace fs = std::filesystem;

namespace
{
// The helper library from the build tree. The tests load it in place or copy it under other names,
// and look up its entry RegexMatch to see whether a load worked.
const std::string kBuiltHelper = std::string(QD_TEST_BINARY_DIR) + "/lib/libQDBoost.so";

// Resolves links and "..", so that two spellings of one file compare equal. A path that can't be
// resolved comes back unchanged, and the comparison then shows it in the failure text.
std::string RealPath(const std::string& path)
{
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) != nullptr ? std::string(buffer) : path;
}

// Asks the dynamic linker which file an address was mapped from. This lets a test prove which copy
// of a library was loaded, not just that some library was. An address outside any loaded object
// gives an empty string.
std::string LibraryFileOf(void* address)
{
    Dl_info info;
    return dladdr(address, &info) != 0 && info.dli_fname != nullptr ? RealPath(info.dli_fname) : std::string();
}

// Runs fn and hands back the exception of class E it raised (null when it raised none).
template <class E, class F>
std::unique_ptr<E, QDExceptionDeleter> Raised(F fn)
{
    // The library throws pointers, so the handler takes ownership and the deleter frees the
    // exception later. Catching E* also accepts classes publicly derived from E; any other
    // exception passes through and fails the test.
    try
    {
        fn();
    }
    catch (E* e)
    {
        return std::unique_ptr<E, QDExceptionDeleter>(e);
    }
    return nullptr;
}

// A temporary folder holding copies of the helper library under other names.
class DynamicLibraryFilesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // This must be a writable array, because mkdtemp replaces the X characters in place with
        // the name it made.
        char pattern[] = "/tmp/qd_dynlib_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_dir = pattern;
        ASSERT_TRUE(fs::exists(kBuiltHelper)) << kBuiltHelper;
    }
    void TearDown() override
    {
        // Go back before deleting, or the test program would be left in a folder that no longer
        // exists and later tests with relative paths would fail. An empty string means that
        // EnterFolder was not called.
        if (!m_strOldCwd.empty())
        {
            EXPECT_EQ(0, chdir(m_strOldCwd.c_str()));
        }
        std::error_code ec;
        // The form with an error code doesn't throw, so a failed clean-up can't hide the result of
        // the test.
        fs::remove_all(m_dir, ec);
    }
    // Copies the helper to a path below the temporary folder, creating the folders in between:
    // "Tools/libTools.so" first makes "Tools". Returns the full path of the copy.
    std::string Place(const std::string& relative)
    {
        const fs::path target = m_dir / relative;
        fs::create_directories(target.parent_path());
        fs::copy_file(kBuiltHelper, target, fs::copy_options::overwrite_existing);
        return target.string();
    }
    void EnterFolder()
    {
        // Saved before the change, since TearDown relies on it to find the way back.
        m_strOldCwd = fs::current_path().string();
        ASSERT_EQ(0, chdir(m_dir.c_str()));
    }

    fs::path m_dir;
    std::string m_strOldCwd;
};
} // namespace

TEST(DynamicLibraryTest, ExecutableFolderIsTheTestProgramsFolder)
{
    const CQDString folder = GetExecutableFolder();
    EXPECT_EQ(QD_CHARSET_UTF8, folder.GetCharset());
    // The expected side is fully resolved, so the function has to return a resolved path without a
    // trailing slash.
    EXPECT_EQ(RealPath(std::string(QD_TEST_BINARY_DIR) + "/bin"), std::string(folder.GetBuffer()));
}

// Checks the candidate list as plain text, without loading anything. For a bare name the order is
// the "lib" folder beside the program's folder, the program's folder, then the bare name for the
// system's own search. Each place is tried with the name as given and then as "lib" + name +
// ".so". For "QDBoost" and "/opt/qd/bin" that makes six paths, starting with
// "/opt/qd/lib/QDBoost".
TEST(DynamicLibraryTest, CandidatesInSearchOrder)
{
    const struct
    {
        const char* label;
        const char* name;
        const char* folder;
        // An empty list means that nothing may be tried. This is how names with a relative path
        // are refused, while an absolute path gives itself as the one candidate.
        std::vector<std::string> paths;
    } rows[] = {
        {"own folders, then the system", "QDBoost", "/opt/qd/bin",
         {"/opt/qd/lib/QDBoost", "/opt/qd/lib/libQDBoost.so", "/opt/qd/bin/QDBoost", "/opt/qd/bin/libQDBoost.so",
          "QDBoost", "libQDBoost.so"}},
        {"trailing slash of the folder", "m", "/opt/qd/bin/",
         {"/opt/qd/lib/m", "/opt/qd/lib/libm.so", "/opt/qd/bin/m", "/opt/qd/bin/libm.so", "m", "libm.so"}},
        {"unknown folder: the system only", "QDBoost", "", {"QDBoost", "libQDBoost.so"}},
        {"absolute path as it stands", "/usr/lib/libx.so", "/opt/qd/bin", {"/usr/lib/libx.so"}},
        {"relative path: never", "./libQDBoost.so", "/opt/qd/bin", {}},
        {"path below the current folder: never", "sub/libx.so", "/opt/qd/bin", {}},
        {"empty name", "", "/opt/qd/bin", {}},
        {"no name", nullptr, "/opt/qd/bin", {}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.label);
        std::vector<std::string> paths;
        for (const CQDString& candidate : CQDDynamicLibrary::GetCandidates(row.name, CQDString(row.folder)))
            paths.emplace_back(candidate.GetBuffer());
        // Whole lists are compared, so a missing, extra or reordered candidate fails.
        EXPECT_EQ(row.paths, paths);
    }
}

TEST(DynamicLibraryTest, LoadsFromTheApplicationsLibraryFolder)
{
    CQDDynamicLibrary library;
    library.Load("QDBoost");
    void* entry = library.GetProcAddress("RegexMatch");
    ASSERT_NE(nullptr, entry);
    // A successful look-up alone would also accept a library of the same name from elsewhere, so
    // the file behind the entry is compared with the built one.
    EXPECT_EQ(RealPath(kBuiltHelper), LibraryFileOf(entry));
}

TEST(DynamicLibraryTest, LoadsASystemLibraryByItsFileName)
{
    CQDDynamicLibrary library;
    // No such file lies in the application's folders, so the load has to get through to the
    // system's search with the name unchanged.
    library.Load("libm.so.6");
    EXPECT_NE(nullptr, library.GetProcAddress("cos"));
}

TEST(DynamicLibraryTest, MissingLibraryRaisesOpenExceptionWithItsName)
{
    CQDDynamicLibrary library;
    auto e = Raised<EQDOpenException>([&] { library.Load("QDNoSuchLibrary"); });
    ASSERT_NE(nullptr, e);
    // The exception carries the name the caller asked for, not one of the candidate paths that
    // were tried.
    EXPECT_STREQ("QDNoSuchLibrary", e->GetFilePath().GetBuffer());
    EXPECT_EQ(0, e->GetSystemErrorCode());
    EXPECT_STREQ("QDStd", e->GetModule().GetBuffer());
    EXPECT_STREQ("QDDynamicLibrary", e->GetFile().GetBuffer());

    // After the failed load there is no library to search, so a look-up must raise rather than
    // return null.
    auto u = Raised<EQDUnsupportedException>([&] { library.GetProcAddress("RegexMatch"); });
    EXPECT_NE(nullptr, u);
}

TEST(DynamicLibraryTest, MissingEntryRaisesUnsupportedAndTheLibraryStaysOpen)
{
    CQDDynamicLibrary library;
    library.Load("QDBoost");
    auto u = Raised<EQDUnsupportedException>([&] { library.GetProcAddress("QDNoSuchEntry"); });
    ASSERT_NE(nullptr, u);
    EXPECT_STREQ("QDDynamicLibrary", u->GetFile().GetBuffer());
    // A failed look-up must not close the library: the known entry is still found afterwards.
    EXPECT_NE(nullptr, library.GetProcAddress("RegexMatch"));
    EXPECT_NE(nullptr, Raised<EQDUnsupportedException>([&] { library.GetProcAddress(nullptr); }));
}

TEST(DynamicLibraryTest, FailedLoadAndUnloadForgetTheLibrary)
{
    CQDDynamicLibrary library;
    library.Load("QDBoost");
    // A failed Load does not keep the library loaded before it, so the look-up that worked a
    // moment ago now raises.
    EXPECT_NE(nullptr, Raised<EQDOpenException>([&] { library.Load("QDNoSuchLibrary"); }));
    EXPECT_NE(nullptr, Raised<EQDUnsupportedException>([&] { library.GetProcAddress("RegexMatch"); }));

    library.Load("QDBoost");
    // Taken before Unload, because the last check calls it once the object has forgotten the
    // library.
    void* entry = library.GetProcAddress("RegexMatch");
    library.Unload();
    EXPECT_NE(nullptr, Raised<EQDUnsupportedException>([&] { library.GetProcAddress("RegexMatch"); }));
    // The image stays mapped: an entry taken before still works.
    EXPECT_TRUE(reinterpret_cast<bool (*)(const char*, const char*)>(entry)("a+", "aaa"));
}

TEST_F(DynamicLibraryFilesTest, CurrentFolderIsNeverSearched)
{
    // Both spellings that a search for "QDPlanted" would try are planted, so looking in the
    // current folder would surely find one.
    Place("libQDPlanted.so");
    Place("QDPlanted");
    EnterFolder();
    for (const char* name : {"QDPlanted", "libQDPlanted.so", "./libQDPlanted.so"})
    {
        SCOPED_TRACE(name);
        CQDDynamicLibrary library;
        // Each name must fail although a matching file lies in the current folder, the one with
        // "./" included.
        auto e = Raised<EQDOpenException>([&] { library.Load(name); });
        ASSERT_NE(nullptr, e);
        EXPECT_STREQ(name, e->GetFilePath().GetBuffer());
    }
}

TEST_F(DynamicLibraryFilesTest, AbsolutePathLoads)
{
    const std::string path = Place("libQDCopy.so");
    CQDDynamicLibrary library;
    library.Load(path.c_str());
    // The copy has its own path, so this shows that the given file was loaded and not the helper
    // in the build tree.
    EXPECT_EQ(RealPath(path), LibraryFileOf(library.GetProcAddress("RegexMatch")));
}

// Load may be given a folder instead of a file and then has to find the library inside it. Two
// layouts are covered: a file named like the folder without its extension, and a file named "lib"
// + folder + ".so".
TEST_F(DynamicLibraryFilesTest, PluginFolderLoadsTheObjectInside)
{
    const struct
    {
        const char* label;
        const char* inside;
        const char* folder;
    } rows[] = {
        {"bundle layout", "Helper.bundle/Helper", "Helper.bundle"},
        {"library file in a folder", "Tools/libTools.so", "Tools"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.label);
        const std::string object = Place(row.inside);
        const std::string folder = (m_dir / row.folder).string();
        CQDDynamicLibrary library;
        library.Load(folder.c_str());
        EXPECT_EQ(RealPath(object), LibraryFileOf(library.GetProcAddress("RegexMatch")));
    }
    fs::create_directories(m_dir / "Empty.bundle");
    CQDDynamicLibrary library;
    // A folder with no library in it counts as a failed open, just like a missing file.
    EXPECT_NE(nullptr, Raised<EQDOpenException>([&] { library.Load((m_dir / "Empty.bundle").c_str()); }));
}
