// QDStdShare - base library
// QDDatagramBatch: CQDDatagramBatch.
#include "QDDatagramBatch.h"

#include <sys/uio.h>

#include <algorithm>
#include <cstring>

// Holds a fixed set of receive slots in the mmsghdr form that recvmmsg takes, each with its own
// stretch of one shared buffer, one vector and one sender address. Prepare links these and must
// run before each receive, and the accessors then read what the receive left in the headers. Slot
// count and capacity are raised to at least 1; the accessors do not check their index.
CQDDatagramBatch::CQDDatagramBatch(int slots, int capacity)
    : m_nSlots(std::max(slots, 1)),
      m_nCapacity(std::max(capacity, 1)),
      m_nCount(0),
      // Left uninitialised on purpose: untouched pages of the buffers cost no memory.
      m_spBuffers(new unsigned char[static_cast<size_t>(m_nSlots) * static_cast<size_t>(m_nCapacity)]),
      m_spHeaders(new mmsghdr[static_cast<size_t>(m_nSlots)]),
      m_spVectors(new iovec[static_cast<size_t>(m_nSlots)]),
      m_spSenders(new sockaddr_storage[static_cast<size_t>(m_nSlots)])
{
}

CQDDatagramBatch::~CQDDatagramBatch() = default;

mmsghdr* CQDDatagramBatch::Prepare()
{
    m_nCount = 0;
    for (int i = 0; i < m_nSlots; ++i)
    {
        // With a capacity of 1500, slot 2 starts at byte 3000; multiplying as size_t avoids int
        // overflow.
        m_spVectors[i].iov_base = m_spBuffers.get() + static_cast<size_t>(i) * static_cast<size_t>(m_nCapacity);
        m_spVectors[i].iov_len = static_cast<size_t>(m_nCapacity);
        msghdr& header = m_spHeaders[i].msg_hdr;
        std::memset(&header, 0, sizeof header);
        header.msg_name = &m_spSenders[i];
        // A receive overwrites this with the actual address length, so it must be restored each
        // time.
        header.msg_namelen = sizeof(sockaddr_storage);
        header.msg_iov = &m_spVectors[i];
        header.msg_iovlen = 1;
        m_spHeaders[i].msg_len = 0;
    }
    return m_spHeaders.get();
}

const unsigned char* CQDDatagramBatch::GetData(int index) const
{
    return m_spBuffers.get() + static_cast<size_t>(index) * static_cast<size_t>(m_nCapacity);
}

int CQDDatagramBatch::GetLength(int index) const
{
    // Capped at the slot's size: a reported 2000 with capacity 1500 gives 1500.
    return static_cast<int>(std::min<unsigned>(m_spHeaders[index].msg_len, static_cast<unsigned>(m_nCapacity)));
}

bool CQDDatagramBatch::IsTruncated(int index) const { return (m_spHeaders[index].msg_hdr.msg_flags & MSG_TRUNC) != 0; }

const sockaddr* CQDDatagramBatch::GetSender(int index) const
{
    return reinterpret_cast<const sockaddr*>(&m_spSenders[index]);
}

int CQDDatagramBatch::GetSenderLength(int index) const
{
    return static_cast<int>(m_spHeaders[index].msg_hdr.msg_namelen);
}
