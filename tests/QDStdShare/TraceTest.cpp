// QDStdShare - base library tests
// Trace: switched by the settings file, level filter, header layout, plain-text safety, dump layout.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "QDException.h"
#include "QDTrace.h"

namespace
{
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// The process id keeps test processes that run side by side off each other's files. Within one
// process, the same name means the same file, which the next write replaces.
std::string TempPath(const std::string& name)
{
    return testing::TempDir() + "qdtrace_" + std::to_string(getpid()) + "_" + name;
}

// dictBody goes in unescaped, so it must be complete key and value elements. The stream closes
// when the function returns, so the file is complete before the caller opens it.
std::string WritePlist(const std::string& name, const std::string& dictBody)
{
    const std::string path = TempPath(name);
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"about:blank\">\n"
           "<plist version=\"1.0\">\n<dict>\n"
        << dictBody << "</dict>\n</plist>\n";
    return path;
}

std::string WriteRaw(const std::string& name, const std::string& text)
{
    const std::string path = TempPath(name);
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Only the settings path varies between tests. The result is not checked, as many tests pass files
// that are missing or malformed on purpose and look at IsTraceEnabled or the output instead.
void Init(const std::string& path)
{
    TraceInitialize("QDTest", "TraceTest", 1, "", "", 3, "", path.c_str(), 0);
}

// One call of every line writer; returns what reached standard error.
std::string WriteOneOfEach()
{
    static const unsigned char kBytes[] = {0xAB};
    // The capture starts after the caller's Init, so only the writers' output counts. GoogleTest
    // allows one stderr capture at a time, so each must be ended by GetCapturedStderr before the
    // next.
    CaptureStderr();
    // Each message has a text or line number of its own, such as "log 6" or "line[14]", by which
    // the filter tests tell which writers got through.
    TraceLog("QDTest", "TraceTest", 10, 1, "log %d", 6);
    TraceWarning("QDTest", "TraceTest", 11, "warning %d", 5);
    TraceError("QDTest", "TraceTest", 12, "ERR", "error %d", 2);
    EQDNotExistException ex("QDTest", "TraceTest", 13, "thing");
    TraceObject("QDTest", "TraceTest", 13, &ex);
    TraceDump("QDTest", "TraceTest", 14, kBytes, 1);
    return GetCapturedStderr();
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

class TraceTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // Leave tracing off with no filter for the next test.
        Init(WritePlist("reset", ""));
    }
};
} // namespace

struct SwitchCase
{
    // Used both as the settings file's name and as the test name suffix, so it must be unique and
    // made of letters, digits or underscores.
    const char* name;
    const char* dictBody; // null: no file at all; "!raw:..." a file with that raw content
    bool enabled;
};

// Derives from TraceTest to get its TearDown. The parameter comes from WithParamInterface, because
// TestWithParam would bring in a second testing::Test base.
class TraceSwitchTest : public TraceTest, public testing::WithParamInterface<SwitchCase>
{
};

TEST_P(TraceSwitchTest, SettingsFileSwitchesTracing)
{
    const SwitchCase& c = GetParam();
    std::string path;
    // The null case must come first, since a std::string cannot be built from a null pointer.
    // rfind with position 0 is a "starts with" test, and substr(5) drops the five characters of
    // "!raw:", so "!raw:" alone gives an empty file.
    if (c.dictBody == nullptr)
        path = TempPath("does_not_exist.plist");
    else if (std::string(c.dictBody).rfind("!raw:", 0) == 0)
        path = WriteRaw(c.name, std::string(c.dictBody).substr(5));
    else
        path = WritePlist(c.name, c.dictBody);
    Init(path);
    EXPECT_EQ(IsTraceEnabled(), c.enabled);
    // Checks the real output as well as the flag, so a writer that ignored the switch would be
    // caught.
    const std::string out = WriteOneOfEach();
    EXPECT_EQ(!out.empty(), c.enabled) << out;
}

