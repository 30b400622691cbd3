// QDDevices - device records
// QDNIFTreeNodeCollection: CQDNIFTreeNodeCollection, the named children of a CQDNIFTreeNode.
#include "QDNIFTreeNodeCollection.h"

CQDNIFTreeNodeCollection::~CQDNIFTreeNodeCollection() { RemoveAll(); }

CQDNIFTreeNode* CQDNIFTreeNodeCollection::CreateObject(const char* name)
{
    CQDNIFTreeNode* node = QD_NEW("QDNIFList", "QDNIFTreeNodeCollection", CQDNIFTreeNode);
    node->SetName(name);
    return node;
}

void CQDNIFTreeNodeCollection::DeleteObject(CQDNIFTreeNode* node) { delete node; }
