// addressbook - address-book exchange
// QDSpreadSheetReader: the frame of a reader's Read, shared by the formats.
#include "QDSpreadSheetReader.h"

#include "QDException.h"
#include "QDSpreadSheetIF.h"

void QDReadIntoEmptySheet(IQDStream* pStream, IQDSpreadSheet* pSheet, const char* szFile,
                          const std::function<void()>& readBody)
{
    if (pStream == nullptr || pSheet == nullptr)
        QD_THROW(EQDNullObjectException, "QDStd", szFile);
    pSheet->Clear();
    try
    {
        readBody();
    }
    catch (...)
    {
        pSheet->Clear();
        throw;
    }
}
