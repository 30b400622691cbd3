// QDDUI - dialog framework
// DUIStringTable: CDUIStringTable, the localized texts of a definition set by identifier.
#include "DUIStringTable.h"

#include <atomic>
#include <cstring>

#include "DUIXmlTag.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlText.h"

namespace
{
bool HoldsByte(const char* pText, int nLength, char ch)
{
    return std::memchr(pText, ch, static_cast<size_t>(nLength)) != nullptr;
}

// What a lookup of the element's id gives, read once.
void ReadText(CQDXmlElement* element, CDUIStringTable::SText& text)
{
    text.pElement = element;
    if (const CQDXmlText* node = element->GetFirstTextNode())
    {
        text.pText = node->GetValueChars().GetText();
        text.nLength = node->GetValueChars().GetLength();
        text.bBackslash = HoldsByte(text.pText, text.nLength, '\\');
        text.bDollar = HoldsByte(text.pText, text.nLength, '$');
    }
    // Only attributes still stored as read live as long as the element; an attribute node's bytes
    // go with its next value, so its shortcut is read on each lookup.
    const bool bStored = element->ForEachStoredAttribute([](std::string_view, const char*, int) {});
    text.bShortcutInPlace =
        bStored && element->FindAttributeValue("shortcut", &text.pShortcut, &text.nShortcutLength);
}
}  // namespace

uint64_t CDUIStringTable::NewVersion()
{
    static std::atomic<uint64_t> s_nLast{0};
    return ++s_nLast;
}

void CDUIStringTable::Load(CQDXmlDocument* document)
{
    m_nVersion = NewVersion();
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
            ReadText(element, *entry.first);
    }
}

CQDString CDUIStringTable::GetString(const char* id, CQDString* pShortcut) const
{
    const SText* text = FindText(id);
    return text != nullptr ? MakeString(*text, pShortcut) : CQDString(id == nullptr ? "" : id);
}

CQDString CDUIStringTable::MakeString(const SText& text, CQDString* pShortcut)
{
    if (pShortcut != nullptr)
    {
        if (text.bShortcutInPlace)
            pShortcut->SetData(text.pShortcut, text.nShortcutLength, QD_CHARSET_UTF8);
        else
            DUIReadAttribute(text.pElement, "shortcut", *pShortcut);
    }
    // The text node's value as GetNodeValue gives it, made straight from its bytes.
    return CQDString(text.pText, text.nLength, QD_CHARSET_UTF8);
}

void CDUIStringTable::Clear()
{
    m_nVersion = NewVersion();
    m_Table.Clear();
}
