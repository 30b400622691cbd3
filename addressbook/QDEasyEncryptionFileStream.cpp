// addressbook - address-book exchange
// QDEasyEncryptionFileStream: the "QDEE" file format over the base file stream.
#include "QDEasyEncryptionFileStream.h"

#include <algorithm>
#include <cstring>

#include "QDException.h"
#include "QDRandom.h"
#include "QDThreadLock.h"

namespace
{
// Plain bytes go to disk as enciphered 16-bit pairs between a 10-byte header and a 2-byte trailer,
// while callers see only plain positions and lengths. Opening settles a key index, read from the
// header or taken from the setting or a random number, and keeps a copy of that record's cipher
// bytes and rotation until the next open. Reads and writes then pass through TransformPairs, the
// pair that holds plain position p standing at file offset 10 + (p & ~1). A write holds back an
// odd last byte, so Close must run to write it and the trailer, from which a reader works out the
// plain length. The key tables and the records built from them are shared by the process under one
// lock.
constexpr const char* kModule = "QDStd";
constexpr const char* kFile = "QDEasyEncryptionFileStream";
constexpr const char* kTypeName = "QDEEFile";

// The file: a header of 10 bytes, the enciphered pairs, a trailer of 2 bytes.
constexpr int kHeaderSize = 10;
constexpr int kTrailerSize = 2;
constexpr unsigned char kMagic[4] = {'Q', 'D', 'E', 'E'};
constexpr unsigned char kVersion = '1';
constexpr int kVersionOffset = 4;
constexpr int kKeyOffset = 7;
// The complement of key 7, the lowest that a key byte may hold.
constexpr unsigned char kLowestKeyByte = 0xF8;
// Tied to kLowestKeyByte: ReadHeader's test against that byte is what keeps an index read from a
// file inside the record array, so the two must change together.
constexpr int kKeyCount = 8;
// Three constant bytes, then three looked up through the tables; KeyOf takes the cipher's values
// from bytes 4 and 5.
constexpr int kKeyRecordSize = 6;
// The parity mark is 12 + 2 * (random modulo 50), less one for an odd length.
constexpr int kParityBase = 12;
constexpr int kParitySpan = 50;
// Bytes enciphered or read from the file at a time.
constexpr int kChunk = 1024;

constexpr size_t kConstantSize = 3;
constexpr size_t kSelectorsSize = 6;
constexpr size_t kSubstitutionSize = 256;
constexpr size_t kIndexSize = 64;
constexpr size_t kRotationSize = 16;
constexpr unsigned char kMaxRotation = 15;

// This program's own tables.
const char kBuiltInConstant[] = "\x51\x44\x45";
const char kBuiltInSelectors[] = "\x05\x07\x13\x0B\x2A\x0D";
const char kBuiltInSubstitution[] =
    "\xA5\x96\x07\xBC\xB4\x22\x08\x88\x04\xD6\x7C\x5E\xC4\x20\x16\xC0"
    "\x9D\xA9\x55\x51\xBD\x53\x0D\x3A\xDE\xD4\x3B\x49\xD3\x2B\xF0\x95"
    "\x60\x47\xE7\x83\x63\x9F\x02\x0A\xEB\x7E\xF1\xAD\xD7\x4F\x01\xE8"
    "\xCD\x5A\xE5\x4B\x0C\xC5\x70\x97\x21\x72\xFF\x39\xAA\xE4\x80\xB9"
    "\xAC\x99\x23\xB2\x5C\xD0\xE3\xC9\x98\x43\x35\xCE\x7D\x77\x19\x9C"
    "\xF3\xB1\x52\x6D\xBB\xB7\xF9\xA3\xF2\x9A\x2D\xF6\x17\x5D\xF8\x03"
    "\x91\x27\x0F\xE0\x78\x2E\x87\x4A\xFB\x1D\x7B\x1C\xC1\x7F\x42\xDF"
    "\x64\xA0\xDB\xD2\x24\xD8\x00\x6E\x41\x68\xEA\xC2\x6B\x8A\xB5\x6A"
    "\x13\x38\x69\xAF\x8E\x1F\xEC\xBE\xAE\x8B\x30\x09\x85\x32\x50\x9E"
    "\xCF\x92\xE1\x4D\xD5\x8C\x2F\x82\xED\x75\xFC\xCA\x40\x46\x37\x10"
    "\xFD\x74\x0B\x3F\x4C\x1B\x44\xB3\x8F\xBA\x3C\x33\x6F\xF4\x90\xD9"
    "\xAB\xF5\xDD\xD1\x2C\xEE\x73\x54\x86\x0E\x06\x59\xC6\x12\xC8\x3E"
    "\x7A\x5F\xCC\xBF\x9B\xA7\xB0\x4E\x14\x84\x94\x71\x67\xC3\xE9\xA8"
    "\x45\xDC\x93\x62\x1A\xE6\xA6\xF7\xC7\x79\x29\xCB\xDA\x36\x18\x57"
    "\x58\x89\x28\x65\x8D\xA2\x11\xEF\xFA\xE2\x56\xFE\x25\x34\xA1\xB6"
    "\x05\x31\x48\x15\x1E\x81\x66\x61\xA4\x6C\x76\x2A\x26\x5B\xB8\x3D";
const char kBuiltInIndex[] =
    "\x21\x6A\x8D\x9A\x82\x6E\x78\xE0\x80\x3D\xFB\x2D\xE3\x0C\xE4\x11"
    "\xE9\x37\xBF\xF6\x7C\x1B\x2B\xFF\xAE\x61\xE8\xE4\xD3\xB5\xEA\xC7"
    "\x13\x08\x05\xD2\x99\x59\x21\x18\x1A\x8F\xC0\xCA\xAC\xB6\xD6\xA7"
    "\xFF\xC0\x90\x10\x2F\xF3\xD5\x20\xBA\x70\xC0\xF7\x67\x2A\xED\x64";
const char kBuiltInRotation[] = "\x0D\x0F\x03\x0D\x05\x03\x06\x05\x09\x05\x0F\x0D\x03\x01\x0B\x0A";

// The length is passed in because a table may contain zero bytes, at which a plain C string
// conversion would stop.
std::string TableOf(const char* szBytes, size_t nSize) { return std::string(szBytes, nSize); }

// The tables, the key records built from them, and the lock that guards both.
struct SKeyTable
{
    QDEE_KEY_TABLES tables{TableOf(kBuiltInConstant, kConstantSize), TableOf(kBuiltInSelectors, kSelectorsSize),
                           TableOf(kBuiltInSubstitution, kSubstitutionSize), TableOf(kBuiltInIndex, kIndexSize),
                           TableOf(kBuiltInRotation, kRotationSize)};
    // Cleared when the tables are replaced, so that the next BuildKeyRecords computes the records
    // again.
    bool bBuilt = false;
    unsigned char records[kKeyCount][kKeyRecordSize] = {};
    CQDThreadSync sync;
};

// A local static is built on first use, under the language's own guard against two threads, so a
// stream constructed during static initialisation also finds its tables ready.
SKeyTable& KeyTable()
{
    static SKeyTable s_table;
    return s_table;
}

// Fills the key records from the tables when they are not built; the table's lock is held.
void BuildKeyRecords(SKeyTable& table)
{
    if (table.bBuilt)
        return;
    const QDEE_KEY_TABLES& t = table.tables;
    for (int k = 0; k < kKeyCount; ++k)
    {
        unsigned char* pRecord = table.records[k];
        std::memcpy(pRecord, t.strConstant.data(), kConstantSize);
        for (size_t j = 0; j < 3; ++j)
        {
            // The casts matter where char is signed: a byte of 0x80 or more would become a
            // negative subscript. As an example, the pair (5, 7) in record 2 picks index entry (5
            // + 7 * 2) % 64 = 19, whose value then picks the substitution byte.
            const int a = static_cast<unsigned char>(t.strSelectors[2 * j]);
            const int b = static_cast<unsigned char>(t.strSelectors[2 * j + 1]);
            const auto nIndex = static_cast<unsigned char>(t.strIndex[static_cast<size_t>((a + b * k) % 64)]);
            pRecord[kConstantSize + j] = static_cast<unsigned char>(t.strSubstitution[nIndex]);
        }
    }
    table.bBuilt = true;
}

// BuildKeyRecords and KeyOf subscript the tables without checks and rely on these lengths: an
// index entry can be any byte value, hence 256 substitution bytes, and four bits choose among 16
// rotations.
bool IsComplete(const QDEE_KEY_TABLES& t)
{
    return t.strConstant.size() == kConstantSize && t.strSelectors.size() == kSelectorsSize &&
           t.strSubstitution.size() == kSubstitutionSize && t.strIndex.size() == kIndexSize &&
           t.strRotation.size() == kRotationSize &&
           std::all_of(t.strRotation.begin(), t.strRotation.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= kMaxRotation; });
}

