// addressbook - address-book exchange
// QDCsvSpreadSheetReader: comma-separated bytes into the cells of a sheet.
#include "QDCsvSpreadSheetReader.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "QDByteArray.h"
#include "QDCharsetConverter.h"
#include "QDException.h"
#include "QDSpreadSheetIF.h"
#include "QDStream.h"

namespace
{
constexpr const char* kModule = "QDStd";
constexpr const char* kFile = "QDCsvSpreadSheetReader";
constexpr const char* kTooManyCells = "Too many cells.";

constexpr unsigned char kComma = 0x2C;
constexpr unsigned char kQuote = 0x22;
constexpr unsigned char kCR = 0x0D;
constexpr unsigned char kLF = 0x0A;

// The field buffer's first capacity; it doubles from there.
constexpr int kFirstFieldCapacity = 256;
// The bytes taken from the stream at a time.
constexpr int kReadBlock = 64 * 1024;

// The stream's bytes one at a time, taken from it a block at a time.
class CStreamBytes
{
public:
    explicit CStreamBytes(IQDStream* pStream) : m_pStream(pStream), m_Block(kReadBlock) {}

    // The next byte; false at the end of the data (the stream reads 0 bytes).
    bool Next(unsigned char& byte)
    {
        if (m_nNext == m_nSize)
        {
            m_nNext = 0;
            m_nSize = std::max(m_pStream->Read(m_Block.data(), kReadBlock), 0);
            if (m_nSize == 0)
                return false;
        }
        byte = m_Block[static_cast<size_t>(m_nNext++)];
        return true;
    }

private:
    IQDStream* m_pStream;
    std::vector<unsigned char> m_Block;
    int m_nSize = 0;
    int m_nNext = 0;
};
} // namespace

CQDCsvSpreadSheetReader::CQDCsvSpreadSheetReader() : m_nLines(0), m_nColumns(0), m_nCursorLine(0), m_nCursorColumn(0) {}

const CQDString& CQDCsvSpreadSheetReader::GetFormatName() const
{
    static const CQDString s_strName("CSV");
    return s_strName;
}

void CQDCsvSpreadSheetReader::Read(IQDStream* pStream, IQDSpreadSheet* pSheet, IQDCharsetConverter* pConverter)
{
    QD_WRAP_BEGIN
    if (pStream == nullptr || pSheet == nullptr)
        QD_THROW(EQDNullObjectException, kModule, kFile);
    pSheet->Clear();
    try
    {
        ReadBody(pStream, pSheet, pConverter);
    }
    catch (...)
    {
        pSheet->Clear();
        throw;
    }
    QD_WRAP_END(kModule, kFile)
}

void CQDCsvSpreadSheetReader::Release() { delete this; }

void CQDCsvSpreadSheetReader::ReadBody(IQDStream* pStream, IQDSpreadSheet* pSheet, IQDCharsetConverter* pConverter)
{
    QD_WRAP_BEGIN
    m_nLines = pSheet->GetLineCount();
    m_nColumns = pSheet->GetColumnCount();
    m_nCursorLine = 0;
    m_nCursorColumn = 0;
    CStreamBytes input(pStream);
    CQDByteArray field;
    field.Allocate(kFirstFieldCapacity);
    int nLine = 1;
    int nColumn = 1;
    bool bQuoted = false;
    // One byte of look-ahead, handled before the next byte of the stream.
    bool bHeld = false;
    unsigned char held = 0;
    unsigned char byte = 0;
    for (;;)
    {
        if (bHeld)
            byte = held;
        else if (!input.Next(byte))
            break;
        bHeld = false;
        if (bQuoted)
        {
            if (byte != kQuote)
            {
                AppendByte(field, byte);
                continue;
            }
            // A doubled quotation mark is one; any other byte ends the quoted part and is read
            // as outside it.
            if (!input.Next(held))
                break;
            if (held == kQuote)
            {
                AppendByte(field, kQuote);
            }
            else
            {
                bQuoted = false;
                bHeld = true;
            }
            continue;
        }
        switch (byte)
        {
        case kComma:
            StoreCell(pSheet, nLine, nColumn, field, pConverter);
            field.SetSize(0);
            ++nColumn;
            break;
        case kCR:
        case kLF:
            StoreCell(pSheet, nLine, nColumn, field, pConverter);
            field.SetSize(0);
            ++nLine;
            nColumn = 1;
            // CR LF is one line end; after a lone CR the byte read is the next line's first.
            if (byte == kCR && input.Next(held) && held != kLF)
                bHeld = true;
            break;
        case kQuote:
            if (field.GetSize() == 0)
                bQuoted = true;
            else
                AppendByte(field, byte);
            break;
        default:
            AppendByte(field, byte);
            break;
        }
    }
    // The end of the data also ends a quoted part; an empty last field makes no cell.
    if (field.GetSize() > 0)
        StoreCell(pSheet, nLine, nColumn, field, pConverter);
    QD_WRAP_END(kModule, kFile)
}

