// QDDevices - device records
// QDNIFClassification: CQDNIFClassification, the base of sorters of device-list rows into a tree.
#pragma once

#include "QDNIFTreeNode.h"
#include "QDString.h"

class CQDNIFList;
class IQDNIFInfoIF;

// CQDNIFClassification: files rows of a CQDNIFList into a tree under its root node. A concrete
// sorter supplies ClassifyRow; removing rows clears the tree's leaves, and CQDNIFList::Classify
// files every row again.
class CQDNIFClassification
{
public:
    CQDNIFClassification() = default;
    CQDNIFClassification(const CQDNIFClassification&) = delete;
    virtual ~CQDNIFClassification() = default;
    // Files one row of the list into the tree.
    virtual void ClassifyRow(CQDNIFList* pList, IQDNIFInfoIF* pRow) = 0;
    virtual CQDNIFTreeNode* GetRootNode();
    virtual void SetName(const char* name);
    virtual const CQDString& GetName() const;
    // Clears every leaf of the tree, whichever row goes.
    virtual void OnRemoveRow(CQDNIFList* pList, IQDNIFInfoIF* pRow);
    virtual void ClearTree();

protected:
    CQDNIFTreeNode m_RootNode;
    CQDString m_strName;
};
