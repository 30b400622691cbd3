// QDDUI - dialog framework
// DUIStringTable: CDUIStringTable, the localized texts of a definition set by identifier.
#include "DUIStringTable.h"

#include <atomic>
#include <cstring>
#include <string_view>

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

// What a lookup of the element's id gives, but for its "shortcut" attribute.
void ReadText(CQDXmlElement* element, CDUIStringTable::SText& text)
{
    text.pElement = element;
    const CQDXmlText* node = element->GetFirstTextNode();
    if (node == nullptr)
        return;
    const CQDXmlChars& chars = node->GetValueChars();
    if (!chars.IsShared())
    {
        text.bTextInPlace = false;
        text.bBackslash = true;
        text.bDollar = true;
        return;
    }
    text.pText = chars.GetText();
    text.nLength = chars.GetLength();
    text.bBackslash = HoldsByte(text.pText, text.nLength, '\\');
    text.bDollar = HoldsByte(text.pText, text.nLength, '$');
}

// The "id" and "shortcut" attributes of an element held in place, as DUIAttributeText and
// FindAttributeValue read them (the first attribute of a name), found in one pass.
struct SStoredAttributes
{
    const char* pId = nullptr;
    const char* pShortcut = nullptr;
    int nShortcutLength = 0;

    // False, with nothing read, where the element does not hold its attributes in place.
    bool Read(const CQDXmlElement* element)
    {
        return element->ForEachStoredAttribute([this](std::string_view name, const char* szValue, int nLength) {
            if (name.size() == 2 && name[0] == 'i' && name[1] == 'd')
            {
                if (pId == nullptr)
                    pId = szValue;
            }
            else if (pShortcut == nullptr && name == "shortcut")
            {
                pShortcut = szValue;
                nShortcutLength = nLength;
            }
        });
    }
};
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
        // Attributes stored as read live as long as the element, so their shortcut (null: none)
        // is kept; an attribute node's bytes go with its next value, so its shortcut is read on
        // each lookup.
        SStoredAttributes stored;
        const bool bStored = stored.Read(element);
        CQDString strHold;
        const std::string_view id = bStored ? std::string_view(stored.pId == nullptr ? "" : stored.pId)
                                            : std::string_view(DUIAttributeText(element, "id", strHold));
        if (id.empty())
            continue;
        auto entry = m_Table.Insert(id);
        if (!entry.second)
            continue;
        ReadText(element, *entry.first);
        entry.first->bShortcutInPlace = bStored;
        entry.first->pShortcut = stored.pShortcut;
        entry.first->nShortcutLength = stored.nShortcutLength;
    }
}

CQDString CDUIStringTable::GetString(const char* id, CQDString* pShortcut) const
{
    const SText* text = FindText(id);
    return text != nullptr ? MakeString(*text, pShortcut) : CQDString(id == nullptr ? "" : id);
}

CQDString CDUIStringTable::MakeString(const SText& text, CQDString* pShortcut)
{
    CQDString strText;
    MakeString(text, pShortcut, strText);
    return strText;
}

void CDUIStringTable::MakeString(const SText& text, CQDString* pShortcut, CQDString& strText)
{
    if (pShortcut != nullptr)
    {
        if (text.bShortcutInPlace)
            pShortcut->SetData(text.pShortcut, text.nShortcutLength, QD_CHARSET_UTF8);
        else
            DUIReadAttribute(text.pElement, "shortcut", *pShortcut);
    }
    // The text node's value as GetNodeValue gives it, made straight from its bytes.
    if (text.bTextInPlace)
        return strText.SetData(text.pText, text.nLength, QD_CHARSET_UTF8);
    const CQDXmlText* node = text.pElement->GetFirstTextNode();
    if (node == nullptr)
        return strText.SetData(text.pText, 0, QD_CHARSET_UTF8);
    strText.SetData(node->GetValueChars().GetText(), node->GetValueChars().GetLength(), QD_CHARSET_UTF8);
}

void CDUIStringTable::Clear()
{
    m_nVersion = NewVersion();
    m_Table.Clear();
}
