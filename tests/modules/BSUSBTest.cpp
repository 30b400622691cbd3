// The USB module over CoreModule's real "BSUSBMacConfig" port type and the project's fake USB
// plug-in with several named simulated devices (their own replies, silence, refused opens): the
// stream's exchanges, reads and stops, the options, the port parameters of instances working at
// once, and a QDPC search and reboot polling over USB.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "QDBSUSB.h"
#include "QDException.h"
#include "QDMDBSUSB.h"
#include "QDModuleController.h"
#include "QDModuleInstance.h"
#include "QDModuleParamCollection.h"
#include "QDProperty.h"
#include "QDTarget.h"
#include "QDTargetLock.h"
#include "VLPort/USBPluginBinding.h"
#include "support/ModuleEngineFixture.h"
#include "support/ModuleTestSupport.h"
#include "support/RecordingListener.h"

namespace
{

// Drives the USB stream through Open, Write, Read, Close and Stop and compares what it returns or
// raises with what the plug-in's simulated devices saw. A test sets up devices by name, makes a
// module instance from the mapping below, opens its stream and writes a request; a search then
// gives one device's reply per read, while other instances ask the device named by the target's
// "Device" property. The fixture reaches the plug-in through functions looked up in the library
// that is already loaded. The device state lives in that library and is therefore reset for each
// test.
const std::string kPluginFolder = std::string(QD_TEST_BINARY_DIR) + "/test-plugins/complete";

// Tests choose an instance by its top-level name and change single parameters with SetParam.
// "Lower" differs from "Search" in the case of its FuncType, "Port" has a toPort that is no
// number, and "Long" waits 10000 ms so that a stop can come well before its time-out. The two QDPC
// entries nest the USB instance two levels down, where it carries the FuncType and toPort itself.
const char* const kMapping = R"(<ModuleMapping>
  <Instance name="Search" module="QDMDBSUSB"><Const name="FuncType" value="Probe"/><Const name="timeout" value="200"/></Instance>
  <Instance name="Poll" module="QDMDBSUSB"><Const name="FuncType" value="RebootPolling"/><Const name="timeout" value="200"/></Instance>
  <Instance name="Plain" module="QDMDBSUSB"><Const name="timeout" value="200"/></Instance>
  <Instance name="Lower" module="QDMDBSUSB"><Const name="FuncType" value="probe"/><Const name="timeout" value="100"/></Instance>
  <Instance name="Port" module="QDMDBSUSB"><Const name="FuncType" value="Probe"/><Const name="toPort" value="x9"/></Instance>
  <Instance name="Long" module="QDMDBSUSB"><Const name="timeout" value="10000"/></Instance>
  <Instance name="QDPCSearch" module="QDMDProbe" method="Probe"><Const name="Probe_RetryCount" value="0"/>
    <Instance name="QDPC" module="QDMDQDPC" method="Send" methodRecv="Recv">
      <Instance name="USB" module="QDMDBSUSB"><Const name="FuncType" value="Probe"/><Const name="timeout" value="300"/>
        <Const name="toPort" value="3289"/></Instance></Instance>
  </Instance>
  <Instance name="QDPCPoll" module="QDMDRebootPolling" method="RebootPolling">
    <Instance name="QDPC" module="QDMDQDPC" method="Send" methodRecv="Recv">
      <Instance name="USB" module="QDMDBSUSB"><Const name="FuncType" value="RebootPolling"/><Const name="timeout" value="300"/>
        <Const name="toPort" value="3289"/></Instance></Instance>
  </Instance>
</ModuleMapping>)";

// Both packet lists ask for function 0100, so one reply layout serves the search and the polling.
// The format stores the reply's MAC under MACAddress, where the search test reads it.
const char* const kQDPC = R"(<QDPC>
  <PacketList name="Probe"><Function deviceType="00" deviceNumber="00" function="0100" packetType="P"/></PacketList>
  <PacketList name="RebootPolling"><Function deviceType="00" deviceNumber="00" function="0100" packetType="P"/></PacketList>
  <PacketFormat deviceType="00" function="0100">
    <RecvDataFormat><Field name="MAC" propertyPath="MACAddress" type="MACAddress"/></RecvDataFormat>
  </PacketFormat>
