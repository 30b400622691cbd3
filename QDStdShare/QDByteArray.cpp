// QDStdShare - base library
// QDByteArray: CQDByteArray, a block of raw bytes of fixed capacity with a used length.
#include "QDByteArray.h"

#include <cstring>
#include <new>

#include "QDException.h"
#include "QDStream.h"

namespace
{
// Keeps one heap block together with its capacity and used length. Reads get their range check
// from CheckedPointer, which measures against the used length, while Write measures against the
// capacity and moves the length forward. Assign, the first Write and ReadFromStream obtain storage
// through Allocate, which relies on Free to reset pointer, capacity and length together.
const char* const kModule = "QDStd";
const char* const kFile = "QDByteArray";

// Closes a stream on every way out when ReadFromStream opened it.
class CStreamCloser
{
public:
    explicit CStreamCloser(IQDStream* pStream) : m_pStream(pStream) {}
    // A copy would close the same stream a second time.
    CStreamCloser(const CStreamCloser&) = delete;
    CStreamCloser& operator=(const CStreamCloser&) = delete;
    ~CStreamCloser()
    {
        if (m_pStream != nullptr)
            m_pStream->Close();
    }

private:
    IQDStream* m_pStream;
};
} // namespace

CQDByteArray::CQDByteArray() : m_nDataLength(0), m_nBufferSize(0), m_pBuffer(nullptr)
{
}

// Delegating first gives Assign null and zero fields to work on, since Allocate deletes the old
// pointer. It also means the destructor runs if Assign throws.
CQDByteArray::CQDByteArray(const CQDByteArray& other) : CQDByteArray()
{
    Assign(other);
}

CQDByteArray::~CQDByteArray()
{
    delete[] m_pBuffer;
}

int CQDByteArray::GetCapacity() const
{
    return m_nBufferSize;
}

int CQDByteArray::GetSize() const
{
    return m_nDataLength;
}

void CQDByteArray::SetSize(int length)
{
    // Raising the length does not touch the bytes, so it exposes whatever the storage already
    // holds there.
    if (length < 0 || length > m_nBufferSize)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    m_nDataLength = length;
}

unsigned char* CQDByteArray::CheckedPointer(int offset, int length) const
{
    if (m_pBuffer == nullptr)
        return nullptr;
    // An offset equal to the size passes: with 10 bytes in use, offset 10 gives the position just
    // past the data, which must not be dereferenced.
    if (offset < 0 || length < TO_END || offset > m_nDataLength)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    // The sum is taken in 64 bits because a large length would overflow int. With 10 bytes in use,
    // offset 8 accepts length 2 and refuses 3.
    if (length != TO_END && static_cast<int64_t>(offset) + length > m_nDataLength)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    return m_pBuffer + offset;
}

unsigned char* CQDByteArray::GetPointer(int offset, int length)
{
    return CheckedPointer(offset, length);
}

const unsigned char* CQDByteArray::GetPointer(int offset, int length) const
{
    return CheckedPointer(offset, length);
}

unsigned char* CQDByteArray::GetData()
{
    return GetPointer(0, TO_END);
}

const unsigned char* CQDByteArray::GetData() const
{
    return CheckedPointer(0, TO_END);
}

int CQDByteArray::GetStringLength(int offset) const
{
    const unsigned char* p = CheckedPointer(offset, TO_END);
    if (p == nullptr)
        return 0;
    // The search stops at the used length, not the capacity. For the bytes 'a', 'b', 0, 'c',
    // offset 0 gives 2 and offset 3 gives 1, as no zero follows.
    const int available = m_nDataLength - offset;
    const void* zero = std::memchr(p, 0, static_cast<size_t>(available));
    return zero == nullptr ? available : static_cast<int>(static_cast<const unsigned char*>(zero) - p);
}

CQDByteArray& CQDByteArray::Assign(const CQDByteArray& other)
{
    if (this == &other)
        return *this;
    if (other.m_nBufferSize > 0 && other.m_pBuffer != nullptr)
    {
        // Afterwards both capacities are equal, so copying the whole storage fits.
        Allocate(other.m_nBufferSize);
        std::memcpy(m_pBuffer, other.m_pBuffer, static_cast<size_t>(other.m_nBufferSize));
        m_nDataLength = other.m_nDataLength;
    }
    else
    {
        Free();
    }
    return *this;
}

