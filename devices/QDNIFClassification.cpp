// QDDevices - device records
// QDNIFClassification: CQDNIFClassification, the base of sorters of device-list rows into a tree.
#include "QDNIFClassification.h"

CQDNIFTreeNode* CQDNIFClassification::GetRootNode() { return &m_RootNode; }

void CQDNIFClassification::SetName(const char* name) { m_strName = name != nullptr ? name : ""; }

const CQDString& CQDNIFClassification::GetName() const { return m_strName; }

void CQDNIFClassification::OnRemoveRow(CQDNIFList* /*pList*/, IQDNIFInfoIF* /*pRow*/) { ClearTree(); }

void CQDNIFClassification::ClearTree() { m_RootNode.RemoveLeaves(); }
