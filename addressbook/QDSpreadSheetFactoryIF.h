// addressbook - address-book exchange
// QDSpreadSheetFactoryIF: IQDSpreadSheetFactory, the maker of a sheet's parts, records, readers and writers.
#pragma once

class CQDString;
class IQDCreatorInfo;
class IQDSpreadSheetCellInfo;
class IQDSpreadSheetColumnInfo;
class IQDSpreadSheetLineInfo;
class IQDSpreadSheetReader;
class IQDSpreadSheetWriter;

// IQDSpreadSheetFactory: turns a format name into its creator record, reader and writer, and makes
// the model's lines, columns and cells. Every object returned is new and belongs to the caller,
// who gives it up through the object's Release; none of the operations returns null.
class IQDSpreadSheetFactory
{
public:
    virtual ~IQDSpreadSheetFactory() = default;

    virtual IQDCreatorInfo* CreateCreatorInfo(const CQDString& strFormat) = 0;
    virtual IQDSpreadSheetReader* CreateReader(const CQDString& strFormat) = 0;
    virtual IQDSpreadSheetWriter* CreateWriter(const CQDString& strFormat) = 0;
    virtual IQDSpreadSheetLineInfo* CreateLineInfo() = 0;
    virtual IQDSpreadSheetColumnInfo* CreateColumnInfo() = 0;
    virtual IQDSpreadSheetCellInfo* CreateCellInfo() = 0;
};
