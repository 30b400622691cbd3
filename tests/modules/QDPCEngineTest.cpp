// The QDPC protocol engine over a loopback transport: packet lists and their events, retries and
// time-outs, skipped functions, the destination fan-outs, the reply verdicts in unicast and
// broadcast, the MAC filter with Mode0 requests and spoofed replies, and the idle receive.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "QDCallbackInfo.h"
#include "QDFunctionListener.h"
#include "QDMDQDPC.h"
#include "QDModuleController.h"
#include "QDModuleInstance.h"
#include "QDModuleParamCollection.h"
#include "QDPC.h"
#include "QDPCPacket.h"
#include "QDPCPacketFormat.h"
#include "QDProgressListener.h"
#include "QDProperty.h"
#include "QDSubnetInfo.h"
#include "QDSubnetInfoList.h"
#include "QDTarget.h"
#include "support/ModuleEngine.h"
#include "support/ModuleTestSupport.h"
#include "support/UdpTestTransport.h"

namespace
{

// Runs packet lists from a QDPC document against loopback responders and checks what was sent, how
// each received datagram was judged and what ended up in the target's properties. A test sets
// properties and user constants, and Run or RunError then issues the request through one of the
// mapped instances, whose nested transport does the sending. Responders build their replies from
// the request bytes, so a reply matches its request unless a test alters it on purpose. The test
// transport's log is static and shared between tests, so the fixture clears it and tests clear it
// again between steps where they count datagrams. Properties also persist between runs on the same
// target, which several tests rely on.
const char* const kMapping = R"(<ModuleMapping>
  <Instance name="Q" module="QDMDQDPC" method="Request"><Instance name="Sock" module="QDMDTestSock"/></Instance>
  <Instance name="QSend" module="QDMDQDPC" method="Send"><Instance name="Sock" module="QDMDTestSock"/></Instance>
  <Instance name="QOther" module="QDMDQDPC" method="Other"><Instance name="Sock" module="QDMDTestSock"/></Instance>
  <Instance name="QRecv" module="QDMDQDPC" method="Recv"><Instance name="Sock" module="QDMDTestSock"/></Instance>
  <Instance name="Bare" module="QDMDQDPC" method="Request"/>
  <Instance name="QReal" module="QDMDQDPC" method="Request">
    <Instance name="Sock" module="QDMDSock"><Const name="toAddress" value="127.0.0.1"/></Instance></Instance>
</ModuleMapping>)";

// The lists differ mostly in the flags of one function, so a test selects a behaviour by choosing
// a list name. Function 0900 deliberately has no PacketFormat, which makes the middle entry of
// "Three" one that gets skipped. Format 0100 has a propertyPath of its own, and that is where the
// result code of a reply is stored.
const char* const kQDPC = R"(<QDPC>
  <KeyProperty name="MACAddress" propertyPath="MACAddress"/>
  <KeyProperty name="DeviceNumber" propertyPath="QDPC.DeviceNumber"/>
  <KeyProperty name="QDPCVersion" propertyPath="QDPC.Version"/>
  <KeyProperty name="EncryptionMode" propertyPath="QDPC.EncryptionMode"/>
  <KeyProperty name="EncryptionType" propertyPath="QDPC.EncryptionType"/>
  <PacketList name="Get"><Function deviceType="00" function="0100" packetType="P"/></PacketList>
  <PacketList name="GetX"><Function deviceType="00" function="0100" packetType="P"/></PacketList>
  <PacketList name="GetTolerant"><Function deviceType="00" function="0100" packetType="P" onError="false"
    onUnsupported="false" onErrorWithData="false"/></PacketList>
  <PacketList name="GetWithData"><Function deviceType="00" function="0100" packetType="P" errorWithDataOK="true"/></PacketList>
  <PacketList name="GetSave"><Function deviceType="00" function="0100" packetType="P" saveDeviceNumber="true"/></PacketList>
  <PacketList name="Three"><Function deviceType="00" function="0100" packetType="P"/>
    <Function deviceType="00" function="0900" packetType="P"/><Function deviceType="00" function="0100" packetType="P"/></PacketList>
  <PacketList name="Quiet"><Function deviceType="00" function="0100" packetType="P" onTimeout="false"/>
    <Function deviceType="00" function="0200" packetType="S" forceSetup="true"/></PacketList>
  <PacketList name="Set"><Function deviceType="00" function="0200" packetType="S"/></PacketList>
  <PacketList name="SetForced"><Function deviceType="00" function="0200" packetType="S" forceSetup="true"/></PacketList>
  <PacketList name="V3"><Function deviceType="00" function="0300" packetType="P"/></PacketList>
  <PacketList name="WithMAC"><Function deviceType="00" function="0400" packetType="P"/></PacketList>
  <PacketFormat deviceType="00" function="0100" propertyPath="QDPC.Result.000100">
    <RecvDataFormat packetType="p"><Field name="MAC" propertyPath="MACAddress" type="MACAddress"/>
      <Field name="Name" propertyPath="Info.Name" type="VarString"/></RecvDataFormat>
  </PacketFormat>
  <PacketFormat deviceType="00" function="0200"><SendDataFormat>
    <Field name="Name" propertyPath="Info.Name" type="VarString"/></SendDataFormat></PacketFormat>
  <PacketFormat deviceType="00" function="0300" version="3"/>
  <PacketFormat deviceType="00" function="0400">
    <SendDataFormat><Field name="MAC" propertyPath="MACAddress" type="MACAddress"/></SendDataFormat>
    <RecvDataFormat><Field name="MAC" propertyPath="MACAddress" type="MACAddress"/>
      <Field name="Name" propertyPath="Info.Name" type="VarString"/></RecvDataFormat>
  </PacketFormat>
