// cmapi - module engine
// QDTargetLock: CQDTargetLock.
#include "QDTargetLock.h"

#include "QDException.h"
#include "QDTarget.h"

// Holds a target's lock for a scope; m_bLocked records whether this holder has it, so repeated
// calls do not lock or unlock twice.
CQDTargetLock::CQDTargetLock(CQDTarget* pTarget) : m_pTarget(pTarget), m_bLocked(false) { Lock(); }

CQDTargetLock::~CQDTargetLock()
{
    QD_SILENT_BEGIN
        Unlock();
    QD_SILENT_END
}

void CQDTargetLock::Lock()
{
    if (m_pTarget == nullptr || m_bLocked)
        return;
    m_pTarget->Lock();
    m_bLocked = true;
}

void CQDTargetLock::Unlock()
{
    if (m_pTarget == nullptr || !m_bLocked)
        return;
    // Cleared first, so the destructor does not repeat an Unlock that threw.
    m_bLocked = false;
    m_pTarget->Unlock();
}
