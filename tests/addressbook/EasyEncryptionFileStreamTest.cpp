// addressbook tests
// EasyEncryptionFileStreamTest: the "QDEE" file layout, reads from any position, split writes, refusals, the key tables.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../QDStdShare/support/FamilyExceptionCapture.h"
#include "../QDStdShare/support/FileTestSupport.h"
#include "QDEasyEncryptionFileStream.h"

namespace
{
// Writes small enciphered files with CQDEasyEncryptionFileStream and checks their bytes, the plain
// text read back and the errors raised. WriteFile sets path, key and parameters before Open, while
// ReadAll needs only the path, because the key number is stored in the file. Fixed parameters make
// two files of the same data equal except for one random byte. The key tables are shared by all
// streams, so the test that replaces them holds a CKeyTablesGuard.
const unsigned char kParams[5] = {0x11, 0x22, 0x33, 0x44, 0x55};

// Plain bytes 0, 1, 2, ... (mod 251, so no pattern lines up with the pairs).
std::string Plain(size_t nSize)
{
    std::string plain(nSize, '\0');
    for (size_t i = 0; i < nSize; ++i)
        plain[i] = static_cast<char>(i % 251);
    return plain;
}

// Writes the plain bytes in writes of the given lengths (0: none) with the key and parameters above.
void WriteFile(const std::string& path, const std::string& plain, const std::vector<size_t>& writes, int nKey = 3)
{
    CQDEasyEncryptionFileStream stream;
    stream.SetPath(path.c_str());
    stream.SetKeyIndex(nKey);
    stream.SetParams(kParams);
    stream.Open(QD_STREAM_MODE_WRITE);
    size_t nAt = 0;
    for (size_t nWrite : writes)
    {
        // Write refuses a length of 0, so such an entry is skipped; {0} therefore gives a file of
        // header and trailer only.
        if (nWrite > 0)
            stream.Write(plain.data() + nAt, static_cast<int>(nWrite));
        nAt += nWrite;
    }
    // The trailer is written on closing, so the file is complete only from here on.
    stream.Close();
}

// Everything the file holds, read in blocks of nBlock bytes.
std::string ReadAll(const std::string& path, int nBlock = 4096)
{
    CQDEasyEncryptionFileStream stream;
    stream.SetPath(path.c_str());
    stream.Open(QD_STREAM_MODE_READ);
    std::string plain;
    std::vector<char> block(static_cast<size_t>(nBlock));
    // A read at the end returns 0, which ends the loop. nBlock has to be above 0, since Read
    // refuses an empty request.
    for (int n = stream.Read(block.data(), nBlock); n > 0; n = stream.Read(block.data(), nBlock))
        plain.append(block.data(), static_cast<size_t>(n));
    return plain;
}

// Plain char may be signed, and 0xFC would then compare as -4; the cast avoids that. at() throws
// for an offset past the end.
unsigned char At(const std::string& bytes, size_t nOffset) { return static_cast<unsigned char>(bytes.at(nOffset)); }

// Restores the tables in use at construction when it goes.
class CKeyTablesGuard
{
public:
    // Keeps a copy, so the tables can be put back even when a failed ASSERT leaves the test early.
    CKeyTablesGuard() : m_Tables(CQDEasyEncryptionFileStream::GetKeyTables()) {}
    ~CKeyTablesGuard() { CQDEasyEncryptionFileStream::SetKeyTables(m_Tables); }
    const QDEE_KEY_TABLES& Tables() const { return m_Tables; }

private:
    QDEE_KEY_TABLES m_Tables;
};
} // namespace

