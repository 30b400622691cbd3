// CoreModule - core communication library
// CBSTFTPOperator: writes a certificate to a USB-attached device by TFTP; C entry points on handles.
#pragma once

#include <cstdint>
#include <string>

namespace vlq
{
class IVLPacket;
class IVLPacketOperator;
} // namespace vlq

namespace wvt
{

// Kinds of certificate data.
constexpr uint32_t kTFTPCertKindPEMDER = 1;
constexpr uint32_t kTFTPCertKindPKCS12 = 2;

// Result codes of the entry points (their own set; the transfer codes are the core library's).
constexpr uint32_t kTFTPOpUnexpected = 0x80000000;
constexpr uint32_t kTFTPOpInvalidArgument = 0x80000001;
constexpr uint32_t kTFTPOpOutOfMemory = 0x80000002;

class CBSTFTPOperator
{
public:
    CBSTFTPOperator() = default;
    // Closes the packet operator if one is open.
    virtual ~CBSTFTPOperator();

    CBSTFTPOperator(const CBSTFTPOperator&) = delete;
    CBSTFTPOperator& operator=(const CBSTFTPOperator&) = delete;

    // Sets the SDK options "RETRY" and "BSUSBMacConfig:TIMEOUT" (process-wide) and opens a packet
    // operator on "BSUSBMacConfig:<device>:69". 0x80000000 when open already; else mapped results.
    uint32_t Open(const std::string& strDevice, uint32_t nRetry, uint32_t nTimeoutMs);
    uint32_t Close();
    // Announces the file, then sends the certificate container in 512-byte blocks. A device's
    // TFTP error ends the write; its code goes to *pnTFTPError when given (0 for other failures).
    uint32_t WriteFile(const std::string& strFileName, uint32_t nKind, const std::string& strData,
                       const std::string& strPassword, uint16_t* pnTFTPError);

    // The chunk "CERT0", type, length, low 16 bits of the CRC-32, content, "CERT0".
    static std::string Chunk(unsigned char cType, const std::string& strContent);
    // The container: a type-13 chunk of the kind name, the data and, when not empty, the password.
    static std::string Container(uint32_t nKind, const std::string& strData, const std::string& strPassword);
    // The entry points' code of a core library result, and of a device's TFTP error code.
    static uint32_t MapCoreResult(uint32_t nResult);
    static uint32_t MapTFTPError(uint32_t nErrorCode);

private:
    uint32_t Exchange(const vlq::IVLPacket& packet, uint16_t& nTFTPError);
    uint32_t SendData(const std::string& strContainer, uint16_t& nTFTPError);

    vlq::IVLPacketOperator* m_pOperator = nullptr;
    int32_t m_nReceiveTimeoutMs = 0;
};

} // namespace wvt

extern "C" {

// A new open operator for the USB device; 0x80000001 for a null or empty name, a null handle
// pointer, a retry count above 255 or a time-out of 0 or above 65535.
uint32_t CreateTFTPOperator(const char* szDevice, void** ppHandle, uint32_t nRetry, uint32_t nTimeoutMs);
// Writes a certificate (kind 1 PEM/DER, kind 2 PKCS#12 with a password) as szFileName.
uint32_t TFTPWriteFile(void* pHandle, const char* szFileName, uint32_t nKind, const uint8_t* pData, uint32_t nLength,
                       const char* szPassword, uint16_t* pnTFTPError);
// Closes and deletes the operator; 0x80000001 for a handle that is not registered.
uint32_t DeleteTFTPOperator(void* pHandle);

} // extern "C"
