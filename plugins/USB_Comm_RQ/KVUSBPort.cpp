// USB_Comm_RQ - USB I/O plug-in
// KVUSBPort: search, exclusive open with arbitration retries, and the bulk pipes.
#include "KVUSBPort.h"

#include <algorithm>
#include <cstring>
#include <new>

using namespace qdplatform;

namespace
{
// Open repeats whole searches: each walks the device-interface pairs of a new KVMasterPort, opens
// a candidate's device, compares its strings over the control pipe, claims the interface and notes
// its bulk pipes. CloseInterface is the common way back to the unloaded state, run before each
// candidate and after a failure. Reads and writes need a loaded, claimed interface and m_nStatus
// at 0; a failed transfer sets m_nStatus to -1, and only InitParameter, which Open and CreateList
// run first, clears it. The waits between searches and claims go through Pause, where the abort
// and cancel flags take effect.
constexpr uint32_t KV_DEFAULT_ARBITRATION_SECONDS = 6;
constexpr long KV_MIN_ARBITRATION_SECONDS = 6;
constexpr int64_t KV_DEFAULT_SEARCH_SECONDS = -1;
constexpr uint32_t KV_POLL_MS = 50;
// A claim that fails for another reason than a busy interface ends after this long and more than
// KV_OTHER_FAILURE_ATTEMPTS attempts.
constexpr int64_t KV_OTHER_FAILURE_SECONDS = 3;
constexpr int KV_OTHER_FAILURE_ATTEMPTS = 2;

// GET_DESCRIPTOR (string) on the default control pipe.
constexpr uint8_t KV_REQUEST_TYPE_DEVICE_TO_HOST = 0x80;
constexpr uint8_t KV_REQUEST_GET_DESCRIPTOR = 6;
constexpr uint16_t KV_DESCRIPTOR_TYPE_STRING = 0x0300; // wValue high byte
constexpr uint16_t KV_LANGUAGE_US_ENGLISH = 0x0409;
// bLength is a single byte, so a descriptor has at most 255 bytes and fits whole.
constexpr uint16_t KV_STRING_DESCRIPTOR_BYTES = 256;
constexpr uint32_t KV_CONTROL_TIMEOUT_MS = 10000;
constexpr size_t KV_STRING_HEADER_BYTES = 2; // bLength, bDescriptorType

constexpr uint16_t KV_SUPPORTED_PRODUCT_IDS[] = {0x0A31, 0x0B57};

constexpr uint32_t KV_REPLACEMENT_CHARACTER = 0xFFFD;

// UTF-16 writes a code point above U+FFFF as a high unit followed by a low one; either half alone
// is no character.
bool IsHighSurrogate(uint32_t nUnit) { return nUnit >= 0xD800 && nUnit <= 0xDBFF; }
bool IsLowSurrogate(uint32_t nUnit) { return nUnit >= 0xDC00 && nUnit <= 0xDFFF; }

// Picks the shortest UTF-8 form: U+00E9 becomes C3 A9 and U+20AC becomes E2 82 AC. It does not
// test for surrogates, so the caller must have joined or replaced them first.
void AppendUtf8(std::string& str, uint32_t nCode)
{
    if (nCode < 0x80)
    {
        str += static_cast<char>(nCode);
    }
    else if (nCode < 0x800)
    {
        str += static_cast<char>(0xC0 | (nCode >> 6));
        str += static_cast<char>(0x80 | (nCode & 0x3F));
    }
    else if (nCode < 0x10000)
    {
        str += static_cast<char>(0xE0 | (nCode >> 12));
        str += static_cast<char>(0x80 | ((nCode >> 6) & 0x3F));
        str += static_cast<char>(0x80 | (nCode & 0x3F));
    }
    else
    {
        str += static_cast<char>(0xF0 | (nCode >> 18));
        str += static_cast<char>(0x80 | ((nCode >> 12) & 0x3F));
        str += static_cast<char>(0x80 | ((nCode >> 6) & 0x3F));
        str += static_cast<char>(0x80 | (nCode & 0x3F));
    }
}

bool IsEmpty(const char* sz) { return sz == nullptr || *sz == '\0'; }
}  // namespace

