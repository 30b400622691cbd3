// addressbook - address-book exchange
// DUISpreadSheetFactory: the address-book sheet's parts, creator records, readers and writers.
#include "DUISpreadSheetFactory.h"

#include "DUISpreadSheetCellInfo.h"
#include "QDCsvSpreadSheetReader.h"
#include "QDCsvSpreadSheetWriter.h"
#include "QDException.h"
#include "QDSpreadSheetColumnInfo.h"
#include "QDSpreadSheetLineInfo.h"
#include "QDSylkCreatorInfo.h"
#include "QDSylkSpreadSheetReader.h"
#include "QDSylkSpreadSheetWriter.h"

namespace
{
// Both names go into the not-supported exception and into the guarded allocations below, so an
// error raised in this factory names its module and source.
constexpr const char* kModule = "QDDUIFW";
constexpr const char* kFile = "DUISpreadSheetFactory";

// A new object of the format's class (TSylk for "SYLK", TCsv for "CSV"); another name raises the
// not-supported exception with the error text.
template <class TResult, class TSylk, class TCsv>
TResult* MakeForFormat(const CQDString& strFormat, const char* szError, int nLine)
{
    // The number handed on is the __LINE__ of the calling Create method, so an error points at
    // that method and not at this shared helper.
    if (strFormat.Compare("SYLK") == 0)
        return QDNewGuarded<TSylk>(kModule, kFile, nLine);
    if (strFormat.Compare("CSV") == 0)
        return QDNewGuarded<TCsv>(kModule, kFile, nLine);
    // "sylk", "Csv" and an empty name all end here, so a caller gets an exception and not a null
    // pointer. It is thrown as a pointer, which a handler must catch as one.
    throw new EQDFileFormatNotSupportException(kModule, kFile, nLine, strFormat.GetBuffer(), szError);
}
} // namespace

// The result type hides which class was made. CDUISpreadSheet::SylkCreator uses a dynamic_cast to
// reach a SYLK record behind such a base pointer.
IQDCreatorInfo* CDUISpreadSheetFactory::CreateCreatorInfo(const CQDString& strFormat)
{
    return MakeForFormat<IQDCreatorInfo, CQDSylkCreatorInfo, CQDCreatorInfo>(strFormat, "Not supported format.",
                                                                             __LINE__);
}

IQDSpreadSheetReader* CDUISpreadSheetFactory::CreateReader(const CQDString& strFormat)
{
    return MakeForFormat<IQDSpreadSheetReader, CQDSylkSpreadSheetReader, CQDCsvSpreadSheetReader>(strFormat, "",
                                                                                                  __LINE__);
}

IQDSpreadSheetWriter* CDUISpreadSheetFactory::CreateWriter(const CQDString& strFormat)
{
    return MakeForFormat<IQDSpreadSheetWriter, CQDSylkSpreadSheetWriter, CQDCsvSpreadSheetWriter>(strFormat, "",
                                                                                                  __LINE__);
}

// Lines, columns and cells take no format name: the same classes serve a sheet in either format.
IQDSpreadSheetLineInfo* CDUISpreadSheetFactory::CreateLineInfo()
{
    return QD_NEW(kModule, kFile, CQDSpreadSheetLineInfo);
}

IQDSpreadSheetColumnInfo* CDUISpreadSheetFactory::CreateColumnInfo()
{
    return QD_NEW(kModule, kFile, CQDSpreadSheetColumnInfo);
}

IQDSpreadSheetCellInfo* CDUISpreadSheetFactory::CreateCellInfo()
{
    return QD_NEW(kModule, kFile, CDUISpreadSheetCellInfo);
}
