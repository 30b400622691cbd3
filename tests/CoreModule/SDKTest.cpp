// CoreModule tests
// The SDK functions: states, option tables, log records, and no exception leaving any of them.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <new>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include <Poco/Exception.h>
#include <Poco/File.h>

#include "support/CallbackLog.h"
#include "support/EchoBehavior.h"
#include "support/LoopManyPortCreator.h"
#include "support/UdpResponder.h"
#include "support/VLLogCapture.h"
#include "VLEncrypt/EncryptFactory.h"
#include "VLLog/VLLog.h"
#include "VLPort/BSUSBMacConfigPortCreator.h"
#include "VLPort/UDPPortCreator.h"
#include "VLPort/VLPortCreator.h"
#include "VLProtocol/Packet.h"
#include "VLSDK/StaticRegistration.h"
#include "VLSDK/VLFunction.h"

using namespace vlq;
using namespace vlqtest;

namespace
{

// Calls the library's global functions as a client would and checks the result code, the
// out-argument and the log text each call leaves. The library is one process-wide state (options,
// port parameters, log), so a test starts it with Init or Initialize, and the fixture's TearDown
// calls Terminate. Protocols and port types live in registries that outlast Terminate, which is
// why the fixture registers its own once per suite. This name has to match the THROWER element in
// Definitions.
const char* const kThrower = "THROWER";

// The echo protocol, except that laying out a command named after an exception kind throws it.
class CThrowingBehavior : public CEchoBehavior
{
public:
    // Receives only the part after the dot: "THROWER.Memory" arrives as "Memory". Other commands
    // fall through to the echo behaviour.
    uint32_t InitPacket(const std::string& strCommand, CPacket& packet) override
    {
        // Poco's exceptions derive from std::exception, so a handler for std::exception placed
        // ahead of Poco's would take this one too and lose the distinction between a bad argument
        // and a failure.
        if (strCommand == "PocoInvalidArgument")
            throw Poco::InvalidArgumentException("bad");
        if (strCommand == "PocoIO")
            throw Poco::IOException("io");
        if (strCommand == "Memory")
            throw std::bad_alloc();
        if (strCommand == "StdInvalidArgument")
            throw std::invalid_argument("arg");
        if (strCommand == "StdRuntime")
            throw std::runtime_error("runtime");
        // An int has no what() and no base class, so only a catch-all handler can stop it.
        if (strCommand == "Unknown")
            throw 7;
        return CEchoBehavior::InitPacket(strCommand, packet);
    }
};

// An operator that this library did not make.
class CForeignOperator : public IVLPacketOperator
{
public:
    uint32_t SendPacket(const IVLPacket*, uint32_t, SecureSNMPContext*) override { return 0; }
    uint32_t RecvPacket(IVLPacket*&, int) override { return 0; }
    uint32_t SendRecvPacketAsync(const IVLPacket*, VLCompletionCallback, int, void*, uint32_t,
                                 SecureSNMPContext*) override
    {
        return 0;
    }
    uint32_t Cancel() override { return 0; }
};

// The element names are the registered protocol names. "NOPE", neither registered nor listed here,
// serves as the unknown protocol in the tests below.
std::string Definitions()
{
    return "<PacketFormat><ECHO/><THROWER/></PacketFormat>";
}

class SDKTest : public ::testing::Test
{
protected:
    // Runs once because a name can be registered only once: BehaviourRegistrations expects a
    // second registration to be refused.
    static void SetUpTestSuite()
    {
        RegisterEchoBehavior();
        RegisterBehavior<CThrowingBehavior>(kThrower);
        RegisterLoopManyPorts();
    }
    // Also runs when an ASSERT has ended the test early, so the next test finds the library
    // uninitialised. A test that has already terminated simply does it twice.
    void TearDown() override { Terminate(); }

    // A failing ASSERT returns from this function only; the calling test goes on and its later
    // checks fail as well.
    static void Init() { ASSERT_EQ(VL_OK, Initialize(Definitions(), kVLLogLevelOff, "", 0)); }

