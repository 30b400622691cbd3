// QDDevices - device records
// QDCMVersionInfoPtr: CQDCMVersionInfoPtr, the named holder that owns one version entry.
#include "QDCMVersionInfoPtr.h"

#include "QDCMVersionInfo.h"
#include "QDCMVersionInfoCollection.h"
#include "QDException.h"

// Keeps one version entry under a name and hands that name to the entry on each set or rename.
// Assignment clones the other holder's tree and passes the result to SetVersionInfo, which
// releases the entry held before.
CQDCMVersionInfoPtr::CQDCMVersionInfoPtr(const char* name)
    : m_pVersionInfo(nullptr), m_strName(name != nullptr ? name : "")
{
}

CQDCMVersionInfoPtr::~CQDCMVersionInfoPtr()
{
    if (m_pVersionInfo != nullptr)
        m_pVersionInfo->Release();
}

void CQDCMVersionInfoPtr::SetVersionInfo(CQDCMVersionInfo* pInfo)
{
    // The entry already held must stop here, or the release below would drop the very object that
    // is then stored.
    if (pInfo == m_pVersionInfo)
        return;
    if (m_pVersionInfo != nullptr)
        m_pVersionInfo->Release();
    m_pVersionInfo = pInfo;
    if (m_pVersionInfo != nullptr)
        m_pVersionInfo->SetName(m_strName.GetBuffer());
}

CQDCMVersionInfo* CQDCMVersionInfoPtr::GetVersionInfo() const { return m_pVersionInfo; }

void CQDCMVersionInfoPtr::Release() { delete this; }

void CQDCMVersionInfoPtr::SetName(const char* name)
{
    m_strName = name != nullptr ? name : "";
    if (m_pVersionInfo != nullptr)
        m_pVersionInfo->SetName(m_strName.GetBuffer());
}

CQDString CQDCMVersionInfoPtr::GetName() const { return m_strName; }

CQDCMVersionInfoPtr& CQDCMVersionInfoPtr::operator=(const CQDCMVersionInfoPtr& other)
{
    // The clone is finished before the old entry is released, so an exception from CloneTree
    // leaves this holder unchanged. The holder keeps its own name and gives it to the clone.
    if (&other != this)
        SetVersionInfo(other.m_pVersionInfo != nullptr ? CloneTree(*other.m_pVersionInfo) : nullptr);
    return *this;
}

CQDCMVersionInfo* CQDCMVersionInfoPtr::CloneTree(const CQDCMVersionInfo& other)
{
    CQDCMVersionInfo* pCopy = QD_NEW("QDCMWrapper", "QDCMVersionInfo", CQDCMVersionInfo);
    try
    {
        pCopy->Copy(other);
        pCopy->SetName(other.GetName().GetBuffer());
        // Children keep the names of their holders; a holder without an entry is skipped.
        for (CQDCMVersionInfoConstIterator it = other.GetConstIterator(); !it.IsEnd(); it.Next())
            if (CQDCMVersionInfo* pChild = it.GetVersionInfo())
                pCopy->AddChild(CloneTree(*pChild), it.Get()->GetName().GetBuffer());
    }
    catch (...)
    {
        pCopy->Release();
        throw;
    }
    return pCopy;
}
