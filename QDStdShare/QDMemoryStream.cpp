// QDStdShare - base library
// QDMemoryStream: CQDMemoryStream, a growable byte store in a chain of memory blocks.
#include "QDMemoryStream.h"

#include <climits>
#include <cstring>
#include <new>

#include "QDException.h"

namespace
{
// Stores bytes in a singly linked chain of heap blocks that is appended to at one end and read
// from an independent position. Open picks the mode and decides whether the chain is kept, rewound
// or freed; Read, Write and Seek then check the open flag and the mode before touching data. Write
// fills the last block and gets the next one from AllocBlock, while FreeAll is the one place that
// releases blocks and resets the positions. Only the last block may be partly filled, and
// m_nLastBlockUsed records how far.
const char* const kModule = "QDStd";
const char* const kFile = "QDMemoryStream";
// The path text of every open and I/O error of a memory stream.
const char* const kPath = "Memory";
} // namespace

// Supplies the arguments shared by open and I/O errors, so a call names just the exception class.
#define QD_MEMORY_FAIL(Class) QD_THROW_ARGS(Class, kModule, kFile, kPath, 0)

CQDMemoryStream::CQDMemoryStream()
    : m_pFirstBlock(nullptr), m_pLastBlock(nullptr), m_nLastBlockUsed(0), m_pReadBlock(nullptr),
      m_nReadOffset(0), m_nBlockSize(DEFAULT_BLOCK_SIZE), m_nSize(0), m_nMode(QD_STREAM_MODE_APPEND),
      m_bOpen(false)
{
}

CQDMemoryStream::~CQDMemoryStream()
{
    // Inside a destructor a virtual call runs this class's version, so an override in a derived
    // class is not reached from here.
    Remove();
}

CQDMemoryStream& CQDMemoryStream::operator=(const CQDMemoryStream& other)
{
    // The block pointers are not copied; two streams sharing one chain would both free it.
    IQDStream::operator=(other);
    return *this;
}

CQDString CQDMemoryStream::GetClassName() const
{
    return CQDString("CQDMemoryStream");
}

const char* CQDMemoryStream::GetTypeName() const
{
    return kPath;
}

bool CQDMemoryStream::IsOpen() const
{
    return m_bOpen;
}

void CQDMemoryStream::Close()
{
    m_bOpen = false;
}

// Nothing to do: Write puts the bytes straight into the blocks.
void CQDMemoryStream::Flush()
{
}

int CQDMemoryStream::GetSize()
{
    return m_nSize;
}

void CQDMemoryStream::Remove()
{
    Close();
    FreeAll();
}

void CQDMemoryStream::SetBlockSize(int size)
{
    // With a size of 0 or less, later blocks get exactly the capacity asked for, since AllocBlock
    // takes the larger of the two.
    m_nBlockSize = size;
}

bool CQDMemoryStream::CanRead() const
{
    return m_nMode == QD_STREAM_MODE_READ || m_nMode == QD_STREAM_MODE_READWRITE ||
           m_nMode == QD_STREAM_MODE_CREATERW;
}

int CQDMemoryStream::UsedIn(const QD_MEMORY_BLOCK* block) const
{
    // Blocks before the last are full, so their capacity is also their fill count.
    return block == m_pLastBlock ? m_nLastBlockUsed : block->nCapacity;
}

// The unsigned comparison also catches negative modes, as -1 becomes the largest unsigned value.
// The check precedes all changes, so a refused mode leaves data, mode and open flag as they were.
void CQDMemoryStream::Open(int mode)
{
    QD_WRAP_BEGIN
    if (static_cast<unsigned>(mode) > static_cast<unsigned>(QD_STREAM_MODE_LAST))
        QD_MEMORY_FAIL(EQDOpenException);
    if (mode == QD_STREAM_MODE_READ || mode == QD_STREAM_MODE_READWRITE)
    {
        m_pReadBlock = m_pFirstBlock;
        m_nReadOffset = 0;
    }
    else if (mode == QD_STREAM_MODE_WRITE || mode == QD_STREAM_MODE_CREATERW)
    {
        FreeAll();
    }
    m_nMode = mode;
    m_bOpen = true;
    QD_WRAP_END(kModule, kFile)
}

int CQDMemoryStream::Read(void* buffer, int length)
{
    int copied = 0;
    QD_WRAP_BEGIN
    if (!m_bOpen)
        QD_MEMORY_FAIL(EQDOpenException);
    // A stream without blocks is an error here, while an existing chain read to its end yields 0.
    if (m_pFirstBlock == nullptr || !CanRead())
        QD_MEMORY_FAIL(EQDIOException);
    if (buffer == nullptr && length > 0)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    unsigned char* out = static_cast<unsigned char*>(buffer);
    // Reading 300 bytes from blocks holding 256 and 44 copies 256, finds nothing left, steps to
    // the next block and copies 44. Stepping past the last block leaves the read position null,
    // and reads then return 0 until it is set again.
    while (length - copied > 0 && m_pReadBlock != nullptr)
    {
        const int available = UsedIn(m_pReadBlock) - m_nReadOffset;
        if (available <= 0)
        {
            m_pReadBlock = m_pReadBlock->pNext;
            m_nReadOffset = 0;
            continue;
        }
        const int n = available < length - copied ? available : length - copied;
        std::memcpy(out + copied, m_pReadBlock->pData + m_nReadOffset, static_cast<size_t>(n));
        m_nReadOffset += n;
        copied += n;
    }
    QD_WRAP_END(kModule, kFile)
    return copied;
}

