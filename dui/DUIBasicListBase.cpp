// dui - dialog framework
// DUIBasicListBase: the columns of list controls, their rows from a table, and cell comparison.
#include "DUIBasicListBase.h"

#include "DUIBaseType.h"
#include "DUIManager.h"
#include "DUINode.h"
#include "DUIPlatformEntry.h"
#include "DUIPlatformIF.h"
#include "DUITable.h"
#include "DUITableColumn.h"
#include "DUITableHeader.h"
#include "DUITableRow.h"
#include "QDException.h"
#include "QDVariant.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"

namespace
{
// Gives list controls their columns and rows and orders their cells. CreateMainControl first
// collects the column definitions from the node's layout into m_ColumnList, then creates the
// control and adds the columns to it. SetListItems replaces the rows from a table, and
// CompareItems looks up the column in m_ColumnList to compare two texts by its type. Column
// numbers in comparisons are therefore positions in that list, not in the layout.
constexpr const char* kModule = "QDDUICtrl";
constexpr const char* kFile = "DUIBasicListBase";

// A column without "widthPer" takes a fifth of the control.
constexpr int kDefaultWidthPer = 20;

// Rows and comparisons both work in UTF-8, so text in another charset is converted; a missing cell
// gives empty text.
CQDString CellText(CDUIIOData* pCell)
{
    CQDString strText = pCell != nullptr ? pCell->ToString("") : CQDString("");
    return strText.GetCharset() == QD_CHARSET_UTF8 ? strText : strText.Convert(QD_CHARSET_UTF8);
}
} // namespace

CDUIBasicListBase::CDUIBasicListBase() : CDUIBasicControlWithStatic(false) {}

// Needs a node: CreateMainControl checks m_pNode before it calls this. The columns are appended to
// m_ColumnList in layout order.
void CDUIBasicListBase::ReadColumns()
{
    CQDXmlElement* pLayout = m_pNode != nullptr ? m_pNode->GetLayoutInfo() : nullptr;
    CQDXmlNodeList* pChildren = pLayout != nullptr ? pLayout->GetChildNodes() : nullptr;
    const int nChildren = pChildren != nullptr ? pChildren->GetLength() : 0;
    CDUITable* pTable = m_pNode->GetTable();
    for (int i = 0; i < nChildren; ++i)
    {
        IQDXmlNode* pChild = pChildren->Item(i);
        // The cast below is only valid for elements, so text and other node types must be skipped
        // here.
        if (pChild == nullptr || pChild->GetNodeType() != QD_XML_ELEMENT_NODE || !(pChild->GetNodeName() == "Column"))
            continue;
        auto* pColumn = static_cast<CQDXmlElement*>(pChild);
        DUI_LIST_COLUMN column{CQDString(""), pColumn->GetAttributeInt("columnIndex", -1),
                               pColumn->GetAttributeInt("widthPer", kDefaultWidthPer), DUI_BASETYPE_STRING};
        // An own caption wins and is resolved by the manager. Without one, the table header's
        // caption is taken if columnIndex lies within the header; otherwise the caption stays
        // empty.
        const CQDString strCaption = pColumn->GetAttribute("caption");
        if (strCaption.GetLength() != 0)
        {
            if (m_pManager != nullptr)
                column.strCaption = m_pManager->GetText(strCaption.GetBuffer(), nullptr, nullptr);
        }
        else if (pTable != nullptr && column.nColumnIndex >= 0 &&
                 column.nColumnIndex < pTable->GetHeader()->GetCount())
            column.strCaption = pTable->GetHeader()->GetAt(column.nColumnIndex)->GetCaptionResolved();
        const CQDString strType = pColumn->GetAttribute("type");
        if (strType.GetLength() != 0)
            column.eType = DUIGetBaseType(strType.GetBuffer());
        // A dropped column leaves no gap: when the second of three is dropped, the third is at
        // position 1.
        const CQDString strCondition = pColumn->GetAttribute("condition");
        if (strCondition.GetLength() != 0 && m_pManager != nullptr &&
            !m_pManager->ExecuteUIAction(strCondition.GetBuffer()))
            continue;
        m_ColumnList.push_back(column);
    }
}