// Takes the caller's line number, so that the exception points at the failed check and not at this
// helper. The exception is thrown as a pointer.
[[noreturn]] void ThrowState(int nLine) { throw new EQDIOException(kModule, kFile, nLine, kTypeName, 0); }

// The mask keeps the opposite shift within 0 to 15; for r = 0 both shifts are 0 and the word comes
// back unchanged. With r = 4, 0x1234 becomes 0x2341.
uint16_t RotateLeft(uint16_t w, int r) { return static_cast<uint16_t>((w << r) | (w >> ((16 - r) & 15))); }
uint16_t RotateRight(uint16_t w, int r) { return static_cast<uint16_t>((w >> r) | (w << ((16 - r) & 15))); }

// The byte-pair cipher over nLength input bytes; *pOutLength holds the output's room and receives
// the output length (the input's, one more when enciphering an odd length). False for missing or
// empty input, an odd input to decipher, no output buffer (the length needed is still stored) or
// too little room.
bool TransformPairs(bool bEncrypt, const unsigned char* pIn, int nLength, unsigned char* pOut, int* pOutLength,
                    unsigned char k1, unsigned char k2, int nRotation)
{
    if (pOutLength == nullptr || pIn == nullptr || nLength <= 0 || (!bEncrypt && nLength % 2 != 0))
        return false;
    const int nNeeded = nLength + (bEncrypt ? nLength % 2 : 0);
    if (pOut == nullptr)
    {
        *pOutLength = nNeeded;
        return false;
    }
    if (*pOutLength < nNeeded)
        return false;
    for (int i = 0; i < nLength; i += 2)
    {
        // Can be true only when enciphering, since an odd input to decipher was refused above.
        const bool bLast = i + 1 == nLength;
        uint16_t word = 0;
        // With k1 = 0x10, k2 = 0x20 and rotation 4, the plain bytes 41 42 become 51 62 after the
        // XOR and 16 25 after the rotation. A missing second byte enters the word as 0 without the
        // XOR, so it deciphers to k2 and not to 0; readers leave it out by the plain length.
        if (bEncrypt)
            word = RotateLeft(static_cast<uint16_t>(((pIn[i] ^ k1) << 8) | (bLast ? 0 : (pIn[i + 1] ^ k2))), nRotation);
        else
            word = RotateRight(static_cast<uint16_t>((pIn[i] << 8) | pIn[i + 1]), nRotation);
        pOut[i] = static_cast<unsigned char>(word >> 8);
        pOut[i + 1] = static_cast<unsigned char>(word & 0xFF);
        // The key bytes come off after the rotation is undone, the reverse of the enciphering
        // order.
        if (!bEncrypt)
        {
            pOut[i] ^= k1;
            pOut[i + 1] ^= k2;
        }
    }
    *pOutLength = nNeeded;
    return true;
}
} // namespace

