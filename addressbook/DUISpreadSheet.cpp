// addressbook - address-book exchange
// DUISpreadSheet: the address-book sheet's loads and saves, plain and enciphered.
#include "DUISpreadSheet.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <mutex>

#include "QDAtomicFileSave.h"
#include "QDByteArray.h"
#include "QDCreatorInfoIF.h"
#include "QDDefaultCharsetConverter.h"
#include "QDException.h"
#include "QDFileStream.h"
#include "QDMemoryStream.h"
#include "QDStreamBlockReader.h"
#include "QDSylkCreatorInfo.h"
#include "VLEncrypt/Digest/VLMD5Digest.h"
#include "VLEncrypt/VLOpenSSLWrapper.h"

namespace
{
// Loads and saves the address-book grid as SYLK or CSV text, plain or enciphered under a password.
// A plain load tries SYLK and then CSV on the file; an enciphered one first deciphers the body,
// compares the check value and then makes the same two tries from memory. Both saves set up the
// creator record, write the sheet into memory and touch the path last. BuildKey and CryptBody
// serve both directions, so a load has to run under the cipher settings that the save used. Those
// settings are shared by the whole process and guarded by a mutex.
constexpr const char* kModule = "QDDUIFW";
constexpr const char* kFile = "DUISpreadSheet";
constexpr const char* kNotSupported = "Not Support File Format.";

constexpr const char* kFormatSylk = "SYLK";
constexpr const char* kFormatCsv = "CSV";
constexpr const char* kExtSylk = "slk";
constexpr const char* kExtCsv = "csv";
// The kind that is saved as CSV.
constexpr int kCsvKind = 5;

// The creator record of the system's SYLK files, and per kind (1 to 8) the kind and version.
constexpr const char* kCreatorName = "KAVRO-SYLK:";
constexpr const char* kCreatorCategory = "FileInfo";
struct SKindRecord
{
    const char* szKind;
    const char* szVersion;
};
constexpr SKindRecord kKindRecords[] = {
    {"Scan-MailAddress", "1.1"}, {"Scan-SaveFolder", "1.1"}, {"Fax-FaxNumber", "1.0"}, {"Scan-MailAddress", "1.1"},
    {"", ""}, {"Common-Address", "1.1"}, {"Access-Limit", "1.0"}, {"Common-Address", "1.1"},
};

// The enciphered file: "ID", CR LF, the tag with its zero byte, then the body.
constexpr unsigned char kFileHeader[] = {'I', 'D', '\r', '\n', 'K', 'a', 'v', 'r', 'o', '-', 'E',
                                         'n', 'c', 'r', 'y', 'p', 't', ':', '1', '.', '0', '\0'};
// 22 bytes: 2 for the first line, 2 for its CR LF and 18 for the tag, whose closing zero byte goes
// into the file too.
constexpr int kFileHeaderSize = sizeof(kFileHeader);
constexpr int kLineOneSize = 2;
constexpr const unsigned char* kTag = kFileHeader + 4;
constexpr int kTagSize = kFileHeaderSize - 4;
// The deciphered body: "QDCID;", the password check, then the plain file.
constexpr unsigned char kBodyMark[] = {'Q', 'D', 'C', 'I', 'D', ';'};
constexpr int kBodyMarkSize = sizeof(kBodyMark);
constexpr int kDigestSize = vlq::kMD5DigestSize;
constexpr int kBodyHeaderSize = kBodyMarkSize + kDigestSize;
constexpr int kKeyMaterialSize = 2 * kDigestSize;

// Blocks that never move keep writing into memory linear in the book's size.
constexpr int kMemoryBlockSize = 65536;

// This program's own values of the enciphered form.
constexpr size_t kIVTextSize = 29;
// 16 entries of 16 bytes, one for each value of the four bits BuildKey takes from the password
// digest.
constexpr size_t kKeyTableSize = 256;
constexpr char kBuiltInIVText[] = "QuindaraConfig-AddressBook-IV";
constexpr char kBuiltInKeyTable[] =
    "\xAD\x8B\xA8\xB6\x95\xCA\x40\x04\xEE\x61\xA4\x38\xE7\x78\x82\x6D"
    "\x89\x84\x1C\x86\xF5\x81\x0B\x93\xF4\xE0\x1F\xB2\x6A\xEC\xBF\x7D"
    "\xAC\xB4\x4F\x05\x5D\x7A\xF6\xCC\xBB\x64\x7F\x30\x7D\xF1\x41\xBB"
    "\x46\x2D\x44\x7D\x29\xB8\x78\x7A\x97\x06\xB2\x51\x24\x57\x88\x76"
    "\x1A\x6C\x6E\x17\xCF\x81\x2C\xB1\x8E\xF3\xD3\xC4\xA9\x01\x94\xE3"
    "\x9F\x85\xFC\x7D\xAC\x17\xEB\x90\x90\x48\x7F\x7C\xAE\x03\x05\x67"
    "\xC0\x26\xDD\x41\xAF\x1B\x41\x6E\xA8\xDC\xE6\xE4\xE7\x82\x8C\x61"
    "\xAC\x89\x40\x32\xE6\xA0\x68\x07\x12\x61\xE8\x78\xA3\x07\x45\x24"
    "\x95\x57\x2A\x08\x3A\x32\x11\xE2\xE5\x6E\x37\xD4\x96\x94\x06\x0C"
    "\xC1\xA3\x99\xB8\x0F\x23\x3F\xD3\xCA\x90\xB2\xDB\x14\xCC\x27\x28"
    "\xD3\x3F\xDA\x89\xF0\x48\xB7\xDB\x5E\xFB\xF3\x69\xE4\xC8\xBC\xE6"
    "\x87\xCE\x9D\x0B\x61\xA7\x34\x57\xB6\x1E\x09\x62\x97\x92\xB2\x2A"
    "\xAF\x94\x0C\xC4\xED\xFC\x6A\x75\x5C\x06\x31\x66\x40\x98\x7B\xD6"
    "\x85\xE7\x1C\xB1\x5F\x7A\x1E\x91\x20\x47\x99\x3C\xF3\x84\x07\x43"
    "\xE2\xF4\xA0\x29\xFC\xBF\x22\x7C\xBC\x1F\x4F\xF3\x11\x64\x4C\x75"
    "\x9A\x42\x6E\x42\x22\x58\x81\xF6\x42\x7E\xF1\xDF\x1C\x05\x0A\x1E";
static_assert(sizeof(kBuiltInIVText) == kIVTextSize + 1 && sizeof(kBuiltInKeyTable) == kKeyTableSize + 1,
              "the built-in values have their sizes");

struct SCipherSettings
{
    std::mutex mutex;
    DUI_SHEET_CIPHER_SETTINGS settings{std::string(kBuiltInIVText, kIVTextSize),
                                       std::string(kBuiltInKeyTable, kKeyTableSize)};
};

SCipherSettings& CipherSettings()
{
    static SCipherSettings s_settings;
    return s_settings;
}

// Key material and digests of a password, wiped before their memory is given back.
template <size_t N>
struct TWipedBytes
{
    unsigned char bytes[N] = {};
    TWipedBytes() = default;
    TWipedBytes(const TWipedBytes&) = delete;
    TWipedBytes& operator=(const TWipedBytes&) = delete;
    ~TWipedBytes()
    {
        // Writes through a volatile pointer have to be carried out, while plain writes to memory
        // about to die could be optimised away.
        volatile unsigned char* p = bytes;
        for (size_t i = 0; i < N; ++i)
            p[i] = 0;
    }
};

// Runs the work on every way out of a scope.
template <class TRelease>
struct TOnExit
{
    TRelease release;
    ~TOnExit() { release(); }
};
template <class TRelease>
TOnExit<TRelease> OnExit(TRelease release)
{
    // The braces build the object straight in the caller's variable, so release runs once. The
    // result needs a name, or the work would run at the end of the same statement.
    return TOnExit<TRelease>{release};
}

IQDCharsetConverter* Converter() { return &CQDDefaultCharsetConverter::GetInstance(); }

// Whether the bytes hold the enciphered file's start: a first line beginning with "ID" and ended
// by LF, CR LF or a CR before another byte, then the tag, then at least one byte of body (which
// may hold any byte, CR and LF included).
bool StartsEnciphered(CQDStreamBlockReader& reader)
{
    unsigned char byte = 0;
    // The byte after a lone CR, which starts the next line.
    bool bPending = false;
    int nLineLength = 0;
    bool bIdLine = true;
    for (;;)
    {
        if (!reader.Next(byte))
            return false;
        if (byte == '\n')
            break;
        if (byte == '\r')
        {
            if (!reader.Next(byte))
                return false;
            // CR LF is used up whole. After a lone CR, byte already holds the start of the next
            // line: for "ID", CR, "K" it is 'K'.
            bPending = byte != '\n';
            break;
        }
        // Just two bytes are compared, so a plain SYLK file, which starts with "ID;", passes here
        // and is told apart by the tag.
        if (nLineLength < kLineOneSize && byte != kFileHeader[nLineLength])
            bIdLine = false;
        ++nLineLength;
    }
    if (!bIdLine || nLineLength < kLineOneSize)
        return false;
    for (int i = 0; i < kTagSize; ++i)
    {
        // A pending byte is tested without a read, because || stops at the first true side;
        // reading here would lose the tag's first byte.
        if (!(bPending || reader.Next(byte)) || byte != kTag[i])
            return false;
        bPending = false;
    }
    return reader.Next(byte);
}
} // namespace

