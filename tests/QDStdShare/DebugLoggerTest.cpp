// QDStdShare - base library tests
// CQDDebugLogger / CQDDebugLoggerEx: line layout byte for byte, prefixes, buffer limit, stamps.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "QDDebugLoggerEx.h"
#include "QDFileUtility.h"

namespace
{
// Builds a path that no other test run shares: the process id keeps test programs running side by
// side apart, and the name keeps the tests of one run apart. TempDir ends with a path separator,
// so the parts are simply joined.
std::string TempPath(const std::string& name)
{
    return testing::TempDir() + "qddebuglog_" + std::to_string(getpid()) + "_" + name;
}

// Reads in binary mode, because the tests compare exact bytes, including "\r" and NUL. A file that
// can't be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of a log, each without its "\r".
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    // Splitting at "\r" gives no extra element for the final one, but two in a row give an empty
    // line. So "Close Logfile...\r\r" becomes "Close Logfile..." followed by "".
    while (std::getline(in, line, '\r'))
        lines.push_back(line);
    return lines;
}

// 24 characters wide: 10 for the date, a space, 8 for the time, 4 for ".000" and a closing space.
// The milliseconds are expected to be zeros.
const char* const kDateTime = R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\.000 )";
// 13 characters wide: "[", three digits, ".", six digits, "]" and a space.
const char* const kElapsed = R"(\[\d{3}\.\d{6}\] )";
} // namespace

TEST(DebugLoggerTest, PlainLayoutByteForByte)
{
    const std::string path = TempPath("plain.log");
    {
        CQDDebugLoggerEx logger;
        ASSERT_TRUE(logger.Open(path.c_str(), false, false, false));
        EXPECT_TRUE(logger.IsOpen());
        logger.WriteText("abc");
        logger.WriteTextAt("QDFile.cpp", 12, "at");
        // A null file name leaves the place between "File: " and the comma empty.
        logger.WriteStringAt(nullptr, 7, CQDString("str"));
        // WriteData gets an explicit length, so the leading NUL byte must reach the file instead
        // of ending the text.
        logger.WriteData("\x00\x01z", 3);
        // Null text still produces a line, seen below as a lone "\r".
        logger.WriteText(nullptr);
        logger.Printf("n=%d %s", 5, "five");
        logger.PrintfAt("F", -1, "neg");
        logger.Close();
        EXPECT_FALSE(logger.IsOpen());
    }
    // The expectation is put together in pieces because a plain C string would end at the NUL
    // byte. The binary piece is therefore built with its length of 4: NUL, 0x01, 'z' and "\r".
    // "Close Logfile" appears once, so the destructor must add nothing after an explicit Close.
    const std::string expected = std::string("Open Logfile...\r"
                                             "abc\r"
                                             "at\r$> File: QDFile.cpp, Line: 12\r"
                                             "str\r$> File: , Line: 7\r") +
                                 std::string("\x00\x01z\r", 4) +
                                 "\r"
                                 "n=5 five\r"
                                 "neg\r$> File: F, Line: -1\r"
                                 "Close Logfile...\r\r";
    EXPECT_EQ(ReadFile(path), expected);
    unlink(path.c_str());
}

struct PrefixCase
{
    const char* name;
    bool bDateTime;
    bool bElapsed;
    // Number of spaces expected before the "$> File" line. It is given per case rather than taken
    // from the prefix width, because the two differ when the elapsed time is shown: 12 spaces
    // against a prefix of 13.
    int indent;
};

class DebugLoggerPrefixTest : public testing::TestWithParam<PrefixCase>
{
};

// Writes one located line under each mix of prefixes. The text line must carry the prefix, while
// the location line below it carries spaces in its place.
TEST_P(DebugLoggerPrefixTest, PrefixesAndSecondLineIndent)
{
    const PrefixCase& c = GetParam();
    const std::string path = TempPath(std::string(c.name) + ".log");
    {
        // Close is not called here: leaving the block destroys the logger, which must write the
        // closing line itself. The file may be read only after that.
        CQDDebugLoggerEx logger;
        ASSERT_TRUE(logger.Open(path.c_str(), c.bDateTime, false, c.bElapsed));
        logger.WriteTextAt("QDFile.cpp", 3, "data");
    }
    const std::string prefix = std::string(c.bDateTime ? kDateTime : "") + (c.bElapsed ? kElapsed : "");
    const std::vector<std::string> lines = Lines(ReadFile(path));
    // The five are the opening line, the text, its location, the closing line and the empty one
    // left by the double "\r".
    ASSERT_EQ(lines.size(), 5u) << ReadFile(path);
    // regex_match has to cover the whole line, so stray characters before or after the expected
    // text fail the test. The dots are escaped to match real dots.
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(prefix + "Open Logfile\\.\\.\\."))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(prefix + "data"))) << lines[1];
    EXPECT_EQ(lines[2], std::string(static_cast<size_t>(c.indent), ' ') + "$> File: QDFile.cpp, Line: 3");
    EXPECT_TRUE(std::regex_match(lines[3], std::regex(prefix + "Close Logfile\\.\\.\\."))) << lines[3];
    EXPECT_EQ(lines[4], "");
    // With both prefixes the text starts at column 24 + 13 = 37, although the location line is
    // indented by 36.
    const size_t prefixWidth = (c.bDateTime ? 24u : 0u) + (c.bElapsed ? 13u : 0u);
    EXPECT_EQ(lines[1].find("data"), prefixWidth);
    unlink(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Cases, DebugLoggerPrefixTest,
                         testing::Values(PrefixCase {"None", false, false, 0},
                                         PrefixCase {"DateTime", true, false, 24},
                                         PrefixCase {"Elapsed", false, true, 12},
                                         PrefixCase {"Both", true, true, 36}),
                         [](const testing::TestParamInfo<PrefixCase>& info) { return info.param.name; });