CQDEasyEncryptionFileStream::CQDEasyEncryptionFileStream()
    : m_bWriting(0), m_nKeyIndex(-1), m_nKeyInUse(-1), m_nPos(0), m_nSize(0), m_Params{}, m_bHeld(false), m_Held(0)
{
    // KeyOf also builds the records when needed, so no later step depends on this call.
    SKeyTable& table = KeyTable();
    CQDThreadLock lock(&table.sync);
    lock.Lock();
    BuildKeyRecords(table);
}

CQDEasyEncryptionFileStream::~CQDEasyEncryptionFileStream()
{
    // Errors end here, so a caller who must know that the last byte and the trailer reached the
    // file has to call Close itself. Virtual calls made from a destructor stop at this class:
    // overrides in a derived class do not run.
    QD_SILENT_BEGIN
    Close();
    QD_SILENT_END
}

bool CQDEasyEncryptionFileStream::SetKeyTables(const QDEE_KEY_TABLES& tables)
{
    if (!IsComplete(tables))
        return false;
    SKeyTable& table = KeyTable();
    CQDThreadLock lock(&table.sync);
    lock.Lock();
    // The new tables and their records are put in place under one hold of the lock, so KeyOf
    // cannot pair old key bytes with a new rotation table.
    table.tables = tables;
    table.bBuilt = false;
    BuildKeyRecords(table);
    return true;
}