// Only a reference to the backend is kept, so the backend must outlive the port. Nothing is opened
// until Open or CreateList.
KVUSBPort::KVUSBPort(IQDUsbBackend& backend)
    : m_Backend(backend), m_nArbitrationTimeout(KV_DEFAULT_ARBITRATION_SECONDS),
      m_lSearchIOObjectTimeout(KV_DEFAULT_SEARCH_SECONDS)
{
}

// During destruction the virtual call reaches this class's CloseInterface and not an override, so
// a derived class must undo its own work in its own destructor.
KVUSBPort::~KVUSBPort()
{
    CloseInterface();
}

// Opening closes an earlier connection and clears the abort and cancel flags, so an Abort made
// before this call does not stop it. The time-outs and the flag of AvoidExclusiveOpenRetry stay in
// force from one Open to the next.
int KVUSBPort::Open(const char* szProduct, const char* szSerial)
{
    InitParameter();
    m_strProductName = szProduct != nullptr ? std::optional<std::string>(szProduct) : std::nullopt;
    m_strSerialNo = szSerial != nullptr ? std::optional<std::string>(szSerial) : std::nullopt;
    const int64_t nStart = m_Backend.GetSeconds();
    for (int nAttempts = 1;; ++nAttempts)
    {
        // Reset for each search, so that the retry rule below judges only the search just made.
        m_bMatched = false;
        const int nResult = Open1Time(szProduct, szSerial);
        // A busy interface ends the search at once because ExclusiveOpen has already spent the
        // arbitration time-out on it.
        if (nResult == KV_USB_SUCCESS || nResult == kIOReturnExclusiveAccess || m_bAvoidExclusiveOpenRetry ||
            m_bAbort)
            return nResult;
        // An absent device is looked for once more; a device that was found but failed is given
        // up unless a search time-out says otherwise.
        if (nAttempts > 1 || m_bMatched)
        {
            if (m_lSearchIOObjectTimeout < 0)
                return nResult;
            // With a time-out of 10 and a start at second 100, a search that fails at 110 is still
            // repeated and one that fails at 111 is the last. A time-out of 0 passes both tests
            // and searches on.
            if (m_lSearchIOObjectTimeout > 0 && m_Backend.GetSeconds() - nStart > m_lSearchIOObjectTimeout)
                return nResult;
        }
        // Only the abort flag ends this wait; the cancel flag counts between claims alone.
        if (!Pause(m_Backend.GetSeconds() + 1, false))
            return nResult;
    }
}

// The names of the last Open stay readable, and transfers are refused from here on because
// CanTransfer wants a claimed interface.
int KVUSBPort::Close()
{
    return CloseInterface();
}

int KVUSBPort::Abort()
{
    // Stays set until the next InitParameter, so each later Pause of the same Open also ends at
    // once.
    m_bAbort = true;
    if (m_bOpened && m_pDevice)
    {
        // An endpoint address of 0 means that no such pipe has been found.
        if (m_nOutPipe != 0)
            m_pDevice->ClearHalt(m_nOutPipe);
        if (m_nInPipe != 0)
            m_pDevice->ClearHalt(m_nInPipe);
    }
    return KV_USB_SUCCESS;
}

int KVUSBPort::Write(const uint8_t* pBuffer, uint32_t* pnLength)
{
    return WritePipe(pBuffer, pnLength, 0);
}

int KVUSBPort::WriteWithTimeout(const uint8_t* pBuffer, uint32_t* pnLength, uint32_t nTimeoutMs)
{
    return WritePipe(pBuffer, pnLength, nTimeoutMs);
}

int KVUSBPort::Read(uint8_t* pBuffer, uint32_t* pnLength)
{
    return ReadPipe(pBuffer, pnLength, 0);
}

