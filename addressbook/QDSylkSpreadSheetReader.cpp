// addressbook - address-book exchange
// QDSylkSpreadSheetReader: SYLK records into the cells and the creator record of a sheet.
#include "QDSylkSpreadSheetReader.h"

#include <bitset>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "QDByteArray.h"
#include "QDCharsetConverter.h"
#include "QDCreatorInfoIF.h"
#include "QDException.h"
#include "QDGrowingByteArray.h"
#include "QDSpreadSheetIF.h"
#include "QDStreamBlockReader.h"

namespace
{
constexpr const char* kModule = "QDStd";
constexpr const char* kFile = "QDSylkSpreadSheetReader";

constexpr const char* kNotId = "RTD error (first record is not ID).";
constexpr const char* kNoEnd = "RTD error (E record not found).";
constexpr const char* kNoFieldType = "FTD error (field type not found).";
constexpr const char* kOutOfRange = "FTD error (cell position out of range).";

constexpr unsigned char kCR = 0x0D;
constexpr unsigned char kLF = 0x0A;
constexpr unsigned char kSeparator = ';';
constexpr unsigned char kQuote = 0x22;
constexpr unsigned char kFieldX = 'X';
constexpr unsigned char kFieldY = 'Y';
constexpr unsigned char kFieldK = 'K';
constexpr unsigned char kFieldP = 'P';

// The creator text of a P record: this name, then a category that begins with "FileInfo", ":"
// and the rest (kind ":" version).
constexpr const char* kCreatorName = "KAVRO-SYLK:";
constexpr size_t kCreatorNameLength = 11;
constexpr const char* kCreatorCategory = "FileInfo";
constexpr size_t kCreatorCategoryLength = 8;

// How a line break travels inside a cell text.
constexpr const char kEscapedLineEnd[] = "\x0B\x20\x3A";

[[noreturn]] void ThrowFormatError(const char* szText, int nLine, int nColumn, int nSourceLine)
{
    std::string text(szText);
    if (nLine > 0 || nColumn > 0)
        text += " [line=" + std::to_string(nLine) + ", column=" + std::to_string(nColumn) + "]";
    throw new EQDFileFormatNotSupportException(kModule, kFile, nSourceLine, "SYLK", text.c_str());
}

// The type of a record from its first bytes.
int RecordType(const unsigned char* p, int nSize)
{
    if (nSize == 0)
        return QD_SYLK_EMPTY;
    if (nSize >= 2)
    {
        if (p[0] == 'I' && p[1] == 'D')
            return QD_SYLK_ID;
        switch (p[0])
        {
        case 'B': return QD_SYLK_BOUNDS;
        case 'C': return QD_SYLK_CELL;
        case 'F': return QD_SYLK_FORMAT;
        case 'N':
            if (p[1] == 'E')
                return QD_SYLK_NE;
            if (p[1] == 'N')
                return QD_SYLK_NN;
            if (p[1] == 'U')
                return QD_SYLK_NU;
            break;
        default: break;
        }
    }
    switch (p[0])
    {
    case 'B': return QD_SYLK_BOUNDS;
    case 'C': return QD_SYLK_CELL;
    case 'F': return QD_SYLK_FORMAT;
    case 'P': return QD_SYLK_P;
    case 'W': return QD_SYLK_W;
    case 'E': return QD_SYLK_END;
    default: return QD_SYLK_UNKNOWN;
    }
}

int TypeNameLength(int nType)
{
    switch (nType)
    {
    case QD_SYLK_ID:
    case QD_SYLK_NE:
    case QD_SYLK_NN:
    case QD_SYLK_NU: return 2;
    case QD_SYLK_EMPTY:
    case QD_SYLK_UNKNOWN: return 0;
    default: return 1;
    }
}

// Sets the array to the bytes, reusing its storage when it is large enough.
void AssignBytes(CQDByteArray& array, const unsigned char* p, int nSize)
{
    if (array.GetCapacity() < nSize)
        array.Allocate(nSize);
    array.SetSize(0);
    if (nSize > 0)
        array.Write(0, p, nSize);
}

const unsigned char* DataOf(const CQDByteArray& bytes) { return bytes.GetSize() > 0 ? bytes.GetData() : nullptr; }

// A field's decimal value: white space skipped, an optional sign, the digits up to the first other
// byte (none: 0). Values beyond 32 bits stand at the nearest 32-bit bound, which lies far outside
// any sheet, so the store that uses them refuses them.
int NumberOf(const CQDByteArray& value)
{
    const unsigned char* p = DataOf(value);
    const int nSize = value.GetSize();
    int i = 0;
    while (i < nSize && (p[i] == ' ' || (p[i] >= '\t' && p[i] <= '\r')))
        ++i;
    bool bNegative = false;
    if (i < nSize && (p[i] == '+' || p[i] == '-'))
        bNegative = p[i++] == '-';
    int64_t nValue = 0;
    for (; i < nSize && p[i] >= '0' && p[i] <= '9'; ++i)
    {
        if (nValue <= INT32_MAX)
            nValue = nValue * 10 + (p[i] - '0');
    }
    if (bNegative)
        return nValue > -static_cast<int64_t>(INT32_MIN) ? INT32_MIN : static_cast<int>(-nValue);
    return nValue > INT32_MAX ? INT32_MAX : static_cast<int>(nValue);
}

// The field's number, or the fallback when the record has no such field.
int FieldNumber(const QD_SYLK_RECORD& record, unsigned char letter, int nFallback)
{
    const auto it = record.fields.find(letter);
    return it == record.fields.end() ? nFallback : NumberOf(it->second);
}

// The bytes between the enclosing quotation marks when the value begins and ends with one (a lone
// quotation mark gives none); false when it is not quoted.
bool Unquote(const CQDByteArray& value, std::string& inner)
{
    const int nSize = value.GetSize();
    const unsigned char* p = DataOf(value);
    if (nSize == 0 || p[0] != kQuote || p[nSize - 1] != kQuote)
        return false;
    inner.assign(reinterpret_cast<const char*>(p) + (nSize > 1 ? 1 : 0), static_cast<size_t>(nSize > 1 ? nSize - 2 : 0));
    return true;
}

// Every occurrence of from replaced by to, left to right.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to)
{
    std::string out;
    out.reserve(text.size());
    size_t nStart = 0;
    for (size_t nAt = text.find(from); nAt != std::string::npos; nAt = text.find(from, nStart))
    {
        out.append(text, nStart, nAt - nStart);
        out += to;
        nStart = nAt + from.size();
    }
    out.append(text, nStart, std::string::npos);
    return out;
}

// The K text of a C record: the value between its quotation marks, or the whole value.
void ParseCell(QD_SYLK_RECORD& record)
{
    const auto it = record.fields.find(kFieldK);
    if (it == record.fields.end())
        return;
    record.bHasK = true;
    const unsigned char* p = DataOf(it->second);
    int nSize = it->second.GetSize();
    if (nSize > 0 && p[0] == kQuote && p[nSize - 1] == kQuote)
    {
        // A lone quotation mark encloses nothing.
        p += 1;
        nSize = nSize > 1 ? nSize - 2 : 0;
    }
    record.strK = CQDString(p, nSize, QD_CHARSET_UTF8);
}

// The creator text in the quoted P field of a P record.
void ParseCreator(QD_SYLK_RECORD& record)
{
    const auto it = record.fields.find(kFieldP);
    std::string text;
    if (it == record.fields.end() || !Unquote(it->second, text))
        return;
    if (text.compare(0, kCreatorNameLength, kCreatorName) != 0)
        return;
    const size_t nColon = text.find(':', kCreatorNameLength);
    if (nColon == std::string::npos)
        return;
    const std::string category = text.substr(kCreatorNameLength, nColon - kCreatorNameLength);
    if (category.compare(0, kCreatorCategoryLength, kCreatorCategory) != 0)
        return;
    const std::string rest = text.substr(nColon + 1);
    record.bHasCreator = true;
    record.strCreatorName = CQDString(kCreatorName);
    record.strCreatorCategory = CQDString(category.data(), static_cast<int>(category.size()), QD_CHARSET_UTF8);
    record.strCreatorRest = CQDString(rest.data(), static_cast<int>(rest.size()), QD_CHARSET_UTF8);
}
} // namespace