</QDPC>)";

// These bytes must agree with the text "02:00:00:12:34:56" that the tests store as the target's
// MACAddress. A reply with kMAC counts as coming from the expected device, one with kOtherMAC as
// coming from a different one.
const TDatagram kMAC = {0x02, 0x00, 0x00, 0x12, 0x34, 0x56};
const TDatagram kOtherMAC = {0x02, 0x00, 0x00, 0x65, 0x43, 0x21};

// A reply to a request: "KAVRO", the request's letter + 0x20, its device type, the device number,
// its function, the result, the data length and the MAC field with a name.
TDatagram Reply(const TDatagram& request, unsigned short result, const TDatagram& mac = kMAC,
                unsigned char deviceNumber = 0x05, const char* name = "dev")
{
    const std::string text(name);
    TDatagram reply;
    reply.reserve(14 + mac.size() + 2 + text.size());
    // The first 14 bytes are the header, so the request must be at least that long. Copying it
    // carries over the magic, the device type at index 6 and the function at 8 and 9, which the
    // engine compares with what it sent.
    reply.assign(request.begin(), request.begin() + 14);
    // Adding 0x20 turns the upper-case request letter into its lower-case reply letter, for
    // example 'P' (0x50) into 'p' (0x70).
    reply[5] = static_cast<unsigned char>(request[5] + 0x20);
    reply[7] = deviceNumber;
    // Two-byte numbers go high byte first: 0xF001 is written as F0 at index 10 and 01 at index 11.
    reply[10] = static_cast<unsigned char>(result >> 8);
    reply[11] = static_cast<unsigned char>(result);
    reply.insert(reply.end(), mac.begin(), mac.end());
    // The name is a VarString with a two-byte length in front. The high byte is fixed at 0, so a
    // name must stay within 255 characters.
    reply.push_back(0);
    reply.push_back(static_cast<unsigned char>(text.size()));
    reply.insert(reply.end(), text.begin(), text.end());
    // The length counts what follows the header and can only be filled in once the body is
    // complete. With the name "dev" it is 6 + 2 + 3 = 11, so the two bytes are 0 and 11 and the
    // whole reply has 25 bytes.
    const size_t length = reply.size() - 14;
    reply[12] = static_cast<unsigned char>(length >> 8);
    reply[13] = static_cast<unsigned char>(length);
    return reply;
}

// Records each progress event as its name and value joined by a space, such as
// "EVENT_DONE_ONE_PACKET 2". Run depends on this form, since it finds the end of a request by the
// prefix of the last entry. One object can be passed for both listener arguments of a request
// because it implements both interfaces.
struct SEvents : IQDProgressListener, IQDFunctionListener
{
    std::vector<std::string> m_Events;
    void OnProgress(CQDCMApi*, CQDModuleInstance*, CQDTarget*, CQDCallbackInfo* pRecord) override
    {
        m_Events.push_back(std::string(pRecord->GetEventName().GetBuffer()) + " " +
                           std::to_string(pRecord->GetEventValue()));
    }
};

// Gives each test a fresh engine with both documents and one target to send requests for. The
// engine must outlive the target, and the test transport must be known before a mapped instance
// asks for "QDMDTestSock".
class QDPCEngineTest : public ::testing::Test
{
protected:
    QDPCEngineTest()
    {
        // Registration comes first because the mapping given to the engine names the test
        // transport. The log is cleared here since it is static and would otherwise still hold the
        // datagrams of the previous test.
        CUdpTestTransport::Register();
        CUdpTestTransport::ClearLog();
        m_pEngine.reset(new CModuleEngine(std::map<std::string, std::string>{{"QDPC", kQDPC}, {"ModuleMapping", kMapping}}));
        m_pTarget = m_pEngine->Api().NewTarget();
    }
    // The destructor body runs before the members are destroyed, so the target goes away while
    // m_pEngine is still alive.
    ~QDPCEngineTest() override { m_pTarget->Destroy(false); }

    // Creates the property when it is absent, so the result can be written to at once. Checks
    // should use Existing instead, because looking with Property would itself bring the property
    // into being.
    CQDProperty* Property(const char* path) { return m_pTarget->GetRootProperty()->FindProperty(path, true); }
    // Returns null for a property that isn't there, which is how the tests tell "nothing was
    // stored" from "stored but empty".
    CQDProperty* Existing(const char* path) { return m_pTarget->GetRootProperty()->FindProperty(path, false); }

