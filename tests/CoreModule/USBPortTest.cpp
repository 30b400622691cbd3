// CoreModule tests
// The datagram and rewrite filters, the USB data and configuration ports, and the plug-in binding
// against fake plug-ins that the tests build.
#include <dlfcn.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/BehaviorDefinitions.h"
#include "VLProtocol/DefinitionReader.h"
#include "VLProtocol/IntegerCoding.h"
#include "VLProtocol/Packet.h"
#include "VLProtocol/PacketFormatRegistry.h"
#include "VLSDK/StaticRegistration.h"
#include "VLPort/BSDatagramFilterPort.h"
#include "VLPort/BSRewriteFilterPort.h"
#include "VLPort/BSUSBMacConfigPort.h"
#include "VLPort/BSUSBMacConfigPortCreator.h"
#include "VLPort/BSUSBMacPort.h"
#include "VLPort/USBPluginBinding.h"
#include "VLPort/VLPortCreator.h"
#include "VLSDK/VLResultCode.h"

using namespace vlq;
using vlqtest::Bytes;
using vlqtest::Hex;

namespace
{

// The ten bytes the rewrite filter sends ahead of a message; the device has to answer them with
// the three bytes of kAck.
const std::string kModeSwitch = Bytes("1C7C4DF0") + "MODEIN";
const std::string kAck = Bytes("318100");

// An inner port that records what is written and answers reads from a script.
class CScriptedPort : public IVLPort
{
public:
    uint32_t IsUnicast(bool& bUnicast) override
    {
        bUnicast = m_bUnicast;
        return VL_OK;
    }
    // The message and its time are recorded before the result is chosen, so failed attempts are
    // counted too. A failing write leaves nWritten as it was.
    uint32_t Write(const std::string& strMessage, uint32_t& nWritten) override
    {
        m_vecWritten.push_back(strMessage);
        m_vecWriteTimes.push_back(std::chrono::steady_clock::now());
        if (m_nWriteResult != VL_OK)
            return m_nWriteResult;
        // The subtraction is unsigned, so m_nWriteShort must not be larger than the message.
        nWritten = static_cast<uint32_t>(strMessage.size()) - m_nWriteShort;
        return VL_OK;
    }
    uint32_t Read(std::string& strMessage, std::string*) override
    {
        // On entry the length of the string is the number of bytes asked for. It has to be noted
        // before the reply overwrites it.
        m_vecReadSizes.push_back(strMessage.size());
        m_vecReadTimes.push_back(std::chrono::steady_clock::now());
        // Once the script is used up, a read gives an empty string with the chosen result. With
        // the default VL_OK this stands for a read that brought nothing.
        if (m_dequeReads.empty())
        {
            strMessage.clear();
            return m_nEmptyReadResult;
        }
        // A scripted reply is handed over whole, even if it is longer than the size asked for.
        strMessage = m_dequeReads.front();
        m_dequeReads.pop_front();
        return VL_OK;
    }
    void Cancel() override {}
    bool IsCanceled() override { return false; }
    uint32_t QueryFeature(int nQuestion, bool& bAnswer) override
    {
        // Any other feature is answered with false.
        bAnswer = m_bPauseFeature && nQuestion == kVLPortFeaturePauseAfterModeCommand;
        return VL_OK;
    }

