// QDDUI - dialog framework
// DUIStringTable: CDUIStringTable, the localized texts of a definition set by identifier.
#include "DUIStringTable.h"

#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlText.h"

void CDUIStringTable::Load(CQDXmlDocument* document)
{
    CQDXmlElement* root = document != nullptr ? document->GetDocumentElement() : nullptr;
    if (root == nullptr)
        return;
    for (CQDXmlNodeIterator it = root->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
    {
        IQDXmlNode* node = it.Get();
        if (node->GetNodeType() != QD_XML_ELEMENT_NODE || node->GetNodeName() != "s")
            continue;
        auto* element = static_cast<CQDXmlElement*>(node);
        const CQDString id = element->GetAttribute("id");
        if (id.GetLength() != 0)
            m_Table.emplace(id, element);
    }
}

CQDString CDUIStringTable::GetString(const char* id, CQDString* pShortcut) const
{
    const CQDString key(id == nullptr ? "" : id);
    auto entry = m_Table.find(key);
    if (entry == m_Table.end())
        return key;
    CQDXmlElement* element = entry->second;
    if (pShortcut != nullptr)
        *pShortcut = element->GetAttribute("shortcut");
    CQDXmlText* text = element->GetFirstTextNode();
    return text != nullptr ? text->GetNodeValue() : CQDString();
}

void CDUIStringTable::Clear() { m_Table.clear(); }
