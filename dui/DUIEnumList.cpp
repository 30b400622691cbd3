// dui - dialog definitions and data model
// DUIEnumList: loading and filling the enumeration of a data type.
#include "DUIEnumList.h"

#include "DUIManager.h"
#include "QDVariant.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"
#include "TQDXmlNodeIterator.h"

namespace
{
// Builds the ordered values of a data type, from the children of an element or one at a time from
// variants. Each route lets the base list make the entry and then passes it to SetEntry, the one
// place where texts are stored. A manager has to be set before entries are added if their texts
// are to be resolved, because nothing here goes over stored entries again.
constexpr const char* kModule = "QDDUIFW";
constexpr const char* kFile = "DUIEnumList";
constexpr int kLineCreate = 54;

CQDString TextOf(const CQDVariant* pValue) { return pValue == nullptr ? CQDString() : pValue->ToString(""); }
} // namespace

// The list is emptied while this class's DeleteObject can still be reached by virtual call.
CDUIEnumList::~CDUIEnumList() { RemoveAll(); }

void CDUIEnumList::DeleteObject(CDUIEnumValue* pEntry) { delete pEntry; }

CDUIEnumValue* CDUIEnumList::CreateObject()
{
    try
    {
        return new CDUIEnumValue();
    }
    catch (const std::bad_alloc&)
    {
        // Thrown as a pointer, so a handler must catch the pointer type.
        throw new EQDMemoryAllocException(kModule, kFile, kLineCreate);
    }
}

void CDUIEnumList::Load(CDUIManager* pManager, CDUIDataType*, CQDXmlElement* pElement)
{
    QD_WRAP_BEGIN
    m_pManager = pManager;
    SetElement(pElement);
    // Emptying comes before the null check, so loading a null element leaves an empty list.
    RemoveAll();
    if (pElement == nullptr)
        return;
    for (CQDXmlNodeIterator it = pElement->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
    {
        IQDXmlNode* pNode = it.Get();
        if (pNode->GetNodeType() != QD_XML_ELEMENT_NODE || pNode->GetNodeName() != "Enumeration")
            continue;
        CQDXmlElement* pChild = static_cast<CQDXmlElement*>(pNode);
        SetEntry(AddNew(), pChild->GetAttribute("value").GetBuffer(), pChild->GetAttribute("caption").GetBuffer());
    }
    QD_WRAP_END(kModule, kFile)
}

CDUIEnumValue* CDUIEnumList::InsertValueAt(int nIndex, const CQDVariant* pValue, const CQDVariant* pCaption)
{
    QD_WRAP_BEGIN
    CDUIEnumValue* pEntry = InsertNewAt(nIndex);
    // The temporary strings live until this call ends; their buffers must not be kept beyond it.
    SetEntry(pEntry, TextOf(pValue).GetBuffer(), TextOf(pCaption).GetBuffer());
    return pEntry;
    QD_WRAP_END(kModule, kFile)
}

CDUIEnumValue* CDUIEnumList::AddValue(const CQDVariant* pValue, const CQDVariant* pCaption)
{
    QD_WRAP_BEGIN
    CDUIEnumValue* pEntry = AddNew();
    SetEntry(pEntry, TextOf(pValue).GetBuffer(), TextOf(pCaption).GetBuffer());
    return pEntry;
    QD_WRAP_END(kModule, kFile)
}

void CDUIEnumList::SetEntry(CDUIEnumValue* pEntry, const char* szValue, const char* szCaption)
{
    QD_WRAP_BEGIN
    if (pEntry == nullptr)
        return;
    if (m_pManager == nullptr)
    {
        pEntry->SetValue(szValue);
        pEntry->SetCaption(szCaption);
        return;
    }
    pEntry->SetValue(m_pManager->GetText(szValue, nullptr, nullptr).GetBuffer());
    CQDString strShortcut;
    pEntry->SetCaption(m_pManager->GetText(szCaption, &strShortcut, nullptr).GetBuffer());
    // Stored even when the caption gave no shortcut, so a refilled entry does not keep its old
    // one.
    pEntry->SetShortcut(strShortcut.GetBuffer());
    QD_WRAP_END(kModule, kFile)
}
