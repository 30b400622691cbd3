// addressbook - address-book exchange
// DUISpreadSheetFactory: CDUISpreadSheetFactory, the factory of the address-book sheet's parts.
#pragma once

#include "QDSpreadSheetFactoryIF.h"

// CDUISpreadSheetFactory: the standard lines, columns, creator records, readers and writers
// ("SYLK" and "CSV", compared with letter case), with cells that check themselves
// (CDUISpreadSheetCellInfo). Another format name raises EQDFileFormatNotSupportException with the
// name as type: with the error "Not supported format." from CreateCreatorInfo, without error text
// from CreateReader and CreateWriter. Memory exhaustion raises EQDMemoryAllocException. All with
// module "QDDUIFW" and file "DUISpreadSheetFactory". Holds no state.
class CDUISpreadSheetFactory : public IQDSpreadSheetFactory
{
public:
    IQDCreatorInfo* CreateCreatorInfo(const CQDString& strFormat) override;
    IQDSpreadSheetReader* CreateReader(const CQDString& strFormat) override;
    IQDSpreadSheetWriter* CreateWriter(const CQDString& strFormat) override;
    IQDSpreadSheetLineInfo* CreateLineInfo() override;
    IQDSpreadSheetColumnInfo* CreateColumnInfo() override;
    IQDSpreadSheetCellInfo* CreateCellInfo() override;
};
