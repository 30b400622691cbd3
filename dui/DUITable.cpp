// dui - dialog definitions and data model
// DUITable: loading a table, adding and removing rows, values, checks and flags of its cells.
#include "DUITable.h"

#include <algorithm>
#include <memory>

#include "DUIIODataCollection.h"
#include "DUIManager.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"
#include "TQDXmlNodeIterator.h"

namespace
{
// Keeps the rows of a dialog table and passes calls on to one row or to all of them. Load settles
// which of two kinds the table is: a fixed one gets its rows from the definition, and Add,
// InsertRow and RemoveRow do not change their number; a variable one takes only a template row,
// from which NewRow builds rows later. Calls for a single cell find their row with RowAt and do
// nothing, or give a neutral result, when there is none. Table-wide calls walk the list and, when
// reading, combine the answers of the rows.
constexpr const char* kModule = "QDDUIFW";
constexpr const char* kFile = "DUITable";
constexpr int kLineCreate = 55;
} // namespace

CDUITable::CDUITable(const char* szName) : m_strName(szName == nullptr ? "" : szName) {}

// Empties the list while the object is still a CDUITable; virtual calls made from a base class
// destructor would no longer reach the overrides of this class.
CDUITable::~CDUITable() { RemoveAll(); }

// Takes over cell values through CopyFrom; the name, manager, header, template row and the
// variable flag stay this table's own.
CDUITable& CDUITable::operator=(const CDUITable& other)
{
    if (&other != this)
        CopyFrom(other);
    return *this;
}

// The counterpart of CreateObject: rows come from new there, so a change to how they are allocated
// has to be made in both.
void CDUITable::DeleteObject(CDUITableRow* pRow) { delete pRow; }

CDUITableRow* CDUITable::CreateObject()
{
    try
    {
        return new CDUITableRow();
    }
    catch (const std::bad_alloc&)
    {
        // Thrown by pointer, so a handler for std::bad_alloc or for a reference does not catch it.
        throw new EQDMemoryAllocException(kModule, kFile, kLineCreate);
    }
}

// The range check that the single-cell methods rely on. With 3 rows, 0 to 2 give a row, while -1
// and 3 give null.
CDUITableRow* CDUITable::RowAt(int nRow) const
{
    return nRow < 0 || nRow >= GetCount() ? nullptr : GetAt(nRow);
}

// Makes a row from the template and puts it at nIndex, which is brought into range instead of
// being refused: with 3 rows, -2 inserts at the front, 1 before the second row, and 7 appends. It
// does not look at m_bVariable; its callers test that first.
CDUITableRow* CDUITable::NewRow(int nIndex)
{
    std::unique_ptr<CDUITableRow> pRow(CreateObject());
    CDUITableRow* pNew = pRow.get();
    // The list's own insertion, not this table's Add.
    if (nIndex < 0)
        nIndex = 0;
    if (nIndex < GetCount())
        TQDObjectListBase::InsertAt(nIndex, pNew);
    else
        TQDObjectListBase::Add(pNew);
    // Given up only after the insertion has succeeded, so a throwing insertion still frees the
    // row; from here on the list holds it.
    pRow.release();
    m_TemplateRow.CreateCells(this, pNew);
    return pNew;
}

// Appends a row to a variable table and fills it from pSource; with a null source the cells stay
// as the template made them. A fixed table returns null, which callers have to expect.
CDUITableRow* CDUITable::Add(CDUITableRow* pSource)
{
    QD_WRAP_BEGIN
    if (!m_bVariable)
        return nullptr;
    CDUITableRow* pRow = NewRow(GetCount());
    if (pSource != nullptr)
        pRow->CopyValues(*pSource);
    return pRow;
    QD_WRAP_END(kModule, kFile)
}

// A positive value of the item named by "arraySizeSource" wins; otherwise "arraySize" counts. A
// source of 0 with an arraySize of 4 gives 4. Only the upper end is limited, so a negative
// arraySize comes back negative, and Load then makes no row from it.
int CDUITable::RowArrayCount(CQDXmlElement* pElement)
{
    int nCount = 0;
    const CQDString strSource = pElement->GetAttribute("arraySizeSource");
    if (strSource.GetLength() > 0 && m_pManager != nullptr)
        if (CDUIIOData* pSource = m_pManager->GetIOData(strSource.GetBuffer(), this))
            nCount = pSource->ToInt(0);
    if (nCount <= 0)
        nCount = pElement->GetAttributeInt("arraySize", 0);
    // A device value must not decide how many rows are made.
    return std::min(nCount, CDUIIODataCollection::kMaxArraySize);
}

