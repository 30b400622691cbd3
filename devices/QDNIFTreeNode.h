// QDDevices - device records
// QDNIFTreeNode: CQDNIFTreeNode, one node of a classification tree of device-list rows.
#pragma once

#include <cstdint>

#include "QDString.h"

class CQDNIFTreeNodeCollection;
class CQDNIFTreeNodeIterator;
class CQDNIFTreeNodeConstIterator;

// CQDNIFTreeNode: a named node with two numbers, a flag word, a text, a data word (non-zero marks
// a leaf) and named children, created on first use. A copy takes the node's own fields and a deep
// copy of its children, never the other node's children collection.
// Failures: allocation of the children raises EQDMemoryAllocException; a name already present
// among the children and a bad index raise EQDInvalidParamException.
class CQDNIFTreeNode
{
public:
    CQDNIFTreeNode();
    CQDNIFTreeNode(const CQDNIFTreeNode&) = delete;
    // Deletes the children.
    virtual ~CQDNIFTreeNode();

    virtual CQDNIFTreeNode* AddChild(const char* name);
    virtual void RemoveChildAt(int index);
    // Empties and deletes the children collection.
    virtual void RemoveAllChildren();
    // Null while the node has no children collection.
    virtual CQDNIFTreeNodeCollection* GetChildren() const;
    // Empty iterators while there are no children.
    virtual CQDNIFTreeNodeIterator Begin();
    virtual CQDNIFTreeNodeConstIterator BeginConst() const;
    // Walks the "."-separated names through the children, adding missing ones with create; null
    // for a missing node, an empty path or an empty name.
    virtual CQDNIFTreeNode* FindByPath(const char* path, bool create);
    virtual void SetData(uintptr_t data);
    virtual uintptr_t GetData() const;
    virtual void SetText(const char* text);
    virtual const CQDString& GetText() const;
    virtual void SetName(const char* name);
    virtual const CQDString& GetName() const;
    virtual void SetParam1(int value);
    virtual int GetParam1() const;
    // flags = (flags & ~mask) | (value & mask).
    virtual void SetFlags(uint32_t value, uint32_t mask);
    virtual uint32_t TestFlags(uint32_t mask) const;
    virtual void SetParam2(int value);
    virtual int GetParam2() const;
    // Removes, through the whole subtree, every child whose data word is not zero.
    virtual void RemoveLeaves();
    virtual CQDNIFTreeNodeCollection* EnsureChildren();
    virtual void DeleteChildren();

    // The node's own fields; the children stay as they are.
    void CopyNodeInfo(const CQDNIFTreeNode& other);
    // The node's own fields and a deep copy of the other's children.
    CQDNIFTreeNode& operator=(const CQDNIFTreeNode& other);

protected:
    int m_nParam1;
    int m_nParam2;
    uint32_t m_nFlags;
    CQDString m_strName;
    CQDString m_strText;
    uintptr_t m_nData;
    uintptr_t m_nReserved;
    CQDNIFTreeNodeCollection* m_pChildren;
};