    // Runs the instance's method on the list against the responder (none: port 9 of nothing).
    void Run(const char* instance, const char* list, CLoopbackResponder* pResponder, int timeout = 2000,
             int retry = -1, SEvents* pEvents = nullptr)
    {
        CQDModuleParamCollection params;
        params.AddNew("toPort")->SetLong(pResponder != nullptr ? pResponder->Port() : 9);
        params.AddNew("timeout")->SetLong(timeout);
        // A negative count leaves the parameter out altogether, so the request runs with the
        // engine's own default rather than with an explicit value.
        if (retry >= 0)
            params.AddNew("retry")->SetLong(retry);
        // An exception from Request passes straight through to the caller, which RunError turns
        // into text. A non-null result means that a listener was given: the loop below
        // dereferences pEvents without checking it.
        CQDModuleInstance* running = m_pTarget->Request(instance, list, pEvents, pEvents, nullptr, &params, 0, nullptr);
        if (running != nullptr)
        {
            // The first call delivers what is already queued, without waiting. The loop then
            // continues until the last recorded event starts with "EVENT_END"; rfind with position
            // 0 is a plain prefix test. If no event has arrived after the first call, the loop
            // doesn't start. The instance is destroyed only after that, so that its events have
            // been delivered by then.
            m_pEngine->Api().ProcessCallback(0);
            while (!pEvents->m_Events.empty() && pEvents->m_Events.back().rfind("EVENT_END", 0) != 0)
                m_pEngine->Api().ProcessCallback(100);
            m_pEngine->Controller()->DestroyModuleInstance(running);
        }
    }

    std::string RunError(const char* instance, const char* list, CLoopbackResponder* pResponder, int timeout = 2000,
                         int retry = -1)
    {
        // Gives the exception as text, with "" when none was thrown. For a bad result the text
        // holds the class, the protocol name and the code in decimal, so 0xF001 appears as 61441.
        return ModuleExceptionText([&] { Run(instance, list, pResponder, timeout, retry); });
    }

    std::unique_ptr<CModuleEngine> m_pEngine;
    CQDTarget* m_pTarget = nullptr;
};

// Answers every request with the first datagrams, then a good reply of the expected device.
CLoopbackResponder::THandler Answer(std::vector<std::function<TDatagram(const TDatagram&)>> first, bool good = true)
{
    // The handler is kept by the responder after this function has returned, so it captures the
    // makers by value. The order of the replies matters: the doubtful ones go out first, and the
    // closing one carries the name "good", so the stored name reveals whether the engine went on
    // reading past them.
    return [first, good](const TDatagram& request, int) {
        std::vector<TDatagram> replies;
        for (const auto& make : first)
            replies.push_back(make(request));
        if (good)
            replies.push_back(Reply(request, 0x0000, kMAC, 0x05, "good"));
        return replies;
    };
}

