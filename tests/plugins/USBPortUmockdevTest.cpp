// plugins tests
// The USB port through the real libusb backend against a printer of the maker that umockdev
// emulates (data/USBPortUmockdevTest.umockdev and .ioctl): listing, open with the exclusive claim,
// and one bulk write and read. The emulated device answers no control request, so its strings come
// from its sysfs attributes. Run under umockdev-run; alone the program skips itself.
//
// The device's descriptors, as the description's "descriptors" attribute holds them:
//   device:        12 01 0002 00 00 00 40 7E0D 310A 0001 01 02 03 01 (vendor 0d7e, product 0a31,
//                  iProduct 2, iSerialNumber 3)
//   configuration: 09 02 2000 01 01 00 C0 01
//   interface 0:   09 04 00 00 02 07 01 02 00 (printer class, two endpoints)
//   endpoints:     07 05 01 02 0002 00 (bulk OUT 1), 07 05 82 02 0002 00 (bulk IN 0x82), 512 bytes
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KVUSBPort.h"
#include "QDUsbLibusbBackend.h"
#include "support/UmockdevRun.h"

using namespace qdplatform;

namespace
{

constexpr uint8_t kIn = 0x82;
constexpr uint8_t kOut = 0x01;
constexpr uint32_t kPacket = 512;

TEST(USBPortUmockdevTest, TheBackendListsTheEmulatedDeviceWithItsDescriptorsAndStrings)
{
    std::vector<QD_USB_DEVICE_INFO> vecDevices;
    ASSERT_EQ(QD_USB_OK, CQDUsbLibusbBackend::Instance().ListDevices(vecDevices));
    ASSERT_EQ(1u, vecDevices.size());
    const QD_USB_DEVICE_INFO& device = vecDevices[0];
    EXPECT_EQ(KV_USB_MAKER_VENDOR_ID, device.nVendorId);
    EXPECT_EQ(0x0A31, device.nProductId);
    EXPECT_EQ(2, device.nProductIndex);
    EXPECT_EQ(3, device.nSerialNumberIndex);
    EXPECT_EQ(std::optional<std::string>("KAVRO ZK-W1"), device.strSystemProduct);
    EXPECT_EQ(std::optional<std::string>("ABC123"), device.strSystemSerial);
    ASSERT_EQ(1u, device.vecInterfaces.size());
    const QD_USB_INTERFACE& itf = device.vecInterfaces[0];
    EXPECT_EQ(0, itf.nNumber);
    EXPECT_EQ(7, itf.nClass);
    EXPECT_EQ(1, itf.nSubClass);
    ASSERT_EQ(2u, itf.vecEndpoints.size());
    EXPECT_EQ(kOut, itf.vecEndpoints[0].nAddress);
    EXPECT_EQ(kIn, itf.vecEndpoints[1].nAddress);
    EXPECT_EQ(QD_USB_TRANSFER_TYPE_BULK, itf.vecEndpoints[1].nAttributes);
    EXPECT_EQ(kPacket, itf.vecEndpoints[1].nMaxPacketSize);
}

TEST(USBPortUmockdevTest, ThePortListsOpensAndExchangesBytes)
{
    KVUSBPort port(CQDUsbLibusbBackend::Instance());
    const std::vector<KVUSB_LIST_ENTRY> vecList = port.CreateList();
    ASSERT_EQ(1u, vecList.size());
    EXPECT_EQ("KAVRO ZK-W1", vecList[0].strProduct);
    EXPECT_EQ("ABC123", vecList[0].strSerial);

    EXPECT_EQ(KV_USB_NO_MATCH, port.Open("KAVRO ZK-W1", "ABC124"));
    ASSERT_EQ(KV_USB_SUCCESS, port.Open("KAVRO ZK-W1", "ABC123"));
    const std::string strHello = "hello";
    uint32_t nLength = static_cast<uint32_t>(strHello.size());
    ASSERT_EQ(KV_USB_SUCCESS, port.WriteWithTimeout(reinterpret_cast<const uint8_t*>(strHello.data()), &nLength, 1000));
    EXPECT_EQ(strHello.size(), nLength);
    std::vector<uint8_t> vecBuffer(kPacket);
    nLength = kPacket;
    ASSERT_EQ(KV_USB_SUCCESS, port.ReadWithTimeout(vecBuffer.data(), &nLength, 1000));
    EXPECT_EQ("ready", std::string(vecBuffer.begin(), vecBuffer.begin() + nLength));
    EXPECT_EQ(KV_USB_SUCCESS, port.Close());
}

}  // namespace

int main(int argc, char** argv)
{
    return RunUnderUmockdev(argc, argv);
}
