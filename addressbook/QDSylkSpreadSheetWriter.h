// addressbook - address-book exchange
// QDSylkSpreadSheetWriter: CQDSylkSpreadSheetWriter, the writer of a sheet as SYLK records.
#pragma once

#include <string>

#include "QDSpreadSheetWriter.h"

// CQDSylkSpreadSheetWriter: ID, a P record with the sheet's creator text, the bounds record
// B;Y<lines>;X<columns>, one C;Y<line>;X<column>;K"<text>" record per written cell, and E, each
// ended by CR LF. The lines of the given list (or the sheet's) are written in order; disabled
// lines, disabled cells and cells of disabled columns are passed over and the numbers close up,
// while the bounds count every line and column of the lists. Texts pass the converter's ToSystem,
// then ";" is doubled and each CR LF, CR or LF becomes the bytes 0B 20 3A.
// A sheet without creator record raises EQDNullObjectException before anything is written.
class CQDSylkSpreadSheetWriter : public IQDSpreadSheetWriter
{
public:
    // "SYLK".
    const CQDString& GetFormatName() const override;
    // WriteBody with the same arguments.
    void Write(IQDStream* pStream, IQDSpreadSheet* pSheet, IQDCharsetConverter* pConverter,
               CQDSpreadSheetLineInfoList* pLines, CQDSpreadSheetColumnInfoList* pColumns) override;
    void Release() override;

    // Writes the records and flushes the stream. A null line, cell or column raises
    // EQDNullObjectException.
    virtual void WriteBody(IQDStream* pStream, IQDSpreadSheet* pSheet, IQDCharsetConverter* pConverter,
                           CQDSpreadSheetLineInfoList* pLines, CQDSpreadSheetColumnInfoList* pColumns);
    // P;P and the creator record's text in quotation marks (";" in it doubled, so it reads back).
    virtual void WriteCreatorRecord(IQDStream* pStream, IQDSpreadSheet* pSheet);
    // B;Y<lines>;X<columns>.
    virtual void WriteBoundsRecord(IQDStream* pStream, int nLines, int nColumns);
    virtual void WriteCellRecords(IQDStream* pStream, IQDSpreadSheet* pSheet, IQDCharsetConverter* pConverter,
                                  CQDSpreadSheetLineInfoList* pLines, CQDSpreadSheetColumnInfoList* pColumns);
    // The counts of the given lists, or of the sheet's where a list is null.
    virtual void GetBounds(IQDSpreadSheet* pSheet, int& nLines, int& nColumns, CQDSpreadSheetLineInfoList* pLines,
                           CQDSpreadSheetColumnInfoList* pColumns);

protected:
    // Appends C;Y<nY>;X<nX>;K"<text>" and its line end for the cell's value.
    static void AppendCellRecord(std::string& out, int nY, int nX, const CQDString& strValue,
                                 IQDCharsetConverter* pConverter);
    // Writes B;Y<nY>;X<nX> and its line end.
    static void WriteBounds(IQDStream* pStream, int nY, int nX);
};
