// QDDevices - device records
// QDNIFList: CQDNIFList, the ordered rows of the device list, with optional classifications.
#pragma once

#include <map>

#include "QDNIFInfoIF.h"
#include "QDString.h"
#include "TQDObjectList.h"

class CQDNIFClassification;
class CQDNIFTreeNode;

class CQDNIFInfoIterator : public TQDObjectListIterator<IQDNIFInfoIF>
{
public:
    using TQDObjectListIterator::TQDObjectListIterator;
};

class CQDNIFInfoConstIterator : public TQDObjectListConstIterator<IQDNIFInfoIF>
{
public:
    using TQDObjectListConstIterator::TQDObjectListConstIterator;
};

// CQDNIFList: row pointers in display order. It releases rows only when told to own them
// (SetDestroyObject); each distinct row is released once, however many cells hold it. Every
// classification hears of added and removed rows. No lock: the owner serialises access.
// Bad indexes and the removal of a row not in the list raise EQDInvalidParamException.
class CQDNIFList : public TQDObjectListBase<IQDNIFInfoIF, CQDNIFInfoIterator, CQDNIFInfoConstIterator>
{
    using Base = TQDObjectListBase<IQDNIFInfoIF, CQDNIFInfoIterator, CQDNIFInfoConstIterator>;

public:
    CQDNIFList();
    CQDNIFList(const CQDNIFList&) = delete;
    // RemoveAll; the classifications are not deleted.
    ~CQDNIFList() override;

    using Base::Remove;
    using Base::operator=;
    // Appends, then every classification files a non-null row.
    IQDNIFInfoIF* Add(IQDNIFInfoIF* pRow) override;
    // Tells every classification, then removes every cell holding the row and DeleteObject.
    void RemoveAt(int index) override;
    // Every classification clears its tree, then each distinct row goes through DeleteObject.
    void RemoveAll() override;
    // The row's Release, only while the list owns its rows.
    void DeleteObject(IQDNIFInfoIF* pRow) override;

    virtual void SetDestroyObject(bool bDestroy);
    virtual bool GetDestroyObject() const;
    // RemoveAt the first cell holding the row.
    virtual void Remove(IQDNIFInfoIF* pRow);
    // Ignored for null or a name present; otherwise the classification and its root take the name.
    virtual void AddClassification(const char* name, CQDNIFClassification* pClassification);
    // Files every row again into the named classification and returns its root; null when unknown.
    virtual CQDNIFTreeNode* Classify(const char* name);
    virtual CQDNIFTreeNode* GetClassificationRoot(const char* name);
    // Forgets the classification without deleting it.
    virtual void RemoveClassification(const char* name);

protected:
    std::map<CQDString, CQDNIFClassification*> m_ClsfyMap;
    bool m_bDestroyObject;
};