void CQDMemoryStream::Write(const void* data, int length)
{
    QD_WRAP_BEGIN
    if (!m_bOpen)
        QD_MEMORY_FAIL(EQDOpenException);
    if (m_nMode == QD_STREAM_MODE_READ)
        QD_MEMORY_FAIL(EQDIOException);
    // The size is a signed 32-bit count; refuse what it cannot hold.
    if (length < 0 || static_cast<int64_t>(m_nSize) + length > INT32_MAX)
        QD_MEMORY_FAIL(EQDIOException);
    if (data == nullptr && length > 0)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    const unsigned char* in = static_cast<const unsigned char*>(data);
    // The first write fits whole into one block, whatever its length, and puts the read position
    // at its start. A write of 0 bytes still makes a block, after which Read returns 0 instead of
    // throwing.
    if (m_pLastBlock == nullptr)
    {
        QD_MEMORY_BLOCK* block = AllocBlock(length, nullptr);
        m_pFirstBlock = m_pLastBlock = block;
        if (length > 0)
            std::memcpy(block->pData, in, static_cast<size_t>(length));
        m_nSize += length;
        m_nLastBlockUsed = length;
        m_pReadBlock = block;
        m_nReadOffset = 0;
    }
    else
    {
        // With 200 of 256 bytes used, a write of 100 puts 56 here and 44 into a new block.
        const int room = m_pLastBlock->nCapacity - m_nLastBlockUsed;
        const int n = length < room ? length : room;
        if (n > 0)
            std::memcpy(m_pLastBlock->pData + m_nLastBlockUsed, in, static_cast<size_t>(n));
        // Counted before AllocBlock can throw, so the totals match the bytes already stored if it
        // does.
        m_nSize += n;
        m_nLastBlockUsed += n;
        const int rest = length - n;
        if (rest > 0)
        {
            QD_MEMORY_BLOCK* block = AllocBlock(rest, m_pLastBlock);
            // From here UsedIn reports the old last block by its capacity, which is right because
            // the copy above filled it.
            m_pLastBlock = block;
            std::memcpy(block->pData, in + n, static_cast<size_t>(rest));
            m_nSize += rest;
            m_nLastBlockUsed = rest;
        }
    }
    QD_WRAP_END(kModule, kFile)
}

void CQDMemoryStream::Seek(int position)
{
    QD_WRAP_BEGIN
    if (!m_bOpen)
        QD_MEMORY_FAIL(EQDOpenException);
    if (!CanRead())
        QD_MEMORY_FAIL(EQDIOException);
    // The size itself is a valid position, the end. Position 0 on an empty chain passes too, but
    // moves nothing.
    if (position < 0 || (m_pFirstBlock == nullptr && position >= 1) || position > m_nSize)
        QD_MEMORY_FAIL(EQDIOException);
    int before = 0;
    for (QD_MEMORY_BLOCK* block = m_pFirstBlock; block != nullptr; block = block->pNext)
    {
        // With two blocks of 256, position 256 gives offset 256 in the first, and Read steps on
        // from there; position 300 gives offset 44 in the second. Using >= also finds a block for
        // the end of a full last one.
        if (before + block->nCapacity >= position)
        {
            m_pReadBlock = block;
            m_nReadOffset = position - before;
            break;
        }
        before += block->nCapacity;
    }
    QD_WRAP_END(kModule, kFile)
}

void CQDMemoryStream::Allocate(int size)
{
    QD_WRAP_BEGIN
    FreeAll();
    // The fill count is 0 after FreeAll, so the next Write goes into this block instead of making
    // another.
    m_pFirstBlock = m_pLastBlock = AllocBlock(size, nullptr);
    QD_WRAP_END(kModule, kFile)
}

int CQDMemoryStream::GetAllocatedSize()
{
    int total = 0;
    // Unwritten room counts as well: after one 10-byte write at the default block size this gives
    // 256, while GetSize gives 10.
    for (const QD_MEMORY_BLOCK* block = m_pFirstBlock; block != nullptr; block = block->pNext)
        total += block->nCapacity;
    return total;
}

QD_MEMORY_BLOCK* CQDMemoryStream::AllocBlock(int size, QD_MEMORY_BLOCK* previous)
{
    QD_MEMORY_BLOCK* block = nullptr;
    QD_WRAP_BEGIN
    const int capacity = size < m_nBlockSize ? m_nBlockSize : size;
    // Negative only when both the request and the block size are negative.
    if (capacity < 0)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    // The nothrow form returns null, which lets a failure leave as the library's own exception.
    block = new (std::nothrow) QD_MEMORY_BLOCK;
    if (block == nullptr)
        QD_THROW(EQDMemoryAllocException, kModule, kFile);
    block->pNext = nullptr;
    block->nCapacity = capacity;
    block->pData = new (std::nothrow) unsigned char[static_cast<size_t>(capacity)];
    if (block->pData == nullptr)
    {
        delete block;
        QD_THROW(EQDMemoryAllocException, kModule, kFile);
    }
    // Linked only after both allocations succeeded, so a failure leaves the chain unchanged.
    if (previous != nullptr)
        previous->pNext = block;
    QD_WRAP_END(kModule, kFile)
    return block;
}

void CQDMemoryStream::FreeAll()
{
    QD_MEMORY_BLOCK* block = m_pFirstBlock;
    while (block != nullptr)
    {
        // Read before the delete, because the link lies in the record being freed.
        QD_MEMORY_BLOCK* next = block->pNext;
        delete[] block->pData;
        delete block;
        block = next;
    }
    // Cleared so that a second call frees nothing and the next Write starts a new chain.
    m_pFirstBlock = m_pLastBlock = m_pReadBlock = nullptr;
    m_nSize = 0;
    m_nLastBlockUsed = 0;
    m_nReadOffset = 0;
}
