// plugins tests
// The USB port over the fake backend: search and matching, exclusive open with its retries in
// virtual time, listing, string descriptors and the bulk pipes with their time-out rule.
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/FakeUsbBackend.h"
#include "support/FakeUsbPrinter.h"
#include "KVUSBPort.h"

using namespace qdplatform;

namespace
{

// Tests the USB port against a fake backend that records what is done to its devices and runs on a
// virtual clock, so retries lasting many seconds take no real time. Opening goes from listing the
// devices through matching vendor, product and serial to claiming an interface with both bulk
// pipes, and the tests follow that path in the recorded events. The transfer tests start from a
// port that is already open, script the next result of a pipe, and check the returned code, the
// length and the number of transfers. A port that broke has to be closed and opened before it
// moves bytes again.
constexpr uint8_t kOut = FAKE_PRINTER_OUT;
constexpr uint8_t kIn = FAKE_PRINTER_IN;
constexpr uint16_t kPacket = FAKE_PRINTER_PACKET;
constexpr uint8_t kSerialIndex = FAKE_PRINTER_SERIAL_INDEX;
// A vendor ID other than the maker's, for devices the port has to leave alone.
constexpr uint16_t kOtherVendor = 0x04B8;

// Keeps the recorded order, so the difference of two neighbours is the virtual time between two
// attempts.
std::vector<int64_t> Times(const std::vector<FAKE_USB_EVENT>& vecEvents)
{
    std::vector<int64_t> vecTimes;
    for (const FAKE_USB_EVENT& event : vecEvents)
        vecTimes.push_back(event.nAtMs);
    return vecTimes;
}

// Looks through events of every kind, so even reading a string from the device counts as touching
// it.
bool Touched(const CFakeUsbBackend& backend, uint32_t nDeviceKey)
{
    for (const FAKE_USB_EVENT& event : backend.Events())
    {
        if (event.nDeviceKey == nDeviceKey)
            return true;
    }
    return false;
}

// The values 3 and -5 act like the default of six seconds, 10 is used as it is, and 0 sets no
// limit. The upper bounds leave room for the last step between two claims: six seconds of retrying
// may end anywhere from 6000 to 8000.
TEST(USBPortTest, ArbitrationTimeoutDecidesHowLongAHeldInterfaceIsRetried)
{
    // The arbitration time-out shows in how long a held interface is retried.
    struct Row
    {
        const char* szName;
        // Without a value the setter is not called, which tests the port's own default.
        std::optional<long> nArbitration;
        bool bAvoidRetry;
        QD_USB_RESULT eClaim;
        // Claims fail until the virtual clock reaches this time; INT64_MAX stands for a holder
        // that does not let go.
        int64_t nClaimFailsUntilMs;
        int nExpected;
        int64_t nMinMs;
        int64_t nMaxMs;
    };
    // A busy interface ends in kIOReturnExclusiveAccess, whereas a claim that fails for another
    // reason ends in KV_USB_NO_MATCH, because that device is passed over and no other matches.
    // With retries avoided both bounds are 0: the open must return without any wait.
    const Row rows[] = {
        {"default: six seconds", std::nullopt, false, QD_USB_ERROR_BUSY, INT64_MAX, kIOReturnExclusiveAccess, 6000, 8000},
        {"3 gives 6", 3L, false, QD_USB_ERROR_BUSY, INT64_MAX, kIOReturnExclusiveAccess, 6000, 8000},
        {"-5 gives 6", -5L, false, QD_USB_ERROR_BUSY, INT64_MAX, kIOReturnExclusiveAccess, 6000, 8000},
        {"10 stays", 10L, false, QD_USB_ERROR_BUSY, INT64_MAX, kIOReturnExclusiveAccess, 10000, 12000},
        {"0 retries until the holder lets go", 0L, false, QD_USB_ERROR_BUSY, 20000, KV_USB_SUCCESS, 20000, 22000},
        {"retry avoided", std::nullopt, true, QD_USB_ERROR_BUSY, INT64_MAX, kIOReturnExclusiveAccess, 0, 0},
        // Another failure of the claim: retried for three seconds and more than two attempts; the
        // search then goes on and finds nothing else.
        {"other failure", std::nullopt, false, QD_USB_ERROR_IO, INT64_MAX, KV_USB_NO_MATCH, 3000, 6000},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.szName);
        CFakeUsbBackend backend;
        FAKE_USB_DEVICE device = FakePrinter(u"KAVRO ZK-W1", u"ABC");
        device.eClaimResult = row.eClaim;
        device.nClaimFailsUntilMs = row.nClaimFailsUntilMs;
        backend.AddDevice(device);
        KVUSBPort port(backend);
        if (row.nArbitration)
        {
            EXPECT_EQ(KV_USB_SUCCESS, port.SetArbitrationTimeout(*row.nArbitration));
        }
        if (row.bAvoidRetry)
            port.AvoidExclusiveOpenRetry();

        // The open runs on this thread; its waits only move the virtual clock forward, which the
        // next two checks read.
        EXPECT_EQ(row.nExpected, port.Open("KAVRO ZK-W1", "ABC"));
        EXPECT_GE(backend.NowMs(), row.nMinMs);
        EXPECT_LE(backend.NowMs(), row.nMaxMs);
        const std::vector<int64_t> vecClaims = Times(backend.Events("claim"));
        ASSERT_FALSE(vecClaims.empty());
        for (size_t i = 1; i < vecClaims.size(); ++i)
        {
            // Successive claims lie one to two seconds apart, so the port neither hammers a held
            // interface nor notices its release much too late.
            EXPECT_GE(vecClaims[i] - vecClaims[i - 1], 1000) << "claim " << i;
            EXPECT_LE(vecClaims[i] - vecClaims[i - 1], 2000) << "claim " << i;
        }
        // Here the elapsed time alone is not enough: the rule also asks for more than two
        // attempts.
        if (row.eClaim == QD_USB_ERROR_IO)
        {
            EXPECT_GT(vecClaims.size(), 2u);
        }
        // A device that was found is not searched for again.
        EXPECT_EQ(1u, backend.Events("list").size());
        // A failed open must leave no handle behind; a successful one holds exactly one.
        EXPECT_EQ(row.nExpected == KV_USB_SUCCESS ? 1 : 0, backend.OpenHandles());
    }
}

