// platform - stand-in layers
// CQDUsbLibusbDeviceHandle: claims, transfers and requests through libusb's synchronous calls.
#include "QDUsbLibusbDeviceHandle.h"

#include <libusb.h>

#include <algorithm>
#include <climits>

#include "QDUsbLibusbResult.h"

namespace qdplatform
{
namespace
{
// Removes nValue from vec; true when it was there.
bool Take(std::vector<uint8_t>& vec, uint8_t nValue)
{
    auto it = std::find(vec.begin(), vec.end(), nValue);
    if (it == vec.end())
        return false;
    vec.erase(it);
    return true;
}
}  // namespace

CQDUsbLibusbDeviceHandle::CQDUsbLibusbDeviceHandle(libusb_device_handle* pHandle) : m_pHandle(pHandle) {}

CQDUsbLibusbDeviceHandle::~CQDUsbLibusbDeviceHandle()
{
    while (!m_vecClaimed.empty())
        ReleaseInterface(m_vecClaimed.back());
    while (!m_vecDetached.empty())
        ReleaseInterface(m_vecDetached.back());
    libusb_close(m_pHandle);
}

QD_USB_RESULT CQDUsbLibusbDeviceHandle::ClaimInterface(uint8_t nInterface)
{
    // libusb's automatic detach is not used: it fails the claim wherever the system refuses the
    // detach request, also when no driver is bound. An error of the query is no failure of its own;
    // the claim tells.
    if (libusb_kernel_driver_active(m_pHandle, nInterface) == 1 &&
        libusb_detach_kernel_driver(m_pHandle, nInterface) == 0)
        m_vecDetached.push_back(nInterface);
    const int nResult = libusb_claim_interface(m_pHandle, nInterface);
    if (nResult == LIBUSB_SUCCESS)
        m_vecClaimed.push_back(nInterface);
    return QDUsbResultFromLibusb(nResult);
}

void CQDUsbLibusbDeviceHandle::ReleaseInterface(uint8_t nInterface)
{
    if (Take(m_vecClaimed, nInterface))
        libusb_release_interface(m_pHandle, nInterface);
    if (Take(m_vecDetached, nInterface))
        libusb_attach_kernel_driver(m_pHandle, nInterface);
}

QD_USB_RESULT CQDUsbLibusbDeviceHandle::BulkTransfer(uint8_t nEndpoint, uint8_t* pData, uint32_t nLength,
                                                     uint32_t& nTransferred, uint32_t nTimeoutMs)
{
    int nDone = 0;
    const int nResult = libusb_bulk_transfer(m_pHandle, nEndpoint, pData,
                                             static_cast<int>(std::min<uint32_t>(nLength, INT_MAX)), &nDone,
                                             nTimeoutMs);
    nTransferred = nDone > 0 ? static_cast<uint32_t>(nDone) : 0;
    return QDUsbResultFromLibusb(nResult);
}

QD_USB_RESULT CQDUsbLibusbDeviceHandle::ControlTransfer(uint8_t nRequestType, uint8_t nRequest, uint16_t nValue,
                                                        uint16_t nIndex, uint8_t* pData, uint16_t& nLength,
                                                        uint32_t nTimeoutMs)
{
    const int nResult =
        libusb_control_transfer(m_pHandle, nRequestType, nRequest, nValue, nIndex, pData, nLength, nTimeoutMs);
    nLength = nResult > 0 ? static_cast<uint16_t>(nResult) : 0;
    return QDUsbResultFromLibusb(nResult);
}

QD_USB_RESULT CQDUsbLibusbDeviceHandle::ClearHalt(uint8_t nEndpoint)
{
    return QDUsbResultFromLibusb(libusb_clear_halt(m_pHandle, nEndpoint));
}
}  // namespace qdplatform
