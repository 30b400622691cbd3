// QDStdShare - base library
// QDByteArray: CQDByteArray, a block of raw bytes of fixed capacity with a used length.
#pragma once

#include <cstdint>

class IQDStream;

// CQDByteArray: storage of exactly GetCapacity() bytes, of which the first GetSize() are in use.
// The capacity is set by Allocate (or by the first Write into an array without storage); writes
// never enlarge it. Every offset and length is range-checked against the size (reads) or the
// capacity (writes); a bad range raises EQDInvalidParamException ("QDStd", "QDByteArray").
// A length of -1 means "up to the end of the data"; other negative lengths and negative offsets
// are errors. The size never exceeds the capacity.
// Derived classes append their own virtual operations after the last IsEqual, so the order of
// the virtual operations below must not change.
class CQDByteArray
{
public:
    // The length argument meaning "from the offset to the end of the data".
    static constexpr int TO_END = -1;

    // Size 0, capacity 0, no storage.
    CQDByteArray();
    // Starts empty, then Assign from the other array.
    CQDByteArray(const CQDByteArray& other);
    virtual ~CQDByteArray();

    virtual int GetCapacity() const;
    virtual int GetSize() const;
    // Sets the used length; 0 to the capacity, else EQDInvalidParamException.
    virtual void SetSize(int length);
    // The byte at offset, with offset + length within the size (length TO_END: the rest of the
    // data). NULL, without a range check, when the array has no storage.
    virtual unsigned char* GetPointer(int offset, int length);
    // Bytes from offset up to the first zero byte, at most size - offset; 0 without storage.
    virtual int GetStringLength(int offset) const;
    // Copies the other array's whole storage (capacity bytes) and its size; an array without
    // storage frees this one. Safe for self-assignment.
    virtual CQDByteArray& Assign(const CQDByteArray& other);
    // The start of the storage, or NULL.
    virtual unsigned char* GetData();
    // Zeroes the whole storage and sets the size to 0; capacity and storage stay.
    virtual void Clear();
    // Storage of exactly capacity bytes: the current capacity keeps contents and size; any other
    // value replaces the storage (contents undefined, size 0). EQDInvalidParamException for a
    // negative value, EQDMemoryAllocException when allocation fails (the array is left empty).
    virtual unsigned char* Allocate(int capacity);
    // Deletes the storage; size and capacity 0.
    virtual void Free();
    // Write at offset GetSize().
    virtual void Append(const void* data, int length);
    // Copies length bytes to offset; the size grows to offset + length when that is larger.
    // An array without storage is first allocated with length bytes. Data NULL, a negative
    // offset or length, or a range beyond the capacity: EQDInvalidParamException, nothing written.
    virtual void Write(int offset, const void* data, int length);
    // Copies length bytes (TO_END: the rest of the data) from offset to dst; dst NULL or a range
    // outside the data (also a positive length on an array without storage) throws.
    virtual void Read(int offset, void* dst, int length) const;
    // Length 0: true exactly when the size is 0. Otherwise the length equals the size and the
    // bytes compare equal.
    virtual bool IsEqual(const void* data, int length) const;
    // Compares the used bytes only; capacities may differ.
    virtual bool IsEqual(const CQDByteArray& other) const;

    // The read-only views of GetPointer and GetData.
    const unsigned char* GetPointer(int offset, int length) const;
    const unsigned char* GetData() const;

    CQDByteArray& operator=(const CQDByteArray& other) { return Assign(other); }
    bool operator==(const CQDByteArray& other) const { return IsEqual(other); }
    bool operator!=(const CQDByteArray& other) const { return !IsEqual(other); }

    // Reads a whole stream into the array, from the stream's current position: the capacity
    // becomes the stream's size, the size what the stream delivered. A closed stream is opened
    // for reading and closed again. EQDInvalidParamException for a NULL stream; the stream's
    // own exceptions pass through.
    void ReadFromStream(IQDStream* stream);

protected:
    int32_t m_nDataLength;
    int32_t m_nBufferSize;
    unsigned char* m_pBuffer;

private:
    // Checks offset/length against the size and returns the offset's byte (NULL without storage).
    unsigned char* CheckedPointer(int offset, int length) const;
};