    bool m_bUnicast = true;
    uint32_t m_nWriteResult = VL_OK;
    // How many bytes fewer than given each successful write reports.
    uint32_t m_nWriteShort = 0;
    uint32_t m_nEmptyReadResult = VL_OK;
    std::deque<std::string> m_dequeReads;
    std::vector<std::string> m_vecWritten;
    std::vector<size_t> m_vecReadSizes;
    bool m_bPauseFeature = false;
    // Entry by entry beside m_vecWritten, as m_vecReadTimes is beside m_vecReadSizes, so a test
    // can measure the gap between a read and a write.
    std::vector<std::chrono::steady_clock::time_point> m_vecWriteTimes;
    std::vector<std::chrono::steady_clock::time_point> m_vecReadTimes;
};

// A protocol whose data "Q" + packet type + device type + 2-byte function decodes into those fields.
class CPauseProbeBehavior : public IProtocolBehavior
{
public:
    // The comma expression sets the output and then yields VL_OK as the return value; the short
    // methods below work the same way.
    uint32_t GetDefaultPort(uint16_t& nPort) override { return nPort = 0, VL_OK; }
    uint32_t GetSupportIPv4(bool& b) override { return b = true, VL_OK; }
    uint32_t GetSupportIPv6(bool& b) override { return b = false, VL_OK; }
    uint32_t ParseXMLElement(PXP_Parser& parser) override
    {
        return ReadDefinitionElement(parser, [](const std::string&, int) { return VL_E_DEFINITION; }, [](int) {});
    }
    // Takes exactly five bytes, and the length is tested before the first byte is looked at. "QP"
    // followed by 00 00 00 gives packet type "P", device type 00 and function 00 00.
    uint32_t DecodePacket(const std::string& strBinary, CPacket& packet, uint32_t, SecureSNMPContext*) override
    {
        if (strBinary.size() != 5 || strBinary[0] != 'Q')
            return VL_E_INVALID_ARG;
        packet.AddFieldValue("PacketType", 1, "UNKNOWN", strBinary.substr(1, 1));
        packet.AddFieldValue("DeviceType", 1, "UNKNOWN", strBinary.substr(2, 1));
        packet.AddFieldValue("Function", 2, "UNKNOWN", strBinary.substr(3, 2));
        return VL_OK;
    }
    uint32_t GetKeyName(const std::string&, std::string&) override { return VL_E_INVALID_ARG; }
    uint32_t GetProtocolName(std::string& str) override { return str = "PauseProbe", VL_OK; }
    uint32_t InitPacket(const std::string&, CPacket&) override { return VL_E_INVALID_ARG; }
    uint32_t EncodePacket(CPacket&, std::string&, uint32_t, SecureSNMPContext*) override { return VL_E_INVALID_ARG; }
    uint32_t IsReplyOf(const IVLPacket&, const IVLPacket&, bool& b) override { return b = false, VL_OK; }
    uint32_t GetInitialValue(int32_t, std::string& str) override { return str.clear(), VL_OK; }
    uint32_t GetNumericField(const CPacket& packet, const std::string& strName, int64_t& nValue) override
    {
        std::string strValue;
        const uint32_t nResult = packet.GetField(strName, strValue);
        // A missing field passes its own error on; only bytes that were found are converted to a
        // number.
        return nResult != VL_OK ? nResult : BytesToInteger(strValue, nValue, false);
    }
    uint32_t SetNumericField(int64_t, const std::string&, CPacket&) override { return VL_E_INVALID_ARG; }
    uint32_t GetFieldSize(const CPacket&, const std::string&, uint32_t& n, bool& b) override
    {
        return n = 2, b = false, VL_OK;
    }
    uint32_t SplitVariableBindings(const CPacket&, std::vector<uint32_t>&, uint32_t) override
    {
        return VL_E_PROTOCOL_OPERATION;
    }
};

// A filter header for the port with the given payload and totals.
std::string Header(uint16_t nPort, uint16_t nPayload, uint16_t nTotal, unsigned char cFlags = 0,
                   const std::string& strMagic = "KAVRO")
{
    // Twenty bytes that start as zero: the version in bytes 0 and 1, the port in 2 and 3, the
    // payload length in 6 and 7, the flags in 8, the magic from 12 and the total in 18 and 19,
    // numbers with the high byte first. The lengths are written as given and not compared, so that
    // a test can build a header that contradicts itself.
    std::string str(20, '\0');
    str[1] = 1;
    str[2] = static_cast<char>(nPort >> 8);
    str[3] = static_cast<char>(nPort & 0xFF);
    str[6] = static_cast<char>(nPayload >> 8);
    str[7] = static_cast<char>(nPayload & 0xFF);
    str[8] = static_cast<char>(cFlags);
    // The magic has to be five characters long; another length would shift the bytes behind it and
    // change the header's size.
    str.replace(12, 5, strMagic);
    str[18] = static_cast<char>(nTotal >> 8);
    str[19] = static_cast<char>(nTotal & 0xFF);
    return str;
}

std::string Pattern(size_t n, char cFirst = 'a')
{
    // The letters run on from cFirst and start again after 26, so neighbouring bytes differ and a
    // payload cut at the wrong place shows up in a comparison.
    std::string str;
    for (size_t i = 0; i < n; ++i)
        str.push_back(static_cast<char>(cFirst + i % 26));
    return str;
}

} // namespace

