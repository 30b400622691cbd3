// QDDevices - device records
// QDCMVersionInfoPtr: CQDCMVersionInfoPtr, the named holder that owns one version entry.
#pragma once

#include "QDString.h"

class CQDCMVersionInfo;

// CQDCMVersionInfoPtr: owns the entry it holds and gives it its own name. A copy holds a deep copy
// of the other's entry (fields and children).
class CQDCMVersionInfoPtr
{
public:
    explicit CQDCMVersionInfoPtr(const char* name = nullptr);
    CQDCMVersionInfoPtr(const CQDCMVersionInfoPtr&) = delete;
    // Releases the held entry.
    virtual ~CQDCMVersionInfoPtr();
    // Releases the entry held before and names the new one after the holder.
    virtual void SetVersionInfo(CQDCMVersionInfo* pInfo);
    virtual CQDCMVersionInfo* GetVersionInfo() const;
    virtual void Release();

    // Renames the holder and its entry.
    void SetName(const char* name);
    CQDString GetName() const;
    CQDCMVersionInfoPtr& operator=(const CQDCMVersionInfoPtr& other);

    // A new entry with the other's fields and copies of its children.
    static CQDCMVersionInfo* CloneTree(const CQDCMVersionInfo& other);

private:
    CQDCMVersionInfo* m_pVersionInfo;
    CQDString m_strName;
};
