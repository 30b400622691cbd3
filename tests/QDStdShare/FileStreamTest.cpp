// Tests of CQDFileStream: open modes, reads, writes, seeks and sizes, removal, and the errors
// with their path and code.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "QDFileStream.h"
#include "support/FamilyExceptionCapture.h"

namespace
{
// Gives each test a fresh folder of its own and small helpers that reach the disk through standard
// streams and stat. A test can so compare what CQDFileStream reports with a view of the file that
// doesn't come from CQDFileStream itself.
class FileStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qd_filestream_XXXXXX";
        // mkdtemp writes the generated name over the six X characters, so it needs this writable
        // array and not a string literal.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_strFolder = pattern;
    }
    void TearDown() override
    {
        // rmdir deletes only an empty folder, so a test that creates a file under a third name
        // must add that name here, or its folder stays behind. Removing a name that the test never
        // created just fails, and the result is ignored.
        for (const char* name : {"data", "other"})
            std::remove(Path(name).c_str());
        rmdir(m_strFolder.c_str());
    }
    std::string Path(const std::string& name) const { return m_strFolder + "/" + name; }
    void WriteFile(const std::string& name, const std::string& bytes) const
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // it, so the bytes can be read as soon as the helper returns. An existing file is
        // truncated.
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    // A missing file and an empty one both give "", so a test that must tell them apart asks
    // Exists as well.
    std::string ReadFile(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool Exists(const std::string& name) const
    {
        struct stat info;
        return stat(Path(name).c_str(), &info) == 0;
    }

    std::string m_strFolder;
};

// One stream operation for the closed-stream test. The stream is a parameter, so each call can run
// on a newly built object.
struct SClosedCase
{
    const char* szName;
    std::function<void(CQDFileStream&)> fnCall;
};

TEST_F(FileStreamTest, OperationsOnAClosedStreamReportTheNameAndCodeZero)
{
    char buffer[4];
    // The pointers and lengths are valid ones, so the closed state is the only reason for these
    // calls to fail. An invalid argument would bring in a different exception.
    const SClosedCase cases[] = {
        {"Read", [&](CQDFileStream& s) { s.Read(buffer, 4); }},
        {"Write", [](CQDFileStream& s) { s.Write("x", 1); }},
        {"Flush", [](CQDFileStream& s) { s.Flush(); }},
        {"Seek", [](CQDFileStream& s) { s.Seek(0); }},
        {"GetSize", [](CQDFileStream& s) { s.GetSize(); }},
    };
    // The empty path shows that an unset name is reported as it is. The path that doesn't exist
    // shows that no system error gets mixed in: the code stays 0 and doesn't become ENOENT.
    for (const char* path : {"", "/no/such/place"})
    {
        for (const SClosedCase& c : cases)
        {
            CQDFileStream stream;
            stream.SetPath(path);
            SPathError error = CatchPathError([&] { c.fnCall(stream); });
            EXPECT_EQ(error.strName, "EQDOpenException") << c.szName;
            EXPECT_EQ(error.strPath, path) << c.szName;
            EXPECT_EQ(error.nCode, 0) << c.szName;
        }
    }
    CQDFileStream stream;
    EXPECT_FALSE(stream.IsOpen());
    // Closing a stream that was never opened must do nothing, and an exception here would fail the
    // test.
    stream.Close();
    EXPECT_FALSE(stream.IsOpen());
}

TEST_F(FileStreamTest, InvalidModeClosesTheOpenFileFirst)
{
    WriteFile("data", "abc");
    // The other tests open with modes 0 to 4, so 5 and -1 lie just outside that range and 100 lies
    // far from it.
    for (int mode : {5, -1, 100})
    {
        CQDFileStream stream;
        stream.SetPath(Path("data").c_str());
        // The valid open comes first, because otherwise IsOpen would be false at the end whether
        // or not the refused call closed anything.
        stream.Open(0);
        TQDExceptionHolder ex = CatchFamily([&] { stream.Open(mode); });
        ASSERT_TRUE(ex) << mode;
        EXPECT_STREQ(ex->GetName().GetBuffer(), "EQDInvalidParamException") << mode;
        // GetFile is compared with the name of a source unit, not with the path of the data file.
        EXPECT_STREQ(ex->GetFile().GetBuffer(), "QDFileStream");
        EXPECT_FALSE(stream.IsOpen()) << mode;
    }
}

TEST_F(FileStreamTest, OpeningAMissingFileForReadingReportsPathAndErrno)
{
    CQDFileStream stream;
    stream.SetPath(Path("missing").c_str());
    // Modes 0 and 3 need an existing file, whereas 1 and 4 create one elsewhere in these tests.
    // Both passes use the same stream, so a failed open must leave it fit for another try.
    for (int mode : {0, 3})
    {
        SPathError error = CatchPathError([&] { stream.Open(mode); });
        EXPECT_EQ(error.strName, "EQDOpenException");
        EXPECT_EQ(error.strPath, Path("missing"));
        EXPECT_EQ(error.nCode, ENOENT);
        EXPECT_FALSE(stream.IsOpen());
    }
}

