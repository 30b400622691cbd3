// Tests of CQDOperateLog: the file header, the record layout, the size limit and the ring, foreign
// and damaged files, ids and escaping.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "../QDStdShare/support/FamilyExceptionCapture.h"
#include "../QDStdShare/support/FileTestSupport.h"
#include "QDFileUtility.h"
#include "QDOperateLog.h"
#include "support/OperateLogTestSupport.h"

namespace
{
// Runs CQDOperateLog on real files in a temporary folder and checks the bytes it leaves. The log
// is a ring behind a header of eight hex digits for the next write position and eight for the last
// id. A new log has position 0x11, which is 17, the length of the header with its line end. A
// record that would pass the size limit is written from just behind the header again. The fixture
// sets path, limit and switch but leaves Open to the tests, because writing to an enabled but
// closed log raises an exception.
const std::string kNewHeader = "0000001100000000\n";
constexpr long kMiB = 1048576;

class OperateLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_Folder.Path().empty());
        m_strPath = m_Folder.Join("logs/Operate.log");
        m_Log.SetFilePath(m_strPath.c_str());
        // Zero is raised to one MiB, the lowest limit, so the wrap tests need little data.
        m_Log.SetMaxFileSize(0);
        m_Log.SetEnable(true);
    }
    // Places the bytes as an existing log (folder made first) and opens it.
    void OpenExisting(const std::string& bytes)
    {
        mkdir(m_Folder.Join("logs").c_str(), 0700);
        ASSERT_TRUE(WriteFileText(m_strPath, bytes));
        m_Log.Open(false);
    }
    // An id of 0 makes the log hand out its next one; another id is written as given and does not
    // move the counter. The detail is written as it stands, so its values must already be escaped.
    void WriteSet(const CQDString* pDetail = nullptr, unsigned long id = 0)
    {
        m_Log.Write("SET", "Start", 0, "00:1B:00:00:00:01", "Model A", "192.0.2.7", id, pDetail);
    }
    std::string File() const { return ReadFileText(m_strPath); }
    // The length of the record line for this id (the time stamp has a fixed width).
    size_t LineLength(unsigned long id, bool bDetail)
    {
        CQDString line;
        // The length counts the line end but not the detail, so callers add the detail's bytes and
        // 2 for the line ends after it. The id matters because its digits change the length: going
        // from 9 to 10 adds a byte.
        m_Log.FormatRecord(line, "SET", "Start", 0, "00:1B:00:00:00:01", "Model A", "192.0.2.7", id, bDetail);
        return static_cast<size_t>(line.GetLength());
    }

    CScopedTempFolder m_Folder;
    std::string m_strPath;
    CQDOperateLog m_Log;
};

TEST_F(OperateLogTest, NewFileHoldsTheBareHeaderInPrivateFolderAndFile)
{
    m_Log.Open(false);
    EXPECT_EQ(File(), kNewHeader);
    EXPECT_EQ(ModeOf(m_strPath), 0600);
    EXPECT_EQ(ModeOf(m_Folder.Join("logs")), 0700);
    EXPECT_EQ(m_Log.GetFileSize(), 17);
    m_Log.Close();
    EXPECT_EQ(m_Log.GetFileSize(), -1);
}

// A link at the log's path (planted where others may write) is never opened through: neither a new
// log nor a continued one writes its target, and a dangling link makes no file.
TEST_F(OperateLogTest, ALinkAtThePathIsRefusedAndItsTargetUntouched)
{
    mkdir(m_Folder.Join("logs").c_str(), 0700);
    const std::string target = m_Folder.Join("precious");
    for (bool bReset : {true, false})
        for (bool bDangling : {false, true})
        {
            SCOPED_TRACE(std::string(bReset ? "reset" : "continued") + (bDangling ? ", dangling" : ""));
            std::remove(target.c_str());
            if (!bDangling)
            {
                ASSERT_TRUE(WriteFileText(target, "kept"));
            }
            std::remove(m_strPath.c_str());
            ASSERT_EQ(symlink(target.c_str(), m_strPath.c_str()), 0);
            const SPathError error = CatchPathError([&] { m_Log.Open(bReset); });
            EXPECT_EQ(error.strName, "EQDOpenException");
            EXPECT_EQ(error.nCode, ELOOP);
            EXPECT_EQ(m_Log.GetFileSize(), -1);
            if (bDangling)
            {
                // An ordinary creating open would follow the link and make the missing target.
                EXPECT_FALSE(IsFileExists(target.c_str(), QD_FILE_KIND_ANY));
            }
            else
            {
                EXPECT_EQ(ReadFileText(target), "kept");
            }
        }
}