TEST(EasyEncryptionFileStreamTest, WritesHeaderPairsAndTrailer)
{
    CScopedTempFolder folder;
    const std::string path = folder.Join("data.qdee");
    // Covers an empty file, odd and even lengths, and lengths past 1024.
    for (size_t nSize : {size_t(0), size_t(1), size_t(5), size_t(6), size_t(1025), size_t(3001)})
    {
        SCOPED_TRACE(nSize);
        const std::string plain = Plain(nSize);
        WriteFile(path, plain, {nSize});
        const std::string file = ReadFileText(path);
        // Ten bytes of header and two of trailer surround the data, which is filled up to whole
        // pairs: 5 plain bytes give 12 + 5 + 1 = 18, and 6 give 18 too.
        ASSERT_EQ(file.size(), 12 + nSize + nSize % 2);
        EXPECT_EQ(file.substr(0, 5), "QDEE1");
        EXPECT_EQ(At(file, 5), 0x11);
        EXPECT_EQ(At(file, 6), 0x22);
        // The key number is stored with its bits inverted: key 3 becomes 0xFC.
        EXPECT_EQ(At(file, 7), 0xFC);
        EXPECT_EQ(At(file, 8), 0x33);
        EXPECT_EQ(At(file, 9), 0x44);
        // The mark tells the 5-byte file from the 6-byte one: an odd mark says that the last pair
        // holds only one real byte. Its value is otherwise random between 11 and 110.
        const unsigned char mark = At(file, file.size() - 2);
        EXPECT_EQ(mark % 2, nSize % 2);
        EXPECT_GE(mark, 11);
        EXPECT_LE(mark, 110);
        EXPECT_EQ(At(file, file.size() - 1), 0x55);
        // Two empty strings would be equal, so the comparison starts where there is enough data to
        // differ.
        if (nSize > 1)
        {
            EXPECT_NE(file.substr(10, nSize), plain);
        }

        CQDEasyEncryptionFileStream stream;
        stream.SetPath(path.c_str());
        stream.Open(QD_STREAM_MODE_READ);
        // The size is that of the plain data, 5 for a file of 18 bytes.
        EXPECT_EQ(stream.GetSize(), static_cast<int>(nSize));
        EXPECT_EQ(stream.GetKeyIndexInUse(), 3);
        stream.Close();
        EXPECT_EQ(ReadAll(path), plain);
        // With blocks of 3 every second read starts in the middle of a pair.
        EXPECT_EQ(ReadAll(path, 3), plain);
    }
}

TEST(EasyEncryptionFileStreamTest, ReadsAnyRangeFromAnyPosition)
{
    CScopedTempFolder folder;
    const std::string path = folder.Join("data.qdee");
    // Six bytes end on a whole pair; seven leave a filler byte that no read may return.
    for (size_t nSize : {size_t(6), size_t(7)})
    {
        const std::string plain = Plain(nSize);
        WriteFile(path, plain, {nSize});
        CQDEasyEncryptionFileStream stream;
        stream.SetPath(path.c_str());
        stream.Open(QD_STREAM_MODE_READ);
        // The end itself is a valid position, from which a read returns 0 bytes.
        for (int nPos = 0; nPos <= static_cast<int>(nSize); ++nPos)
        {
            for (int nLength = 1; nLength <= static_cast<int>(nSize) + 1; ++nLength)
            {
                SCOPED_TRACE(testing::Message() << nSize << " bytes, " << nLength << " from " << nPos);
                stream.Seek(nPos);
                char buffer[16] = {};
                const int nRead = stream.Read(buffer, nLength);
                // substr cuts at the end just as Read should: with 7 bytes, 4 from position 5 give
                // 2. At the very end it returns an empty string and does not throw.
                const std::string want = plain.substr(static_cast<size_t>(nPos), static_cast<size_t>(nLength));
                EXPECT_EQ(std::string(buffer, static_cast<size_t>(nRead)), want);
                // The next read goes on from there.
                char next = 0;
                const int nNext = stream.Read(&next, 1);
                // With 7 bytes, reading 1 from position 5 puts the next read at 6, which still has
                // a byte; reading 4 from there ends at 7, so the next read gets none.
                const size_t nAfter = static_cast<size_t>(nPos) + want.size();
                EXPECT_EQ(nNext, nAfter < nSize ? 1 : 0);
                if (nNext == 1)
                {
                    EXPECT_EQ(next, plain[nAfter]);
                }
            }
        }
    }
}