CDUISpreadSheet::CDUISpreadSheet()
    // The base only keeps the factory's address while the member is not yet made; nothing is
    // asked of the factory before the body runs.
    : CQDSpreadSheet(&m_Factory), m_strNote(QD_CHARSET_UTF8), m_strFormatExt(QD_CHARSET_UTF8)
{
}

CDUISpreadSheet::~CDUISpreadSheet() = default;

bool CDUISpreadSheet::SetCipherSettings(const DUI_SHEET_CIPHER_SETTINGS& settings)
{
    // Both sizes are tested before anything is stored, so a refusal leaves the current settings in
    // place. BuildKey relies on the table's size when it copies an entry.
    if (settings.strIVText.size() != kIVTextSize || settings.strKeyTable.size() != kKeyTableSize)
        return false;
    SCipherSettings& cipher = CipherSettings();
    std::lock_guard<std::mutex> lock(cipher.mutex);
    // Takes effect for every sheet in the process. A load or save fetches the settings twice, in
    // BuildKey and in CryptBody, so they must not change while one is running.
    cipher.settings = settings;
    return true;
}

DUI_SHEET_CIPHER_SETTINGS CDUISpreadSheet::GetCipherSettings()
{
    SCipherSettings& cipher = CipherSettings();
    std::lock_guard<std::mutex> lock(cipher.mutex);
    return cipher.settings;
}

