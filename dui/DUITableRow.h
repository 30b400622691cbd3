// dui - dialog definitions and data model
// DUITableRow: CDUITableRow, one row of a table; its cells are IO data items it does not own.
#pragma once

#include "DUIIOData.h"
#include "DUIInfoBase.h"
#include "DUIReferenceMap.h"
#include "TQDObjectList.h"

class CDUIManager;
class CDUITable;
class CQDXmlElement;

// CDUITableRow: cells in the order of the row definition (a column is a position, from 0). A cell
// position may be empty when its item is unknown; every operation skips it. The IO data
// collection owns the cells: removing or destroying the row leaves them alive. A copy shares the
// cells, listeners, element and table. No lock of its own; each cell takes its own.
class CDUITableRow : public TQDObjectListBase<CDUIIOData, CDUIIODataIterator, CDUIIODataConstIterator>,
                     public CDUIReferenceMap,
                     public CDUIInfoBase
{
public:
    CDUITableRow() = default;
    CDUITableRow(const CDUITableRow&) = delete;
    ~CDUITableRow() override;
    CDUITableRow& operator=(const CDUITableRow& other);

    // The collection owns the cells.
    void DeleteObject(CDUIIOData*) override {}

    // Binds the cells: "TableData" children below row index 1, "TableDataArray" children (base
    // name, "_", the row index) from 1; the row listens to each cell it binds.
    virtual void Load(CDUIManager* pManager, CDUITable* pTable, CQDXmlElement* pElement, int nRowIndex);
    // On a template row: one new item per template cell, made by the manager and numbered with the
    // table's row count (the next free number when a clone of that number exists already), the
    // table listening to it, appended to pNewRow; an empty template position stays empty.
    virtual void CreateCells(CDUITable* pTable, CDUITableRow* pNewRow);
    virtual void ClearValues();
    // Cell i takes the other's cell i; surplus cells here are emptied.
    virtual void CopyValues(const CDUITableRow& other);
    // The cells' common value; empty when two differ; unchanged for a row without cells.
    virtual void GetValue(CQDVariant& out);
    virtual void GetCellValue(int nColumn, CQDVariant& out);
    virtual void SetValue(const CQDVariant& value);
    virtual void SetCellValue(int nColumn, const CQDVariant& value);
    // The cells' checks in order; the first failure ends it with its text.
    virtual bool CheckValue(CQDString& strError);
    virtual bool CheckCellValue(int nColumn, CQDString& strError);
    virtual void GetSubValue(int nColumn, int nIndex, CQDVariant& out);
    virtual void SetSubValue(int nColumn, int nIndex, CQDVariant& value);
    virtual void InsertSubItem(int nColumn, int nIndex, CQDVariant& value);
    virtual void AddSubItem(int nColumn, CQDVariant& value);
    virtual void RemoveSubItem(int nColumn, int nIndex);
    virtual void RemoveAllSubItem(int nColumn);
    virtual int GetSubItemCount(int nColumn);
    virtual void OutputData();
    // Stops listening to the cells.
    virtual void Detach();

    CDUITable* GetTable() const { return m_pTable; }
    // The cell at the column, or null outside the row or for an empty position.
    CDUIIOData* GetCell(int nColumn) const;

    // Per cell; a missing cell does nothing or answers false.
    void SetEnabled(int nColumn, bool bFlag);
    bool IsEnabled(int nColumn) const;
    void SetEmpty(int nColumn, bool bFlag);
    bool IsEmpty(int nColumn) const;
    void SetSupported(int nColumn, bool bFlag);
    bool IsSupported(int nColumn) const;
    void SetSendForced(int nColumn, bool bFlag);
    bool IsSendForced(int nColumn) const;
    void SetModify(int nColumn, bool bFlag);
    bool IsModify(int nColumn) const;
    // Whole row: the tests are true when every cell has the flag (and for no cells); IsModify is
    // true when any cell is modified.
    void SetEnabled(bool bFlag);
    bool IsEnabled() const;
    void SetEmpty(bool bFlag);
    bool IsEmpty() const;
    void SetSupported(bool bFlag);
    bool IsSupported() const;
    void SetSendForced(bool bFlag);
    bool IsSendForced() const;
    void SetModify(bool bFlag);
    bool IsModify() const;

private:
    template <class TFn>
    void ForEachCell(TFn fn) const;
    template <class TFn>
    bool EveryCell(TFn fn) const;

    CDUITable* m_pTable = nullptr;
};

class CDUITableRowIterator : public TQDObjectListIterator<CDUITableRow>
{
public:
    using TQDObjectListIterator::TQDObjectListIterator;
};

class CDUITableRowConstIterator : public TQDObjectListConstIterator<CDUITableRow>
{
public:
    using TQDObjectListConstIterator::TQDObjectListConstIterator;
};