bool CDUIBasicListBase::CreateMainControl()
{
    QD_WRAP_BEGIN
    if (m_pNode != nullptr)
        ReadColumns();
    if (!CDUIBasicControl::CreateMainControl())
        return false;
    // Having no platform control is not a failure; the column definitions are still kept.
    if (!HasPlatformControl())
        return true;
    // 64 bits, because the width times the percentage can pass the int range before the division.
    const int64_t nWidth = m_LayoutInfo.rects[DUI_RECT_CONTROL].nWidth;
    for (const DUI_LIST_COLUMN& column : m_ColumnList)
    {
        // A width of 400 and 20 percent give 80; fractions are cut off. The percentage comes
        // unchecked from the layout, so the result is clamped below.
        const int64_t nColumnWidth = nWidth * column.nWidthPer / 100;
        m_pPlatform->AddColumn(Type(), m_hControl, column.strCaption.GetBuffer(),
                               static_cast<int>(nColumnWidth > INT32_MAX   ? INT32_MAX
                                                : nColumnWidth < INT32_MIN ? INT32_MIN
                                                                           : nColumnWidth));
    }
    return true;
    QD_WRAP_END(kModule, kFile)
}

void CDUIBasicListBase::SetListItems(CDUITable* pTable)
{
    QD_WRAP_BEGIN
    if (!HasPlatformControl())
        return;
    // Clears before the null test, so a null table empties the list.
    m_pPlatform->RemoveAll(Type(), m_hControl);
    if (pTable == nullptr)
        return;
    int nRow = 0;
    for (CDUITableRowConstIterator it = pTable->BeginConst(); !it.IsEnd(); it.Next(), ++nRow)
    {
        const CDUITableRow* pRow = it.Get();
        const int nCells = pRow->GetCount();
        // A row without cells still adds an entry; otherwise nRow would no longer match the list's
        // rows for the cells set below.
        m_pPlatform->AddItemString(Type(), m_hControl, CellText(nCells > 0 ? pRow->GetAt(0) : nullptr).GetBuffer());
        for (int nColumn = 1; nColumn < nCells; ++nColumn)
            m_pPlatform->SetValueString(Type(), m_hControl, CellText(pRow->GetAt(nColumn)).GetBuffer(), nRow,
                                        nColumn);
    }
    QD_WRAP_END(kModule, kFile)
}

int CDUIBasicListBase::CompareByType(const DUI_LIST_COLUMN& column, bool bAscending, const char* szText1,
                                     const char* szText2)
{
    CQDVariant first, second;
    first.SetString(CQDString(szText1 != nullptr ? szText1 : ""));
    second.SetString(CQDString(szText2 != nullptr ? szText2 : ""));
    // Each text is converted in place to the column's type. With a numeric type "9" sorts before
    // "10", while as text it would come after it.
    DUIConvertVariant(column.eType, QD_CHARSET_UTF8, first, first);
    DUIConvertVariant(column.eType, QD_CHARSET_UTF8, second, second);
    if (first == second)
        return 0;
    // A smaller first cell gives -1 when ascending and 1 when descending.
    return Directed(first < second ? -1 : 1, bAscending);
}

int CDUIBasicListBase::CompareItems(int nColumn, bool bAscending, const char* szText1, const char* szText2)
{
    // Stays 0, meaning equal, for a column outside the list, without a platform control, or when
    // the comparison fails inside the guard.
    int nOrder = 0;
    DUIGuardPlatformEntry(kFile, __LINE__, "CDUIBasicListBase::CompareItems", [&] {
        if (!HasPlatformControl() || nColumn < 0 || static_cast<size_t>(nColumn) >= m_ColumnList.size())
            return;
        nOrder = CompareByType(m_ColumnList[nColumn], bAscending, szText1, szText2);
    });
    return nOrder;
}
