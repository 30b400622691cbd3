// addressbook - address-book exchange
// QDCsvSpreadSheetReader: CQDCsvSpreadSheetReader, the reader of comma-separated text into a sheet.
#pragma once

#include "QDSpreadSheetCellIndex.h"
#include "QDSpreadSheetReader.h"

class CQDByteArray;

// CQDCsvSpreadSheetReader: fields separated by ",", lines ended by CR, LF or CR LF (LF CR is two
// ends); a field that starts with a quotation mark holds ",", CR and LF as data, and two
// quotation marks in it stand for one. Bytes are never decoded; each non-empty cell text passes
// the converter's ToInternal. Every field that a separator or a line end closes makes its cell
// non-null; a last field at the end of the data is stored only when it holds bytes.
// A grid past 65,535 lines or 1,000,000 cells ends the read with
// EQDFileFormatNotSupportException (type "CSV", "Too many cells.") and an empty sheet.
class CQDCsvSpreadSheetReader : public IQDSpreadSheetReader
{
public:
    static constexpr int kMaxLines = 65535;
    static constexpr int kMaxCells = 1000000;

    CQDCsvSpreadSheetReader();

    // "CSV".
    const CQDString& GetFormatName() const override;
    // Clear of the sheet, then ReadBody; when that fails the sheet is cleared again.
    void Read(IQDStream* pStream, IQDSpreadSheet* pSheet, IQDCharsetConverter* pConverter) override;
    void Release() override;

    virtual void ReadBody(IQDStream* pStream, IQDSpreadSheet* pSheet, IQDCharsetConverter* pConverter);
    // Grows the sheet to the cell and sets it to the field's bytes (UTF-8 tag, then ToInternal).
    virtual void StoreCell(IQDSpreadSheet* pSheet, int nLine, int nColumn, const CQDByteArray& bytes,
                           IQDCharsetConverter* pConverter);
    // Adds lines, then columns, until the sheet has at least nLines and nColumns; the sheet is the
    // one that ReadBody is filling.
    virtual void EnsureSize(IQDSpreadSheet* pSheet, int nLines, int nColumns);
    // Appends a byte to the field, doubling the array's capacity when it is full.
    virtual void AppendByte(CQDByteArray& field, unsigned char byte);

private:
    // The cells of the sheet being read (attached by ReadBody).
    CQDSpreadSheetCellIndex m_Cells;
};