// Boolean true, the string YES and the integer 1 switch tracing on. The key counts only in the
// top-level dict, and a file that breaks off inside the value leaves tracing off even though the
// key was there.
INSTANTIATE_TEST_SUITE_P(
    Cases, TraceSwitchTest,
    testing::Values(SwitchCase {"MissingFile", nullptr, false}, SwitchCase {"FlagAbsent", "", false},
                    SwitchCase {"FlagFalse", "<key>TRACE_FLAG</key><false/>", false},
                    SwitchCase {"FlagTrue", "<key>TRACE_FLAG</key><true/>", true},
                    SwitchCase {"FlagStringYes", "<key>TRACE_FLAG</key><string>YES</string>", true},
                    SwitchCase {"FlagStringNo", "<key>TRACE_FLAG</key><string>NO</string>", false},
                    SwitchCase {"FlagIntegerOne", "<key>TRACE_FLAG</key><integer>1</integer>", true},
                    SwitchCase {"FlagWithComment", "<!-- on --><key>TRACE_FLAG</key>\n  <true />", true},
                    SwitchCase {"FlagInNestedDict", "<key>Other</key><dict><key>TRACE_FLAG</key><true/></dict>", false},
                    SwitchCase {"Truncated", "!raw:<plist><dict><key>TRACE_FLAG</key><tr", false},
                    SwitchCase {"NotXml", "!raw:TRACE_FLAG=1\n\x01\x02\xff", false},
                    SwitchCase {"EmptyFile", "!raw:", false}),
    [](const testing::TestParamInfo<SwitchCase>& info) { return info.param.name; });

TEST_F(TraceTest, NullPathTurnsTracingOffAndKeepsTheFilter)
{
    Init(WritePlist("filter2", "<key>TRACE_FLAG</key><true/><key>FUNC_TYPE_FILTER</key><string>2</string>"));
    ASSERT_TRUE(IsTraceEnabled());
    // Called directly because Init takes a std::string, which cannot carry a null path. The call
    // still reports success: having no settings file is not an error, it just leaves tracing off.
    EXPECT_TRUE(TraceInitialize("QDTest", "TraceTest", 1, "", "", 3, "", nullptr, 0));
    EXPECT_FALSE(IsTraceEnabled());
    EXPECT_EQ(WriteOneOfEach(), "");
}

struct FilterCase
{
    const char* name;
    const char* filterXml; // the FUNC_TYPE_FILTER entry, or empty for none
    // Same order as the five booleans in each case below and as the writers in WriteOneOfEach.
    bool log, warning, error, object, dump;
};

class TraceFilterTest : public TraceTest, public testing::WithParamInterface<FilterCase>
{
};

TEST_P(TraceFilterTest, OnlyListedLevelsAreWritten)
{
    const FilterCase& c = GetParam();
    Init(WritePlist(c.name, std::string("<key>TRACE_FLAG</key><true/>") + c.filterXml));
    const std::string out = WriteOneOfEach();
    EXPECT_EQ(Contains(out, "log 6"), c.log) << out;
    EXPECT_EQ(Contains(out, "warning 5"), c.warning) << out;
    EXPECT_EQ(Contains(out, "ERR error 2"), c.error) << out;
    EXPECT_EQ(Contains(out, "EQDNotExistException"), c.object) << out;
    EXPECT_EQ(Contains(out, "Address |"), c.dump) << out;
    EXPECT_EQ(Contains(out, "line[14]"), c.dump) << out;
}

