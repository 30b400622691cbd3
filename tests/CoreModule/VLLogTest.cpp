// CoreModule tests
// CVLLog and CVLScopedLogFunc: levels, the record pattern, flushing and size rotation in a temporary folder.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <Poco/DirectoryIterator.h>
#include <Poco/File.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>

#include "VLLog/VLLog.h"
#include "VLLog/VLScopedLogFunc.h"
#include "VLSDK/VLResultCode.h"

namespace
{

using vlq::CVLLog;
using vlq::CVLScopedLogFunc;

// The logger is reached through static calls, so its level and target outlive a test. The fixture
// therefore gives a test its own temporary folder and puts the logger back afterwards. The tests
// share one order of steps: enable the log on m_strLog, write records, flush, then read the file
// back through Lines().
class VLLogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // tempName() only makes up a name that is not in use, so the folder still has to be
        // created.
        m_strFolder = Poco::TemporaryFile::tempName();
        Poco::File(m_strFolder).createDirectories();
        m_strLog = Poco::Path(m_strFolder, "vl.log").toString();
    }

    void TearDown() override
    {
        // The log is switched off before its folder is deleted. Disable() keeps the level, so the
        // level is put back separately; PathLimitIs1025Bytes expects to find Information.
        CVLLog::Disable();
        CVLLog::GetLogger().setLevel(vlq::kVLLogPrioInformation);
        // The removal is recursive because a test can leave several files behind, such as rotated
        // archives.
        Poco::File(m_strFolder).remove(true);
    }

    // The lines of the log file, with the record header (date, time, process:thread) cut off.
    std::vector<std::string> Lines(bool bKeepHeader = false) const
    {
        // A log file that does not exist gives an empty vector, since getline fails on the
        // unopened stream.
        std::vector<std::string> vecLines;
        std::ifstream file(m_strLog);
        std::string strLine;
        // The pattern ends with the space after process:thread, so a stripped line starts with its
        // level letter, as in "I:Open:0".
        static const std::regex kHeader(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\.\d{3} \d+:\d+ )");
        while (std::getline(file, strLine))
            vecLines.push_back(bKeepHeader ? strLine : std::regex_replace(strLine, kHeader, ""));
        return vecLines;
    }

    // Returns bare names in the order the directory gives them, which is not sorted.
    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> vecNames;
        for (Poco::DirectoryIterator it(m_strFolder), end; it != end; ++it)
            vecNames.push_back(it.name());
        return vecNames;
    }

    void RunOperation(const char* szName, uint32_t nOutcome)
    {
        // The scoped log is given the address of nResult and reads it when it is destroyed, so the
        // outcome assigned afterwards is the one in the exit line. nResult has to be declared
        // before the log so that it outlives it.
        uint32_t nResult = vlq::VL_E_FAIL;
        CVLScopedLogFunc log(szName, &nResult);
        nResult = nOutcome;
    }

    std::string m_strFolder;
    std::string m_strLog;
};