struct LengthCase
{
    const char* name;
    size_t textLength;
    // False means that the text is dropped whole, not cut to the size that fits.
    bool written;
};

class DebugLoggerLengthTest : public testing::TestWithParam<LengthCase>
{
};

TEST_P(DebugLoggerLengthTest, FormattedTextMustFitTheBuffer)
{
    const LengthCase& c = GetParam();
    const std::string path = TempPath(std::string(c.name) + ".log");
    const std::string text(c.textLength, 'x');
    {
        CQDDebugLoggerEx logger;
        ASSERT_TRUE(logger.Open(path.c_str(), false, false, false));
        // The text goes through "%s" so that it passes the formatting buffer, which is what the
        // limit applies to.
        logger.Printf("%s", text.c_str());
    }
    // A text that doesn't fit still leaves its line end, so the log shows an empty line where the
    // call was made.
    const std::string expectedLine = (c.written ? text : std::string()) + "\r";
    EXPECT_EQ(ReadFile(path), "Open Logfile...\r" + expectedLine + "Close Logfile...\r\r");
    unlink(path.c_str());
}

// The edge lies between 2047 and 2048: 2047 characters and the closing NUL fill 2048 bytes
// exactly, and one more is too long. For "Empty" the flag makes no difference, since both outcomes
// are a bare "\r".
INSTANTIATE_TEST_SUITE_P(Cases, DebugLoggerLengthTest,
                         testing::Values(LengthCase {"Empty", 0, false}, LengthCase {"Largest", 2047, true},
                                         LengthCase {"BufferSize", 2048, false},
                                         LengthCase {"Longer", 5000, false}),
                         [](const testing::TestParamInfo<LengthCase>& info) { return info.param.name; });

TEST(DebugLoggerTest, AppendKeepsAndWriteTruncates)
{
    const std::string path = TempPath("append.log");
    // The unnamed stream is destroyed at the end of this statement, so "old\r" is on disk before
    // the logger opens the file.
    std::ofstream(path, std::ios::binary) << "old\r";
    {
        CQDDebugLoggerEx logger;
        ASSERT_TRUE(logger.Open(path.c_str(), false, true, false));
    }
    EXPECT_EQ(ReadFile(path), "old\rOpen Logfile...\rClose Logfile...\r\r");
    {
        CQDDebugLoggerEx logger;
        // The same path is opened again without the append flag, so the old text and the first
        // session's lines must both be gone.
        ASSERT_TRUE(logger.Open(path.c_str(), false, false, false));
    }
    EXPECT_EQ(ReadFile(path), "Open Logfile...\rClose Logfile...\r\r");
    unlink(path.c_str());
}

TEST(DebugLoggerTest, OpenFailuresReturnFalse)
{
    CQDDebugLoggerEx logger;
    EXPECT_FALSE(logger.Open(nullptr, true, true, true));
    EXPECT_FALSE(logger.IsOpen());
    EXPECT_FALSE(logger.Open(TempPath("no/such/folder/x.log").c_str(), false, false, false));
    EXPECT_FALSE(logger.IsOpen());
    // On a logger that never opened, Close and the write functions must simply return.
    logger.Close();
    logger.WriteText("nothing happens");
}

TEST(DebugLoggerTest, ReopenClosesThePreviousFile)
{
    const std::string first = TempPath("first.log");
    const std::string second = TempPath("second.log");
    CQDDebugLoggerEx logger;
    ASSERT_TRUE(logger.Open(first.c_str(), false, false, false));
    // Opening the second file must first finish the first one, including its closing line.
    ASSERT_TRUE(logger.Open(second.c_str(), false, false, false));
    logger.WriteText("two");
    logger.Close();
    // The second Close must write nothing: the expected text below holds one closing line.
    logger.Close();
    EXPECT_EQ(ReadFile(first), "Open Logfile...\rClose Logfile...\r\r");
    EXPECT_EQ(ReadFile(second), "Open Logfile...\rtwo\rClose Logfile...\r\r");
    unlink(first.c_str());
    unlink(second.c_str());
}

