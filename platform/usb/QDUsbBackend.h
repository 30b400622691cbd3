// platform - stand-in layers
// IQDUsbBackend: the USB devices of the machine, and the clock that the USB code waits on.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "QDUsbDeviceHandle.h"
#include "QDUsbTypes.h"

namespace qdplatform
{
// Lists the attached devices with their descriptors and opens one of them. The waits of the code
// above it go through GetSeconds and Sleep, so that a test can run them in virtual time. Safe to
// call from several threads.
class IQDUsbBackend
{
public:
    virtual ~IQDUsbBackend() = default;

    // Replaces vecDevices with the devices attached now, in the system's order.
    virtual QD_USB_RESULT ListDevices(std::vector<QD_USB_DEVICE_INFO>& vecDevices) = 0;
    // Opens a device of the last listings; QD_USB_ERROR_NO_DEVICE when it is no longer attached.
    virtual QD_USB_RESULT OpenDevice(const QD_USB_DEVICE_INFO& device,
                                     std::unique_ptr<IQDUsbDeviceHandle>& pHandle) = 0;

    // A monotonic clock in whole seconds.
    virtual int64_t GetSeconds() = 0;
    // Pauses the calling thread.
    virtual void Sleep(uint32_t nMilliseconds) = 0;
};
}  // namespace qdplatform
