// QDStdShare tests
// LibcWrapperTest: the file-creating wrapper's modes and the sized formatting wrappers.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "QDLibcWrapper.h"
#include "support/FileTestSupport.h"

namespace
{
// One open mode tried on a missing or an existing file. Null in "before" or "after" means no file
// or no write, which is different from an empty string.
struct OpenCase
{
    const char* name;
    const char* mode;
    const char* before;  // file content before, or null for no file
    bool opens;
    const char* after;   // content after writing "new", or null when nothing is written
};

class FOpenTest : public ::testing::TestWithParam<OpenCase>
{
};

TEST_P(FOpenTest, BehavesAsFopenAndCreatesFiles0644)
{
    const OpenCase& c = GetParam();
    CScopedTempFolder temp;
    // With a mask of 0 the mode bits on disk are exactly those the wrapper asked for. Under the
    // common mask 022, a file created with 0666 would also end up as 0644 and the check below
    // would prove nothing.
    CScopedUmask mask(0);
    const std::string path = temp.Join("file");
    if (c.before != nullptr)
    {
        ASSERT_TRUE(WriteFileText(path, c.before));
    }

    FILE* file = QDFOpen(path.c_str(), c.mode);
    ASSERT_EQ(file != nullptr, c.opens) << std::strerror(errno);
    // Rows that expect a refused open end here; there is no stream to write or close.
    if (file == nullptr)
        return;
    if (c.after != nullptr)
    {
        EXPECT_EQ(QDFWrite("new", 1, 3, file), 3u);
    }
    // Closing flushes the buffered bytes, so it has to come before the file is read back.
    EXPECT_EQ(QDFClose(file), 0);
    // The mode is checked only for files that QDFOpen created; a file that was there before keeps
    // the mode it was made with.
    if (c.before == nullptr)
    {
        EXPECT_EQ(ModeOf(path), 0644);
    }
    if (c.after != nullptr)
    {
        EXPECT_EQ(ReadFileText(path), c.after);
    }
}

// "r+" writes from the start without truncating, so "new" over "older" leaves "newer", while "wb"
// on the same content leaves just "new". "wx" refuses a file that already exists.
INSTANTIATE_TEST_SUITE_P(
    Modes, FOpenTest,
    ::testing::Values(OpenCase{"ReadMissing", "r", nullptr, false, nullptr},
                      OpenCase{"ReadExisting", "rb", "old", true, nullptr},
                      OpenCase{"WriteCreates", "w", nullptr, true, "new"},
                      OpenCase{"WriteTruncates", "wb", "older", true, "new"},
                      OpenCase{"AppendCreates", "a", nullptr, true, "new"},
                      OpenCase{"AppendKeeps", "ab", "old", true, "oldnew"},
                      OpenCase{"UpdateExisting", "r+", "older", true, "newer"},
                      OpenCase{"UpdateCreates", "w+", nullptr, true, "new"},
                      OpenCase{"ExclusiveOnExisting", "wx", "old", false, nullptr},
                      OpenCase{"BadMode", "q", nullptr, false, nullptr}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

TEST(FOpenTest, ReadsBackWhatWasWritten)
{
    CScopedTempFolder temp;
    const std::string path = temp.Join("file");
    FILE* file = QDFOpen(path.c_str(), "w+");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(QDFWrite("abcdef", 1, 6, file), 6u);
    // A stream opened for update needs a seek or flush between writing and reading, so this call
    // is more than a change of position.
    ASSERT_EQ(QDFSeek(file, 2, SEEK_SET), 0);
    char buffer[8] = {};
    // Eight bytes are asked for from offset 2 of a six-byte file, so four arrive and the
    // end-of-file flag is set.
    EXPECT_EQ(QDFRead(buffer, 1, sizeof(buffer), file), 4u);
    EXPECT_STREQ(buffer, "cdef");
    EXPECT_NE(QDFEof(file), 0);
    EXPECT_EQ(QDFTell(file), 6);
    QDFClose(file);
    EXPECT_EQ(QDFOpen(nullptr, "r"), nullptr);
}

TEST(FormatTest, SizedFormsNeverWritePastTheBuffer)
{
    char buffer[8];
    std::memset(buffer, '#', sizeof(buffer));
    // The full text "abc-42" has six characters, and that is the value returned. A size of 5
    // leaves room for four of them and the ending zero.
    EXPECT_EQ(QDSNPrintf(buffer, 5, "%s-%d", "abc", 42), 6);
    EXPECT_STREQ(buffer, "abc-");
    // The first byte beyond the given size still holds its fill character.
    EXPECT_EQ(buffer[5], '#');

    char number[QD_INT_STRING_SIZE];
    // INT_MIN has no positive counterpart in int, so a conversion that simply negates the value
    // would overflow. Its text is also the longest: eleven characters and the ending zero.
    EXPECT_STREQ(QDIntToString(INT_MIN, number), "-2147483648");
    EXPECT_STREQ(QDIntToString(0, number), "0");
}

TEST(TimeTest, LocalTimeFormsAgree)
{
    // The sign in a POSIX TZ value is reversed: "JST-9" lies nine hours ahead of UTC, so second 0
    // is 09:00 local time. tzset makes the C library take up the new value.
    CScopedEnv tz("TZ", "JST-9");
    tzset();
    time_t seconds = 0;
    struct tm own {};
    ASSERT_NE(QDLocalTimeR(&seconds, &own), nullptr);
    EXPECT_EQ(own.tm_hour, 9);
    struct tm* shared = QDLocalTime(&seconds);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->tm_hour, 9);
    // Reads the broken-down fields as local time and so comes back to second 0.
    EXPECT_EQ(QDMkTime(&own), 0);
}
}  // namespace
