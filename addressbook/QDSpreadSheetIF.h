// addressbook - address-book exchange
// QDSpreadSheetIF: IQDSpreadSheet, the in-memory table through which address books travel.
#pragma once

#include "QDSpreadSheetCellInfoList.h"
#include "QDSpreadSheetColumnInfoList.h"
#include "QDSpreadSheetLineInfoList.h"
#include "QDSpreadSheetPropertyMap.h"

class IQDCharsetConverter;
class IQDCreatorInfo;
class IQDSpreadSheetFactory;
class IQDStream;

// IQDSpreadSheet: a grid of text cells in numbered lines and columns (both from 1), a creator
// record of the file last loaded, a property map and the factory that makes its parts, readers
// and writers. Every line holds one cell per column, in column order. Failures are exceptions of
// the EQDException family (module "QDStd"). No lock: one thread at a time.
// The address-book sheet derives from the implementation and appends its own operations after
// these, so their order must not change.
class IQDSpreadSheet
{
public:
    virtual ~IQDSpreadSheet() = default;

    // Null when there is none.
    virtual IQDCreatorInfo* GetCreatorInfo() = 0;
    // Empties the sheet, then max(lines, 1) lines of max(columns, 1) empty cells.
    virtual void Create(int nLines, int nColumns) = 0;
    // Reads the stream in the format (rewound when open, else opened for reading): the creator
    // record becomes a new one of the format, the reader empties the grid first and also when it
    // fails. With bClose the stream is closed at the end, also when an exception passes.
    virtual void Load(IQDStream* pStream, const CQDString& strFormat, IQDCharsetConverter* pConverter, bool bClose) = 0;
    // Writes the sheet in the format (rewound when open, else opened for writing); the lists
    // (null: the sheet's own) go to the writer. The creator record is not changed.
    virtual void Save(IQDStream* pStream, const CQDString& strFormat, IQDCharsetConverter* pConverter,
                      CQDSpreadSheetLineInfoList* pLines, CQDSpreadSheetColumnInfoList* pColumns, bool bClose) = 0;
    // Empties the property map, the lines and the columns; creator record and factory stay.
    virtual void Clear() = 0;
    // AppendLines (bBelow) or AppendColumns of the other sheet.
    virtual void Join(IQDSpreadSheet* pOther, bool bBelow) = 0;
    // Appends the other sheet's data lines, matching columns by the header texts of line 1.
    virtual void Merge(IQDSpreadSheet* pOther, bool bAddColumns) = 0;
    // The text of a cell: no such line or a null cell raises EQDNullObjectException, a column
    // outside the line EQDInvalidParamException.
    virtual CQDString& GetCellValue(int nLine, int nColumn) = 0;
    virtual void SetCellValue(int nLine, int nColumn, const CQDString& strValue) = 0;
    virtual int GetLineCount() = 0;
    virtual CQDSpreadSheetLineInfoList* GetLineList() = 0;
    // InsertLine(line count + 1).
    virtual IQDSpreadSheetLineInfo* AddLine() = 0;
    // Above the line count appends, below 1 inserts first, else before that line; one new cell
    // per column. Returns the new line.
    virtual IQDSpreadSheetLineInfo* InsertLine(int nIndex) = 0;
    // Nothing without lines; a number outside 1 to the line count removes line 1.
    virtual void RemoveLine(int nIndex) = 0;
    virtual int GetColumnCount() = 0;
    virtual CQDSpreadSheetColumnInfoList* GetColumnList() = 0;
    // InsertColumn(column count + 1).
    virtual IQDSpreadSheetColumnInfo* AddColumn() = 0;
    // As InsertLine for columns; every line gets a new cell at the column's position.
    virtual IQDSpreadSheetColumnInfo* InsertColumn(int nIndex) = 0;
    // A number outside 1 to the column count removes column 1; a sheet without columns raises
    // EQDInvalidParamException.
    virtual void RemoveColumn(int nIndex) = 0;
    virtual TQDSpreadSheetPropertyMap& GetProperties() = 0;
    virtual IQDSpreadSheetFactory* GetFactory() = 0;
    // Null is ignored; lines made before keep the factory their cell lists have.
    virtual void SetFactory(IQDSpreadSheetFactory* pFactory) = 0;
    // The number of the first line whose cell in the column (outside 1 to the column count: 1)
    // equals the text without regard to ASCII letter case; -1 when none.
    virtual int FindLine(const char* szText, int nColumn) = 0;
    // Appends the other's lines below this sheet's, with their texts and flags.
    virtual void AppendLines(IQDSpreadSheet* pOther) = 0;
    // Appends the other's columns right of this sheet's, line by line of the same number.
    virtual void AppendColumns(IQDSpreadSheet* pOther) = 0;
};