int KVUSBPort::ReadWithTimeout(uint8_t* pBuffer, uint32_t* pnLength, uint32_t nTimeoutMs)
{
    return ReadPipe(pBuffer, pnLength, nTimeoutMs);
}

int KVUSBPort::SetArbitrationTimeout(long nSeconds)
{
    // Zero fails both tests and is stored as it is, which ExclusiveOpen takes as no limit. A value
    // of 3 would be too short and is replaced by 6.
    if (nSeconds < 0 || (nSeconds > 0 && nSeconds < KV_MIN_ARBITRATION_SECONDS))
        m_nArbitrationTimeout = KV_DEFAULT_ARBITRATION_SECONDS;
    else
        m_nArbitrationTimeout = static_cast<uint32_t>(std::min<long>(nSeconds, UINT32_MAX));
    return KV_USB_SUCCESS;
}

int KVUSBPort::SetSearchIOObjectTimeout(long nSeconds)
{
    m_lSearchIOObjectTimeout = nSeconds < 0 ? KV_DEFAULT_SEARCH_SECONDS : nSeconds;
    return KV_USB_SUCCESS;
}

void KVUSBPort::AvoidExclusiveOpenRetry()
{
    // Nothing in the class sets this back. It ends ExclusiveOpen at the first busy result and also
    // limits Open to a single search.
    m_bAvoidExclusiveOpenRetry = true;
}

// Takes effect at the next poll in ExclusiveOpen. InitParameter clears the flag, so it must be set
// while Open is running.
void KVUSBPort::CancelExclusiveOpen()
{
    m_bCancelExclusiveOpen = true;
}

