// dui - dialog definitions and data model
// DUITable: CDUITable, a list setting: a header of captions and rows of IO data cells.
#pragma once

#include "DUIInfoBase.h"
#include "DUIReferenceMap.h"
#include "DUITableHeader.h"
#include "DUITableRow.h"
#include "TQDObjectList.h"

class CDUIManager;
class CQDXmlElement;

// CDUITable: owns its rows (not their cells, which belong to the IO data collection). A variable
// table adds and removes rows at run time, their cells made from its template row; a fixed table
// keeps the rows its definition gives. Rows and columns count from 0; outside the table the
// operations do nothing, or answer false, empty or 0. No lock of its own.
class CDUITable : public TQDObjectList<CDUITableRow, CDUITableRowIterator, CDUITableRowConstIterator>,
                  public CDUIReferenceMap,
                  public CDUIInfoBase
{
public:
    explicit CDUITable(const char* szName = nullptr);
    CDUITable(const CDUITable&) = delete;
    ~CDUITable() override;
    // The values of the other table, as CopyFrom.
    CDUITable& operator=(const CDUITable& other);

    void DeleteObject(CDUITableRow* pRow) override;
    // A new row; EQDMemoryAllocException ("QDDUIFW", "DUITable", 55) when memory is out.
    CDUITableRow* CreateObject() override;
    // Variable tables only (else null): a new row with cells from the template, taking the source
    // row's values.
    CDUITableRow* Add(CDUITableRow* pSource) override;

    virtual void Load(CDUIManager* pManager, CQDXmlElement* pElement);
    virtual CDUITableHeader* GetHeader() { return &m_Header; }
    virtual const CQDString& GetName() const { return m_strName; }
    virtual void SetName(const char* szName) { m_strName = szName; }
    virtual bool IsVariable() const { return m_bVariable; }
    // The one value of all cells when they agree, else empty.
    virtual void GetValue(CQDVariant& out);
    virtual void GetCellValue(int nRow, int nColumn, CQDVariant& out);
    virtual void SetValue(const CQDVariant& value);
    virtual void SetCellValue(int nRow, int nColumn, const CQDVariant& value);
    // The first row whose cell in the column has exactly the text; -1 when none.
    virtual int FindRow(const char* szText, int nColumn);
    // A variable table takes as many new rows as the other has; a fixed table takes the values of
    // the rows both have and empties the rest of its own.
    virtual void CopyFrom(const CDUITable& other);
    // The list's copy of another table is the table copy above.
    void CopyFrom(const TQDObjectListBase& other) override;
    // Variable tables only (else null): a new row before the index (negative: 0; at or past the
    // end: appended), its first cell set to the value.
    virtual CDUITableRow* InsertRow(int nIndex, const CQDVariant& value);
    virtual CDUITableRow* AddRow(const CQDVariant& value);
    // Empties the row's cells; a variable table also removes the row.
    virtual void RemoveRow(int nIndex);
    virtual void RemoveAllRows();
    // Row by row; the first failing row ends it with its cell's text.
    virtual bool CheckValue(CQDString& strError);
    virtual bool CheckCellValue(int nRow, int nColumn, CQDString& strError);
    virtual void GetSubValue(int nRow, int nColumn, int nIndex, CQDVariant& out);
    virtual void SetSubValue(int nRow, int nColumn, int nIndex, CQDVariant& value);
    virtual void InsertSubItem(int nRow, int nColumn, int nIndex, CQDVariant& value);
    virtual void AddSubItem(int nRow, int nColumn, CQDVariant& value);
    virtual void RemoveSubItem(int nRow, int nColumn, int nIndex);
    virtual void RemoveAllSubItem(int nRow, int nColumn);
    virtual int GetSubItemCount(int nRow, int nColumn);
    virtual void OutputData();
    virtual CDUIManager* GetManager() const { return m_pManager; }

    CDUITableRow* GetTemplateRow() { return &m_TemplateRow; }

    // One cell's flags.
    void SetRowEmpty(int nRow, int nColumn, bool bFlag);
    bool IsRowEmpty(int nRow, int nColumn) const;
    void SetRowSendForced(int nRow, int nColumn, bool bFlag);
    bool IsRowSendForced(int nRow, int nColumn) const;
    void SetRowSupported(int nRow, int nColumn, bool bFlag);
    bool IsRowSupported(int nRow, int nColumn) const;
    void SetRowEnabled(int nRow, int nColumn, bool bFlag);
    bool IsRowEnabled(int nRow, int nColumn) const;
    void SetRowModify(int nRow, int nColumn, bool bFlag);
    bool IsRowModify(int nRow, int nColumn) const;
    // Every cell's flags; the tests are true when every row has the flag (and for no rows),
    // IsModify when any row has a modified cell.
    void SetEmpty(bool bFlag);
    bool IsEmpty() const;
    void SetSendForced(bool bFlag);
    bool IsSendForced() const;
    void SetSupported(bool bFlag);
    bool IsSupported() const;
    void SetEnabled(bool bFlag);
    bool IsEnabled() const;
    void SetModify(bool bFlag);
    bool IsModify() const;

private:
    // The row at the index, or null outside the table.
    CDUITableRow* RowAt(int nRow) const;
    // Puts a new row at the index (appended at or past the end) and gives it cells from the template.
    CDUITableRow* NewRow(int nIndex);
    // The row count of a "TableRowArray": its size source when above 0, else "arraySize".
    int RowArrayCount(CQDXmlElement* pElement);

    CQDString m_strName;
    CDUITableHeader m_Header;
    CDUITableRow m_TemplateRow;
    bool m_bVariable = false;
    bool m_bHasTemplate = false;
    CDUIManager* m_pManager = nullptr;
};

class CDUITableIterator : public TQDObjectCellIterator<CDUITable>
{
public:
    using TQDObjectCellIterator::TQDObjectCellIterator;
};

class CDUITableConstIterator : public TQDObjectCellConstIterator<CDUITable>
{
public:
    using TQDObjectCellConstIterator::TQDObjectCellConstIterator;
};
