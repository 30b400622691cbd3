// QDDevices - device records
// QDNIFTreeNodeCollection: CQDNIFTreeNodeCollection, the named children of a CQDNIFTreeNode.
#pragma once

#include "QDNIFTreeNode.h"
#include "TQDStringKeyCollection.h"

class CQDNIFTreeNodeIterator : public TQDObjectListIterator<CQDNIFTreeNode>
{
public:
    using TQDObjectListIterator::TQDObjectListIterator;
};

class CQDNIFTreeNodeConstIterator : public TQDObjectListConstIterator<CQDNIFTreeNode>
{
public:
    using TQDObjectListConstIterator::TQDObjectListConstIterator;
};

// CQDNIFTreeNodeCollection: owns its nodes, keyed by node name; copies are deep.
class CQDNIFTreeNodeCollection
    : public TQDStringKeyCollection<CQDNIFTreeNode, CQDNIFTreeNodeIterator, CQDNIFTreeNodeConstIterator>
{
public:
    CQDNIFTreeNodeCollection() = default;
    CQDNIFTreeNodeCollection(const CQDNIFTreeNodeCollection&) = delete;
    ~CQDNIFTreeNodeCollection() override;
    // An empty node with that name (EQDMemoryAllocException, "QDNIFList").
    CQDNIFTreeNode* CreateObject(const char* name) override;
    void DeleteObject(CQDNIFTreeNode* node) override;
};
