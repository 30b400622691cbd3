// platform - stand-in layers
// CQDUsbLibusbDeviceHandle: an open device over libusb-1.0.
#pragma once

#include <cstdint>
#include <vector>

#include "QDUsbDeviceHandle.h"

struct libusb_device_handle;

namespace qdplatform
{
// Owns a libusb device handle. Before claiming an interface it unbinds the kernel driver bound to
// it (a printer's usblp) only when libusb reports one, and binds it again when the interface is
// given back or the handle closed.
class CQDUsbLibusbDeviceHandle : public IQDUsbDeviceHandle
{
public:
    explicit CQDUsbLibusbDeviceHandle(libusb_device_handle* pHandle);
    ~CQDUsbLibusbDeviceHandle() override;
    CQDUsbLibusbDeviceHandle(const CQDUsbLibusbDeviceHandle&) = delete;
    CQDUsbLibusbDeviceHandle& operator=(const CQDUsbLibusbDeviceHandle&) = delete;

    QD_USB_RESULT ClaimInterface(uint8_t nInterface) override;
    void ReleaseInterface(uint8_t nInterface) override;
    QD_USB_RESULT BulkTransfer(uint8_t nEndpoint, uint8_t* pData, uint32_t nLength, uint32_t& nTransferred,
                               uint32_t nTimeoutMs) override;
    QD_USB_RESULT ControlTransfer(uint8_t nRequestType, uint8_t nRequest, uint16_t nValue, uint16_t nIndex,
                                  uint8_t* pData, uint16_t& nLength, uint32_t nTimeoutMs) override;
    QD_USB_RESULT ClearHalt(uint8_t nEndpoint) override;

private:
    libusb_device_handle* m_pHandle;
    std::vector<uint8_t> m_vecClaimed;
    // Interfaces whose kernel driver ClaimInterface unbound.
    std::vector<uint8_t> m_vecDetached;
};
}  // namespace qdplatform
