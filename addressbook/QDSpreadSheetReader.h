// addressbook - address-book exchange
// QDSpreadSheetReader: IQDSpreadSheetReader, the reader of one file format into a sheet.
#pragma once

#include <functional>

class CQDString;
class IQDCharsetConverter;
class IQDSpreadSheet;
class IQDStream;

// IQDSpreadSheetReader: made for one load and released after it. Read empties the sheet first and
// again when reading fails, so a failed read leaves an empty grid; the stream is open and
// positioned by the caller.
class IQDSpreadSheetReader
{
public:
    virtual ~IQDSpreadSheetReader() = default;

    virtual const CQDString& GetFormatName() const = 0;
    // The converter (null: none) turns each non-empty cell text into the internal charset.
    virtual void Read(IQDStream* pStream, IQDSpreadSheet* pSheet, IQDCharsetConverter* pConverter) = 0;
    // Deletes the reader.
    virtual void Release() = 0;
};

// What every reader's Read does: the sheet emptied, then readBody; when that throws, the sheet is
// emptied again and the exception passes on. A null stream or sheet raises EQDNullObjectException
// (module "QDStd", file szFile).
void QDReadIntoEmptySheet(IQDStream* pStream, IQDSpreadSheet* pSheet, const char* szFile,
                          const std::function<void()>& readBody);
