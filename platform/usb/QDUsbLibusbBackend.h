// platform - stand-in layers
// CQDUsbLibusbBackend: the machine's USB devices through libusb-1.0.
#pragma once

#include "QDUsbBackend.h"

struct libusb_context;
struct libusb_device;

namespace qdplatform
{
// The process's one libusb context, made on first use and ended with the process (or the unloading
// of the plug-in that holds it). Devices are named by bus number and address; the product and
// serial strings that the kernel read at enumeration come from the device's sysfs attributes, so
// that they are known without access to its device node. Without a context every call fails with
// the reason libusb gave.
class CQDUsbLibusbBackend : public IQDUsbBackend
{
public:
    static CQDUsbLibusbBackend& Instance();

    ~CQDUsbLibusbBackend() override;
    CQDUsbLibusbBackend(const CQDUsbLibusbBackend&) = delete;
    CQDUsbLibusbBackend& operator=(const CQDUsbLibusbBackend&) = delete;

    QD_USB_RESULT ListDevices(std::vector<QD_USB_DEVICE_INFO>& vecDevices) override;
    QD_USB_RESULT OpenDevice(const QD_USB_DEVICE_INFO& device, std::unique_ptr<IQDUsbDeviceHandle>& pHandle) override;
    int64_t GetSeconds() override;
    void Sleep(uint32_t nMilliseconds) override;

private:
    CQDUsbLibusbBackend();

    static uint32_t DeviceKey(libusb_device* pDevice);
    static QD_USB_DEVICE_INFO Describe(libusb_device* pDevice);

    libusb_context* m_pContext = nullptr;
    int m_nInitResult = 0;
};
}  // namespace qdplatform
