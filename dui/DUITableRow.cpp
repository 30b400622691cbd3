// dui - dialog definitions and data model
// DUITableRow: binding, values, checks and flags of the cells of one table row.
#include "DUITableRow.h"

#include <map>
#include <string>

#include "DUIIODataCollection.h"
#include "DUIManager.h"
#include "DUITable.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"
#include "TQDXmlNodeIterator.h"

namespace
{
// Binds a table row to its IO data cells and passes values, checks, sub-items and flags on to
// them. Load finds the cells by name through the manager, while CreateCells, called on a template
// row, fills another row with numbered clones. After that, calls for one column go through
// GetCell, and calls for the whole row walk the list and pass over null entries. A null entry
// therefore holds its column position but takes no part in values, checks or flags.
constexpr const char* kModule = "QDDUIFW";
constexpr const char* kFile = "DUITableRow";

// "Port" with "_" and 2 gives "Port_2", the form Load looks up; with an empty separator it gives
// "Port2", the form CreateCells tests for.
CQDString Numbered(const CQDString& strBase, const char* szSeparator, int nNumber)
{
    CQDString strName = strBase;
    strName += szSeparator;
    strName += std::to_string(nNumber).c_str();
    return strName;
}
} // namespace

CDUITableRow::~CDUITableRow() { RemoveAll(); }

// Takes over the list, references, element and table pointer, so both rows name the same table
// afterwards. To write values into the cells a row already has, use CopyValues.
CDUITableRow& CDUITableRow::operator=(const CDUITableRow& other)
{
    if (&other == this)
        return *this;
    Assign(other);
    CDUIReferenceMap::operator=(other);
    SetElement(other.GetElement());
    m_pTable = other.m_pTable;
    return *this;
}

template <class TFn>
void CDUITableRow::ForEachCell(TFn fn) const
{
    for (CDUIIOData* pCell : m_List)
        if (pCell != nullptr)
            fn(*pCell);
}

// Stops at the first cell that fails the test. A row without cells answers true.
template <class TFn>
bool CDUITableRow::EveryCell(TFn fn) const
{
    for (CDUIIOData* pCell : m_List)
        if (pCell != nullptr && !fn(*pCell))
            return false;
    return true;
}

// Null means either a column outside the row or a null entry in it; callers treat both alike.
CDUIIOData* CDUITableRow::GetCell(int nColumn) const
{
    if (nColumn < 0 || nColumn >= GetCount())
        return nullptr;
    return GetAt(nColumn);
}