// The device on the bus is a "KAVRO ZK-W2", so the search for "KAVRO ZK-W1" fails each time and
// has to run to its limit. For 3, with one-second gaps, the searches fall at 0, 1, 2, 3 and 4
// seconds: at 3 the limit is reached but not yet passed, which makes five.
TEST(USBPortTest, SearchIOObjectTimeoutDecidesHowLongAnAbsentDeviceIsSearched)
{
    struct Row
    {
        const char* szName;
        std::optional<long> nSeconds;
        size_t nSearches;
    };
    const Row rows[] = {
        {"default: twice", std::nullopt, 2},
        {"negative: twice", -3L, 2},
        {"3: until more than three seconds have passed", 3L, 5},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.szName);
        CFakeUsbBackend backend;
        backend.AddDevice(FakePrinter(u"KAVRO ZK-W2", u"ABC"));
        KVUSBPort port(backend);
        if (row.nSeconds)
            port.SetSearchIOObjectTimeout(*row.nSeconds);
        EXPECT_EQ(KV_USB_NO_MATCH, port.Open("KAVRO ZK-W1", "ABC"));
        const std::vector<int64_t> vecSearches = Times(backend.Events("list"));
        EXPECT_EQ(row.nSearches, vecSearches.size());
        for (size_t i = 1; i < vecSearches.size(); ++i)
        {
            // A gap of zero would mean searching again without waiting.
            EXPECT_GT(vecSearches[i] - vecSearches[i - 1], 0);
            EXPECT_LE(vecSearches[i] - vecSearches[i - 1], 1000);
        }
        EXPECT_EQ(0, backend.OpenHandles());
    }
}

// The opener is stopped at a known virtual time, so the cancel always meets a retry in progress
// and the delay until the return can be measured exactly.
TEST(USBPortTest, CancelExclusiveOpenFromAnotherThreadEndsTheRetriesWithinOneStep)
{
    CFakeUsbBackend backend;
    FAKE_USB_DEVICE device = FakePrinter(u"KAVRO ZK-W1", u"ABC");
    device.eClaimResult = QD_USB_ERROR_BUSY;
    backend.AddDevice(device);
    KVUSBPort port(backend);
    // 2500 ms lies well inside the six seconds of retrying, so the open cannot have ended by
    // itself.
    backend.HoldSleepAt(2500);

    int nResult = 0;
    int64_t nReturnedAtMs = 0;
    std::thread opener([&] {
        nResult = port.Open("KAVRO ZK-W1", "ABC");
        nReturnedAtMs = backend.NowMs();
    });
    ASSERT_TRUE(backend.WaitUntilHeld());
    // The opener is held in its wait, so the clock stands still while the time is taken.
    const int64_t nCancelledAtMs = backend.NowMs();
    // Cancelling before the release means that the opener finds the request as soon as it wakes.
    port.CancelExclusiveOpen();
    backend.ReleaseHold();
    // The join also makes nResult and nReturnedAtMs, which the other thread wrote, ready to read
    // here.
    opener.join();

    EXPECT_EQ(KV_USB_ABORTED, nResult);
    // Claims are one to two seconds apart, so a return within 50 ms shows that the cancel is
    // noticed during the wait, not just at the next claim.
    EXPECT_LE(nReturnedAtMs - nCancelledAtMs, 50);
    EXPECT_EQ(0, backend.OpenHandles());
    // The abort stays set until the next open, which starts afresh.
    EXPECT_EQ(kIOReturnExclusiveAccess, port.Open("KAVRO ZK-W1", "ABC"));
}