QDEE_KEY_TABLES CQDEasyEncryptionFileStream::GetKeyTables()
{
    SKeyTable& table = KeyTable();
    CQDThreadLock lock(&table.sync);
    lock.Lock();
    // The copy is made before the lock is released.
    return table.tables;
}

// The index must be 0 to 7 and is not checked here. Bytes and rotation are fetched together under
// the lock, so both belong to the same set of tables.
CQDEasyEncryptionFileStream::SKey CQDEasyEncryptionFileStream::KeyOf(int nKeyIndex)
{
    SKeyTable& table = KeyTable();
    CQDThreadLock lock(&table.sync);
    lock.Lock();
    BuildKeyRecords(table);
    SKey key;
    key.k1 = table.records[nKeyIndex][4];
    key.k2 = table.records[nKeyIndex][5];
    // Key byte 5 serves twice, as k2 and as the rotation selector: 0x2B, for example, picks entry
    // 11.
    key.nRotation = static_cast<unsigned char>(table.tables.strRotation[key.k2 & 0x0F]);
    return key;
}

CQDString CQDEasyEncryptionFileStream::GetClassName() const { return CQDString("CQDEasyEncryptionFileStream"); }

const char* CQDEasyEncryptionFileStream::GetTypeName() const { return kTypeName; }

void CQDEasyEncryptionFileStream::Open(int mode)
{
    // The old file is closed before the mode is looked at, so a bad mode also ends the current
    // file, with its trailer if it was being written.
    QD_WRAP_BEGIN
    Close();
    if (mode == QD_STREAM_MODE_READ)
        OpenRead();
    else if (mode == QD_STREAM_MODE_WRITE)
        OpenWrite();
    else
        QD_THROW_ARGS(EQDOpenException, kModule, kFile, kTypeName, 0);
    QD_WRAP_END(kModule, kFile)
}

void CQDEasyEncryptionFileStream::OpenRead()
{
    QD_WRAP_BEGIN
    Reset();
    CQDFileStream::Open(QD_STREAM_MODE_READ);
    try
    {
        // The smallest valid file has 12 bytes, header and trailer around empty data.
        if (CQDFileStream::GetSize() <= kHeaderSize + 1)
            ThrowState(__LINE__);
        ReadHeader();
        ReadTrailer();
        // Needs the index that ReadHeader has stored.
        m_Key = KeyOf(m_nKeyInUse);
    }
    catch (...)
    {
        // A file that fails a check is closed again before the exception goes on, so the caller
        // never holds a half-opened stream.
        CQDFileStream::Close();
        Reset();
        throw;
    }
    m_bWriting = 0;
    QD_WRAP_END(kModule, kFile)
}