void CDUITable::Load(CDUIManager* pManager, CQDXmlElement* pElement)
{
    QD_WRAP_BEGIN
    m_pManager = pManager;
    // The manager is stored before this point because RowArrayCount looks up its source item
    // through it. A null element ends the load with header, rows and template untouched.
    SetElement(pElement);
    if (pElement == nullptr)
        return;
    // Has to be known before the children are walked, since it decides whether a row element
    // becomes a row or the template.
    m_bVariable = pElement->GetAttributeBool("variable", false);
    bool bHasHeader = false;
    for (CQDXmlNodeIterator it = pElement->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
    {
        if (it.Get()->GetNodeType() != QD_XML_ELEMENT_NODE)
            continue;
        CQDXmlElement* pChild = static_cast<CQDXmlElement*>(it.Get());
        const CQDString strTag = pChild->GetNodeName();
        if (strTag == "TableHeader")
        {
            // The first header is loaded; further ones in the same element are skipped.
            if (!bHasHeader)
                m_Header.Load(pManager, this, pChild);
            bHasHeader = true;
        }
        else if (strTag == "TableRow")
        {
            if (!m_bVariable)
                TQDObjectListBase::Add(CreateObject())->Load(pManager, this, pChild, -1);
            else if (!m_bHasTemplate)
            {
                // The template does not go into the list, so loading a variable table adds no
                // rows. The first usable row element supplies it and later ones are ignored.
                m_TemplateRow.Load(pManager, this, pChild, 1);
                m_bHasTemplate = true;
            }
        }
        else if (strTag == "TableRowArray")
        {
            // A count of 3 in a fixed table gives three rows, loaded with the numbers 1, 2 and 3;
            // a single "TableRow" is loaded with -1 instead.
            const int nCount = RowArrayCount(pChild);
            if (!m_bVariable)
                for (int i = 1; i <= nCount; ++i)
                    TQDObjectListBase::Add(CreateObject())->Load(pManager, this, pChild, i);
            else if (!m_bHasTemplate && nCount >= 1)
            {
                // An array with a count below 1 supplies no template, which leaves the place free
                // for a later row element.
                m_TemplateRow.Load(pManager, this, pChild, 1);
                m_bHasTemplate = true;
            }
        }
    }
    QD_WRAP_END(kModule, kFile)
}

// Gives the value that the rows have in common. Rows reading 5, 5 and 5 give 5; 5, 5 and 7 give an
// empty value at the first difference. Rows without cells are left out of the comparison.
void CDUITable::GetValue(CQDVariant& out)
{
    QD_WRAP_BEGIN
    bool bFirst = true;
    CQDVariant common;
    for (CDUITableRow* pRow : m_List)
    {
        if (pRow->GetCount() == 0)
            continue;
        CQDVariant value;
        pRow->GetValue(value);
        if (bFirst)
        {
            common = value;
            bFirst = false;
        }
        else if (!common.IsEqual(value))
        {
            out.SetEmpty();
            return;
        }
    }
    // When no row has cells, out keeps what the caller passed in.
    if (!bFirst)
        out = common;
    QD_WRAP_END(kModule, kFile)
}

void CDUITable::GetCellValue(int nRow, int nColumn, CQDVariant& out)
{
    QD_WRAP_BEGIN
    if (CDUITableRow* pRow = RowAt(nRow))
        pRow->GetCellValue(nColumn, out);
    else
        out.SetEmpty();
    QD_WRAP_END(kModule, kFile)
}

void CDUITable::SetValue(const CQDVariant& value)
{
    QD_WRAP_BEGIN
    for (CDUITableRow* pRow : m_List)
        pRow->SetValue(value);
    QD_WRAP_END(kModule, kFile)
}

void CDUITable::SetCellValue(int nRow, int nColumn, const CQDVariant& value)
{
    QD_WRAP_BEGIN
    if (CDUITableRow* pRow = RowAt(nRow))
        pRow->SetCellValue(nColumn, value);
    QD_WRAP_END(kModule, kFile)
}

// Returns the index, from 0, of the first row whose cell in the column has this text, or -1. A
// null text is searched for as "", so it finds the first cell that reads as empty text.
int CDUITable::FindRow(const char* szText, int nColumn)
{
    QD_WRAP_BEGIN
    const CQDString strText(szText == nullptr ? "" : szText);
    int nIndex = 0;
    for (CDUITableRow* pRow : m_List)
    {
        if (CDUIIOData* pCell = pRow->GetCell(nColumn))
        {
            CQDVariant value;
            pCell->GetValue(value);
            if (value.ToString("") == strText)
                return nIndex;
        }
        // Counted also for rows that lack the column, so the result stays an index into the whole
        // list.
        ++nIndex;
    }
    return -1;
    QD_WRAP_END(kModule, kFile)
}

// Copies values by position. A variable table is rebuilt with one new row for each source row; a
// fixed one keeps its rows. Copying a table to itself must end early, because RemoveAllRows would
// otherwise clear the source before it is read.
void CDUITable::CopyFrom(const CDUITable& other)
{
    QD_WRAP_BEGIN
    if (&other == this)
        return;
    if (m_bVariable)
    {
        RemoveAllRows();
        for (CDUITableRow* pSource : other.m_List)
            Add(pSource);
        return;
    }
    int nIndex = 0;
    // With 4 rows here and 2 in the source, rows 0 and 1 are copied and rows 2 and 3 cleared;
    // surplus source rows are ignored.
    for (CDUITableRow* pRow : m_List)
    {
        if (CDUITableRow* pSource = other.RowAt(nIndex))
            pRow->CopyValues(*pSource);
        else
            pRow->ClearValues();
        ++nIndex;
    }
    QD_WRAP_END(kModule, kFile)
}

// A list that is not a CDUITable leaves this table unchanged, without an error.
void CDUITable::CopyFrom(const TQDObjectListBase& other)
{
    if (const CDUITable* pTable = dynamic_cast<const CDUITable*>(&other))
        CopyFrom(*pTable);
}

// The value goes into column 0; the other cells stay as the template made them. NewRow brings the
// index into range, and a fixed table returns null.
CDUITableRow* CDUITable::InsertRow(int nIndex, const CQDVariant& value)
{
    QD_WRAP_BEGIN
    if (!m_bVariable)
        return nullptr;
    CDUITableRow* pRow = NewRow(nIndex);
    pRow->SetCellValue(0, value);
    return pRow;
    QD_WRAP_END(kModule, kFile)
}

CDUITableRow* CDUITable::AddRow(const CQDVariant& value) { return InsertRow(GetCount(), value); }

void CDUITable::RemoveRow(int nIndex)
{
    QD_WRAP_BEGIN
    CDUITableRow* pRow = RowAt(nIndex);
    if (pRow == nullptr)
        return;
    // Done for both kinds of table: for a fixed one, clearing the values is all that removal
    // means.
    pRow->ClearValues();
    if (!m_bVariable)
        return;
    // Detach needs a live row, so it comes before RemoveAt takes the row out of the list.
    pRow->Detach();
    RemoveAt(nIndex);
    QD_WRAP_END(kModule, kFile)
}

// The steps of RemoveRow for all rows, in separate passes: every row is cleared, then every row
// detached, before the list is emptied. The destructor does neither of the first two steps.
void CDUITable::RemoveAllRows()
{
    QD_WRAP_BEGIN
    for (CDUITableRow* pRow : m_List)
        pRow->ClearValues();
    if (!m_bVariable)
        return;
    for (CDUITableRow* pRow : m_List)
        pRow->Detach();
    RemoveAll();
    QD_WRAP_END(kModule, kFile)
}

// Stops at the first row that fails, so strError comes from that row and later rows are not
// checked. A table without rows passes.
bool CDUITable::CheckValue(CQDString& strError)
{
    QD_WRAP_BEGIN
    for (CDUITableRow* pRow : m_List)
        if (!pRow->CheckValue(strError))
            return false;
    return true;
    QD_WRAP_END(kModule, kFile)
}

bool CDUITable::CheckCellValue(int nRow, int nColumn, CQDString& strError)
{
    QD_WRAP_BEGIN
    CDUITableRow* pRow = RowAt(nRow);
    // A missing row counts as valid and leaves strError alone; a caller that must tell the two
    // apart has to test the row number itself.
    return pRow == nullptr || pRow->CheckCellValue(nColumn, strError);
    QD_WRAP_END(kModule, kFile)
}

// As in the other sub-item calls below, only the row number is checked here; the column and the
// index go to the row as they are.
void CDUITable::GetSubValue(int nRow, int nColumn, int nIndex, CQDVariant& out)
{
    QD_WRAP_BEGIN
    if (CDUITableRow* pRow = RowAt(nRow))
        pRow->GetSubValue(nColumn, nIndex, out);
    else
        out.SetEmpty();
    QD_WRAP_END(kModule, kFile)
}

void CDUITable::SetSubValue(int nRow, int nColumn, int nIndex, CQDVariant& value)
{
    QD_WRAP_BEGIN
    if (CDUITableRow* pRow = RowAt(nRow))
        pRow->SetSubValue(nColumn, nIndex, value);
    QD_WRAP_END(kModule, kFile)
}

void CDUITable::InsertSubItem(int nRow, int nColumn, int nIndex, CQDVariant& value)
{
    QD_WRAP_BEGIN
    if (CDUITableRow* pRow = RowAt(nRow))
        pRow->InsertSubItem(nColumn, nIndex, value);
    QD_WRAP_END(kModule, kFile)
}

void CDUITable::AddSubItem(int nRow, int nColumn, CQDVariant& value)
{
    QD_WRAP_BEGIN
    if (CDUITableRow* pRow = RowAt(nRow))
        pRow->AddSubItem(nColumn, value);
    QD_WRAP_END(kModule, kFile)
}

void CDUITable::RemoveSubItem(int nRow, int nColumn, int nIndex)
{
    QD_WRAP_BEGIN
    if (CDUITableRow* pRow = RowAt(nRow))
        pRow->RemoveSubItem(nColumn, nIndex);
    QD_WRAP_END(kModule, kFile)
}

void CDUITable::RemoveAllSubItem(int nRow, int nColumn)
{
    QD_WRAP_BEGIN
    if (CDUITableRow* pRow = RowAt(nRow))
        pRow->RemoveAllSubItem(nColumn);
    QD_WRAP_END(kModule, kFile)
}

int CDUITable::GetSubItemCount(int nRow, int nColumn)
{
    QD_WRAP_BEGIN
    CDUITableRow* pRow = RowAt(nRow);
    return pRow == nullptr ? 0 : pRow->GetSubItemCount(nColumn);
    QD_WRAP_END(kModule, kFile)
}

void CDUITable::OutputData()
{
    QD_WRAP_BEGIN
    for (CDUITableRow* pRow : m_List)
        pRow->OutputData();
    QD_WRAP_END(kModule, kFile)
}

// ---- flags ----

#define DUI_TABLE_FLAG(SetRowName, IsRowName, SetName, IsName, RowSet, RowIs)                                         \
    void CDUITable::SetRowName(int nRow, int nColumn, bool bFlag)                                                      \
    {                                                                                                                  \
        if (CDUITableRow* pRow = RowAt(nRow))                                                                         \
            pRow->RowSet(nColumn, bFlag);                                                                              \
    }                                                                                                                  \
    bool CDUITable::IsRowName(int nRow, int nColumn) const                                                             \
    {                                                                                                                  \
        CDUITableRow* pRow = RowAt(nRow);                                                                             \
        return pRow != nullptr && pRow->RowIs(nColumn);                                                                \
    }                                                                                                                  \
    void CDUITable::SetName(bool bFlag)                                                                                \
    {                                                                                                                  \
        for (CDUITableRow* pRow : m_List)                                                                              \
            pRow->RowSet(bFlag);                                                                                       \
    }

// Each use defines three methods, here SetRowEmpty and IsRowEmpty for one cell and SetEmpty for
// all rows. A missing row answers false for every flag, so IsRowEmpty is false there although
// GetCellValue gives an empty value. The table-wide readers are written out below because they do
// not all combine the rows alike.
DUI_TABLE_FLAG(SetRowEmpty, IsRowEmpty, SetEmpty, IsEmpty, SetEmpty, IsEmpty)
DUI_TABLE_FLAG(SetRowSendForced, IsRowSendForced, SetSendForced, IsSendForced, SetSendForced, IsSendForced)
DUI_TABLE_FLAG(SetRowSupported, IsRowSupported, SetSupported, IsSupported, SetSupported, IsSupported)
DUI_TABLE_FLAG(SetRowEnabled, IsRowEnabled, SetEnabled, IsEnabled, SetEnabled, IsEnabled)
DUI_TABLE_FLAG(SetRowModify, IsRowModify, SetModify, IsModify, SetModify, IsModify)
#undef DUI_TABLE_FLAG

bool CDUITable::IsEmpty() const
{
    // True only when every row agrees, and so also for a table without rows; the next three
    // readers follow the same rule.
    return std::all_of(m_List.begin(), m_List.end(), [](const CDUITableRow* pRow) { return pRow->IsEmpty(); });
}

bool CDUITable::IsSendForced() const
{
    return std::all_of(m_List.begin(), m_List.end(), [](const CDUITableRow* pRow) { return pRow->IsSendForced(); });
}

bool CDUITable::IsSupported() const
{
    return std::all_of(m_List.begin(), m_List.end(), [](const CDUITableRow* pRow) { return pRow->IsSupported(); });
}

bool CDUITable::IsEnabled() const
{
    return std::all_of(m_List.begin(), m_List.end(), [](const CDUITableRow* pRow) { return pRow->IsEnabled(); });
}

bool CDUITable::IsModify() const
{
    // One modified row is enough, unlike the readers above; a table without rows is therefore
    // unmodified.
    return std::any_of(m_List.begin(), m_List.end(), [](const CDUITableRow* pRow) { return pRow->IsModify(); });
}