</QDPC>)";

// The QDPC reply of a device with that last MAC byte to the requests above.
std::string QDPCReply(unsigned char lastMacByte)
{
    // The last six bytes are the MAC address: a lastMacByte of 0x01 gives 02 00 00 12 34 01, which
    // the search test expects as the text 020000123401.
    const unsigned char bytes[] = {'K', 'A', 'V', 'R', 'O', 'p', 0, 0, 0x01, 0x00, 0, 0, 0, 6,
                                   0x02, 0, 0, 0x12, 0x34, lastMacByte};
    // The size is passed because the reply contains zero bytes; built from the pointer alone, the
    // string would end at the first of them.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

using FnReset = void (*)(const char*);
using FnSetNamed = void (*)(const char*, const uint8_t*, uint32_t, int, bool);
using FnGetNamed = uint32_t (*)(const char*, uint32_t*, uint16_t*, uint32_t*, uint32_t);

// What a named simulated device saw.
struct SSeen
{
    uint32_t nRequests = 0;
    uint16_t nLastPort = 0;
    // One entry per read the plug-in was asked for, which includes the port's own short drain
    // reads. Tests therefore look for a value in the list and do not compare the whole of it.
    std::vector<uint32_t> readTimeouts;
};

// Owns the engine and a handle to the loaded plug-in for one test. The function pointers point
// into that library and are used only while the handle is held, between SetUp and TearDown.
class BSUSBTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder is named before the engine is made, because the assertion after it expects
        // the plug-in to be bound by then.
        vlq::CUSBPluginBinding::SetPluginFolder(kPluginFolder);
        m_pEngine = std::make_unique<CModuleEngineFixture>(
            std::map<std::string, std::string>{{"ModuleMapping", kMapping}, {"QDPC", kQDPC}});
        ASSERT_TRUE(vlq::CUSBPluginBinding::IsBound()) << "fake plug-in missing in " << kPluginFolder;
        // RTLD_NOLOAD gives a handle only if the library is already in the process and never loads
        // it. The test so talks to the copy the engine bound, and a null handle means that the
        // plug-in was not loaded from this path.
        m_pLibrary = dlopen((kPluginFolder + "/USB_Comm_RQ.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(nullptr, m_pLibrary);
        m_pfnReset = reinterpret_cast<FnReset>(dlsym(m_pLibrary, "FakeRQ_Reset"));
        m_pfnSetNamed = reinterpret_cast<FnSetNamed>(dlsym(m_pLibrary, "FakeRQ_SetNamedDevice"));
        m_pfnGetNamed = reinterpret_cast<FnGetNamed>(dlsym(m_pLibrary, "FakeRQ_GetNamedDevice"));
        ASSERT_TRUE(m_pfnReset != nullptr && m_pfnSetNamed != nullptr && m_pfnGetNamed != nullptr);
        m_pfnReset("");
    }
    void TearDown() override
    {
        // The engine goes first, while the plug-in is still held by this handle. Google Test runs
        // TearDown even after a fatal failure in SetUp, so the handle can still be null here.
        m_pEngine.reset();
        if (m_pLibrary != nullptr)
            dlclose(m_pLibrary);
        vlq::CUSBPluginBinding::SetPluginFolder("");
    }

    // A simulated device: it answers, stays silent, answers too short (a time-out of the port), or
    // cannot be opened.
    enum EMode
    {
        // The numbers go to FakeRQ_SetNamedDevice as a plain int, so they are part of the
        // agreement with the plug-in and cannot be reordered freely.
        kAnswers = 0,
        kSilent = 1,
        kCutShort = 2,
        kRefuses = 3
    };
    // A call with a name already in use replaces that device's behaviour, which the table of
    // failing devices relies on. With listed false a device can be asked by its name but is not
    // found by a search.
    void Device(const char* name, const std::string& reply, EMode mode = kAnswers, bool listed = true)
    {
        m_pfnSetNamed(name, reinterpret_cast<const uint8_t*>(reply.data()), static_cast<uint32_t>(reply.size()), mode,
                      listed);
    }
    SSeen Seen(const char* name)
    {
        SSeen seen;
        uint32_t timeouts[4096];
        const uint32_t count = m_pfnGetNamed(name, &seen.nRequests, &seen.nLastPort, timeouts, 4096);
        // The count returned is not trusted to fit the array: at most 4096 entries are copied, and
        // time-outs beyond that are dropped.
        seen.readTimeouts.assign(timeouts, timeouts + std::min<uint32_t>(count, 4096));
        return seen;
    }
    CQDModuleInstance* Instance(const char* path) { return m_pEngine->NewInstance(path); }
    static CQDBSUSB* USB(CQDModuleInstance* instance) { return dynamic_cast<CQDBSUSB*>(instance->GetModInstanceIF()); }
    // The property is made if the target has none yet. Streams take the device at their opening,
    // so tests call this before Open.
    void SetDeviceProperty(const char* device)
    {
        CQDTargetLock lock(m_pEngine->Target());
        m_pEngine->Target()->GetRootProperty()->FindProperty("Device", true)->SetString(CQDString(device));
    }
    std::string DeviceProperty()
    {
        CQDTargetLock lock(m_pEngine->Target());
        const CQDProperty* device = m_pEngine->Target()->GetRootProperty()->FindProperty("Device", false);
        return device == nullptr ? "<none>" : device->ToString("").GetBuffer();
    }
    // One Read into a buffer of that size: the bytes, or the exception's class name in brackets.
    static std::string ReadText(IQDStream* stream, int size = 2048)
    {
        std::vector<char> buffer(static_cast<size_t>(size));
        std::string text;
        // The text is set only if Read returns. An empty result thus means a read of 0 bytes,
        // either an empty reply or nothing found before the time-out; the brackets keep an
        // exception's name apart from reply text.
        const std::string thrown = ModuleExceptionName([&] {
            const int count = stream->Read(buffer.data(), size);
            text.assign(buffer.data(), static_cast<size_t>(count));
        });
        return thrown.empty() ? text : "[" + thrown + "]";
    }
    // Empty when the write raised nothing, otherwise the exception's class name, here without
    // brackets.
    static std::string WriteText(IQDStream* stream, const std::string& request = "ping")
    {
        return ModuleExceptionName([&] { stream->Write(request.data(), static_cast<int>(request.size())); });
    }
    static long MillisecondsSince(std::chrono::steady_clock::time_point start)
    {
        return static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    }

    std::unique_ptr<CModuleEngineFixture> m_pEngine;
    // This handle adds a reference to the library, which dlclose in TearDown gives back.
    void* m_pLibrary = nullptr;
    FnReset m_pfnReset = nullptr;
    FnSetNamed m_pfnSetNamed = nullptr;
    FnGetNamed m_pfnGetNamed = nullptr;
};

} // namespace

