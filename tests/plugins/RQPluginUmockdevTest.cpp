// plugins tests
// The built plug-in (plugins/USB_Comm_RQ.so) bound as the core library binds it, over the real
// libusb backend, against a printer of the maker that umockdev emulates
// (data/RQPluginUmockdevTest.umockdev and .ioctl: product 0b57, "KAVRO ZK-W1", serial "ABC", bulk
// OUT 1 and IN 0x82 of 512 bytes): listing, open, one write and read, close; unloading and the
// process's end close what is open. Run under umockdev-run; alone the program skips itself.
#include <dirent.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "VLPort/USBPluginBinding.h"
#include "support/UmockdevRun.h"

using vlq::CUSBPluginBinding;

namespace
{

constexpr size_t kMaxName = 1023;
constexpr uint32_t kPacket = 512;
const std::string kPrinter = "KAVRO ZK-W1:ABC";

// The descriptors the process has open.
size_t OpenFiles()
{
    size_t nFiles = 0;
    DIR* pDir = opendir("/proc/self/fd");
    if (pDir == nullptr)
        return 0;
    while (readdir(pDir) != nullptr)
        ++nFiles;
    closedir(pDir);
    return nFiles;
}

TEST(RQPluginUmockdevTest, TheBoundPluginListsOpensAndExchangesBytesWithThePrinter)
{
    ASSERT_TRUE(CUSBPluginBinding::Bind()) << CUSBPluginBinding::GetPluginFolder();
    std::vector<std::string> vecNames;
    ASSERT_TRUE(CUSBPluginBinding::ListDevices(vecNames, kMaxName));
    EXPECT_EQ(std::vector<std::string> {kPrinter}, vecNames);

    const uint32_t nHandle = CUSBPluginBinding::Open(kPrinter);
    ASSERT_EQ(1u, nHandle);
    EXPECT_EQ(0u, CUSBPluginBinding::Open(kPrinter)) << "open already";
    const std::string strPing = "ping";
    uint32_t nCount = 0;
    ASSERT_TRUE(CUSBPluginBinding::Write(nHandle, reinterpret_cast<const unsigned char*>(strPing.data()),
                                         static_cast<uint32_t>(strPing.size()), nCount, 1000));
    EXPECT_EQ(strPing.size(), nCount);
    std::vector<unsigned char> vecBuffer(kPacket);
    ASSERT_TRUE(CUSBPluginBinding::Read(nHandle, vecBuffer.data(), kPacket, nCount, 1000));
    EXPECT_EQ("pong", std::string(vecBuffer.begin(), vecBuffer.begin() + nCount));
    EXPECT_TRUE(CUSBPluginBinding::Close(nHandle));
    EXPECT_FALSE(CUSBPluginBinding::Close(nHandle));
    CUSBPluginBinding::Unbind();
}

TEST(RQPluginUmockdevTest, UnloadingClosesWhatIsOpen)
{
    const size_t nBefore = OpenFiles();
    ASSERT_TRUE(CUSBPluginBinding::Bind());
    ASSERT_NE(0u, CUSBPluginBinding::Open(kPrinter));
    EXPECT_GT(OpenFiles(), nBefore);
    CUSBPluginBinding::Unbind();
    EXPECT_EQ(nBefore, OpenFiles()) << "the device and the USB library's own descriptors are closed";
}

TEST(RQPluginUmockdevTest, AProcessThatEndsWithTheDeviceOpenClosesItCleanly)
{
    EXPECT_EXIT(
        {
            if (!CUSBPluginBinding::Bind() || CUSBPluginBinding::Open(kPrinter) == 0)
                std::_Exit(2);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace

int main(int argc, char** argv)
{
    return RunUnderUmockdev(argc, argv);
}