TEST_F(QDPCEngineTest, VerdictsInUnicastAndBroadcast)
{
    // One reply and the verdict expected for it. An exception, the statuses of the datagrams and
    // the stored name are checked together, because two verdicts can agree in one of them and
    // differ in another.
    struct Row
    {
        const char* name;
        const char* list;
        bool unicast;
        std::function<TDatagram(const TDatagram&)> reply;
        std::string error;                // the request's exception, "" for none
        // Status 0 is a reply that was taken, 1 one that is malformed or doesn't belong to the
        // request, and 2 one that is well formed but rejected for its result or its MAC address.
        // When the request throws, no status is recorded for that datagram, so those rows expect
        // an empty list.
        std::vector<int> statuses;        // of the datagrams read
        const char* name_stored;          // "Info.Name" afterwards
    };
    // Builds a maker for a reply with the given result and address. The inner lambda holds copies
    // of both because it runs later, when the responder handles a request. The name "first" sets
    // this reply apart from the "good" one that follows it.
    const auto result = [](unsigned short r, const TDatagram& mac = kMAC) {
        return [r, mac](const TDatagram& q) { return Reply(q, r, mac, 5, "first"); };
    };
    // Read {1, 0} or {2, 0} as "the first reply was passed over and the good one taken". A lone
    // {2} means that the failure was tolerated but still ended the wait, so the good reply stays
    // unread and nothing is stored. Broadcast differs: F001, FF02 and 1001 are passed over even in
    // the plain "Get" list, since another device may yet answer, while FF01 from the expected
    // device still ends the request. The oversized reply is taken because the bytes beyond the
    // header's length are ignored.
    const std::vector<Row> rows = {
        {"0000", "Get", true, result(0x0000), "", {0}, "first"},
        {"F001 onError", "Get", true, result(0xF001), "EQDErrorResultException QDPC(00-0100 P) 61441", {}, "<none>"},
        {"F001 tolerated", "GetTolerant", true, result(0xF001), "", {2}, "<none>"},
        {"1001 onErrorWithData", "Get", true, result(0x1001), "EQDErrorResultException QDPC(00-0100 P) 4097", {}, "<none>"},
        {"1001 errorWithDataOK", "GetWithData", true, result(0x1001), "", {0}, "first"},
        {"1001 tolerated", "GetTolerant", true, result(0x1001), "", {2}, "<none>"},
        {"FF01 unicast", "Get", true, result(0xFF01), "EQDErrorResultException QDPC(00-0100 P) 65281", {}, "<none>"},
        {"E000 is success", "Get", true, result(0xE000), "", {0}, "first"},
        {"F001 other device", "Get", true, result(0xF001, kOtherMAC), "", {2, 0}, "good"},
        {"0000 other device", "Get", true, result(0x0000, kOtherMAC), "", {2, 0}, "good"},
        {"q to P", "Get", true, [](const TDatagram& q) { TDatagram r = Reply(q, 0); r[5] = 'q'; return r; }, "", {1, 0}, "good"},
        {"wrong magic", "Get", true, [](const TDatagram& q) { TDatagram r = Reply(q, 0); r[0] = 'X'; return r; }, "", {1, 0}, "good"},
        {"truncated", "Get", true, [](const TDatagram& q) { return TDatagram(q.begin(), q.begin() + 9); }, "", {1, 0}, "good"},
        {"body past its data", "Get", true, [](const TDatagram& q) { TDatagram r = Reply(q, 0); r.resize(r.size() - 2); return r; }, "", {1, 0}, "good"},
        // The header is whole and the MAC field too; the name field the header's length counts is missing.
        {"fields cut short", "Get", true, [](const TDatagram& q) { TDatagram r = Reply(q, 0); r.resize(14 + 6); return r; }, "", {1, 0}, "good"},
        {"all fields cut off", "Get", true, [](const TDatagram& q) { TDatagram r = Reply(q, 0); r.resize(14); return r; }, "", {1, 0}, "good"},
        {"other function", "Get", true, [](const TDatagram& q) { TDatagram r = Reply(q, 0); r[9] = 2; return r; }, "", {1, 0}, "good"},
        {"oversized", "Get", true, [](const TDatagram& q) { TDatagram r = Reply(q, 0); r.resize(900, 0xEE); return r; }, "", {0}, "dev"},
        {"broadcast F001", "Get", false, result(0xF001), "", {2, 0}, "good"},
        {"broadcast FF02", "Get", false, result(0xFF02), "", {2, 0}, "good"},
        {"broadcast FF01", "Get", false, result(0xFF01), "EQDErrorResultException QDPC(00-0100 P) 65281", {}, "<none>"},
        {"broadcast FF01 tolerated", "GetTolerant", false, result(0xFF01), "", {2}, "<none>"},
        {"broadcast FF01 other device", "Get", false, result(0xFF01, kOtherMAC), "", {2, 0}, "good"},
        {"broadcast 1001", "Get", false, result(0x1001), "", {2, 0}, "good"},
        {"broadcast 1001 tolerated", "GetTolerant", false, result(0x1001), "", {2, 0}, "good"},
        {"broadcast 0000", "Get", false, result(0x0000), "", {0}, "first"},
    };
    for (const Row& row : rows)
    {
        // Clearing the tree removes the name stored by the previous row, which would otherwise
        // pass for a result of this one. It also removes the MAC address, so that has to be set
        // again before the request; the rows with another device need it to compare against.
        m_pTarget->GetRootProperty()->RemoveAllChildren();
        Property("MACAddress")->SetString(CQDString("02:00:00:12:34:56"));
        // The constant stays in force until it is overwritten, so each row sets it explicitly
        // instead of setting it just for broadcast.
        m_pEngine->Api().SetUserConst("unicast", row.unicast ? "true" : "false", nullptr, "Q");
        CUdpTestTransport::ClearLog();
        CLoopbackResponder responder(Answer({row.reply}));
        EXPECT_EQ(row.error, RunError("Q", row.list, &responder)) << row.name;
        EXPECT_EQ(row.statuses, CUdpTestTransport::Log().m_Statuses) << row.name;
        CQDProperty* stored = Existing("Info.Name");
        EXPECT_EQ(row.name_stored, std::string(stored != nullptr ? stored->ToString(nullptr).GetBuffer() : "<none>"))
            << row.name;
    }
}