// ---- the grid ----

void CDUISpreadSheet::Create(int nLines, int nColumns) { CQDSpreadSheet::Create(nLines, nColumns); }

CQDString& CDUISpreadSheet::GetCellValue(int nLine, int nColumn) { return CQDSpreadSheet::GetCellValue(nLine, nColumn); }

void CDUISpreadSheet::SetCellValue(int nLine, int nColumn, const CQDString& strValue)
{
    CQDSpreadSheet::SetCellValue(nLine, nColumn, strValue);
}

int CDUISpreadSheet::GetLineCount() { return CQDSpreadSheet::GetLineCount(); }

int CDUISpreadSheet::GetColumnCount() { return CQDSpreadSheet::GetColumnCount(); }

IQDSpreadSheetLineInfo* CDUISpreadSheet::AddLine() { return CQDSpreadSheet::AddLine(); }

IQDSpreadSheetLineInfo* CDUISpreadSheet::InsertLine(int nIndex) { return CQDSpreadSheet::InsertLine(nIndex); }

void CDUISpreadSheet::RemoveLine(int nIndex) { CQDSpreadSheet::RemoveLine(nIndex); }

int CDUISpreadSheet::FindLine(const char* szText, int nColumn) { return CQDSpreadSheet::FindLine(szText, nColumn); }