void CQDEasyEncryptionFileStream::OpenWrite()
{
    // Remove also resets position, size and the held byte, so the new file starts from a clean
    // count.
    QD_WRAP_BEGIN
    Remove();
    CQDFileStream::Open(QD_STREAM_MODE_WRITE);
    // The choice goes into m_nKeyInUse and leaves m_nKeyIndex at -1, so the next file draws again.
    m_nKeyInUse = m_nKeyIndex >= 0 ? m_nKeyIndex : CQDRandom::GetRandom() % kKeyCount;
    m_Key = KeyOf(m_nKeyInUse);
    WriteHeader();
    // Set only after the header is written: if that fails, a later Close does not add a trailer.
    m_bWriting = 1;
    QD_WRAP_END(kModule, kFile)
}

void CQDEasyEncryptionFileStream::ReadHeader()
{
    QD_WRAP_BEGIN
    unsigned char header[kHeaderSize];
    CQDFileStream::Seek(0);
    if (CQDFileStream::Read(header, kHeaderSize) != kHeaderSize)
        ThrowState(__LINE__);
    // The parameter bytes at 5, 6, 8 and 9 are neither tested nor kept.
    if (std::memcmp(header, kMagic, sizeof(kMagic)) != 0 || header[kVersionOffset] != kVersion ||
        header[kKeyOffset] < kLowestKeyByte)
        ThrowState(__LINE__);
    // The complement is taken as an int, and the cast cuts it back to one byte: 0xFD gives 2.
    m_nKeyInUse = static_cast<unsigned char>(~header[kKeyOffset]);
    CQDFileStream::Seek(kHeaderSize + (m_nPos & ~1));
    QD_WRAP_END(kModule, kFile)
}

void CQDEasyEncryptionFileStream::ReadTrailer()
{
    QD_WRAP_BEGIN
    unsigned char trailer[kTrailerSize];
    const int nFileSize = CQDFileStream::GetSize();
    CQDFileStream::Seek(nFileSize - kTrailerSize);
    if (CQDFileStream::Read(trailer, kTrailerSize) != kTrailerSize)
        ThrowState(__LINE__);
    // A file of 18 bytes holds 18 - 12 = 6 enciphered bytes; an odd mark says that the last one is
    // padding, which leaves a plain length of 5.
    m_nSize = nFileSize - kHeaderSize - kTrailerSize - (trailer[0] % 2);
    // Reached by a 12-byte file with an odd mark, which would claim -1 bytes.
    if (m_nSize < 0)
        ThrowState(__LINE__);
    CQDFileStream::Seek(kHeaderSize + (m_nPos & ~1));
    QD_WRAP_END(kModule, kFile)
}

void CQDEasyEncryptionFileStream::Close()
{
    QD_WRAP_BEGIN
    if (IsOpen() && m_bWriting != 0)
    {
        try
        {
            // The held byte goes out as a padded pair and must precede the trailer. m_nSize has
            // counted it since its Write, so the parity mark comes out odd.
            if (m_bHeld)
            {
                m_bHeld = false;
                WritePairs(&m_Held, 1);
            }
            WriteTrailer();
        }
        catch (...)
        {
            // The base file is closed even when the last bytes could not be written; the caller
            // still gets the exception.
            CQDFileStream::Close();
            Reset();
            throw;
        }
    }
    CQDFileStream::Close();
    Reset();
    QD_WRAP_END(kModule, kFile)
}

int CQDEasyEncryptionFileStream::Read(void* buffer, int length)
{
    int nRead = 0;
    QD_WRAP_BEGIN
    if (buffer == nullptr || length < 1)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    if (m_bWriting != 0 || !IsOpen())
        ThrowState(__LINE__);
    if (m_nPos >= m_nSize)
        return 0;
    // Limiting to the plain length also keeps the padding byte from the caller.
    nRead = std::min(length, m_nSize - m_nPos);
    ReadData(static_cast<unsigned char*>(buffer), nRead);
    m_nPos += nRead;
    // After a read that ends inside a pair the file stands one pair too far. Three bytes read from
    // position 0 leave it at offset 14, but position 3 needs the pair at 12 again.
    CQDFileStream::Seek(kHeaderSize + (m_nPos & ~1));
    QD_WRAP_END(kModule, kFile)
    return nRead;
}

