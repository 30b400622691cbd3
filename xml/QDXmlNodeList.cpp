// xml - XML documents
// QDXmlNodeList: CQDXmlNodeList, an ordered list of nodes that may own them.
#include "QDXmlNodeList.h"

#include "QDXmlDocument.h"
#include "QDXmlException.h"
#include "QDXmlNode.h"

namespace
{
// Holds an ordered sequence of node pointers and, if it owns them, releases each node it lets go.
// Nodes are found by identity, and Remove works through the iterator, which takes the node out of
// the sequence and then calls the virtual ReleaseNode, so that a derived list can clean up as
// well. Insertions through Append, InsertFirst, Replace and the iterator are first reported to the
// document whose tree the list belongs to, if there is one. Parent pointers are left to the
// callers.
const char* const kFile = "QDXmlNodeList";
}

namespace
{
int IndexOf(const TQDXmlNodeSequence& nodes, const IQDXmlNode* node)
{
    for (int i = 0; i < nodes.Size(); ++i)
    {
        if (nodes[i] == node)
            return i;
    }
    return -1;
}
}  // namespace

CQDXmlNodeList::~CQDXmlNodeList() { CQDXmlNodeList::Clear(); }

IQDXmlNode* CQDXmlNodeList::Item(int index)
{
    if (index < 0 || index >= m_NodeList.Size())
        QD_THROW_XML(kFile, QD_XML_ERROR_INDEX, 0, nullptr, nullptr);
    return m_NodeList[index];
}

int CQDXmlNodeList::GetLength() { return m_NodeList.Size(); }

CQDXmlNodeIterator CQDXmlNodeList::Begin() { return CQDXmlNodeIterator(this, &m_NodeList, 0); }

CQDXmlNodeConstIterator CQDXmlNodeList::ConstBegin() { return CQDXmlNodeConstIterator(&m_NodeList, 0); }

void CQDXmlNodeList::Clear()
{
    // Taken out first, so that a node's destructor never sees itself in the list.
    TSequence nodes;
    nodes.Swap(m_NodeList);
    // A list that does not own its nodes merely drops the pointers.
    if (IsDestroyChildren())
    {
        const int count = nodes.Size();
        for (int i = 0; i < count; ++i)
            nodes[i]->Release();
    }
}

IQDXmlNode* CQDXmlNodeList::Append(IQDXmlNode* node)
{
    if (node == nullptr)
        QD_THROW_XML(kFile, QD_XML_ERROR_NULL, 0, nullptr, nullptr);
    NoteInsert();
    // Duplicates are not looked for: in an owning list a node must stand only once, since Clear
    // releases every position.
    m_NodeList.Append(node);
    return node;
}

IQDXmlNode* CQDXmlNodeList::InsertFirst(IQDXmlNode* node)
{
    if (node == nullptr)
        QD_THROW_XML(kFile, QD_XML_ERROR_NULL, 0, nullptr, nullptr);
    NoteInsert();
    m_NodeList.Insert(0, node);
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
    const int at = IndexOf(m_NodeList, oldNode);
    // Replacing a node by itself stops here, as it would otherwise be released while still in the
    // list; NULL then does not mean that it was absent.
    if (at < 0 || newNode == oldNode)
        return nullptr;
    NoteInsert();
    m_NodeList[at] = newNode;
    ReleaseReplaced(newNode, oldNode);
    return oldNode;
}

bool CQDXmlNodeList::IsEqual(CQDXmlNodeList* other)
{
    if (other == nullptr || other->m_NodeList.Size() != m_NodeList.Size())
        return false;
    // The sizes are equal by now, so one index serves both lists; two empty lists are equal.
    for (int i = 0; i < m_NodeList.Size(); ++i)
    {
        if (!m_NodeList[i]->IsEqualNode(other->m_NodeList[i]))
            return false;
    }
    return true;
}

void CQDXmlNodeList::NoteInsert() const
{
    // The low bit is the ownership flag and the rest the document's address: 0x5001 is an owning
    // list of the document at 0x5000, while 0 and 1 mean no document. This needs documents at even
    // addresses.
    if (m_uOwner > DESTROY_CHILDREN)
        CQDXmlDocument::NoteNodeMemory(reinterpret_cast<CQDXmlDocument*>(m_uOwner & ~DESTROY_CHILDREN));
}

void CQDXmlNodeList::ReleaseNode(IQDXmlNode* node)
{
    if (IsDestroyChildren() && node != nullptr)
        node->Release();
}

void CQDXmlNodeList::ReleaseReplaced(IQDXmlNode* newNode, IQDXmlNode* oldNode)
{
    // Does not pass through ReleaseNode, so an override of that one is not reached by Replace.
    if (IsDestroyChildren() && oldNode != nullptr)
        oldNode->Release();
}

// ---- iterator -----------------------------------------------------------------------------------

void CQDXmlNodeIterator::Erase()
{
    if (IsEnd())
        return;
    // Read before the erase, after which this position belongs to the next node: erasing B at 1
    // from A, B, C leaves C at 1.
    IQDXmlNode* node = (*m_pSequence)[m_Position];
    m_pSequence->Erase(m_Position);
    if (m_pList != nullptr)
        m_pList->ReleaseNode(node);
}

void CQDXmlNodeIterator::Insert(IQDXmlNode* node)
{
    if (m_pSequence == nullptr)
        return;
    // The list may have shrunk since the iterator was placed: position 5 in a list of 3 becomes 3,
    // the end.
    if (m_Position > m_pSequence->Size())
        m_Position = m_pSequence->Size();
    if (m_pList != nullptr)
        m_pList->NoteInsert();
    m_pSequence->Insert(m_Position, node);
}