void CDUISpreadSheet::RemoveAll()
{
    Clear();
    ReleaseCreatorInfo();
}

CQDString& CDUISpreadSheet::GetNote() { return m_strNote; }

void CDUISpreadSheet::SetNote(const char* szNote) { m_strNote = szNote; }

// ---- loads ----

void CDUISpreadSheet::RefuseFile(int nLine)
{
    m_strFormatExt.Empty();
    // Exceptions travel as pointers, so whoever catches one and does not pass it on has to call
    // Delete.
    throw new EQDFileFormatNotSupportException(kModule, kFile, nLine, kFormatCsv, kNotSupported);
}

void CDUISpreadSheet::Load(const char* szPath)
{
    QD_WRAP_BEGIN
    for (const char* szFormat : {kFormatSylk, kFormatCsv})
    {
        // This compares pointers, which works because the loop copies these very constants. The
        // extension is set before the try, so on success it names the format that was read.
        m_strFormatExt = szFormat == kFormatSylk ? kExtSylk : kExtCsv;
        try
        {
            // Each try gets its own stream, so CSV starts at the beginning of the file and not
            // where SYLK gave up.
            CQDFileStream stream;
            stream.SetPath(szPath);
            CQDSpreadSheet::Load(&stream, szFormat, Converter(), true);
            return;
        }
        catch (EQDException* pException)
        {
            pException->Delete();
        }
    }
    RefuseFile(__LINE__);
    QD_WRAP_END(kModule, kFile)
}

// Copies the bytes into a memory stream and runs the same base load that a file gets. A failed
// parse comes back as false, which lets DecryptLoad go on to the next format.
bool CDUISpreadSheet::TryLoad(const unsigned char* pBytes, int nLength, const char* szFormat)
{
    try
    {
        CQDMemoryStream stream;
        stream.SetBlockSize(kMemoryBlockSize);
        stream.Open(QD_STREAM_MODE_WRITE);
        // Even an empty text gives the stream its block, so that it reads as empty.
        stream.Write(pBytes, nLength);
        stream.Close();
        CQDSpreadSheet::Load(&stream, szFormat, Converter(), true);
        return true;
    }
    catch (EQDException* pException)
    {
        pException->Delete();
        return false;
    }
}

// Judges by the start of the file alone, without a password, so true does not promise that
// DecryptLoad will succeed. The format extension becomes "slk" whatever the answer.
bool CDUISpreadSheet::IsEncryptSpread(const char* szPath)
{
    QD_WRAP_BEGIN
    m_strFormatExt = kExtSylk;
    CQDFileStream stream;
    stream.SetPath(szPath);
    stream.Open(QD_STREAM_MODE_READ);
    try
    {
        CQDStreamBlockReader reader(&stream);
        const bool bEnciphered = StartsEnciphered(reader);
        stream.Close();
        return bEnciphered;
    }
    catch (...)
    {
        stream.Close();
        throw;
    }
    QD_WRAP_END(kModule, kFile)
}

// Gives 1 when the sheet is loaded and -2 when the check value does not match, as with a wrong
// password. A refused file leaves as an exception instead.
int CDUISpreadSheet::DecryptLoad(const char* szPath, const CQDString& strPassword)
{
    QD_WRAP_BEGIN
    m_strFormatExt = kExtSylk;
    TWipedBytes<kKeyMaterialSize> key;
    TWipedBytes<kDigestSize> check;
    BuildKey(strPassword, key.bytes, check.bytes);

    // A file that cannot be read or deciphered, or whose body has no room for its mark and check
    // value, is no enciphered book.
    CQDByteArray plain;
    try
    {
        CQDFileStream stream;
        stream.SetPath(szPath);
        CQDByteArray file;
        file.ReadFromStream(&stream);
        const int nBodySize = file.GetSize() - kFileHeaderSize;
        // A 43-byte file leaves a body of 21 and is refused; 44 bytes, a body of 22, is the least
        // that passes. The catch below deletes this exception and raises its own.
        if (nBodySize < kBodyHeaderSize)
            RefuseFile(__LINE__);
        CQDByteArray body;
        body.Allocate(nBodySize);
        body.Write(0, file.GetPointer(kFileHeaderSize, nBodySize), nBodySize);
        CryptBody(key.bytes, body, plain, true);
    }
    catch (EQDException* pException)
    {
        pException->Delete();
        RefuseFile(__LINE__);
    }
    // Returning here, before either format is tried, leaves the cells as they were.
    if (std::memcmp(plain.GetPointer(kBodyMarkSize, kDigestSize), check.bytes, kDigestSize) != 0)
        return -2;
    const int nTextSize = plain.GetStringLength(kBodyHeaderSize);
    const unsigned char* pText = plain.GetPointer(kBodyHeaderSize, nTextSize);
    for (const char* szFormat : {kFormatSylk, kFormatCsv})
    {
        m_strFormatExt = szFormat == kFormatSylk ? kExtSylk : kExtCsv;
        if (TryLoad(pText, nTextSize, szFormat))
            return 1;
    }
    RefuseFile(__LINE__);
    QD_WRAP_END(kModule, kFile)
}

