// xml - XML documents
// QDXmlNamedNodeMap: CQDXmlNamedNodeMap, a node list that is also keyed by name (an element's attributes).
#include "QDXmlNamedNodeMap.h"

#include <cstring>

#include "QDXmlException.h"
#include "QDXmlNode.h"

namespace
{
// Keeps nodes in two structures at once: the inherited sequence gives their order, and a flat
// array of entries says under which name each is stored. Lookups go through FindEntry, which scans
// the array or, once it is large, asks a hash index that is built on demand and only caches entry
// positions. Storing a new node changes both structures and undoes the first change if the second
// throws. A listed node is removed through the list iterator, whose Erase calls back into
// ReleaseNode to drop the entry.
const char* const kFile = "QDXmlNamedNodeMap";
}

CQDXmlNamedNodeMap::CQDXmlNamedNodeMap(bool bDestroyChildren) : CQDXmlNodeList(bDestroyChildren) {}

CQDXmlNamedNodeMap::~CQDXmlNamedNodeMap() { CQDXmlNamedNodeMap::Clear(); }

void CQDXmlNamedNodeMap::Clear()
{
    // The index holds views of the key bytes, so it goes before the entries that own the keys.
    m_pIndex.reset();
    m_NodeMap.Reset();
    CQDXmlNodeList::Clear();
}

int CQDXmlNamedNodeMap::FindEntry(const char* name) const
{
    const int length = static_cast<int>(std::strlen(name));
    if (m_NodeMap.Size() > INDEXED_FROM)
    {
        if (m_pIndex == nullptr)
        {
            auto index = std::make_unique<std::unordered_map<std::string_view, int>>();
            index->reserve(static_cast<size_t>(m_NodeMap.Size()) * 2);
            // emplace keeps the first of two equal keys, so the index gives the same answer as the
            // scan below.
            for (int i = 0; i < m_NodeMap.Size(); ++i)
                index->emplace(std::string_view(m_NodeMap[i].key.GetText(), m_NodeMap[i].key.GetLength()), i);
            m_pIndex = std::move(index);
        }
        auto it = m_pIndex->find(std::string_view(name, static_cast<size_t>(length)));
        return it == m_pIndex->end() ? -1 : it->second;
    }
    for (int i = 0; i < m_NodeMap.Size(); ++i)
    {
        if (m_NodeMap[i].key.Equals(name, length))
            return i;
    }
    return -1;
}

void CQDXmlNamedNodeMap::EraseEntry(int index)
{
    // Entries behind the erased one move down: once entry 3 is gone, the old entry 4 sits at 3,
    // and an index kept from before would still say 4.
    m_pIndex.reset();
    m_NodeMap.Erase(index);
}

// Through the base version a node would enter the sequence without a name entry, and GetNamedItem
// could not find it.
IQDXmlNode* CQDXmlNamedNodeMap::Append(IQDXmlNode*) { return nullptr; }

IQDXmlNode* CQDXmlNamedNodeMap::InsertFirst(IQDXmlNode*) { return nullptr; }

IQDXmlNode* CQDXmlNamedNodeMap::Replace(IQDXmlNode*, IQDXmlNode*) { return nullptr; }

void CQDXmlNamedNodeMap::ReleaseNode(IQDXmlNode* node)
{
    // By the stored entry, not by the node's current name: a renamed node leaves no stale entry.
    for (int i = 0; i < m_NodeMap.Size(); ++i)
    {
        if (m_NodeMap[i].pNode == node)
        {
            EraseEntry(i);
            break;
        }
    }
    CQDXmlNodeList::ReleaseNode(node);
}

IQDXmlNode* CQDXmlNamedNodeMap::GetNamedItem(const char* name)
{
    if (name == nullptr)
        QD_THROW_XML(kFile, QD_XML_ERROR_NULL, 0, nullptr, nullptr);
    const int at = FindEntry(name);
    return at < 0 ? nullptr : m_NodeMap[at].pNode;
}

IQDXmlNode* CQDXmlNamedNodeMap::RemoveNamedItem(const char* name)
{
    IQDXmlNode* node = GetNamedItem(name);
    if (node == nullptr)
        return nullptr;
    for (CQDXmlNodeIterator it = Begin(); !it.IsEnd(); it.Next())
    {
        if (it.Get() == node)
        {
            // Erase ends in ReleaseNode, which drops the name entry too; node may be destroyed
            // after this.
            it.Erase();
            return node;
        }
    }
    // Stored in the map only: drop the entry.
    const int at = FindEntry(name);
    if (at >= 0)
        EraseEntry(at);
    return node;
}

void CQDXmlNamedNodeMap::AppendStored(IQDXmlNode* node, const CQDXmlChars::Block* key)
{
    // The entry made here is not added to the index, so an existing one must go; FindEntry
    // rebuilds it when needed.
    m_pIndex.reset();
    m_NodeList.Append(node);
    try
    {
        TEntry& entry = m_NodeMap.Append();
        entry.pNode = node;
        entry.key.Share(key);
    }
    catch (...)
    {
        m_NodeList.Erase(m_NodeList.Size() - 1);
        throw;
    }
}

IQDXmlNode* CQDXmlNamedNodeMap::SetNamedItem(IQDXmlNode* node)
{
    if (node == nullptr)
        QD_THROW_XML(kFile, QD_XML_ERROR_NULL, 0, nullptr, nullptr);
    // The temporary name string lives until the whole expression ends, so its buffer stays valid
    // throughout the call.
    return SetNamedItemAs(node->GetNodeName().GetBuffer(), node);
}

IQDXmlNode* CQDXmlNamedNodeMap::SetNamedItemAs(const char* name, IQDXmlNode* node)
{
    if (node == nullptr || name == nullptr)
        QD_THROW_XML(kFile, QD_XML_ERROR_NULL, 0, nullptr, nullptr);
    const int found = FindEntry(name);
    if (found < 0)
    {
        // The sequence first: a failed append leaves no entry without its node.
        m_NodeList.Append(node);
        try
        {
            TEntry& entry = m_NodeMap.Append();
            entry.pNode = node;
            entry.key.Assign(name);
            // An index that exists is kept in step instead of being rebuilt: with 33 entries
            // stored, the next one is recorded at position 33.
            if (m_pIndex != nullptr)
                m_pIndex->emplace(std::string_view(entry.key.GetText(), entry.key.GetLength()), m_NodeMap.Size() - 1);
        }
        catch (...)
        {
            if (m_NodeMap.Size() > 0 && m_NodeMap[m_NodeMap.Size() - 1].pNode == node)
                EraseEntry(m_NodeMap.Size() - 1);
            m_NodeList.Erase(m_NodeList.Size() - 1);
            throw;
        }
        return nullptr;
    }
    IQDXmlNode* old = m_NodeMap[found].pNode;
    // Going on would release a node that is still stored.
    if (old == node)
        return nullptr;  // already stored there
    m_NodeMap[found].pNode = node;
    int pos = -1;
    for (int i = 0; i < m_NodeList.Size() && pos < 0; ++i)
    {
        if (m_NodeList[i] == old)
            pos = i;
    }
    if (pos >= 0)
        m_NodeList[pos] = node;
    else
        m_NodeList.Append(node);
    // The entry now serves the new node, so the base version is called: it releases without
    // looking for an entry to drop.
    CQDXmlNodeList::ReleaseNode(old);
    return old;
}