TEST_F(OperateLogTest, RecordsFollowTheLayoutAndTheHeaderTracksThem)
{
    m_Log.Open(false);
    WriteSet();
    const CQDString detail("\tMIB.sysName,old%Cname,new\n\tMIB.sysLocation,#NULL#,room 2");
    WriteSet(&detail, 7);
    const std::string file = File();
    const std::regex first(
        "\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2},1,SET,Start,0,00:1B:00:00:00:01,Model A,192.0.2.7,0\n");
    const std::string firstLine = file.substr(17, file.find('\n', 17) - 17 + 1);
    EXPECT_TRUE(std::regex_match(firstLine, first)) << firstLine;
    const std::string rest = file.substr(17 + firstLine.size());
    // The time stamp is 19 characters: ten for the date, a space and eight for the time. The final
    // 1 announces a detail, which an empty line closes.
    const std::regex second("[0-9/: ]{19},7,SET,Start,0,00:1B:00:00:00:01,Model A,192.0.2.7,1\n" +
                            std::string("\tMIB.sysName,old%Cname,new\n\tMIB.sysLocation,#NULL#,room 2\n\n"));
    EXPECT_TRUE(std::regex_match(rest, second)) << rest;
    EXPECT_EQ(HeaderWritePos(file), file.size());
    // The header carries the last id handed out, not the writer's own id.
    EXPECT_EQ(HeaderLastID(file), 1u);
    EXPECT_EQ(file[16], '\n');
}

TEST_F(OperateLogTest, EmptyDetailWritesFlagZeroAndNoEmptyLines)
{
    m_Log.Open(false);
    const CQDString empty;
    WriteSet(&empty);
    const std::string file = File();
    EXPECT_EQ(file.substr(file.size() - 3), ",0\n");
}

TEST_F(OperateLogTest, SizeLimitIsRaisedToOneMiBAndCappedAt32Bits)
{
    struct Row
    {
        const char* name;
        long set;
        long expected;
    } rows[] = {
        {"zero", 0, kMiB},
        {"half a MiB", 500000, kMiB},
        {"negative", -5, kMiB},
        {"one MiB", kMiB, kMiB},
        {"above one MiB", kMiB + 1, kMiB + 1},
        {"largest 32-bit", 0xFFFFFFFFL, 0xFFFFFFFFL},
        {"beyond 32 bits", 0x100000000L, 0xFFFFFFFFL},
    };
    for (const Row& row : rows)
    {
        CQDOperateLog log;
        log.SetMaxFileSize(row.set);
        // A negative size leaves the limit as it is: after kMiB + 1 it stays kMiB + 1, and after
        // the negative row it is still one MiB.
        log.SetMaxFileSize(-1);
        EXPECT_EQ(log.GetMaxFileSize(), row.expected) << row.name;
    }
}

TEST_F(OperateLogTest, ExactFitDoesNotWrapAndTheNextRecordDoes)
{
    m_Log.Open(false);
    // Solved backwards from the limit: header, first line, detail and its two line ends leave
    // exactly the second record's length free. Record 2 then ends on the last byte, and record 3
    // finds no room and wraps.
    const size_t fill = kMiB - 17 - LineLength(1, true) - 2 - (LineLength(2, false));
    const CQDString big(std::string(fill, 'x').c_str());
    WriteSet(&big);
    EXPECT_EQ(HeaderWritePos(File()), static_cast<uint32_t>(kMiB - LineLength(2, false)));
    WriteSet();
    std::string file = File();
    EXPECT_EQ(HeaderWritePos(file), static_cast<uint32_t>(kMiB));
    EXPECT_EQ(file.size(), static_cast<size_t>(kMiB));
    WriteSet();
    file = File();
    EXPECT_EQ(HeaderWritePos(file), 17 + LineLength(3, false));
    EXPECT_EQ(file.size(), static_cast<size_t>(kMiB));
    EXPECT_EQ(file.substr(17 + 19, 3), ",3,");
}

