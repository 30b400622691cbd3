// modules - module drivers
// QDSockRecvThread: CQDSockRecvThread, one receive thread of a socket module instance.
#pragma once

#include <memory>

#include "QDDatagramBatch.h"
#include "QDSock.h"
#include "QDThread.h"

// CQDSockRecvThread: serves one socket of its owner: waits until the socket is readable, then
// takes what has come into buffers it allocated once (a datagram socket every datagram waiting,
// up to a batch, in one call; a stream socket what one receive gives) and queues it at the owner,
// until it is stopped, the owner is stopped or closed, or the socket closes. It decodes nothing.
// Created and deleted only by the owner, which stops and joins it first.
class CQDSockRecvThread : public CQDThread
{
public:
    // waitTime: one wait slice in milliseconds; bufferSize: the capacity of a receive buffer.
    CQDSockRecvThread(CQDSock* pSock, CQDSocket* pSocket, int waitTime, int bufferSize);
    ~CQDSockRecvThread() override;

    void Run(void* pData) override;

protected:
    // Takes one batch (datagram socket) or one receive (stream socket); false when the socket may
    // no longer be used.
    bool ReceiveOnce();

    CQDSock* m_pSock;
    int m_nWaitTime;
    _QDMDSOCK_PACKET_INFO m_PacketInfo;
    std::unique_ptr<CQDDatagramBatch> m_spBatch;
};
