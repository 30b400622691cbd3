// QDStdShare - base library
// QDThreadSync: the recursive mutex with which the system's classes guard their state.
#pragma once

#include <pthread.h>

// CQDThreadSync: a recursive POSIX mutex. The thread that holds it may lock it again and must
// unlock it as often. Take it through a CQDThreadLock wherever a scope ends the hold.
class CQDThreadSync
{
public:
    CQDThreadSync();
    CQDThreadSync(const CQDThreadSync&) = delete;
    CQDThreadSync& operator=(const CQDThreadSync&) = delete;
    virtual ~CQDThreadSync();

    // Locks the mutex; false when the mutex call fails (or the mutex could not be set up).
    virtual bool Lock();
    // Unlocks the mutex; false when the mutex call fails, e.g. the caller does not hold it.
    virtual bool Unlock();

private:
    pthread_mutex_t m_Mutex;
    bool m_bInit;
};
