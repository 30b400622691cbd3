// modules - module drivers
// QDPCPacket: CQDPCPacket, the buffer of one QDPC message (14-byte header and data area).
#include "QDPCPacket.h"

#include <cstring>
#include <string>

#include "QDARC4.h"
#include "QDException.h"
#include "QDPC.h"
#include "QDPCFunction.h"
#include "QDPCPacketFormat.h"
#include "QDPCSettings.h"
#include "VLEncrypt/VLMode0.h"

namespace
{
// Builds, checks and enciphers one message in a byte buffer. A request starts with BuildHeader,
// its data area is then filled from byte 14, and SetDataLength records however many data bytes are
// present at that moment. For a reply, the checks test magic, length, type letter and function
// code before the result bytes are read out. Encrypt and Decrypt both go through Crypt, which asks
// SelectCipher for the scheme and passes a copy of the data area to the matching method. The 14
// header bytes stay in clear throughout.
constexpr const char* kModule = "QDMDQDPC";
constexpr const char* kFile = "QDPCPacket";
constexpr unsigned char kMagic[5] = {'K', 'A', 'V', 'R', 'O'};
constexpr int kTypeOffset = 5;
constexpr int kDeviceTypeOffset = 6;
constexpr int kDeviceNumberOffset = 7;
constexpr int kFunctionOffset = 8;
constexpr int kResultOffset = 10;
constexpr int kLengthOffset = 12;
constexpr unsigned char kNoResult[2] = {0, 0};
} // namespace

CQDPCPacket::CQDPCPacket() { Allocate(kCapacity); Clear(); }

CQDPCPacket::CQDPCPacket(const CQDPCPacket& other) : CQDByteArray(other) {}

CQDPCPacket& CQDPCPacket::operator=(const CQDPCPacket& other)
{
    Assign(other);
    return *this;
}

CQDPCPacket::~CQDPCPacket() = default;

void CQDPCPacket::BuildHeader(const CQDPC* pEngine, const CQDPCFunction* pFunction)
{
    QD_WRAP_BEGIN
    if (pEngine == nullptr || pFunction == nullptr)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    Clear();
    // The function's own device number, when it has one, replaces the engine's in the header only;
    // SelectCipher still goes by the engine's number.
    unsigned char byDeviceNumber = pEngine->GetDeviceNumber();
    const CQDString& deviceNumber = pFunction->GetDeviceNumberText();
    if (deviceNumber.GetLength() > 0)
    {
        unsigned char byValue = 0;
        deviceNumber.HexStringToByte(&byValue);
        byDeviceNumber = byValue;
    }
    // Starting from zeros leaves the result (bytes 10-11) and the data length (bytes 12-13) at 0,
    // so a request with a body depends on a later SetDataLength.
    unsigned char header[kHeaderSize] = {};
    std::memcpy(header, kMagic, sizeof(kMagic));
    header[kTypeOffset] = pFunction->GetPacketType();
    header[kDeviceTypeOffset] = pFunction->GetDeviceType();
    header[kDeviceNumberOffset] = byDeviceNumber;
    std::memcpy(header + kFunctionOffset, pFunction->GetFunctionCode(), 2);
    Write(0, header, kHeaderSize);
    SetSize(kHeaderSize);
    QD_WRAP_END(kModule, kFile)
}

void CQDPCPacket::SetDataLength()
{
    QD_WRAP_BEGIN
    const int nLength = GetSize() - kHeaderSize;
    // High byte first: a packet of 314 bytes has 300 data bytes, 0x012C, stored as 01 2C. The
    // header must already be in place, since a size below 14 makes nLength negative.
    const unsigned char bytes[2] = {static_cast<unsigned char>(nLength >> 8), static_cast<unsigned char>(nLength)};
    Write(kLengthOffset, bytes, 2);
    QD_WRAP_END(kModule, kFile)
}

unsigned char* CQDPCPacket::GetDataPointer(int offset, int length) { return GetPointer(offset + kHeaderSize, length); }

int CQDPCPacket::GetDataLength() const
{
    unsigned char bytes[2];
    Read(kLengthOffset, bytes, 2);
    return (bytes[0] << 8) | bytes[1];
}

// The size test comes first because GetDataLength raises on a short packet, and || then skips it.
// A stored length of 6 fits only a packet of exactly 20 bytes; surplus bytes are a mismatch just
// as missing ones are.
bool CQDPCPacket::IsLengthMismatch() const { return !IsLongEnough() || GetDataLength() + kHeaderSize != GetSize(); }

bool CQDPCPacket::IsLongEnough() const { return GetSize() >= kHeaderSize; }

bool CQDPCPacket::HasMagic() const
{
    return GetSize() >= static_cast<int>(sizeof(kMagic)) && std::memcmp(GetData(), kMagic, sizeof(kMagic)) == 0;
}

bool CQDPCPacket::IsReplyOf(unsigned char requestType) const
{
    // Subtracting as int leaves a type byte below 0x20 negative, so it matches no request instead
    // of wrapping around. A request 'R' (0x52) is answered by 'r' (0x72).
    return GetSize() > kTypeOffset && static_cast<int>(GetData()[kTypeOffset]) - 0x20 == static_cast<int>(requestType);
}

bool CQDPCPacket::IsSameFunction(const unsigned char* code) const
{
    return code != nullptr && GetSize() >= kFunctionOffset + 2 && GetData()[kFunctionOffset] == code[0] &&
           GetData()[kFunctionOffset + 1] == code[1];
}