// Devices of one bus for the matching rows: another vendor's first, then the maker's.
struct SBus
{
    // The order of adding matters because the first match wins. The other vendor's device comes
    // first with the same names as the maker's "ABC", so a port that ignored the vendor would take
    // it.
    SBus()
    {
        nOtherVendor = backend.AddDevice(FakePrinter(u"KAVRO ZK-W1", u"ABC", kOtherVendor));
        FAKE_USB_DEVICE twoInterfaces = FakePrinter(u"KAVRO ZK-W1", u"XYZ");
        // Interface 0 lacks the OUT pipe and interface 1 has both, so a port that stopped at the
        // first interface could not write.
        twoInterfaces.info.vecInterfaces = {FakePrinterInterface(0, true, false), FakePrinterInterface(1)};
        nTwoInterfaces = backend.AddDevice(twoInterfaces);
        nAbc = backend.AddDevice(FakePrinter(u"KAVRO ZK-W1", u"ABC"));
        nNoSerial = backend.AddDevice(FakePrinter(u"KAVRO ZK-W2", std::nullopt));
    }

    // The backend is declared before the keys that the constructor fills from it.
    CFakeUsbBackend backend;
    uint32_t nOtherVendor = 0;
    uint32_t nTwoInterfaces = 0;
    uint32_t nAbc = 0;
    uint32_t nNoSerial = 0;
};

// An empty or NULL serial accepts the first device of the product, and a device without a
// serial-number string goes by "0". Product names are compared with regard to case, and a NULL
// product matches nothing.
TEST(USBPortTest, OpenTakesTheFirstInterfaceWithMatchingNamesAndBothBulkPipes)
{
    struct Row
    {
        const char* szName;
        const char* szProduct;
        const char* szSerial;
        int nExpected;
        // A pointer to member, because the keys exist only after a row has built its own bus. A
        // null pointer marks a row whose open must fail.
        uint32_t SBus::*pnClaimedDevice;
        uint32_t nClaimedInterface;
    };
    const Row rows[] = {
        {"product and serial", "KAVRO ZK-W1", "ABC", KV_USB_SUCCESS, &SBus::nAbc, 0},
        // The first device's first interface has no OUT pipe: its second interface is taken.
        {"empty serial: the first of the product", "KAVRO ZK-W1", "", KV_USB_SUCCESS, &SBus::nTwoInterfaces, 1},
        {"no serial: the first of the product", "KAVRO ZK-W1", nullptr, KV_USB_SUCCESS, &SBus::nTwoInterfaces, 1},
        {"no serial-number string opens as 0", "KAVRO ZK-W2", "0", KV_USB_SUCCESS, &SBus::nNoSerial, 0},
        {"another serial", "KAVRO ZK-W2", "ABC", KV_USB_NO_MATCH, nullptr, 0},
        {"product differs in case", "kavro zk-w1", "ABC", KV_USB_NO_MATCH, nullptr, 0},
        {"absent product", "KAVRO ZK-W9", "", KV_USB_NO_MATCH, nullptr, 0},
        {"no product", nullptr, "ABC", KV_USB_NO_MATCH, nullptr, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.szName);
        // A new bus for each row keeps events and open handles of earlier rows out of the checks.
        SBus bus;
        {
            // The port lives in an inner block so that its destructor has run when the handles are
            // counted at the end.
            KVUSBPort port(bus.backend);
            EXPECT_EQ(row.nExpected, port.Open(row.szProduct, row.szSerial));
            // The names are kept as given even when the open fails. EXPECT_STREQ accepts NULL only
            // against NULL, so a NULL name must come back as NULL and not as an empty text.
            EXPECT_STREQ(row.szProduct, port.GetProductName());
            EXPECT_STREQ(row.szSerial, port.GetSerialNo());
            const std::vector<FAKE_USB_EVENT> vecClaims = bus.backend.Events("claim");
            if (row.pnClaimedDevice == nullptr)
            {
                EXPECT_EQ(0, bus.backend.OpenHandles());
                continue;
            }
            ASSERT_FALSE(vecClaims.empty());
            // The last claim counts: where interface 0 is tried first and given up, the claim that
            // the port keeps comes after it.
            EXPECT_EQ(bus.*row.pnClaimedDevice, vecClaims.back().nDeviceKey);
            EXPECT_EQ(row.nClaimedInterface, vecClaims.back().nArgument);
            EXPECT_EQ(1, bus.backend.OpenHandles());
            uint8_t bytes[] = {1, 2, 3};
            uint32_t nLength = sizeof bytes;
            EXPECT_EQ(KV_USB_SUCCESS, port.Write(bytes, &nLength));
            // The argument of a bulk event is the endpoint, so this shows that the write went to
            // the OUT pipe of the claimed interface.
            EXPECT_EQ(kOut, bus.backend.Events("bulk").back().nArgument);
        }
        // Another vendor's device is never opened, whatever its names; the port closes what it opened.
        EXPECT_FALSE(Touched(bus.backend, bus.nOtherVendor));
        EXPECT_EQ(0, bus.backend.OpenHandles());
    }
}

