// QDDevices - device records
// QDNIFTreeNode: CQDNIFTreeNode, one node of a classification tree of device-list rows.
#include "QDNIFTreeNode.h"

#include <string>

#include "QDException.h"
#include "QDNIFTreeNodeCollection.h"

namespace
{
// Builds and searches a tree in which each node owns an optional collection of named children. The
// collection is made by EnsureChildren when the first child is added, so a null pointer is a
// normal state that the other methods test for. Deleting a node deletes its collection, and
// through it the whole subtree. FindByPath and RemoveLeaves walk down the levels, and assignment
// replaces the subtree with a deep copy.
const char* const kModule = "QDNIFList";
const char* const kFile = "QDNIFTreeNode";
} // namespace

CQDNIFTreeNode::CQDNIFTreeNode()
    : m_nParam1(0), m_nParam2(0), m_nFlags(0), m_nData(0), m_nReserved(0), m_pChildren(nullptr)
{
}

CQDNIFTreeNode::~CQDNIFTreeNode() { DeleteChildren(); }

CQDNIFTreeNodeCollection* CQDNIFTreeNode::EnsureChildren()
{
    if (m_pChildren == nullptr)
        m_pChildren = QD_NEW(kModule, kFile, CQDNIFTreeNodeCollection);
    return m_pChildren;
}

void CQDNIFTreeNode::DeleteChildren()
{
    delete m_pChildren;
    // Reset to null so that EnsureChildren makes a new collection next time and the destructor can
    // call this again.
    m_pChildren = nullptr;
}

CQDNIFTreeNode* CQDNIFTreeNode::AddChild(const char* name) { return EnsureChildren()->AddNew(name); }

void CQDNIFTreeNode::RemoveChildAt(int index)
{
    if (m_pChildren == nullptr)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    // Removal takes an iterator, not an index, so the child at the index is looked up first and
    // then found again by its pointer.
    CQDNIFTreeNode* child = m_pChildren->GetAt(index);
    for (CQDNIFTreeNodeIterator it = m_pChildren->Begin(); !it.IsEnd(); it.Next())
    {
        if (it.Get() == child)
        {
            m_pChildren->RemoveByIterator(it);
            return;
        }
    }
}

void CQDNIFTreeNode::RemoveAllChildren() { DeleteChildren(); }

CQDNIFTreeNodeCollection* CQDNIFTreeNode::GetChildren() const { return m_pChildren; }

CQDNIFTreeNodeIterator CQDNIFTreeNode::Begin()
{
    // Without children a default iterator is returned, so callers can loop without a null check.
    return m_pChildren != nullptr ? m_pChildren->Begin() : CQDNIFTreeNodeIterator();
}

CQDNIFTreeNodeConstIterator CQDNIFTreeNode::BeginConst() const
{
    return m_pChildren != nullptr ? m_pChildren->BeginConst() : CQDNIFTreeNodeConstIterator();
}

// Takes one name per pass and goes one level down. For "A.B" the first pass finds the dot at 1,
// takes "A" and moves start to 2; the second finds no dot, takes "B" and returns that node. For
// "A." the second name is empty and the result is null, but with create the node "A" added on the
// way stays in the tree.
CQDNIFTreeNode* CQDNIFTreeNode::FindByPath(const char* path, bool create)
{
    if (path == nullptr || *path == 0)
        return nullptr;
    const std::string text(path);
    CQDNIFTreeNode* node = this;
    std::string::size_type start = 0;
    for (;;)
    {
        const auto dot = text.find('.', start);
        const std::string name = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (name.empty())
            return nullptr;
        CQDNIFTreeNode* child = node->m_pChildren != nullptr ? node->m_pChildren->Find(name.c_str()) : nullptr;
        if (child == nullptr)
        {
            if (!create)
                return nullptr;
            child = node->AddChild(name.c_str());
        }
        node = child;
        if (dot == std::string::npos)
            return node;
        start = dot + 1;
    }
}

void CQDNIFTreeNode::SetData(uintptr_t data) { m_nData = data; }
uintptr_t CQDNIFTreeNode::GetData() const { return m_nData; }
void CQDNIFTreeNode::SetText(const char* text) { m_strText = text != nullptr ? text : ""; }
const CQDString& CQDNIFTreeNode::GetText() const { return m_strText; }
void CQDNIFTreeNode::SetName(const char* name) { m_strName = name != nullptr ? name : ""; }
const CQDString& CQDNIFTreeNode::GetName() const { return m_strName; }
void CQDNIFTreeNode::SetParam1(int value) { m_nParam1 = value; }
int CQDNIFTreeNode::GetParam1() const { return m_nParam1; }
// Only bits inside the mask change: flags 0x5 with value 0x2 and mask 0x3 become 0x4 | 0x2 = 0x6.
void CQDNIFTreeNode::SetFlags(uint32_t value, uint32_t mask) { m_nFlags = (m_nFlags & ~mask) | (value & mask); }
uint32_t CQDNIFTreeNode::TestFlags(uint32_t mask) const { return m_nFlags & mask; }
void CQDNIFTreeNode::SetParam2(int value) { m_nParam2 = value; }
int CQDNIFTreeNode::GetParam2() const { return m_nParam2; }

void CQDNIFTreeNode::RemoveLeaves()
{
    if (m_pChildren == nullptr)
        return;
    CQDNIFTreeNodeIterator it = m_pChildren->Begin();
    while (!it.IsEnd())
    {
        if (it.Get()->GetData() != 0)
        {
            // A child with data goes together with its own subtree, without descending into it.
            // There is no Next here because the loop counts on the removal to move the iterator on
            // to the following child.
            m_pChildren->RemoveByIterator(it);
            continue;
        }
        // A child without data stays, even if this call leaves it with no children.
        it.Get()->RemoveLeaves();
        it.Next();
    }
}

void CQDNIFTreeNode::CopyNodeInfo(const CQDNIFTreeNode& other)
{
    m_nParam1 = other.m_nParam1;
    m_nParam2 = other.m_nParam2;
    m_nFlags = other.m_nFlags;
    m_strName = other.m_strName;
    m_strText = other.m_strText;
    m_nData = other.m_nData;
    m_nReserved = other.m_nReserved;
}

CQDNIFTreeNode& CQDNIFTreeNode::operator=(const CQDNIFTreeNode& other)
{
    // Without this check, self-assignment would delete the children before they could be copied.
    if (&other == this)
        return *this;
    CopyNodeInfo(other);
    DeleteChildren();
    if (other.m_pChildren != nullptr)
        EnsureChildren()->Assign(*other.m_pChildren);
    return *this;
}