void CDUITableRow::Load(CDUIManager* pManager, CDUITable* pTable, CQDXmlElement* pElement, int nRowIndex)
{
    QD_WRAP_BEGIN
    m_pTable = pTable;
    SetElement(pElement);
    if (pElement == nullptr)
        return;
    // Index 0 or below reads "TableData" elements and uses their names unchanged. From 1 up it
    // reads "TableDataArray" elements and adds the index, so "Port" in row 3 looks up "Port_3".
    const char* szKind = nRowIndex < 1 ? "TableData" : "TableDataArray";
    for (CQDXmlNodeIterator it = pElement->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
    {
        IQDXmlNode* pNode = it.Get();
        if (pNode->GetNodeType() != QD_XML_ELEMENT_NODE || pNode->GetNodeName() != szKind)
            continue;
        CQDString strName = static_cast<CQDXmlElement*>(pNode)->GetAttribute("iodata");
        // A skipped element adds no entry at all, so the cells after it move one column to the
        // left.
        if (strName.GetLength() == 0)
            continue;
        if (nRowIndex >= 1)
            strName = Numbered(strName, "_", nRowIndex);
        // The row passes itself along with the lookup; Detach later takes the row out of its
        // cells' references.
        Add(pManager == nullptr ? nullptr : pManager->GetIOData(strName.GetBuffer(), this));
    }
    QD_WRAP_END(kModule, kFile)
}

void CDUITableRow::CreateCells(CDUITable* pTable, CDUITableRow* pNewRow)
{
    QD_WRAP_BEGIN
    if (pTable == nullptr || pNewRow == nullptr)
        return;
    CDUIManager* pManager = pTable->GetManager();
    CDUIIODataCollection* pIODatas = pManager == nullptr ? nullptr : pManager->GetIODatas();
    // The cells of a removed row stay in the collection: the first number at or above the row count
    // that no clone holds yet numbers the new cells.
    int nNumber = pTable->GetCount();
    // One number serves the whole row, so it counts as taken as soon as a single template cell's
    // name with that number exists. With two rows in the table and "Port2" present, 2 is refused
    // for every column and 3 is tried next.
    auto Taken = [&](int n) {
        bool bTaken = false;
        ForEachCell([&](CDUIIOData& cell) {
            bTaken = bTaken || pIODatas->Find(Numbered(cell.GetName(), "", n).GetBuffer()) != nullptr;
        });
        return bTaken;
    };
    // Taken uses pIODatas unchecked, so it may only run behind this test.
    if (pIODatas != nullptr)
        while (Taken(nNumber))
            ++nNumber;
    // A template that names one item twice gets one new item for both positions.
    std::map<CDUIIOData*, CDUIIOData*> made;
    for (CDUIIOData* pCell : m_List)
    {
        CDUIIOData* pNew = nullptr;
        if (pCell != nullptr && pManager != nullptr)
        {
            auto it = made.find(pCell);
            pNew = it != made.end() ? it->second : pManager->AddArrayIOData(pCell, nNumber, pTable);
            made[pCell] = pNew;
        }
        // Null entries are added too, which keeps the new row's columns in line with the
        // template's.
        pNewRow->Add(pNew);
    }
    QD_WRAP_END(kModule, kFile)
}

void CDUITableRow::ClearValues()
{
    QD_WRAP_BEGIN
    ForEachCell([](CDUIIOData& cell) { cell.SetEmptyValue(); });
    QD_WRAP_END(kModule, kFile)
}

// This row's own columns set the range: with three cells here and two in the source, columns 0 and
// 1 are copied and column 2 is emptied. Further source columns are ignored.
void CDUITableRow::CopyValues(const CDUITableRow& other)
{
    QD_WRAP_BEGIN
    for (int i = 0; i < GetCount(); ++i)
    {
        CDUIIOData* pCell = GetAt(i);
        if (pCell == nullptr)
            continue;
        CDUIIOData* pSource = other.GetCell(i);
        if (pSource != nullptr)
            pCell->SetValue(*pSource);
        else
            pCell->SetEmptyValue();
    }
    QD_WRAP_END(kModule, kFile)
}

void CDUITableRow::GetValue(CQDVariant& out)
{
    QD_WRAP_BEGIN
    bool bFirst = true;
    for (CDUIIOData* pCell : m_List)
    {
        if (pCell == nullptr)
            continue;
        CQDVariant value;
        pCell->GetValue(value);
        // The first cell's value becomes the reference the others are compared with; one
        // difference empties the result and ends the search.
        if (bFirst)
        {
            out = value;
            bFirst = false;
        }
        else if (!out.IsEqual(value))
        {
            out.SetEmpty();
            return;
        }
    }
    QD_WRAP_END(kModule, kFile)
}

void CDUITableRow::GetCellValue(int nColumn, CQDVariant& out)
{
    QD_WRAP_BEGIN
    if (CDUIIOData* pCell = GetCell(nColumn))
        pCell->GetValue(out);
    else
        out.SetEmpty();
    QD_WRAP_END(kModule, kFile)
}

void CDUITableRow::SetValue(const CQDVariant& value)
{
    QD_WRAP_BEGIN
    ForEachCell([&](CDUIIOData& cell) { cell.SetValue(value); });
    QD_WRAP_END(kModule, kFile)
}

void CDUITableRow::SetCellValue(int nColumn, const CQDVariant& value)
{
    QD_WRAP_BEGIN
    if (CDUIIOData* pCell = GetCell(nColumn))
        pCell->SetValue(value);
    QD_WRAP_END(kModule, kFile)
}

// Cells after the first failing one are not checked, so strError holds what the checks up to that
// one left in it.
bool CDUITableRow::CheckValue(CQDString& strError)
{
    QD_WRAP_BEGIN
    return EveryCell([&](CDUIIOData& cell) { return cell.Check(strError); });
    QD_WRAP_END(kModule, kFile)
}

bool CDUITableRow::CheckCellValue(int nColumn, CQDString& strError)
{
    QD_WRAP_BEGIN
    CDUIIOData* pCell = GetCell(nColumn);
    // A column without a cell has nothing to violate and passes.
    return pCell == nullptr || pCell->Check(strError);
    QD_WRAP_END(kModule, kFile)
}

void CDUITableRow::GetSubValue(int nColumn, int nIndex, CQDVariant& out)
{
    // The column is checked here, but nIndex goes to the cell as given. Without a cell the reading
    // calls answer empty or 0, and the changing ones do nothing.
    QD_WRAP_BEGIN
    if (CDUIIOData* pCell = GetCell(nColumn))
        pCell->SpareGet(nIndex, out);
    else
        out.SetEmpty();
    QD_WRAP_END(kModule, kFile)
}

void CDUITableRow::SetSubValue(int nColumn, int nIndex, CQDVariant& value)
{
    QD_WRAP_BEGIN
    if (CDUIIOData* pCell = GetCell(nColumn))
        pCell->SpareSet(nIndex, value);
    QD_WRAP_END(kModule, kFile)
}

void CDUITableRow::InsertSubItem(int nColumn, int nIndex, CQDVariant& value)
{
    QD_WRAP_BEGIN
    if (CDUIIOData* pCell = GetCell(nColumn))
        pCell->SpareInsert(nIndex, value);
    QD_WRAP_END(kModule, kFile)
}

void CDUITableRow::AddSubItem(int nColumn, CQDVariant& value)
{
    QD_WRAP_BEGIN
    if (CDUIIOData* pCell = GetCell(nColumn))
        pCell->SpareAdd(value);
    QD_WRAP_END(kModule, kFile)
}

void CDUITableRow::RemoveSubItem(int nColumn, int nIndex)
{
    QD_WRAP_BEGIN
    if (CDUIIOData* pCell = GetCell(nColumn))
        pCell->SpareRemove(nIndex);
    QD_WRAP_END(kModule, kFile)
}

void CDUITableRow::RemoveAllSubItem(int nColumn)
{
    QD_WRAP_BEGIN
    if (CDUIIOData* pCell = GetCell(nColumn))
        pCell->SpareClear();
    QD_WRAP_END(kModule, kFile)
}

int CDUITableRow::GetSubItemCount(int nColumn)
{
    QD_WRAP_BEGIN
    CDUIIOData* pCell = GetCell(nColumn);
    return pCell == nullptr ? 0 : pCell->SpareCount();
    QD_WRAP_END(kModule, kFile)
}

void CDUITableRow::OutputData()
{
    QD_WRAP_BEGIN
    ForEachCell([](CDUIIOData& cell) { cell.WriteToDevice(); });
    QD_WRAP_END(kModule, kFile)
}

// Only the cells' references to this row are dropped; the row's own list keeps its entries.
void CDUITableRow::Detach()
{
    QD_WRAP_BEGIN
    ForEachCell([this](CDUIIOData& cell) { cell.RemoveReference(this); });
    QD_WRAP_END(kModule, kFile)
}

// ---- flags ----

#define DUI_ROW_FLAG(SetName, IsName, CellSet, CellIs)                                                                 \
    void CDUITableRow::SetName(int nColumn, bool bFlag)                                                                \
    {                                                                                                                  \
        if (CDUIIOData* pCell = GetCell(nColumn))                                                                      \
            pCell->CellSet(bFlag);                                                                                     \
    }                                                                                                                  \
    bool CDUITableRow::IsName(int nColumn) const                                                                       \
    {                                                                                                                  \
        CDUIIOData* pCell = GetCell(nColumn);                                                                          \
        return pCell != nullptr && pCell->CellIs();                                                                    \
    }                                                                                                                  \
    void CDUITableRow::SetName(bool bFlag)                                                                             \
    {                                                                                                                  \
        ForEachCell([bFlag](CDUIIOData& cell) { cell.CellSet(bFlag); });                                               \
    }

// Each use defines a setter and a test for one column and a setter for the whole row. SetEmpty
// only changes the cells' empty flag, whereas ClearValues empties their values. The whole-row
// tests are written out below because IsModify combines its cells differently.
DUI_ROW_FLAG(SetEnabled, IsEnabled, SetEnable, IsEnable)
DUI_ROW_FLAG(SetEmpty, IsEmpty, SetEmptyFlag, IsEmptyFlag)
DUI_ROW_FLAG(SetSupported, IsSupported, SetSupported, IsSupported)
DUI_ROW_FLAG(SetSendForced, IsSendForced, SetSendForced, IsSendForced)
DUI_ROW_FLAG(SetModify, IsModify, SetModify, IsModify)
#undef DUI_ROW_FLAG

bool CDUITableRow::IsEnabled() const
{
    // True for a row without cells, while the one-column test answers false when there is no cell.
    return EveryCell([](CDUIIOData& cell) { return cell.IsEnable(); });
}

bool CDUITableRow::IsEmpty() const
{
    return EveryCell([](CDUIIOData& cell) { return cell.IsEmptyFlag(); });
}

bool CDUITableRow::IsSupported() const
{
    return EveryCell([](CDUIIOData& cell) { return cell.IsSupported(); });
}

bool CDUITableRow::IsSendForced() const
{
    return EveryCell([](CDUIIOData& cell) { return cell.IsSendForced(); });
}

bool CDUITableRow::IsModify() const
{
    // True as soon as one cell is modified: "not every cell is unmodified". A row without cells is
    // thus unmodified, the opposite of the other whole-row tests.
    return !EveryCell([](CDUIIOData& cell) { return !cell.IsModify(); });
}
