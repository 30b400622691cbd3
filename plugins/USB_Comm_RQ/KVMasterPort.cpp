// USB_Comm_RQ - USB I/O plug-in
// KVMasterPort: iterates the interfaces of one device listing.
#include "KVMasterPort.h"

#include <cstring>

using namespace qdplatform;

// Takes the device list once, here; GetService then walks this copy without asking the backend
// again. A null or different class name, or a failed listing, leaves the list empty.
KVMasterPort::KVMasterPort(IQDUsbBackend& backend, const char* szClassName)
{
    std::vector<QD_USB_DEVICE_INFO> vecDevices;
    if (szClassName == nullptr || std::strcmp(szClassName, KV_USB_INTERFACE_CLASS) != 0 ||
        backend.ListDevices(vecDevices) != QD_USB_OK)
        return;
    for (QD_USB_DEVICE_INFO& device : vecDevices)
        m_vecDevices.push_back(std::make_shared<const QD_USB_DEVICE_INFO>(std::move(device)));
}

KVMasterPort::~KVMasterPort() = default;

bool KVMasterPort::GetService(KVUSB_SERVICE& service)
{
    // Loops rather than tests once, so devices without interfaces are passed over: with 2, 0 and 1
    // interfaces, successive calls give device 0 twice, then device 2, then false.
    while (m_nDevice < m_vecDevices.size())
    {
        const std::shared_ptr<const QD_USB_DEVICE_INFO>& pDevice = m_vecDevices[m_nDevice];
        if (m_nInterface < pDevice->vecInterfaces.size())
        {
            service.pDevice = pDevice;
            service.nInterface = m_nInterface++;
            return true;
        }
        ++m_nDevice;
        m_nInterface = 0;
    }
    return false;
}
