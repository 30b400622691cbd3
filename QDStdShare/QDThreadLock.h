// QDStdShare - base library
// QDThreadLock: scoped holder of a CQDThreadSync.
#pragma once

#include "QDThreadSync.h"

// CQDThreadLock: locks a CQDThreadSync on request and releases what it locked when it leaves
// scope. Use: CQDThreadLock lock(&sync); if (lock.Lock()) { ... }
// The holder undoes only its own successful locks, so a failed or missing Lock never releases
// a hold the thread took elsewhere. Defined here, so a holder on the stack costs no calls.
class CQDThreadLock
{
public:
    // Stores the sync (may be null; not owned); does not lock.
    explicit CQDThreadLock(CQDThreadSync* pSync) : m_pSync(pSync), m_nHeld(0) {}
    CQDThreadLock(const CQDThreadLock&) = delete;
    CQDThreadLock& operator=(const CQDThreadLock&) = delete;
    // Unlocks once for every Lock of this holder that succeeded and was not undone by Unlock.
    virtual ~CQDThreadLock()
    {
        if (m_pSync == nullptr)
            return;
        while (m_nHeld > 0 && m_pSync->Unlock())
            --m_nHeld;
    }

    // The sync's Lock; false without a sync.
    virtual bool Lock()
    {
        if (m_pSync == nullptr || !m_pSync->Lock())
            return false;
        ++m_nHeld;
        return true;
    }
    // The sync's Unlock; false without a sync or when this holder holds nothing.
    virtual bool Unlock()
    {
        if (m_pSync == nullptr || m_nHeld == 0 || !m_pSync->Unlock())
            return false;
        --m_nHeld;
        return true;
    }

private:
    CQDThreadSync* m_pSync;
    int m_nHeld;
};
