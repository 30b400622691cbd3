// QDStdShare - base library
// QDThreadLock: scoped holder of a CQDThreadSync.
#pragma once

class CQDThreadSync;

// CQDThreadLock: locks a CQDThreadSync on request and releases what it locked when it leaves
// scope. Use: CQDThreadLock lock(&sync); if (lock.Lock()) { ... }
// The holder undoes only its own successful locks, so a failed or missing Lock never releases
// a hold the thread took elsewhere.
class CQDThreadLock
{
public:
    // Stores the sync (may be null; not owned); does not lock.
    explicit CQDThreadLock(CQDThreadSync* pSync);
    CQDThreadLock(const CQDThreadLock&) = delete;
    CQDThreadLock& operator=(const CQDThreadLock&) = delete;
    // Unlocks once for every Lock of this holder that succeeded and was not undone by Unlock.
    virtual ~CQDThreadLock();

    // The sync's Lock; false without a sync.
    virtual bool Lock();
    // The sync's Unlock; false without a sync or when this holder holds nothing.
    virtual bool Unlock();

private:
    CQDThreadSync* m_pSync;
    int m_nHeld;
};
