// QDDUI - dialog framework
// DUIStringTable: CDUIStringTable, the localized texts of a definition set by identifier.
#pragma once

#include <cstdint>

#include "QDString.h"
#include "TQDStringIndex.h"

class CQDXmlDocument;
class CQDXmlElement;

// CDUIStringTable: the "s" children of "StringInfo" documents by their "id". Refers to the
// elements of the documents it was loaded from, and to their texts as Load found them: those
// documents must outlive its entries, and a change to them counts from the next Load.
class CDUIStringTable
{
public:
    // What a known id gives, kept where a lookup finds it: the bytes of the element's text where
    // they live as long as the document, and of its "shortcut" attribute where the element holds
    // that in place.
    struct SText
    {
        CQDXmlElement* pElement = nullptr;
        // The first text child's value (UTF-8); "" without one. Where bTextInPlace is false the
        // text had bytes of its own, which go with its next value: the element is asked on each
        // lookup.
        const char* pText = "";
        int nLength = 0;
        bool bTextInPlace = true;
        // Whether the text may hold a backslash, a dollar sign: the bytes an expansion looks for
        // (both set where the text is not in place).
        bool bBackslash = false;
        bool bDollar = false;
        // Whether pShortcut holds the attribute's value (null: no such attribute); otherwise the
        // element is asked on each lookup.
        bool bShortcutInPlace = false;
        const char* pShortcut = nullptr;
        int nShortcutLength = 0;
    };

    CDUIStringTable() = default;
    CDUIStringTable(const CDUIStringTable&) = delete;
    CDUIStringTable& operator=(const CDUIStringTable&) = delete;
    virtual ~CDUIStringTable() = default;

    // Adds every direct child "s" of the root with a non-empty "id"; an id already held keeps its
    // first element. A null document or one without a root adds nothing.
    virtual void Load(CQDXmlDocument* document);
    // The text of a known id (its first text child; empty without one) and, when pShortcut is not
    // null, its "shortcut" attribute; an unknown id gives the id itself, pShortcut unchanged.
    virtual CQDString GetString(const char* id, CQDString* pShortcut = nullptr) const;
    virtual void Clear();

    // The entry of a known id, or null.
    const SText* FindText(const char* szId) const { return m_Table.Find(m_Table.NameOf(szId)); }
    // GetString of the id that entry belongs to.
    static CQDString MakeString(const SText& text, CQDString* pShortcut);
    // The same into strText (the shortcut may not lie in it).
    static void MakeString(const SText& text, CQDString* pShortcut, CQDString& strText);

    int GetCount() const { return static_cast<int>(m_Table.GetCount()); }

    // A number that changes with every Load and Clear and that no other table of the process has
    // had: while it stays the same, every lookup gives what it gave before.
    uint64_t GetVersion() const { return m_nVersion; }

private:
    // A number not handed out before.
    static uint64_t NewVersion();

    // By the bytes of the id.
    TQDStringIndex<SText> m_Table;
    uint64_t m_nVersion = NewVersion();
};
