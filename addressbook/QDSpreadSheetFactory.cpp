// addressbook - address-book exchange
// QDSpreadSheetFactory: format names to creator records, readers and writers; the standard parts.
#include "QDSpreadSheetFactory.h"

#include "QDCsvSpreadSheetReader.h"
#include "QDCsvSpreadSheetWriter.h"
#include "QDException.h"
#include "QDSpreadSheetCellInfo.h"
#include "QDSpreadSheetColumnInfo.h"
#include "QDSpreadSheetLineInfo.h"
#include "QDSylkCreatorInfo.h"
#include "QDSylkSpreadSheetReader.h"
#include "QDSylkSpreadSheetWriter.h"

namespace
{
// Chooses a creator record, reader or writer by comparing the format name with two known names,
// and makes lines, columns and cells without any such choice. Each creation hands a new object to
// the caller, who must release it. A further format needs a branch in all three format functions,
// or a sheet might be readable in it but not writable.
constexpr const char* kModule = "QDStd";
constexpr const char* kFile = "QDSpreadSheetFactory";
constexpr const char* kFormatCsv = "CSV";
constexpr const char* kFormatSylk = "SYLK";
constexpr const char* kNotSupported = "Not supported format.";

#define QD_FACTORY_NEW(T) QD_NEW(kModule, kFile, T)

// Takes the line number as a parameter so that the error carries the place of the refusing call,
// not of this function. Since it never returns, the callers need no return value after it.
[[noreturn]] void RefuseFormat(const CQDString& strFormat, int nLine)
{
    throw new EQDFileFormatNotSupportException(kModule, kFile, nLine, strFormat.GetBuffer(), kNotSupported);
}
} // namespace

CQDSpreadSheetFactory& CQDSpreadSheetFactory::GetDefault()
{
    // Built on the first call, with the language guaranteeing a single construction when several
    // threads arrive together; later calls return the same object.
    static CQDSpreadSheetFactory s_factory;
    return s_factory;
}

IQDCreatorInfo* CQDSpreadSheetFactory::CreateCreatorInfo(const CQDString& strFormat)
{
    QD_WRAP_BEGIN
    if (strFormat.Compare(kFormatSylk) == 0)
        return QD_FACTORY_NEW(CQDSylkCreatorInfo);
    if (strFormat.Compare(kFormatCsv) == 0)
        return QD_FACTORY_NEW(CQDCreatorInfo);
    // Reached when neither name matched: "csv" in small letters fails both comparisons and ends
    // here.
    RefuseFormat(strFormat, __LINE__);
    QD_WRAP_END(kModule, kFile)
}

IQDSpreadSheetReader* CQDSpreadSheetFactory::CreateReader(const CQDString& strFormat)
{
    QD_WRAP_BEGIN
    if (strFormat.Compare(kFormatSylk) == 0)
        return QD_FACTORY_NEW(CQDSylkSpreadSheetReader);
    if (strFormat.Compare(kFormatCsv) == 0)
        return QD_FACTORY_NEW(CQDCsvSpreadSheetReader);
    RefuseFormat(strFormat, __LINE__);
    QD_WRAP_END(kModule, kFile)
}

IQDSpreadSheetWriter* CQDSpreadSheetFactory::CreateWriter(const CQDString& strFormat)
{
    QD_WRAP_BEGIN
    if (strFormat.Compare(kFormatSylk) == 0)
        return QD_FACTORY_NEW(CQDSylkSpreadSheetWriter);
    if (strFormat.Compare(kFormatCsv) == 0)
        return QD_FACTORY_NEW(CQDCsvSpreadSheetWriter);
    RefuseFormat(strFormat, __LINE__);
    QD_WRAP_END(kModule, kFile)
}

IQDSpreadSheetLineInfo* CQDSpreadSheetFactory::CreateLineInfo()
{
    QD_WRAP_BEGIN
    return QD_FACTORY_NEW(CQDSpreadSheetLineInfo);
    QD_WRAP_END(kModule, kFile)
}

IQDSpreadSheetColumnInfo* CQDSpreadSheetFactory::CreateColumnInfo()
{
    QD_WRAP_BEGIN
    return QD_FACTORY_NEW(CQDSpreadSheetColumnInfo);
    QD_WRAP_END(kModule, kFile)
}

IQDSpreadSheetCellInfo* CQDSpreadSheetFactory::CreateCellInfo()
{
    QD_WRAP_BEGIN
    return QD_FACTORY_NEW(CQDSpreadSheetCellInfo);
    QD_WRAP_END(kModule, kFile)
}
