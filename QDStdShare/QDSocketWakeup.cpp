// QDStdShare - base library
// QDSocketWakeup: CQDSocketWakeup over an eventfd.
#include "QDSocketWakeup.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "QDException.h"

CQDSocketWakeup::CQDSocketWakeup() : m_nHandle(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (m_nHandle < 0)
    {
        const int code = errno;
        throw new EQDCommunicationException("QDStd", "QDSocketWakeup", __LINE__, code, nullptr);
    }
}

CQDSocketWakeup::~CQDSocketWakeup() { close(m_nHandle); }

void CQDSocketWakeup::Signal()
{
    const uint64_t one = 1;
    // Only a full counter refuses the write, and a full counter is set already.
    [[maybe_unused]] const ssize_t written = write(m_nHandle, &one, sizeof one);
}

void CQDSocketWakeup::Clear()
{
    uint64_t count = 0;
    // An event that is not set refuses the read (EAGAIN): it is clear already.
    [[maybe_unused]] const ssize_t read = ::read(m_nHandle, &count, sizeof count);
}
