// plugins tests
// CFakeUsbBackend: the scripted devices, their handles and the virtual clock.
#include "FakeUsbBackend.h"

#include <algorithm>
#include <chrono>
#include <cstring>

using namespace qdplatform;

namespace
{
// Plays scripted USB devices on a virtual clock and logs device traffic for a test to inspect. A
// test attaches devices and queues transfers; the code under test then lists the devices and opens
// one, and its handle finds that device again by key on each call that needs it. Handles and
// backend share one mutex, which guards the devices, scripts, log, clock and holds. One condition
// variable serves both kinds of hold, and waiting on it gives the mutex up, so other threads can
// go on.
constexpr uint8_t FAKE_REQUEST_GET_DESCRIPTOR = 6;
constexpr uint8_t FAKE_DESCRIPTOR_TYPE_STRING = 3;
}  // namespace

// A handle on one scripted device; every call is looked up and recorded under the backend's lock.
class CFakeUsbBackend::CHandle : public IQDUsbDeviceHandle
{
public:
    CHandle(CFakeUsbBackend& backend, uint32_t nDeviceKey) : m_Backend(backend), m_nDeviceKey(nDeviceKey) {}

    // The backend must outlive its handles, since closing one takes the backend's mutex and lowers
    // its count.
    ~CHandle() override
    {
        std::lock_guard<std::mutex> lock(m_Backend.m_mutex);
        --m_Backend.m_nOpenHandles;
        m_Backend.Record("close", m_nDeviceKey);
    }

    QD_USB_RESULT ClaimInterface(uint8_t nInterface) override
    {
        std::lock_guard<std::mutex> lock(m_Backend.m_mutex);
        m_Backend.Record("claim", m_nDeviceKey, nInterface);
        const FAKE_USB_DEVICE* pDevice = m_Backend.Find(m_nDeviceKey);
        if (pDevice == nullptr)
            return QD_USB_ERROR_NO_DEVICE;
        // The deadline is exclusive: with nClaimFailsUntilMs at 500, a claim at 499 ms gets
        // eClaimResult and one at 500 ms succeeds.
        return m_Backend.m_nNowMs < pDevice->nClaimFailsUntilMs ? pDevice->eClaimResult : QD_USB_OK;
    }

    void ReleaseInterface(uint8_t nInterface) override
    {
        std::lock_guard<std::mutex> lock(m_Backend.m_mutex);
        m_Backend.Record("release", m_nDeviceKey, nInterface);
    }

    QD_USB_RESULT BulkTransfer(uint8_t nEndpoint, uint8_t* pData, uint32_t nLength, uint32_t& nTransferred,
                               uint32_t nTimeoutMs) override
    {
        std::unique_lock<std::mutex> lock(m_Backend.m_mutex);
        const bool bIn = (nEndpoint & QD_USB_ENDPOINT_DIRECTION_IN) != 0;
        // Logged before the device lookup, so failed calls show up too. A read is logged without
        // bytes because its buffer holds nothing yet.
        m_Backend.Record("bulk", m_nDeviceKey, nEndpoint, nLength, nTimeoutMs,
                         bIn ? std::vector<uint8_t>() : std::vector<uint8_t>(pData, pData + nLength));
        nTransferred = 0;
        FAKE_USB_DEVICE* pDevice = m_Backend.Find(m_nDeviceKey);
        if (pDevice == nullptr)
            return QD_USB_ERROR_NO_DEVICE;
        // operator[] makes an empty queue for an endpoint that was never scripted, which then
        // takes the unscripted path below.
        std::deque<FAKE_USB_TRANSFER>& script = pDevice->mapTransfers[nEndpoint];
        if (script.empty())
        {
            nTransferred = bIn ? 0 : nLength;
            return bIn ? QD_USB_ERROR_TIMEOUT : QD_USB_OK;
        }
        // Copied and taken off the queue before a possible hold: the mutex is given up there, so
        // another transfer may use the queue, or AddDevice may move the devices in memory. Neither
        // script nor pDevice may be used after the hold.
        const FAKE_USB_TRANSFER transfer = script.front();
        script.pop_front();
        if (transfer.bHold)
            m_Backend.HoldTransfer(lock);
        if (bIn)
        {
            // With 600 scripted bytes and a 512-byte buffer, 512 are copied and overflow is
            // returned in place of eResult. The other 88 are lost, since the entry has left the
            // queue.
            nTransferred = static_cast<uint32_t>(std::min<size_t>(transfer.vecBytes.size(), nLength));
            if (nTransferred > 0)
                std::memcpy(pData, transfer.vecBytes.data(), nTransferred);
            if (transfer.vecBytes.size() > nLength)
                return QD_USB_ERROR_OVERFLOW;
        }
        else
        {
            // For a 5-byte write, nAccepted of -1 gives 5, 3 gives 3 and 9 gives 5. The count is
            // set whatever eResult is, so a failure can come with a partial write.
            nTransferred = transfer.nAccepted < 0 ? nLength
                                                  : static_cast<uint32_t>(std::min<int64_t>(transfer.nAccepted, nLength));
        }
        return transfer.eResult;
    }

