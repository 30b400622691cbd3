// QDStdShare - base library
// QDThreadSync: the recursive mutex with which the system's classes guard their state.
#include "QDThreadSync.h"

CQDThreadSync::CQDThreadSync()
    : m_Mutex()
    , m_bInit(false)
{
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0)
        return;
    if (pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) == 0)
        m_bInit = pthread_mutex_init(&m_Mutex, &attr) == 0;
    pthread_mutexattr_destroy(&attr);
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