// Expected behaviour of one open mode. A null szReadFirst means that reading is refused, while ""
// means that reading is allowed but finds no bytes. A null szWrite skips the write.
struct SModeCase
{
    const char* szName;
    int nMode;
    const char* szReadFirst;   // what a read of 10 bytes returns right after opening
    const char* szWrite;       // then written
    const char* szFileAfter;
};

class FileStreamModes : public FileStreamTest, public ::testing::WithParamInterface<SModeCase>
{
};

// Each mode on an existing file holding "abc"; a read the mode forbids raises EQDIOException.
TEST_P(FileStreamModes, ActOnAnExistingFile)
{
    const SModeCase& c = GetParam();
    WriteFile("data", "abc");
    CQDFileStream stream;
    stream.SetPath(Path("data").c_str());
    stream.Open(c.nMode);
    // The buffer is zeroed and larger than the 10 bytes requested, so whatever was read ends in a
    // zero and can be compared as a string.
    char buffer[16] = {};
    if (c.szReadFirst != nullptr)
    {
        // Asking for more than the file holds is no error: mode 3 finds "abc" and returns 3, and
        // mode 4 has just emptied the file and returns 0.
        EXPECT_EQ(stream.Read(buffer, 10), static_cast<int>(std::string(c.szReadFirst).size()));
        EXPECT_EQ(std::string(buffer), c.szReadFirst);
    }
    else
    {
        SPathError error = CatchPathError([&] { stream.Read(buffer, 10); });
        EXPECT_EQ(error.strName, "EQDIOException");
        EXPECT_EQ(error.strPath, Path("data"));
        EXPECT_NE(error.nCode, 0);
    }
    if (c.szWrite != nullptr)
    {
        // Seek(3) places the write right behind "abc", so "d" gives "abcd". Mode 2 needs no seek
        // to reach the end, and in mode 4 the emptied file leaves the position at 0.
        if (c.nMode == 3)
            stream.Seek(3);
        stream.Write(c.szWrite, static_cast<int>(std::string(c.szWrite).size()));
    }
    stream.Close();
    EXPECT_EQ(ReadFile("data"), c.szFileAfter);
}

// The last argument turns szName into the suffix of the test name, so these names must be unique
// and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileStreamModes,
    ::testing::Values(SModeCase{"Read", 0, "abc", nullptr, "abc"},
                      SModeCase{"WriteTruncates", 1, nullptr, "xy", "xy"},
                      SModeCase{"AppendAtTheEnd", 2, nullptr, "de", "abcde"},
                      SModeCase{"ReadWriteKeeps", 3, "abc", "d", "abcd"},
                      SModeCase{"CreateReadWriteTruncates", 4, "", "z", "z"}),
    [](const ::testing::TestParamInfo<SModeCase>& info) { return std::string(info.param.szName); });

TEST_F(FileStreamTest, WriteModeCreatesAndTruncates)
{
    WriteFile("data", "old content");
    CQDFileStream stream;
    stream.SetPath(Path("data").c_str());
    stream.Open(1);
    // The size is read before any write, which shows that opening itself truncates the file.
    EXPECT_EQ(stream.GetSize(), 0);
    stream.Close();

    CQDFileStream created;
    created.SetPath(Path("other").c_str());
    created.Open(4);
    created.Write("0123456789", 10);
    // ReadFile opens the file separately while this stream is still open, so the ten bytes must
    // have left the stream's own buffering by then.
    created.Flush();
    EXPECT_EQ(created.GetSize(), 10);
    EXPECT_EQ(ReadFile("other"), "0123456789");
}

TEST_F(FileStreamTest, SeekReadAndEndOfFile)
{
    WriteFile("data", "0123456789");
    CQDFileStream stream;
    stream.SetPath(Path("data").c_str());
    stream.Open(0);
    stream.Seek(4);
    char buffer[100] = {};
    // Ten bytes less the four skipped leave six, so a request for 100 returns 6.
    EXPECT_EQ(stream.Read(buffer, 100), 6);
    EXPECT_EQ(std::string(buffer), "456789");
    // The end of the file is reported as 0 bytes and not as an exception, and asking again changes
    // nothing.
    EXPECT_EQ(stream.Read(buffer, 100), 0);
    EXPECT_EQ(stream.Read(buffer, 100), 0);
    // A seek after the end was reached must make reading possible again.
    stream.Seek(1);
    EXPECT_EQ(stream.Read(buffer, 2), 2);
    // The length is given because the buffer still holds the earlier bytes: it now reads "126789",
    // and only the first two are new.
    EXPECT_EQ(std::string(buffer, 2), "12");
}

