// fuzz - fuzz targets
// USB descriptors: devices made from the input on the USB tests' fake backend (vendor, string
// indexes, interfaces and endpoints, raw string descriptors as the device sends them, the system's
// copies of the strings, how open, control requests and claims go), then listed by the port and
// opened by names from the input or from the listing, with a few reads and a write. Every handle
// the port opened must be closed again.
//
// Input, byte by byte (missing bytes read as 0): a device count; per device a flags byte, iProduct,
// iSerialNumber, an interface count, per interface its number, an endpoint count and per endpoint
// address, attributes and a two-byte packet size; a string count and per string its index, a length
// and its raw bytes; the system's product and serial (each a length and bytes). Then the names to
// open (each a length and bytes), a read count and per read a result byte, a length and the bytes
// the device sends, and the capacity of the buffer (two bytes).
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzBytes.h"
#include "KVUSBPort.h"
#include "support/FakeUsbBackend.h"

using namespace qdplatform;

namespace
{

constexpr size_t kMaxDevices = 4;
constexpr size_t kMaxInterfaces = 4;
constexpr size_t kMaxEndpoints = 5;
constexpr size_t kMaxStrings = 4;
constexpr size_t kMaxReads = 4;

// Device flags.
constexpr uint8_t kMakerVendor = 0x01;
constexpr uint8_t kOpenFails = 0x02;
constexpr uint8_t kControlFails = 0x04;
constexpr uint8_t kSystemProduct = 0x08;
constexpr uint8_t kSystemSerial = 0x10;
constexpr uint8_t kClaimShift = 5; // bits 5-6: claim OK, busy, bus error, no device
constexpr uint8_t kOpenListed = 0x80; // of the first device: open the first listed names

const QD_USB_RESULT kClaimResults[] = {QD_USB_OK, QD_USB_ERROR_BUSY, QD_USB_ERROR_IO, QD_USB_ERROR_NO_DEVICE};
const QD_USB_RESULT kTransferResults[] = {QD_USB_OK, QD_USB_ERROR_TIMEOUT, QD_USB_ERROR_IO, QD_USB_ERROR_PIPE};

FAKE_USB_DEVICE ReadDevice(SFuzzBytes& reader, uint8_t& nFlags)
{
    FAKE_USB_DEVICE device;
    nFlags = reader.Byte();
    device.info.nVendorId = (nFlags & kMakerVendor) ? KV_USB_MAKER_VENDOR_ID : 0x04B8;
    device.info.nProductId = 0x0A31;
    device.info.nProductIndex = reader.Byte();
    device.info.nSerialNumberIndex = reader.Byte();
    device.eOpenResult = (nFlags & kOpenFails) ? QD_USB_ERROR_ACCESS : QD_USB_OK;
    device.eControlResult = (nFlags & kControlFails) ? QD_USB_ERROR_IO : QD_USB_OK;
    device.eClaimResult = kClaimResults[(nFlags >> kClaimShift) & 3];
    const size_t nInterfaces = reader.Byte() % (kMaxInterfaces + 1);
    for (size_t i = 0; i < nInterfaces; ++i)
    {
        QD_USB_INTERFACE itf;
        itf.nNumber = reader.Byte();
        const size_t nEndpoints = reader.Byte() % (kMaxEndpoints + 1);
        for (size_t k = 0; k < nEndpoints; ++k)
        {
            QD_USB_ENDPOINT endpoint;
            endpoint.nAddress = reader.Byte();
            endpoint.nAttributes = reader.Byte();
            endpoint.nMaxPacketSize = reader.Word();
            itf.vecEndpoints.push_back(endpoint);
        }
        device.info.vecInterfaces.push_back(itf);
    }
    const size_t nStrings = reader.Byte() % (kMaxStrings + 1);
    for (size_t i = 0; i < nStrings; ++i)
    {
        const uint8_t nIndex = reader.Byte();
        device.mapStrings[nIndex] = reader.Bytes();
    }
    const std::string strProduct = reader.Text();
    const std::string strSerial = reader.Text();
    if (nFlags & kSystemProduct)
        device.info.strSystemProduct = strProduct;
    if (nFlags & kSystemSerial)
        device.info.strSystemSerial = strSerial;
    return device;
}

void Exchange(SFuzzBytes& reader, CFakeUsbBackend& backend, const std::vector<FAKE_USB_DEVICE>& vecDevices,
              KVUSBPort& port)
{
    const uint32_t nDevice = backend.Events("claim").back().nDeviceKey;
    const size_t nReads = reader.Byte() % (kMaxReads + 1);
    for (size_t i = 0; i < nReads; ++i)
    {
        const QD_USB_RESULT eResult = kTransferResults[reader.Byte() & 3];
        const std::vector<uint8_t> vecBytes = reader.Bytes();
        // Every IN endpoint of the device gets the same script: the port reads one of them.
        for (const QD_USB_INTERFACE& itf : vecDevices[nDevice - 1].info.vecInterfaces)
        {
            for (const QD_USB_ENDPOINT& endpoint : itf.vecEndpoints)
            {
                if (endpoint.nAddress & QD_USB_ENDPOINT_DIRECTION_IN)
                    backend.AddTransfer(nDevice, endpoint.nAddress, {eResult, vecBytes, -1});
            }
        }
        std::vector<uint8_t> vecBuffer(reader.Word() % 2048);
        uint32_t nLength = static_cast<uint32_t>(vecBuffer.size());
        port.ReadWithTimeout(vecBuffer.empty() ? nullptr : vecBuffer.data(), &nLength, 100);
        if (nLength > vecBuffer.size())
            std::abort();
    }
    uint8_t bytes[] = {1, 2, 3};
    uint32_t nLength = sizeof bytes;
    port.Write(bytes, &nLength);
    if (nLength > sizeof bytes)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    SFuzzBytes reader {pData, nSize};
    CFakeUsbBackend backend;
    std::vector<FAKE_USB_DEVICE> vecDevices;
    const size_t nDevices = reader.Byte() % (kMaxDevices + 1);
    uint8_t nFirstFlags = 0;
    for (size_t i = 0; i < nDevices; ++i)
    {
        uint8_t nFlags = 0;
        vecDevices.push_back(ReadDevice(reader, nFlags));
        backend.AddDevice(vecDevices.back());
        if (i == 0)
            nFirstFlags = nFlags;
    }
    std::string strProduct = reader.Text();
    std::string strSerial = reader.Text();
    {
        KVUSBPort lister(backend);
        const std::vector<KVUSB_LIST_ENTRY> vecList = lister.CreateList();
        if ((nFirstFlags & kOpenListed) && !vecList.empty())
        {
            strProduct = vecList.front().strProduct;
            strSerial = vecList.front().strSerial;
        }
    }
    if (backend.OpenHandles() != 0)
        std::abort();
    {
        KVUSBPort port(backend);
        if (port.Open(strProduct.c_str(), strSerial.c_str()) == KV_USB_SUCCESS)
            Exchange(reader, backend, vecDevices, port);
    }
    if (backend.OpenHandles() != 0)
        std::abort();
    return 0;
}
