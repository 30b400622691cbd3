// xml - XML documents
// QDXmlNamedNodeMap: CQDXmlNamedNodeMap, a node list that is also keyed by name (an element's attributes).
#pragma once

#include <memory>
#include <string_view>
#include <unordered_map>

#include "QDXmlChars.h"
#include "QDXmlNodeList.h"

class CQDXmlNamedNodeMap : public CQDXmlNodeList
{
public:
    explicit CQDXmlNamedNodeMap(bool bDestroyChildren);
    ~CQDXmlNamedNodeMap() override;

    void Clear() override;
    // A map is filled only through its own operations: these do nothing and return NULL.
    IQDXmlNode* Append(IQDXmlNode* node) override;
    IQDXmlNode* InsertFirst(IQDXmlNode* node) override;
    IQDXmlNode* Replace(IQDXmlNode* newNode, IQDXmlNode* oldNode) override;
    // Drops the name entry that points at the node (whatever name it was stored under), then releases it.
    void ReleaseNode(IQDXmlNode* node) override;

    // The node stored under name (exact bytes), or NULL; a NULL name raises EQDXmlException code 4.
    virtual IQDXmlNode* GetNamedItem(const char* name);
    // Erases (and, when owning, releases) the node stored under name; its pointer as a found flag, or NULL.
    virtual IQDXmlNode* RemoveNamedItem(const char* name);
    // SetNamedItemAs under the node's own name.
    virtual IQDXmlNode* SetNamedItem(IQDXmlNode* node);
    // Stores node under name: it takes the place of the node stored there before, which is released
    // and returned as a found flag; otherwise it is appended and NULL returned.
    virtual IQDXmlNode* SetNamedItemAs(const char* name, IQDXmlNode* node);

    // The name a node is stored under.
    struct TEntry
    {
        CQDXmlChars key;
        IQDXmlNode* pNode;
    };
    // The way in of an element's stored attributes: node under its own name, known to be new here,
    // last (the key is the block the node's name shares).
    void AppendStored(IQDXmlNode* node, const CQDXmlChars::Block* key);
private:
    int FindEntry(const char* name) const;
    void EraseEntry(int index);

    // Searched in order while few (an element's attributes); keys are the names given when the
    // nodes were stored.
    TQDXmlFlatArray<TEntry> m_NodeMap;
    // Beyond INDEXED_FROM entries, key bytes to entry positions; made when first needed, dropped
    // when an entry goes (positions move).
    static constexpr int INDEXED_FROM = 32;
    mutable std::unique_ptr<std::unordered_map<std::string_view, int>> m_pIndex;
};
