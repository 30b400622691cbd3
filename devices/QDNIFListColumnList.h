// QDDevices - device records
// QDNIFListColumnList: CQDNIFListColumnList, the device list's columns keyed by data name.
#pragma once

#include <vector>

#include "QDNIFListColumn.h"
#include "TQDStringKeyCollection.h"

class IQDNIFInfoIF;

class CQDNIFListColumnIterator : public TQDObjectListIterator<CQDNIFListColumn>
{
public:
    using TQDObjectListIterator::TQDObjectListIterator;
};

class CQDNIFListColumnConstIterator : public TQDObjectListConstIterator<CQDNIFListColumn>
{
public:
    using TQDObjectListConstIterator::TQDObjectListConstIterator;
};

// CQDNIFListColumnList: owns its columns, in insertion order, keyed by data name; copies are deep.
class CQDNIFListColumnList
    : public TQDStringKeyCollection<CQDNIFListColumn, CQDNIFListColumnIterator, CQDNIFListColumnConstIterator>
{
public:
    CQDNIFListColumnList() = default;
    CQDNIFListColumnList(const CQDNIFListColumnList&) = delete;
    ~CQDNIFListColumnList() override;
    // An empty column whose data name is the name (EQDMemoryAllocException, "QDNIFList").
    CQDNIFListColumn* CreateObject(const char* name) override;
    void DeleteObject(CQDNIFListColumn* pColumn) override;
    // The row's text for every column in list order (GetValueString of the data name).
    virtual void GetRowTexts(IQDNIFInfoIF* pRow, std::vector<CQDString>& texts);
};
