// addressbook - address-book exchange
// QDReverseSylkSpreadSheetReader: SYLK cell records stored transposed.
#include "QDReverseSylkSpreadSheetReader.h"

#include "QDException.h"

void CQDReverseSylkSpreadSheetReader::StoreCellRecord(IQDSpreadSheet* pSheet, const QD_SYLK_RECORD& record,
                                                      IQDCharsetConverter* pConverter)
{
    QD_WRAP_BEGIN
    StoreCellText(pSheet, record.nX, record.nY, record, pConverter);
    QD_WRAP_END("QDStd", "QDReverseSylkSpreadSheetReader")
}
