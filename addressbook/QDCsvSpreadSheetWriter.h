// addressbook - address-book exchange
// QDCsvSpreadSheetWriter: CQDCsvSpreadSheetWriter, the writer of a sheet as comma-separated text.
#pragma once

#include "QDSpreadSheetWriter.h"

// CQDCsvSpreadSheetWriter: every cell of every line, enabled or not, lines ended by CR LF (the
// last one too). A text with a quotation mark is enclosed in quotation marks with each of its
// own doubled; one with ",", CR or LF is enclosed; any other, empty or with spaces, is written
// bare. Each text passes the converter's ToSystem. A sheet without lines writes nothing.
class CQDCsvSpreadSheetWriter : public IQDSpreadSheetWriter
{
public:
    // "CSV".
    const CQDString& GetFormatName() const override;
    // WriteBody; a CSV file holds the whole sheet, so the two lists are not used.
    void Write(IQDStream* pStream, IQDSpreadSheet* pSheet, IQDCharsetConverter* pConverter,
               CQDSpreadSheetLineInfoList* pLines, CQDSpreadSheetColumnInfoList* pColumns) override;
    void Release() override;

    // Writes the lines and flushes the stream. A line without a cell for every column raises
    // EQDInvalidParamException, a null line or cell EQDNullObjectException.
    virtual void WriteBody(IQDStream* pStream, IQDSpreadSheet* pSheet, IQDCharsetConverter* pConverter);
};
