// CoreModule - core communication library
// CBSTFTPOperator: writes a certificate to a USB-attached device by TFTP; C entry points on handles.
#include "VLSDK/BSTFTPOperator.h"

#include <memory>
#include <set>

#include <Poco/Checksum.h>
#include <Poco/Exception.h>
#include <Poco/RWLock.h>

#include "VLProtocol/TFTPBehavior.h"
#include "VLSDK/SDKFrame.h"
#include "VLSDK/VLFunction.h"

namespace wvt
{

using namespace vlq;

namespace
{

// Sends a certificate to a USB-attached device as one TFTP write and offers this to C callers
// through opaque handles. CreateTFTPOperator opens an operator and registers it. TFTPWriteFile
// looks the handle up; WriteFile then announces the file, packs the certificate into nested
// checksummed chunks and sends them block by block, with Exchange waiting for a reply to each
// packet. DeleteTFTPOperator unregisters the handle before closing it. The entry points share the
// handle set and its lock, and a handle must be registered before it can be used.
const char* const kChunkMagic = "CERT0";
constexpr size_t kChunkMagicSize = 5;
constexpr unsigned char kChunkKindName = 1;
constexpr unsigned char kChunkData = 2;
constexpr unsigned char kChunkPassword = 3;
constexpr unsigned char kChunkContainer = 13;
const char* const kKindPEMDER = "PEMDER";
const char* const kKindPKCS12 = "PKCS12";
const char* const kPortPrefix = "BSUSBMacConfig:";
const char* const kPortSuffix = ":69";
const char* const kOptionTimeout = "BSUSBMacConfig:TIMEOUT";
const char* const kPacketWRQ = "TFTP.WRQ";
const char* const kPacketDATA = "TFTP.DATA";
constexpr uint32_t kMaxRetry = 255;
constexpr uint32_t kMaxTimeoutMs = 65535;
constexpr uint32_t kNoSecurity = 0;

// TFTP error codes the devices send, and the ranges the entry points map them to.
constexpr uint32_t kTFTPErrorTimeout = 36;
constexpr uint32_t kTFTPErrorDeviceFirst = 32;
constexpr uint32_t kTFTPErrorDeviceLast = 95;
constexpr uint32_t kTFTPErrorPortFirst = 96;
constexpr uint32_t kTFTPErrorPortLast = 102;
constexpr uint32_t kTFTPErrorLast = 255;

// The entry points' codes for each kind of exception.
constexpr SVLExceptionCodes kEntryPointCodes = {kTFTPOpInvalidArgument, kTFTPOpUnexpected, kTFTPOpOutOfMemory,
                                                kTFTPOpInvalidArgument, kTFTPOpUnexpected, kTFTPOpUnexpected};

// Appends the highest byte first: 300 in 4 bytes becomes 00 00 01 2C. Bits that do not fit in
// nBytes are dropped.
void PutBigEndian(std::string& str, uint64_t nValue, size_t nBytes)
{
    for (size_t i = nBytes; i > 0; --i)
        str.push_back(static_cast<char>((nValue >> (8 * (i - 1))) & 0xFF));
}

// Overwrites a buffer that held a password before it is released.
void Wipe(std::string& str)
{
    // Writing through a volatile pointer keeps the compiler from dropping stores to a buffer that
    // is cleared right afterwards.
    volatile char* p = str.empty() ? nullptr : &str[0];
    for (size_t i = 0; i < str.size(); ++i)
        p[i] = 0;
    str.clear();
}

struct SPacketDeleter
{
    void operator()(IVLPacket* pPacket) const { delete pPacket; }
};
using PacketPtr = std::unique_ptr<IVLPacket, SPacketDeleter>;

// The handles handed out, guarded by one process-wide lock.
std::set<void*>& Handles()
{
    static std::set<void*> s_handles;
    return s_handles;
}

Poco::RWLock& HandleLock()
{
    static Poco::RWLock s_lock;
    return s_lock;
}

// Runs an entry point's body with every exception turned into the entry points' codes.
template <typename TBody>
uint32_t EntryPoint(const char* szName, TBody body) noexcept
{
    return VLGuarded(szName, kEntryPointCodes, [&]() -> uint32_t {
        try
        {
            return body();
        }
        catch (const Poco::OutOfMemoryException& e)
        {
            CVLLog::Exception(e, __FILE__, __LINE__);
            return kTFTPOpInvalidArgument;
        }
    });
}

} // namespace

// Close resets the pointer, so this deletes only an operator that was never closed, such as one
// whose registration failed.
CBSTFTPOperator::~CBSTFTPOperator()
{
    if (m_pOperator != nullptr)
        DeletePacketOperator(m_pOperator);
}

uint32_t CBSTFTPOperator::MapCoreResult(uint32_t nResult)
{
    switch (nResult)
    {
    case VL_OK:
        return VL_OK;
    case VL_E_ALREADY_INITIALIZED:
        return VL_E_TFTP_CORE_INITIALIZED;
    case VL_E_TIMEOUT:
        return VL_E_TFTP_TIMEOUT;
    case VL_E_PORT_OPEN:
        return VL_E_TFTP_OPEN;
    default:
        return VL_E_TFTP_FAILED;
    }
}

uint32_t CBSTFTPOperator::MapTFTPError(uint32_t nErrorCode)
{
    // Tested first because 36 also lies in the device range 32 to 95 and would otherwise be
    // reported as VL_E_TFTP_DEVICE.
    if (nErrorCode == kTFTPErrorTimeout)
        return VL_E_TFTP_TIMEOUT;
    if (nErrorCode >= kTFTPErrorDeviceFirst && nErrorCode <= kTFTPErrorDeviceLast)
        return VL_E_TFTP_DEVICE;
    // Keeps the position within the range: 98 gives VL_E_PORT_TYPE_INIT + 2. The seven result
    // codes from there on must therefore stay consecutive.
    if (nErrorCode >= kTFTPErrorPortFirst && nErrorCode <= kTFTPErrorPortLast)
        return VL_E_PORT_TYPE_INIT + (nErrorCode - kTFTPErrorPortFirst);
    if (nErrorCode > kTFTPErrorPortLast && nErrorCode <= kTFTPErrorLast)
        return VL_E_PORT_NETWORK_LAYER;
    return VL_E_TFTP_FAILED;
}

// Adds 17 bytes around the content: magic 5, type 1, length 4, checksum 2 and the closing magic 5.
// The checksum covers the content only, so "abc" gives a chunk of 20 bytes.
std::string CBSTFTPOperator::Chunk(unsigned char cType, const std::string& strContent)
{
    Poco::Checksum crc(Poco::Checksum::TYPE_CRC32);
    crc.update(strContent);
    std::string strChunk(kChunkMagic, kChunkMagicSize);
    strChunk.push_back(static_cast<char>(cType));
    PutBigEndian(strChunk, strContent.size(), 4);
    PutBigEndian(strChunk, crc.checksum() & 0xFFFF, 2);
    strChunk += strContent;
    strChunk.append(kChunkMagic, kChunkMagicSize);
    return strChunk;
}

// Builds the inner chunks first, since the outer length and checksum cover them. With 1000 bytes
// of PEM/DER data and no password, the name chunk has 23 bytes and the data chunk 1017, so the
// container has 1040 + 17 = 1057.
std::string CBSTFTPOperator::Container(uint32_t nKind, const std::string& strData, const std::string& strPassword)
{
    std::string strContent = Chunk(kChunkKindName, nKind == kTFTPCertKindPKCS12 ? kKindPKCS12 : kKindPEMDER);
    strContent += Chunk(kChunkData, strData);
    if (!strPassword.empty())
    {
        std::string strPasswordChunk = Chunk(kChunkPassword, strPassword);
        strContent += strPasswordChunk;
        // The chunk holds the password in clear text, as does strContent below; the returned
        // container does too, and WriteFile wipes that one.
        Wipe(strPasswordChunk);
    }
    std::string strContainer = Chunk(kChunkContainer, strContent);
    Wipe(strContent);
    return strContainer;
}

uint32_t CBSTFTPOperator::Open(const std::string& strDevice, uint32_t nRetry, uint32_t nTimeoutMs)
{
    // A second Open would overwrite the pointer and leak the operator already held.
    if (m_pOperator != nullptr)
        return kTFTPOpUnexpected;
    uint32_t nResult = SetOption(kVLOptionRetry, static_cast<int>(nRetry));
    if (nResult == VL_OK)
        nResult = SetOption(kOptionTimeout, static_cast<int>(nTimeoutMs));
    if (nResult == VL_OK)
        nResult = CreatePacketOperator(kPortPrefix + strDevice + kPortSuffix, m_pOperator, true, "");
    if (nResult != VL_OK)
    {
        // Keeps a failed Open from looking open to WriteFile or leaving the destructor something
        // to delete.
        m_pOperator = nullptr;
        return MapCoreResult(nResult);
    }
    // Allows for the first send and every retry: 1000 ms with 2 retries waits 3000 ms. At the
    // limits CreateTFTPOperator enforces, 65535 * 256 = 16776960 still fits in int32_t.
    m_nReceiveTimeoutMs = static_cast<int32_t>(nTimeoutMs * (nRetry + 1));
    return VL_OK;
}

uint32_t CBSTFTPOperator::Close()
{
    // The member is cleared before the delete, so the destructor cannot delete the same operator
    // again, even if the call throws.
    IVLPacketOperator* pOperator = m_pOperator;
    m_pOperator = nullptr;
    return MapCoreResult(DeletePacketOperator(pOperator));
}

uint32_t CBSTFTPOperator::Exchange(const IVLPacket& packet, uint16_t& nTFTPError)
{
    uint32_t nResult = m_pOperator->SendPacket(&packet, kNoSecurity, nullptr);
    if (nResult != VL_OK)
        return MapCoreResult(nResult);
    IVLPacket* pReply = nullptr;
    nResult = m_pOperator->RecvPacket(pReply, m_nReceiveTimeoutMs);
    // Takes ownership before the result is checked, so a reply that comes with a failure is freed
    // as well.
    PacketPtr spReply(pReply);
    if (nResult != VL_OK)
        return MapCoreResult(nResult);
    if (!spReply)
        return VL_E_TFTP_FAILED;
    uint16_t nOpcode = 0;
    if ((nResult = spReply->getField(kTFTPFieldOpcode, nOpcode)) != VL_OK)
        return MapCoreResult(nResult);
    // Any reply other than ERROR counts as acceptance of the packet. nTFTPError is written only
    // for an ERROR reply.
    if (nOpcode != kTFTPOpcodeERROR)
        return VL_OK;
    if ((nResult = spReply->getField(kTFTPFieldErrorCode, nTFTPError)) != VL_OK)
        return MapCoreResult(nResult);
    return MapTFTPError(nTFTPError);
}

uint32_t CBSTFTPOperator::SendData(const std::string& strContainer, uint16_t& nTFTPError)
{
    size_t nOffset = 0;
    for (;;)
    {
        // A block shorter than 512 bytes ends the transfer. 1057 bytes go as 512, 512 and 33;
        // exactly 1024 go as 512, 512 and a final empty block, without which the end would not be
        // signalled.
        const bool bLast = strContainer.size() - nOffset < kTFTPBlockSize;
        const std::string strBlock = strContainer.substr(nOffset, bLast ? std::string::npos : kTFTPBlockSize);
        nOffset += strBlock.size();
        IVLPacket* pPacket = nullptr;
        uint32_t nResult = CreatePacket(kPacketDATA, pPacket);
        PacketPtr spPacket(pPacket);
        if (nResult == VL_OK)
            nResult = spPacket->SetField(kTFTPFieldData, strBlock);
        if (nResult != VL_OK)
            return MapCoreResult(nResult);
        // Exchange has already mapped its result, so it is returned as it is.
        if ((nResult = Exchange(*spPacket, nTFTPError)) != VL_OK)
            return nResult;
        if (bLast)
            return VL_OK;
    }
}

uint32_t CBSTFTPOperator::WriteFile(const std::string& strFileName, uint32_t nKind, const std::string& strData,
                                    const std::string& strPassword, uint16_t* pnTFTPError)
{
    if (m_pOperator == nullptr)
        return kTFTPOpUnexpected;
    IVLPacket* pPacket = nullptr;
    uint32_t nResult = CreatePacket(kPacketWRQ, pPacket);
    if (nResult != VL_OK)
        return MapCoreResult(nResult);
    PacketPtr spWRQ(pPacket);
    uint16_t nTFTPError = 0;
    if ((nResult = spWRQ->SetField(kTFTPFieldFilename, strFileName)) != VL_OK)
        nResult = MapCoreResult(nResult);
    else if ((nResult = Exchange(*spWRQ, nTFTPError)) == VL_OK)
    {
        // Built only after the device has accepted the write request, so a refused file name
        // creates no further copies of the password.
        std::string strContainer = Container(nKind, strData, strPassword);
        nResult = SendData(strContainer, nTFTPError);
        Wipe(strContainer);
    }
    // On success the caller's variable is left untouched.
    if (nResult != VL_OK && pnTFTPError != nullptr)
        *pnTFTPError = nTFTPError;
    return nResult;
}

} // namespace wvt