    QD_USB_RESULT ControlTransfer(uint8_t nRequestType, uint8_t nRequest, uint16_t nValue, uint16_t, uint8_t* pData,
                                  uint16_t& nLength, uint32_t nTimeoutMs) override
    {
        std::lock_guard<std::mutex> lock(m_Backend.m_mutex);
        m_Backend.Record("control", m_nDeviceKey, nValue, nLength, nTimeoutMs);
        const uint16_t nAsked = nLength;
        // Cleared first, so that each failing return below reports no bytes.
        nLength = 0;
        const FAKE_USB_DEVICE* pDevice = m_Backend.Find(m_nDeviceKey);
        if (pDevice == nullptr)
            return QD_USB_ERROR_NO_DEVICE;
        if (pDevice->eControlResult != QD_USB_OK)
            return pDevice->eControlResult;
        // The low byte of wValue is the string index and the high byte the descriptor type: 0x0302
        // asks for string 2.
        const auto it = pDevice->mapStrings.find(static_cast<uint8_t>(nValue & 0xFF));
        if ((nRequestType & QD_USB_ENDPOINT_DIRECTION_IN) == 0 || nRequest != FAKE_REQUEST_GET_DESCRIPTOR ||
            (nValue >> 8) != FAKE_DESCRIPTOR_TYPE_STRING || it == pDevice->mapStrings.end())
            return QD_USB_ERROR_PIPE;
        // A short request gets the start of the descriptor. Asking for 2 bytes of a 24-byte one
        // still yields its first byte, the full length.
        nLength = static_cast<uint16_t>(std::min<size_t>(it->second.size(), nAsked));
        if (nLength > 0)
            std::memcpy(pData, it->second.data(), nLength);
        return QD_USB_OK;
    }

    QD_USB_RESULT ClearHalt(uint8_t nEndpoint) override
    {
        std::lock_guard<std::mutex> lock(m_Backend.m_mutex);
        m_Backend.Record("clear-halt", m_nDeviceKey, nEndpoint);
        return m_Backend.Find(m_nDeviceKey) != nullptr ? QD_USB_OK : QD_USB_ERROR_NO_DEVICE;
    }

private:
    CFakeUsbBackend& m_Backend;
    uint32_t m_nDeviceKey;
};

CFakeUsbBackend::CFakeUsbBackend() = default;

CFakeUsbBackend::~CFakeUsbBackend() = default;

uint32_t CFakeUsbBackend::AddDevice(FAKE_USB_DEVICE device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Keys start at 1, which leaves 0 for events that concern no device. Devices are never
    // removed, so a key stays unique.
    device.info.nDeviceKey = static_cast<uint32_t>(m_vecDevices.size() + 1);
    m_vecDevices.push_back(std::move(device));
    return m_vecDevices.back().info.nDeviceKey;
}

void CFakeUsbBackend::SetListResult(QD_USB_RESULT eResult)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_eListResult = eResult;
}

void CFakeUsbBackend::AddTransfer(uint32_t nDeviceKey, uint8_t nEndpoint, FAKE_USB_TRANSFER transfer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (FAKE_USB_DEVICE* pDevice = Find(nDeviceKey))
        pDevice->mapTransfers[nEndpoint].push_back(std::move(transfer));
}

int64_t CFakeUsbBackend::NowMs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nNowMs;
}

std::vector<FAKE_USB_EVENT> CFakeUsbBackend::Events(const std::string& strWhat) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<FAKE_USB_EVENT> vecEvents;
    std::copy_if(m_vecEvents.begin(), m_vecEvents.end(), std::back_inserter(vecEvents),
                 [&](const FAKE_USB_EVENT& event) { return strWhat.empty() || event.strWhat == strWhat; });
    return vecEvents;
}

int CFakeUsbBackend::OpenHandles() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nOpenHandles;
}

void CFakeUsbBackend::HoldSleepAt(int64_t nAtMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nHoldAtMs = nAtMs;
    m_bHeld = false;
}

bool CFakeUsbBackend::WaitUntilHeld(int64_t nWaitMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Waits in real time, because the virtual clock may stand still. The predicate also catches a
    // hold reached before this call.
    return m_cvHold.wait_for(lock, std::chrono::milliseconds(nWaitMs), [this] { return m_bHeld; });
}

void CFakeUsbBackend::ReleaseHold()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A negative time both ends the held sleeper's wait and disarms the hold for later sleeps.
    m_nHoldAtMs = -1;
    m_bHeld = false;
    m_cvHold.notify_all();
}