// One object serves as the instance's send stream and receive stream. It is used through the
// stream interface, so calling it as a method is refused.
TEST_F(BSUSBTest, StreamInterfaceAndDriver)
{
    CQDModuleInstance* instance = Instance("Plain");
    ASSERT_NE(nullptr, instance);
    CQDBSUSB* usb = USB(instance);
    ASSERT_NE(nullptr, usb);
    EXPECT_EQ(usb, instance->GetSendStream());
    EXPECT_EQ(usb, instance->GetRecvStream());
    EXPECT_STREQ("CQDBSUSB", usb->GetClassName().GetBuffer());
    EXPECT_STREQ("BSUSB", usb->GetTypeName());
    EXPECT_EQ(nullptr, instance->GetFirstChild()) << "no sub-instances";
    // Caught by hand because the method name inside the exception is checked too;
    // ModuleExceptionName gives only the class. The comparison is exact, down to the spaces in the
    // signature.
    try
    {
        usb->CallMethod(instance, instance->GetParams());
        ADD_FAILURE() << "CallMethod returned";
    }
    catch (EQDUnsupportedException* e)
    {
        TQDExceptionHolder holder(e);
        EXPECT_STREQ("void CQDBSUSB::CallMethod( CQDModuleInstance* , CQDModuleParamCollection* )",
                     e->GetMethodName().GetBuffer());
    }
    EXPECT_EQ("EQDInvalidParamException", ModuleExceptionName([&] { usb->ForwardToEach(instance, nullptr); }));
    EXPECT_NE(nullptr, dynamic_cast<CQDMDBSUSB*>(m_pEngine->Controller()->GetModule("QDMDBSUSB")));
}