TEST_F(OperateLogTest, CrLfHeaderIsKeptAsEighteenBytesAndRecordsWrapBehindIt)
{
    OpenExisting("0000001200000005\r\n");
    EXPECT_EQ(m_Log.GetLastID(), 5u);
    // Position 0x12 is 18, the header with its two-byte line end. The first record leaves 10 bytes
    // free, fewer than a record line takes, so the second goes back to byte 18.
    const size_t fill = kMiB - 18 - LineLength(6, true) - 2 - 10;
    const CQDString big(std::string(fill, 'y').c_str());
    WriteSet(&big);
    WriteSet();
    const std::string file = File();
    EXPECT_EQ(HeaderWritePos(file), 18 + LineLength(7, false));
    // Rewriting the header puts a line feed over the carriage return while the old line feed
    // stays, so records still begin at byte 18.
    EXPECT_EQ(file.substr(16, 2), "\n\n");
    EXPECT_EQ(file.substr(18 + 19, 3), ",7,");
}

TEST_F(OperateLogTest, ValidHeaderContinuesWhereTheLogStopped)
{
    // Position 0x1A is 26, the 17 header bytes plus the nine letters; id 0x2A is 42, so the next
    // record gets 43.
    OpenExisting("0000001A0000002A\nabcdefghi");
    EXPECT_EQ(m_Log.GetLastID(), 42u);
    WriteSet();
    const std::string file = File();
    EXPECT_EQ(file.substr(17, 9), "abcdefghi");
    EXPECT_EQ(file.substr(26 + 19, 4), ",43,");
    EXPECT_EQ(HeaderLastID(file), 43u);
}

TEST_F(OperateLogTest, ForeignOrDamagedFileIsKeptAsideAndANewLogStarts)
{
    struct Row
    {
        const char* name;
        std::string bytes;
    } rows[] = {
        {"not hex in the position", "0000001G00000000\nrecords"},
        {"not hex in the id", "000000110000000z\nrecords"},
        {"position past the size", "0000FFFF00000003\nrecords"},
        {"position inside the header", "0000000400000003\nrecords"},
        {"no line end", "0000001100000000Xrecords"},
        {"too short", "hello"},
        {"a document", "Dear reader,\nthis is not a log at all.\n"},
    };
    mkdir(m_Folder.Join("logs").c_str(), 0700);
    for (const Row& row : rows)
    {
        CQDOperateLog log;
        log.SetFilePath(m_strPath.c_str());
        log.SetEnable(true);
        log.SetMaxFileSize(0);
        ASSERT_TRUE(WriteFileText(m_strPath, row.bytes)) << row.name;
        // With an older backup in place the kept file would get a numbered name, and the check
        // below would read the wrong one.
        std::remove((m_strPath + ".bak").c_str());
        log.Open(false);
        EXPECT_EQ(File(), kNewHeader) << row.name;
        EXPECT_EQ(ReadFileText(m_strPath + ".bak"), row.bytes) << row.name;
        EXPECT_EQ(log.GetLastID(), 0u) << row.name;
        log.Close();
    }
}

TEST_F(OperateLogTest, BackupsAreNeverOverwritten)
{
    OpenExisting("first foreign file");
    m_Log.Close();
    ASSERT_TRUE(WriteFileText(m_strPath, "second foreign file"));
    m_Log.Open(false);
    EXPECT_EQ(ReadFileText(m_strPath + ".bak"), "first foreign file");
    EXPECT_EQ(ReadFileText(m_strPath + ".bak.1"), "second foreign file");
    EXPECT_EQ(File(), kNewHeader);
}

TEST_F(OperateLogTest, EmptyFileIsTakenOverAndResetTruncates)
{
    OpenExisting("");
    EXPECT_EQ(File(), kNewHeader);
    EXPECT_FALSE(PathExists(m_strPath + ".bak"));
    WriteSet();
    m_Log.Close();
    m_Log.Open(true);
    EXPECT_EQ(File(), kNewHeader);
}

TEST_F(OperateLogTest, NextIdWrapsToOneAfterTheLargest32BitValue)
{
    OpenExisting("00000011FFFFFFFE\n");
    EXPECT_EQ(m_Log.NextID(), 0xFFFFFFFFul);
    // Zero is skipped after the largest value; passed to Write, it asks for a new id.
    EXPECT_EQ(m_Log.NextID(), 1ul);
    EXPECT_EQ(m_Log.GetLastID(), 1ul);
}

