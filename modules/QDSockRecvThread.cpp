// modules - module drivers
// QDSockRecvThread: CQDSockRecvThread.
#include "QDSockRecvThread.h"

#include "QDException.h"

CQDSockRecvThread::CQDSockRecvThread(CQDSock* pSock, CQDSocket* pSocket, int waitTime, int bufferSize)
    : m_pSock(pSock), m_nWaitTime(waitTime)
{
    m_PacketInfo.pSocket = pSocket;
    m_PacketInfo.data.Allocate(bufferSize);
}

CQDSockRecvThread::~CQDSockRecvThread() { Stop(); }

void CQDSockRecvThread::Run(void* /*pData*/)
{
    for (;;)
    {
        if (IsStop() || m_PacketInfo.pSocket == nullptr || !m_PacketInfo.pSocket->IsOpen())
            return;
        try
        {
            m_pSock->WaitReadable(m_PacketInfo.pSocket, m_nWaitTime);
            m_PacketInfo.data.Clear();
            if (m_pSock->IsStopRequested() || !m_pSock->IsOpen())
                return;
            bool received = false;
            const int count = m_pSock->ReceivePacket(&m_PacketInfo, &received);
            if (!received)
                return;
            // An empty datagram is no reply: it is read and dropped.
            if (count > 0)
                m_pSock->PushPacket(&m_PacketInfo);
        }
        catch (EQDTimeoutException* e)
        {
            // One wait slice without data: the loop starts again.
            e->Delete();
        }
        catch (EQDException* e)
        {
            e->Delete();
            return;
        }
        catch (...)
        {
            return;
        }
    }
}