const unsigned char* CQDPCPacket::GetResultPointer() const
{
    // Two bytes can be read from either pointer, so GetResult needs no check of its own; it gives
    // 0 for a short packet, the same as for a real result of 00 00.
    return IsLongEnough() ? GetData() + kResultOffset : kNoResult;
}

unsigned short CQDPCPacket::GetResult() const
{
    const unsigned char* p = GetResultPointer();
    return static_cast<unsigned short>((p[0] << 8) | p[1]);
}

unsigned char CQDPCPacket::GetPacketType() const { return GetSize() > kTypeOffset ? GetData()[kTypeOffset] : 0; }

unsigned char CQDPCPacket::GetDeviceType() const
{
    return GetSize() > kDeviceTypeOffset ? GetData()[kDeviceTypeOffset] : 0;
}

const unsigned char* CQDPCPacket::GetFunctionPointer() const { return GetData() + kFunctionOffset; }

unsigned char CQDPCPacket::GetDeviceNumber() const
{
    return GetSize() > kDeviceNumberOffset ? GetData()[kDeviceNumberOffset] : 0;
}

int CQDPCPacket::SelectCipher(const CQDPC* pEngine, const CQDPCPacketFormat* pFormat) const
{
    if (pEngine == nullptr || GetSize() <= kHeaderSize)
        return kCipherNone;
    // The engine's number decides first: 0x80 to 0xFE selects ARC4 whatever the format or the
    // encryption mode says, while 0xFF goes on to the tests below.
    const unsigned char byNumber = pEngine->GetDeviceNumber();
    if (byNumber >= 0x80 && byNumber <= 0xFE)
        return kCipherARC4;
    // A forcing format settles the choice here, so neither the encryption mode nor the exemption
    // for function 00 00 below applies to it.
    if (pFormat != nullptr && pFormat->IsForceEncrypts())
        return pEngine->GetEncryptionType() != 0 ? kCipherMode0 : kCipherNone;
    if (pEngine->GetEncryptionMode() == 1 && pEngine->GetEncryptionType() == 1)
    {
        // The size test at the top guarantees that these code bytes are present.
        const unsigned char* code = GetData() + kFunctionOffset;
        if (GetDeviceType() == 0 && code[0] == 0 && code[1] == 0)
            return kCipherNone;
        return kCipherMode0;
    }
    return kCipherNone;
}

void CQDPCPacket::Encrypt(const CQDPC* pEngine, const CQDPCPacketFormat* pFormat) { Crypt(pEngine, pFormat, 1); }

void CQDPCPacket::Decrypt(const CQDPC* pEngine, const CQDPCPacketFormat* pFormat) { Crypt(pEngine, pFormat, 0); }

void CQDPCPacket::Crypt(const CQDPC* pEngine, const CQDPCPacketFormat* pFormat, int direction)
{
    QD_WRAP_BEGIN
    const int nKind = SelectCipher(pEngine, pFormat);
    if (nKind == kCipherNone)
        return;
    const int nLength = GetSize() - kHeaderSize;
    // The input is copied out because the cipher's output goes back over the same bytes of the
    // packet.
    CQDByteArray scratch;
    scratch.Allocate(nLength);
    scratch.Write(0, GetData() + kHeaderSize, nLength);
    if (nKind == kCipherMode0)
        CryptMode0(pEngine, pFormat, direction, scratch);
    else
        CryptARC4(pEngine, pFormat, direction, scratch);
    QD_WRAP_END(kModule, kFile)
}

void CQDPCPacket::CryptMode0(const CQDPC* pEngine, const CQDPCPacketFormat* /*pFormat*/, int direction,
                             const CQDByteArray& data)
{
    QD_WRAP_BEGIN
    if (pEngine == nullptr)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    const unsigned char* mac = pEngine->GetMACAddress().GetBytes();
    // Joined high byte first: address bytes 0x12 and 0x34 give the mask 0x1234.
    const uint16_t nMask = static_cast<uint16_t>((mac[4] << 8) | mac[5]);
    const std::string input(reinterpret_cast<const char*>(data.GetData()), static_cast<size_t>(data.GetSize()));
    std::string output;
    vlq::CVLMode0().Transform(nMask, input, output, direction == 1);
    // The output's own size is written, since it can be one byte longer than an odd-sized input.
    Write(kHeaderSize, output.data(), static_cast<int>(output.size()));
    QD_WRAP_END(kModule, kFile)
}

void CQDPCPacket::CryptARC4(const CQDPC* /*pEngine*/, const CQDPCPacketFormat* /*pFormat*/, int /*direction*/,
                            const CQDByteArray& data)
{
    QD_WRAP_BEGIN
    const std::string key = CQDPCSettings::GetPayloadKey();
    CQDARC4 stage;
    stage.SetKey(reinterpret_cast<const unsigned char*>(key.data()), static_cast<int>(key.size()));
    stage.Crypt(data.GetData(), GetData() + kHeaderSize, data.GetSize());
    QD_WRAP_END(kModule, kFile)
}

unsigned short CQDPCPacket::Rotate16(unsigned short value, int count, bool left) const
{
    // The range is 0 to 16, not 0 to 15, because a right rotation by 0 turns into a left one by
    // 16, which has to give the value back unchanged.
    count = ((count % 17) + 17) % 17;
    if (!left)
        return Rotate16(value, 16 - count, true);
    // Bits pushed past bit 15 land in the upper half and are added back at the bottom: 0x8001 left
    // by 1 is 0x10002, which gives 0x0002 + 1 = 0x0003.
    const uint32_t shifted = static_cast<uint32_t>(value) << count;
    return static_cast<unsigned short>((shifted & 0xFFFF) + (shifted >> 16));
}
