// xml - XML documents
// QDXmlNodeList: CQDXmlNodeList, an ordered list of nodes that may own them.
#include "QDXmlNodeList.h"

#include <algorithm>

#include "QDXmlException.h"
#include "QDXmlNode.h"

namespace
{
const char* const kFile = "QDXmlNodeList";
}

CQDXmlNodeList::CQDXmlNodeList(bool bDestroyChildren) : m_bDestroyChildren(bDestroyChildren) {}

CQDXmlNodeList::~CQDXmlNodeList() { CQDXmlNodeList::Clear(); }

IQDXmlNode* CQDXmlNodeList::Item(int index)
{
    if (index < 0 || index >= static_cast<int>(m_NodeList.size()))
        QD_THROW_XML(kFile, QD_XML_ERROR_INDEX, 0, nullptr, nullptr);
    auto it = m_NodeList.begin();
    std::advance(it, index);
    return *it;
}

int CQDXmlNodeList::GetLength() { return static_cast<int>(m_NodeList.size()); }

CQDXmlNodeIterator CQDXmlNodeList::Begin() { return CQDXmlNodeIterator(this, &m_NodeList, m_NodeList.begin()); }

CQDXmlNodeConstIterator CQDXmlNodeList::ConstBegin()
{
    return CQDXmlNodeConstIterator(&m_NodeList, m_NodeList.cbegin());
}

void CQDXmlNodeList::Clear()
{
    // Taken out first, so that a node's destructor never sees itself in the list.
    TSequence nodes;
    nodes.swap(m_NodeList);
    if (m_bDestroyChildren)
    {
        for (IQDXmlNode* node : nodes)
            node->Release();
    }
}

IQDXmlNode* CQDXmlNodeList::Append(IQDXmlNode* node)
{
    if (node == nullptr)
        QD_THROW_XML(kFile, QD_XML_ERROR_NULL, 0, nullptr, nullptr);
    m_NodeList.push_back(node);
    return node;
}

IQDXmlNode* CQDXmlNodeList::InsertFirst(IQDXmlNode* node)
{
    if (node == nullptr)
        QD_THROW_XML(kFile, QD_XML_ERROR_NULL, 0, nullptr, nullptr);
    m_NodeList.push_front(node);
    return node;
}

IQDXmlNode* CQDXmlNodeList::Remove(IQDXmlNode* node)
{
    if (node == nullptr)
        QD_THROW_XML(kFile, QD_XML_ERROR_NULL, 0, nullptr, nullptr);
    for (CQDXmlNodeIterator it = Begin(); !it.IsEnd(); it.Next())
    {
        if (it.Get() == node)
        {
            it.Erase();
            return node;
        }
    }
    return nullptr;
}

IQDXmlNode* CQDXmlNodeList::Replace(IQDXmlNode* newNode, IQDXmlNode* oldNode)
{
    if (newNode == nullptr || oldNode == nullptr)
        QD_THROW_XML(kFile, QD_XML_ERROR_NULL, 0, nullptr, nullptr);
    auto it = std::find(m_NodeList.begin(), m_NodeList.end(), oldNode);
    if (it == m_NodeList.end() || newNode == oldNode)
        return nullptr;
    *it = newNode;
    ReleaseReplaced(newNode, oldNode);
    return oldNode;
}

bool CQDXmlNodeList::IsEqual(CQDXmlNodeList* other)
{
    if (other == nullptr || other->m_NodeList.size() != m_NodeList.size())
        return false;
    auto b = other->m_NodeList.begin();
    for (IQDXmlNode* a : m_NodeList)
    {
        if (!a->IsEqualNode(*b++))
            return false;
    }
    return true;
}

void CQDXmlNodeList::ReleaseNode(IQDXmlNode* node)
{
    if (m_bDestroyChildren && node != nullptr)
        node->Release();
}

void CQDXmlNodeList::ReleaseReplaced(IQDXmlNode* newNode, IQDXmlNode* oldNode)
{
    if (m_bDestroyChildren && oldNode != nullptr)
        oldNode->Release();
}

// ---- iterator -----------------------------------------------------------------------------------

void CQDXmlNodeIterator::Erase()
{
    if (IsEnd())
        return;
    IQDXmlNode* node = *m_Position;
    m_Position = m_pSequence->erase(m_Position);
    if (m_pList != nullptr)
        m_pList->ReleaseNode(node);
}

void CQDXmlNodeIterator::Insert(IQDXmlNode* node)
{
    if (m_pSequence == nullptr)
        return;
    m_Position = m_pSequence->insert(m_Position, node);
}