using wvt::CBSTFTPOperator;

extern "C" uint32_t CreateTFTPOperator(const char* szDevice, void** ppHandle, uint32_t nRetry, uint32_t nTimeoutMs)
{
    return wvt::EntryPoint("CreateTFTPOperator", [&]() -> uint32_t {
        // The limits on retries and time-out also keep the receive time-out computed in Open
        // within its type.
        if (szDevice == nullptr || *szDevice == '\0' || ppHandle == nullptr || nRetry > wvt::kMaxRetry ||
            nTimeoutMs == 0 || nTimeoutMs > wvt::kMaxTimeoutMs)
            return wvt::kTFTPOpInvalidArgument;
        auto spOperator = std::make_unique<CBSTFTPOperator>();
        const uint32_t nResult = spOperator->Open(szDevice, nRetry, nTimeoutMs);
        if (nResult != vlq::VL_OK)
            return nResult;
        // Taken only after Open, so a slow device does not hold up calls on other handles.
        Poco::ScopedWriteRWLock lock(wvt::HandleLock());
        // Registered before release, so the unique_ptr still frees the operator if the insert
        // throws or is refused.
        if (!wvt::Handles().insert(spOperator.get()).second)
            return wvt::kTFTPOpUnexpected;
        *ppHandle = spOperator.release();
        return vlq::VL_OK;
    });
}