TEST(DebugLoggerTest, DisabledLoggerWritesNothingUntilClose)
{
    const std::string path = TempPath("disabled.log");
    CQDDebugLoggerEx logger;
    ASSERT_TRUE(logger.Open(path.c_str(), false, false, false));
    logger.SetEnable(false);
    EXPECT_FALSE(logger.IsEnable());
    logger.WriteText("hidden");
    logger.Printf("hidden %d", 1);
    // Disabling drops the two writes above but not the closing line. Close also switches the
    // logger on again, so a disabled state does not carry over to the next file.
    logger.Close();
    EXPECT_TRUE(logger.IsEnable());
    EXPECT_EQ(ReadFile(path), "Open Logfile...\rClose Logfile...\r\r");
    unlink(path.c_str());
}

TEST(DebugLoggerTest, BaseLoggerWritesNothing)
{
    const std::string path = TempPath("base.log");
    CQDDebugLogger logger;
    // The base class reports success from Open yet stays closed and creates no file, so callers
    // can use it as a logger that does nothing.
    EXPECT_TRUE(logger.Open(path.c_str(), true, false, true));
    EXPECT_FALSE(logger.IsOpen());
    logger.WriteText("x");
    logger.Printf("%d", 1);
    logger.Close();
    EXPECT_FALSE(IsFileExists(path.c_str(), QD_FILE_KIND_ANY));
}

TEST(DebugLoggerTest, LinesOfThreadsStayWhole)
{
    const std::string path = TempPath("threads.log");
    constexpr int kThreads = 4;
    constexpr int kLines = 100;
    // A long fixed text makes mixed output visible: if two threads' bytes interleave, the line no
    // longer matches the pattern and the count falls short.
    const std::string payload(100, 'q');
    {
        CQDDebugLoggerEx logger;
        ASSERT_TRUE(logger.Open(path.c_str(), true, false, true));
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < kLines; ++i)
                    logger.WriteText(payload.c_str());
            });
        // The threads use the logger by reference, so they must be joined before the block ends
        // and destroys it.
        for (auto& th : threads)
            th.join();
    }
    const std::regex line(std::string(kDateTime) + kElapsed + payload);
    int count = 0;
    for (const std::string& l : Lines(ReadFile(path)))
        if (std::regex_match(l, line))
            ++count;
    // 4 threads times 100 lines gives 400. The opening and closing lines lack the payload and
    // don't count.
    EXPECT_EQ(count, kThreads * kLines);
    unlink(path.c_str());
}

TEST(DebugLoggerTest, DefaultLogger)
{
    CQDDebugLoggerEx logger;
    EXPECT_NE(CQDDebugLogger::GetDefaultLoggerLock(), nullptr);
    CQDDebugLogger::SetDefaultLogger(&logger);
    EXPECT_EQ(CQDDebugLogger::GetDefaultLogger(), &logger);
    // The default is kept as a plain pointer, so it has to be reset before the local logger goes
    // out of scope.
    CQDDebugLogger::SetDefaultLogger(nullptr);
    EXPECT_EQ(CQDDebugLogger::GetDefaultLogger(), nullptr);
}

TEST(DebugLoggerTest, TimeStampForms)
{
    const std::string plain = CQDDebugLogger::MakeTimeStamp(false).GetBuffer();
    EXPECT_TRUE(std::regex_match(plain, std::regex(R"(\d{14}_)"))) << plain;
    const std::string first = CQDDebugLogger::MakeTimeStamp(true).GetBuffer();
    EXPECT_TRUE(std::regex_match(first, std::regex(R"(\d{14}_\d{6}_\d{6}_)"))) << first;
    usleep(20000);
    const std::string later = CQDDebugLogger::MakeTimeStamp(true).GetBuffer();
    EXPECT_TRUE(std::regex_match(later, std::regex(R"(\d{14}_\d{6}_\d{6}_)"))) << later;
    // Position 15 skips the 14 date digits and the underscore. The rest has a fixed width with
    // leading zeros, so comparing it as text orders it like numbers. The 20 ms pause makes the
    // second value larger.
    EXPECT_GT(later.substr(15), first.substr(15)) << "the elapsed part counts from the first stamp";
}

TEST(DebugLoggerTest, LogFolderBelowTheInstallFolder)
{
    const std::string base = CQDDebugLogger::GetLogFolder(nullptr, false).GetBuffer();
    // Guards the next line: on a shorter string the size minus 9 would wrap around and substr
    // would throw. 9 is the length of "/DebugLog".
    ASSERT_GE(base.size(), 9u);
    EXPECT_EQ(base.substr(base.size() - 9), "/DebugLog");
    const std::string name = "qdtest_" + std::to_string(getpid());
    // With true as the second argument the folder must also be created, which is checked below.
    // The process id keeps the name apart from other runs.
    const std::string sub = CQDDebugLogger::GetLogFolder(name.c_str(), true).GetBuffer();
    EXPECT_EQ(sub, base + "/" + name);
    EXPECT_TRUE(IsFileExists(sub.c_str(), QD_FILE_KIND_FOLDER));
    RemoveFolder(sub.c_str());
    RemoveFolder(base.c_str());
}