// Replies too short for their header and replies cut short behind an intact header end alike: no
// reply came, and the request times out with nothing stored.
TEST_F(QDPCEngineTest, ShortRepliesAloneEndInTheTimeOut)
{
    // Nine bytes end inside the 14-byte header. Twenty bytes hold the header and the whole MAC
    // field but nothing of the name field, although the header's length still counts it.
    const std::vector<std::pair<const char*, size_t>> cuts = {{"header cut", 9}, {"fields cut", 14 + 6}};
    for (const auto& cut : cuts)
    {
        m_pTarget->GetRootProperty()->RemoveAllChildren();
        CUdpTestTransport::ClearLog();
        const size_t nSize = cut.second;
        // The false at the end leaves out the closing good reply, so the cut one is all that
        // arrives. The engine keeps waiting after it and the 300 ms run out, just as with a device
        // that doesn't answer.
        CLoopbackResponder responder(Answer({[nSize](const TDatagram& q) {
                                                TDatagram r = Reply(q, 0);
                                                r.resize(nSize);
                                                return r;
                                            }},
                                            false));
        EXPECT_EQ("EQDTimeoutException", RunError("Q", "Get", &responder, 300)) << cut.first;
        EXPECT_EQ(nullptr, Existing("Info.Name")) << cut.first;
    }
}

TEST_F(QDPCEngineTest, ResultPropertyHoldsTheLastDatagramsResult)
{
    Property("MACAddress")->SetString(CQDString("02:00:00:12:34:56"));
    // The first reply has result 0xF001 and comes from another device; the good one after it has
    // 0x0000. Reading 0 afterwards shows that the later datagram's result replaced the earlier
    // one, and the default of -1 would show up if there were no value.
    CLoopbackResponder responder(Answer({[](const TDatagram& q) { return Reply(q, 0xF001, kOtherMAC); }}));
    Run("Q", "Get", &responder);
    EXPECT_EQ(0, Existing("QDPC.Result.000100")->ToLong(-1));
    // The second request gets no answer at all. The property still exists from the first run but
    // has been emptied, so a time-out can't leave the previous request's result behind as if it
    // were current.
    CLoopbackResponder silent([](const TDatagram&, int) { return std::vector<TDatagram>{}; });
    RunError("Q", "Get", &silent, 100);
    EXPECT_TRUE(Existing("QDPC.Result.000100")->IsEmpty()) << "emptied while the request is out";
}

TEST_F(QDPCEngineTest, ProgressEventsCountSkippedFunctions)
{
    // An empty list of first replies makes this responder send the good reply straight away.
    CLoopbackResponder responder(Answer({}));
    SEvents events;
    // The start and end events carry the number of functions in the list, 3, and the ones between
    // carry a running count. Function 0900 raises its event although nothing is sent for it, so a
    // progress display reaches 3 of 3 while the responder sees just two requests.
    Run("Q", "Three", &responder, 2000, -1, &events);
    EXPECT_EQ((std::vector<std::string>{"EVENT_START_PACKETLIST 3", "EVENT_DONE_ONE_PACKET 1", "EVENT_DONE_ONE_PACKET 2",
                                        "EVENT_DONE_ONE_PACKET 3", "EVENT_END_PACKETLIST 3"}),
              events.m_Events);
    EXPECT_EQ(2u, responder.Received().size()) << "the function without a format is skipped";
}

TEST_F(QDPCEngineTest, RetriesAndTimeouts)
{
    CLoopbackResponder silent([](const TDatagram&, int) { return std::vector<TDatagram>{}; });
    // The retry value is the total number of sends, not the number of extra ones: 3 gives three
    // datagrams, and the time-out exception comes once they are used up.
    EXPECT_EQ("EQDTimeoutException", RunError("Q", "Get", &silent, 100, 3));
    EXPECT_EQ(3u, CUdpTestTransport::Log().m_Sent.size());

    CUdpTestTransport::ClearLog();
    // The same retry value has no effect here, because "Send" doesn't wait for a reply and so has
    // no time-out to repeat after.
    EXPECT_EQ("", RunError("QSend", "Get", &silent, 100, 3));
    EXPECT_EQ(1u, CUdpTestTransport::Log().m_Sent.size()) << "\"Send\" sends once";

    // A function whose onTimeout is false does not end the list.
    CUdpTestTransport::ClearLog();
    // The first function times out quietly and the list goes on to the second, whose own time-out
    // throws. That accounts for both the exception and the count of two. The second function needs
    // forceSetup in this list because no property was modified and it would be skipped otherwise.
    EXPECT_EQ("EQDTimeoutException", RunError("Q", "Quiet", &silent, 100));
    EXPECT_EQ(2u, CUdpTestTransport::Log().m_Sent.size());

    // These three end differently: an instance with no transport nested in it and an unknown list
    // name both finish without an error, whereas a method name that the module doesn't know
    // throws.
    EXPECT_EQ("", RunError("Bare", "Get", &silent)) << "no transport: nothing is sent";
    EXPECT_EQ("", RunError("Q", "NoSuchList", &silent));
    EXPECT_EQ("EQDUnsupportedException", RunError("QOther", "Get", &silent));
}