TEST_F(BSUSBTest, WriteBeforeOpenAndOpenTwice)
{
    Device("Printer A:SN1", "one");
    CQDModuleInstance* instance = Instance("Search");
    IQDStream* stream = instance->GetSendStream();
    EXPECT_EQ("EQDOpenException", WriteText(stream));
    EXPECT_EQ("[EQDOpenException]", ReadText(stream));
    stream->Open(QD_STREAM_MODE_WRITE);
    // A device attached after the opening is not asked: the second opening keeps the list and only
    // takes the parameters again.
    Device("Printer B:SN2", "two");
    // The instance came with 200 ms from the mapping. The new value counts because the second
    // opening follows it.
    CModuleEngineFixture::SetParam(instance, "timeout", "150");
    stream->Open(QD_STREAM_MODE_WRITE);
    EXPECT_EQ("", WriteText(stream));
    EXPECT_EQ("one", ReadText(stream));
    EXPECT_EQ(0u, Seen("Printer B:SN2").nRequests);
    // The only reply has been read, so this read waits out the 150 ms set above. The lower bound
    // of 140 leaves 10 ms for timer rounding, and the upper one leaves room for a slow machine.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ("", ReadText(stream));
    EXPECT_GE(MillisecondsSince(start), 140) << "the parameter's time-out";
    EXPECT_LT(MillisecondsSince(start), 1000);
}

// A search that finds nobody is no error: the write succeeds and the read returns 0 bytes once the
// mapping's 200 ms are over, checked with 10 ms of slack.
TEST_F(BSUSBTest, SearchWithoutDevicesReadsNothingAfterTheTimeout)
{
    IQDStream* stream = Instance("Search")->GetSendStream();
    stream->Open(QD_STREAM_MODE_WRITE);
    EXPECT_EQ("", WriteText(stream));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ("", ReadText(stream));
    EXPECT_GE(MillisecondsSince(start), 190);
}

// One write puts the request to each listed device once, and each read then hands out the next
// reply. The "Device" property is checked right after each read because the next one overwrites
// it.
TEST_F(BSUSBTest, SearchReadsEveryDeviceInOrderAndNamesIt)
{
    Device("Printer A:SN1", "reply-a");
    Device("Printer B:SN2", "reply-b");
    IQDStream* stream = Instance("Search")->GetSendStream();
    stream->Open(QD_STREAM_MODE_WRITE);
    ASSERT_EQ("", WriteText(stream, "probe"));
    EXPECT_EQ("reply-a", ReadText(stream));
    EXPECT_EQ("Printer A:SN1", DeviceProperty());
    EXPECT_EQ("reply-b", ReadText(stream));
    EXPECT_EQ("Printer B:SN2", DeviceProperty());
    EXPECT_EQ("", ReadText(stream));
    EXPECT_EQ(1u, Seen("Printer A:SN1").nRequests);
    EXPECT_EQ(1u, Seen("Printer B:SN2").nRequests);
}