// Follows the steps on the device with two interfaces. Interface 0 is claimed, found unfit,
// released and closed before the device is opened once more for interface 1; a missing release or
// close would leave the first attempt holding the device.
TEST(USBPortTest, AnInterfaceWithoutAnOutPipeIsClosedAgain)
{
    SBus bus;
    KVUSBPort port(bus.backend);
    ASSERT_EQ(KV_USB_SUCCESS, port.Open("KAVRO ZK-W1", "XYZ"));
    std::vector<std::string> vecSteps;
    for (const FAKE_USB_EVENT& event : bus.backend.Events())
    {
        // Control requests are left out: they read the names, and their number has no bearing on
        // the order checked here.
        if (event.nDeviceKey == bus.nTwoInterfaces && event.strWhat != "control")
            vecSteps.push_back(event.strWhat + " " + std::to_string(event.nArgument));
    }
    const std::vector<std::string> vecExpected = {"open 0", "claim 0", "release 0", "close 0", "open 0", "claim 1"};
    EXPECT_EQ(vecExpected, vecSteps);
}

// Entries come in the order of the bus, one for each device even when it has two interfaces. A
// missing serial number is shown as "0", but a device whose serial string exists and cannot be
// read is left out, as "0" would be a false name for it.
TEST(USBPortTest, CreateListNamesEachDeviceOfTheVendorOnce)
{
    CFakeUsbBackend backend;
    backend.AddDevice(FakePrinter(u"KAVRO ZK-W1", u"ABC"));
    const uint32_t nOtherVendor = backend.AddDevice(FakePrinter(u"KAVRO ZK-W1", u"ABC", kOtherVendor));
    backend.AddDevice(FakePrinter(u"KAVRO ZK-W2", std::nullopt));
    FAKE_USB_DEVICE twoInterfaces = FakePrinter(u"RQ-K7100 Wi-Fi", u"S2");
    twoInterfaces.info.vecInterfaces = {FakePrinterInterface(0), FakePrinterInterface(1)};
    backend.AddDevice(twoInterfaces);
    // Without access to the device node: the system's copies of the strings.
    FAKE_USB_DEVICE noAccess = FakePrinter(u"unused", u"unused");
    // The device cannot be opened, so its own strings stay out of reach; "unused" in the list
    // would show that the system's copies were not taken.
    noAccess.eOpenResult = QD_USB_ERROR_ACCESS;
    noAccess.info.strSystemProduct = "KAVRO ZK-W3";
    noAccess.info.strSystemSerial = "SYS3";
    backend.AddDevice(noAccess);
    // A device that answers no control request.
    FAKE_USB_DEVICE noControl = FakePrinter(u"unused", u"unused");
    // This one opens but fails its control requests, and must fall back to the system's copies as
    // well.
    noControl.eControlResult = QD_USB_ERROR_IO;
    noControl.info.strSystemProduct = "KAVRO ZK-W4";
    noControl.info.strSystemSerial = "SYS4";
    backend.AddDevice(noControl);
    // A serial-number string that cannot be read anywhere, and a device without a product string.
    FAKE_USB_DEVICE unreadableSerial = FakePrinter(u"KAVRO ZK-W5", u"S5");
    // The descriptor still names a serial string that the device no longer returns, unlike a
    // printer created without a serial number.
    unreadableSerial.mapStrings.erase(kSerialIndex);
    backend.AddDevice(unreadableSerial);
    FAKE_USB_DEVICE noProduct = FakePrinter(u"KAVRO ZK-W6", u"S6");
    // Index 0 means in USB that the device has no such string, so there is no product to list.
    noProduct.info.nProductIndex = 0;
    backend.AddDevice(noProduct);
    // A device with no interface has no service.
    FAKE_USB_DEVICE noInterface = FakePrinter(u"KAVRO ZK-W7", u"S7");
    noInterface.info.vecInterfaces.clear();
    backend.AddDevice(noInterface);

    KVUSBPort port(backend);
    std::vector<std::string> vecNames;
    for (const KVUSB_LIST_ENTRY& entry : port.CreateList())
        vecNames.push_back(entry.strProduct + ":" + entry.strSerial);
    const std::vector<std::string> vecExpected = {"KAVRO ZK-W1:ABC", "KAVRO ZK-W2:0", "RQ-K7100 Wi-Fi:S2",
                                                  "KAVRO ZK-W3:SYS3", "KAVRO ZK-W4:SYS4"};
    EXPECT_EQ(vecExpected, vecNames);
    EXPECT_FALSE(Touched(backend, nOtherVendor));
    EXPECT_EQ(0, backend.OpenHandles());
    // Listing must not claim an interface, or it would fail or disturb another client that is
    // using the printer.
    EXPECT_TRUE(backend.Events("claim").empty());
    // Reading a string has a limit of ten seconds, so a device that stays silent cannot block the
    // listing for good.
    for (const FAKE_USB_EVENT& event : backend.Events("control"))
        EXPECT_EQ(10000u, event.nTimeoutMs);
}

