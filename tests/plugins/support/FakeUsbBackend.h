// plugins tests
// CFakeUsbBackend: scripted USB devices on a virtual clock, for the USB port and the plug-in.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "QDUsbBackend.h"

// One scripted transfer. IN: the bytes the device sends (more than the buffer holds gives
// QD_USB_ERROR_OVERFLOW, as libusb does). OUT: nAccepted bytes are taken (all when negative). A held
// transfer, once begun, waits for ReleaseTransfers.
struct FAKE_USB_TRANSFER
{
    qdplatform::QD_USB_RESULT eResult = qdplatform::QD_USB_OK;
    std::vector<uint8_t> vecBytes;
    int64_t nAccepted = -1;
    bool bHold = false;
};

// One device: what it is listed with, what it answers, and how its claims and transfers go. An
// endpoint without scripted transfers accepts every write and answers every read with a quiet
// time-out.
struct FAKE_USB_DEVICE
{
    qdplatform::QD_USB_DEVICE_INFO info; // nDeviceKey is given by AddDevice
    std::map<uint8_t, std::vector<uint8_t>> mapStrings; // raw string descriptors; others stall
    qdplatform::QD_USB_RESULT eOpenResult = qdplatform::QD_USB_OK;
    qdplatform::QD_USB_RESULT eControlResult = qdplatform::QD_USB_OK; // every control request fails so
    qdplatform::QD_USB_RESULT eClaimResult = qdplatform::QD_USB_OK;   // claims fail so until ...
    int64_t nClaimFailsUntilMs = INT64_MAX;                           // ... the clock reaches this
    std::map<uint8_t, std::deque<FAKE_USB_TRANSFER>> mapTransfers;    // by endpoint address
};

// What the code under test did, at which virtual time.
struct FAKE_USB_EVENT
{
    std::string strWhat; // "list", "open", "claim", "release", "close", "bulk", "control", "clear-halt"
    uint32_t nDeviceKey = 0;
    uint32_t nArgument = 0; // interface number, endpoint address, or control wValue
    uint32_t nLength = 0;   // bytes asked for
    uint32_t nTimeoutMs = 0;
    int64_t nAtMs = 0;
    std::vector<uint8_t> vecBytes; // the bytes of a write
};

// The clock starts at 0 and moves only when the code under test sleeps. One hold can stop the
// thread that starts a sleep at or after a given time, and one held transfer the thread that makes
// it, so that a test can act while they wait.
class CFakeUsbBackend : public qdplatform::IQDUsbBackend
{
public:
    CFakeUsbBackend();
    ~CFakeUsbBackend() override;
    CFakeUsbBackend(const CFakeUsbBackend&) = delete;
    CFakeUsbBackend& operator=(const CFakeUsbBackend&) = delete;

    // Attaches a device (listed in the order added); its key.
    uint32_t AddDevice(FAKE_USB_DEVICE device);
    // Every listing fails so while not QD_USB_OK.
    void SetListResult(qdplatform::QD_USB_RESULT eResult);
    // Appends a transfer to the script of one endpoint of an attached device.
    void AddTransfer(uint32_t nDeviceKey, uint8_t nEndpoint, FAKE_USB_TRANSFER transfer);

    int64_t NowMs() const;
    std::vector<FAKE_USB_EVENT> Events(const std::string& strWhat = std::string()) const;
    // Open device handles.
    int OpenHandles() const;

    // The next sleep that starts at nAtMs or later waits for ReleaseHold before it passes; the sleeps
    // of other threads meanwhile pass.
    void HoldSleepAt(int64_t nAtMs);
    // True once a sleeping thread is held (false after nWaitMs of real time: a failed test).
    bool WaitUntilHeld(int64_t nWaitMs = 60000);
    void ReleaseHold();
    // True once a held transfer waits (false after nWaitMs of real time: a failed test).
    bool WaitUntilTransferHeld(int64_t nWaitMs = 60000);
    // Lets the held transfers that wait go on.
    void ReleaseTransfers();

    // A string descriptor of the UTF-16 units.
    static std::vector<uint8_t> StringDescriptor(const std::u16string& strText);

    qdplatform::QD_USB_RESULT ListDevices(std::vector<qdplatform::QD_USB_DEVICE_INFO>& vecDevices) override;
    qdplatform::QD_USB_RESULT OpenDevice(const qdplatform::QD_USB_DEVICE_INFO& device,
                                         std::unique_ptr<qdplatform::IQDUsbDeviceHandle>& pHandle) override;
    int64_t GetSeconds() override;
    void Sleep(uint32_t nMilliseconds) override;

private:
    class CHandle;
    friend class CHandle;

    // Under m_mutex.
    FAKE_USB_DEVICE* Find(uint32_t nDeviceKey);
    // Waits, with m_mutex given up meanwhile, for the next ReleaseTransfers.
    void HoldTransfer(std::unique_lock<std::mutex>& lock);
    void Record(const char* szWhat, uint32_t nDeviceKey = 0, uint32_t nArgument = 0, uint32_t nLength = 0,
                uint32_t nTimeoutMs = 0, std::vector<uint8_t> vecBytes = {});

    mutable std::mutex m_mutex;
    std::condition_variable m_cvHold;
    std::vector<FAKE_USB_DEVICE> m_vecDevices;
    qdplatform::QD_USB_RESULT m_eListResult = qdplatform::QD_USB_OK;
    int64_t m_nNowMs = 0;
    std::vector<FAKE_USB_EVENT> m_vecEvents;
    int m_nOpenHandles = 0;
    int64_t m_nHoldAtMs = -1;
    bool m_bHeld = false;
    int m_nTransfersHeld = 0;
    uint64_t m_nTransferRelease = 0; // counts ReleaseTransfers
};