CQDSylkSpreadSheetReader::CQDSylkSpreadSheetReader() : m_Cells(kMaxLines, kMaxColumns, kMaxCells), m_nRecord(0) {}

const CQDString& CQDSylkSpreadSheetReader::GetFormatName() const
{
    static const CQDString s_strName("SYLK");
    return s_strName;
}

void CQDSylkSpreadSheetReader::Read(IQDStream* pStream, IQDSpreadSheet* pSheet, IQDCharsetConverter* pConverter)
{
    QD_WRAP_BEGIN
    QDReadIntoEmptySheet(pStream, pSheet, kFile, [&] { ReadBody(pStream, pSheet, pConverter); });
    QD_WRAP_END(kModule, kFile)
}

void CQDSylkSpreadSheetReader::Release() { delete this; }

void CQDSylkSpreadSheetReader::ReadBody(IQDStream* pStream, IQDSpreadSheet* pSheet, IQDCharsetConverter* pConverter)
{
    QD_WRAP_BEGIN
    m_Cells.Attach(pSheet);
    CQDStreamBlockReader input(pStream);
    CQDByteArray buffer;
    QD_SYLK_RECORD record;
    // The current position, kept from record to record.
    int nX = 1;
    int nY = 1;
    // One byte of look-ahead after a CR.
    bool bHeld = false;
    unsigned char held = 0;
    for (int nRecord = 1;; ++nRecord)
    {
        buffer.SetSize(0);
        bool bEnded = false;
        unsigned char end = 0;
        if (bHeld)
        {
            bHeld = false;
            bEnded = held == kCR || held == kLF;
            end = held;
            if (!bEnded)
                AppendByte(buffer, held);
        }
        // The record's bytes are taken in runs up to the first line end of each block.
        const unsigned char* pRun = nullptr;
        int nRun = 0;
        while (!bEnded && input.Peek(pRun, nRun))
        {
            int nBytes = 0;
            while (nBytes < nRun && pRun[nBytes] != kCR && pRun[nBytes] != kLF)
                ++nBytes;
            if (nBytes > 0)
                QDAppendGrowing(buffer, pRun, nBytes);
            bEnded = nBytes < nRun;
            if (bEnded)
                end = pRun[nBytes++];
            input.Skip(nBytes);
        }
        // CR LF is one end; after a lone CR the byte read starts the next record.
        if (end == kCR)
            bHeld = input.Next(held) && held != kLF;
        if (!bEnded)
            ThrowFormatError(kNoEnd, nRecord, buffer.GetSize() + 1, __LINE__);
        const int nType = RecordType(DataOf(buffer), buffer.GetSize());
        if (nRecord == 1 && nType != QD_SYLK_ID)
            ThrowFormatError(kNotId, 1, buffer.GetSize() + 2, __LINE__);
        if (nType == QD_SYLK_EMPTY || nType == QD_SYLK_UNKNOWN)
            continue;
        ParseRecord(buffer, nX, nY, record, nRecord);
        m_nRecord = nRecord;
        if (record.bHasK)
            StoreCellRecord(pSheet, record, pConverter);
        else if (record.bHasCreator)
            StoreCreatorRecord(pSheet, record, pConverter);
        if (nType == QD_SYLK_END)
            break;
    }
    QD_WRAP_END(kModule, kFile)
}

