// plugins tests
// The USB plug-in as the core library binds it (vlq::CUSBPluginBinding): the built plug-in exports
// its five functions and nothing else; its test copy (test-plugins/fakebackend/USB_Comm_RQ.so, the
// plug-in over this program's fake backend) lists, opens, moves bytes and closes, refuses bad
// arguments and malformed names, fails a call on a busy handle at once while other calls go on,
// and closes what is open when it is unloaded.
#include <dlfcn.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "RQInterface.h"
#include "VLPort/USBPluginBinding.h"
#include "support/FakeUsbBackend.h"
#include "support/FakeUsbPrinter.h"

using namespace qdplatform;
using vlq::CUSBPluginBinding;

namespace
{

// Drives the USB plug-in through the static functions of the binding, which keep one plug-in bound
// for the whole process. The fixture binds the test copy, hands it a fake backend through an extra
// exported function, and unbinds it after the test, so handles start from one in each test. Tests
// script devices and transfers on the fake, call the binding, then compare the results with the
// events the fake recorded. The threaded tests stop one call inside the fake, make other calls
// meanwhile, and release it before joining the thread.
constexpr size_t kMaxName = 1023;
const std::string kTestCopyFolder = QD_TEST_BINARY_DIR "/test-plugins/fakebackend";

std::vector<uint8_t> Bytes(const std::string& str)
{
    return std::vector<uint8_t>(str.begin(), str.end());
}

// The result of ListDevices is dropped here; a test that must tell a failed listing from an empty
// one calls the binding itself.
std::vector<std::string> List()
{
    std::vector<std::string> vecNames;
    CUSBPluginBinding::ListDevices(vecNames, kMaxName);
    return vecNames;
}

// A partial write counts as failure: true needs both a successful call and a count equal to the
// whole text. The count is compared after the call has filled it, which && guarantees.
bool Write(uint32_t nHandle, const std::string& str, uint32_t nTimeoutMs = 1000)
{
    uint32_t nWritten = 0;
    return CUSBPluginBinding::Write(nHandle, reinterpret_cast<const unsigned char*>(str.data()),
                                    static_cast<uint32_t>(str.size()), nWritten, nTimeoutMs) &&
           nWritten == str.size();
}

// The bytes of one read of up to a packet; none when it failed.
std::optional<std::string> Read(uint32_t nHandle, uint32_t nTimeoutMs = 1000)
{
    unsigned char buffer[FAKE_PRINTER_PACKET];
    uint32_t nRead = 0;
    // Failure becomes nullopt, while a successful read of nothing becomes an empty string; the
    // tests rely on telling the two apart.
    if (!CUSBPluginBinding::Read(nHandle, buffer, sizeof buffer, nRead, nTimeoutMs))
        return std::nullopt;
    return std::string(buffer, buffer + nRead);
}

// The built plug-in, where the core library looks for it by default.
TEST(RQPluginBuildTest, TheBuiltPluginExportsTheFiveFunctionsOnly)
{
    // An empty folder selects the default place of the plug-in.
    CUSBPluginBinding::SetPluginFolder(std::string());
    ASSERT_TRUE(CUSBPluginBinding::Bind()) << CUSBPluginBinding::GetPluginFolder();
    // No device of the maker is attached here.
    std::vector<std::string> vecNames;
    EXPECT_FALSE(CUSBPluginBinding::ListDevices(vecNames, kMaxName));
    // RTLD_NOLOAD yields a handle only for a library that is already loaded, so this also proves
    // that Bind loaded the file at this path.
    void* pLibrary = dlopen((CUSBPluginBinding::GetPluginFolder() + "/" RQ_PLUGIN_FILE_NAME).c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(nullptr, pLibrary);
    for (const char* szName : {RQ_NAME_CREATE_PRINTER_LIST, RQ_NAME_OPEN, RQ_NAME_READ, RQ_NAME_WRITE, RQ_NAME_CLOSE})
        EXPECT_NE(nullptr, dlsym(pLibrary, szName)) << szName;
    // The first two names must stay internal to the library, and the backend hook belongs to the
    // test copy alone.
    for (const char* szName : {"initializeBundle", "terminateBundle", "RQTestUseBackend"})
        EXPECT_EQ(nullptr, dlsym(pLibrary, szName)) << szName;
    // dlopen added a reference even with RTLD_NOLOAD; unless it is given back, Unbind could not
    // unload the library.
    dlclose(pLibrary);
    CUSBPluginBinding::Unbind();
}

// The test copy bound, over this fixture's fake backend.
class RQPluginTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CUSBPluginBinding::SetPluginFolder(kTestCopyFolder);
        BindTestCopy();
    }

