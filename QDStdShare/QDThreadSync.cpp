// QDStdShare - base library
// QDThreadSync: the recursive mutex with which the system's classes guard their state.
#include "QDThreadSync.h"

// The static initialiser of a recursive mutex: no attribute object to make and no call that can
// fail, for the many objects that each carry a lock.
CQDThreadSync::CQDThreadSync()
    : m_Mutex(PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP)
    , m_bInit(true)
{
}

CQDThreadSync::~CQDThreadSync()
{
    if (m_bInit)
        pthread_mutex_destroy(&m_Mutex);
}

bool CQDThreadSync::Lock()
{
    return m_bInit && pthread_mutex_lock(&m_Mutex) == 0;
}

bool CQDThreadSync::Unlock()
{
    // A recursive mutex reports EPERM when the caller does not hold it.
    return m_bInit && pthread_mutex_unlock(&m_Mutex) == 0;
}
