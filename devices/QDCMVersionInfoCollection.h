// QDDevices - device records
// QDCMVersionInfoCollection: CQDCMVersionInfoCollection, the named children of a version entry.
#pragma once

#include "QDCMVersionInfoPtr.h"
#include "TQDStringKeyCollection.h"

class CQDCMVersionInfo;

class CQDCMVersionInfoIterator : public TQDObjectListIterator<CQDCMVersionInfoPtr>
{
public:
    using TQDObjectListIterator::TQDObjectListIterator;
    // The current holder's entry, or null.
    CQDCMVersionInfo* GetVersionInfo() const;
};

class CQDCMVersionInfoConstIterator : public TQDObjectListConstIterator<CQDCMVersionInfoPtr>
{
public:
    using TQDObjectListConstIterator::TQDObjectListConstIterator;
    CQDCMVersionInfo* GetVersionInfo() const;
};

// CQDCMVersionInfoCollection: holders in insertion order, keyed by name, with the entry they belong to.
class CQDCMVersionInfoCollection
    : public TQDStringKeyCollection<CQDCMVersionInfoPtr, CQDCMVersionInfoIterator, CQDCMVersionInfoConstIterator,
                                    CQDString, const char*>
{
public:
    explicit CQDCMVersionInfoCollection(CQDCMVersionInfo* pOwner = nullptr);
    CQDCMVersionInfoCollection(const CQDCMVersionInfoCollection&) = delete;
    ~CQDCMVersionInfoCollection() override;
    // An empty holder with the name (null when memory runs out).
    CQDCMVersionInfoPtr* CreateObject(const char* name) override;
    void DeleteObject(CQDCMVersionInfoPtr* pHolder) override;
    virtual void Release();
    void SetOwner(CQDCMVersionInfo* pOwner);
    CQDCMVersionInfo* GetOwner() const;

private:
    CQDCMVersionInfo* m_pOwner;
};