void CQDSylkSpreadSheetReader::ParseRecord(const CQDByteArray& bytes, int& nX, int& nY, QD_SYLK_RECORD& record, int nRecord)
{
    QD_WRAP_BEGIN
    const unsigned char* p = DataOf(bytes);
    const int nSize = bytes.GetSize();
    AssignBytes(record.bytes, p, nSize);
    record.nType = RecordType(p, nSize);
    record.nX = 0;
    record.nY = 0;
    record.bHasK = false;
    record.strK = CQDString();
    record.bHasCreator = false;
    record.strCreatorName = CQDString();
    record.strCreatorCategory = CQDString();
    record.strCreatorRest = CQDString();

    // The fields: a ";" opens a separator; the byte after a single ";" is the next field's letter,
    // ";;" is a ";" of the value (kept doubled in a K value).
    int nLetter = -1;
    std::string value;
    bool bPending = false;
    // The fields of the record parsed before stay in the map until the end, so that the same
    // letters reuse their entries and storage; those this record does not have go then.
    std::bitset<256> stored;
    const auto storeField = [&] {
        if (nLetter < 0 || stored.test(static_cast<size_t>(nLetter)))
            return;
        stored.set(static_cast<size_t>(nLetter));
        AssignBytes(record.fields[static_cast<unsigned char>(nLetter)], reinterpret_cast<const unsigned char*>(value.data()),
                    static_cast<int>(value.size()));
    };
    for (int i = TypeNameLength(record.nType); i < nSize; ++i)
    {
        const unsigned char byte = p[i];
        if (bPending)
        {
            bPending = false;
            if (byte != kSeparator)
            {
                storeField();
                nLetter = byte;
                value.clear();
                continue;
            }
            if (nLetter < 0)
                ThrowFormatError(kNoFieldType, nRecord, 0, __LINE__);
            value += static_cast<char>(kSeparator);
            if (nLetter == kFieldK)
                value += static_cast<char>(kSeparator);
        }
        else if (byte == kSeparator)
        {
            bPending = true;
        }
        else
        {
            if (nLetter < 0)
                ThrowFormatError(kNoFieldType, nRecord, 0, __LINE__);
            value += static_cast<char>(byte);
        }
    }
    if (bPending)
        ThrowFormatError(kNoFieldType, nRecord, 0, __LINE__);
    storeField();
    for (auto it = record.fields.begin(); it != record.fields.end();)
        it = stored.test(it->first) ? std::next(it) : record.fields.erase(it);

    switch (record.nType)
    {
    case QD_SYLK_BOUNDS:
        record.nX = FieldNumber(record, kFieldX, 0);
        record.nY = FieldNumber(record, kFieldY, 0);
        break;
    case QD_SYLK_CELL:
    case QD_SYLK_FORMAT:
        nX = FieldNumber(record, kFieldX, nX);
        nY = FieldNumber(record, kFieldY, nY);
        record.nX = nX;
        record.nY = nY;
        if (record.nType == QD_SYLK_CELL)
            ParseCell(record);
        break;
    case QD_SYLK_P:
        ParseCreator(record);
        break;
    default:
        break;
    }
    QD_WRAP_END(kModule, kFile)
}

