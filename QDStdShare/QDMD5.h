// QDStdShare - base library
// QDMD5: CQDMD5, computes and holds the 16-byte MD5 digest (RFC 1321) of a byte block.
#pragma once

// CQDMD5: the last digest computed; all zero after construction and overwritten with zeros by
// the destructor. The order of the virtual operations is fixed.
class CQDMD5
{
public:
    static constexpr int kDigestSize = 16;

    CQDMD5();
    virtual ~CQDMD5();

    // The digest of the length bytes at data; a length of 0 gives the digest of the empty
    // message. Returns true. EQDInvalidParamException ("QDMDQDPCEncrypt", "QDMD5") for a
    // negative length or NULL data with a positive length; the digest is then all zero.
    virtual bool Compute(const void* data, int length);
    // The 16 digest bytes, valid while the object lives.
    virtual const unsigned char* GetDigest() const;
    // Always 16.
    virtual int GetDigestSize() const;

private:
    unsigned char m_byDigest[kDigestSize];
};
