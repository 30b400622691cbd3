// addressbook - address-book exchange
// QDSpreadSheetFactory: CQDSpreadSheetFactory, the standard factory of sheets' parts, readers and writers.
#pragma once

#include "QDSpreadSheetFactoryIF.h"

// CQDSpreadSheetFactory: the standard parts, and for the format "CSV" the CSV reader and writer
// with a CQDCreatorInfo; for "SYLK" the SYLK reader and writer with a CQDSylkCreatorInfo (the
// reverse SYLK layout is not offered). Format names compare byte for byte
// with letter case; any other name raises EQDFileFormatNotSupportException (type: the name,
// error "Not supported format."), memory exhaustion EQDMemoryAllocException, both with module
// "QDStd" and file "QDSpreadSheetFactory". Holds no state: one process-wide instance serves every
// thread.
class CQDSpreadSheetFactory : public IQDSpreadSheetFactory
{
public:
    // The process-wide factory that sheets made without one use.
    static CQDSpreadSheetFactory& GetDefault();

    IQDCreatorInfo* CreateCreatorInfo(const CQDString& strFormat) override;
    IQDSpreadSheetReader* CreateReader(const CQDString& strFormat) override;
    IQDSpreadSheetWriter* CreateWriter(const CQDString& strFormat) override;
    IQDSpreadSheetLineInfo* CreateLineInfo() override;
    IQDSpreadSheetColumnInfo* CreateColumnInfo() override;
    IQDSpreadSheetCellInfo* CreateCellInfo() override;
};
