// modules - module drivers
// QDSockRecvThread: CQDSockRecvThread, one receive thread of a socket module instance.
#pragma once

#include "QDSock.h"
#include "QDThread.h"

// CQDSockRecvThread: serves one socket of its owner: waits until the socket is readable, receives
// one datagram into its own buffer (allocated once) and queues a copy at the owner, until it is
// stopped, the owner is stopped or closed, or the socket closes. Created and deleted only by the
// owner, which stops and joins it first.
class CQDSockRecvThread : public CQDThread
{
public:
    // waitTime: one wait slice in milliseconds; bufferSize: the capacity of the receive buffer.
    CQDSockRecvThread(CQDSock* pSock, CQDSocket* pSocket, int waitTime, int bufferSize);
    ~CQDSockRecvThread() override;

    void Run(void* pData) override;

protected:
    CQDSock* m_pSock;
    int m_nWaitTime;
    _QDMDSOCK_PACKET_INFO m_PacketInfo;
};
