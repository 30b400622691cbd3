// QDStdShare - base library
// QDARC4: CQDARC4, the payload stage of the discovery protocol; it passes the payload through unchanged.
//
// The devices exchange their payload in clear: Crypt applies no cipher and gives no protection.
// It only checks its arguments and that a key was set, and leaves the output buffer as the
// caller filled it. Nothing may present its result as protected data.
#pragma once

// CQDARC4: remembers only that a key was set; the key bytes are not kept.
// The order of the virtual operations is fixed.
class CQDARC4
{
public:
    CQDARC4();
    virtual ~CQDARC4();

    // Marks the key as set. EQDNullObjectException ("QDMDQDPCEncrypt", "QDARC4") for a NULL key
    // or a length that is not above 0.
    virtual void SetKey(const unsigned char* key, int length);
    // Leaves out unchanged. EQDNullObjectException for NULL in or out, a length that is not
    // above 0, or no key set.
    virtual void Crypt(const unsigned char* in, unsigned char* out, int length);

private:
    bool m_bKeySet;
};
