// USB_Comm_RQ - USB I/O plug-in
// KVMasterPort: the USB interfaces of the attached devices, one after the other.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "QDUsbBackend.h"

// The services of the class the port iterates: one per interface of each device.
constexpr const char* KV_USB_INTERFACE_CLASS = "IOUSBInterface";

// One interface of one attached device.
struct KVUSB_SERVICE
{
    std::shared_ptr<const qdplatform::QD_USB_DEVICE_INFO> pDevice;
    size_t nInterface = 0; // index into pDevice->vecInterfaces

    const qdplatform::QD_USB_INTERFACE& Interface() const { return pDevice->vecInterfaces[nInterface]; }
};

// Lists the devices once, at construction, and hands out every device-interface pair of that
// listing in order, devices of any vendor included. A class other than KV_USB_INTERFACE_CLASS, or
// a listing that failed, has no services.
class KVMasterPort
{
public:
    KVMasterPort(qdplatform::IQDUsbBackend& backend, const char* szClassName);
    virtual ~KVMasterPort();
    KVMasterPort(const KVMasterPort&) = delete;
    KVMasterPort& operator=(const KVMasterPort&) = delete;

    // The next service; false when there are no more.
    virtual bool GetService(KVUSB_SERVICE& service);

private:
    std::vector<std::shared_ptr<const qdplatform::QD_USB_DEVICE_INFO>> m_vecDevices;
    size_t m_nDevice = 0;
    size_t m_nInterface = 0;
};
