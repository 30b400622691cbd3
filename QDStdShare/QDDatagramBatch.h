// QDStdShare - base library
// QDDatagramBatch: CQDDatagramBatch, room for the whole datagrams that one call of
// CQDSocket::ReceiveBatch takes from a socket.
#pragma once

#include <sys/socket.h>

#include <memory>

struct mmsghdr;

// CQDDatagramBatch: a fixed number of slots, each a buffer of one capacity with the sender's
// record, allocated once when the batch is made (pages of a buffer are touched only by the
// datagrams that fill them). A receive fills the first GetCount() slots; the next one overwrites them.
class CQDDatagramBatch
{
public:
    // slots and capacity are at least 1.
    CQDDatagramBatch(int slots, int capacity);
    ~CQDDatagramBatch();
    CQDDatagramBatch(const CQDDatagramBatch&) = delete;
    CQDDatagramBatch& operator=(const CQDDatagramBatch&) = delete;

    int GetSlotCount() const { return m_nSlots; }
    int GetCapacity() const { return m_nCapacity; }
    // The datagrams the last receive took.
    int GetCount() const { return m_nCount; }
    const unsigned char* GetData(int index) const;
    // The datagram's length; a longer datagram was cut to the capacity (IsTruncated).
    int GetLength(int index) const;
    bool IsTruncated(int index) const;
    // The sender's address record and its length.
    const sockaddr* GetSender(int index) const;
    int GetSenderLength(int index) const;

private:
    friend class CQDSocket;
    // Makes the slots ready for a receive into all of them.
    mmsghdr* Prepare();
    void SetCount(int count) { m_nCount = count; }

    int m_nSlots;
    int m_nCapacity;
    int m_nCount;
    std::unique_ptr<unsigned char[]> m_spBuffers;
    std::unique_ptr<mmsghdr[]> m_spHeaders;
    std::unique_ptr<struct iovec[]> m_spVectors;
    std::unique_ptr<sockaddr_storage[]> m_spSenders;
};