// Each character of the filter names one level: "2" lets errors through and "26" errors and log
// lines. The order is free, as "74" shows. A missing filter lets all five writers through, but a
// filter that is present and empty blocks them all.
INSTANTIATE_TEST_SUITE_P(
    Cases, TraceFilterTest,
    testing::Values(FilterCase {"NoFilter", "", true, true, true, true, true},
                    FilterCase {"ErrorsOnly", "<key>FUNC_TYPE_FILTER</key><string>2</string>", false, false, true, false, false},
                    FilterCase {"ErrorsAndLog", "<key>FUNC_TYPE_FILTER</key><string>26</string>", true, false, true, false, false},
                    FilterCase {"DumpAndObject", "<key>FUNC_TYPE_FILTER</key><string>74</string>", false, false, false, true, true},
                    FilterCase {"EmptyFilter", "<key>FUNC_TYPE_FILTER</key><string></string>", false, false, false, false, false}),
    [](const testing::TestParamInfo<FilterCase>& info) { return info.param.name; });

TEST_F(TraceTest, HeaderLayouts)
{
    Init(WritePlist("on", "<key>TRACE_FLAG</key><true/>"));
    CaptureStderr();
    // The argument after the line number (1 here) does not show up in the output. Comparing the
    // whole text also fixes the single spaces and the one newline per call.
    TraceLog("QDConfig", "QDCfgManager", 42, 1, "%s : Return Value = [%d]", "CQDCfgManager::Setup()", 0);
    TraceWarning("QDDUIFW", "QDDUIManager", 7, "no directive");
    TraceError("QDConfig", "QDCfgOpLog", 9, "Open failed", "errno=%d", 2);
    const std::string out = GetCapturedStderr();
    EXPECT_EQ(out,
              "QDConfig QDCfgManager line[42] CQDCfgManager::Setup() : Return Value = [0]\n"
              "QDDUIFW QDDUIManager line[7] no directive\n"
              "QDConfig QDCfgOpLog line[9] Open failed errno=2\n");
}

// Text from outside (a device name, a path, an exception's text) is never read as a format.
TEST_F(TraceTest, OutsideTextIsWrittenUnchanged)
{
    Init(WritePlist("on", "<key>TRACE_FLAG</key><true/>"));
    CaptureStderr();
    // Both percent signs are expected in the output, whereas printf formatting would have left
    // one. The module and file names hold directives too and must come out as they are.
    TraceLog("QD%sStd", "dir/%n%s%x", 1, 0, "plain 100%% done");
    // Only the fifth argument is a format. If the text before it were read as one, %s would fetch
    // arguments that were never passed and %n would write to memory.
    TraceError("QDStd", "QDFile", 2, "path /tmp/%s%s%n%n", "code %d", 5);
    // The inserted argument holds a directive as well, so the finished message must not be
    // formatted a second time.
    TraceError("QDStd", "QDFile", 3, "no format %s", "%s", "arg%n");
    EQDNotExistException ex("QDStd", "QDFile", 4, "printer %s%s%n");
    TraceObject("QDStd", "QDFile", 4, &ex);
    const std::string out = GetCapturedStderr();
    EXPECT_TRUE(Contains(out, "QD%sStd dir/%n%s%x line[1] plain 100%% done\n")) << out;
    EXPECT_TRUE(Contains(out, "QDStd QDFile line[2] path /tmp/%s%s%n%n code 5\n")) << out;
    EXPECT_TRUE(Contains(out, "QDStd QDFile line[3] no format %s arg%n\n")) << out;
    EXPECT_TRUE(Contains(out, "printer %s%s%n")) << out;
}

TEST_F(TraceTest, DirectiveAtTheVeryEndIsFormatted)
{
    Init(WritePlist("on", "<key>TRACE_FLAG</key><true/>"));
    CaptureStderr();
    // The format is nothing but the directive, so its letter is the last character of the string.
    // A search that stopped one character early would miss it and print "%s".
    TraceWarning("QDStd", "QDFile", 1, "%s", "only argument");
    const std::string out = GetCapturedStderr();
    EXPECT_EQ(out, "QDStd QDFile line[1] only argument\n");
}

