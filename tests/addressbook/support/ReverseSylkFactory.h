// addressbook tests
// ReverseSylkFactory: a factory of a caller's own that hands out the reverse SYLK reader and writer for "SYLK".
#pragma once

#include "QDReverseSylkSpreadSheetReader.h"
#include "QDReverseSylkSpreadSheetWriter.h"
#include "QDSpreadSheetFactory.h"

// The standard factory, except that "SYLK" reads and writes with lines and columns exchanged.
class CReverseSylkFactory : public CQDSpreadSheetFactory
{
public:
    IQDSpreadSheetReader* CreateReader(const CQDString& strFormat) override
    {
        if (strFormat.Compare("SYLK") == 0)
            return new CQDReverseSylkSpreadSheetReader;
        return CQDSpreadSheetFactory::CreateReader(strFormat);
    }
    IQDSpreadSheetWriter* CreateWriter(const CQDString& strFormat) override
    {
        if (strFormat.Compare("SYLK") == 0)
            return new CQDReverseSylkSpreadSheetWriter;
        return CQDSpreadSheetFactory::CreateWriter(strFormat);
    }
};
