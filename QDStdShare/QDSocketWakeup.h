// QDStdShare - base library
// QDSocketWakeup: CQDSocketWakeup, a signal that ends a socket wait (CQDSocket::WaitForData) at once.
#pragma once

// CQDSocketWakeup: one event that any thread may set and that a thread waiting on a socket sees
// together with the socket's data. It stays set until Clear, so a wait that starts after Signal
// ends at once. Not copyable; its descriptor closes with it.
class CQDSocketWakeup
{
public:
    // EQDCommunicationException (errno) when the system has no descriptor left.
    CQDSocketWakeup();
    ~CQDSocketWakeup();
    CQDSocketWakeup(const CQDSocketWakeup&) = delete;
    CQDSocketWakeup& operator=(const CQDSocketWakeup&) = delete;

    void Signal();
    void Clear();
    // The descriptor a wait polls for reading.
    int GetHandle() const { return m_nHandle; }

private:
    int m_nHandle;
};
