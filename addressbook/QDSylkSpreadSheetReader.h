// addressbook - address-book exchange
// QDSylkSpreadSheetReader: CQDSylkSpreadSheetReader, the reader of SYLK records into a sheet.
#pragma once

#include "QDSpreadSheetCellIndex.h"
#include "QDSpreadSheetReader.h"
#include "QDSylkRecord.h"

class CQDByteArray;

// CQDSylkSpreadSheetReader: one record per line (ended by CR, LF or CR LF), a type name, then
// fields of one letter each after ";". The first record must be ID; the data must hold an E record
// that a line end closes, and nothing after it is looked at. C records give cells at their Y (line)
// and X (column), F records move that position, and a P record whose quoted P field holds
// "KAVRO-SYLK:FileInfo..." fills the sheet's creator record. Cell texts keep their bytes (";;" read
// as ";", the bytes 0B 20 3A as LF) and pass the converter's ToInternal.
// Format errors raise EQDFileFormatNotSupportException of type "SYLK" with the error text and,
// where known, " [line=<record>, column=<byte>]": a record 1 that is not ID, data ending before
// an E record, data before a field letter or a record ending in a single ";", and a cell past
// 65,535 lines or 1,024 columns or a grid past 1,000,000 cells. The sheet is empty afterwards.
class CQDSylkSpreadSheetReader : public IQDSpreadSheetReader
{
public:
    static constexpr int kMaxLines = 65535;
    static constexpr int kMaxColumns = 1024;
    static constexpr int kMaxCells = 1000000;

    CQDSylkSpreadSheetReader();

    // "SYLK".
    const CQDString& GetFormatName() const override;
    // Clear of the sheet, then ReadBody; when that fails the sheet is cleared again.
    void Read(IQDStream* pStream, IQDSpreadSheet* pSheet, IQDCharsetConverter* pConverter) override;
    void Release() override;

    virtual void ReadBody(IQDStream* pStream, IQDSpreadSheet* pSheet, IQDCharsetConverter* pConverter);
    // Parses one record (its bytes without the line end) of the given number into record. nX and
    // nY are the current position, which C and F records move.
    virtual void ParseRecord(const CQDByteArray& bytes, int& nX, int& nY, QD_SYLK_RECORD& record, int nRecord);
    // Stores a C record's K text as the cell (Y, X).
    virtual void StoreCellRecord(IQDSpreadSheet* pSheet, const QD_SYLK_RECORD& record, IQDCharsetConverter* pConverter);
    // Sets the sheet's creator record (when it has one) from a P record's creator text; the kind
    // and version of the text are added to its property map unless the kind is there already.
    virtual void StoreCreatorRecord(IQDSpreadSheet* pSheet, const QD_SYLK_RECORD& record, IQDCharsetConverter* pConverter);
    // Adds lines, then columns, until the sheet that ReadBody is filling has at least nLines and
    // nColumns; a grid past the limits is refused with the out-of-range error.
    virtual void EnsureSize(IQDSpreadSheet* pSheet, int nLines, int nColumns);
    // Appends a byte to the record buffer, doubling its capacity when it is full.
    virtual void AppendByte(CQDByteArray& buffer, unsigned char byte);

protected:
    // The record's K text unescaped and converted, stored as the cell (nLine, nColumn) after the
    // sheet has grown to it.
    void StoreCellText(IQDSpreadSheet* pSheet, int nLine, int nColumn, const QD_SYLK_RECORD& record,
                       IQDCharsetConverter* pConverter);

private:
    // The cells of the sheet being read (attached by ReadBody).
    CQDSpreadSheetCellIndex m_Cells;
    // The number of the record being stored, for the out-of-range error.
    int m_nRecord;
};