TEST_F(QDPCEngineTest, SkippedFunctions)
{
    CLoopbackResponder responder(Answer({}));
    Property("Info.Name")->SetString(CQDString("x"));
    // Writing the name marks it as modified, so the mark has to be cleared before the first run.
    // Without this step the "Set" function would be sent and the expected count of 0 would not
    // hold.
    m_pTarget->ResetModifyProperties();
    Run("QSend", "Set", &responder);
    EXPECT_EQ(0u, CUdpTestTransport::Log().m_Sent.size()) << "nothing modified";
    // The property is still unmodified here, so it is forceSetup alone that gets this one sent.
    Run("QSend", "SetForced", &responder);
    EXPECT_EQ(1u, CUdpTestTransport::Log().m_Sent.size());
    // A new value marks the property again and the plain "Set" list now sends. The log hasn't been
    // cleared since the start of the test, so this datagram is the second one, at index 1.
    Property("Info.Name")->SetString(CQDString("y"));
    Run("QSend", "Set", &responder);
    ASSERT_EQ(2u, CUdpTestTransport::Log().m_Sent.size());
    const TDatagram sent = CUdpTestTransport::Log().m_Sent[1].second;
    // After the magic and the letter 'S' come device type 0, device number 0, function 02 00 and
    // an empty result. The data length is 3: two bytes for the name's length and one for 'y'.
    EXPECT_EQ((TDatagram{'K', 'A', 'V', 'R', 'O', 'S', 0, 0, 0x02, 0x00, 0, 0, 0, 3, 0, 1, 'y'}), sent);

    // Versions: a format of version 3 serves devices of version 3 and up, and of version -1.
    CUdpTestTransport::ClearLog();
    // The property holds the version as a character, not as a number. '2' counts as lower than the
    // format's version 3, so nothing is sent, while '9' is high enough.
    Property("QDPC.Version")->SetByte('2');
    Run("QSend", "V3", &responder);
    EXPECT_EQ(0u, CUdpTestTransport::Log().m_Sent.size());
    Property("QDPC.Version")->SetByte('9');
    Run("QSend", "V3", &responder);
    EXPECT_EQ(1u, CUdpTestTransport::Log().m_Sent.size());
}

TEST_F(QDPCEngineTest, DestinationFanOuts)
{
    CQDSubnetInfoList* addresses = m_pEngine->Controller()->GetToAddrInfoList();
    for (int i = 1; i <= 12; ++i)
    {
        CQDSubnetInfo* info = addresses->Add(new CQDSubnetInfo());
        info->SetAddress(("127.0.0." + std::to_string(100 + i)).c_str());
    }
    CQDSubnetInfo* outside = addresses->Add(new CQDSubnetInfo());
    outside->SetAddress("not-an-address");
    CQDSubnetInfoList* subnets = m_pEngine->Controller()->GetSubnetInfoList();
    for (const char* net : {"127.0.1.0", "127.0.2.0"})
    {
        CQDSubnetInfo* info = subnets->Add(new CQDSubnetInfo());
        info->SetAddress(net);
        info->SetMask("255.255.255.0");
    }
    m_pEngine->Api().SetUserConst("useToAddrList", "true", nullptr, "QSend");
    // With no responder the datagrams go to port 9 and nobody answers. That is fine for "Send",
    // which doesn't read. The log counts 13 because the attempt for the unusable address is
    // recorded along with the 12 good ones.
    Run("QSend", "Get", nullptr);
    std::vector<std::string> destinations;
    for (const auto& sent : CUdpTestTransport::Log().m_Sent)
        destinations.push_back(sent.first);
    ASSERT_EQ(13u, destinations.size()) << "a failing address does not end the loop";
    EXPECT_EQ("127.0.0.101:9", destinations[0]);
    EXPECT_EQ("127.0.0.112:9", destinations[11]);
    // The address list pauses a millisecond after the first datagram and after every fifth one.
    const auto sentAt = CUdpTestTransport::Log().m_SentAt;
    // The indexes are those of the datagrams after which a pause falls, so each one is compared
    // with its successor. Index 10 needs at least 12 recorded times, which the 13 asserted above
    // provide.
    for (size_t i : {0u, 5u, 10u})
        EXPECT_GE(sentAt[i + 1] - sentAt[i], std::chrono::milliseconds(1)) << "no pause after datagram " << i;

    CUdpTestTransport::ClearLog();
    m_pEngine->Api().SetUserConst("useSubnet", "true", nullptr, "QSend");
    Run("QSend", "Get", nullptr);
    destinations.clear();
    for (const auto& sent : CUdpTestTransport::Log().m_Sent)
        destinations.push_back(sent.first);
    EXPECT_EQ((std::vector<std::string>{"127.0.1.255:9", "127.0.2.255:9"}), destinations);

    // An empty "toAddress" is removed: the transport's own destination is used.
    CUdpTestTransport::ClearLog();
    // Both fan-outs have to be off before the plain destination can be observed, since their
    // constants stay in force from the steps above.
    m_pEngine->Api().SetUserConst("useSubnet", "false", nullptr, "QSend");
    m_pEngine->Api().SetUserConst("useToAddrList", "false", nullptr, "QSend");
    // The request is made directly because Run has no way to pass a "toAddress". If the empty text
    // were handed on as it is, the transport would be left with no usable destination; the result
    // is its own 127.0.0.1.
    CQDModuleParamCollection params;
    params.AddNew("toAddress")->SetString(CQDString(""));
    params.AddNew("toPort")->SetLong(9);
    m_pTarget->Request("QSend", "Get", nullptr, nullptr, nullptr, &params, 0, nullptr);
    ASSERT_EQ(1u, CUdpTestTransport::Log().m_Sent.size());
    EXPECT_EQ("127.0.0.1:9", CUdpTestTransport::Log().m_Sent[0].first);
}

