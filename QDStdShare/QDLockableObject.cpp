// QDStdShare - base library
// QDLockableObject: base class that gives an object a recursive lock of its own.
#include "QDLockableObject.h"

#include "QDException.h"

CQDLockableObject::CQDLockableObject() = default;

CQDLockableObject::CQDLockableObject(const CQDLockableObject&)
    : m_ThreadSync()
{
}

CQDLockableObject& CQDLockableObject::operator=(const CQDLockableObject&)
{
    return *this;
}

CQDLockableObject::~CQDLockableObject() = default;

bool CQDLockableObject::Lock()
{
    if (!m_ThreadSync.Lock())
        QD_THROW(EQDLockException, "QDStd", "QDLockableObject");
    return true;
}

bool CQDLockableObject::Unlock()
{
    if (!m_ThreadSync.Unlock())
        QD_THROW(EQDUnlockException, "QDStd", "QDLockableObject");
    return true;
}
