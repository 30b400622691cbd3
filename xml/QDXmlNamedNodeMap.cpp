// xml - XML documents
// QDXmlNamedNodeMap: CQDXmlNamedNodeMap, a node list that is also keyed by name (an element's attributes).
#include "QDXmlNamedNodeMap.h"

#include <algorithm>

#include "QDXmlException.h"
#include "QDXmlNode.h"

namespace
{
const char* const kFile = "QDXmlNamedNodeMap";
}

CQDXmlNamedNodeMap::CQDXmlNamedNodeMap(bool bDestroyChildren) : CQDXmlNodeList(bDestroyChildren) {}

CQDXmlNamedNodeMap::~CQDXmlNamedNodeMap() { CQDXmlNamedNodeMap::Clear(); }

void CQDXmlNamedNodeMap::Clear()
{
    m_NodeMap.clear();
    CQDXmlNodeList::Clear();
}

IQDXmlNode* CQDXmlNamedNodeMap::Append(IQDXmlNode*) { return nullptr; }

IQDXmlNode* CQDXmlNamedNodeMap::InsertFirst(IQDXmlNode*) { return nullptr; }

IQDXmlNode* CQDXmlNamedNodeMap::Replace(IQDXmlNode*, IQDXmlNode*) { return nullptr; }

void CQDXmlNamedNodeMap::ReleaseNode(IQDXmlNode* node)
{
    // By the stored entry, not by the node's current name: a renamed node leaves no stale entry.
    for (auto it = m_NodeMap.begin(); it != m_NodeMap.end(); ++it)
    {
        if (it->second == node)
        {
            m_NodeMap.erase(it);
            break;
        }
    }
    CQDXmlNodeList::ReleaseNode(node);
}

IQDXmlNode* CQDXmlNamedNodeMap::GetNamedItem(const char* name)
{
    if (name == nullptr)
        QD_THROW_XML(kFile, QD_XML_ERROR_NULL, 0, nullptr, nullptr);
    auto it = m_NodeMap.find(name);
    return it == m_NodeMap.end() ? nullptr : it->second;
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
            it.Erase();
            return node;
        }
    }
    // Stored in the map only: drop the entry.
    m_NodeMap.erase(CQDString(name));
    return node;
}

IQDXmlNode* CQDXmlNamedNodeMap::SetNamedItem(IQDXmlNode* node)
{
    if (node == nullptr)
        QD_THROW_XML(kFile, QD_XML_ERROR_NULL, 0, nullptr, nullptr);
    return SetNamedItemAs(node->GetNodeName().GetBuffer(), node);
}

IQDXmlNode* CQDXmlNamedNodeMap::SetNamedItemAs(const char* name, IQDXmlNode* node)
{
    if (node == nullptr || name == nullptr)
        QD_THROW_XML(kFile, QD_XML_ERROR_NULL, 0, nullptr, nullptr);
    auto found = m_NodeMap.find(name);
    if (found == m_NodeMap.end())
    {
        m_NodeMap.emplace(CQDString(name), node);
        m_NodeList.push_back(node);
        return nullptr;
    }
    IQDXmlNode* old = found->second;
    if (old == node)
        return nullptr;  // already stored there
    found->second = node;
    auto pos = std::find(m_NodeList.begin(), m_NodeList.end(), old);
    if (pos != m_NodeList.end())
        *pos = node;
    else
        m_NodeList.push_back(node);
    CQDXmlNodeList::ReleaseNode(old);
    return old;
}