// ---- saves ----

CQDString CDUISpreadSheet::PrepareSave(int nKind)
{
    // Kind 5 alone is CSV; any other number, even one outside 1 to 8, is saved as SYLK.
    const bool bCsv = nKind == kCsvKind;
    m_strFormatExt = bCsv ? kExtCsv : kExtSylk;
    const CQDString strFormat(bCsv ? kFormatCsv : kFormatSylk);
    ReleaseCreatorInfo();
    m_pCreatorInfo = m_Factory.CreateCreatorInfo(strFormat);
    if (auto* pRecord = dynamic_cast<CQDSylkCreatorInfo*>(m_pCreatorInfo))
    {
        pRecord->SetName(kCreatorName);
        pRecord->SetCategory(kCreatorCategory);
        // Kind 6 takes entry 5, "Common-Address" with version "1.1". Kinds 0 and 9 lie outside the
        // table, so their record gets a name and category but keeps the factory's kind and
        // version.
        if (nKind >= 1 && nKind <= static_cast<int>(std::size(kKindRecords)))
        {
            pRecord->SetKind(kKindRecords[nKind - 1].szKind);
            pRecord->SetVersion(kKindRecords[nKind - 1].szVersion);
        }
    }
    return strFormat;
}

// Needs the format from PrepareSave and runs while its creator record is still held; the callers
// release that record when their own scope ends.
void CDUISpreadSheet::WriteFile(const CQDString& strFormat, CQDByteArray& bytes)
{
    CQDMemoryStream stream;
    stream.SetBlockSize(kMemoryBlockSize);
    CQDSpreadSheet::Save(&stream, strFormat, Converter(), nullptr, nullptr, true);
    bytes.ReadFromStream(&stream);
}

void CDUISpreadSheet::Save(const char* szPath, int nKind)
{
    QD_WRAP_BEGIN
    const auto release = OnExit([this] { ReleaseCreatorInfo(); });
    CQDByteArray bytes;
    WriteFile(PrepareSave(nKind), bytes);
    // The path is first touched here, with the finished bytes, so a sheet that fails to be written
    // leaves an existing file as it was.
    QDSaveBytesAtomically(szPath, bytes.GetData(), static_cast<size_t>(bytes.GetSize()), kModule, kFile);
    QD_WRAP_END(kModule, kFile)
}

