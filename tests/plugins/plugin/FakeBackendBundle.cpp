// plugins tests
// The test copy of the USB plug-in, built as USB_Comm_RQ.so in test-plugins/fakebackend/: the
// plug-in's registry and five functions over the backend that the test program hands in through
// RQTestUseBackend once it has bound the plug-in. The program's own fake backend then holds the
// devices, and still shows what the plug-in did after it was unloaded. Until a backend is handed in,
// no device is attached.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "QDUsbBackend.h"
#include "RQBundle.h"

using namespace qdplatform;

namespace
{
class CHandedInBackend : public IQDUsbBackend
{
public:
    void Use(IQDUsbBackend* pBackend) { m_pBackend = pBackend; }

    QD_USB_RESULT ListDevices(std::vector<QD_USB_DEVICE_INFO>& vecDevices) override
    {
        vecDevices.clear();
        IQDUsbBackend* pBackend = m_pBackend;
        return pBackend != nullptr ? pBackend->ListDevices(vecDevices) : QD_USB_OK;
    }
    QD_USB_RESULT OpenDevice(const QD_USB_DEVICE_INFO& device, std::unique_ptr<IQDUsbDeviceHandle>& pHandle) override
    {
        pHandle.reset();
        IQDUsbBackend* pBackend = m_pBackend;
        return pBackend != nullptr ? pBackend->OpenDevice(device, pHandle) : QD_USB_ERROR_NO_DEVICE;
    }
    int64_t GetSeconds() override
    {
        IQDUsbBackend* pBackend = m_pBackend;
        return pBackend != nullptr ? pBackend->GetSeconds()
                                   : std::chrono::duration_cast<std::chrono::seconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count();
    }
    void Sleep(uint32_t nMilliseconds) override
    {
        IQDUsbBackend* pBackend = m_pBackend;
        if (pBackend != nullptr)
            pBackend->Sleep(nMilliseconds);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(nMilliseconds));
    }

private:
    std::atomic<IQDUsbBackend*> m_pBackend {nullptr};
};

CHandedInBackend& HandedInBackend()
{
    static CHandedInBackend s_backend;
    return s_backend;
}

__attribute__((constructor)) void LoadBundle()
{
    InitializeBundleOver(HandedInBackend());
    std::atexit(terminateBundle);
}
}  // namespace

// The backend of the plug-in's devices from now on; NULL for none. It must outlive the plug-in's use.
extern "C" void RQTestUseBackend(IQDUsbBackend* pBackend)
{
    HandedInBackend().Use(pBackend);
}
