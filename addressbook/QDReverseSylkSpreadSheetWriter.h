// addressbook - address-book exchange
// QDReverseSylkSpreadSheetWriter: CQDReverseSylkSpreadSheetWriter, a sheet written as SYLK with lines and columns exchanged.
#pragma once

#include "QDSylkSpreadSheetWriter.h"

// CQDReverseSylkSpreadSheetWriter: the SYLK writer with each column of the sheet written as a
// row (Y) of the file and each line as a column (X). The bounds read B;Y<columns>;X<lines>; the
// columns of the given list (or the sheet's) are written in order, each with the cell at its
// number in every line of the given line list (or the sheet's). Disabled columns, lines and cells
// are passed over and the numbers close up. No factory offers it.
class CQDReverseSylkSpreadSheetWriter : public CQDSylkSpreadSheetWriter
{
public:
    // WriteReverseBody with the same arguments.
    void Write(IQDStream* pStream, IQDSpreadSheet* pSheet, IQDCharsetConverter* pConverter,
               CQDSpreadSheetLineInfoList* pLines, CQDSpreadSheetColumnInfoList* pColumns) override;
    // B;Y<columns>;X<lines>.
    void WriteBoundsRecord(IQDStream* pStream, int nLines, int nColumns) override;
    // Column by column. A null column or line raises EQDNullObjectException, a column number
    // outside a line's cells EQDInvalidParamException.
    void WriteCellRecords(IQDStream* pStream, IQDSpreadSheet* pSheet, IQDCharsetConverter* pConverter,
                          CQDSpreadSheetLineInfoList* pLines, CQDSpreadSheetColumnInfoList* pColumns) override;

    // The steps of WriteBody (ID, creator, bounds, cells, E, flush) in this layout.
    virtual void WriteReverseBody(IQDStream* pStream, IQDSpreadSheet* pSheet, IQDCharsetConverter* pConverter,
                                  CQDSpreadSheetLineInfoList* pLines, CQDSpreadSheetColumnInfoList* pColumns);
};