// No devices and a failed enumeration look the same to the caller. With the device present but the
// enumeration failing, the list stays empty and the open reports KV_USB_NO_MATCH, not an error of
// its own.
TEST(USBPortTest, CreateListIsEmptyWithoutDevicesOrListing)
{
    CFakeUsbBackend backend;
    KVUSBPort port(backend);
    EXPECT_TRUE(port.CreateList().empty());
    backend.AddDevice(FakePrinter(u"KAVRO ZK-W1", u"ABC"));
    backend.SetListResult(QD_USB_ERROR_NO_MEMORY);
    EXPECT_TRUE(port.CreateList().empty());
    EXPECT_EQ(KV_USB_NO_MATCH, port.Open("KAVRO ZK-W1", "ABC"));
}

// A descriptor has two header bytes, the first being its length, then UTF-16 units. The smaller of
// that length and the received count decides, less the header and any half unit: with 7 bytes, (7
// - 2) / 2 gives two units, "AB". A bare header is an empty text, but less than a header is no
// text. An unpaired surrogate becomes U+FFFD, and a zero unit ends the text.
TEST(USBPortTest, StringDescriptorsDecodeToUtf8)
{
    struct Row
    {
        const char* szName;
        std::vector<uint8_t> vecBytes;
        size_t nReceived; // all bytes when 0
        std::optional<std::string> strExpected;
    };
    const std::vector<uint8_t> abcd = CFakeUsbBackend::StringDescriptor(u"ABCD");
    // The descriptor is taken by value, so changing its length byte leaves abcd intact for the
    // other rows.
    auto withLength = [](std::vector<uint8_t> vec, uint8_t nLength) {
        vec[0] = nLength;
        return vec;
    };
    const Row rows[] = {
        {"ASCII", abcd, 0, "ABCD"},
        {"bLength past the bytes received", abcd, 6, "AB"},
        {"odd bLength drops the half unit", withLength(abcd, 7), 0, "AB"},
        {"bLength shorter than the bytes", withLength(abcd, 4), 0, "A"},
        {"odd count received", abcd, 7, "AB"},
        {"header only", withLength(abcd, 2), 0, ""},
        {"bLength below the header", withLength(abcd, 1), 0, std::nullopt},
        {"one byte received", abcd, 1, std::nullopt},
        {"two and three bytes", CFakeUsbBackend::StringDescriptor(u"\u00e9\u65e5"), 0, "\xC3\xA9\xE6\x97\xA5"},
        {"surrogate pair", CFakeUsbBackend::StringDescriptor(u"\U0001F600"), 0, "\xF0\x9F\x98\x80"},
        {"high surrogate at the end", CFakeUsbBackend::StringDescriptor(std::u16string(1, 0xD83D)), 0,
         "\xEF\xBF\xBD"},
        {"high surrogate before a letter", CFakeUsbBackend::StringDescriptor(std::u16string {0xD83D, u'A'}), 0,
         "\xEF\xBF\xBD" "A"},
        {"low surrogate alone", CFakeUsbBackend::StringDescriptor(std::u16string {0xDE00, u'A'}), 0,
         "\xEF\xBF\xBD" "A"},
        {"pair cut by the length", withLength(CFakeUsbBackend::StringDescriptor(u"\U0001F600"), 4), 0,
         "\xEF\xBF\xBD"},
        {"ends at U+0000", CFakeUsbBackend::StringDescriptor(std::u16string {u'A', u'B', 0, u'C'}), 0, "AB"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.szName);
        // A count below the size of the data imitates a transfer that ended early, while the
        // length byte still promises the full text.
        const size_t nReceived = row.nReceived != 0 ? row.nReceived : row.vecBytes.size();
        EXPECT_EQ(row.strExpected, KVUSBPort::CreateUSBStringDescripterCFString(row.vecBytes.data(), nReceived));
    }
    EXPECT_EQ(std::nullopt, KVUSBPort::CreateUSBStringDescripterCFString(nullptr, 8));
}

