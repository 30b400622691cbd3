// QDDUI - dialog framework
// DUIStringTable: CDUIStringTable, the localized texts of a definition set by identifier.
#include "DUIStringTable.h"

#include "DUIXmlTag.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlText.h"

void CDUIStringTable::Load(CQDXmlDocument* document)
{
    CQDXmlElement* root = document != nullptr ? document->GetDocumentElement() : nullptr;
    if (root == nullptr)
        return;
    // Room for every child at once, so the index does not grow step by step on the way.
    m_Table.Reserve(m_Table.GetCount() + static_cast<size_t>(root->GetChildNodes()->GetLength()));
    for (CQDXmlNodeIterator it = root->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
    {
        IQDXmlNode* node = it.Get();
        if (node->GetNodeType() != QD_XML_ELEMENT_NODE)
            continue;
        auto* element = static_cast<CQDXmlElement*>(node);
        if (!element->GetTagChars().Equals("s"))
            continue;
        CQDString strHold;
        const std::string_view id(DUIAttributeText(element, "id", strHold));
        if (id.empty())
            continue;
        auto entry = m_Table.Insert(id);
        if (entry.second)
            *entry.first = element;
    }
}

CQDString CDUIStringTable::GetString(const char* id, CQDString* pShortcut) const
{
    CQDXmlElement* const* entry = m_Table.Find(m_Table.NameOf(id));
    if (entry == nullptr)
        return CQDString(id == nullptr ? "" : id);
    CQDXmlElement* element = *entry;
    if (pShortcut != nullptr)
        DUIReadAttribute(element, "shortcut", *pShortcut);
    // The text node's value as GetNodeValue gives it, made straight from its bytes.
    const CQDXmlText* text = element->GetFirstTextNode();
    return text != nullptr ? text->GetValueChars().ToString() : CQDString();
}

void CDUIStringTable::Clear() { m_Table.Clear(); }
