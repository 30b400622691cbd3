// addressbook - address-book exchange
// QDSpreadSheetWriter: IQDSpreadSheetWriter, the writer of a sheet in one file format.
#pragma once

class CQDSpreadSheetColumnInfoList;
class CQDSpreadSheetLineInfoList;
class CQDString;
class IQDCharsetConverter;
class IQDSpreadSheet;
class IQDStream;

// IQDSpreadSheetWriter: made for one save and released after it; writes into an open stream and
// flushes it, closing is the caller's.
class IQDSpreadSheetWriter
{
public:
    virtual ~IQDSpreadSheetWriter() = default;

    virtual const CQDString& GetFormatName() const = 0;
    // The converter (null: none) turns each cell text into the file's charset. The lists (null:
    // the sheet's own) choose and order what a format that can leave parts out writes.
    virtual void Write(IQDStream* pStream, IQDSpreadSheet* pSheet, IQDCharsetConverter* pConverter,
                       CQDSpreadSheetLineInfoList* pLines, CQDSpreadSheetColumnInfoList* pColumns) = 0;
    // Deletes the writer.
    virtual void Release() = 0;
};