TEST_F(QDPCEngineTest, EncipheredRequestsAndSpoofedReplies)
{
    // The device enciphers in Mode0; the request carries the MAC field, enciphered.
    Property("MACAddress")->SetString(CQDString("02:00:00:12:34:56"));
    Property("QDPC.EncryptionMode")->SetByte(1);
    Property("QDPC.EncryptionType")->SetByte(1);
    CQDMDQDPC* driver = dynamic_cast<CQDMDQDPC*>(m_pEngine->Controller()->GetModule("QDMDQDPC"));
    // The key is the device type followed by the function, so "000400" stands for type 00 and
    // function 0400.
    const CQDPCPacketFormat* format = driver->FindPacketFormat("000400");
    // A second protocol object plays the device's side. Its state must be set before the first
    // call of crypt, because Encrypt and Decrypt take the encryption settings and the MAC address
    // from the object they are given.
    CQDPC device(driver);
    device.SetDeviceState(0, 1, 1, 0, CQDMACAddress(kMAC.data()));
    // Runs the bytes through a temporary packet and returns a copy, so nothing refers to the
    // packet after it is gone. The same format serves both directions, for the request as well as
    // for the replies.
    const auto crypt = [&](const TDatagram& bytes, bool encipher) {
        CQDPCPacket packet;
        packet.Append(bytes.data(), static_cast<int>(bytes.size()));
        if (encipher)
            packet.Encrypt(&device, format);
        else
            packet.Decrypt(&device, format);
        return TDatagram(packet.GetData(), packet.GetData() + packet.GetSize());
    };
    // This and the spoofer are declared before the responder, whose handler refers to them. Locals
    // are destroyed in reverse order, so the responder goes first and its handler can't run with
    // either of them already gone.
    TDatagram plainRequest;
    std::unique_ptr<CLoopbackResponder> spoofer(
        new CLoopbackResponder([](const TDatagram&, int) { return std::vector<TDatagram>{}; }, "127.0.0.2"));
    CLoopbackResponder responder([&](const TDatagram& request, int fromPort) {
        // The replies are built from the deciphered request and then enciphered, so both of them
        // decipher properly in the engine. They differ in the MAC address and the name, which
        // leaves the address filter as the thing that tells them apart.
        plainRequest = crypt(request, false);
        spoofer->SendTo(fromPort, crypt(Reply(plainRequest, 0, kOtherMAC, 5, "spoof"), true));
        // The two replies leave from different sockets, so their order of arrival isn't
        // guaranteed. The pause lets the spoofed one arrive first; otherwise the real one could
        // end the request before the filter had anything to reject.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return std::vector<TDatagram>{crypt(Reply(plainRequest, 0, kMAC, 5, "real"), true)};
    });
    Run("Q", "WithMAC", &responder);
    // The request is the 14-byte header plus the 6-byte MAC field. The address sits in the clear
    // after deciphering, while the same bytes as received differ from it.
    ASSERT_EQ(20u, plainRequest.size());
    EXPECT_EQ(kMAC, TDatagram(plainRequest.begin() + 14, plainRequest.end()));
    const TDatagram wire = responder.Received().at(0);
    EXPECT_NE(kMAC, TDatagram(wire.begin() + 14, wire.end())) << "enciphered on the wire";
    EXPECT_EQ("real", std::string(Existing("Info.Name")->ToString(nullptr).GetBuffer()));
    // Status 2 is the spoofed reply, turned away for its address, and 0 is the real one that was
    // read after it.
    EXPECT_EQ((std::vector<int>{2, 0}), CUdpTestTransport::Log().m_Statuses);
}

TEST_F(QDPCEngineTest, OverTheSocketModuleASpoofFromAnotherHostIsDropped)
{
    // The spoof carries the device's own MAC address: only the socket module's sender check
    // keeps it out.
    Property("MACAddress")->SetString(CQDString("02:00:00:12:34:56"));
    std::unique_ptr<CLoopbackResponder> spoofer(
        new CLoopbackResponder([](const TDatagram&, int) { return std::vector<TDatagram>{}; }, "127.0.0.2"));
    CLoopbackResponder device([&](const TDatagram& request, int fromPort) {
        spoofer->SendTo(fromPort, Reply(request, 0, kMAC, 5, "spoof"));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return std::vector<TDatagram>{Reply(request, 0, kMAC, 5, "real")};
    });
    // The port is set on the nested socket instance, hence the path "QReal.Sock"; its destination
    // address is already fixed in the mapping. This has to be done after the device exists, since
    // its port isn't known before.
    m_pEngine->Api().SetUserConst("toPort", std::to_string(device.Port()).c_str(), nullptr, "QReal.Sock");
    CQDModuleParamCollection params;
    params.AddNew("timeout")->SetLong(2000);
    EXPECT_EQ("", ModuleExceptionText(
                      [&] { m_pTarget->Request("QReal", "Get", nullptr, nullptr, nullptr, &params, 0, nullptr); }));
    EXPECT_EQ("real", std::string(Existing("Info.Name")->ToString(nullptr).GetBuffer()));
}

