// addressbook - address-book exchange
// QDCsvSpreadSheetWriter: the cells of a sheet as comma-separated bytes.
#include "QDCsvSpreadSheetWriter.h"

#include <string>

#include "QDCharsetConverter.h"
#include "QDException.h"
#include "QDSpreadSheetIF.h"
#include "QDStream.h"
#include "QDStreamBlockWriter.h"

namespace
{
// Writes a sheet as comma-separated text, giving each line as many fields as the sheet has
// columns. Write hands over to WriteBody, which converts each cell's text, has AppendField add it
// to the block writer's pending string and commits after each line. A missing object or a short
// line ends the write with an exception.
constexpr const char* kModule = "QDStd";
constexpr const char* kFile = "QDCsvSpreadSheetWriter";

constexpr char kComma = 0x2C;
constexpr char kQuote = 0x22;
constexpr const char* kLineEnd = "\r\n";

// The field of a text: quoted with its quotation marks doubled when it holds one, quoted when it
// holds a separator or a line end, else bare.
void AppendField(std::string& out, const CQDString& strText)
{
    // The explicit length keeps a zero byte inside the text from cutting it short.
    const std::string text(strText.GetBuffer(), static_cast<size_t>(strText.GetLength()));
    // Tested first because this branch also covers separators and line ends: a"b,c becomes
    // "a""b,c".
    if (text.find(kQuote) != std::string::npos)
    {
        out += kQuote;
        for (char ch : text)
        {
            if (ch == kQuote)
                out += kQuote;
            out += ch;
        }
        out += kQuote;
    }
    else if (text.find_first_of(",\r\n") != std::string::npos)
    {
        // No quotation mark can occur here, so the text is copied whole. Left bare, a,b would read
        // back as two fields.
        out += kQuote;
        out += text;
        out += kQuote;
    }
    else
    {
        out += text;
    }
}
} // namespace

const CQDString& CQDCsvSpreadSheetWriter::GetFormatName() const
{
    static const CQDString s_strName("CSV");
    return s_strName;
}

void CQDCsvSpreadSheetWriter::Write(IQDStream* pStream, IQDSpreadSheet* pSheet, IQDCharsetConverter* pConverter,
                                    CQDSpreadSheetLineInfoList* /*pLines*/, CQDSpreadSheetColumnInfoList* /*pColumns*/)
{
    QD_WRAP_BEGIN
    WriteBody(pStream, pSheet, pConverter);
    QD_WRAP_END(kModule, kFile)
}

void CQDCsvSpreadSheetWriter::Release() { delete this; }

void CQDCsvSpreadSheetWriter::WriteBody(IQDStream* pStream, IQDSpreadSheet* pSheet, IQDCharsetConverter* pConverter)
{
    QD_WRAP_BEGIN
    if (pStream == nullptr || pSheet == nullptr)
        QD_THROW(EQDNullObjectException, kModule, kFile);
    const int nColumns = pSheet->GetColumnCount();
    CQDStreamBlockWriter output(pStream);
    std::string& pending = output.Pending();
    CQDSpreadSheetLineInfoList* pLineList = pSheet->GetLineList();
    for (CQDSpreadSheetLineInfoIterator line = pLineList->Begin(); !line.IsEnd(); line.Next())
    {
        if (line.Get() == nullptr)
            QD_THROW(EQDNullObjectException, kModule, kFile);
        CQDSpreadSheetCellInfoIterator cell = line.Get()->GetCellList()->Begin();
        for (int nColumn = 1; nColumn <= nColumns; ++nColumn, cell.Next())
        {
            // A line with fewer cells than the column count is refused; cells beyond that count
            // are not visited.
            if (cell.IsEnd())
                QD_THROW(EQDInvalidParamException, kModule, kFile);
            if (cell.Get() == nullptr)
                QD_THROW(EQDNullObjectException, kModule, kFile);
            if (nColumn > 1)
                pending += kComma;
            const CQDString& strValue = cell.Get()->GetValue();
            // Conversion comes before quoting, so AppendField examines the bytes that are actually
            // written.
            AppendField(pending, pConverter != nullptr ? pConverter->ToSystem(strValue) : strValue);
        }
        // The last line gets its line end too.
        pending += kLineEnd;
        output.Commit();
    }
    output.Finish();
    // Flushed only after the block writer has finished with the stream.
    pStream->Flush();
    QD_WRAP_END(kModule, kFile)
}