TEST_F(BSUSBTest, SearchSkipsDevicesThatFail)
{
    // The failing device stands between two that answer, so the search must go past it and not
    // merely end there.
    const struct
    {
        const char* name;
        EMode mode;
    } rows[] = {{"refused open", kRefuses}, {"silent", kSilent}, {"cut short", kCutShort}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Clears the devices of the row before, so that A, B and C are set up in this order for
        // each row.
        m_pfnReset("");
        Device("A", "reply-a");
        Device("B", "reply-b", row.mode);
        Device("C", "reply-c");
        IQDStream* stream = Instance("Search")->GetSendStream();
        stream->Open(QD_STREAM_MODE_WRITE);
        ASSERT_EQ("", WriteText(stream));
        EXPECT_EQ("reply-a", ReadText(stream));
        EXPECT_EQ("reply-c", ReadText(stream));
        // A failing device leaves a search open, unlike the single exchanges in
        // FailingDeviceWhenPollingOrPlain, where a failure closes the stream.
        EXPECT_TRUE(stream->IsOpen());
    }
}

TEST_F(BSUSBTest, OutsideASearchTheTargetsDeviceIsAsked)
{
    Device("A", "reply-a");
    Device("B", "reply-b");
    // No "Device": nothing is asked, a read finds nothing, and the engine's status 1 is an I/O error.
    CQDModuleInstance* none = Instance("Plain");
    IQDStream* stream = none->GetSendStream();
    stream->Open(QD_STREAM_MODE_WRITE);
    EXPECT_EQ("", WriteText(stream));
    EXPECT_EQ("", ReadText(stream));
    EXPECT_EQ("EQDIOException", ModuleExceptionName([&] { none->SetLastPacketStatus(1); }));
    EXPECT_EQ("", ModuleExceptionName([&] { none->SetLastPacketStatus(0); }));
    EXPECT_EQ(0u, Seen("A").nRequests + Seen("B").nRequests);

    SetDeviceProperty("B");
    // A new instance is made and opened after the property is set, since the opening is where the
    // device is taken.
    CQDModuleInstance* plain = Instance("Plain");
    stream = plain->GetSendStream();
    stream->Open(QD_STREAM_MODE_WRITE);
    EXPECT_EQ("", WriteText(stream));
    EXPECT_EQ("reply-b", ReadText(stream));
    EXPECT_EQ(0u, Seen("A").nRequests);
    EXPECT_EQ("B", DeviceProperty()) << "only a search records the device";

    // "FuncType" is compared with its case: "probe" is no search.
    CQDModuleInstance* lower = Instance("Lower");
    stream = lower->GetSendStream();
    stream->Open(QD_STREAM_MODE_WRITE);
    EXPECT_EQ("", WriteText(stream));
    EXPECT_EQ("reply-b", ReadText(stream));
    EXPECT_EQ(0u, Seen("A").nRequests);
    EXPECT_EQ("EQDIOException", ModuleExceptionName([&] { lower->SetLastPacketStatus(1); }));
    CQDModuleInstance* search = Instance("Search");
    search->GetSendStream()->Open(QD_STREAM_MODE_WRITE);
    EXPECT_EQ("EQDTimeoutException", ModuleExceptionName([&] { search->SetLastPacketStatus(1); }));
}

TEST_F(BSUSBTest, DeviceThatIsNoTextFailsTheOpening)
{
    {
        // The lock lives only in this block and is released before the stream is opened.
        CQDTargetLock lock(m_pEngine->Target());
        m_pEngine->Target()->GetRootProperty()->FindProperty("Device", true)->SetLong(7);
    }
    IQDStream* stream = Instance("Plain")->GetSendStream();
    // Only the fact that something is raised is checked, not its class. The stream must stay
    // closed afterwards.
    EXPECT_NE("", ModuleExceptionName([&] { stream->Open(QD_STREAM_MODE_WRITE); }));
    EXPECT_FALSE(stream->IsOpen());
}

