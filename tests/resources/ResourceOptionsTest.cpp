// resources tests
// ResourceOptionsTest: the option defaults (qdres101.dat) as the build checked and copied them,
// read by the options store; and the checker's refusals of bad defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "QDConfigOptionKeys.h"
#include "QDConfigOptions.h"
#include "QDFileStream.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "support/ResourceTestSupport.h"

namespace
{

// Checks the shipped option defaults from three sides: through the options store, through the
// parsed XML, and through the command-line checker. The store test compares the built file with
// its source byte for byte and then reads values back with the code's key constants. The second
// test bypasses the store and walks the XML, so a key lacking its element is seen directly. The
// last test edits the source text in memory, one fault per case, and runs the checker as a
// separate process, judging it by exit status, error text and output file.
const std::string kChecker = std::string(QD_TEST_BINARY_DIR) + "/bin/qdrescc";

TEST(ResourceOptionsTest, BuiltDefaultsAreTheSourceAndLoadIntoTheStore)
{
    const std::string built = ReadFile(BuiltOptionsPath());
    // Two empty texts would compare equal, so this must hold before the comparison means anything.
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(ReadFile(ResourceSourceDir() + "/options/qdres101.xml"), built);

    CScratch scratch;
    CQDConfigOptions options;
    const std::string folder = scratch.Root() + "/settings";
    const std::string log = folder + "/" + QDCFG_OPERATE_LOG_FILE_NAME;
    options.Load(BuiltOptionsPath().c_str(), folder.c_str(), QDCFG_OPTION_FILE_NAME, log.c_str(), false, true);
    // Each fallback differs from the expected value (-1 for numbers, true for a false flag), so a
    // key that is not found cannot pass by accident.
    EXPECT_EQ(2000, options.GetInt(QDCFG_KEY_PROBE_INTERVAL, -1));
    EXPECT_EQ(60, options.GetInt(QDCFG_KEY_TIMEOUT_REBOOT_MAX, -1));
    EXPECT_FALSE(options.GetBool(QDCFG_KEY_PROBE_UNICAST_SEARCH, true));
    // No device's web server is trusted until the user names a CA or a pin.
    for (const char* key : {QDCFG_KEY_WEBCONFIG_CA_FILE, QDCFG_KEY_WEBCONFIG_PINNED_KEYS})
    {
        // An empty text alone would not prove that the key exists, so its element is looked up
        // first.
        EXPECT_NE(options.GetOptionElement(key, false), nullptr) << key;
        EXPECT_EQ(options.GetString(key).GetLength(), 0) << key;
    }
    for (const QDCFG_TIMEOUT_ROW& row : QDCFG_TIMEOUT_ROWS)
    {
        // The code's table and the defaults file state the same numbers separately; changing a row
        // in one needs the same change in the other.
        const std::string timeout = std::string(QDCFG_KEY_TIMEOUT_PREFIX) + row.szName;
        const std::string retry = std::string(QDCFG_KEY_RETRY_PREFIX) + row.szName;
        EXPECT_EQ(row.nTimeout, options.GetInt(timeout.c_str(), -1)) << timeout;
        EXPECT_EQ(row.nRetry, options.GetInt(retry.c_str(), -1)) << retry;
    }
    // The dialog logic writes the bookkeeping keys into existing elements only.
    options.SetInt(QDCFG_KEY_LOG_FILE_SIZE_CHANGED, 1);
    options.SetInt(QDCFG_KEY_LOG_FILE_SIZE_OLD, 4);
    // The fallback 0 differs from both written values, 1 and 4, so a write that was dropped shows
    // up here.
    EXPECT_EQ(1, options.GetInt(QDCFG_KEY_LOG_FILE_SIZE_CHANGED, 0));
    EXPECT_EQ(4, options.GetInt(QDCFG_KEY_LOG_FILE_SIZE_OLD, 0));
    EXPECT_EQ(log, options.GetString(QDCFG_KEY_LOG_FILE_PATH).GetBuffer());
}

// The built defaults hold every key the code reads (the code's list and its time-out and retry
// rows), and every time-out within bounds that hold its default.
TEST(ResourceOptionsTest, BuiltDefaultsDefineEveryKeyTheCodeReadsAndBoundEveryTimeOut)
{
    CQDXmlDocument defaults;
    CQDFileStream file;
    file.SetPath(BuiltOptionsPath().c_str());
    defaults.Parse(&file);
    const std::string options = std::string(QDCFG_OPTION_ROOT) + "/";
    // Option keys and the defaults document differ only in their root, so the leading root is
    // swapped and the rest of the path kept. The rfind from position 0 is a starts-with test.
    const auto defaultsPath = [&](const std::string& key) {
        EXPECT_EQ(0u, key.rfind(options, 0)) << key;
        return std::string(QDCFG_DEFAULTS_ROOT) + "/" + key.substr(options.size());
    };
    std::vector<std::string> keys(std::begin(QDCFG_OPTION_KEYS), std::end(QDCFG_OPTION_KEYS));
    for (const QDCFG_TIMEOUT_ROW& row : QDCFG_TIMEOUT_ROWS)
    {
        keys.push_back(std::string(QDCFG_KEY_TIMEOUT_PREFIX) + row.szName);
        keys.push_back(std::string(QDCFG_KEY_RETRY_PREFIX) + row.szName);
    }
    int nTimeouts = 0;
    for (const std::string& key : keys)
    {
        CQDXmlElement* element = defaults.GetElementByPath(defaultsPath(key).c_str(), false);
        ASSERT_NE(nullptr, element) << key << " is not in qdres101.dat";
        if (key.rfind(QDCFG_KEY_TIMEOUT_PREFIX, 0) != 0)
            continue;
        ++nTimeouts;
        const std::string strMin = Attribute(element, "min");
        const std::string strMax = Attribute(element, "max");
        // atol turns an empty text into 0, so a missing bound would otherwise pass for a real
        // bound of zero.
        ASSERT_TRUE(!strMin.empty() && !strMax.empty()) << key << " has no bounds";
        const long nMin = std::atol(strMin.c_str());
        const long nMax = std::atol(strMax.c_str());
        const long nDefault = std::atol(Attribute(element, "default").c_str());
        // For example, GetData has default 6000, min 1000 and max 600000: 1000 <= 6000 <= 600000.
        EXPECT_LE(nMin, nDefault) << key;
        EXPECT_LE(nDefault, nMax) << key;
        EXPECT_GE(nMin, 0) << key;
    }
    // Every table row adds one time-out; the other five come from QDCFG_OPTION_KEYS itself, so
    // adding a time-out key there means raising this number.
    EXPECT_EQ(nTimeouts, static_cast<int>(std::size(QDCFG_TIMEOUT_ROWS)) + 5);
}

// Each bad variant of the shipped defaults: exit 2, a "file:line: element, attribute" message
// naming the fault, and no output file.
TEST(ResourceOptionsTest, CheckerRefusesBadDefaults)
{
    const std::string source = ReadFile(ResourceSourceDir() + "/options/qdres101.xml");
    ASSERT_FALSE(source.empty());
    // Changes the first occurrence only. A fragment no longer in the source gives an empty text,
    // which the loop rejects, so no case can run on unchanged defaults.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = source;
        const size_t at = text.find(from);
        return at == std::string::npos ? std::string() : text.replace(at, from.size(), to);
    };
    // The parser names the line of the closing tag that does not match.
    const std::string closingLine =
        "in.xml:" + std::to_string(1 + std::count(source.begin(), source.begin() + source.find("</Configs>"), '\n')) +
        ": not well-formed XML (PXP_SYNTAX_ERROR)";
    struct SCase
    {
        const char* m_szName;
        std::string m_strText;
        // Searched for as a substring of the error output. It is not owned: closingLine must
        // outlive the table.
        const char* m_szMessage;
    };
    // The expected line numbers follow the layout of the shipped file, so moving its lines means
    // updating them. An Interval of 20 falls below its min of 500, and a TTL of 300 exceeds its
    // max of 255. The root case counts back from the end of the file, relying on a closing tag
    // followed by one newline.
    const SCase cases[] = {
        {"root", replaced("<Configs xmlns", "<Settings xmlns").replace(source.size() - 11, 10, "</Settings"),
         ":5: Settings, : the root must be"},
        {"version", replaced(" xmlns=\"QuindaraConfig-4.0.1\"", ""), ":5: Configs, xmlns:"},
        {"missing key", replaced("<FileSizeOld default=\"0\" min=\"0\" max=\"1024\"/>", ""),
         "Configs/Log/FileSizeOld, : missing option"},
        {"above max", replaced("<TTL default=\"1\" min=\"1\" max=\"255\"/>", "<TTL default=\"300\" min=\"1\" max=\"255\"/>"),
         ":12: Configs/Probe/TTL, default: above max"},
        {"below min", replaced("<Interval default=\"2000\"", "<Interval default=\"20\""),
         ":8: Configs/Probe/Interval, default: below min"},
        {"not a number", replaced("<Interval default=\"2000\"", "<Interval default=\"soon\""),
         ":8: Configs/Probe/Interval, default:"},
        {"bad bound", replaced("min=\"500\"", "min=\"5x\""), ":8: Configs/Probe/Interval, min:"},
        {"unbounded time-out", replaced("<GetData default=\"6000\" min=\"1000\" max=\"600000\"/>", "<GetData default=\"6000\"/>"),
         "Configs/Timeout/GetData, min: a time-out needs both bounds"},
        {"not XML", replaced("</Configs>", "</Config>"), closingLine.c_str()},
    };
    CScratch scratch;
    for (const SCase& c : cases)
    {
        ASSERT_FALSE(c.m_strText.empty()) << c.m_szName;
        // The cases share these names. Input and messages are overwritten each time, but an output
        // file left by one case would make the later ones fail too.
        const std::string input = scratch.Root() + "/in.xml";
        const std::string output = scratch.Root() + "/out.dat";
        const std::string messages = scratch.Root() + "/messages.txt";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the checker starts.
        std::ofstream(input, std::ios::binary) << c.m_strText;
        const int status = std::system((kChecker + " options " + input + " " + output + " 2> " + messages).c_str());
        // system returns a wait status, not the exit code, so it is decoded first, and only a
        // normal exit counts.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << c.m_szName;
        EXPECT_NE(std::string::npos, ReadFile(messages).find(c.m_szMessage)) << c.m_szName << ": " << ReadFile(messages);
        EXPECT_EQ(std::string::npos, ReadFile(messages).find("Password")) << c.m_szName;
        struct stat info;
        EXPECT_NE(0, stat(output.c_str(), &info)) << c.m_szName;
    }
}

}  // namespace
