// platform - stand-in layers
// QDUsbTypes: the results and the cached descriptors that the USB access layer hands out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qdplatform
{
// The outcome of a USB operation, independent of the library underneath.
enum QD_USB_RESULT
{
    QD_USB_OK = 0,
    QD_USB_ERROR_IO,            // the transfer or request failed on the bus
    QD_USB_ERROR_INVALID_PARAM, // an argument the library refused
    QD_USB_ERROR_ACCESS,        // no permission on the device node
    QD_USB_ERROR_NO_DEVICE,     // the device is gone (unplugged) or was never there
    QD_USB_ERROR_NOT_FOUND,     // no such interface or endpoint
    QD_USB_ERROR_BUSY,          // the interface is claimed by another client (a driver, another process)
    QD_USB_ERROR_TIMEOUT,       // the time-out ran out; the bytes moved until then are reported
    QD_USB_ERROR_OVERFLOW,      // the device sent more than the buffer holds
    QD_USB_ERROR_PIPE,          // the endpoint stalled or the request is not supported
    QD_USB_ERROR_INTERRUPTED,
    QD_USB_ERROR_NO_MEMORY,
    QD_USB_ERROR_NOT_SUPPORTED,
    QD_USB_ERROR_OTHER
};

// Bits of the endpoint fields, as the descriptors carry them.
constexpr uint8_t QD_USB_ENDPOINT_DIRECTION_IN = 0x80; // bEndpointAddress bit 7
constexpr uint8_t QD_USB_TRANSFER_TYPE_MASK = 0x03;    // bmAttributes bits 0-1
constexpr uint8_t QD_USB_TRANSFER_TYPE_BULK = 0x02;

// One endpoint descriptor of an interface.
struct QD_USB_ENDPOINT
{
    uint8_t nAddress = 0;    // bEndpointAddress
    uint8_t nAttributes = 0; // bmAttributes
    uint16_t nMaxPacketSize = 0;
};

// One interface of the active configuration, in its alternate setting 0.
struct QD_USB_INTERFACE
{
    uint8_t nNumber = 0; // bInterfaceNumber
    uint8_t nClass = 0;
    uint8_t nSubClass = 0;
    std::vector<QD_USB_ENDPOINT> vecEndpoints;
};

// One attached device as enumerated: what the system keeps of its descriptors, read without
// opening the device.
struct QD_USB_DEVICE_INFO
{
    uint32_t nDeviceKey = 0; // names the device to the backend that listed it
    uint16_t nVendorId = 0;
    uint16_t nProductId = 0;
    uint8_t nProductIndex = 0;      // iProduct
    uint8_t nSerialNumberIndex = 0; // iSerialNumber
    std::vector<QD_USB_INTERFACE> vecInterfaces;
    // The system's own copies of the product and serial-number strings (UTF-8), read at enumeration
    // without access to the device node; absent when the system has none.
    std::optional<std::string> strSystemProduct;
    std::optional<std::string> strSystemSerial;
};
}  // namespace qdplatform