void CQDSylkSpreadSheetReader::StoreCellRecord(IQDSpreadSheet* pSheet, const QD_SYLK_RECORD& record,
                                               IQDCharsetConverter* pConverter)
{
    QD_WRAP_BEGIN
    StoreCellText(pSheet, record.nY, record.nX, record, pConverter);
    QD_WRAP_END(kModule, kFile)
}

void CQDSylkSpreadSheetReader::StoreCellText(IQDSpreadSheet* pSheet, int nLine, int nColumn, const QD_SYLK_RECORD& record,
                                             IQDCharsetConverter* pConverter)
{
    EnsureSize(pSheet, nLine, nColumn);
    const CQDString& strK = record.strK;
    const char* p = strK.GetBuffer();
    const size_t nSize = static_cast<size_t>(strK.GetLength());
    // Most texts hold nothing to unescape and are stored as they are.
    const bool bPlain =
        nSize == 0 || (std::memchr(p, kSeparator, nSize) == nullptr && std::memchr(p, kEscapedLineEnd[0], nSize) == nullptr);
    if (bPlain && (nSize == 0 || pConverter == nullptr))
    {
        m_Cells.SetValue(nLine, nColumn, strK);
        return;
    }
    CQDString strText = strK;
    if (!bPlain)
    {
        const std::string text = ReplaceAll(ReplaceAll(std::string(p, nSize), ";;", ";"), kEscapedLineEnd, "\n");
        strText = CQDString(text.data(), static_cast<int>(text.size()), QD_CHARSET_UTF8);
    }
    if (strText.GetLength() > 0 && pConverter != nullptr)
        strText = pConverter->ToInternal(strText);
    m_Cells.SetValue(nLine, nColumn, strText);
}

void CQDSylkSpreadSheetReader::StoreCreatorRecord(IQDSpreadSheet* pSheet, const QD_SYLK_RECORD& record,
                                                  IQDCharsetConverter* /*pConverter*/)
{
    QD_WRAP_BEGIN
    IQDCreatorInfo* pCreator = pSheet->GetCreatorInfo();
    if (pCreator == nullptr)
        return;
    pCreator->SetName(record.strCreatorName);
    pCreator->SetCategory(record.strCreatorCategory);
    // The rest is kind ":" version; without a kind it adds nothing.
    const std::string rest(record.strCreatorRest.GetBuffer(), static_cast<size_t>(record.strCreatorRest.GetLength()));
    const size_t nColon = rest.find(':');
    if (nColon == std::string::npos || nColon == 0)
        return;
    pCreator->GetProperties().emplace(CQDString(rest.data(), static_cast<int>(nColon), QD_CHARSET_UTF8),
                                      CQDString(rest.data() + nColon + 1, static_cast<int>(rest.size() - nColon - 1),
                                                QD_CHARSET_UTF8));
    QD_WRAP_END(kModule, kFile)
}

void CQDSylkSpreadSheetReader::EnsureSize(IQDSpreadSheet* /*pSheet*/, int nLines, int nColumns)
{
    QD_WRAP_BEGIN
    if (!m_Cells.Grow(nLines, nColumns))
        ThrowFormatError(kOutOfRange, m_nRecord, 0, __LINE__);
    QD_WRAP_END(kModule, kFile)
}

void CQDSylkSpreadSheetReader::AppendByte(CQDByteArray& buffer, unsigned char byte)
{
    QD_WRAP_BEGIN
    QDAppendGrowing(buffer, byte);
    QD_WRAP_END(kModule, kFile)
}
