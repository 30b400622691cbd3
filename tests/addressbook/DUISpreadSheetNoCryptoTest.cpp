// addressbook tests
// DUISpreadSheetNoCryptoTest: without the crypto library the address-book sheet neither writes nor
// reads enciphered books. A child process hides the library in a mount namespace of its own and
// runs this program again there, so that nothing in it can have mapped the library before.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>

#include "../QDStdShare/support/FamilyExceptionCapture.h"
#include "../QDStdShare/support/FileTestSupport.h"
#include "DUISpreadSheet.h"
#include "VLEncrypt/VLOpenSSLWrapper.h"
#include "support/SpreadSheetTestSupport.h"
#include "support/TestProcess.h"

namespace
{
// The child's findings, as its exit status.
enum : int
{
    CHILD_OK = 0,
    CHILD_NO_NAMESPACE = 10, // the library could not be hidden here
    CHILD_STILL_BOUND = 11,
    CHILD_SAVE_NOT_REFUSED = 12,
    CHILD_FILE_CHANGED = 13,
    CHILD_LOAD_NOT_REFUSED = 14,
};

// The file behind the crypto library's name in the loader's folders ("" when there is none).
std::string CryptoLibraryFile()
{
    for (const char* szFolder : {"/lib/x86_64-linux-gnu", "/usr/lib/x86_64-linux-gnu", "/lib64", "/usr/lib64", "/lib"})
    {
        char resolved[PATH_MAX];
        const std::string candidate = std::string(szFolder) + "/" + vlq::kVLCryptoLibraryName;
        if (realpath(candidate.c_str(), resolved) != nullptr)
            return resolved;
    }
    return std::string();
}

// The environment variable that makes the program the child, naming the book to try to save.
constexpr const char* kChildBook = "QD_NO_CRYPTO_BOOK";

std::string Fixture() { return std::string(QD_TEST_SOURCE_DIR) + "/tests/addressbook/data/builtin_cipher_book.enc"; }

// In the program run again without the library.
int ChildChecks(const std::string& book)
{
    if (vlq::CVLOpenSSLWrapper::Load())
        return CHILD_STILL_BOUND;
    CDUISpreadSheet sheet;
    FillSheet(sheet, {{"Name", "Secret"}});
    if (ThrownName([&] { sheet.EncryptSave(book.c_str(), 1, CQDString("pw")); }) != "EQDUnsupportedException")
        return CHILD_SAVE_NOT_REFUSED;
    if (ReadTestFile(book) != "old book" || sheet.GetCreatorInfo() != nullptr)
        return CHILD_FILE_CHANGED;
    if (ThrownName([&] { sheet.DecryptLoad(Fixture().c_str(), CQDString("Fixture-Passwort")); }) !=
        "EQDFileFormatNotSupportException")
        return CHILD_LOAD_NOT_REFUSED;
    return CHILD_OK;
}

// In the forked child: hides the library and runs this program's test again with the book named.
[[noreturn]] void HideLibraryAndRunAgain(const std::string& library, const std::string& book)
{
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("/dev/null", library.c_str(), nullptr, MS_BIND, nullptr) != 0)
        _exit(CHILD_NO_NAMESPACE);
    setenv(kChildBook, book.c_str(), 1);
    execl("/proc/self/exe", "DUISpreadSheetNoCryptoTest", "--gtest_filter=DUISpreadSheetNoCryptoTest.*",
          static_cast<char*>(nullptr));
    _exit(CHILD_NO_NAMESPACE);
}
} // namespace

TEST(DUISpreadSheetNoCryptoTest, WithoutTheCryptoLibraryNothingIsWrittenAndNothingRead)
{
    if (const char* szBook = std::getenv(kChildBook))
        _exit(ChildChecks(szBook));
    const std::string library = CryptoLibraryFile();
    ASSERT_FALSE(library.empty());
    CScopedTempFolder folder;
    const std::string book = folder.Join("book.enc");
    {
        std::ofstream(book) << "old book";
    }

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        HideLibraryAndRunAgain(library, book);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == CHILD_NO_NAMESPACE)
        GTEST_SKIP() << "no mount namespace here to hide " << library << " in";
    EXPECT_EQ(WEXITSTATUS(status), CHILD_OK);
    EXPECT_EQ(ReadTestFile(book), "old book");
    // Here the library is there: the same file reads.
    CDUISpreadSheet sheet;
    EXPECT_EQ(sheet.DecryptLoad(Fixture().c_str(), CQDString("Fixture-Passwort")), 1);
}
