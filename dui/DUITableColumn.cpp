// dui - dialog definitions and data model
// DUITableColumn: a column caption read from its "TableColumn" element.
#include "DUITableColumn.h"

#include "DUIManager.h"
#include "QDException.h"
#include "QDXmlElement.h"

// Reads a column's caption from its element and keeps it both as written and as resolved;
// assignment copies both texts without asking the manager again.
CDUITableColumn& CDUITableColumn::operator=(const CDUITableColumn& other)
{
    SetElement(other.GetElement());
    m_strCaption = other.m_strCaption;
    m_strCaptionResolved = other.m_strCaptionResolved;
    return *this;
}

void CDUITableColumn::Load(CDUIManager* pManager, CDUITable*, CQDXmlElement* pElement)
{
    QD_WRAP_BEGIN
    SetElement(pElement);
    if (pElement == nullptr)
        return;
    m_strCaption = pElement->GetAttribute("caption");
    // Without a manager there is nothing to resolve with, so the caption as written serves for
    // both.
    m_strCaptionResolved =
        pManager == nullptr ? m_strCaption : pManager->GetText(m_strCaption.GetBuffer(), nullptr, nullptr);
    QD_WRAP_END("QDDUIFW", "DUITableColumn")
}