void CQDByteArray::Clear()
{
    if (m_nBufferSize >= 1 && m_pBuffer != nullptr)
    {
        std::memset(m_pBuffer, 0, static_cast<size_t>(m_nBufferSize));
        m_nDataLength = 0;
    }
}

unsigned char* CQDByteArray::Allocate(int capacity)
{
    if (capacity < 0)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    if (capacity == m_nBufferSize && m_pBuffer != nullptr)
        return m_pBuffer;
    // Freeing before the new request leaves the fields consistent if the allocation fails, but the
    // old contents are gone by then.
    Free();
    // The nothrow form reports failure as null, so it can be raised as the library's own
    // exception. A capacity of 0 still gives a non-null pointer.
    m_pBuffer = new (std::nothrow) unsigned char[static_cast<size_t>(capacity)];
    if (m_pBuffer == nullptr)
        QD_THROW(EQDMemoryAllocException, kModule, kFile);
    m_nBufferSize = capacity;
    return m_pBuffer;
}

void CQDByteArray::Free()
{
    delete[] m_pBuffer;
    m_pBuffer = nullptr;
    m_nBufferSize = 0;
    m_nDataLength = 0;
}

void CQDByteArray::Append(const void* data, int length)
{
    Write(GetSize(), data, length);
}

void CQDByteArray::Write(int offset, const void* data, int length)
{
    if (data == nullptr || length < 0 || offset < 0)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    // The storage gets length bytes, not offset + length, so on this first write only offset 0
    // passes the check below.
    if (m_pBuffer == nullptr && length > 0)
        Allocate(length);
    if (static_cast<int64_t>(offset) + length > m_nBufferSize)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    if (length == 0)
        return;
    std::memcpy(m_pBuffer + offset, data, static_cast<size_t>(length));
    // The check above bounds this sum by the capacity, so int is enough. With 6 bytes in use,
    // writing 4 at offset 4 makes the size 8, while writing 2 at offset 1 leaves it at 6.
    if (offset + length > m_nDataLength)
        m_nDataLength = offset + length;
}

void CQDByteArray::Read(int offset, void* dst, int length) const
{
    if (dst == nullptr)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    const unsigned char* p = CheckedPointer(offset, length);
    if (p == nullptr)
    {
        // No storage: there is nothing to copy, so only an empty read succeeds.
        if (length > 0 || offset < 0 || length < TO_END)
            QD_THROW(EQDInvalidParamException, kModule, kFile);
        return;
    }
    const int count = length == TO_END ? m_nDataLength - offset : length;
    if (count > 0)
        std::memcpy(dst, p, static_cast<size_t>(count));
}

bool CQDByteArray::IsEqual(const void* data, int length) const
{
    // Decided before the pointers are looked at, so two arrays without storage compare equal.
    if (length == 0)
        return m_nDataLength == 0;
    if (length != m_nDataLength || data == nullptr || m_pBuffer == nullptr)
        return false;
    return std::memcmp(m_pBuffer, data, static_cast<size_t>(length)) == 0;
}

bool CQDByteArray::IsEqual(const CQDByteArray& other) const
{
    return IsEqual(other.m_pBuffer, other.m_nDataLength);
}

void CQDByteArray::ReadFromStream(IQDStream* stream)
{
    if (stream == nullptr)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    IQDStream* pOpened = nullptr;
    if (!stream->IsOpen())
    {
        stream->Open(QD_STREAM_MODE_READ);
        pOpened = stream;
    }
    // Created after Open has succeeded, so a failed Open is not followed by Close. The pointer
    // stays null for a stream the caller had already opened, which is left open.
    CStreamCloser closer(pOpened);

    const int size = stream->GetSize();
    // A negative size counts as 0, which Allocate accepts and which makes the loop below read
    // nothing.
    Allocate(size < 0 ? 0 : size);
    // A stream may deliver its bytes in parts; read until the storage is full or the end.
    int filled = 0;
    while (filled < m_nBufferSize)
    {
        const int got = stream->Read(m_pBuffer + filled, m_nBufferSize - filled);
        if (got <= 0)
            break;
        // Capped so that a stream reporting more than was asked for cannot push the length past
        // the capacity.
        filled += got < m_nBufferSize - filled ? got : m_nBufferSize - filled;
    }
    m_nDataLength = filled;
}