// Listing uses the port's own device handle, so a connection that is open is closed first and is
// not restored.
std::vector<KVUSB_LIST_ENTRY> KVUSBPort::CreateList()
{
    std::vector<KVUSB_LIST_ENTRY> vecList;
    try
    {
        InitParameter();
        KVMasterPort master(m_Backend, KV_USB_INTERFACE_CLASS);
        KVUSB_SERVICE service;
        std::vector<const QD_USB_DEVICE_INFO*> vecListed;
        while (master.GetService(service))
        {
            // A device with several interfaces is listed once.
            if (std::find(vecListed.begin(), vecListed.end(), service.pDevice.get()) != vecListed.end())
                continue;
            std::optional<std::string> strProduct;
            std::optional<std::string> strSerial;
            // The device is opened for its strings, but no interface is claimed, so one held by
            // another client can still be listed.
            const int nResult = OpenInterfaceToLookupDevice(service, &strProduct, &strSerial);
            CloseInterface();
            // A device whose descriptor has no product string comes back as a success without a
            // product, and is left out here.
            if (nResult == KV_USB_SUCCESS && strProduct && strSerial)
            {
                vecList.push_back({*strProduct, *strSerial});
                // Noted only after success: a device whose strings could not be read gets another
                // try with its next interface.
                vecListed.push_back(service.pDevice.get());
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        CloseInterface();
        // A partial list is thrown away, so running out of memory looks to the caller like no
        // devices.
        vecList.clear();
    }
    return vecList;
}

// The pointer belongs to the port and is valid until the next Open replaces the string. A null
// name given to Open also gives null here.
const char* KVUSBPort::GetProductName() const
{
    return m_strProductName ? m_strProductName->c_str() : nullptr;
}

const char* KVUSBPort::GetSerialNo() const
{
    return m_strSerialNo ? m_strSerialNo->c_str() : nullptr;
}

// Independent of the search: Open and CreateList select by vendor id and do not ask this.
int KVUSBPort::CheckSupportProductID(uint16_t nProductID)
{
    const auto* pEnd = std::end(KV_SUPPORTED_PRODUCT_IDS);
    return std::find(std::begin(KV_SUPPORTED_PRODUCT_IDS), pEnd, nProductID) != pEnd ? 0 : -1;
}

void KVUSBPort::InitParameter()
{
    CloseInterface();
    // Lifts the block that a failed transfer put on both pipes.
    m_nStatus = 0;
    m_nOutPipe = 0;
    m_nInPipe = 0;
    m_nInMaxPacket = 0;
    m_bAbort = false;
    m_bCancelExclusiveOpen = false;
    m_bMatched = false;
    m_nInterfaceClass = 0;
    m_nInterfaceSubClass = 0;
}

std::optional<std::string> KVUSBPort::CreateUSBStringDescripterCFString(const uint8_t* pDescriptor, size_t nReceived)
{
    // Both lengths must be at least 2, or the unsigned subtractions below would wrap to huge unit
    // counts.
    if (pDescriptor == nullptr || nReceived < KV_STRING_HEADER_BYTES || pDescriptor[0] < KV_STRING_HEADER_BYTES)
        return std::nullopt;
    // The smaller count wins and odd bytes are dropped: a bLength of 10 promises 4 units, but if
    // only 7 bytes arrived, 2 units are read.
    const size_t nUnits = std::min<size_t>((pDescriptor[0] - KV_STRING_HEADER_BYTES) / 2,
                                           (nReceived - KV_STRING_HEADER_BYTES) / 2);
    const uint8_t* pUnits = pDescriptor + KV_STRING_HEADER_BYTES;
    // Built from single bytes, low byte first, so neither the host's byte order nor the buffer's
    // alignment matters.
    auto unit = [pUnits](size_t i) { return static_cast<uint32_t>(pUnits[2 * i] | pUnits[2 * i + 1] << 8); };
    std::string strText;
    for (size_t i = 0; i < nUnits; ++i)
    {
        uint32_t nCode = unit(i);
        if (nCode == 0)
            break;
        // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The increment inside
        // the next line consumes the second unit, and the bounds test here keeps that read within
        // the descriptor.
        if (IsHighSurrogate(nCode) && i + 1 < nUnits && IsLowSurrogate(unit(i + 1)))
            nCode = 0x10000 + ((nCode - 0xD800) << 10) + (unit(++i) - 0xDC00);
        else if (IsHighSurrogate(nCode) || IsLowSurrogate(nCode))
            nCode = KV_REPLACEMENT_CHARACTER;
        AppendUtf8(strText, nCode);
    }
    return strText;
}

// Makes one pass over a fresh listing, so a device plugged in since the last search is seen.
int KVUSBPort::Open1Time(const char* szProduct, const char* szSerial)
{
    try
    {
        KVMasterPort master(m_Backend, KV_USB_INTERFACE_CLASS);
        KVUSB_SERVICE service;
        while (master.GetService(service))
        {
            const int nResult = OpenInterface(service, szProduct, szSerial);
            // Other failures move on to the next interface, and a pass that ends without a result
            // reports KV_USB_NO_MATCH. Open tells a failed device from an absent one by
            // m_bMatched.
            if (nResult == KV_USB_SUCCESS || nResult == kIOReturnExclusiveAccess || m_bAbort)
                return nResult;
        }
    }
    catch (const std::bad_alloc&)
    {
        // The exception may have left a device open or an interface claimed.
        CloseInterface();
    }
    return KV_USB_NO_MATCH;
}

int KVUSBPort::OpenInterface(const KVUSB_SERVICE& service, const char* szProduct, const char* szSerial)
{
    CloseInterface();
    if (szProduct == nullptr)
        return KV_USB_NO_MATCH;
    int nResult = KV_USB_NO_MATCH;
    // The names are compared before the claim, so an interface of a device that was not asked for
    // is never taken from another client.
    if (OpenInterfaceGetPortInfo(service) == KV_USB_SUCCESS && MatchPrinterName(szProduct) == KV_USB_SUCCESS &&
        MatchSerialNumber(szSerial) == KV_USB_SUCCESS)
    {
        // Set before the claim, so that a device whose claim fails still counts as found in Open's
        // retry rule.
        m_bMatched = true;
        nResult = ExclusiveOpen();
        if (nResult == KV_USB_SUCCESS)
        {
            // The last bulk endpoint of each direction.
            for (const QD_USB_ENDPOINT& endpoint : service.Interface().vecEndpoints)
            {
                if ((endpoint.nAttributes & QD_USB_TRANSFER_TYPE_MASK) != QD_USB_TRANSFER_TYPE_BULK)
                    continue;
                if (endpoint.nAddress & QD_USB_ENDPOINT_DIRECTION_IN)
                {
                    m_nInPipe = endpoint.nAddress;
                    // ReadPipe sizes its requests by this; writes need no packet size.
                    m_nInMaxPacket = endpoint.nMaxPacketSize;
                }
                else
                {
                    m_nOutPipe = endpoint.nAddress;
                }
            }
            if (m_nInPipe != 0 && m_nOutPipe != 0)
                return KV_USB_SUCCESS;
            nResult = KV_USB_NO_MATCH;
        }
    }
    // Reached with or without a claim; CloseInterface releases the interface only if it was
    // claimed.
    CloseInterface();
    return nResult;
}

int KVUSBPort::OpenInterfaceToLookupDevice(const KVUSB_SERVICE& service, std::optional<std::string>* pProduct,
                                           std::optional<std::string>* pSerial)
{
    CloseInterface();
    if (pProduct == nullptr || pSerial == nullptr)
        return KV_USB_BAD_ARGUMENT;
    pProduct->reset();
    pSerial->reset();
    // A device of the vendor that cannot be opened (no access to its node) is still listed, by the
    // system's copies of its strings.
    if (OpenInterfaceGetPortInfo(service) == KV_USB_NO_MATCH)
        return KV_USB_NO_MATCH;
    const QD_USB_DEVICE_INFO& device = *service.pDevice;
    if (device.nSerialNumberIndex != 0)
        *pSerial = ReadDeviceString(device, device.nSerialNumberIndex);
    else
        *pSerial = std::string(KV_USB_NO_SERIAL);
    if (*pSerial && device.nProductIndex != 0)
        *pProduct = ReadDeviceString(device, device.nProductIndex);
    // A string that the descriptor announces must be readable from the device or the system. A
    // product index of 0 is no failure here and leaves *pProduct empty.
    if (!*pSerial || (device.nProductIndex != 0 && !*pProduct))
    {
        CloseInterface();
        pProduct->reset();
        pSerial->reset();
        return KV_USB_NO_MATCH;
    }
    return KV_USB_SUCCESS;
}

int KVUSBPort::CloseInterface()
{
    // The release needs the open handle and the interface number, so it must come before
    // UnloadInterfacePlugin drops both. Clearing m_bOpened makes a repeated close do nothing more.
    if (m_bOpened && m_pDevice && m_Interface)
        m_pDevice->ReleaseInterface(m_Interface->Interface().nNumber);
    m_bOpened = false;
    // Bytes left over from this connection must not turn up in reads of the next one.
    m_vecPendingIn.clear();
    UnloadInterfacePlugin();
    return KV_USB_SUCCESS;
}

int KVUSBPort::LoadInterfacePlugin(const KVUSB_SERVICE& service)
{
    UnloadInterfacePlugin();
    const QD_USB_RESULT eResult = m_Backend.OpenDevice(*service.pDevice, m_pDevice);
    if (eResult != QD_USB_OK || !m_pDevice)
    {
        UnloadInterfacePlugin();
        return eResult != QD_USB_OK ? KVUSBResultFromUsb(eResult) : kIOReturnError;
    }
    // Stored only once the device is open, so m_pDevice and m_Interface are either both set or
    // both empty.
    m_Interface = service;
    return KV_USB_SUCCESS;
}

// Dropping m_Interface gives up the port's share of the device record, so a pointer from
// GetDeviceDescriptor must not be used afterwards.
void KVUSBPort::UnloadInterfacePlugin()
{
    m_pDevice.reset();
    m_Interface.reset();
}

// On entry *pnLength is the room in pData, on return the bytes moved. A null pnLength sends a
// request with no data.
int KVUSBPort::SendUSBDeviceRequest(uint8_t nRequestType, uint8_t nRequest, uint16_t nValue, uint16_t nIndex,
                                    uint8_t* pData, uint16_t* pnLength)
{
    uint16_t nLength = pnLength != nullptr ? *pnLength : 0;
    if (!m_pDevice)
    {
        if (pnLength != nullptr)
            *pnLength = 0;
        return kIOReturnNotOpen;
    }
    const QD_USB_RESULT eResult =
        m_pDevice->ControlTransfer(nRequestType, nRequest, nValue, nIndex, pData, nLength, KV_CONTROL_TIMEOUT_MS);
    // Capped at the caller's capacity, so code that parses the answer stays within its buffer.
    if (pnLength != nullptr)
        *pnLength = std::min(nLength, *pnLength);
    return KVUSBResultFromUsb(eResult);
}

const QD_USB_DEVICE_INFO* KVUSBPort::GetDeviceDescriptor() const
{
    return m_Interface ? m_Interface->pDevice.get() : nullptr;
}

int KVUSBPort::GetStringDescriptor(uint8_t nIndex, uint8_t* pBuffer, uint16_t* pnLength)
{
    // The type sits in the high byte of wValue and the index in the low one: string 2 is asked for
    // as 0x0302.
    return SendUSBDeviceRequest(KV_REQUEST_TYPE_DEVICE_TO_HOST, KV_REQUEST_GET_DESCRIPTOR,
                                static_cast<uint16_t>(KV_DESCRIPTOR_TYPE_STRING | nIndex), KV_LANGUAGE_US_ENGLISH,
                                pBuffer, pnLength);
}

int KVUSBPort::MatchPrinterName(const char* szName)
{
    const QD_USB_DEVICE_INFO* pDevice = GetDeviceDescriptor();
    if (pDevice == nullptr || pDevice->nProductIndex == 0 || szName == nullptr)
        return KV_USB_NO_MATCH;
    const std::optional<std::string> strProduct = ReadDeviceString(*pDevice, pDevice->nProductIndex);
    // The comparison is exact, in UTF-8, with case and spaces counting.
    return strProduct && *strProduct == szName ? KV_USB_SUCCESS : KV_USB_NO_MATCH;
}

int KVUSBPort::MatchSerialNumber(const char* szSerial)
{
    if (IsEmpty(szSerial))
        return KV_USB_SUCCESS;
    const QD_USB_DEVICE_INFO* pDevice = GetDeviceDescriptor();
    if (pDevice == nullptr)
        return KV_USB_NO_MATCH;
    // Accepts the same "0" that CreateList reports for such a device, so a listed entry can be
    // opened again.
    if (pDevice->nSerialNumberIndex == 0)
        return std::strcmp(szSerial, KV_USB_NO_SERIAL) == 0 ? KV_USB_SUCCESS : KV_USB_NO_MATCH;
    const std::optional<std::string> strSerial = ReadDeviceString(*pDevice, pDevice->nSerialNumberIndex);
    return strSerial && *strSerial == szSerial ? KV_USB_SUCCESS : KV_USB_NO_MATCH;
}

std::optional<std::string> KVUSBPort::CreateUSBStringDescripter(uint8_t nIndex)
{
    // USB uses index 0 to say that there is no string; a request for it would return the language
    // table.
    if (nIndex == 0)
        return std::nullopt;
    uint8_t descriptor[KV_STRING_DESCRIPTOR_BYTES] = {};
    uint16_t nLength = sizeof descriptor;
    if (GetStringDescriptor(nIndex, descriptor, &nLength) != KV_USB_SUCCESS || nLength == 0)
        return std::nullopt;
    return CreateUSBStringDescripterCFString(descriptor, nLength);
}

// Repeats the claim until it succeeds, its time is up or a flag ends it. A device must already be
// loaded.
int KVUSBPort::ExclusiveOpen()
{
    if (m_bAbort)
        return KV_USB_ABORTED;
    if (!m_pDevice || !m_Interface)
        return kIOReturnNotOpen;
    const int64_t nStart = m_Backend.GetSeconds();
    for (int nAttempts = 1;; ++nAttempts)
    {
        const int nResult = KVUSBResultFromUsb(m_pDevice->ClaimInterface(m_Interface->Interface().nNumber));
        if (nResult == KV_USB_SUCCESS)
        {
            m_bOpened = true;
            return KV_USB_SUCCESS;
        }
        const int64_t nNow = m_Backend.GetSeconds();
        if (nResult == kIOReturnExclusiveAccess)
        {
            // With a time-out of 6 and a start at second 100, a busy result at second 106 or later
            // is final.
            if ((m_nArbitrationTimeout != 0 && nNow >= nStart + m_nArbitrationTimeout) || m_bAvoidExclusiveOpenRetry)
                return nResult;
        }
        else if (nNow >= nStart + KV_OTHER_FAILURE_SECONDS && nAttempts > KV_OTHER_FAILURE_ATTEMPTS)
        {
            // With claims failing at seconds 100, 102 and 104, the third ends the loop: at 102
            // neither the 3 seconds nor the attempts are reached.
            return nResult;
        }
        // One to two seconds: until the clock has passed the next second.
        if (!Pause(nNow + 2, true))
        {
            // A cancel is turned into an abort here, so that Open1Time and Open stop too instead
            // of searching on.
            m_bAbort = true;
            return KV_USB_ABORTED;
        }
    }
}

int KVUSBPort::OpenInterfaceGetPortInfo(const KVUSB_SERVICE& service)
{
    // Tested before anything is opened. The bounds test also makes the later service.Interface()
    // calls valid.
    if (!service.pDevice || service.nInterface >= service.pDevice->vecInterfaces.size() ||
        service.pDevice->nVendorId != KV_USB_MAKER_VENDOR_ID)
        return KV_USB_NO_MATCH;
    const int nResult = LoadInterfacePlugin(service);
    if (nResult != KV_USB_SUCCESS)
        return nResult;
    m_nProductID = service.pDevice->nProductId;
    m_nInterfaceClass = service.Interface().nClass;
    m_nInterfaceSubClass = service.Interface().nSubClass;
    return KV_USB_SUCCESS;
}

std::optional<std::string> KVUSBPort::ReadDeviceString(const QD_USB_DEVICE_INFO& device, uint8_t nIndex)
{
    if (nIndex == 0)
        return std::nullopt;
    // Without an open device, as after a refused access, only the system's copies are left. An
    // empty string from the device counts as an answer and is not replaced by a copy.
    std::optional<std::string> strText = m_pDevice ? CreateUSBStringDescripter(nIndex) : std::nullopt;
    if (strText)
        return strText;
    if (nIndex == device.nProductIndex)
        return device.strSystemProduct;
    if (nIndex == device.nSerialNumberIndex)
        return device.strSystemSerial;
    return std::nullopt;
}

bool KVUSBPort::Pause(int64_t nUntilSeconds, bool bCancelToo)
{
    for (;;)
    {
        // Checked before the clock, so a flag wins even when the time is already up.
        if (m_bAbort || (bCancelToo && m_bCancelExclusiveOpen))
            return false;
        if (m_Backend.GetSeconds() >= nUntilSeconds)
            return true;
        m_Backend.Sleep(KV_POLL_MS);
    }
}

bool KVUSBPort::CanTransfer(uint8_t nPipe) const
{
    // m_nStatus is shared by both directions: after a failed read, writes are refused as well.
    return m_pDevice && m_Interface && nPipe != 0 && m_nStatus == 0 && m_bOpened;
}

int KVUSBPort::ReadPipe(uint8_t* pBuffer, uint32_t* pnLength, uint32_t nTimeoutMs)
{
    // A refused call leaves *pnLength as it was, while a failed transfer sets it to 0.
    if (pBuffer == nullptr || pnLength == nullptr || *pnLength == 0 || !CanTransfer(m_nInPipe))
        return KV_USB_READ_FAILED;
    const uint32_t nCapacity = *pnLength;
    if (!m_vecPendingIn.empty())
    {
        // Kept bytes answer the read alone, without a transfer, even if the buffer has room for
        // more. This keeps the byte order and never waits while data is at hand.
        const size_t nTaken = std::min<size_t>(nCapacity, m_vecPendingIn.size());
        std::memcpy(pBuffer, m_vecPendingIn.data(), nTaken);
        m_vecPendingIn.erase(m_vecPendingIn.begin(), m_vecPendingIn.begin() + static_cast<std::ptrdiff_t>(nTaken));
        *pnLength = static_cast<uint32_t>(nTaken);
        return KV_USB_SUCCESS;
    }
    // The device sends whole packets: a buffer of whole packets never overflows. A buffer smaller
    // than one packet reads a packet, and keeps what does not fit for the next reads.
    uint32_t nRequest = nCapacity;
    std::vector<uint8_t> vecPacket;
    // With packets of 512 bytes, a capacity of 1000 requests 512, and a capacity of 100 reads 512
    // into vecPacket. A capacity of exactly 512 goes straight to the caller's buffer.
    if (m_nInMaxPacket != 0 && nCapacity > m_nInMaxPacket)
        nRequest -= nCapacity % m_nInMaxPacket;
    else if (nCapacity < m_nInMaxPacket)
        vecPacket.resize(nRequest = m_nInMaxPacket);
    uint8_t* pTarget = vecPacket.empty() ? pBuffer : vecPacket.data();
    uint32_t nDone = 0;
    const QD_USB_RESULT eResult = m_pDevice->BulkTransfer(m_nInPipe, pTarget, nRequest, nDone, nTimeoutMs);
    if (eResult != QD_USB_OK && eResult != QD_USB_ERROR_TIMEOUT)
    {
        m_nStatus = -1;
        *pnLength = 0;
        return KV_USB_READ_FAILED;
    }
    // Bounds the count before it is used for copying out of vecPacket.
    nDone = std::min(nDone, nRequest);
    if (!vecPacket.empty())
    {
        const uint32_t nTaken = std::min(nDone, nCapacity);
        std::memcpy(pBuffer, vecPacket.data(), nTaken);
        // If 30 bytes arrive for a capacity of 10, the caller gets 10 and the other 20 wait here.
        m_vecPendingIn.assign(vecPacket.begin() + nTaken, vecPacket.begin() + nDone);
        nDone = nTaken;
    }
    *pnLength = nDone;
    return KV_USB_SUCCESS;
}

// A time-out can end a write early with success: of 4096 bytes perhaps 1024 are reported, and the
// caller has to send the rest.
int KVUSBPort::WritePipe(const uint8_t* pBuffer, uint32_t* pnLength, uint32_t nTimeoutMs)
{
    if (pBuffer == nullptr || pnLength == nullptr || *pnLength == 0 || !CanTransfer(m_nOutPipe))
        return KV_USB_WRITE_FAILED;
    uint32_t nDone = 0;
    // The transfer only reads an OUT buffer.
    const QD_USB_RESULT eResult =
        m_pDevice->BulkTransfer(m_nOutPipe, const_cast<uint8_t*>(pBuffer), *pnLength, nDone, nTimeoutMs);
    if (eResult != QD_USB_OK && eResult != QD_USB_ERROR_TIMEOUT)
    {
        m_nStatus = -1;
        *pnLength = 0;
        return KV_USB_WRITE_FAILED;
    }
    *pnLength = std::min(nDone, *pnLength);
    return KV_USB_SUCCESS;
}