TEST_F(VLLogTest, ErrorLevelWritesOnlyErrorLinesInThePattern)
{
    ASSERT_EQ(CVLLog::Enable(vlq::kVLLogPrioError, m_strLog, 1000), vlq::VL_OK);
    // Entry and exit lines are information records, so at error level this call must leave no
    // trace, and neither must the Information() call below.
    RunOperation("Open", vlq::VL_OK);
    CVLLog::Error("%s:%x %s ALREADY EXISTS!", "Register", vlq::VL_E_INVALID_ARG, std::string("QDPC"));
    CVLLog::Information("%s", "not written");
    ASSERT_EQ(CVLLog::Flush(), vlq::VL_OK);

    const auto vecLines = Lines(true);
    ASSERT_EQ(vecLines.size(), 1u);
    // regex_match has to cover the whole line, so stray text before or after the record fails the
    // test too. The code is printed in hexadecimal without a prefix.
    EXPECT_TRUE(std::regex_match(
        vecLines[0], std::regex(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\.\d{3} \d+:\d+ E:Register:80000003 QDPC ALREADY EXISTS!)")))
        << vecLines[0];
}

TEST_F(VLLogTest, DebugAndTraceLevelsWriteEntryAndExitLines)
{
    for (int nPriority : {vlq::kVLLogPrioDebug, vlq::kVLLogPrioTrace})
    {
        SCOPED_TRACE(nPriority);
        // createFile() does nothing if the file is there already, and setSize(0) then empties it,
        // so the second pass does not count the lines of the first.
        Poco::File(m_strLog).createFile();
        Poco::File(m_strLog).setSize(0);
        ASSERT_EQ(CVLLog::Enable(nPriority, m_strLog, 1000), vlq::VL_OK);
        RunOperation("Open", vlq::VL_OK);
        RunOperation("Create", vlq::VL_E_NO_PACKET_FORMAT);
        {
            uint32_t nResult = vlq::VL_E_FAIL;
            CVLScopedLogFunc log("Send", " to 127.0.0.1", &nResult);
        }
        ASSERT_EQ(CVLLog::Flush(), vlq::VL_OK);
        EXPECT_EQ(Lines(), (std::vector<std::string>{"I:Open", "I:Open:0", "I:Create", "I:Create:80003002",
                                                     "I:Send to 127.0.0.1", "I:Send:80000000"}));
        ASSERT_EQ(CVLLog::Disable(), vlq::VL_OK);
    }
}

TEST_F(VLLogTest, DisabledLogWritesNothingAndKeepsItsLevel)
{
    ASSERT_EQ(CVLLog::Enable(vlq::kVLLogPrioDebug, m_strLog, 1000), vlq::VL_OK);
    CVLLog::Error("%s:%x %s", "Before", vlq::VL_E_FAIL, "kept");
    ASSERT_EQ(CVLLog::Disable(), vlq::VL_OK);
    // Disabling stops the output but does not touch the level, so records are dropped although the
    // level would let them through.
    EXPECT_EQ(CVLLog::GetLogger().getLevel(), vlq::kVLLogPrioDebug);
    CVLLog::Error("%s:%x %s", "After", vlq::VL_E_FAIL, "dropped");
    RunOperation("Close", vlq::VL_OK);
    ASSERT_EQ(CVLLog::Flush(), vlq::VL_OK);
    EXPECT_EQ(Lines(), std::vector<std::string>{"E:Before:80000000 kept"});

    // A log that was never switched on makes no file at all.
    const std::string strUnused = Poco::Path(m_strFolder, "unused.log").toString();
    CVLLog::Error("%s:%x %s", "Nowhere", vlq::VL_E_FAIL, "x");
    EXPECT_FALSE(Poco::File(strUnused).exists());
}

TEST_F(VLLogTest, FlushFlagWritesEveryRecordBeforeTheExitReturns)
{
    ASSERT_EQ(CVLLog::Enable(vlq::kVLLogPrioTrace, m_strLog, 1000), vlq::VL_OK);
    // The burst gives the flush a backlog of records to work through.
    for (int i = 0; i < 200; ++i)
        CVLLog::Error("%s:%x %?i", "Burst", vlq::VL_E_FAIL, i);
    {
        uint32_t nResult = vlq::VL_OK;
        // The third argument asks for a flush on exit. The file is read right after the scope
        // without a call to Flush(), so the destructor itself must have waited for the writing.
        CVLScopedLogFunc log("Terminate", &nResult, true);
    }
    const auto vecLines = Lines();
    // 200 burst lines plus one entry and one exit line. Index 199 is the last burst record, 200
    // the entry and 201 the exit.
    ASSERT_EQ(vecLines.size(), 202u);
    EXPECT_EQ(vecLines[199], "E:Burst:80000000 199");
    EXPECT_EQ(vecLines.back(), "I:Terminate:0");
}

TEST_F(VLLogTest, FormatsEveryArgumentKind)
{
    ASSERT_EQ(CVLLog::Enable(vlq::kVLLogPrioError, m_strLog, 1000), vlq::VL_OK);
    // An array that is not const covers the char* argument, next to the const char* and
    // std::string ones used elsewhere.
    char szMutable[] = "buffer";
    // %?i takes an integer of any width, so the 16-bit and the 64-bit value use the same
    // specifier.
    CVLLog::Error("%s:%x %s %?i %?i", "Mixed", vlq::VL_E_DEFINITION, szMutable, static_cast<int16_t>(-5),
                  static_cast<uint64_t>(7));
    // A null text is written as an empty string, so the expected line ends with the space that
    // stood before %s.
    CVLLog::Error("%s:%x %s", "NullText", vlq::VL_E_FAIL, static_cast<const char*>(nullptr));
    // The expected record holds only the exception's display text; the file and line passed here
    // do not appear in it.
    CVLLog::Exception(Poco::InvalidArgumentException("bad rotation"), __FILE__, __LINE__);
    ASSERT_EQ(CVLLog::Flush(), vlq::VL_OK);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"E:Mixed:80003003 buffer -5 7", "E:NullText:80000000 ",
                                                 "E:Invalid argument: bad rotation"}));
}

