// plugins tests
// FakeUsbPrinter: the maker's printers as the USB tests attach them to the fake backend.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "KVUSBPort.h"
#include "support/FakeUsbBackend.h"

constexpr uint8_t FAKE_PRINTER_OUT = 0x01; // bulk endpoint addresses
constexpr uint8_t FAKE_PRINTER_IN = 0x82;
constexpr uint16_t FAKE_PRINTER_PACKET = 512;
constexpr uint8_t FAKE_PRINTER_PRODUCT_INDEX = 2;
constexpr uint8_t FAKE_PRINTER_SERIAL_INDEX = 3;

// A printer-class interface with an interrupt endpoint (never a pipe) and the bulk pipes asked for.
qdplatform::QD_USB_INTERFACE FakePrinterInterface(uint8_t nNumber, bool bIn = true, bool bOut = true,
                                                  uint16_t nPacket = FAKE_PRINTER_PACKET);
// A device with one printer interface; no serial-number string when strSerial is none.
FAKE_USB_DEVICE FakePrinter(const std::u16string& strProduct, const std::optional<std::u16string>& strSerial,
                            uint16_t nVendor = KV_USB_MAKER_VENDOR_ID);