TEST_F(BSUSBTest, FailingDeviceWhenPollingOrPlain)
{
    SetDeviceProperty("A");
    // The port reads a silent device and a reply cut short as a time-out, a refused opening as an
    // I/O error. Polling reports every failure as a time-out.
    const struct
    {
        const char* name;
        EMode mode;
        const char* path;
        const char* thrown;
    } rows[] = {
        {"silent, polling", kSilent, "Poll", "EQDTimeoutException"},
        {"cut short, polling", kCutShort, "Poll", "EQDTimeoutException"},
        {"refused, polling", kRefuses, "Poll", "EQDTimeoutException"},
        {"cut short, plain", kCutShort, "Plain", "EQDTimeoutException"},
        {"silent, plain", kSilent, "Plain", "EQDTimeoutException"},
        {"refused, plain", kRefuses, "Plain", "EQDIOException"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        Device("A", "reply", row.mode);
        IQDStream* stream = Instance(row.path)->GetSendStream();
        stream->Open(QD_STREAM_MODE_WRITE);
        // Outside a search the exchange takes place inside Write, so the failure is raised there
        // and not by a later read.
        EXPECT_EQ(row.thrown, WriteText(stream));
        EXPECT_FALSE(stream->IsOpen()) << "a failed exchange closes the stream";
    }
}

TEST_F(BSUSBTest, RetryWritesTheRequestAgainAfterEachTimeout)
{
    Device("A", "reply", kCutShort);
    SetDeviceProperty("A");
    // The retry value counts all writes, not the extra ones: "3" gives 3 requests in total. Values
    // below 1 still send the request once.
    const struct
    {
        const char* retry;
        uint32_t writes;
    } rows[] = {{"3", 3}, {"1", 1}, {"0", 1}, {"-1", 1}};
    // The plug-in keeps counting across the rows, so each row subtracts the total before it. The
    // totals run 3, 4, 5, 6, which gives 3, 1, 1 and 1 writes.
    uint32_t before = 0;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.retry);
        CQDModuleInstance* instance = Instance("Poll");
        CModuleEngineFixture::SetParam(instance, "retry", row.retry);
        CModuleEngineFixture::SetParam(instance, "timeout", "100");
        IQDStream* stream = instance->GetSendStream();
        stream->Open(QD_STREAM_MODE_WRITE);
        EXPECT_EQ("EQDTimeoutException", WriteText(stream));
        EXPECT_EQ(row.writes, Seen("A").nRequests - before);
        before = Seen("A").nRequests;
    }
}

TEST_F(BSUSBTest, ToPortAndTheParametersGoIntoThePort)
{
    Device("A", "reply");
    CQDModuleInstance* instance = Instance("Port");
    IQDStream* stream = instance->GetSendStream();
    stream->Open(QD_STREAM_MODE_WRITE);
    ASSERT_EQ("", WriteText(stream));
    EXPECT_EQ(0, Seen("A").nLastPort) << "a toPort that is no number is 0";
    // The stream stays open from here to the second write, so the new values can reach the port
    // only through Write itself.
    CModuleEngineFixture::SetParam(instance, "toPort", "3289");
    CModuleEngineFixture::SetParam(instance, "timeout", "1234");
    ASSERT_EQ("", WriteText(stream));
    EXPECT_EQ(3289, Seen("A").nLastPort) << "each write takes the parameters again";
    // Searched for the one value because the list also holds the time-outs of the first write and
    // of the port's drain reads.
    const std::vector<uint32_t> timeouts = Seen("A").readTimeouts;
    EXPECT_NE(timeouts.end(), std::find(timeouts.begin(), timeouts.end(), 1234u));
}