    static int Option(const std::string& strName)
    {
        // No option here is expected to hold this number, so a GetOption that succeeds without
        // writing shows up as a mismatch.
        int nValue = -12345;
        EXPECT_EQ(VL_OK, GetOption(strName, nValue)) << strName;
        return nValue;
    }
};

TEST_F(SDKTest, EveryFunctionNeedsInitialize)
{
    // DeletePacketOperator(nullptr) answers VL_E_INVALID_ARG once the library runs, so expecting
    // VL_E_NOT_INITIALIZED here fixes the order: the state is checked before the arguments.
    const std::pair<const char*, std::function<uint32_t()>> calls[] = {
        {"SetOption", [] { return SetOption("RETRY", 1); }},
        {"GetOption", [] {
             int n = 0;
             return GetOption("RETRY", n);
         }},
        {"CreatePacket", [] {
             IVLPacket* p = nullptr;
             return CreatePacket("ECHO.Request", p);
         }},
        {"CreatePacketFromBinary", [] {
             IVLPacket* p = nullptr;
             return CreatePacketFromBinary(EchoBytes('R', 1), p, 0, nullptr);
         }},
        {"GetCommandFromKeyName", [] {
             std::string s;
             return GetCommandFromKeyName("Id", "ECHO", s);
         }},
        {"CreatePacketOperator", [] {
             IVLPacketOperator* p = nullptr;
             return CreatePacketOperator("UDP:127.0.0.1:9", p, true, "");
         }},
        {"DeletePacketOperator", [] { return DeletePacketOperator(nullptr); }},
        {"StartDiscovery", [] {
             IVLPacketOperator* p = nullptr;
             return StartDiscovery("ECHO.Request", &CCallbackLog::Callback, p, "LOOPMANY:127.0.0.1:9", nullptr);
         }},
    };
    for (int nRound = 0; nRound < 2; ++nRound)
    {
        for (const auto& call : calls)
            EXPECT_EQ(VL_E_NOT_INITIALIZED, call.second()) << call.first << " round " << nRound;
        // After a Terminate the library is as uninitialised as before the first Initialize.
        Init();
        Terminate();
    }
    // The loop has just terminated the library, so this call checks that a second Terminate in a
    // row is harmless.
    Terminate();
    EXPECT_TRUE(IsBehaviorRegistered(kEchoProtocol));
}

TEST_F(SDKTest, InitializeTwiceAnswersAlreadyInitializedButAppliesTheLog)
{
    Init();
    const std::string strLog = std::string(QD_TEST_BINARY_DIR) + "/SDKTest_vl.log";
    // Records left by an earlier run would satisfy the searches below.
    std::remove(strLog.c_str());
    EXPECT_EQ(VL_E_ALREADY_INITIALIZED, Initialize(Definitions(), kVLLogLevelDebug, strLog, 1000));
    // Refused because TTL exists only behind a port type, as in "UDP:TTL". The refusal is the
    // record looked for below; 80000003 is VL_E_INVALID_ARG in hexadecimal.
    EXPECT_EQ(VL_E_INVALID_ARG, SetOption("TTL", 1));
    // Level 0 switches the log off again, which writes out what was queued.
    EXPECT_EQ(VL_E_ALREADY_INITIALIZED, Initialize(Definitions(), kVLLogLevelOff, "", 0));
    std::ifstream file(strLog);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(std::string::npos, text.str().find("SetOption:80000003")) << text.str();
    EXPECT_NE(std::string::npos, text.str().find("Initialize:80000001")) << text.str();
}

TEST_F(SDKTest, TerminateFlushesTheLogAfterItsExitRecord)
{
    const std::string strLog = std::string(QD_TEST_BINARY_DIR) + "/SDKTest_terminate.log";
    std::remove(strLog.c_str());
    ASSERT_EQ(VL_OK, Initialize(Definitions(), kVLLogLevelTrace, strLog, 1000));
    EXPECT_EQ(VL_OK, SetOption("RETRY", 3));
    Terminate();
    // Each line ends with the priority letter and the text.
    std::ifstream file(strLog);
    std::string strLine;
    std::vector<std::string> vecLines;
    while (std::getline(file, strLine))
        vecLines.push_back(strLine);
    // The size test has to come first: with a shorter line the unsigned subtraction would wrap and
    // compare would throw std::out_of_range. For " I:SetOption:0" the last 14 characters are
    // compared.
    const auto endsWith = [](const std::string& str, const std::string& strEnd) {
        return str.size() >= strEnd.size() && str.compare(str.size() - strEnd.size(), strEnd.size(), strEnd) == 0;
    };
    ASSERT_FALSE(vecLines.empty());
    // The file is read with no further library call in between, so Terminate itself must have
    // written its exit record and nothing after it.
    EXPECT_TRUE(endsWith(vecLines.back(), " I:Terminate:0")) << vecLines.back();
    EXPECT_TRUE(std::any_of(vecLines.begin(), vecLines.end(),
                            [&](const std::string& str) { return endsWith(str, " I:SetOption:0"); }));
    ASSERT_EQ(VL_OK, Initialize(Definitions(), kVLLogLevelOff, "", 0));
}

TEST_F(SDKTest, OverlongLogPathLeavesTheLibraryUninitialised)
{
    // A refused log path must fail the whole Initialize, not start the library without a log.
    EXPECT_EQ(VL_E_INVALID_ARG, Initialize(Definitions(), kVLLogLevelError, std::string(1026, 'a'), 1000));
    int nValue = 0;
    EXPECT_EQ(VL_E_NOT_INITIALIZED, GetOption("RETRY", nValue));
}

struct SOptionRow
{
    const char* szName;
    std::string strOption;
    int nValue;
    uint32_t nExpected;
    // For a refused value this is the option's default, since the row starts from a fresh
    // Initialize: RETRY 256 is refused and reads 0, UDP:TTL 257 is refused and reads 1.
    int nReadBack;  // the value read afterwards
};

TEST_F(SDKTest, OptionTable)
{
    // The large interval times 1000 is 3000000000, above the signed 32-bit maximum of 2147483647.
    // The interval rows all succeed, so what they read back does not depend on an earlier value,
    // which Initialize would not reset.
    const SOptionRow rows[] = {
        {"retry highest", "RETRY", 255, VL_OK, 255},
        {"retry above", "RETRY", 256, VL_E_INVALID_ARG, 0},
        {"retry negative", "RETRY", -1, VL_E_INVALID_ARG, 0},
        {"discover retry highest", "DISCOVER_RETRY", 255, VL_OK, 255},
        {"discover retry above", "DISCOVER_RETRY", 256, VL_E_INVALID_ARG, 2},
        {"interval", "DISCOVER_RETRY_INTERVAL", 500, VL_OK, 500},
        {"interval beyond 32-bit microseconds", "DISCOVER_RETRY_INTERVAL", 3000000, VL_OK, 3000000},
        {"interval negative", "DISCOVER_RETRY_INTERVAL", -5, VL_OK, -5},
        {"udp ttl highest", "UDP:TTL", 256, VL_OK, 256},
        {"udp ttl above", "UDP:TTL", 257, VL_E_INVALID_ARG, 1},
        {"udp timeout zero", "UDP:TIMEOUT", 0, VL_E_INVALID_ARG, 10000},
        {"udp ipver 3", "UDP:IPVER", 3, VL_E_INVALID_ARG, 0},
        {"test port type", "LOOPMANY:TIMEOUT", 1000, VL_OK, 1000},
        {"usb timeout zero", "BSUSBMacConfig:TIMEOUT", 0, VL_E_INVALID_ARG, 15000},
        {"usb mode-in retry", "BSUSBMacConfig:MODEIN_RETRY", 3, VL_OK, 3},
    };
    for (const SOptionRow& row : rows)
    {
        Init();
        EXPECT_EQ(row.nExpected, SetOption(row.strOption, row.nValue)) << row.szName;
        EXPECT_EQ(row.nReadBack, Option(row.strOption)) << row.szName;
        Terminate();
    }
    Init();
    // "UDP:ttl" and "retry" show that names are case-sensitive, ":TIMEOUT" has an empty port type,
    // and "TTL" lacks one.
    const char* const unknown[] = {"TTL", "UDP:ttl", "NOPE:TIMEOUT", ":TIMEOUT", "retry", ""};
    for (const char* szName : unknown)
    {
        int nValue = 77;
        EXPECT_EQ(VL_E_INVALID_ARG, SetOption(szName, 1)) << szName;
        EXPECT_EQ(VL_E_INVALID_ARG, GetOption(szName, nValue)) << szName;
        // A failed GetOption leaves the caller's variable as it was.
        EXPECT_EQ(77, nValue) << szName;
    }
}

TEST_F(SDKTest, InitializeResetsOptionsAndPortParameters)
{
    Init();
    // The values set here differ from the defaults expected below, so an option that is not reset
    // cannot pass by chance.
    ASSERT_EQ(VL_OK, SetOption("RETRY", 9));
    ASSERT_EQ(VL_OK, SetOption("DISCOVER_RETRY", 9));
    ASSERT_EQ(VL_OK, SetOption("DISCOVER_RETRY_INTERVAL", 700));
    ASSERT_EQ(VL_OK, SetOption("UDP:TTL", 64));
    ASSERT_EQ(VL_OK, SetOption("UDP:TIMEOUT", 5));
    Terminate();
    Init();
    EXPECT_EQ(0, Option("RETRY"));
    EXPECT_EQ(2, Option("DISCOVER_RETRY"));
    EXPECT_EQ(1, Option("UDP:TTL"));
    EXPECT_EQ(10000, Option("UDP:TIMEOUT"));
    EXPECT_EQ(0, Option("UDP:IPVER"));
    // Initialize leaves the discovery interval alone.
    EXPECT_EQ(700, Option("DISCOVER_RETRY_INTERVAL"));
}

TEST_F(SDKTest, BehaviourRegistrations)
{
    // No Initialize has run in this test: the registries can be queried without it.
    for (const char* szName : {"QDPC", "KavroSLP", "SNMPv1", "KSNMPv1s", "TFTP"})
        EXPECT_TRUE(IsBehaviorRegistered(szName)) << szName;
    EXPECT_FALSE(IsBehaviorRegistered("UDP"));
    EXPECT_FALSE(IsBehaviorRegistered(""));
    CVLLogCapture capture(kVLLogPrioError);
    EXPECT_EQ(VL_E_INVALID_ARG, SupportQDPC());
    EXPECT_TRUE(capture.Has(kVLLogPrioError, "Register:80000003 QDPC ALREADY EXISTS!"));
    // The port types and ciphers were registered before main as well.
    EXPECT_EQ(VL_E_INVALID_ARG, SupportUDP());
    EXPECT_EQ(VL_E_INVALID_ARG, SupportBSUSBMacConfig());
    EXPECT_EQ(VL_E_INVALID_ARG, SupportMode0());
    EXPECT_EQ(VL_E_INVALID_ARG, SupportOpenSSL());
}

TEST_F(SDKTest, DeletePacketOperatorRefusesWhatItDidNotMake)
{
    Init();
    EXPECT_EQ(VL_E_INVALID_ARG, DeletePacketOperator(nullptr));
    // This object lives on the stack, so the refusal must come before any attempt to delete it.
    CForeignOperator foreign;
    EXPECT_EQ(VL_E_INVALID_ARG, DeletePacketOperator(&foreign));
    IVLPacketOperator* pOperator = nullptr;
    ASSERT_EQ(VL_OK, CreatePacketOperator("UDP:127.0.0.1:9", pOperator, true, "127.0.0.1"));
    EXPECT_EQ(VL_OK, DeletePacketOperator(pOperator));
}

TEST_F(SDKTest, ExceptionsBecomeResultCodes)
{
    const std::pair<const char*, uint32_t> rows[] = {
        {"PocoInvalidArgument", VL_E_INVALID_ARG}, {"PocoIO", VL_E_FAIL},
        {"Memory", VL_E_OUT_OF_MEMORY},            {"StdInvalidArgument", VL_E_INVALID_ARG},
        {"StdRuntime", VL_E_FAIL},                 {"Unknown", VL_E_FAIL},
    };
    Init();
    CVLLogCapture capture(kVLLogPrioError);
    for (const auto& row : rows)
    {
        // Declared inside the loop so that the null check speaks for this call alone.
        IVLPacket* pPacket = nullptr;
        EXPECT_EQ(row.second, CreatePacket(std::string(kThrower) + "." + row.first, pPacket)) << row.first;
        EXPECT_EQ(nullptr, pPacket) << row.first;
    }
    // 80000000 is VL_E_FAIL. The thrown int carries no message, so a fixed text stands in its
    // place, while the next record ends with the what() text "arg".
    EXPECT_TRUE(capture.Has(kVLLogPrioError, "CreatePacket:80000000 UNKNOWN EXCEPTION!"));
    EXPECT_TRUE(capture.Has(kVLLogPrioError, "CreatePacket:80000003 arg"));
    // The SDK lock was released on every path.
    EXPECT_EQ(VL_OK, SetOption("RETRY", 1));
}

TEST_F(SDKTest, EntryAndExitRecords)
{
    Init();
    // Created after Init, so Initialize's own records stay out of the exact comparison below. A
    // call logs its bare name on entry and its name with the hexadecimal result on exit.
    CVLLogCapture capture(kVLLogPrioInformation);
    EXPECT_EQ(VL_OK, SetOption("RETRY", 1));
    EXPECT_EQ(VL_E_INVALID_ARG, SetOption("TTL", 1));
    const std::vector<std::string> vecTexts = capture.Texts(kVLLogPrioInformation);
    const std::vector<std::string> vecExpected = {"SetOption", "SetOption:0", "SetOption", "SetOption:80000003"};
    EXPECT_EQ(vecExpected, vecTexts);
}

TEST_F(SDKTest, PacketsByNameAndFromBytes)
{
    Init();
    IVLPacket* pPacket = nullptr;
    // A known protocol with an unknown command and an unknown protocol give different codes.
    EXPECT_EQ(VL_E_INVALID_ARG, CreatePacket("ECHO.Nothing", pPacket));
    EXPECT_EQ(VL_E_NO_PACKET_FORMAT, CreatePacket("NOPE.Request", pPacket));
    ASSERT_EQ(VL_OK, CreatePacketFromBinary(EchoBytes(kEchoReplyKind, 5, "x"), pPacket, 0, nullptr));
    uint32_t nId = 0;
    EXPECT_EQ(VL_OK, pPacket->getField("Id", nId));
    EXPECT_EQ(5u, nId);
    // The caller owns a packet the library hands out.
    delete pPacket;
    std::string strCommand;
    EXPECT_EQ(VL_E_INVALID_ARG, GetCommandFromKeyName("Id", "NOPE", strCommand));
}

TEST_F(SDKTest, StartDiscovery)
{
    Init();
    CUdpResponder responder(EchoReplies());
    const std::string strSpec = "LOOPMANY:" + responder.Address();
    IVLPacketOperator* pOperator = nullptr;
    CCallbackLog log;
    // The interval reads 0 and DISCOVER_RETRY is 2: refused, nothing handed out, nothing sent.
    ASSERT_EQ(VL_OK, SetOption("DISCOVER_RETRY_INTERVAL", 0));
    EXPECT_EQ(VL_E_INVALID_ARG, StartDiscovery("ECHO.Request", &CCallbackLog::Callback, pOperator, strSpec, &log));
    EXPECT_EQ(nullptr, pOperator);
    // The interval is still 0 here, yet the answer is VL_E_PORT_OPEN: an address without a port is
    // reported ahead of the bad interval.
    EXPECT_EQ(VL_E_PORT_OPEN,
              StartDiscovery("ECHO.Request", &CCallbackLog::Callback, pOperator, "LOOPMANY:127.0.0.1", &log));
    ASSERT_EQ(VL_OK, SetOption("DISCOVER_RETRY_INTERVAL", 100));
    EXPECT_EQ(VL_E_INVALID_ARG, StartDiscovery("ECHO.Nothing", &CCallbackLog::Callback, pOperator, strSpec, &log));
    EXPECT_EQ(nullptr, pOperator);
    EXPECT_EQ(0, responder.RequestCount());

    ASSERT_EQ(VL_OK, StartDiscovery("ECHO.Request", &CCallbackLog::Callback, pOperator, strSpec, &log, "ignored"));
    ASSERT_NE(nullptr, pOperator);
    const std::vector<SHeard> vecHeard = log.WaitFor(3, 3000);
    ASSERT_EQ(3u, vecHeard.size());
    for (const SHeard& heard : vecHeard)
        EXPECT_EQ(VL_OK, heard.nResult);
    // Deleted while log is still alive, because its address was passed as the callback's context.
    EXPECT_EQ(VL_OK, DeletePacketOperator(pOperator));
}

} // namespace