TEST_F(TraceTest, LongFormattedMessageIsNotCut)
{
    Init(WritePlist("on", "<key>TRACE_FLAG</key><true/>"));
    // The brackets around the long text show that neither its start nor its end was lost.
    const std::string longText(5000, 'x');
    CaptureStderr();
    TraceLog("QDStd", "QDFile", 1, 0, "[%s]", longText.c_str());
    const std::string out = GetCapturedStderr();
    EXPECT_EQ(out, "QDStd QDFile line[1] [" + longText + "]\n");
}

struct DumpCase
{
    const char* name;
    int count;
    const char* expectedBody;
};

class TraceDumpTest : public TraceTest, public testing::WithParamInterface<DumpCase>
{
};

TEST_P(TraceDumpTest, Layout)
{
    const DumpCase& c = GetParam();
    Init(WritePlist("on", "<key>TRACE_FLAG</key><true/>"));
    // An empty vector may return a null data pointer, so the count of 0 also covers a dump with no
    // buffer behind it.
    std::vector<unsigned char> bytes(static_cast<size_t>(c.count > 0 ? c.count : 0));
    // Gives each byte of a row a different value and wraps at 256: index 15 is 0xFF + 0x0A =
    // 0x109, stored as 09, and index 16 is 0x11A, stored as 1A.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 0x11 + 0x0A);
    CaptureStderr();
    TraceDump("QDStd", "QDFile", 5, bytes.data(), c.count);
    const std::string out = GetCapturedStderr();
    // The table head is expected for a count of 0 too, with the byte count in decimal.
    const std::string head = "QDStd QDFile line[5] \n"
                             "Address | 00 01 02 03 04 05 06 07-08 09 0A 0B 0C 0D 0E 0F   (" +
                             std::to_string(c.count) +
                             "bytes)\n"
                             "--------+-------------------------------------------------------------------\n";
    EXPECT_EQ(out, head + c.expectedBody);
}

// A row holds 16 bytes. Exactly 16 must not open an empty second row, and the 17th starts a new
// one. A blank line closes the dump, and with no bytes that newline is the whole body.
INSTANTIATE_TEST_SUITE_P(
    Cases, TraceDumpTest,
    testing::Values(DumpCase {"Empty", 0, "\n"},
                    DumpCase {"OneByte", 1, "          0A \n\n"},
                    DumpCase {"FullLine", 16,
                              "          0A 1B 2C 3D 4E 5F 70 81 92 A3 B4 C5 D6 E7 F8 09 \n\n"},
                    DumpCase {"SeventeenBytes", 17,
                              "          0A 1B 2C 3D 4E 5F 70 81 92 A3 B4 C5 D6 E7 F8 09 \n"
                              "          1A \n\n"}),
    [](const testing::TestParamInfo<DumpCase>& info) { return info.param.name; });

TEST_F(TraceTest, LinesOfThreadsNeverInterleave)
{
    Init(WritePlist("on", "<key>TRACE_FLAG</key><true/>"));
    constexpr int kThreads = 4;
    constexpr int kLines = 50;
    const std::string payload(200, 'p');
    CaptureStderr();
    std::vector<std::thread> threads;
    // t is captured by value because the loop goes on changing it while the threads run; it serves
    // as the line number in each thread's header.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i)
                TraceLog("QDStd", "QDFile", t, 0, "%s", payload.c_str());
        });
    for (auto& th : threads)
        th.join();
    // Read only after the joins, when no thread can still be writing to the captured stream.
    std::istringstream lines(GetCapturedStderr());
    std::string line;
    int count = 0;
    while (std::getline(lines, line))
    {
        ++count;
        // The payload is all 'p', so the first "] " is the end of the header. Without the check
        // below, npos + 2 would wrap round to 1 and compare the wrong part of the line.
        const size_t at = line.find("] ");
        ASSERT_NE(at, std::string::npos) << line;
        EXPECT_EQ(line.substr(at + 2), payload);
    }
    // 4 * 50 = 200 lines. The total catches lines that were lost or torn apart, which the check of
    // each single line could miss.
    EXPECT_EQ(count, kThreads * kLines);
}