TEST(DatagramFilterTest, WriteFramesThePayloadForItsPort)
{
    // Declared before the filter so that it is destroyed after it, as the filter writes through
    // it.
    CScriptedPort inner;
    CBSDatagramFilterPort filter(inner, "69");
    uint32_t nWritten = 0;
    ASSERT_EQ(VL_OK, filter.Write("abcd", nWritten));
    // The caller is told about its own 4 bytes, not about the 24 that went to the inner port.
    EXPECT_EQ(4u, nWritten);
    ASSERT_EQ(1u, inner.m_vecWritten.size());
    // 00 45 is port 69, 00 04 the payload length and 00 18 the total, 20 + 4 = 24.
    EXPECT_EQ("00 01 00 45 00 00 00 04 00 00 00 00 4B 41 56 52 4F 00 00 18 61 62 63 64", Hex(inner.m_vecWritten[0]));

    // The inner port now reports 23 of 24 bytes. A part of a frame is of no use, so this is an
    // error and not a smaller count.
    inner.m_nWriteShort = 1;
    EXPECT_EQ(VL_E_PORT_IO, filter.Write("abcd", nWritten));
    // An error of the inner port goes to the caller with its own code.
    inner.m_nWriteResult = VL_E_PORT_NETWORK;
    EXPECT_EQ(VL_E_PORT_NETWORK, filter.Write("abcd", nWritten));

    // A port text that is no number, or one above 65535, gives port 0.
    EXPECT_EQ(0, CBSDatagramFilterPort(inner, "port").GetPortNumber());
    EXPECT_EQ(0, CBSDatagramFilterPort(inner, "70000").GetPortNumber());
    EXPECT_EQ(3289, CBSDatagramFilterPort(inner, "3289").GetPortNumber());
}

struct SFilterReadCase
{
    const char* m_szName;
    std::string m_strMessage;
    uint32_t m_nResult;
    // Compared only when the read is expected to succeed.
    std::string m_strPayload;
};

TEST(DatagramFilterTest, ReadChecksTheHeader)
{
    // Forty bytes, of which a total of 40 covers only the first 20, after the 20 of the header.
    const std::string strSixty = Pattern(40, 'A');
    // A message shorter than a header or than its own total counts as not fully arrived and gives
    // VL_E_TIMEOUT. A complete message with a wrong header gives VL_E_PORT_IO. The total decides
    // where the payload ends: with a payload length of 2 and a total of 24, four bytes come back.
    // The payload length must still fit, so 5 is refused where 24 - 20 leaves 4. Of the flags, the
    // lower four bits are let through.
    const SFilterReadCase aCases[] = {
        {"flags 0F accepted", Header(69, 4, 24, 0x0F) + "wxyz", VL_OK, "wxyz"},
        {"flags 10 refused", Header(69, 4, 24, 0x10) + "wxyz", VL_E_PORT_IO, ""},
        {"bytes after the total are ignored", Header(69, 20, 40) + strSixty, VL_OK, strSixty.substr(0, 20)},
        {"payload length does not cut", Header(69, 2, 24) + "wxyz", VL_OK, "wxyz"},
        {"shorter than its total", Header(69, 10, 40) + Pattern(10), VL_E_TIMEOUT, ""},
        {"shorter than a header", Header(69, 0, 20).substr(0, 19), VL_E_TIMEOUT, ""},
        {"nothing", "", VL_E_TIMEOUT, ""},
        {"total below 20", Header(69, 0, 19) + "x", VL_E_PORT_IO, ""},
        {"payload length above total", Header(69, 5, 24) + "wxyz", VL_E_PORT_IO, ""},
        {"other port", Header(70, 4, 24) + "wxyz", VL_E_PORT_IO, ""},
        {"wrong magic", Header(69, 4, 24, 0, "KAVRA") + "wxyz", VL_E_PORT_IO, ""},
        {"wrong version", Bytes("0002") + (Header(69, 4, 24) + "wxyz").substr(2), VL_E_PORT_IO, ""},
        {"header only", Header(69, 0, 20), VL_OK, ""},
    };
    for (const SFilterReadCase& c : aCases)
    {
        // A new inner port for each case, so the recorded read sizes belong to this case alone.
        CScriptedPort inner;
        inner.m_dequeReads.push_back(c.m_strMessage);
        CBSDatagramFilterPort filter(inner, "69");
        // Filled beforehand so that the header-only case proves the string is emptied on success.
        std::string strPayload = "untouched";
        EXPECT_EQ(c.m_nResult, filter.Read(strPayload)) << c.m_szName;
        if (c.m_nResult == VL_OK)
        {
            EXPECT_EQ(c.m_strPayload, strPayload) << c.m_szName;
        }
        // One read of the fixed size in each case: the filter does not read again after a refused
        // or short message.
        EXPECT_EQ(std::vector<size_t>{kVLFilterReadSize}, inner.m_vecReadSizes) << c.m_szName;
    }
    CScriptedPort failing;
    // With no script, the read fails with this code, and the filter has to pass it on.
    failing.m_nEmptyReadResult = VL_E_TIMEOUT;
    CBSDatagramFilterPort filter(failing, "69");
    std::string strPayload;
    EXPECT_EQ(VL_E_TIMEOUT, filter.Read(strPayload));
}

