// QDDevices - device records
// QDNIFListColumnList: CQDNIFListColumnList, the device list's columns keyed by data name.
#include "QDNIFListColumnList.h"

#include "QDNIFInfoIF.h"

// Creates and deletes columns for the collection base and turns a row into one text per column.
// The destructor empties the list itself because this class's DeleteObject can no longer be
// reached once the base destructor runs.
CQDNIFListColumnList::~CQDNIFListColumnList() { RemoveAll(); }

CQDNIFListColumn* CQDNIFListColumnList::CreateObject(const char* name)
{
    CQDNIFListColumn* pColumn = QD_NEW("QDNIFList", "QDNIFListColumnList", CQDNIFListColumn);
    pColumn->SetDataName(name);
    return pColumn;
}

void CQDNIFListColumnList::DeleteObject(CQDNIFListColumn* pColumn) { delete pColumn; }

void CQDNIFListColumnList::GetRowTexts(IQDNIFInfoIF* pRow, std::vector<CQDString>& texts)
{
    // Cleared before the null check, so a null row gives an empty vector and not the previous
    // row's texts.
    texts.clear();
    if (pRow == nullptr)
        return;
    CQDThreadLock lock(&m_ThreadSync);
    lock.Lock();
    for (CQDNIFListColumnIterator it = Begin(); !it.IsEnd(); it.Next())
        texts.push_back(pRow->GetValueString(it.Get()->GetDataName().GetBuffer(), false));
}
