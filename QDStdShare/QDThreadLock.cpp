// QDStdShare - base library
// QDThreadLock: scoped holder of a CQDThreadSync.
#include "QDThreadLock.h"

#include "QDThreadSync.h"

// Gives back at scope end exactly the locks this holder took, by counting its own successful Lock
// calls.
CQDThreadLock::CQDThreadLock(CQDThreadSync* pSync)
    : m_pSync(pSync)
    , m_nHeld(0)
{
}

CQDThreadLock::~CQDThreadLock()
{
    if (m_pSync == nullptr)
        return;
    // Unlock refuses when the calling thread does not own the sync, which ends the loop.
    while (m_nHeld > 0 && m_pSync->Unlock())
        --m_nHeld;
}

bool CQDThreadLock::Lock()
{
    if (m_pSync == nullptr || !m_pSync->Lock())
        return false;
    ++m_nHeld;
    return true;
}

bool CQDThreadLock::Unlock()
{
    if (m_pSync == nullptr || m_nHeld == 0 || !m_pSync->Unlock())
        return false;
    --m_nHeld;
    return true;
}