TEST_F(BSUSBTest, RepliesOfEveryLength)
{
    // A's empty reply uses up one read although it carries no bytes, and the read after it gives
    // B's. With a buffer of 4, the ten characters of B come out as 0123; the next read finds
    // nothing and does not go on with 456789.
    Device("A", "");
    Device("B", "0123456789");
    IQDStream* stream = Instance("Search")->GetSendStream();
    stream->Open(QD_STREAM_MODE_WRITE);
    ASSERT_EQ("", WriteText(stream));
    EXPECT_EQ("", ReadText(stream)) << "the empty reply";
    EXPECT_EQ("<none>", DeviceProperty()) << "an empty reply names no device";
    EXPECT_EQ("0123", ReadText(stream, 4)) << "a reader's buffer shorter than the reply gets its head";
    EXPECT_EQ("B", DeviceProperty());
    EXPECT_EQ("", ReadText(stream)) << "and the rest is gone";
}

TEST_F(BSUSBTest, StopEndsAWaitingRead)
{
    Device("A", "reply");
    SetDeviceProperty("A");
    CQDModuleInstance* instance = Instance("Long");
    IQDStream* stream = instance->GetSendStream();
    // No request is written, so there is no reply to hand out and the read below stays waiting
    // until the stop arrives after 300 ms.
    stream->Open(QD_STREAM_MODE_READ);
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        instance->Stop();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ("[EQDStopFunctionException]", ReadText(stream));
    stopper.join();
    // Well under the 10000 ms time-out of "Long", so it was the stop that ended the read.
    EXPECT_LT(MillisecondsSince(start), 2000);
    EXPECT_TRUE(USB(instance)->IsStopRequested());
    EXPECT_EQ("EQDStopFunctionException", WriteText(stream)) << "a stop is for good";
    // The write after the stop is refused before anything reaches the device.
    EXPECT_EQ(0u, Seen("A").nRequests);
}

TEST_F(BSUSBTest, CloseThenRead)
{
    Device("A", "first");
    IQDStream* stream = Instance("Search")->GetSendStream();
    stream->Open(QD_STREAM_MODE_WRITE);
    ASSERT_EQ("", WriteText(stream));
    stream->Close();
    EXPECT_EQ("[EQDOpenException]", ReadText(stream));
    // Attached while the stream is closed, and so found by the next opening. In
    // WriteBeforeOpenAndOpenTwice the stream was still open at the second Open, and the list
    // stayed as it was.
    Device("B", "second");
    stream->Open(QD_STREAM_MODE_WRITE);
    EXPECT_EQ("first", ReadText(stream)) << "the unread reply stays until the next write";
    // This write drops what was left of the first request and asks both devices, so the reads
    // start again with A.
    ASSERT_EQ("", WriteText(stream));
    EXPECT_EQ("first", ReadText(stream));
    EXPECT_EQ("second", ReadText(stream)) << "the list was built again";
}

TEST_F(BSUSBTest, SearchAndPollAtOnceEachMakeTheirPortWithTheirOwnTimeout)
{
    Device("Searched", "s");
    // Not listed, so the search never asks it and every request it sees comes from the polling
    // instance.
    Device("Polled", "p", kAnswers, false);
    SetDeviceProperty("Polled");
    CQDModuleInstance* search = Instance("Search");
    // The two time-outs differ from each other and from the mapping's 200, so a port made with the
    // other instance's parameters shows up in the plug-in's records.
    CModuleEngineFixture::SetParam(search, "timeout", "1111");
    CQDModuleInstance* poll = Instance("Poll");
    CModuleEngineFixture::SetParam(poll, "timeout", "2222");
    // Both threads add to this count, hence the atomic. The checks on it run after both have been
    // joined.
    std::atomic<int> failures{0};
    const auto run = [&](CQDModuleInstance* instance) {
        IQDStream* stream = instance->GetSendStream();
        stream->Open(QD_STREAM_MODE_WRITE);
        // The replies are not read in between. Each write is a full exchange with the device, so
        // 40 rounds must leave exactly 40 requests on each side.
        for (int i = 0; i < 40; ++i)
            if (!WriteText(stream).empty())
                ++failures;
    };
    std::thread first(run, search);
    std::thread second(run, poll);
    first.join();
    second.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(40u, Seen("Searched").nRequests);
    EXPECT_EQ(40u, Seen("Polled").nRequests);
    // The plug-in's reads carry the port's time-out (the port's own short drain reads aside).
    const auto check = [](const std::vector<uint32_t>& timeouts, uint32_t own, uint32_t other) {
        EXPECT_NE(timeouts.end(), std::find(timeouts.begin(), timeouts.end(), own));
        // The other instance's value must be missing altogether; a single read that carried it
        // would mean that the two ports had mixed their parameters.
        EXPECT_EQ(timeouts.end(), std::find(timeouts.begin(), timeouts.end(), other));
    };
    check(Seen("Searched").readTimeouts, 1111, 2222);
    check(Seen("Polled").readTimeouts, 2222, 1111);
}

