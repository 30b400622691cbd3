// plugins tests
// The USB port through the real libusb backend on this machine, which has no device of the maker:
// an empty list and clear failures.
#include <vector>

#include <gtest/gtest.h>

#include "KVUSBPort.h"
#include "QDUsbLibusbBackend.h"

using namespace qdplatform;

namespace
{

class LibusbBackendTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QD_USB_OK, m_Backend.ListDevices(m_vecDevices));
        for (const QD_USB_DEVICE_INFO& device : m_vecDevices)
        {
            if (device.nVendorId == KV_USB_MAKER_VENDOR_ID)
                GTEST_SKIP() << "a device of the maker is attached";
        }
    }

    CQDUsbLibusbBackend& m_Backend = CQDUsbLibusbBackend::Instance();
    std::vector<QD_USB_DEVICE_INFO> m_vecDevices;
};

TEST_F(LibusbBackendTest, WithoutADeviceOfTheMakerTheListIsEmptyAndOpenFails)
{
    KVUSBPort port(m_Backend);
    EXPECT_TRUE(port.CreateList().empty());
    EXPECT_EQ(KV_USB_NO_MATCH, port.Open("KAVRO ZK-W1", "ABC"));
    uint8_t buffer[8];
    uint32_t nLength = sizeof buffer;
    EXPECT_EQ(KV_USB_READ_FAILED, port.Read(buffer, &nLength));
}

TEST_F(LibusbBackendTest, ADeviceThatIsNotAttachedCannotBeOpened)
{
    QD_USB_DEVICE_INFO absent;
    absent.nDeviceKey = 0xFFFF; // bus 255, address 255
    std::unique_ptr<IQDUsbDeviceHandle> pHandle;
    EXPECT_EQ(QD_USB_ERROR_NO_DEVICE, m_Backend.OpenDevice(absent, pHandle));
    EXPECT_EQ(nullptr, pHandle);
}

}  // namespace