// A port opened on a printer whose IN pipe has kPacket-byte packets.
struct SOpenedPort
{
    SOpenedPort()
    {
        nDevice = backend.AddDevice(FakePrinter(u"KAVRO ZK-W1", u"ABC"));
        // A constructor cannot use ASSERT macros, so the result is stored for the tests to check
        // before they go on.
        bOpened = port.Open("KAVRO ZK-W1", "ABC") == KV_USB_SUCCESS;
    }

    // Sets the result of the next transfer on one pipe. With nAccepted at -1 a successful write
    // takes all its bytes, as the row "write: all" shows with 5 of 5; another value is the number
    // taken before the result.
    void Script(uint8_t nEndpoint, QD_USB_RESULT eResult, std::vector<uint8_t> vecBytes = {}, int64_t nAccepted = -1)
    {
        backend.AddTransfer(nDevice, nEndpoint, {eResult, std::move(vecBytes), nAccepted});
    }

    size_t BulkCount() const { return backend.Events("bulk").size(); }

    CFakeUsbBackend backend;
    // Declared after the backend it refers to, so it is destroyed first and can still close its
    // device there.
    KVUSBPort port {backend};
    uint32_t nDevice = 0;
    bool bOpened = false;
};

// The base class opens the port while the fixture is being built, so each test gets its own
// backend and an open port. When that open failed, the ASSERT in SetUp keeps the test body from
// running.
class USBPortTransferTest : public testing::Test, protected SOpenedPort
{
protected:
    void SetUp() override { ASSERT_TRUE(bOpened); }
};