TEST(EasyEncryptionFileStreamTest, AnySequenceOfWritesGivesTheFileOfOneWrite)
{
    CScopedTempFolder folder;
    const std::string whole = folder.Join("whole.qdee");
    const std::string split = folder.Join("split.qdee");
    struct SCase
    {
        const char* szName;
        std::vector<size_t> writes;
    };
    // The third case puts its boundaries around multiples of 1024: the writes end at 1023, 1026,
    // 2047, 2048 and 2050. Odd lengths leave half a pair waiting for the next write, and the last
    // case leaves one waiting at the close.
    const SCase cases[] = {
        {"3, 1 and 2 bytes", {3, 1, 2}},
        {"single bytes", std::vector<size_t>(6, 1)},
        {"odd writes across a chunk", {1023, 3, 1021, 1, 2}},
        {"an odd end", {2, 2, 1}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        size_t nSize = 0;
        for (size_t nWrite : c.writes)
            nSize += nWrite;
        const std::string plain = Plain(nSize);
        WriteFile(whole, plain, {nSize});
        WriteFile(split, plain, c.writes);
        std::string one = ReadFileText(whole);
        std::string many = ReadFileText(split);
        ASSERT_EQ(one.size(), many.size());
        // The parity mark is random within its parity.
        EXPECT_EQ(At(one, one.size() - 2) % 2, At(many, many.size() - 2) % 2);
        // Blanked in both copies, so the comparison still covers the header, every pair and the
        // last byte.
        one[one.size() - 2] = many[many.size() - 2] = 0;
        EXPECT_EQ(one, many);
        EXPECT_EQ(ReadAll(split), plain);
    }
}

TEST(EasyEncryptionFileStreamTest, TheKeyIsTheOneAskedForOrARandomOne)
{
    CScopedTempFolder folder;
    const std::string path = folder.Join("data.qdee");
    CQDEasyEncryptionFileStream stream;
    // -1 stands for no key: none asked for, and none in use before the first Open.
    EXPECT_EQ(stream.GetKeyIndex(), -1);
    EXPECT_EQ(stream.GetKeyIndexInUse(), -1);
    stream.SetPath(path.c_str());
    for (int i = 0; i < 20; ++i)
    {
        // SetKeyIndex was never called successfully, so each Open picks a key from 0 to 7 itself.
        // The stream is reused and starts the file anew each round.
        stream.Open(QD_STREAM_MODE_WRITE);
        const int nKey = stream.GetKeyIndexInUse();
        ASSERT_GE(nKey, 0);
        ASSERT_LE(nKey, 7);
        stream.Write("ab", 2);
        stream.Close();
        // The inversion works on an int, so the cast cuts it to the one byte stored: key 7 gives
        // 0xF8.
        EXPECT_EQ(At(ReadFileText(path), 7), static_cast<unsigned char>(~nKey));
        EXPECT_EQ(ReadAll(path), "ab");
    }
    // These are the nearest values outside -1 to 7, and a refused one must leave the setting at
    // -1.
    for (int nBad : {-2, 8})
        EXPECT_EQ(ThrownName([&] { stream.SetKeyIndex(nBad); }), "EQDInvalidParamException");
    EXPECT_EQ(stream.GetKeyIndex(), -1);
}

TEST(EasyEncryptionFileStreamTest, RefusesMalformedFiles)
{
    CScopedTempFolder folder;
    const std::string path = folder.Join("data.qdee");
    // The smallest valid file has 12 bytes, with the parity mark at offset 10. Each malformed file
    // but the first differs from it by one byte, changed or cut off.
    WriteFile(path, "", {0});
    const std::string empty = ReadFileText(path);
    const auto with = [&](size_t nOffset, char byte) {
        std::string file = empty;
        file[nOffset] = byte;
        return file;
    };
    struct SCase
    {
        const char* szName;
        std::string file;
    };
    // Keys 0 to 7 are stored as 0xFF down to 0xF8, so 0xF7 would mean key 8. The mark 0x0B is 11,
    // a value within the range, but odd: it announces a half-filled pair where there is none.
    const SCase cases[] = {
        {"no bytes", ""},
        {"11 bytes", empty.substr(0, 11)},
        {"another magic", with(3, 'F')},
        {"version 2", with(4, '2')},
        {"version 0x01", with(4, '\x01')},
        {"a key byte below 0xF8", with(7, '\xF7')},
        {"an odd mark without data", with(10, '\x0B')},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        ASSERT_TRUE(WriteFileText(path, c.file));
        CQDEasyEncryptionFileStream stream;
        stream.SetPath(path.c_str());
        const SPathError error = CatchPathError([&] { stream.Open(QD_STREAM_MODE_READ); });
        EXPECT_EQ(error.strName, "EQDIOException");
        // The error names the stream type in place of the file's path, and the code is 0.
        EXPECT_EQ(error.strPath, "QDEEFile");
        EXPECT_EQ(error.nCode, 0);
        // A refused Open must not leave the file open.
        EXPECT_FALSE(stream.IsOpen());
    }
    // The unchanged file opens.
    ASSERT_TRUE(WriteFileText(path, empty));
    EXPECT_EQ(ReadAll(path), "");
}

TEST(EasyEncryptionFileStreamTest, RefusesWhatTheStateDoesNotAllow)
{
    CScopedTempFolder folder;
    const std::string path = folder.Join("data.qdee");
    WriteFile(path, "abcdef", {6});
    // Three streams, one for each state, serve all cases. The calls hold them by reference, so a
    // refusal that moved a position or closed a file would show in the checks after the loop.
    CQDEasyEncryptionFileStream reading;
    reading.SetPath(path.c_str());
    reading.Open(QD_STREAM_MODE_READ);
    CQDEasyEncryptionFileStream writing;
    writing.SetPath(folder.Join("other.qdee").c_str());
    writing.Open(QD_STREAM_MODE_WRITE);
    CQDEasyEncryptionFileStream closed;
    closed.SetPath(path.c_str());
    char buffer[8];
    struct SCase
    {
        const char* szName;
        std::function<void()> call;
        const char* szException;
    };
    // The file has 6 bytes, so 7 is the first position refused; 6 is allowed, as the check after
    // the loop shows.
    const SCase cases[] = {
        {"a seek past the end", [&] { reading.Seek(7); }, "EQDIOException"},
        {"a negative seek", [&] { reading.Seek(-1); }, "EQDIOException"},
        {"a write while reading", [&] { reading.Write("x", 1); }, "EQDIOException"},
        {"a seek while writing", [&] { writing.Seek(0); }, "EQDIOException"},
        {"a read while writing", [&] { writing.Read(buffer, 1); }, "EQDIOException"},
        {"a read while closed", [&] { closed.Read(buffer, 1); }, "EQDIOException"},
        {"a write while closed", [&] { closed.Write("x", 1); }, "EQDIOException"},
        {"a read without buffer", [&] { reading.Read(nullptr, 1); }, "EQDInvalidParamException"},
        {"a read of nothing", [&] { reading.Read(buffer, 0); }, "EQDInvalidParamException"},
        {"a write of nothing", [&] { writing.Write("x", 0); }, "EQDInvalidParamException"},
        {"another open mode", [&] { closed.Open(QD_STREAM_MODE_APPEND); }, "EQDOpenException"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        const SPathError error = CatchPathError(c.call);
        EXPECT_EQ(error.strName, c.szException);
        // Path and code are checked for the I/O and open errors only.
        if (error.strName != "EQDInvalidParamException")
        {
            EXPECT_EQ(error.strPath, "QDEEFile");
            EXPECT_EQ(error.nCode, 0);
        }
    }
    // The refusals changed nothing.
    reading.Seek(6);
    EXPECT_EQ(reading.Read(buffer, 8), 0);
    reading.Seek(2);
    // Eight bytes are asked for, but from position 2 only four are left.
    EXPECT_EQ(reading.Read(buffer, 8), 4);
    EXPECT_EQ(std::string(buffer, 4), "cdef");
    writing.Write("gh", 2);
    writing.Close();
    // The file holds only the two bytes of the accepted write, nothing from the refused ones.
    EXPECT_EQ(ReadAll(folder.Join("other.qdee")), "gh");
    EXPECT_EQ(std::string(reading.GetTypeName()), "QDEEFile");
    EXPECT_EQ(std::string(reading.GetClassName().GetBuffer()), "CQDEasyEncryptionFileStream");
}

TEST(EasyEncryptionFileStreamTest, ClosingWritesTheTrailerAndRemoveDeletes)
{
    CScopedTempFolder folder;
    const std::string path = folder.Join("data.qdee");
    {
        CQDEasyEncryptionFileStream stream;
        stream.SetPath(path.c_str());
        stream.Open(QD_STREAM_MODE_WRITE);
        stream.Write("abc", 3);
        // While writing, the size counts the plain bytes handed in, without header or filler.
        EXPECT_EQ(stream.GetSize(), 3);
        // Open closes the file first, so the trailer is there when it is read.
        stream.Open(QD_STREAM_MODE_READ);
        char buffer[4];
        EXPECT_EQ(stream.Read(buffer, 4), 3);
        EXPECT_EQ(std::string(buffer, 3), "abc");
        // Opening for writing discards the earlier content: "abc" does not come back.
        stream.Open(QD_STREAM_MODE_WRITE);
        stream.Write("xyz", 3);
    }
    // The destructor wrote the trailer.
    EXPECT_EQ(ReadAll(path), "xyz");

    CQDEasyEncryptionFileStream stream;
    stream.SetPath(path.c_str());
    stream.Open(QD_STREAM_MODE_READ);
    // Removes the file while the stream still has it open; the stream ends up closed, with size 0.
    stream.Remove();
    EXPECT_FALSE(PathExists(path));
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(stream.GetSize(), 0);
    // A second call finds no file and must not throw.
    stream.Remove();
}

TEST(EasyEncryptionFileStreamTest, TheBuiltInTablesReadTheCheckedInFile)
{
    const std::string fixture = std::string(QD_TEST_SOURCE_DIR) + "/tests/addressbook/data/builtin_key5.qdee";
    const std::string want = "Quindara Config\r\nQDEE fixture, key 5, odd length.\r\n";
    // Has to exist before the first SetKeyTables, since it keeps the tables in use at that moment.
    CKeyTablesGuard guard;
    EXPECT_EQ(ReadAll(fixture), want);
    CQDEasyEncryptionFileStream stream;
    stream.SetPath(fixture.c_str());
    stream.Open(QD_STREAM_MODE_READ);
    EXPECT_EQ(stream.GetKeyIndexInUse(), 5);
    stream.Close();

    struct SCase
    {
        const char* szName;
        std::function<void(QDEE_KEY_TABLES&)> spoil;
    };
    // Each function spoils a single table of a fresh copy. The first five change a length; the
    // last keeps the length and puts in a rotation of 16, so values are checked too.
    const SCase incomplete[] = {
        {"a short constant", [](QDEE_KEY_TABLES& t) { t.strConstant.pop_back(); }},
        {"a long selector table", [](QDEE_KEY_TABLES& t) { t.strSelectors += 'x'; }},
        {"a short substitution table", [](QDEE_KEY_TABLES& t) { t.strSubstitution.resize(255); }},
        {"a short index table", [](QDEE_KEY_TABLES& t) { t.strIndex.clear(); }},
        {"a short rotation table", [](QDEE_KEY_TABLES& t) { t.strRotation.resize(15); }},
        {"a rotation of 16", [](QDEE_KEY_TABLES& t) { t.strRotation[3] = 16; }},
    };
    for (const SCase& c : incomplete)
    {
        SCOPED_TRACE(c.szName);
        QDEE_KEY_TABLES tables = guard.Tables();
        c.spoil(tables);
        EXPECT_FALSE(CQDEasyEncryptionFileStream::SetKeyTables(tables));
        // Refused tables must not be taken over even in part: the file still reads with the old
        // ones.
        EXPECT_EQ(ReadAll(fixture), want);
    }

    // Other tables read other bytes out of the same file, and write files that read back.
    QDEE_KEY_TABLES other = guard.Tables();
    // The XOR keeps the table's length and maps different entries to different values, so the set
    // is still accepted.
    for (char& c : other.strSubstitution)
        c = static_cast<char>(c ^ 0x5A);
    ASSERT_TRUE(CQDEasyEncryptionFileStream::SetKeyTables(other));
    EXPECT_EQ(CQDEasyEncryptionFileStream::GetKeyTables().strSubstitution, other.strSubstitution);
    const std::string read = ReadAll(fixture);
    // The length follows from the file size and the parity mark, not from the tables, so only the
    // content changes.
    EXPECT_EQ(read.size(), want.size());
    EXPECT_NE(read, want);
    CScopedTempFolder folder;
    WriteFile(folder.Join("other.qdee"), want, {want.size()}, 5);
    EXPECT_EQ(ReadAll(folder.Join("other.qdee")), want);

    // Put back here and not left to the guard, so that the last check can read the fixture with
    // the built-in tables again.
    ASSERT_TRUE(CQDEasyEncryptionFileStream::SetKeyTables(guard.Tables()));
    EXPECT_EQ(ReadAll(fixture), want);
}