// Mark, check value and text are enciphered together, then the header goes in front. 100 bytes of
// text make a body of 122 and a file of 144; DecryptLoad takes the same lengths off again.
void CDUISpreadSheet::EncryptSave(const char* szPath, int nKind, const CQDString& strPassword)
{
    QD_WRAP_BEGIN
    const auto release = OnExit([this] { ReleaseCreatorInfo(); });
    const CQDString strFormat = PrepareSave(nKind);
    CQDByteArray text;
    WriteFile(strFormat, text);

    TWipedBytes<kKeyMaterialSize> key;
    TWipedBytes<kDigestSize> check;
    BuildKey(strPassword, key.bytes, check.bytes);
    CQDByteArray body;
    body.Allocate(kBodyHeaderSize + text.GetSize());
    body.Append(kBodyMark, kBodyMarkSize);
    body.Append(check.bytes, kDigestSize);
    if (text.GetSize() > 0)
        body.Append(text.GetData(), text.GetSize());

    CQDByteArray enciphered;
    CryptBody(key.bytes, body, enciphered, false);
    CQDByteArray file;
    file.Allocate(kFileHeaderSize + enciphered.GetSize());
    // The header stays readable, which lets IsEncryptSpread recognise the file without a password.
    file.Append(kFileHeader, kFileHeaderSize);
    file.Append(enciphered.GetData(), enciphered.GetSize());
    QDSaveBytesAtomically(szPath, file.GetData(), static_cast<size_t>(file.GetSize()), kModule, kFile);
    QD_WRAP_END(kModule, kFile)
}

// ---- the cipher ----

void CDUISpreadSheet::DigestText(const CQDString& strText, unsigned char digest[16])
{
    const char* szText = strText.GetBuffer();
    // The digest covers the bytes before the closing zero, not the zero itself.
    vlq::MD5Digest(reinterpret_cast<const unsigned char*>(szText), digest, static_cast<int>(std::strlen(szText)));
}

void CDUISpreadSheet::DigestBytes(const unsigned char* pBytes, unsigned char digest[16], int nLength)
{
    vlq::MD5Digest(pBytes, digest, nLength);
}

// Bytes 0 to 15 become the MD5 digest of the password, 16 to 31 one entry of the key table, and
// check the digest of all 32. EncryptSave stores check and DecryptLoad compares it, so changing a
// step here would make existing files unreadable.
void CDUISpreadSheet::BuildKey(const CQDString& strPassword, unsigned char keyMaterial[32], unsigned char check[16])
{
    const DUI_SHEET_CIPHER_SETTINGS settings = GetCipherSettings();
    std::fill(keyMaterial, keyMaterial + kKeyMaterialSize, static_cast<unsigned char>(0));
    // Has to come before the entry is picked, since the pick reads the first digest byte.
    DigestText(strPassword, keyMaterial);
    // The low four bits choose the entry: 0xA3 gives 3 and offset 48. The highest, 15, gives 240,
    // whose 16 bytes end exactly at the table's 256.
    const size_t nEntry = static_cast<size_t>(keyMaterial[0] & 0x0F) * kDigestSize;
    std::memcpy(keyMaterial + kDigestSize, settings.strKeyTable.data() + nEntry, kDigestSize);
    DigestBytes(keyMaterial, check, kKeyMaterialSize);
}

void CDUISpreadSheet::CryptBody(const unsigned char keyMaterial[32], const CQDByteArray& input, CQDByteArray& output,
                                bool bDecrypt)
{
    QD_WRAP_BEGIN
    const DUI_SHEET_CIPHER_SETTINGS settings = GetCipherSettings();
    unsigned char iv[kDigestSize] = {};
    // The IV is the digest of the IV text. The file does not carry it, so both directions have to
    // derive it from the settings in the same way.
    DigestBytes(reinterpret_cast<const unsigned char*>(settings.strIVText.data()), iv,
                static_cast<int>(settings.strIVText.size()));
    const int nSize = input.GetSize();
    output.Allocate(nSize);
    vlq::CVLOpenSSLWrapper::Load();
    const vlq::CVLOpenSSLWrapper aes;
    const unsigned char* pInput = input.GetPointer(0, nSize);
    unsigned char* pOutput = output.GetData();
    const uint32_t nResult = bDecrypt ? aes.Decrypt(keyMaterial, pInput, pOutput, static_cast<size_t>(nSize), iv)
                                      : aes.Encrypt(keyMaterial, pInput, pOutput, static_cast<size_t>(nSize), iv);
    if (nResult != 0)
        throw new EQDUnsupportedException(kModule, kFile, __LINE__, "CryptBody");
    // The cipher wrote through a raw pointer, so the array still has to be told how many bytes it
    // holds; EncryptSave reads that count.
    output.SetSize(nSize);
    QD_WRAP_END(kModule, kFile)
}
