// addressbook - address-book exchange
// QDEasyEncryptionFileStream: CQDEasyEncryptionFileStream, a file stream whose bytes are enciphered in pairs ("QDEE").
#pragma once

#include <cstdint>
#include <string>

#include "QDFileStream.h"

// QDEE_KEY_TABLES: the values from which the key records and the rotation of the cipher come.
// Files written with one set of tables can be read only with the same tables.
struct QDEE_KEY_TABLES
{
    // 3 bytes: bytes 0 to 2 of every key record.
    std::string strConstant;
    // 6 bytes: the selector pairs of key bytes 3, 4 and 5; for record k and the pair (a, b) the
    // index table's entry (a + b * k) mod 64 names the substitution table's byte.
    std::string strSelectors;
    // 256 bytes.
    std::string strSubstitution;
    // 64 bytes.
    std::string strIndex;
    // 16 rotation amounts of 0 to 15, chosen by the low four bits of key byte 5.
    std::string strRotation;
};

// CQDEasyEncryptionFileStream: reads and writes plain bytes through a file that holds them
// enciphered: "QDEE", the version "1", parameter bytes 0 and 1, the complement of the key index,
// parameter bytes 2 and 3, the data enciphered in pairs (padded to an even length), a parity mark
// that is odd exactly when the data's length is, and parameter byte 4. Positions and sizes are
// those of the plain data. Open(0) reads (Read and Seek), Open(1) writes (Write only; Close writes
// the trailer). Any sequence of writes gives the file that one write of the same bytes gives: the
// odd byte of a write waits for the next write or for Close.
// Failures of the format or of the state raise EQDIOException, bad arguments
// EQDInvalidParamException, a bad open mode EQDOpenException, each with module "QDStd", the type
// name "QDEEFile" in place of the path and error 0; the file's own failures are the base
// stream's. The stream belongs to one user at a time; the key tables are process-wide.
// The cipher hides the bytes from a casual look only: it is no protection against anyone who
// has the program.
class CQDEasyEncryptionFileStream : public CQDFileStream
{
public:
    // Key index -1 (a random key for each file written), parameters zero, closed.
    CQDEasyEncryptionFileStream();
    // Closes the stream (writing the trailer of a file being written); never throws.
    ~CQDEasyEncryptionFileStream() override;

    // The process-wide tables; refused (false, the tables in use stay) unless every table has its
    // length and every rotation amount is at most 15. Files in use keep the key they opened with.
    static bool SetKeyTables(const QDEE_KEY_TABLES& tables);
    static QDEE_KEY_TABLES GetKeyTables();

    // "CQDEasyEncryptionFileStream".
    CQDString GetClassName() const override;
    // Closes the stream, then 0 opens the file for reading, 1 for writing.
    void Open(int mode) override;
    // Writes the trailer when writing, closes the file and resets position and size.
    void Close() override;
    // Up to length plain bytes from the position; 0 at the end of the data.
    int Read(void* buffer, int length) override;
    void Write(const void* data, int length) override;
    // A plain position, from 0 to the plain length; not while writing.
    void Seek(int position) override;
    // The plain length.
    int GetSize() override;
    // Deletes the file, ignoring failures, and resets position and size.
    void Remove() override;
    // "QDEEFile".
    const char* GetTypeName() const override;

    // The key record for the next file written: 0 to 7, or -1 for a random one; other values
    // raise EQDInvalidParamException.
    virtual void SetKeyIndex(int nKeyIndex);
    virtual int GetKeyIndex() const;
    // The key record of the open file (-1 before the first).
    virtual int GetKeyIndexInUse() const;
    // The 5 parameter bytes written into the header and trailer (null: unchanged).
    virtual void SetParams(const unsigned char params[5]);
    virtual void OpenRead();
    virtual void OpenWrite();
    virtual void ReadHeader();
    virtual void ReadTrailer();
    // length plain bytes from the position, the file standing at the pair that holds it.
    virtual void ReadData(unsigned char* buffer, int length);
    // An even number of plain bytes from whole pairs.
    virtual void ReadPairs(unsigned char* buffer, int length);
    // One pair, giving its first or its second plain byte.
    virtual void ReadOneByte(unsigned char& byte, bool bFirst);
    virtual void WriteHeader();
    virtual void WriteTrailer();
    // Enciphers and writes the bytes in pairs; an odd length ends with a padded pair.
    virtual void WritePairs(const unsigned char* buffer, int length);
    // 12 + 2 * (a random number modulo 50) - (the plain length modulo 2).
    virtual unsigned char MakeParityMark();
    // Not writing, position and size 0.
    virtual void Reset();

private:
    // The cipher's part of a key record.
    struct SKey
    {
        unsigned char k1 = 0;
        unsigned char k2 = 0;
        int nRotation = 0;
    };
    static SKey KeyOf(int nKeyIndex);

    int32_t m_bWriting;
    int32_t m_nKeyIndex;
    int32_t m_nKeyInUse;
    int32_t m_nPos;
    int32_t m_nSize;
    unsigned char m_Params[5];
    // The key of the open file.
    SKey m_Key;
    // The odd last byte of the writes so far, waiting for its pair.
    bool m_bHeld;
    unsigned char m_Held;
};
