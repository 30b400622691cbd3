// QDDevices - device records
// QDCMVersionInfoCollection: CQDCMVersionInfoCollection, the named children of a version entry.
#include "QDCMVersionInfoCollection.h"

#include <new>

// Steps from the named holders in the list to the version entries inside them, and makes and
// releases those holders. Both iterators give null for a missing holder as well as for an empty
// one.
CQDCMVersionInfo* CQDCMVersionInfoIterator::GetVersionInfo() const
{
    CQDCMVersionInfoPtr* pHolder = Get();
    return pHolder != nullptr ? pHolder->GetVersionInfo() : nullptr;
}

CQDCMVersionInfo* CQDCMVersionInfoConstIterator::GetVersionInfo() const
{
    CQDCMVersionInfoPtr* pHolder = Get();
    return pHolder != nullptr ? pHolder->GetVersionInfo() : nullptr;
}

CQDCMVersionInfoCollection::CQDCMVersionInfoCollection(CQDCMVersionInfo* pOwner) : m_pOwner(pOwner) {}

// Emptied here because a virtual call made from the base destructor would no longer reach this
// class's DeleteObject.
CQDCMVersionInfoCollection::~CQDCMVersionInfoCollection() { RemoveAll(); }

CQDCMVersionInfoPtr* CQDCMVersionInfoCollection::CreateObject(const char* name)
{
    return new (std::nothrow) CQDCMVersionInfoPtr(name);
}

void CQDCMVersionInfoCollection::DeleteObject(CQDCMVersionInfoPtr* pHolder)
{
    if (pHolder != nullptr)
        pHolder->Release();
}

// Fits only a collection made with new.
void CQDCMVersionInfoCollection::Release() { delete this; }

void CQDCMVersionInfoCollection::SetOwner(CQDCMVersionInfo* pOwner) { m_pOwner = pOwner; }

CQDCMVersionInfo* CQDCMVersionInfoCollection::GetOwner() const { return m_pOwner; }
