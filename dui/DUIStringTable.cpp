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
    for (CQDXmlNodeIterator it = root->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
    {
        IQDXmlNode* node = it.Get();
        if (node->GetNodeType() != QD_XML_ELEMENT_NODE)
            continue;
        auto* element = static_cast<CQDXmlElement*>(node);
        if (!element->GetTagChars().Equals("s"))
            continue;
        const CQDString id = element->GetAttribute("id");
        if (id.GetLength() != 0)
            m_Table.emplace(std::string(id.GetBuffer(), static_cast<size_t>(id.GetLength())), element);
    }
}

CQDString CDUIStringTable::GetString(const char* id, CQDString* pShortcut) const
{
    auto entry = m_Table.find(id == nullptr ? std::string() : std::string(id));
    if (entry == m_Table.end())
        return CQDString(id == nullptr ? "" : id);
    CQDXmlElement* element = entry->second;
    if (pShortcut != nullptr)
        DUIReadAttribute(element, "shortcut", *pShortcut);
    CQDXmlText* text = element->GetFirstTextNode();
    return text != nullptr ? text->GetNodeValue() : CQDString();
}

void CDUIStringTable::Clear() { m_Table.clear(); }
