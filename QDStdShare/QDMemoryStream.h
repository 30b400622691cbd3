// QDStdShare - base library
// QDMemoryStream: CQDMemoryStream, a growable byte store in a chain of memory blocks.
#pragma once

#include <cstdint>

#include "QDStream.h"

// One block of a memory stream's chain; the stream owns the record and its data area.
struct QD_MEMORY_BLOCK
{
    QD_MEMORY_BLOCK* pNext;
    int32_t nCapacity;
    unsigned char* pData;
};

// CQDMemoryStream: writes always append at the end; reads run from a separate read position.
// Every block but the last is full; data already held never moves (growth adds a block sized to
// the part of a write that did not fit, at least the block size).
// Modes: 0 reads from the start (no writes); 1 and 4 discard the data; 2 keeps data and read
// position (no reads); 3 reads from the start and appends. Open with another mode throws
// EQDOpenException; a read, seek or write the mode refuses throws EQDIOException. Both carry the
// path "Memory" and code 0 (module "QDStd", file "QDMemoryStream").
class CQDMemoryStream : public IQDStream
{
public:
    static constexpr int DEFAULT_BLOCK_SIZE = 256;

    // No blocks, block size 256, mode 2, closed.
    CQDMemoryStream();
    CQDMemoryStream(const CQDMemoryStream&) = delete;
    // Frees every block.
    ~CQDMemoryStream() override;

    CQDString GetClassName() const override;
    // An open stream is not closed first: opening again changes the mode and applies its rule.
    void Open(int mode) override;
    bool IsOpen() const override;
    // Keeps data, mode and read position.
    void Close() override;
    // EQDIOException when the stream holds no block at all; 0 at the end.
    int Read(void* buffer, int length) override;
    void Write(const void* data, int length) override;
    void Flush() override;
    // Position 0 up to the size; on a block boundary the position lands at the end of the
    // earlier block.
    void Seek(int position) override;
    // Bytes written since the chain was last freed; allowed whether open or not.
    int GetSize() override;
    // Closes the stream and frees every block.
    void Remove() override;
    const char* GetTypeName() const override;

    // Frees the chain and makes one empty block of at least size bytes; no read position is set
    // afterwards (reading needs a Seek or an Open with mode 0 or 3 first).
    virtual void Allocate(int size);
    // Sum of the capacities of all blocks.
    virtual int GetAllocatedSize();
    // Smallest capacity of blocks made afterwards.
    virtual void SetBlockSize(int size);
    // A new block of capacity max(size, block size), linked behind previous when given. The
    // caller puts it into the chain. EQDMemoryAllocException when allocation fails.
    virtual QD_MEMORY_BLOCK* AllocBlock(int size, QD_MEMORY_BLOCK* previous);
    // Frees every block; mode, open flag and block size stay.
    virtual void FreeAll();

    // Copies the stream's texts only; the blocks of either stream are untouched.
    CQDMemoryStream& operator=(const CQDMemoryStream& other);

protected:
    QD_MEMORY_BLOCK* m_pFirstBlock;
    QD_MEMORY_BLOCK* m_pLastBlock;
    int32_t m_nLastBlockUsed;
    QD_MEMORY_BLOCK* m_pReadBlock;
    int32_t m_nReadOffset;
    int32_t m_nBlockSize;
    int32_t m_nSize;
    int32_t m_nMode;
    bool m_bOpen;

private:
    bool CanRead() const;
    int UsedIn(const QD_MEMORY_BLOCK* block) const;
};
