// plugins tests
// FakeUsbPrinter: descriptors and strings of a fake printer.
#include "support/FakeUsbPrinter.h"

using namespace qdplatform;

namespace
{
constexpr uint8_t FAKE_PRINTER_CLASS = 7;
constexpr uint8_t FAKE_PRINTER_SUBCLASS = 1;
// Bit 7 of a USB endpoint address marks the IN direction, so 0x83 is endpoint 3 towards the host.
// It must differ from the two bulk addresses in the header.
constexpr uint8_t FAKE_INTERRUPT_IN = 0x83;
constexpr uint8_t FAKE_INTERRUPT_ATTRIBUTES = 0x03;
constexpr uint16_t FAKE_PRINTER_PRODUCT_ID = 0x0A31;
}  // namespace

QD_USB_INTERFACE FakePrinterInterface(uint8_t nNumber, bool bIn, bool bOut, uint16_t nPacket)
{
    QD_USB_INTERFACE itf;
    itf.nNumber = nNumber;
    itf.nClass = FAKE_PRINTER_CLASS;
    itf.nSubClass = FAKE_PRINTER_SUBCLASS;
    // The interrupt endpoint leads the list whatever the flags say, so a reader has to pick its
    // pipes by transfer type and not by position. With both flags false it is the only endpoint.
    itf.vecEndpoints.push_back({FAKE_INTERRUPT_IN, FAKE_INTERRUPT_ATTRIBUTES, 8});
    if (bOut)
        itf.vecEndpoints.push_back({FAKE_PRINTER_OUT, QD_USB_TRANSFER_TYPE_BULK, nPacket});
    if (bIn)
        itf.vecEndpoints.push_back({FAKE_PRINTER_IN, QD_USB_TRANSFER_TYPE_BULK, nPacket});
    return itf;
}

FAKE_USB_DEVICE FakePrinter(const std::u16string& strProduct, const std::optional<std::u16string>& strSerial,
                            uint16_t nVendor)
{
    FAKE_USB_DEVICE device;
    device.info.nVendorId = nVendor;
    device.info.nProductId = FAKE_PRINTER_PRODUCT_ID;
    device.info.nProductIndex = FAKE_PRINTER_PRODUCT_INDEX;
    // In USB descriptors a string index of 0 means that there is no such string, which agrees with
    // the map getting no serial entry below.
    device.info.nSerialNumberIndex = strSerial ? FAKE_PRINTER_SERIAL_INDEX : 0;
    device.info.vecInterfaces = {FakePrinterInterface(0)};
    device.mapStrings[FAKE_PRINTER_PRODUCT_INDEX] = CFakeUsbBackend::StringDescriptor(strProduct);
    if (strSerial)
        device.mapStrings[FAKE_PRINTER_SERIAL_INDEX] = CFakeUsbBackend::StringDescriptor(*strSerial);
    return device;
}
