// addressbook - address-book exchange
// QDSylkSpreadSheetWriter: a sheet and its creator record as SYLK records.
#include "QDSylkSpreadSheetWriter.h"

#include <charconv>

#include "QDCharsetConverter.h"
#include "QDCreatorInfoIF.h"
#include "QDException.h"
#include "QDRequireObject.h"
#include "QDSpreadSheetIF.h"
#include "QDStream.h"
#include "QDStreamBlockWriter.h"

namespace
{
constexpr const char* kModule = "QDStd";
constexpr const char* kFile = "QDSylkSpreadSheetWriter";

constexpr const char* kLineEnd = "\r\n";
constexpr const char* kIdRecord = "ID\r\n";
constexpr const char* kEndRecord = "E\r\n";
// How a line break travels inside a cell text.
constexpr const char* kEscapedLineEnd = "\x0B\x20\x3A";

// Hands the pointer back once QDRequire has checked it, so checks nest inside a call chain, as in
// Require(Require(pSheet)->GetCreatorInfo()).
template <class T>
T* Require(T* pObject)
{
    return QDRequire(pObject, kFile);
}

void AppendNumber(std::string& out, int nValue)
{
    // Sixteen characters hold every 32-bit int; the longest, -2147483648, takes 11. to_chars
    // writes no terminator, so the append must stop at result.ptr.
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof(digits), nValue);
    out.append(digits, result.ptr);
}

void WriteText(IQDStream* pStream, const std::string& text) { pStream->Write(text.data(), static_cast<int>(text.size())); }
} // namespace

const CQDString& CQDSylkSpreadSheetWriter::GetFormatName() const
{
    // Static, because the caller gets a reference that has to outlive this call.
    static const CQDString s_strName("SYLK");
    return s_strName;
}

void CQDSylkSpreadSheetWriter::Write(IQDStream* pStream, IQDSpreadSheet* pSheet, IQDCharsetConverter* pConverter,
                                     CQDSpreadSheetLineInfoList* pLines, CQDSpreadSheetColumnInfoList* pColumns)
{
    QD_WRAP_BEGIN
    WriteBody(pStream, pSheet, pConverter, pLines, pColumns);
    QD_WRAP_END(kModule, kFile)
}

// The object deletes itself, so it must have been created with new and must not be touched after
// this call.
void CQDSylkSpreadSheetWriter::Release() { delete this; }

void CQDSylkSpreadSheetWriter::WriteBody(IQDStream* pStream, IQDSpreadSheet* pSheet, IQDCharsetConverter* pConverter,
                                         CQDSpreadSheetLineInfoList* pLines, CQDSpreadSheetColumnInfoList* pColumns)
{
    QD_WRAP_BEGIN
    Require(pStream);
    // WriteCreatorRecord makes the same check, but by then the ID record is already out; checking
    // here keeps the stream untouched.
    Require(Require(pSheet)->GetCreatorInfo());
    WriteText(pStream, kIdRecord);
    WriteCreatorRecord(pStream, pSheet);
    int nLines = 0;
    int nColumns = 0;
    // The bounds record precedes the cells, so its numbers come from the list counts and not from
    // what is written later. With three lines, one of them disabled, it says Y3 while the cells
    // use only Y1 and Y2.
    GetBounds(pSheet, nLines, nColumns, pLines, pColumns);
    WriteBoundsRecord(pStream, nLines, nColumns);
    WriteCellRecords(pStream, pSheet, pConverter, pLines, pColumns);
    WriteText(pStream, kEndRecord);
    pStream->Flush();
    QD_WRAP_END(kModule, kFile)
}

void CQDSylkSpreadSheetWriter::WriteCreatorRecord(IQDStream* pStream, IQDSpreadSheet* pSheet)
{
    QD_WRAP_BEGIN
    const CQDString strText = Require(Require(pSheet)->GetCreatorInfo())->GetText();
    // The reader takes a single ";" as the start of the next field, so the text A;B has to go out
    // as P;P"A;;B".
    std::string record = "P;P\"";
    for (const char* p = strText.GetBuffer(); p != strText.GetBuffer() + strText.GetLength(); ++p)
    {
        if (*p == ';')
            record += ';';
        record += *p;
    }
    record += '"';
    record += kLineEnd;
    WriteText(Require(pStream), record);
    QD_WRAP_END(kModule, kFile)
}