void CQDEasyEncryptionFileStream::ReadData(unsigned char* buffer, int length)
{
    QD_WRAP_BEGIN
    int nDone = 0;
    // Reading 4 bytes from position 3 takes the second byte of pair 2-3, all of pair 4-5 and the
    // first byte of pair 6-7.
    if (m_nPos % 2 != 0)
        ReadOneByte(buffer[nDone++], false);
    const int nPairs = (length - nDone) & ~1;
    if (nPairs > 0)
        ReadPairs(buffer + nDone, nPairs);
    nDone += nPairs;
    if (nDone < length)
        ReadOneByte(buffer[nDone], true);
    QD_WRAP_END(kModule, kFile)
}

void CQDEasyEncryptionFileStream::ReadPairs(unsigned char* buffer, int length)
{
    QD_WRAP_BEGIN
    unsigned char chunk[kChunk];
    for (int nDone = 0; nDone < length;)
    {
        const int nRead = CQDFileStream::Read(chunk, std::min(kChunk, length - nDone));
        int nOut = length - nDone;
        // A short read of whole pairs just goes round the loop again; an odd count is half a pair,
        // which cannot be deciphered.
        if (nRead <= 0 || nRead % 2 != 0 ||
            !TransformPairs(false, chunk, nRead, buffer + nDone, &nOut, m_Key.k1, m_Key.k2, m_Key.nRotation))
            ThrowState(__LINE__);
        nDone += nRead;
    }
    QD_WRAP_END(kModule, kFile)
}

// Both bytes must be read even for one, because the rotation spreads each plain byte over the
// pair.
void CQDEasyEncryptionFileStream::ReadOneByte(unsigned char& byte, bool bFirst)
{
    QD_WRAP_BEGIN
    unsigned char pair[2];
    unsigned char plain[2];
    int nOut = sizeof(plain);
    if (CQDFileStream::Read(pair, sizeof(pair)) != static_cast<int>(sizeof(pair)) ||
        !TransformPairs(false, pair, sizeof(pair), plain, &nOut, m_Key.k1, m_Key.k2, m_Key.nRotation))
        ThrowState(__LINE__);
    byte = bFirst ? plain[0] : plain[1];
    QD_WRAP_END(kModule, kFile)
}

void CQDEasyEncryptionFileStream::Write(const void* data, int length)
{
    QD_WRAP_BEGIN
    if (data == nullptr || length < 1)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    if (m_bWriting == 0 || !IsOpen())
        ThrowState(__LINE__);
    // Plain lengths are 32-bit.
    if (length > INT32_MAX - m_nPos)
        ThrowState(__LINE__);
    const auto* p = static_cast<const unsigned char*>(data);
    int nLeft = length;
    if (m_bHeld)
    {
        // The length is at least 1 here, so p[0] exists. Writes of 3 and then 4 bytes put out one
        // pair, then the held byte with its partner, then another pair, and hold the seventh byte.
        const unsigned char pair[2] = {m_Held, p[0]};
        WritePairs(pair, 2);
        m_bHeld = false;
        ++p;
        --nLeft;
    }
    const int nPairs = nLeft & ~1;
    if (nPairs > 0)
        WritePairs(p, nPairs);
    if (nLeft % 2 != 0)
    {
        m_Held = p[nLeft - 1];
        m_bHeld = true;
    }
    // Counts the held byte as well, though it is not in the file yet.
    m_nPos += length;
    m_nSize = std::max(m_nSize, m_nPos);
    QD_WRAP_END(kModule, kFile)
}