void CQDCsvSpreadSheetReader::StoreCell(IQDSpreadSheet* pSheet, int nLine, int nColumn, const CQDByteArray& bytes,
                                        IQDCharsetConverter* pConverter)
{
    QD_WRAP_BEGIN
    EnsureSize(pSheet, nLine, nColumn);
    CQDString strText(bytes.GetData(), bytes.GetSize(), QD_CHARSET_UTF8);
    if (strText.GetLength() > 0 && pConverter != nullptr)
        strText = pConverter->ToInternal(strText);
    if (!StoreAtCursor(pSheet, nLine, nColumn, strText))
        pSheet->SetCellValue(nLine, nColumn, strText);
    QD_WRAP_END(kModule, kFile)
}

bool CQDCsvSpreadSheetReader::StoreAtCursor(IQDSpreadSheet* pSheet, int nLine, int nColumn, const CQDString& strText)
{
    if (nLine == m_nCursorLine + 1 && nColumn == 1)
    {
        if (m_nCursorLine == 0)
            m_LineCursor = pSheet->GetLineList()->Begin();
        else
            m_LineCursor.Next();
        IQDSpreadSheetLineInfo* pLine = m_LineCursor.Get();
        if (pLine == nullptr)
            QD_THROW(EQDNullObjectException, kModule, kFile);
        m_CellCursor = pLine->GetCellList()->Begin();
        m_nCursorLine = nLine;
    }
    else if (nLine == m_nCursorLine && nColumn == m_nCursorColumn + 1)
    {
        m_CellCursor.Next();
    }
    else
    {
        return false;
    }
    m_nCursorColumn = nColumn;
    IQDSpreadSheetCellInfo* pCell = m_CellCursor.Get();
    if (pCell == nullptr)
        QD_THROW(EQDNullObjectException, kModule, kFile);
    pCell->SetValue(strText);
    return true;
}

void CQDCsvSpreadSheetReader::EnsureSize(IQDSpreadSheet* pSheet, int nLines, int nColumns)
{
    QD_WRAP_BEGIN
    const int64_t nGridLines = std::max(nLines, m_nLines);
    const int64_t nGridColumns = std::max(nColumns, m_nColumns);
    if (nGridLines > kMaxLines || nGridLines * nGridColumns > kMaxCells)
        QD_THROW_ARGS(EQDFileFormatNotSupportException, kModule, kFile, GetFormatName().GetBuffer(), kTooManyCells);
    for (; m_nLines < nLines; ++m_nLines)
        pSheet->AddLine();
    for (; m_nColumns < nColumns; ++m_nColumns)
        pSheet->AddColumn();
    QD_WRAP_END(kModule, kFile)
}

void CQDCsvSpreadSheetReader::AppendByte(CQDByteArray& field, unsigned char byte)
{
    QD_WRAP_BEGIN
    const int nSize = field.GetSize();
    if (nSize == field.GetCapacity())
    {
        const std::vector<unsigned char> kept(field.GetData(), field.GetData() + nSize);
        field.Allocate(nSize > INT32_MAX / 2 ? INT32_MAX : std::max(2 * nSize, kFirstFieldCapacity));
        if (nSize > 0)
            field.Write(0, kept.data(), nSize);
    }
    field.Append(&byte, 1);
    QD_WRAP_END(kModule, kFile)
}