void CQDSylkSpreadSheetWriter::WriteBoundsRecord(IQDStream* pStream, int nLines, int nColumns)
{
    QD_WRAP_BEGIN
    WriteBounds(pStream, nLines, nColumns);
    QD_WRAP_END(kModule, kFile)
}

void CQDSylkSpreadSheetWriter::WriteBounds(IQDStream* pStream, int nY, int nX)
{
    std::string record = "B;Y";
    AppendNumber(record, nY);
    record += ";X";
    AppendNumber(record, nX);
    record += kLineEnd;
    WriteText(Require(pStream), record);
}

void CQDSylkSpreadSheetWriter::WriteCellRecords(IQDStream* pStream, IQDSpreadSheet* pSheet, IQDCharsetConverter* pConverter,
                                                CQDSpreadSheetLineInfoList* pLines, CQDSpreadSheetColumnInfoList* /*pColumns*/)
{
    QD_WRAP_BEGIN
    CQDStreamBlockWriter output(Require(pStream));
    CQDSpreadSheetLineInfoList* pLineList = pLines != nullptr ? pLines : Require(pSheet)->GetLineList();
    int nLineOrdinal = 0;
    for (CQDSpreadSheetLineInfoIterator line = pLineList->Begin(); !line.IsEnd(); line.Next())
    {
        if (!Require(line.Get())->IsEnabled())
            continue;
        ++nLineOrdinal;
        int nCellOrdinal = 0;
        CQDSpreadSheetCellInfoList* pCells = line.Get()->GetCellList();
        for (CQDSpreadSheetCellInfoIterator cell = pCells->Begin(); !cell.IsEnd(); cell.Next())
        {
            IQDSpreadSheetCellInfo* pCell = Require(cell.Get());
            // The column is required before the cell's own flag is looked at, so even a disabled
            // cell must have one.
            if (!Require(pCell->GetColumn())->IsEnabled() || !pCell->IsEnabled())
                continue;
            // X is the cell's place among those written in this line, not its column's position.
            // If the second of three cells is passed over, the third becomes X2.
            AppendCellRecord(output.Pending(), nLineOrdinal, ++nCellOrdinal, pCell->GetValue(), pConverter);
        }
        output.Commit();
    }
    output.Finish();
    QD_WRAP_END(kModule, kFile)
}

// Each list falls back to the sheet's on its own, so a caller may give lines and leave columns
// null. The sheet is needed only where a list is null.
void CQDSylkSpreadSheetWriter::GetBounds(IQDSpreadSheet* pSheet, int& nLines, int& nColumns,
                                         CQDSpreadSheetLineInfoList* pLines, CQDSpreadSheetColumnInfoList* pColumns)
{
    QD_WRAP_BEGIN
    nLines = (pLines != nullptr ? pLines : Require(pSheet)->GetLineList())->GetCount();
    nColumns = (pColumns != nullptr ? pColumns : Require(pSheet)->GetColumnList())->GetCount();
    QD_WRAP_END(kModule, kFile)
}

void CQDSylkSpreadSheetWriter::AppendCellRecord(std::string& out, int nY, int nX, const CQDString& strValue,
                                                IQDCharsetConverter* pConverter)
{
    CQDString strConverted;
    // strConverted is declared outside this expression so that the converted text lives as long as
    // the reference to it. Without a converter the value is read in place.
    const CQDString& strText = pConverter != nullptr ? (strConverted = pConverter->ToSystem(strValue)) : strValue;
    out += "C;Y";
    AppendNumber(out, nY);
    out += ";X";
    AppendNumber(out, nX);
    out += ";K\"";
    const char* p = strText.GetBuffer();
    const char* pEnd = p + strText.GetLength();
    for (; p != pEnd; ++p)
    {
        // Escaping follows conversion, so it works on the bytes that are really written. The text
        // a;b, CR LF, c becomes a;;b, the bytes 0B 20 3A, then c.
        switch (*p)
        {
        case ';':
            out += ";;";
            break;
        // The test against pEnd keeps a CR in last place from looking past the text. LF followed
        // by CR counts as two breaks.
        case '\r':
            // CR LF is one line break.
            if (p + 1 != pEnd && p[1] == '\n')
                ++p;
            out += kEscapedLineEnd;
            break;
        case '\n':
            // A raw line end here would close the record in the middle of its K field, because the
            // reader splits records at CR and LF.
            out += kEscapedLineEnd;
            break;
        default:
            out += *p;
            break;
        }
    }
    out += '"';
    out += kLineEnd;
}
