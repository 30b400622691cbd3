// platform - stand-in layers
// IQDUsbDeviceHandle: one open USB device; closed when the handle is destroyed.
#pragma once

#include <cstdint>

#include "QDUsbTypes.h"

namespace qdplatform
{
// An open device: claims interfaces and moves bytes over its endpoints and its control pipe. A
// time-out of 0 ms waits until the transfer completes or fails. Not safe for concurrent use.
class IQDUsbDeviceHandle
{
public:
    virtual ~IQDUsbDeviceHandle() = default;

    // Claims the interface for this client alone; first unbinds a kernel driver bound to it.
    // QD_USB_ERROR_BUSY while another client holds it.
    virtual QD_USB_RESULT ClaimInterface(uint8_t nInterface) = 0;
    // Gives the interface back, and to the kernel driver that ClaimInterface unbound.
    virtual void ReleaseInterface(uint8_t nInterface) = 0;

    // One bulk transfer on the endpoint (direction by bit 7 of its address). nTransferred receives
    // the bytes moved, also on a time-out.
    virtual QD_USB_RESULT BulkTransfer(uint8_t nEndpoint, uint8_t* pData, uint32_t nLength,
                                       uint32_t& nTransferred, uint32_t nTimeoutMs) = 0;
    // One request on the default control pipe; nLength gives the bytes of the data stage and
    // receives the bytes transferred.
    virtual QD_USB_RESULT ControlTransfer(uint8_t nRequestType, uint8_t nRequest, uint16_t nValue,
                                          uint16_t nIndex, uint8_t* pData, uint16_t& nLength,
                                          uint32_t nTimeoutMs) = 0;
    // Clears the halt (stall) of the endpoint.
    virtual QD_USB_RESULT ClearHalt(uint8_t nEndpoint) = 0;
};
}  // namespace qdplatform