    // Unbinding comes while m_backend still exists, because unloading closes open devices through
    // it. The folder then returns to the default for whatever test runs next.
    void TearDown() override
    {
        CUSBPluginBinding::Unbind();
        CUSBPluginBinding::SetPluginFolder(std::string());
    }

    // Also called by a test that has unbound the plug-in: a newly loaded copy needs the backend
    // installed again and its function addresses looked up again.
    void BindTestCopy()
    {
        ASSERT_TRUE(CUSBPluginBinding::Bind());
        // This is the same loaded copy the binding uses, so the backend set below also serves the
        // calls made through the binding.
        void* pLibrary = dlopen((kTestCopyFolder + "/" RQ_PLUGIN_FILE_NAME).c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(nullptr, pLibrary);
        using UseBackendFn = void (*)(IQDUsbBackend*);
        const auto pfnUseBackend = reinterpret_cast<UseBackendFn>(dlsym(pLibrary, "RQTestUseBackend"));
        // The raw functions take what the binding's signatures cannot pass, such as a NULL count
        // or a NULL name.
        m_pfnRead = reinterpret_cast<RQReadFn>(dlsym(pLibrary, RQ_NAME_READ));
        m_pfnWrite = reinterpret_cast<RQWriteFn>(dlsym(pLibrary, RQ_NAME_WRITE));
        m_pfnOpen = reinterpret_cast<RQOpenFn>(dlsym(pLibrary, RQ_NAME_OPEN));
        // The binding keeps the plug-in loaded.
        dlclose(pLibrary);
        ASSERT_NE(nullptr, pfnUseBackend);
        pfnUseBackend(&m_backend);
    }

    CFakeUsbBackend m_backend;
    RQReadFn m_pfnRead = nullptr;
    RQWriteFn m_pfnWrite = nullptr;
    RQOpenFn m_pfnOpen = nullptr;
};

// "RQ-K7100" is left out because it lacks "Wi-Fi", and a printer without a serial number is listed
// with "0" in its place. The handle count at the end shows that listing leaves no device open.
TEST_F(RQPluginTest, ListsTheAcceptedProductsAsProductColonSerial)
{
    std::vector<std::string> vecNames;
    EXPECT_FALSE(CUSBPluginBinding::ListDevices(vecNames, kMaxName)) << "no device: no list";

    m_backend.AddDevice(FakePrinter(u"KAVRO ZK-W1", u"ABC"));
    m_backend.AddDevice(FakePrinter(u"RQ-K7100", u"S1"));
    m_backend.AddDevice(FakePrinter(u"KAVRO ZK-W1", std::nullopt));
    m_backend.AddDevice(FakePrinter(u"RQ-K7100 Wi-Fi", u"S2"));
    EXPECT_EQ((std::vector<std::string> {"KAVRO ZK-W1:ABC", "KAVRO ZK-W1:0", "RQ-K7100 Wi-Fi:S2"}), List());
    EXPECT_EQ(0, m_backend.OpenHandles());
}

// A refused open uses up no handle: after the second open of "ABC" fails, the next device still
// gets 2. Closing handle 1 does not free its number either, so opening "ABC" again gives 3.
TEST_F(RQPluginTest, OpensEachDeviceOnceUnderHandlesCountingFromOne)
{
    m_backend.AddDevice(FakePrinter(u"KAVRO ZK-W1", u"ABC"));
    m_backend.AddDevice(FakePrinter(u"KAVRO ZK-W1", std::nullopt));

    EXPECT_EQ(1u, CUSBPluginBinding::Open("KAVRO ZK-W1:ABC"));
    EXPECT_EQ(0u, CUSBPluginBinding::Open("KAVRO ZK-W1:ABC")) << "open already";
    EXPECT_EQ(2u, CUSBPluginBinding::Open("KAVRO ZK-W1:0"));
    EXPECT_EQ(0u, CUSBPluginBinding::Open("KAVRO ZK-W1:XYZ")) << "no such device";
    EXPECT_EQ(2, m_backend.OpenHandles());
    EXPECT_TRUE(CUSBPluginBinding::Close(1));
    EXPECT_FALSE(CUSBPluginBinding::Close(1)) << "closed already";
    EXPECT_FALSE(CUSBPluginBinding::Close(99)) << "never issued";
    EXPECT_FALSE(CUSBPluginBinding::Close(0));
    EXPECT_EQ(3u, CUSBPluginBinding::Open("KAVRO ZK-W1:ABC")) << "handles are not reused";
    EXPECT_EQ(2, m_backend.OpenHandles());
}

// A name needs one colon with text on both sides. The empty event list shows that the name is
// checked before the backend is asked for anything, even for a device list.
TEST_F(RQPluginTest, MalformedNamesAreRefusedWithoutTouchingADevice)
{
    m_backend.AddDevice(FakePrinter(u"KAVRO ZK-W1", u"ABC"));
    for (const char* szName : {"KAVRO ZK-W1:ABC:69", "KAVRO ZK-W1", "KAVRO ZK-W1:", ":ABC", ":", ""})
    {
        SCOPED_TRACE(szName);
        EXPECT_EQ(0u, CUSBPluginBinding::Open(szName));
    }
    EXPECT_EQ(0u, m_pfnOpen(nullptr));
    EXPECT_TRUE(m_backend.Events().empty());
}

TEST_F(RQPluginTest, TransfersMoveBytesWithTheirTimeOutsAndBadArgumentsFailAtOnce)
{
    const uint32_t nDevice = m_backend.AddDevice(FakePrinter(u"KAVRO ZK-W1", u"ABC"));
    const uint32_t nHandle = CUSBPluginBinding::Open("KAVRO ZK-W1:ABC");
    ASSERT_EQ(1u, nHandle);

    EXPECT_TRUE(Write(nHandle, "hello", 250));
    EXPECT_EQ(Bytes("hello"), m_backend.Events("bulk").back().vecBytes);
    EXPECT_EQ(250u, m_backend.Events("bulk").back().nTimeoutMs);
    // One read is scripted, so the first Read below takes "ready" and the second finds nothing
    // waiting.
    m_backend.AddTransfer(nDevice, FAKE_PRINTER_IN, {QD_USB_OK, Bytes("ready")});
    EXPECT_EQ(std::optional<std::string>("ready"), Read(nHandle, 0)) << "0: no time-out";
    EXPECT_EQ(0u, m_backend.Events("bulk").back().nTimeoutMs);
    EXPECT_EQ(std::optional<std::string>(""), Read(nHandle)) << "a quiet time-out reads nothing";

    const size_t nTransfers = m_backend.Events("bulk").size();
    struct Row
    {
        const char* szName;
        uint32_t nHandle;
        bool bBuffer;
        uint32_t nSize;
        bool bCount;
    };
    // Each row spoils a single argument and leaves the others valid, so a refusal can be put down
    // to that argument. Handle 7 was never issued.
    const Row rows[] = {
        {"handle 0", 0, true, 8, true},
        {"unknown handle", 7, true, 8, true},
        {"NULL buffer", nHandle, false, 8, true},
        {"size 0", nHandle, true, 0, true},
        {"NULL count", nHandle, true, 8, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.szName);
        uint8_t buffer[8] = {};
        // 77 is a marker: a refused call must set the count to 0 when it gets one, and with a NULL
        // count the variable keeps 77.
        uint32_t nCount = 77;
        uint32_t* pnCount = row.bCount ? &nCount : nullptr;
        EXPECT_FALSE(m_pfnRead(row.nHandle, row.bBuffer ? buffer : nullptr, row.nSize, pnCount, 100));
        EXPECT_EQ(row.bCount ? 0u : 77u, nCount);
        nCount = 77;
        EXPECT_FALSE(m_pfnWrite(row.nHandle, row.bBuffer ? buffer : nullptr, row.nSize, pnCount, 100));
        EXPECT_EQ(row.bCount ? 0u : 77u, nCount);
    }
    EXPECT_EQ(nTransfers, m_backend.Events("bulk").size());

    // A failed transfer breaks the port until it is opened again.
    m_backend.AddTransfer(nDevice, FAKE_PRINTER_IN, {QD_USB_ERROR_IO, {}});
    EXPECT_EQ(std::nullopt, Read(nHandle));
    EXPECT_FALSE(Write(nHandle, "again"));
    // One more transfer, not two: the failed read reached the backend, while the write after it
    // was refused by the broken port.
    EXPECT_EQ(nTransfers + 1, m_backend.Events("bulk").size());
    EXPECT_TRUE(CUSBPluginBinding::Close(nHandle));
    const uint32_t nAgain = CUSBPluginBinding::Open("KAVRO ZK-W1:ABC");
    EXPECT_EQ(2u, nAgain);
    EXPECT_TRUE(Write(nAgain, "again"));
}

TEST_F(RQPluginTest, ACallOnABusyHandleFailsAtOnceWhileListingAndOtherHandlesGoOn)
{
    const uint32_t nDevice = m_backend.AddDevice(FakePrinter(u"KAVRO ZK-W1", u"A"));
    m_backend.AddDevice(FakePrinter(u"RQ-K7100 Wi-Fi", u"B"));
    const uint32_t nBusy = CUSBPluginBinding::Open("KAVRO ZK-W1:A");
    const uint32_t nOther = CUSBPluginBinding::Open("RQ-K7100 Wi-Fi:B");
    ASSERT_EQ(1u, nBusy);
    ASSERT_EQ(2u, nOther);
    // The held transfer keeps the reader inside the backend until ReleaseTransfers, so the handle
    // stays busy for as long as the checks need.
    FAKE_USB_TRANSFER held {QD_USB_OK, Bytes("late")};
    held.bHold = true;
    m_backend.AddTransfer(nDevice, FAKE_PRINTER_IN, held);

    std::optional<std::string> strLate;
    std::thread reader([&] { strLate = Read(nBusy, 0); });
    // Waiting here makes sure the read is under way; otherwise the calls below could reach the
    // handle first.
    const bool bHeld = m_backend.WaitUntilTransferHeld();
    // A plain if instead of an ASSERT: returning while the thread is still joinable would end the
    // program in std::terminate.
    if (bHeld)
    {
        // A call that waited for the read would never return: the read waits for this thread.
        EXPECT_EQ(std::nullopt, Read(nBusy));
        EXPECT_FALSE(Write(nBusy, "x"));
        EXPECT_FALSE(CUSBPluginBinding::Close(nBusy));
        EXPECT_EQ(0u, CUSBPluginBinding::Open("KAVRO ZK-W1:A"));

        EXPECT_EQ((std::vector<std::string> {"KAVRO ZK-W1:A", "RQ-K7100 Wi-Fi:B"}), List());
        EXPECT_TRUE(Write(nOther, "ping"));
        EXPECT_EQ(std::optional<std::string>(""), Read(nOther));
    }
    // The release has to come before the join, since the reader cannot finish while its transfer
    // is held.
    m_backend.ReleaseTransfers();
    reader.join();
    ASSERT_TRUE(bHeld);
    // strLate is written by the reader thread, so it is read only after the join.
    EXPECT_EQ(std::optional<std::string>("late"), strLate);
    EXPECT_TRUE(CUSBPluginBinding::Close(nBusy));
    EXPECT_TRUE(CUSBPluginBinding::Close(nOther));
}

TEST_F(RQPluginTest, ASecondOpenOfADeviceBeingOpenedFailsAtOnce)
{
    // Another client holds the interface for three seconds: the first open retries meanwhile.
    FAKE_USB_DEVICE held = FakePrinter(u"KAVRO ZK-W1", u"A");
    held.eClaimResult = QD_USB_ERROR_BUSY;
    held.nClaimFailsUntilMs = 3000;
    m_backend.AddDevice(held);
    m_backend.AddDevice(FakePrinter(u"KAVRO ZK-W1", u"B"));
    // Stops the opener in its first wait between claims, at virtual time 0, with the device found
    // but not yet claimed.
    m_backend.HoldSleepAt(0);

    uint32_t nFirst = 0;
    std::thread opener([&] { nFirst = CUSBPluginBinding::Open("KAVRO ZK-W1:A"); });
    const bool bHeld = m_backend.WaitUntilHeld();
    if (bHeld)
    {
        const size_t nOpens = m_backend.Events("open").size();
        EXPECT_EQ(0u, CUSBPluginBinding::Open("KAVRO ZK-W1:A"));
        EXPECT_EQ(nOpens, m_backend.Events("open").size()) << "the second open touched no device";
        // Handles are given out when an open succeeds: "B" finishes first and gets 1, and the open
        // of "A" that began earlier gets 2.
        EXPECT_EQ(1u, CUSBPluginBinding::Open("KAVRO ZK-W1:B"));
    }
    m_backend.ReleaseHold();
    opener.join();
    ASSERT_TRUE(bHeld);
    EXPECT_EQ(2u, nFirst);
    // The clock is the fake's virtual one; reaching 3000 shows that the first open kept retrying
    // until the claim could succeed.
    EXPECT_GE(m_backend.NowMs(), 3000);
}

TEST_F(RQPluginTest, UnloadingClosesWhatIsOpen)
{
    m_backend.AddDevice(FakePrinter(u"KAVRO ZK-W1", u"A"));
    m_backend.AddDevice(FakePrinter(u"KAVRO ZK-W1", u"B"));
    ASSERT_EQ(1u, CUSBPluginBinding::Open("KAVRO ZK-W1:A"));
    ASSERT_EQ(2u, CUSBPluginBinding::Open("KAVRO ZK-W1:B"));
    ASSERT_EQ(2, m_backend.OpenHandles());

    CUSBPluginBinding::Unbind();
    EXPECT_EQ(0, m_backend.OpenHandles());
    // Both interfaces were released as well, not just the device handles closed.
    EXPECT_EQ(2u, m_backend.Events("release").size());

    // Loaded again, the plug-in starts from an empty registry.
    BindTestCopy();
    EXPECT_EQ(1u, CUSBPluginBinding::Open("KAVRO ZK-W1:A"));
}

}  // namespace
