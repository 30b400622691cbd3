// addressbook - address-book exchange
// QDReverseSylkSpreadSheetReader: CQDReverseSylkSpreadSheetReader, SYLK read with lines and columns exchanged.
#pragma once

#include "QDSylkSpreadSheetReader.h"

// CQDReverseSylkSpreadSheetReader: the SYLK reader, except that a cell record's X is the sheet's
// line and its Y the sheet's column. Records, errors, limits (in the sheet's lines and columns)
// and the creator record are the SYLK reader's. No factory offers it; a caller makes it and calls
// Read, or hands it out from a factory of its own.
class CQDReverseSylkSpreadSheetReader : public CQDSylkSpreadSheetReader
{
public:
    // Stores the K text as the cell (X, Y).
    void StoreCellRecord(IQDSpreadSheet* pSheet, const QD_SYLK_RECORD& record, IQDCharsetConverter* pConverter) override;
};