struct SRewriteCase
{
    const char* m_szName;
    int32_t m_nRetry;
    // Handed out one for each read, in this order.
    std::vector<std::string> m_vecAcks;
    uint32_t m_nResult;
    size_t m_nCommands;
    bool m_bMessageWritten;
};

TEST(RewriteFilterTest, ModeSwitchIsAcknowledgedBeforeTheMessage)
{
    // The retry number counts the repeats after the first try, so at most retry + 1 commands are
    // sent. With retry 1 and two wrong answers the write fails, and the correct third answer is
    // never asked for.
    const SRewriteCase aCases[] = {
        {"acknowledged at once", 1, {kAck}, VL_OK, 1, true},
        {"retry 0 sends the command once", 0, {Bytes("318101")}, VL_E_PORT_IO, 1, false},
        {"retry 1 sends it at most twice", 1, {Bytes("318101"), Bytes("318101"), kAck}, VL_E_PORT_IO, 2, false},
        {"wrong then right", 1, {Bytes("318101"), kAck}, VL_OK, 2, true},
        {"empty acknowledgement counts as wrong", 1, {"", kAck}, VL_OK, 2, true},
    };
    for (const SRewriteCase& c : aCases)
    {
        CScriptedPort inner;
        for (const std::string& strAck : c.m_vecAcks)
            inner.m_dequeReads.push_back(strAck);
        CBSRewriteFilterPort filter(inner, c.m_nRetry);
        uint32_t nWritten = 0;
        EXPECT_EQ(c.m_nResult, filter.Write("message", nWritten)) << c.m_szName;
        // Counts the mode switches apart from the message, so a repeated command cannot be
        // mistaken for the payload.
        size_t nCommands = 0;
        bool bMessage = false;
        for (const std::string& strWritten : inner.m_vecWritten)
        {
            nCommands += strWritten == kModeSwitch ? 1 : 0;
            bMessage = bMessage || strWritten == "message";
        }
        EXPECT_EQ(c.m_nCommands, nCommands) << c.m_szName;
        EXPECT_EQ(c.m_bMessageWritten, bMessage) << c.m_szName;
        if (bMessage)
        {
            // The message has to come last, after the command that was acknowledged.
            EXPECT_EQ("message", inner.m_vecWritten.back()) << c.m_szName;
            // The 7 bytes of "message"; the ten bytes of the mode switch are not added to the
            // caller's count.
            EXPECT_EQ(7u, nWritten) << c.m_szName;
        }
        // Each read asks for exactly the length of an acknowledgement, so no byte of a later reply
        // is taken with it.
        for (size_t nSize : inner.m_vecReadSizes)
            EXPECT_EQ(3u, nSize) << c.m_szName;
    }

    // The command is reported as one byte short. That ends the write at once, although three
    // retries are left and a correct acknowledgement is waiting.
    CScriptedPort shortCommand;
    shortCommand.m_nWriteShort = 1;
    shortCommand.m_dequeReads.push_back(kAck);
    uint32_t nWritten = 0;
    EXPECT_EQ(VL_E_PORT_IO, CBSRewriteFilterPort(shortCommand, 3).Write("message", nWritten));
    EXPECT_EQ(1u, shortCommand.m_vecWritten.size());

    // A failed read also ends the write at once and keeps its code. This differs from a read that
    // succeeds with nothing, which counts as a wrong answer and is tried again.
    CScriptedPort failingRead;
    failingRead.m_nEmptyReadResult = VL_E_PORT_CANCELLED;
    EXPECT_EQ(VL_E_PORT_CANCELLED, CBSRewriteFilterPort(failingRead, 3).Write("message", nWritten));
}

