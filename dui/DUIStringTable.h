// QDDUI - dialog framework
// DUIStringTable: CDUIStringTable, the localized texts of a definition set by identifier.
#pragma once

#include "QDString.h"
#include "TQDStringIndex.h"

class CQDXmlDocument;
class CQDXmlElement;

// CDUIStringTable: the "s" children of "StringInfo" documents by their "id". Refers to the
// elements of the documents it was loaded from, which must outlive its entries.
class CDUIStringTable
{
public:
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

    int GetCount() const { return static_cast<int>(m_Table.GetCount()); }

private:
    // By the bytes of the id.
    TQDStringIndex<CQDXmlElement*> m_Table;
};