// Write passes even lengths and Close a single byte, so padding occurs only at the end of the
// data. kChunk must stay even for the same reason: an odd chunk would be padded in the middle.
void CQDEasyEncryptionFileStream::WritePairs(const unsigned char* buffer, int length)
{
    QD_WRAP_BEGIN
    unsigned char chunk[kChunk + 1];
    for (int nDone = 0; nDone < length; nDone += kChunk)
    {
        const int nIn = std::min(kChunk, length - nDone);
        int nOut = sizeof(chunk);
        if (!TransformPairs(true, buffer + nDone, nIn, chunk, &nOut, m_Key.k1, m_Key.k2, m_Key.nRotation))
            ThrowState(__LINE__);
        CQDFileStream::Write(chunk, nOut);
    }
    QD_WRAP_END(kModule, kFile)
}

void CQDEasyEncryptionFileStream::WriteHeader()
{
    QD_WRAP_BEGIN
    const unsigned char header[kHeaderSize] = {kMagic[0], kMagic[1], kMagic[2], kMagic[3], kVersion, m_Params[0], m_Params[1],
                                               static_cast<unsigned char>(~m_nKeyInUse), m_Params[2], m_Params[3]};
    CQDFileStream::Write(header, kHeaderSize);
    QD_WRAP_END(kModule, kFile)
}

// Parameter 4 is taken when the file is closed, the other four when it is opened, so a SetParams
// call in between changes only this one.
void CQDEasyEncryptionFileStream::WriteTrailer()
{
    QD_WRAP_BEGIN
    const unsigned char trailer[kTrailerSize] = {MakeParityMark(), m_Params[4]};
    CQDFileStream::Write(trailer, kTrailerSize);
    QD_WRAP_END(kModule, kFile)
}

unsigned char CQDEasyEncryptionFileStream::MakeParityMark()
{
    // The result lies between 11 and 110 and fits a byte. For a length of 5 and a random part of 7
    // it is 12 + 14 - 1 = 25, odd like the length.
    return static_cast<unsigned char>(kParityBase + 2 * (CQDRandom::GetRandom() % kParitySpan) - m_nSize % 2);
}

void CQDEasyEncryptionFileStream::Seek(int position)
{
    // The end itself is a valid position; a Read there returns 0.
    QD_WRAP_BEGIN
    if (m_bWriting != 0 || !IsOpen() || position < 0 || position > m_nSize)
        ThrowState(__LINE__);
    CQDFileStream::Seek(kHeaderSize + (position & ~1));
    // Keeps the odd part that the file offset cannot show; ReadData uses it to skip the first byte
    // of the pair.
    m_nPos = position;
    QD_WRAP_END(kModule, kFile)
}

// During writing this is the count so far, and after Close it is 0.
int CQDEasyEncryptionFileStream::GetSize() { return m_nSize; }

void CQDEasyEncryptionFileStream::Remove()
{
    QD_SILENT_BEGIN
    CQDFileStream::Remove();
    QD_SILENT_END
    Reset();
}

void CQDEasyEncryptionFileStream::SetKeyIndex(int nKeyIndex)
{
    if (nKeyIndex < -1 || nKeyIndex >= kKeyCount)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    // Takes effect at the next OpenWrite; a file already open keeps its key.
    m_nKeyIndex = nKeyIndex;
}

int CQDEasyEncryptionFileStream::GetKeyIndex() const { return m_nKeyIndex; }

int CQDEasyEncryptionFileStream::GetKeyIndexInUse() const { return m_nKeyInUse; }

void CQDEasyEncryptionFileStream::SetParams(const unsigned char params[5])
{
    if (params != nullptr)
        std::memcpy(m_Params, params, sizeof(m_Params));
}

// The key in use, the chosen index and the parameters stay, so GetKeyIndexInUse still answers
// after Close.
void CQDEasyEncryptionFileStream::Reset()
{
    m_bWriting = 0;
    m_nPos = 0;
    m_nSize = 0;
    m_bHeld = false;
}