TEST(RewriteFilterTest, DeviceModeCommandsWaitAfterTheAcknowledgement)
{
    // The protocol has to be registered before the definition is loaded, since the definition
    // names it.
    RegisterBehavior<CPauseProbeBehavior>("PauseProbe");
    ASSERT_EQ(VL_OK, CPacketFormatRegistry::GetInstance().Load("<PacketFormat><PauseProbe/></PacketFormat>"));
    struct SCase
    {
        const char* m_szName;
        std::string m_strPayload;
    };
    // After the "Q" and the packet type come one byte of device type and two of function, so the
    // second case has device type 00 and function 01 00.
    const SCase aCases[] = {
        {"packet type P, function 0", "QP" + Bytes("000000")},
        {"packet type I, function 0100", "QI" + Bytes("000100")},
    };
    for (const SCase& c : aCases)
    {
        CScriptedPort inner;
        // The filter asks the inner port for this feature, which the scripted port otherwise
        // denies.
        inner.m_bPauseFeature = true;
        inner.m_dequeReads.push_back(kAck);
        uint32_t nWritten = 0;
        // The five payload bytes follow a 20-byte header, which makes the total 25. Retry 0 allows
        // a single command, so the writes can be told by their position.
        ASSERT_EQ(VL_OK, CBSRewriteFilterPort(inner, 0).Write(Header(69, 5, 25) + c.m_strPayload, nWritten)) << c.m_szName;
        // The first write is the mode switch and the second the message, with the read of the
        // acknowledgement between them.
        ASSERT_EQ(2u, inner.m_vecWriteTimes.size()) << c.m_szName;
        ASSERT_EQ(1u, inner.m_vecReadTimes.size()) << c.m_szName;
        // Only a lower limit is checked, because a sleep may last longer than asked. The scripted
        // read returns at once, so its time stands for the arrival of the acknowledgement.
        EXPECT_GE(inner.m_vecWriteTimes[1] - inner.m_vecReadTimes[0], std::chrono::milliseconds(10)) << c.m_szName;
    }
}

namespace
{

using FnReset = void (*)(const char*);
using FnQueueReply = void (*)(const uint8_t*, const uint32_t*, uint32_t);
using FnQueuePending = void (*)(const uint8_t*, uint32_t);
using FnSetBehaviour = void (*)(int, bool, bool, bool);
using FnGetEvent = bool (*)(uint32_t, bool*, uint8_t*, uint32_t, uint32_t*, int64_t*);
using FnOpenHandles = uint32_t (*)();

const std::string kCompleteFolder = std::string(QD_TEST_BINARY_DIR) + "/test-plugins/complete";
// This plug-in lacks RQCreatePrinterList, so binding to it has to fail.
const std::string kNoListFolder = std::string(QD_TEST_BINARY_DIR) + "/test-plugins/nolist";

// One recorded call of the plug-in: the bytes and whether they were written or read.
struct SEvent
{
    bool m_bWrite;
    std::string m_strBytes;
};

// Binds the complete fake plug-in through the port type and reaches its steering functions.
class USBPortTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder has to be set before Initialize, because that call binds the plug-in found
        // there.
        CUSBPluginBinding::SetPluginFolder(kCompleteFolder);
        ASSERT_EQ(VL_OK, CBSUSBMacConfigPortCreator::GetInstance().Initialize());
        ASSERT_TRUE(CUSBPluginBinding::IsBound()) << "fake plug-in missing in " << kCompleteFolder;
        // Opens the copy that is already loaded instead of a new one, so that replies queued here
        // are those the port reads.
        m_pLibrary = dlopen((kCompleteFolder + "/USB_Comm_RQ.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(nullptr, m_pLibrary);
        m_pfnReset = reinterpret_cast<FnReset>(dlsym(m_pLibrary, "FakeRQ_Reset"));
        m_pfnQueueReply = reinterpret_cast<FnQueueReply>(dlsym(m_pLibrary, "FakeRQ_QueueReply"));
        m_pfnQueuePending = reinterpret_cast<FnQueuePending>(dlsym(m_pLibrary, "FakeRQ_QueuePending"));
        m_pfnSetBehaviour = reinterpret_cast<FnSetBehaviour>(dlsym(m_pLibrary, "FakeRQ_SetBehaviour"));
        m_pfnGetEvent = reinterpret_cast<FnGetEvent>(dlsym(m_pLibrary, "FakeRQ_GetEvent"));
        m_pfnOpenHandles = reinterpret_cast<FnOpenHandles>(dlsym(m_pLibrary, "FakeRQ_OpenHandles"));
        // The device list is one text with a line break between the names.
        m_pfnReset("Printer X:SN0001\nScanner:SN2");
    }
    void TearDown() override
    {
        // The creator is shut down before the folder is cleared and before the test gives back its
        // own reference to the library.
        CBSUSBMacConfigPortCreator::GetInstance().Terminate();
        CUSBPluginBinding::SetPluginFolder("");
        if (m_pLibrary != nullptr)
            dlclose(m_pLibrary);
    }
    // The plug-in takes one block of bytes and a list of sizes, so the pieces are joined here.
    // Pieces of 16 and 8 bytes become 24 bytes with the sizes 16 and 8, and reach the port one
    // after the other.
    void QueueReply(const std::vector<std::string>& vecPieces)
    {
        std::string strAll;
        std::vector<uint32_t> vecSizes;
        for (const std::string& str : vecPieces)
        {
            strAll += str;
            vecSizes.push_back(static_cast<uint32_t>(str.size()));
        }
        m_pfnQueueReply(reinterpret_cast<const uint8_t*>(strAll.data()), vecSizes.data(),
                        static_cast<uint32_t>(vecSizes.size()));
    }
    std::vector<SEvent> Events()
    {
        std::vector<SEvent> vecEvents;
        // There is no count to ask for: the index goes up until the plug-in says there is no such
        // event.
        for (uint32_t i = 0;; ++i)
        {
            bool bWrite = false;
            uint8_t aBuffer[2048];
            uint32_t nLength = 0;
            // The plug-in also gives a time, which these tests do not use.
            int64_t nMicros = 0;
            if (!m_pfnGetEvent(i, &bWrite, aBuffer, sizeof(aBuffer), &nLength, &nMicros))
                return vecEvents;
            vecEvents.push_back({bWrite, std::string(reinterpret_cast<char*>(aBuffer), nLength)});
        }
    }

    void* m_pLibrary = nullptr;
    FnReset m_pfnReset = nullptr;
    FnQueueReply m_pfnQueueReply = nullptr;
    FnQueuePending m_pfnQueuePending = nullptr;
    FnSetBehaviour m_pfnSetBehaviour = nullptr;
    FnGetEvent m_pfnGetEvent = nullptr;
    FnOpenHandles m_pfnOpenHandles = nullptr;
};

} // namespace

