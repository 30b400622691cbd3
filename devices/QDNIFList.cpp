// QDDevices - device records
// QDNIFList: CQDNIFList, the ordered rows of the device list, with optional classifications.
#include "QDNIFList.h"

#include <set>
#include <vector>

#include "QDNIFClassification.h"

// A new list does not own its rows: until SetDestroyObject(true), removing them or destroying the
// list releases none.
CQDNIFList::CQDNIFList() : m_bDestroyObject(false) {}

CQDNIFList::~CQDNIFList()
{
    // Virtual calls made from here stop at this class, so a derived DeleteObject is not reached.
    QD_SILENT_BEGIN
    RemoveAll();
    QD_SILENT_END
}

IQDNIFInfoIF* CQDNIFList::Add(IQDNIFInfoIF* pRow)
{
    Base::Add(pRow);
    // A null row still takes up a cell but is never filed.
    if (pRow != nullptr)
        for (const auto& entry : m_ClsfyMap)
            entry.second->ClassifyRow(this, pRow);
    return pRow;
}

void CQDNIFList::RemoveAt(int index)
{
    // The pointer is fetched first because the classifications and DeleteObject need it after its
    // cell is gone.
    IQDNIFInfoIF* pRow = GetAt(index);
    for (const auto& entry : m_ClsfyMap)
        entry.second->OnRemoveRow(this, pRow);
    // With cells A, B, A, removing index 0 leaves only B, so no cell points to the released A.
    m_List.remove(pRow);
    DeleteObject(pRow);
}

void CQDNIFList::RemoveAll()
{
    for (const auto& entry : m_ClsfyMap)
        entry.second->ClearTree();
    // A row held twice is still one row: releasing it twice would free it twice.
    std::vector<IQDNIFInfoIF*> rows;
    std::set<IQDNIFInfoIF*> seen;
    for (IQDNIFInfoIF* pRow : m_List)
        if (seen.insert(pRow).second)
            rows.push_back(pRow);
    // The cells go before any Release, so the list never holds a released row.
    m_List.clear();
    for (IQDNIFInfoIF* pRow : rows)
        DeleteObject(pRow);
}

void CQDNIFList::DeleteObject(IQDNIFInfoIF* pRow)
{
    if (m_bDestroyObject && pRow != nullptr)
        pRow->Release();
}

void CQDNIFList::SetDestroyObject(bool bDestroy) { m_bDestroyObject = bDestroy; }

bool CQDNIFList::GetDestroyObject() const { return m_bDestroyObject; }

void CQDNIFList::Remove(IQDNIFInfoIF* pRow) { RemoveAt(IndexOf(pRow)); }

void CQDNIFList::AddClassification(const char* name, CQDNIFClassification* pClassification)
{
    const CQDString key(name != nullptr ? name : "");
    if (pClassification == nullptr || m_ClsfyMap.count(key) != 0)
        return;
    // Rows already present stay unfiled until Classify. The pointer must stay valid while
    // registered, since even the destructor calls ClearTree through it.
    m_ClsfyMap[key] = pClassification;
    pClassification->SetName(key.GetBuffer());
    pClassification->GetRootNode()->SetName(key.GetBuffer());
}

CQDNIFTreeNode* CQDNIFList::Classify(const char* name)
{
    const auto entry = m_ClsfyMap.find(CQDString(name != nullptr ? name : ""));
    if (entry == m_ClsfyMap.end())
        return nullptr;
    CQDNIFTreeNode* pRoot = entry->second->GetRootNode();
    // Without this, rows filed earlier by Add or Classify would be filed a second time.
    pRoot->RemoveAllChildren();
    for (IQDNIFInfoIF* pRow : m_List)
        if (pRow != nullptr)
            entry->second->ClassifyRow(this, pRow);
    return pRoot;
}

CQDNIFTreeNode* CQDNIFList::GetClassificationRoot(const char* name)
{
    // Returns the tree as it stands; after a removal has cleared it, Classify must run to bring
    // the remaining rows back.
    const auto entry = m_ClsfyMap.find(CQDString(name != nullptr ? name : ""));
    return entry == m_ClsfyMap.end() ? nullptr : entry->second->GetRootNode();
}

void CQDNIFList::RemoveClassification(const char* name) { m_ClsfyMap.erase(CQDString(name != nullptr ? name : "")); }
