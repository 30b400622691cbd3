// CoreModule - core communication library
// CSignal: the stop signal shared by the request workers of one send; once set it stays set.
#include "VLSDK/Signal.h"

namespace vlq
{

void CSignal::Set()
{
    Poco::ScopedWriteRWLock lock(m_lock);
    m_bSet = true;
}

bool CSignal::IsSet() const
{
    Poco::ScopedReadRWLock lock(m_lock);
    return m_bSet;
}

} // namespace vlq