TEST_F(USBPortTest, ConfigPortOpensTheNamedDeviceAndFramesForItsPort)
{
    SupportBSUSBMacConfig();
    const std::string strReply = Header(69, 4, 24) + "ACK!";
    // The cut lies inside the 20-byte header, so after the first piece the port cannot know the
    // total yet and has to go on reading.
    QueueReply({strReply.substr(0, 16), strReply.substr(16)});
    VLPortList listPorts;
    // The text up to the first colon picks the port type. The rest is split at its last colon into
    // the device "Printer X:SN0001" and port 69.
    ASSERT_EQ(VL_OK, CVLPortCreator::GetInstance().Create("BSUSBMacConfig:Printer X:SN0001:69", listPorts, true, ""));
    ASSERT_EQ(1u, listPorts.size());
    EXPECT_EQ(1u, m_pfnOpenHandles());

    uint32_t nWritten = 0;
    ASSERT_EQ(VL_OK, listPorts[0]->Write("abcd", nWritten));
    EXPECT_EQ(4u, nWritten);
    std::string strPayload;
    // The 16 + 8 byte reply is complete when its second piece arrives.
    ASSERT_EQ(VL_OK, listPorts[0]->Read(strPayload));
    EXPECT_EQ("ACK!", strPayload);

    const std::vector<SEvent> vecEvents = Events();
    std::vector<std::string> vecWrites;
    // Reads are recorded as well and are left out here.
    for (const SEvent& event : vecEvents)
        if (event.m_bWrite)
            vecWrites.push_back(event.m_strBytes);
    // One write by the caller becomes two on the device: the mode switch, then the message with
    // its header.
    ASSERT_EQ(2u, vecWrites.size());
    EXPECT_EQ(kModeSwitch, vecWrites[0]);
    EXPECT_EQ(Header(69, 4, 24) + "abcd", vecWrites[1]);

    bool bAnswer = false;
    EXPECT_EQ(VL_OK, listPorts[0]->QueryFeature(kVLPortFeaturePauseAfterModeCommand, bAnswer));
    EXPECT_TRUE(bAnswer);
    // bAnswer is still true from the question before, so false proves that this answer was set.
    EXPECT_EQ(VL_OK, listPorts[0]->QueryFeature(kVLPortFeatureResendOnTimeout, bAnswer));
    EXPECT_FALSE(bAnswer);
    // The list holds the ports, so emptying it destroys the port and closes its device.
    listPorts.clear();
    EXPECT_EQ(0u, m_pfnOpenHandles());
}