TEST_F(FileStreamTest, GetSizeKeepsThePosition)
{
    WriteFile("data", "0123456789");
    CQDFileStream stream;
    stream.SetPath(Path("data").c_str());
    stream.Open(0);
    char buffer[8] = {};
    ASSERT_EQ(stream.Read(buffer, 3), 3);
    // Finding the size must not move the read position. Three bytes have been read, so the next
    // two have to be "34".
    EXPECT_EQ(stream.GetSize(), 10);
    EXPECT_EQ(stream.Read(buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "34");
}

TEST_F(FileStreamTest, WriteToAFileOpenedForReadingReportsAnIOError)
{
    WriteFile("data", "abc");
    CQDFileStream stream;
    stream.SetPath(Path("data").c_str());
    stream.Open(0);
    // Write and Flush share one capture because a buffered write may fail only when it is flushed.
    // The test accepts the error from either call.
    SPathError error = CatchPathError([&] {
        stream.Write("xyz", 3);
        stream.Flush();
    });
    EXPECT_EQ(error.strName, "EQDIOException");
    EXPECT_EQ(error.strPath, Path("data"));
    EXPECT_NE(error.nCode, 0);
    // An I/O error leaves the file open, unlike an invalid mode passed to Open.
    EXPECT_TRUE(stream.IsOpen());
    stream.Close();
    EXPECT_EQ(ReadFile("data"), "abc");
}

TEST_F(FileStreamTest, NegativeLengthsAreRefusedBeforeLibc)
{
    WriteFile("data", "abc");
    CQDFileStream stream;
    stream.SetPath(Path("data").c_str());
    // Mode 3 allows both reading and writing, so the refusals below come from the arguments and
    // not from the mode.
    stream.Open(3);
    char buffer[4];
    EXPECT_EQ(ThrownName([&] { stream.Read(buffer, -1); }), "EQDInvalidParamException");
    EXPECT_EQ(ThrownName([&] { stream.Write("x", -5); }), "EQDInvalidParamException");
    EXPECT_EQ(ThrownName([&] { stream.Read(nullptr, 2); }), "EQDInvalidParamException");
    // Zero is a valid length and reads nothing; only negative lengths, or a null buffer with a
    // positive length, are refused.
    EXPECT_EQ(stream.Read(buffer, 0), 0);
    stream.Close();
    EXPECT_EQ(ReadFile("data"), "abc");
}

TEST_F(FileStreamTest, RemoveClosesAndDeletesAndCanBeReopened)
{
    WriteFile("data", "abc");
    CQDFileStream stream;
    stream.SetPath(Path("data").c_str());
    stream.Open(0);
    stream.Remove();
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_FALSE(Exists("data"));
    // The path outlives the file. That is what lets the second Remove report it with ENOENT and
    // the later Open(1) create the file again without another SetPath.
    EXPECT_EQ(stream.GetPath(), Path("data").c_str());

    SPathError error = CatchPathError([&] { stream.Remove(); });
    EXPECT_EQ(error.strName, "EQDIOException");
    EXPECT_EQ(error.strPath, Path("data"));
    EXPECT_EQ(error.nCode, ENOENT);
    EXPECT_FALSE(stream.IsOpen());

    stream.Open(1);
    stream.Write("new", 3);
    stream.Close();
    EXPECT_EQ(ReadFile("data"), "new");
}

TEST_F(FileStreamTest, NamesAndPathAreOneText)
{
    CQDFileStream stream;
    EXPECT_EQ(stream.GetClassName(), "CQDFileStream");
    EXPECT_STREQ(stream.GetTypeName(), "File");
    EXPECT_EQ(stream.GetPath(), "");
    stream.SetPath("/a/b");
    EXPECT_EQ(stream.GetName(), "/a/b");
    stream.SetName("/c");
    EXPECT_EQ(stream.GetPath(), "/c");
    // A null name is taken as an empty text, and since both names share one text, the path is
    // cleared too.
    stream.SetName(nullptr);
    EXPECT_EQ(stream.GetPath(), "");
    stream.SetDataType("Image");
    EXPECT_EQ(stream.GetDataType(), "Image");
}

TEST_F(FileStreamTest, AssignmentCopiesTextsOnly)
{
    WriteFile("data", "abc");
    CQDFileStream source;
    source.SetPath(Path("other").c_str());
    source.SetDataType("Image");
    CQDFileStream target;
    target.SetPath(Path("data").c_str());
    target.Open(0);

    // The cast selects the assignment of the base class, so copying through IQDStream is tested
    // apart from the CQDFileStream assignment further down.
    static_cast<IQDStream&>(target) = source;
    EXPECT_EQ(target.GetPath(), Path("other").c_str());
    EXPECT_EQ(target.GetDataType(), "Image");
    EXPECT_TRUE(target.IsOpen());
    EXPECT_FALSE(source.IsOpen());
    char buffer[4] = {};
    // The path now says "other", a file that doesn't exist, yet the read still delivers "abc": the
    // open file stays with the target and isn't reopened under the new path.
    EXPECT_EQ(target.Read(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer), "abc");

    CQDFileStream closed;
    // The opposite direction: an open source hands over its path but not its open file.
    closed = target;
    EXPECT_FALSE(closed.IsOpen());
    EXPECT_EQ(closed.GetPath(), Path("other").c_str());
    EXPECT_TRUE(target.IsOpen());
}
} // namespace