extern "C" uint32_t TFTPWriteFile(void* pHandle, const char* szFileName, uint32_t nKind, const uint8_t* pData,
                                  uint32_t nLength, const char* szPassword, uint16_t* pnTFTPError)
{
    return wvt::EntryPoint("TFTPWriteFile", [&]() -> uint32_t {
        // A PKCS#12 password may be empty but not null; when it is empty, Container leaves the
        // password chunk out.
        if (szFileName == nullptr || pData == nullptr || nLength == 0 ||
            (nKind != wvt::kTFTPCertKindPEMDER && nKind != wvt::kTFTPCertKindPKCS12) ||
            (nKind == wvt::kTFTPCertKindPKCS12 && szPassword == nullptr))
            return wvt::kTFTPOpInvalidArgument;
        // Held for the whole transfer: DeleteTFTPOperator has to wait for it, while writes on
        // other handles can run alongside.
        Poco::ScopedReadRWLock lock(wvt::HandleLock());
        // Compares the pointer value only, so a null or already deleted handle is refused without
        // being dereferenced.
        if (wvt::Handles().count(pHandle) == 0)
            return wvt::kTFTPOpInvalidArgument;
        std::string strPassword = szPassword != nullptr ? szPassword : "";
        const uint32_t nResult = static_cast<CBSTFTPOperator*>(pHandle)->WriteFile(
            szFileName, nKind, std::string(reinterpret_cast<const char*>(pData), nLength), strPassword, pnTFTPError);
        wvt::Wipe(strPassword);
        return nResult;
    });
}

extern "C" uint32_t DeleteTFTPOperator(void* pHandle)
{
    return wvt::EntryPoint("DeleteTFTPOperator", [&]() -> uint32_t {
        {
            // The exclusive lock waits for running writes to finish. Once the handle is erased, no
            // new write can find it and a second delete is refused.
            Poco::ScopedWriteRWLock lock(wvt::HandleLock());
            if (wvt::Handles().erase(pHandle) == 0)
                return wvt::kTFTPOpInvalidArgument;
        }
        // Closing runs outside the lock because the handle is no longer reachable. The operator is
        // freed even when Close reports a failure, so the handle cannot be used for another try.
        std::unique_ptr<CBSTFTPOperator> spOperator(static_cast<CBSTFTPOperator*>(pHandle));
        return spOperator->Close();
    });
}
