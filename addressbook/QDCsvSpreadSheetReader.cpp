// addressbook - address-book exchange
// QDCsvSpreadSheetReader: comma-separated bytes into the cells of a sheet.
#include "QDCsvSpreadSheetReader.h"

#include "QDByteArray.h"
#include "QDCharsetConverter.h"
#include "QDException.h"
#include "QDGrowingByteArray.h"
#include "QDSpreadSheetIF.h"
#include "QDStreamBlockReader.h"

namespace
{
constexpr const char* kModule = "QDStd";
constexpr const char* kFile = "QDCsvSpreadSheetReader";
constexpr const char* kTooManyCells = "Too many cells.";

constexpr unsigned char kComma = 0x2C;
constexpr unsigned char kQuote = 0x22;
constexpr unsigned char kCR = 0x0D;
constexpr unsigned char kLF = 0x0A;
} // namespace

CQDCsvSpreadSheetReader::CQDCsvSpreadSheetReader() : m_Cells(kMaxLines, kMaxCells, kMaxCells) {}

const CQDString& CQDCsvSpreadSheetReader::GetFormatName() const
{
    static const CQDString s_strName("CSV");
    return s_strName;
}

void CQDCsvSpreadSheetReader::Read(IQDStream* pStream, IQDSpreadSheet* pSheet, IQDCharsetConverter* pConverter)
{
    QD_WRAP_BEGIN
    QDReadIntoEmptySheet(pStream, pSheet, kFile, [&] { ReadBody(pStream, pSheet, pConverter); });
    QD_WRAP_END(kModule, kFile)
}

void CQDCsvSpreadSheetReader::Release() { delete this; }

void CQDCsvSpreadSheetReader::ReadBody(IQDStream* pStream, IQDSpreadSheet* pSheet, IQDCharsetConverter* pConverter)
{
    QD_WRAP_BEGIN
    m_Cells.Attach(pSheet);
    CQDStreamBlockReader input(pStream);
    CQDByteArray field;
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
    m_Cells.SetValue(nLine, nColumn, strText);
    QD_WRAP_END(kModule, kFile)
}

void CQDCsvSpreadSheetReader::EnsureSize(IQDSpreadSheet* /*pSheet*/, int nLines, int nColumns)
{
    QD_WRAP_BEGIN
    if (!m_Cells.Grow(nLines, nColumns))
        QD_THROW_ARGS(EQDFileFormatNotSupportException, kModule, kFile, GetFormatName().GetBuffer(), kTooManyCells);
    QD_WRAP_END(kModule, kFile)
}

void CQDCsvSpreadSheetReader::AppendByte(CQDByteArray& field, unsigned char byte)
{
    QD_WRAP_BEGIN
    QDAppendGrowing(field, byte);
    QD_WRAP_END(kModule, kFile)
}