// A time-out is an ordinary end of a transfer: the caller learns from the length how much was
// moved, 3 of the bytes asked for or none. Other errors report length 0 and leave the port
// refusing transfers. A read that brings kPacket + 1 bytes for a request of kPacket counts as such
// an error.
TEST(USBPortTest, ATimeOutIsSuccessWithTheBytesMovedAndAnyOtherFailureBreaksThePort)
{
    struct Row
    {
        const char* szName;
        bool bRead;
        QD_USB_RESULT eResult;
        std::vector<uint8_t> vecBytes;
        int64_t nAccepted;
        int nExpected;
        uint32_t nExpectedLength;
        bool bBroken;
    };
    const Row rows[] = {
        {"read: quiet time-out", true, QD_USB_ERROR_TIMEOUT, {}, -1, KV_USB_SUCCESS, 0, false},
        {"read: time-out after bytes", true, QD_USB_ERROR_TIMEOUT, {1, 2, 3}, -1, KV_USB_SUCCESS, 3, false},
        {"read: bytes", true, QD_USB_OK, {1, 2, 3, 4}, -1, KV_USB_SUCCESS, 4, false},
        {"read: bus error", true, QD_USB_ERROR_IO, {}, -1, KV_USB_READ_FAILED, 0, true},
        {"read: stall", true, QD_USB_ERROR_PIPE, {}, -1, KV_USB_READ_FAILED, 0, true},
        {"read: unplugged", true, QD_USB_ERROR_NO_DEVICE, {}, -1, KV_USB_READ_FAILED, 0, true},
        {"read: more than a packet", true, QD_USB_OK, std::vector<uint8_t>(kPacket + 1, 7), -1, KV_USB_READ_FAILED, 0,
         true},
        {"write: quiet time-out", false, QD_USB_ERROR_TIMEOUT, {}, 0, KV_USB_SUCCESS, 0, false},
        {"write: time-out after bytes", false, QD_USB_ERROR_TIMEOUT, {}, 2, KV_USB_SUCCESS, 2, false},
        {"write: all", false, QD_USB_OK, {}, -1, KV_USB_SUCCESS, 5, false},
        {"write: bus error", false, QD_USB_ERROR_IO, {}, -1, KV_USB_WRITE_FAILED, 0, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.szName);
        // A port of its own for each row, since a row that breaks the port would otherwise make
        // the following ones fail.
        SOpenedPort opened;
        ASSERT_TRUE(opened.bOpened);
        uint8_t buffer[kPacket] = {1, 2, 3, 4, 5};
        // The length goes in as the size of the buffer or data and comes back as the bytes moved,
        // so it has to be set again before the next call.
        uint32_t nLength = row.bRead ? kPacket : 5;
        opened.Script(row.bRead ? kIn : kOut, row.eResult, row.vecBytes, row.nAccepted);
        const int nResult = row.bRead ? opened.port.ReadWithTimeout(buffer, &nLength, 200)
                                      : opened.port.WriteWithTimeout(buffer, &nLength, 200);
        EXPECT_EQ(row.nExpected, nResult);
        EXPECT_EQ(row.nExpectedLength, nLength);
        // The caller's limit must reach the backend unchanged.
        EXPECT_EQ(200u, opened.backend.Events("bulk").back().nTimeoutMs);

        // A broken port refuses both directions at once, without a transfer; a usable one reads on.
        const size_t nTransfers = opened.BulkCount();
        // For a broken port this transfer must stay unused; for a usable one it supplies the 9
        // checked below.
        opened.Script(kIn, QD_USB_OK, {9});
        nLength = kPacket;
        uint32_t nWriteLength = 1;
        if (row.bBroken)
        {
            EXPECT_EQ(KV_USB_READ_FAILED, opened.port.Read(buffer, &nLength));
            EXPECT_EQ(KV_USB_WRITE_FAILED, opened.port.Write(buffer, &nWriteLength));
            // The count is unchanged, so both refusals came from the port itself and not from
            // another failing transfer.
            EXPECT_EQ(nTransfers, opened.BulkCount());
            continue;
        }
        EXPECT_EQ(KV_USB_SUCCESS, opened.port.Read(buffer, &nLength));
        EXPECT_EQ(1u, nLength);
        EXPECT_EQ(9, buffer[0]);
        // Read without a time-out passes 0 to the backend, which means no limit.
        EXPECT_EQ(0u, opened.backend.Events("bulk").back().nTimeoutMs);
    }
}

// Closing and opening is the way back from a failed transfer; the second script stands for a
// device that has recovered.
TEST_F(USBPortTransferTest, APortThatBrokeMovesBytesAgainOnceOpenedAgain)
{
    Script(kIn, QD_USB_ERROR_IO);
    uint8_t buffer[kPacket];
    uint32_t nLength = kPacket;
    EXPECT_EQ(KV_USB_READ_FAILED, port.Read(buffer, &nLength));
    port.Close();
    ASSERT_EQ(KV_USB_SUCCESS, port.Open("KAVRO ZK-W1", "ABC"));
    Script(kIn, QD_USB_OK, {5});
    // The failed read has set the length to 0, and a length of 0 would be refused as a bad
    // argument.
    nLength = kPacket;
    EXPECT_EQ(KV_USB_SUCCESS, port.Read(buffer, &nLength));
    EXPECT_EQ(1u, nLength);
}

// NULL data, a NULL length and a length of 0 are refused in both directions, and so is a valid
// call after Close. The bulk count of 0 at the end covers the whole list, so none of these calls
// reached a pipe.
TEST_F(USBPortTransferTest, BadArgumentsAndAClosedPortAreRefusedWithoutATransfer)
{
    uint8_t buffer[4] = {};
    uint32_t nLength = sizeof buffer;
    uint32_t nZero = 0;
    EXPECT_EQ(KV_USB_READ_FAILED, port.Read(nullptr, &nLength));
    EXPECT_EQ(KV_USB_READ_FAILED, port.Read(buffer, nullptr));
    EXPECT_EQ(KV_USB_READ_FAILED, port.ReadWithTimeout(buffer, &nZero, 10));
    EXPECT_EQ(KV_USB_WRITE_FAILED, port.Write(nullptr, &nLength));
    EXPECT_EQ(KV_USB_WRITE_FAILED, port.Write(buffer, nullptr));
    EXPECT_EQ(KV_USB_WRITE_FAILED, port.WriteWithTimeout(buffer, &nZero, 10));
    port.Close();
    EXPECT_EQ(KV_USB_READ_FAILED, port.Read(buffer, &nLength));
    EXPECT_EQ(KV_USB_WRITE_FAILED, port.Write(buffer, &nLength));
    EXPECT_EQ(0u, BulkCount());
    EXPECT_EQ(0, backend.OpenHandles());
    const std::vector<FAKE_USB_EVENT> vecReleases = backend.Events("release");
    // Exactly one release, of interface 0: the refused calls after Close did not release anything
    // again.
    ASSERT_EQ(1u, vecReleases.size());
    EXPECT_EQ(0u, vecReleases[0].nArgument);
}