TEST_F(VLLogTest, PathLimitIs1025Bytes)
{
    const std::string strLong(1026, 'a');
    EXPECT_EQ(CVLLog::Enable(vlq::kVLLogPrioError, strLong, 1000), vlq::VL_E_INVALID_ARG);
    // The refused call must not have changed the level, which is still the one TearDown()
    // restores.
    EXPECT_EQ(CVLLog::GetLogger().getLevel(), vlq::kVLLogPrioInformation);

    std::string strLongest = m_strFolder + "/";
    // Pads the path to exactly kVLLogMaxPath characters: a folder part of 25 with its slash would
    // get kVLLogMaxPath - 25 letters. Only the result of Enable() is checked; nothing is logged to
    // this path.
    strLongest += std::string(vlq::kVLLogMaxPath - strLongest.size(), 'b');
    EXPECT_EQ(CVLLog::Enable(vlq::kVLLogPrioError, strLongest, 1000), vlq::VL_OK);
}

TEST_F(VLLogTest, RefusedRotationSizeLeavesTheLogAsItWas)
{
    ASSERT_EQ(CVLLog::Enable(vlq::kVLLogPrioError, m_strLog, 1000), vlq::VL_OK);
    // The level and the path are valid and differ from the current ones, so a partial change would
    // show: in the level, or in the record going to the other file.
    EXPECT_EQ(CVLLog::Enable(vlq::kVLLogPrioTrace, m_strLog + ".other", -1), vlq::VL_E_INVALID_ARG);
    EXPECT_EQ(CVLLog::GetLogger().getLevel(), vlq::kVLLogPrioError);
    CVLLog::Error("%s:%x %s", "Still", vlq::VL_E_FAIL, "here");
    ASSERT_EQ(CVLLog::Flush(), vlq::VL_OK);
    EXPECT_FALSE(Lines().empty());
    EXPECT_EQ(Lines().back(), "E:Still:80000000 here");
}

TEST_F(VLLogTest, RotatesBySizeIntoCompressedTimestampArchives)
{
    // The rotation size is in kilobytes, so the limit here is 1024 bytes.
    ASSERT_EQ(CVLLog::Enable(vlq::kVLLogPrioError, m_strLog, 1), vlq::VL_OK);
    const std::string strPadding(100, 'x');
    // A record is at least 116 characters even without its header, so 40 of them make over 4600
    // bytes, several times the limit.
    for (int i = 0; i < 40; ++i)
        CVLLog::Error("%s:%x %s", "Fill", vlq::VL_E_FAIL, strPadding);
    ASSERT_EQ(CVLLog::Flush(), vlq::VL_OK);

    // Archives are compressed in the background: wait for the first one.
    static const std::regex kArchive(R"(vl\.log\.\d{14,}(\.\d+)?\.gz)");
    bool bArchived = false;
    // Waits at most 100 times 50 ms, about five seconds, and stops as soon as an archive with the
    // final .gz name shows up.
    for (int nTry = 0; nTry < 100 && !bArchived; ++nTry)
    {
        for (const auto& strName : FolderEntries())
            bArchived = bArchived || std::regex_match(strName, kArchive);
        if (!bArchived)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(bArchived);
    // The 200 bytes on top leave room for one record that crosses the limit.
    EXPECT_LE(Poco::File(m_strLog).getSize(), 1024u + 200u);
}

} // namespace
