// modules - module drivers
// QDPCPacket: CQDPCPacket, the buffer of one QDPC message (14-byte header and data area).
#pragma once

#include "QDByteArray.h"

class CQDPC;
class CQDPCFunction;
class CQDPCPacketFormat;

// CQDPCPacket: a byte array of fixed 512-byte capacity holding one QDPC message:
//   0 "KAVRO", 5 packet type, 6 device type, 7 device number, 8 function (2), 10 result (2),
//   12 data length (2), 14 data. Multi-byte numbers are big-endian.
// Writing past the capacity fails as CQDByteArray::Write does. The packet checks never raise.
// No data members of its own; the order of the virtual operations is fixed.
class CQDPCPacket : public CQDByteArray
{
public:
    static constexpr int kCapacity = 512;
    static constexpr int kHeaderSize = 14;

    // Cipher kinds of SelectCipher.
    static constexpr int kCipherNone = 0;
    static constexpr int kCipherMode0 = 1;
    static constexpr int kCipherARC4 = 2;

    CQDPCPacket();
    CQDPCPacket(const CQDPCPacket& other);
    CQDPCPacket& operator=(const CQDPCPacket& other);
    ~CQDPCPacket() override;

    // Clears the packet and writes the request header of the function; the device number is the
    // function's "deviceNumber" (one hex byte) when given, else the engine's.
    virtual void BuildHeader(const CQDPC* pEngine, const CQDPCFunction* pFunction);
    // Writes size - 14 at offset 12.
    virtual void SetDataLength();
    // GetPointer(offset + 14, length).
    virtual unsigned char* GetDataPointer(int offset, int length);
    // The number at offset 12; EQDInvalidParamException below 14 bytes.
    virtual int GetDataLength() const;
    virtual bool IsLengthMismatch() const;
    virtual bool IsLongEnough() const;
    virtual bool HasMagic() const;
    // Byte 5 - 0x20 equals the request letter.
    virtual bool IsReplyOf(unsigned char requestType) const;
    virtual bool IsSameFunction(const unsigned char* code) const;
    // Byte 10, or two constant zero bytes below 14 bytes.
    virtual const unsigned char* GetResultPointer() const;
    virtual unsigned short GetResult() const;
    virtual unsigned char GetPacketType() const;
    virtual unsigned char GetDeviceType() const;
    virtual const unsigned char* GetFunctionPointer() const;
    virtual unsigned char GetDeviceNumber() const;
    // kCipherNone, kCipherMode0 or kCipherARC4 by the engine's device state and the format's
    // forceEncrypts flag (the format may be null).
    virtual int SelectCipher(const CQDPC* pEngine, const CQDPCPacketFormat* pFormat) const;
    virtual void Encrypt(const CQDPC* pEngine, const CQDPCPacketFormat* pFormat);
    virtual void Decrypt(const CQDPC* pEngine, const CQDPCPacketFormat* pFormat);
    // Applies the selected scheme to the data area in place (direction 1 enciphers).
    virtual void Crypt(const CQDPC* pEngine, const CQDPCPacketFormat* pFormat, int direction);
    // The word scheme keyed by MAC bytes 4-5; an odd data area grows by one byte, the data
    // length field is not rewritten.
    virtual void CryptMode0(const CQDPC* pEngine, const CQDPCPacketFormat* pFormat, int direction,
                            const CQDByteArray& data);
    // The payload stage for device numbers 0x80..0xFE: it changes no byte.
    virtual void CryptARC4(const CQDPC* pEngine, const CQDPCPacketFormat* pFormat, int direction,
                           const CQDByteArray& data);
    // 16-bit rotation; right by c is left by 16 - c.
    virtual unsigned short Rotate16(unsigned short value, int count, bool left) const;
};
