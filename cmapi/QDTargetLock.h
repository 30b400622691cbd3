// cmapi - module engine
// QDTargetLock: CQDTargetLock, the scoped holder of one target's lock.
#pragma once

class CQDTarget;

// CQDTargetLock: locks the target on construction and unlocks it on destruction; Lock and
// Unlock take and give it again while held. With a null target nothing happens.
class CQDTargetLock
{
public:
    explicit CQDTargetLock(CQDTarget* pTarget);
    CQDTargetLock(const CQDTargetLock&) = delete;
    CQDTargetLock& operator=(const CQDTargetLock&) = delete;
    virtual ~CQDTargetLock();

    virtual void Lock();
    virtual void Unlock();

protected:
    CQDTarget* m_pTarget;

private:
    bool m_bLocked;
};