TEST_F(BSUSBTest, QDPCSearchOverUSBFindsBothDevices)
{
    // Devices asked before them that answer an empty message or more than a QDPC reply holds:
    // neither ends the route.
    Device("Printer E:SN8", "");
    // Set up before the two real printers and so asked first. A 600-byte reply and the empty one
    // above must be passed over without ending the search.
    Device("Printer L:SN9", std::string(600, 'x'));
    Device("Printer A:SN1", QDPCReply(0x01));
    Device("Printer B:SN2", QDPCReply(0x02));
    CRecordingListener listener;
    CQDModuleInstance* search = m_pEngine->Api().Request(&listener, nullptr, "Probe", "QDPCSearch", nullptr);
    ASSERT_NE(nullptr, search);
    // Callbacks are handed over while the test processes them. Waiting stops after two of whatever
    // kind, and the loop below picks out those of kind "Probe".
    EXPECT_TRUE(listener.ProcessUntil(m_pEngine->Api(), [](const std::vector<SCallback>& calls) { return calls.size() >= 2; }));
    m_pEngine->Controller()->DestroyModuleInstance(search);
    // A set, so the order in which the devices are reported does not matter.
    std::set<std::string> found;
    for (const SCallback& call : listener.Calls())
        if (call.m_strKind == "Probe")
        {
            CQDProperty* root = call.m_pTarget->GetRootProperty();
            // The MAC comes from the reply through the packet format, the device name from the USB
            // stream's read. Joined in one text, they show that both belong to the same printer.
            found.insert(std::string(root->FindProperty("MACAddress", true)->ToString("").GetBuffer()) + " " +
                         root->FindProperty("Device", true)->ToString("").GetBuffer());
        }
    EXPECT_EQ((std::set<std::string>{"020000123401 Printer A:SN1", "020000123402 Printer B:SN2"}), found);
    EXPECT_EQ(3289, Seen("Printer A:SN1").nLastPort);
    // The loop reads the targets through the recorded calls, so they are destroyed only after it.
    listener.DestroyOwnedTargets();
}

// Polls a device that answers and one that stays silent through the nested route. The answered
// poll returns; the silent one must end with a time-out, for which maxTimeout is set to 1500.
TEST_F(BSUSBTest, QDPCRebootPollingOverUSB)
{
    Device("Printer A:SN1", QDPCReply(0x01));
    Device("Printer B:SN2", "", kSilent);
    const struct
    {
        const char* device;
        const char* thrown;
    } rows[] = {{"Printer A:SN1", ""}, {"Printer B:SN2", "EQDTimeoutException"}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.device);
        SetDeviceProperty(row.device);
        // Made anew for each row, so a result left by one poll cannot pass for that of the next.
        CQDModuleParamCollection params;
        params.AddNew("maxTimeout")->SetLong(1500);
        EXPECT_EQ(row.thrown, ModuleExceptionName([&] {
                      m_pEngine->Target()->Request("QDPCPoll", "RebootPolling", nullptr, nullptr, nullptr, &params, 0,
                                                   nullptr);
                  }));
        // Only a row that expects no exception has a result to check: the path of the instance
        // under "QDPCPoll" that got the answer.
        if (*row.thrown == '\0')
        {
            EXPECT_STREQ("QDPCPoll.QDPC", params.GetResult()->ToString("").GetBuffer());
        }
    }
}