TEST_F(QDPCEngineTest, SavesTheDeviceNumber)
{
    // The replies carry device number 5, the default of Reply. "Get" doesn't set saveDeviceNumber
    // and must leave the property absent, not merely zero; "GetSave" sends the same function with
    // the flag and stores the 5.
    CLoopbackResponder responder(Answer({}));
    Run("Q", "Get", &responder);
    EXPECT_EQ(nullptr, Existing("QDPC.DeviceNumber"));
    Run("Q", "GetSave", &responder);
    EXPECT_EQ(5, Existing("QDPC.DeviceNumber")->ToLong(0));
}

TEST_F(QDPCEngineTest, ListNameSuffixAndParameter)
{
    CLoopbackResponder responder(Answer({}));
    // The suffix is appended to the list name that the request gives, so "Get" runs "GetX". There
    // is no fallback to the plain name: "Three" exists but "ThreeX" doesn't, so the second run
    // sends nothing and the count stays at 1.
    m_pEngine->Api().SetUserConst("packetListSuffix", "X", nullptr, "Q");
    Run("Q", "Get", &responder);
    EXPECT_EQ(1u, responder.Received().size()) << "list \"GetX\"";
    Run("Q", "Three", &responder);
    EXPECT_EQ(1u, responder.Received().size()) << "no list \"ThreeX\"";
}

TEST_F(QDPCEngineTest, ReceiveAfterSendReadsTheRepliesOfTheLastFunction)
{
    CLoopbackResponder responder(Answer({}));
    CQDModuleParamCollection params;
    params.AddNew("toPort")->SetLong(responder.Port());
    params.AddNew("timeout")->SetLong(2000);
    SEvents listener;
    // A listener is passed so that Request hands back the instance and keeps it usable. The
    // instance remembers the function it sent last, and a later receive needs that to recognise
    // the replies.
    CQDModuleInstance* running = m_pTarget->Request("QSend", "Get", &listener, nullptr, nullptr, &params, 0, nullptr);
    ASSERT_NE(nullptr, running);
    EXPECT_EQ(nullptr, Existing("Info.Name")) << "\"Send\" reads nothing";
    // Switching the method on the same instance reads the reply to the datagram that is already
    // out, without sending again. The call has finished its work when it returns, so the name can
    // be checked straight away.
    running->GetParams()->SetMethod("Recv");
    running->CallMethod();
    EXPECT_EQ("good", std::string(Existing("Info.Name")->ToString(nullptr).GetBuffer()));
    m_pEngine->Controller()->DestroyModuleInstance(running);

    // Without a function sent before, "Recv" waits out its time-out.
    EXPECT_EQ("EQDTimeoutException", RunError("QRecv", "Get", &responder, 200));
}

TEST_F(QDPCEngineTest, IdleReceiveTimesOutOrStops)
{
    CQDMDQDPC* driver = dynamic_cast<CQDMDQDPC*>(m_pEngine->Controller()->GetModule("QDMDQDPC"));
    CQDPC protocol(driver);
    CQDModuleParamCollection params;
    // The receive blocks this thread and no time-out is given in the parameters, so Stop has to
    // come from a second thread. The 100 ms let the receive get under way first, so that the stop
    // interrupts a wait in progress.
    EXPECT_EQ("EQDStopFunctionException", ModuleExceptionText([&] {
                  std::thread stopper([&] {
                      std::this_thread::sleep_for(std::chrono::milliseconds(100));
                      protocol.Stop(nullptr, nullptr);
                  });
                  try
                  {
                      protocol.RecvMethod(nullptr, &params);
                  }
                  catch (...)
                  {
                      // The thread must be joined before the exception moves on, because
                      // destroying a std::thread that is still joinable ends the whole program.
                      // The join after the try block covers the case where nothing is thrown.
                      stopper.join();
                      throw;
                  }
                  stopper.join();
              }));
    // The name combines the format's device type and function with the packet letter, which is
    // shown in upper case: 'p' gives "P". Without a format there is nothing to put in brackets and
    // the bare protocol name remains. The error texts in the verdict rows contain this same form.
    EXPECT_EQ("QDPC(00-0100 P)", std::string(protocol.GetProtocolName('p', driver->FindPacketFormat("000100")).GetBuffer()));
    EXPECT_EQ("QDPC", std::string(protocol.GetProtocolName('p', nullptr).GetBuffer()));
}

} // namespace