TEST_F(OperateLogTest, WriteErrorsLeaveTheFileAlone)
{
    // Enabled but closed.
    SPathError closed = CatchPathError([&] { WriteSet(); });
    EXPECT_EQ(closed.strName, "EQDOpenException");
    EXPECT_EQ(closed.strPath, m_strPath);

    m_Log.Open(false);
    const CQDString huge(std::string(kMiB, 'z').c_str());
    TQDExceptionHolder tooLong = CatchFamily([&] { WriteSet(&huge); });
    ASSERT_TRUE(tooLong);
    EXPECT_EQ(tooLong->GetName(), "EQDInvalidParamException");
    EXPECT_EQ(tooLong->GetModule(), "QDCMWrapper");
    // The record is refused before anything is written, so the last id in the header stays 0 too.
    EXPECT_EQ(File(), kNewHeader);

    // Logging off: nothing written, nothing raised, the path stays while open.
    m_Log.SetEnable(false);
    WriteSet();
    m_Log.SetFilePath("/elsewhere/Operate.log");
    EXPECT_EQ(m_Log.GetFilePath(), m_strPath.c_str());
    EXPECT_EQ(File(), kNewHeader);
}

TEST_F(OperateLogTest, FolderThatCannotBeMadeFailsToOpen)
{
    // A plain file where the log needs a folder makes creating the path fail whatever rights the
    // user has.
    ASSERT_TRUE(WriteFileText(m_Folder.Join("plain"), "x"));
    CQDOperateLog log;
    log.SetFilePath(m_Folder.Join("plain/Operate.log").c_str());
    log.SetEnable(true);
    EXPECT_EQ(CatchPathError([&] { log.Open(false); }).strName, "EQDOpenException");
    EXPECT_EQ(log.GetFileSize(), -1);
}

TEST(OperateLogEscapeTest, PercentThenComma)
{
    // Percent signs must be doubled before commas become %C. For a,b% the other order would double
    // the new percent sign as well and give a%%Cb%%, which reads as a literal percent sign
    // followed by C.
    struct Row
    {
        const char* in;
        const char* out;
    } rows[] = {{"a,b%", "a%Cb%%"}, {"", ""}, {"%C", "%%C"}, {",,", "%C%C"}, {"plain", "plain"}};
    for (const Row& row : rows)
        EXPECT_EQ(CQDOperateLog::EscapeValue(CQDString(row.in)), row.out) << row.in;
}

TEST_F(OperateLogTest, EveryRecordSinceTheLastWrapReadsBackIntact)
{
    m_Log.Open(false);
    std::mt19937 random(20091005);
    std::uniform_int_distribution<int> size(0, 4000);
    struct Written
    {
        unsigned long id;
        std::string detail;
    };
    std::vector<Written> sinceWrap;
    size_t pos = 17;
    // At about 2000 bytes on average, 10000 records fill the one MiB ring many times over.
    for (unsigned long id = 1; id <= 10000; ++id)
    {
        const int n = size(random);
        const std::string detail(static_cast<size_t>(n), static_cast<char>('a' + id % 26));
        const CQDString text(detail.c_str());
        WriteSet(&text);
        const size_t length = LineLength(id, n > 0) + (n > 0 ? static_cast<size_t>(n) + 2 : 0);
        // An exact fit is allowed, so only a record that would end past the limit wraps.
        if (pos + length > static_cast<size_t>(kMiB))
        {
            pos = 17;
            // Records from before the wrap may now be partly overwritten, so only those from here
            // on can be expected intact.
            sinceWrap.clear();
        }
        pos += length;
        sinceWrap.push_back({id, detail});
    }
    const std::string file = File();
    ASSERT_EQ(HeaderWritePos(file), pos);
    EXPECT_LE(file.size(), static_cast<size_t>(kMiB));
    bool ok = false;
    // Parsing stops at the write position; behind it lie remains of the lap before, which may
    // begin in the middle of a record.
    const std::vector<SLogRecord> records = ParseRecords(file, 17, pos, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(records.size(), sinceWrap.size());
    for (size_t i = 0; i < records.size(); ++i)
    {
        EXPECT_EQ(records[i].fields[1], std::to_string(sinceWrap[i].id));
        EXPECT_EQ(records[i].strDetail, sinceWrap[i].detail) << "id " << sinceWrap[i].id;
    }
}
} // namespace