// USB delivers data in packets, and a request smaller than the packet that arrives would overflow.
// The port therefore asks for kPacket bytes, hands out the 10 that fit and keeps the other 20 for
// the next two reads.
TEST_F(USBPortTransferTest, ReadsAskForWholePacketsAndKeepWhatASmallBufferCannotHold)
{
    std::vector<uint8_t> vecPacket(30);
    // Distinct values make a lost, repeated or misplaced byte visible when the three parts are
    // compared with the packet.
    for (size_t i = 0; i < vecPacket.size(); ++i)
        vecPacket[i] = static_cast<uint8_t>(i);
    Script(kIn, QD_USB_OK, vecPacket);
    std::vector<uint8_t> vecRead;
    for (int i = 0; i < 3; ++i)
    {
        uint8_t buffer[10];
        uint32_t nLength = sizeof buffer;
        ASSERT_EQ(KV_USB_SUCCESS, port.ReadWithTimeout(buffer, &nLength, 100));
        vecRead.insert(vecRead.end(), buffer, buffer + nLength);
    }
    EXPECT_EQ(vecPacket, vecRead);
    // A single transfer served three reads; the second and third came from the bytes kept.
    ASSERT_EQ(1u, BulkCount());
    EXPECT_EQ(kPacket, backend.Events("bulk")[0].nLength);

    // A buffer of more than a packet asks for its whole packets only.
    Script(kIn, QD_USB_OK, std::vector<uint8_t>(2 * kPacket, 1));
    // 1280 bytes hold two whole packets and part of a third, so two packets are asked for and the
    // rest of the buffer stays unused.
    std::vector<uint8_t> vecBuffer(1280);
    uint32_t nLength = static_cast<uint32_t>(vecBuffer.size());
    EXPECT_EQ(KV_USB_SUCCESS, port.Read(vecBuffer.data(), &nLength));
    EXPECT_EQ(2u * kPacket, nLength);
    EXPECT_EQ(2u * kPacket, backend.Events("bulk").back().nLength);

    // Closing drops what was kept.
    Script(kIn, QD_USB_OK, vecPacket);
    uint8_t small[10];
    nLength = sizeof small;
    // Takes 10 of the 30 bytes and leaves 20 behind in the port.
    ASSERT_EQ(KV_USB_SUCCESS, port.Read(small, &nLength));
    port.Close();
    ASSERT_EQ(KV_USB_SUCCESS, port.Open("KAVRO ZK-W1", "ABC"));
    nLength = sizeof small;
    EXPECT_EQ(KV_USB_SUCCESS, port.ReadWithTimeout(small, &nLength, 100));
    // Were the 20 old bytes still there, this read would return 10 of them; nothing new is
    // scripted, so it has to come back empty.
    EXPECT_EQ(0u, nLength);
}

// The OUT pipe is cleared before the IN pipe, and unlike a failed transfer an abort does not break
// the port: the write after it succeeds.
TEST_F(USBPortTransferTest, AbortClearsTheHaltOfBothPipesAndThePortGoesOn)
{
    EXPECT_EQ(KV_USB_SUCCESS, port.Abort());
    std::vector<uint32_t> vecCleared;
    for (const FAKE_USB_EVENT& event : backend.Events("clear-halt"))
        vecCleared.push_back(event.nArgument);
    EXPECT_EQ((std::vector<uint32_t> {kOut, kIn}), vecCleared);
    uint8_t bytes[] = {1};
    uint32_t nLength = 1;
    EXPECT_EQ(KV_USB_SUCCESS, port.Write(bytes, &nLength));
    port.Close();
    EXPECT_EQ(KV_USB_SUCCESS, port.Abort());
    // Still the two from the first call: on a closed port Abort reports success without touching
    // the device.
    EXPECT_EQ(2u, backend.Events("clear-halt").size());
}

}  // namespace