bool CFakeUsbBackend::WaitUntilTransferHeld(int64_t nWaitMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cvHold.wait_for(lock, std::chrono::milliseconds(nWaitMs), [this] { return m_nTransfersHeld > 0; });
}

void CFakeUsbBackend::ReleaseTransfers()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_nTransferRelease;
    m_cvHold.notify_all();
}

std::vector<uint8_t> CFakeUsbBackend::StringDescriptor(const std::u16string& strText)
{
    // The first byte is the descriptor's whole length, so 11 units give 24. It fits one byte up to
    // 126 units (254).
    std::vector<uint8_t> vecDescriptor {static_cast<uint8_t>(2 + 2 * strText.size()), FAKE_DESCRIPTOR_TYPE_STRING};
    for (char16_t unit : strText)
    {
        // USB strings are UTF-16 little-endian, so 'K' (0x004B) becomes 4B 00.
        vecDescriptor.push_back(static_cast<uint8_t>(unit & 0xFF));
        vecDescriptor.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return vecDescriptor;
}

QD_USB_RESULT CFakeUsbBackend::ListDevices(std::vector<QD_USB_DEVICE_INFO>& vecDevices)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Record("list");
    // Emptied before the result check, so a failed listing leaves no old entries.
    vecDevices.clear();
    if (m_eListResult != QD_USB_OK)
        return m_eListResult;
    for (const FAKE_USB_DEVICE& device : m_vecDevices)
        vecDevices.push_back(device.info);
    return QD_USB_OK;
}

QD_USB_RESULT CFakeUsbBackend::OpenDevice(const QD_USB_DEVICE_INFO& device, std::unique_ptr<IQDUsbDeviceHandle>& pHandle)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    pHandle.reset();
    Record("open", device.nDeviceKey);
    const FAKE_USB_DEVICE* pDevice = Find(device.nDeviceKey);
    if (pDevice == nullptr)
        return QD_USB_ERROR_NO_DEVICE;
    if (pDevice->eOpenResult != QD_USB_OK)
        return pDevice->eOpenResult;
    // The handle keeps the key, not a pointer, because m_vecDevices may reallocate when a device
    // is added.
    pHandle = std::make_unique<CHandle>(*this, device.nDeviceKey);
    ++m_nOpenHandles;
    return QD_USB_OK;
}

int64_t CFakeUsbBackend::GetSeconds()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Whole seconds, rounded down: 1999 ms reads as 1.
    return m_nNowMs / 1000;
}

// The hold is tested against the time a sleep starts, not when it ends. With a hold at 1000, a 200
// ms sleep begun at 900 passes and moves the clock to 1100; the next sleep is held.
void CFakeUsbBackend::Sleep(uint32_t nMilliseconds)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // One thread is held; the others sleep on meanwhile.
    if (m_nHoldAtMs >= 0 && m_nNowMs >= m_nHoldAtMs && !m_bHeld)
    {
        m_bHeld = true;
        m_cvHold.notify_all();
        m_cvHold.wait(lock, [this] { return m_nHoldAtMs < 0; });
    }
    // Added only after the hold, so a held sleep has not yet moved the clock. No real time is
    // spent.
    m_nNowMs += nMilliseconds;
}

void CFakeUsbBackend::HoldTransfer(std::unique_lock<std::mutex>& lock)
{
    // Remembering the count makes only a later release matter. A transfer that sees 2 waits until
    // it changes; one begun after the release sees 3 and waits for the next.
    const uint64_t nRelease = m_nTransferRelease;
    ++m_nTransfersHeld;
    m_cvHold.notify_all();
    m_cvHold.wait(lock, [&] { return m_nTransferRelease != nRelease; });
    --m_nTransfersHeld;
}

FAKE_USB_DEVICE* CFakeUsbBackend::Find(uint32_t nDeviceKey)
{
    // The caller holds m_mutex, and the pointer is good only until AddDevice grows the vector.
    for (FAKE_USB_DEVICE& device : m_vecDevices)
    {
        if (device.info.nDeviceKey == nDeviceKey)
            return &device;
    }
    return nullptr;
}

void CFakeUsbBackend::Record(const char* szWhat, uint32_t nDeviceKey, uint32_t nArgument, uint32_t nLength,
                             uint32_t nTimeoutMs, std::vector<uint8_t> vecBytes)
{
    // Takes no lock itself: callers already hold m_mutex, which is not recursive. That keeps the
    // log in call order with matching clock times.
    FAKE_USB_EVENT event;
    event.strWhat = szWhat;
    event.nDeviceKey = nDeviceKey;
    event.nArgument = nArgument;
    event.nLength = nLength;
    event.nTimeoutMs = nTimeoutMs;
    event.nAtMs = m_nNowMs;
    event.vecBytes = std::move(vecBytes);
    m_vecEvents.push_back(std::move(event));
}
