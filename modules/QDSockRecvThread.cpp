// modules - module drivers
// QDSockRecvThread: CQDSockRecvThread.
#include "QDSockRecvThread.h"

#include "QDException.h"

// Moves what arrives on one socket to the owner: Run waits one slice at a time, and ReceiveOnce
// then takes the data and hands it back through the owner's push methods. The constructor settles
// which path is used: a batch for a datagram socket, the single packet buffer otherwise.
CQDSockRecvThread::CQDSockRecvThread(CQDSock* pSock, CQDSocket* pSocket, int waitTime, int bufferSize)
    : m_pSock(pSock), m_nWaitTime(waitTime)
{
    m_PacketInfo.pSocket = pSocket;
    if (pSocket != nullptr && !pSocket->IsStream())
        m_spBatch.reset(new CQDDatagramBatch(CQDSock::kRecvBatchSlots, bufferSize));
    else
        m_PacketInfo.data.Allocate(bufferSize);
}

// Stopping in the destructor body comes before the members are destroyed, and Run uses both the
// batch and the packet buffer.
CQDSockRecvThread::~CQDSockRecvThread() { Stop(); }

bool CQDSockRecvThread::ReceiveOnce()
{
    bool received = false;
    if (m_spBatch)
    {
        m_pSock->ReceiveBatch(m_spBatch.get(), m_PacketInfo.pSocket, &received);
        if (received)
            m_pSock->PushBatch(*m_spBatch, m_PacketInfo.pSocket);
        return received;
    }
    const int count = m_pSock->ReceivePacket(&m_PacketInfo, &received);
    // An empty datagram is no reply: it is read and dropped.
    if (received && count > 0)
        m_pSock->PushPacket(&m_PacketInfo);
    return received;
}

void CQDSockRecvThread::Run(void* /*pData*/)
{
    for (;;)
    {
        if (IsStop() || m_PacketInfo.pSocket == nullptr || !m_PacketInfo.pSocket->IsOpen())
            return;
        try
        {
            m_pSock->WaitReadable(m_PacketInfo.pSocket, m_nWaitTime);
            // Tested again because the owner may have been stopped or closed during the wait.
            if (m_pSock->IsStopRequested() || !m_pSock->IsOpen())
                return;
            if (!ReceiveOnce())
                return;
        }
        catch (EQDTimeoutException* e)
        {
            // One wait slice without data: the loop starts again.
            e->Delete();
        }
        catch (EQDException* e)
        {
            // Exceptions are thrown by pointer, so the handler must delete them.
            e->Delete();
            return;
        }
        catch (...)
        {
            return;
        }
    }
}