TEST_F(USBPortTest, WriteDrainsStaleInputFirst)
{
    CBSUSBMacPort port("Scanner:SN2", 500);
    ASSERT_TRUE(port.IsOpen());
    const std::string strStale = "stale bytes";
    // These bytes are there before the write. Without the draining, the read below would return
    // them in front of the reply.
    m_pfnQueuePending(reinterpret_cast<const uint8_t*>(strStale.data()), static_cast<uint32_t>(strStale.size()));
    QueueReply({Header(7, 1, 21) + "R"});
    uint32_t nWritten = 0;
    const auto start = std::chrono::steady_clock::now();
    // The limit of 400 milliseconds lies below the port's time-out of 500, so waiting that out
    // would fail the test.
    ASSERT_EQ(VL_OK, port.Write("x", nWritten));
    // Draining waits only briefly, not the port's time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    // The length of the string sets how much the read may bring; afterwards it holds only what
    // came.
    std::string strMessage(1280, '\0');
    ASSERT_EQ(VL_OK, port.Read(strMessage));
    EXPECT_EQ(Header(7, 1, 21) + "R", strMessage);
}

TEST_F(USBPortTest, ReadEndsAtTheTimeOutWithWhatCame)
{
    CBSUSBMacPort port("Scanner:SN2", 200);
    // Ten bytes are less than a header, so the port cannot tell whether the message is complete
    // and waits for the full time-out. What came is then returned with VL_OK, not as an error.
    QueueReply({Pattern(10)});
    uint32_t nWritten = 0;
    ASSERT_EQ(VL_OK, port.Write("x", nWritten));
    std::string strMessage(1280, '\0');
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(VL_OK, port.Read(strMessage));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_EQ(Pattern(10), strMessage);

    // A header-only message is complete at 20 bytes.
    QueueReply({Header(7, 0, 20)});
    ASSERT_EQ(VL_OK, port.Write("x", nWritten));
    // The last read cut the string to ten bytes, so it has to be made long again before the next
    // one.
    strMessage.assign(1280, '\0');
    const auto startHeader = std::chrono::steady_clock::now();
    ASSERT_EQ(VL_OK, port.Read(strMessage));
    // Below the time-out of 200 milliseconds, which shows that the total of 20 ended the read and
    // not the clock.
    EXPECT_LT(std::chrono::steady_clock::now() - startHeader, std::chrono::milliseconds(150));
    EXPECT_EQ(Header(7, 0, 20), strMessage);
}

TEST_F(USBPortTest, PlugInFailuresBecomePortErrors)
{
    CBSUSBMacPort port("Printer X:SN0001", 300);
    uint32_t nWritten = 0;
    // The first flag makes the plug-in's writes fail; the second, set further down, does the same
    // for its reads.
    m_pfnSetBehaviour(0, true, false, false);
    EXPECT_EQ(VL_E_PORT_IO, port.Write("x", nWritten));
    m_pfnSetBehaviour(0, false, true, false);
    std::string strMessage(3, '\0');
    EXPECT_EQ(VL_E_PORT_IO, port.Read(strMessage));

    // The name is not in the device list. The constructor still gives an object, which reports
    // itself as not open and refuses both directions.
    CBSUSBMacPort absent("Printer X:SN9999", 300);
    EXPECT_FALSE(absent.IsOpen());
    EXPECT_EQ(VL_E_PORT_IO, absent.Write("x", nWritten));
    EXPECT_EQ(VL_E_PORT_IO, absent.Read(strMessage));
}

