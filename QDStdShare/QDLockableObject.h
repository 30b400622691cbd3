// QDStdShare - base library
// QDLockableObject: base class that gives an object a recursive lock of its own.
#pragma once

#include "QDThreadSync.h"

// CQDLockableObject: owns a CQDThreadSync. Subclasses lock themselves through Lock/Unlock or by
// putting a CQDThreadLock on m_ThreadSync. A copy gets a fresh, unlocked sync of its own: the
// lock guards an object, it is not part of its value.
class CQDLockableObject
{
public:
    CQDLockableObject();
    CQDLockableObject(const CQDLockableObject&);
    CQDLockableObject& operator=(const CQDLockableObject&);
    virtual ~CQDLockableObject();

    // Locks m_ThreadSync; true, or EQDLockException ("QDStd", "QDLockableObject") when it fails.
    virtual bool Lock();
    // Unlocks m_ThreadSync; true, or EQDUnlockException when the caller does not hold the lock.
    virtual bool Unlock();

protected:
    CQDThreadSync m_ThreadSync;
};