TEST_F(USBPortTest, DeviceListAndParameters)
{
    std::vector<std::string> vecNames;
    EXPECT_EQ(VL_OK, CBSUSBMacConfigPortCreator::GetInstance().EnumeratePorts(vecNames));
    EXPECT_EQ((std::vector<std::string>{"Printer X:SN0001", "Scanner:SN2"}), vecNames);
    // Having no device is not an error: the call succeeds with an empty list.
    m_pfnReset("");
    // Cleared first, so the check holds whether the call replaces the names or adds to them.
    vecNames.clear();
    EXPECT_EQ(VL_OK, CBSUSBMacConfigPortCreator::GetInstance().EnumeratePorts(vecNames));
    EXPECT_TRUE(vecNames.empty());

    // A reference to the creator's own table, so the change made below reaches the creator and its
    // reset can be seen through the same name.
    CVLPortCreator::ParameterTable& table = CBSUSBMacConfigPortCreator::GetInstance().GetParameters();
    EXPECT_EQ(15000, table.at("TIMEOUT").nValue);
    EXPECT_EQ(16777215, table.at("TIMEOUT").nMaximum);
    EXPECT_EQ(1, table.at("MODEIN_RETRY").nValue);
    EXPECT_EQ(65535, table.at("MODEIN_RETRY").nMaximum);
    table.at("MODEIN_RETRY").nValue = 7;
    // Initializing again puts the default values back, so a setting changed before this call is
    // lost.
    CBSUSBMacConfigPortCreator::GetInstance().Initialize();
    EXPECT_EQ(1, table.at("MODEIN_RETRY").nValue);
    // Binding twice keeps the one binding.
    EXPECT_TRUE(CUSBPluginBinding::IsBound());
}

TEST(USBPluginBindingTest, MissingOrIncompletePlugInLeavesTheRouteOff)
{
    struct SCase
    {
        const char* m_szName;
        std::string m_strFolder;
    };
    const SCase aCases[] = {
        {"no plug-in", std::string(QD_TEST_BINARY_DIR) + "/test-plugins/none"},
        {"plug-in without RQCreatePrinterList", kNoListFolder},
    };
    // No fixture is used, because its SetUp demands a bound plug-in. Each case binds and ends on
    // its own.
    for (const SCase& c : aCases)
    {
        CUSBPluginBinding::SetPluginFolder(c.m_strFolder);
        // Initialize succeeds even though the binding fails, so a missing plug-in does not stop
        // the start-up; only IsBound tells the difference.
        EXPECT_EQ(VL_OK, CBSUSBMacConfigPortCreator::GetInstance().Initialize()) << c.m_szName;
        EXPECT_FALSE(CUSBPluginBinding::IsBound()) << c.m_szName;
        std::vector<std::string> vecNames;
        EXPECT_EQ(VL_OK, CBSUSBMacConfigPortCreator::GetInstance().EnumeratePorts(vecNames)) << c.m_szName;
        EXPECT_TRUE(vecNames.empty()) << c.m_szName;
        // A port is still created without the plug-in. The failure shows only when the port is
        // written to or read from.
        VLPortList listPorts = CBSUSBMacConfigPortCreator::GetInstance().Create("Printer X:SN0001:69", true, "");
        ASSERT_EQ(1u, listPorts.size());
        uint32_t nWritten = 0;
        EXPECT_EQ(VL_E_PORT_IO, listPorts[0]->Write("abcd", nWritten)) << c.m_szName;
        std::string strPayload;
        EXPECT_EQ(VL_E_PORT_IO, listPorts[0]->Read(strPayload)) << c.m_szName;
        // Ends this case before the next folder is tried.
        EXPECT_EQ(VL_OK, CBSUSBMacConfigPortCreator::GetInstance().Terminate());
    }
    // Unbinding an unbound plug-in, twice, changes nothing.
    CUSBPluginBinding::Unbind();
    CUSBPluginBinding::Unbind();
    EXPECT_FALSE(CUSBPluginBinding::IsBound());
    // The folder is shared by the whole process, so it is cleared for the tests that follow.
    CUSBPluginBinding::SetPluginFolder("");
}

TEST(USBConfigPortTest, RestSplitsAtTheLastColon)
{
    struct SCase
    {
        const char* m_szRest;
        const char* m_szDevice;
        const char* m_szPort;
    };
    // A device name may hold a colon itself, so only the last one separates the port. Without a
    // colon the whole text serves as both device and port, and a colon at the end leaves the port
    // empty.
    const SCase aCases[] = {
        {"Printer X:SN0001:69", "Printer X:SN0001", "69"},
        {"dev:69", "dev", "69"},
        {"69", "69", "69"},
        {"a:b:", "a:b", ""},
    };
    for (const SCase& c : aCases)
    {
        std::string strDevice;
        std::string strPort;
        CBSUSBMacConfigPort::SplitRest(c.m_szRest, strDevice, strPort);
        EXPECT_EQ(c.m_szDevice, strDevice) << c.m_szRest;
        EXPECT_EQ(c.m_szPort, strPort) << c.m_szRest;
    }
}
