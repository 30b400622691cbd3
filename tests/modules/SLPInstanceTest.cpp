// The SLP module instance: the request bytes and tag lists it writes (over the recording test
// transport), the subnet pages, the XID, and the replies it accepts and stores from a loopback
// responder over the socket module (hand-coded SLPv2 after RFC 2608), with tshark reading both.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../CoreModule/support/BehaviorDefinitions.h"
#include "QDException.h"
#include "QDMDSLP.h"
#include "QDModuleController.h"
#include "QDModuleInstance.h"
#include "QDModuleParamCollection.h"
#include "QDProperty.h"
#include "QDSLP.h"
#include "QDSubnetInfo.h"
#include "QDSubnetInfoList.h"
#include "QDTarget.h"
#include "QDTargetLock.h"
#include "support/ModuleEngineFixture.h"
#include "support/ModuleTestSupport.h"
#include "support/SLPTestSupport.h"
#include "support/UdpTestTransport.h"

namespace
{

// Drives SLP module instances through a private engine and compares what goes out and what lands
// in the target's properties with hand-computed values. Tests pick an instance path from the
// mapping below and a packet list from the definitions, then run CallMethod. Paths over
// QDMDTestSock leave their datagrams in a static log, which the tests parse back into requests.
// The Req path talks through a real socket to a responder started first, whose port goes into the
// instance. The fixture builds a new engine for each test, but the log outlives it and has to be
// cleared.
const char* const kMapping = R"(<ModuleMapping>
  <Instance name="Rec" module="QDMDSLP" method="AttrRqst"><Const name="timeout" value="200"/>
    <Instance name="Sock" module="QDMDTestSock"/></Instance>
  <Instance name="RecCast" module="QDMDSLP" method="AttrRqst">
    <Instance name="Sock" module="QDMDTestSock"><Const name="castType" value="broadcast"/></Instance></Instance>
  <Instance name="Sub" module="QDMDSLP" method="AttrRqst"><Const name="useSubnet" value="true"/>
    <Instance name="Sock" module="QDMDTestSock"/></Instance>
  <Instance name="Req" module="QDMDSLP" method="Request"><Const name="timeout" value="300"/>
    <Instance name="UDP" module="QDMDSock"><Const name="toAddress" value="127.0.0.1"/></Instance></Instance>
  <Instance name="Bare" module="QDMDSLP" method="Request"/>
</ModuleMapping>)";

// Only the packet size varies. Some entries exist for one edge case: "Two" names a request
// "Missing" that has no definition, "Plain" has neither tags nor a macPath, and the tags hn and
// ipn share the path SLP.HostName so that storing order becomes visible.
std::string Definitions(int packetSize)
{
    return "<SLP PacketSize=\"" + std::to_string(packetSize) + R"(">
  <PacketList name="Probe"><AttrRqst name="Ask"/></PacketList>
  <PacketList name="Plain"><AttrRqst name="Plain"/></PacketList>
  <PacketList name="Two"><AttrRqst name="Ask"/><AttrRqst name="Missing"/><AttrRqst name="Plain"/></PacketList>
  <PacketList name="Request"><AttrRqst name="Plain"/></PacketList>
  <AttrRqst name="Ask" serviceURL="service:p-nd.7319" macPath="MACAddress">
    <Tag name="x-7319-p-nd:*"/><Tag name="x-7319-p-ver"/></AttrRqst>
  <AttrRqst name="Plain" serviceURL="service:p-nd.7319" language="de"/>
  <AttrRply>
    <Attr name="x-7319-p-nd:hn" propertyPath="SLP.HostName" type="String"/>
    <Attr name="x-7319-p-nd:ipn" propertyPath="SLP.HostName" type="String"/>
    <Attr name="x-7319-p-dev:no" propertyPath="SLP.Devices" type="Integer"/>
    <Attr name="x-7319-p-nd:proto" propertyPath="SLP.Protocols" type="String"/>
    <Attr name="x-7319-p-nd:ip" propertyPath="SLP.Opaque" type="Opaque"/>
    <Attr name="x-7319-p-nd:pn" propertyPath="SLP.Big" type="HexUInt32BE"/>
    <Attr name="x-7319-p-nd:srv" propertyPath="SLP.Little" type="HexUInt32LE"/>
    <Attr name="x-7319-p-ver" propertyPath="SLP.Secure" type="Boolean"/>
    <Attr name="x-other" propertyPath="SLP.Other" type="String"/>
  </AttrRply>
</SLP>)";
}

class SLPInstanceTest : public ::testing::Test
{
protected:
    // 1400 leaves room for many subnet entries in a page; the derived fixture passes a size that
    // not even one entry fits.
    explicit SLPInstanceTest(int packetSize = 1400)
    {
        CUdpTestTransport::Register();
        // The log is static, so datagrams of an earlier test in the same process would otherwise
        // be counted in this one.
        CUdpTestTransport::ClearLog();
        m_pEngine = std::make_unique<CModuleEngineFixture>(
            std::map<std::string, std::string>{{"ModuleMapping", kMapping}, {"SLP", Definitions(packetSize)}});
    }

    // Port 0 is good enough for the recording transport, where no socket is addressed; tests over
    // the Req path must pass the responder's port.
    CQDModuleInstance* Instance(const char* path, const char* list, int port = 0)
    {
        CQDModuleInstance* instance = m_pEngine->NewInstance(path);
        // EXPECT rather than ASSERT, because the fatal form returns without a value and cannot be
        // used in a function that returns a pointer.
        EXPECT_NE(nullptr, instance);
        CModuleEngineFixture::SetParam(instance, "packetListName", list);
        CModuleEngineFixture::SetParam(instance, "toPort", std::to_string(port));
        return instance;
    }
    // Passing true to FindProperty creates a missing path, so a test can set a value before
    // anything else has stored one there. The target is locked while its tree is changed.
    void SetProperty(const char* path, const char* value)
    {
        CQDTargetLock lock(m_pEngine->Target());
        m_pEngine->Target()->GetRootProperty()->FindProperty(path, true)->SetString(CQDString(value));
    }
    std::string Property(const char* path)
    {
        CQDTargetLock lock(m_pEngine->Target());
        const CQDProperty* property = m_pEngine->Target()->GetRootProperty()->FindProperty(path, false);
        return property == nullptr ? "<none>" : property->ToString("").GetBuffer();
    }
    void AddSubnets(int count, const char* prefix = "192.168.")
    {
        CQDSubnetInfoList* subnets = m_pEngine->Controller()->GetSubnetInfoList();
        for (int i = 0; i < count; ++i)
        {
            CQDSubnetInfo* info = subnets->Add(new CQDSubnetInfo());
            info->SetAddress((prefix + std::to_string(i / 256) + "." + std::to_string(i % 256)).c_str());
            info->SetMask("255.255.255.0");
        }
    }
    CQDMDSLP* Driver() { return dynamic_cast<CQDMDSLP*>(m_pEngine->Controller()->GetModule("QDMDSLP")); }
    // Parses the whole log anew on each call, so the result covers everything sent since the last
    // ClearLog, in sending order.
    static std::vector<SSLPRequest> Sent()
    {
        std::vector<SSLPRequest> requests;
        for (const auto& sent : CUdpTestTransport::Log().m_Sent)
            requests.push_back(ParseSLPRequest(std::string(sent.second.begin(), sent.second.end())));
        return requests;
    }
    // Turns the outcome into text: empty when the call returns normally, otherwise the exception's
    // name with any details, which lets tests compare success and failure the same way.
    static std::string Call(CQDModuleInstance* instance)
    {
        return ModuleExceptionText([&] { instance->CallMethod(); });
    }

    std::unique_ptr<CModuleEngineFixture> m_pEngine;
};

// An Ask request without a MAC item takes 76 bytes: 50 fixed bytes plus 26 for its two tags and
// their comma. That is already above 70, before a subnet entry of 46 bytes and its comma are
// added.
class SLPSmallPacketTest : public SLPInstanceTest
{
protected:
    SLPSmallPacketTest() : SLPInstanceTest(70) {}
};

// Takes int so that values above 127, such as 0xFF, need no cast at the call. Appending byte by
// byte keeps zero bytes, which a C string literal would end at.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int value : values)
        bytes.push_back(static_cast<char>(value));
    return bytes;
}

// Puts the two-byte big-endian length before the text, as SLPv2 strings carry it: "en" becomes 00
// 02 65 6E and an empty string 00 00. Texts must stay below 65536 bytes for the length to fit.
std::string Counted(const std::string& text)
{
    return Bytes({static_cast<int>(text.size() >> 8), static_cast<int>(text.size() & 0xFF)}) + text;
}

} // namespace

TEST_F(SLPInstanceTest, RequestBytesFollowTheLayout)
{
    SetProperty("MACAddress", "001122334455");
    CQDModuleInstance* instance = Instance("Rec", "Probe");
    ASSERT_EQ("", Call(instance));
    const auto& sent = CUdpTestTransport::Log().m_Sent;
    ASSERT_EQ(1u, sent.size());
    const std::string actual(sent[0].second.begin(), sent[0].second.end());
    // Read after the call, because the request takes its XID while it is sent and the driver then
    // still holds that number.
    const uint16_t xid = Driver()->GetXID();
    // The seven leading bytes are the flags (2), the next extension offset (3) and the XID (2).
    // The counted strings follow in order: language, previous responders, URL, scope, tag list and
    // an empty SPI.
    const std::string body = Bytes({0, 0, 0, 0, 0, xid >> 8, xid & 0xFF}) + Counted("en") + Counted("") +
                             Counted("service:p-nd.7319") + Counted("DEFAULT") +
                             Counted("{x-7319-p-nd:mac|001122334455},x-7319-p-nd:*,x-7319-p-ver") + Counted("");
    // The length field counts the whole message, including the five bytes in front of the body.
    // Here the body has 102 bytes, 59 of them the counted tag list, so the length is 107 or 0x6B.
    const size_t length = body.size() + 5;
    const std::string expected =
        Bytes({0x02, 0x06, 0, static_cast<int>(length >> 8), static_cast<int>(length & 0xFF)}) + body;
    EXPECT_EQ(vlqtest::Hex(expected), vlqtest::Hex(actual));
}

TEST_F(SLPInstanceTest, TagListCases)
{
    const struct
    {
        const char* name;
        const char* list;
        // Null and an empty string are separate cases: one leaves the property out of the tree,
        // the other creates it without a value. Both must drop the MAC item together with its
        // comma.
        const char* mac;  // null: no property
        const char* tags;
    } rows[] = {
        {"MAC item then tags", "Probe", "001122334455", "{x-7319-p-nd:mac|001122334455},x-7319-p-nd:*,x-7319-p-ver"},
        {"empty MAC", "Probe", "", "x-7319-p-nd:*,x-7319-p-ver"},
        {"no MAC property", "Probe", nullptr, "x-7319-p-nd:*,x-7319-p-ver"},
        {"no tags, no MAC path", "Plain", "001122334455", ""},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        {
            CQDTargetLock lock(m_pEngine->Target());
            // Rows share one target, so the address set by the row before would still be there for
            // the row that wants no property.
            m_pEngine->Target()->GetRootProperty()->RemoveChild("MACAddress");
        }
        if (row.mac != nullptr)
            SetProperty("MACAddress", row.mac);
        CUdpTestTransport::ClearLog();
        ASSERT_EQ("", Call(Instance("Rec", row.list)));
        const std::vector<SSLPRequest> sent = Sent();
        ASSERT_EQ(1u, sent.size());
        EXPECT_TRUE(sent[0].bValid);
        EXPECT_EQ(row.tags, sent[0].strTags);
    }
}

TEST_F(SLPInstanceTest, SubnetItemsByVersionBeforeTheBaseList)
{
    // Three entries of about 46 bytes stay far below the packet size of 1400, so paging plays no
    // part here.
    AddSubnets(3);
    const struct
    {
        const char* name;
        const char* version;
        const char* list;
        const char* tags;
    } rows[] = {
        {"version 1.0", "1.0", "Probe",
         "{x-7319-p-nd:ipmask|192.168.0.0,255.255.255.0},{x-7319-p-nd:ipmask|192.168.0.1,255.255.255.0},"
         "{x-7319-p-nd:ipmask|192.168.0.2,255.255.255.0},x-7319-p-nd:*,x-7319-p-ver"},
        {"version 1.1", "1.1", "Probe",
         "{x-7319-p-nd:ip:v4:mask|192.168.0.0,255.255.255.0},{x-7319-p-nd:ip:v4:mask|192.168.0.1,255.255.255.0},"
         "{x-7319-p-nd:ip:v4:mask|192.168.0.2,255.255.255.0},x-7319-p-nd:*,x-7319-p-ver"},
        {"empty base list leaves the comma", "0.9", "Plain",
         "{x-7319-p-nd:ipmask|192.168.0.0,255.255.255.0},{x-7319-p-nd:ipmask|192.168.0.1,255.255.255.0},"
         "{x-7319-p-nd:ipmask|192.168.0.2,255.255.255.0},"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Set before the instance is created. Version 1.1 switches the item name from ipmask to
        // ip:v4:mask, while 0.9 still gives the older name.
        m_pEngine->Api().SetUserConst("version", row.version, nullptr, "Sub");
        CUdpTestTransport::ClearLog();
        ASSERT_EQ("", Call(Instance("Sub", row.list)));
        const std::vector<SSLPRequest> sent = Sent();
        ASSERT_EQ(1u, sent.size()) << "three entries fit into one request";
        EXPECT_EQ(row.tags, sent[0].strTags);
    }
}

TEST_F(SLPInstanceTest, SubnetPagesStayWithinThePacketSizeAndHoldEveryEntryOnce)
{
    AddSubnets(1000);
    SetProperty("MACAddress", "001122334455");
    ASSERT_EQ("", Call(Instance("Sub", "Probe")));
    const std::vector<SSLPRequest> sent = Sent();
    ASSERT_GT(sent.size(), 1u);
    // The tail that has to close the tag list of each page. It has 57 characters, and with the 50
    // fixed bytes of the request a page without entries would take 107 bytes.
    const std::string base = "{x-7319-p-nd:mac|001122334455},x-7319-p-nd:*,x-7319-p-ver";
    std::string items;
    for (const SSLPRequest& request : sent)
    {
        EXPECT_TRUE(request.bValid);
        EXPECT_LE(request.nLength, 1400u);
        EXPECT_EQ(sent[0].nXID, request.nXID) << "all pages of one request share the XID";
        // Guards the substr calls below: the tag list must be longer than the tail and its comma,
        // or the subtraction would wrap around. It also proves that the page holds at least one
        // entry.
        ASSERT_GT(request.strTags.size(), base.size() + 1);
        EXPECT_EQ("," + base, request.strTags.substr(request.strTags.size() - base.size() - 1));
        // Cuts off the tail with its comma and joins the rest, so the pages add up to one list
        // that can be compared in a single step for order, gaps and duplicates.
        items += (items.empty() ? "" : ",") + request.strTags.substr(0, request.strTags.size() - base.size() - 1);
    }
    // A page is full: the next entry would not have fitted.
    EXPECT_GT(sent[0].nLength + 48, 1400u);
    std::string expected;
    for (int i = 0; i < 1000; ++i)
        expected += std::string(i == 0 ? "" : ",") + "{x-7319-p-nd:ipmask|192.168." + std::to_string(i / 256) + "." +
                    std::to_string(i % 256) + ",255.255.255.0}";
    EXPECT_EQ(expected, items);
}

TEST_F(SLPInstanceTest, SubnetModeWithoutSubnetsSendsNothing)
{
    // No AddSubnets before this call: with an empty list not even the base tags go out, and the
    // call still returns normally.
    ASSERT_EQ("", Call(Instance("Sub", "Probe")));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(SLPSmallPacketTest, SubnetEntryTooLargeAloneSendsNothing)
{
    AddSubnets(1);
    CQDModuleInstance* instance = Instance("Sub", "Probe");
    // The call fails as a whole instead of sending an oversized page or one without the entry.
    EXPECT_EQ("EQDErrorResultException SLP 1001", Call(instance));
    EXPECT_TRUE(Sent().empty());
    // Without subnet mode the size rule does not apply.
    EXPECT_EQ("", Call(Instance("Rec", "Probe")));
    ASSERT_EQ(1u, Sent().size());
    EXPECT_GT(Sent()[0].nLength, 70u);
}

TEST_F(SLPInstanceTest, XIDAdvancesByOnePerRequestSent)
{
    // "Two" runs Ask, skips Missing and runs Plain, so two calls leave four requests. Numbers must
    // go on without a gap over the skipped entry and from one call to the next.
    CQDModuleInstance* instance = Instance("Rec", "Two");
    ASSERT_EQ("", Call(instance));
    ASSERT_EQ("", Call(instance));
    const std::vector<SSLPRequest> sent = Sent();
    ASSERT_EQ(4u, sent.size()) << "the entry without a request is skipped";
    for (size_t i = 1; i < sent.size(); ++i)
        EXPECT_EQ(static_cast<uint16_t>(sent[i - 1].nXID + 1), sent[i].nXID);
    EXPECT_EQ(Driver()->GetXID(), sent.back().nXID);
    EXPECT_EQ("de", sent[1].strLanguage) << "the request's own language";
}

TEST_F(SLPInstanceTest, ThreadsSendingAtOnceNeverShareAnXID)
{
    constexpr int kThreads = 8;
    // 8 * 1000 = 8000 requests stay below the 65536 values of an XID, so a repeat can only come
    // from two sends sharing a number and not from the counter going round.
    constexpr int kEach = 1000;
    std::vector<CQDModuleInstance*> instances;
    // Instances are created before the threads start, one for each thread, so the threads have
    // only the driver's counter and the transport's log in common through these calls.
    for (int t = 0; t < kThreads; ++t)
        instances.push_back(Instance("Rec", "Plain"));
    std::vector<std::thread> threads;
    for (CQDModuleInstance* instance : instances)
        threads.emplace_back([instance] {
            for (int i = 0; i < kEach; ++i)
                instance->CallMethod();
        });
    for (std::thread& thread : threads)
        thread.join();
    std::set<uint16_t> xids;
    for (const SSLPRequest& request : Sent())
        xids.insert(request.nXID);
    EXPECT_EQ(static_cast<size_t>(kThreads * kEach), Sent().size());
    // A set drops duplicates, so its size equals the number of requests only if no XID was used
    // twice.
    EXPECT_EQ(static_cast<size_t>(kThreads * kEach), xids.size());
}

TEST_F(SLPInstanceTest, RequestMulticastOnlyOverABroadcastTransport)
{
    ASSERT_EQ("", Call(Instance("Rec", "Probe")));
    ASSERT_EQ("", Call(Instance("RecCast", "Probe")));
    const std::vector<SSLPRequest> sent = Sent();
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(0x0000, sent[0].nFlags);
    // 0x2000 is the request-multicast bit of the SLPv2 flags. The two mapping paths differ in the
    // transport's castType, from which the module must derive it.
    EXPECT_EQ(0x2000, sent[1].nFlags);
}

TEST_F(SLPInstanceTest, OptionsFromConstantsThenParameters)
{
    // The mapping gives Rec a timeout of 200, so reading 5000 below shows that the user constant
    // overrides the mapping's own value.
    m_pEngine->Api().SetUserConst("timeout", "5000", nullptr, "Rec");
    m_pEngine->Api().SetUserConst("retry", "4", nullptr, "Rec");
    CQDModuleInstance* instance = Instance("Rec", "Plain");
    ASSERT_EQ("", Call(instance));
    const CQDSLP* slp = dynamic_cast<CQDSLP*>(instance->GetModInstanceIF());
    ASSERT_NE(nullptr, slp);
    EXPECT_EQ(5000, slp->GetTimeout());
    EXPECT_EQ(4, slp->GetRetry());
    EXPECT_FALSE(slp->IsUseSubnet());
    EXPECT_DOUBLE_EQ(1.0, slp->GetVersion());
    // Set on the instance that has already run, so the second call must read its options again.
    // Only the timeout changes; the retry count still comes from the constant.
    CModuleEngineFixture::SetParam(instance, "timeout", "2000");
    ASSERT_EQ("", Call(instance));
    EXPECT_EQ(2000, slp->GetTimeout()) << "the request's parameter wins";
    EXPECT_EQ(4, slp->GetRetry());
}

TEST_F(SLPInstanceTest, PacketListAndMethodNames)
{
    // No list of that name: nothing happens, whatever the method.
    CQDModuleInstance* unknown = Instance("Rec", "NoSuchList");
    unknown->GetParams()->SetMethod("Other");
    EXPECT_EQ("", Call(unknown));
    CQDModuleInstance* other = Instance("Rec", "Probe");
    other->GetParams()->SetMethod("Other");
    EXPECT_EQ("EQDUnsupportedException", Call(other));
    EXPECT_TRUE(Sent().empty());
    // Without "packetListName" the method names the list.
    CQDModuleInstance* byMethod = m_pEngine->NewInstance("Rec");
    byMethod->GetParams()->SetMethod("Request");
    // Nothing answers on the recording transport, and "Request" waits for a reply, so the call
    // must end in a timeout. 50 ms keeps that wait short.
    CModuleEngineFixture::SetParam(byMethod, "timeout", "50");
    EXPECT_EQ("EQDTimeoutException", Call(byMethod));
    ASSERT_EQ(1u, Sent().size());
    EXPECT_EQ("de", Sent()[0].strLanguage) << "the list \"Request\" runs the request \"Plain\"";
    // Without a transport a request sends nothing and returns.
    EXPECT_EQ("", Call(Instance("Bare", "Probe")));
}

namespace
{
// A reply to the request, changed by the row.
using TReplyEdit = std::function<void(SSLPReply&)>;
// Takes the XID from the request so that only the edit can make the reply unacceptable. The
// default host name "refused" would show up in the property if such a reply were stored.
std::string EditedReply(const std::string& request, const TReplyEdit& edit)
{
    SSLPReply reply;
    reply.nXID = ParseSLPRequest(request).nXID;
    reply.strAttributes = "(x-7319-p-nd:hn=refused)";
    edit(reply);
    return SLPReplyBytes(reply);
}
} // namespace

TEST_F(SLPInstanceTest, RepliesAcceptedOrDropped)
{
    // Most rows send a bad datagram and then a good one, so "printer" proves that the bad one was
    // passed over without ending the wait. In the 0x0080 row the first reply is accepted, so
    // "flagged" stays and the good one is not stored. Raw datagrams are built with an explicit
    // size because they contain zero bytes.
    const struct
    {
        const char* name;
        // Sent before the good reply; none: the row's edited reply is the only answer.
        std::vector<std::function<std::string(const std::string&)>> before;
        bool goodFollows;
        // Either the host name stored or the exception text, whichever the call produces.
        const char* expected;
    } rows[] = {
        {"another XID is dropped", {[](const std::string& r) { return EditedReply(r, [](SSLPReply& p) { p.nXID++; }); }}, true, "printer"},
        {"an empty datagram is dropped", {[](const std::string&) { return std::string(); }}, true, "printer"},
        {"undecodable datagram is dropped", {[](const std::string&) { return std::string("\x02\x07\x00\xFF", 4); }}, true, "printer"},
        {"SLPv1 datagram is dropped", {[](const std::string&) { return std::string("\x01\x07\x00\x10", 4) + std::string(12, '\0'); }}, true, "printer"},
        {"the request itself is no reply", {[](const std::string& r) { return r; }}, true, "printer"},
        {"language EN is refused", {[](const std::string& r) { return EditedReply(r, [](SSLPReply& p) { p.strLanguage = "EN"; }); }}, true, "printer"},
        {"overflow is refused", {[](const std::string& r) { return EditedReply(r, [](SSLPReply& p) { p.nFlags = 0x8000; }); }}, true, "printer"},
        {"error code is refused", {[](const std::string& r) { return EditedReply(r, [](SSLPReply& p) { p.nErrorCode = 3; p.strAttributes.clear(); }); }}, true, "printer"},
        {"extension past the datagram is refused", {[](const std::string& r) { return EditedReply(r, [](SSLPReply& p) { p.nNextExtension = 0x100; }); }}, true, "printer"},
        {"flag 0x0080 is accepted", {[](const std::string& r) { return EditedReply(r, [](SSLPReply& p) { p.nFlags = 0x0080; p.strAttributes = "(x-7319-p-nd:hn=flagged)"; }); }}, true, "flagged"},
        {"error code alone times out", {[](const std::string& r) { return EditedReply(r, [](SSLPReply& p) { p.nErrorCode = 10; }); }}, false, "EQDTimeoutException"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        {
            CQDTargetLock lock(m_pEngine->Target());
            // Removes the name stored by the row before, which could otherwise pass for this row's
            // result.
            m_pEngine->Target()->GetRootProperty()->RemoveChild("SLP");
        }
        CSLPResponder responder([&](const std::string& request) {
            std::vector<std::string> replies;
            for (const auto& make : row.before)
                replies.push_back(make(request));
            if (row.goodFollows)
                replies.push_back(SLPReplyTo(request, "(x-7319-p-nd:hn=printer)"));
            return replies;
        });
        const std::string thrown = Call(Instance("Req", "Plain", responder.Port()));
        EXPECT_EQ(row.expected, thrown.empty() ? Property("SLP.HostName") : thrown);
        // One request for the row means that dropping a reply goes on listening and does not send
        // again.
        EXPECT_EQ(1u, responder.Requests().size());
    }
}

TEST_F(SLPInstanceTest, ReplyValuesStoredByTheirDefinitions)
{
    // Values are chosen so that a wrong conversion shows: \2C is an escaped comma inside a value,
    // while the plain comma in tcp,udp separates two values. The opaque value begins with the \FF
    // marker, which is not part of the data.
    CSLPResponder responder(SLPAnswer("(x-7319-p-nd:hn=printer\\2C one),(x-7319-p-nd:ipn=zeta),(x-7319-p-dev:no=3),"
                                      "(x-7319-p-nd:proto=tcp,udp),(x-7319-p-nd:ip=\\FF\\01\\02),(x-7319-p-nd:pn=0x12345678),"
                                      "(x-7319-p-nd:srv=1234),(x-7319-p-ver=TRUE),(x-other=kept out),(x-7319-p-nd:mac=0)"));
    ASSERT_EQ("", Call(Instance("Req", "Plain", responder.Port())));
    EXPECT_EQ("zeta", Property("SLP.HostName")) << "the later tag in tag order wins the shared path";
    EXPECT_EQ("3", Property("SLP.Devices"));
    EXPECT_EQ("tcp,udp", Property("SLP.Protocols")) << "a multi-valued attribute stays one text";
    // 0x12345678 read in big-endian order is 305419896.
    EXPECT_EQ("305419896", Property("SLP.Big"));
    // The text 1234 is taken as the hex bytes 12 34; in little-endian order they give 0x3412,
    // which is 13330.
    EXPECT_EQ("13330", Property("SLP.Little"));
    EXPECT_EQ("true", Property("SLP.Secure"));
    EXPECT_EQ("<none>", Property("SLP.Other")) << "tags the core library does not list never arrive";
    // Held to the end of the test, because the property pointer and its bytes are read directly
    // from the target's tree.
    CQDTargetLock lock(m_pEngine->Target());
    const CQDProperty* opaque = m_pEngine->Target()->GetRootProperty()->FindProperty("SLP.Opaque", false);
    ASSERT_NE(nullptr, opaque);
    // Three bytes arrive, FF 01 02, and two are stored, since the marker is removed.
    ASSERT_EQ(2, opaque->GetSize());
    EXPECT_EQ(0x01, opaque->GetBinary()[0]);
    EXPECT_EQ(0x02, opaque->GetBinary()[1]);
}

TEST_F(SLPInstanceTest, UndecodableValueStoresNothing)
{
    SetProperty("SLP.HostName", "before");
    // The first value ends inside an escape, which needs two hex digits, and the second begins
    // with \FE where an opaque value needs \FF.
    CSLPResponder responder(SLPAnswer("(x-7319-p-nd:hn=bad\\2),(x-7319-p-nd:ip=\\FE\\01)"));
    ASSERT_EQ("", Call(Instance("Req", "Plain", responder.Port())));
    EXPECT_EQ("before", Property("SLP.HostName"));
    EXPECT_EQ("", Property("SLP.Opaque")) << "the created property keeps its empty value";
}

TEST_F(SLPInstanceTest, SilentDeviceRetriesTheWaitNotTheRequest)
{
    const struct
    {
        const char* name;
        const char* retry;
        // Number of timeouts expected in total. Zero and negative retry counts still give one
        // wait.
        int waits;
    } rows[] = {{"retry 3", "3", 3}, {"retry 0", "0", 1}, {"retry -2", "-2", 1}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        CSLPResponder responder([](const std::string&) { return std::vector<std::string>(); });
        CQDModuleInstance* instance = Instance("Req", "Plain", responder.Port());
        CModuleEngineFixture::SetParam(instance, "retry", row.retry);
        CModuleEngineFixture::SetParam(instance, "timeout", "150");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ("EQDTimeoutException", Call(instance));
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        // The lower bound allows 20 ms of timer tolerance, the upper one lies a full timeout
        // higher. For retry 3 the call must take at least 430 ms and less than 600 ms, which
        // neither two nor four waits would meet.
        EXPECT_GE(elapsed, 150 * row.waits - 20);
        EXPECT_LT(elapsed, 150 * (row.waits + 1));
        // Still a single request after all waits: a retry listens again but does not resend.
        EXPECT_EQ(1u, responder.Requests().size());
    }
}

TEST_F(SLPInstanceTest, AttrRplyAloneReceivesWithoutSending)
{
    CSLPResponder responder(SLPAnswer("(x-7319-p-nd:hn=later)"));
    CQDModuleInstance* instance = Instance("Req", "Plain", responder.Port());
    // The method set here replaces the mapping's "Request", which would send and wait in one call.
    instance->GetParams()->SetMethod("AttrRqst");
    ASSERT_EQ("", Call(instance));
    // Makes sure the request has reached the responder before the absence of a stored value is
    // checked and the reply is asked for.
    ASSERT_TRUE(responder.WaitFor(1, 2000));
    EXPECT_EQ("<none>", Property("SLP.HostName")) << "no reply is awaited";
    // The same instance is used again, so the reply to its earlier request can still be received.
    // The unchanged request count below shows that this method sends nothing.
    instance->GetParams()->SetMethod("AttrRply");
    ASSERT_EQ("", Call(instance));
    EXPECT_EQ("later", Property("SLP.HostName"));
    EXPECT_EQ(1u, responder.Requests().size());
}

TEST_F(SLPInstanceTest, TsharkReadsRequestAndReply)
{
    SetProperty("MACAddress", "001122334455");
    // Declared before the responder, whose callback writes to it by reference, so it is destroyed
    // after the responder.
    std::string reply;
    CSLPResponder responder([&](const std::string& request) {
        // The last attribute is a bare tag without parentheses or a value, a form that must
        // dissect without error as well.
        reply = SLPReplyTo(request, "(x-7319-p-nd:hn=printer),(x-7319-p-nd:proto=tcp,udp),x-7319-p-nd:srv");
        return std::vector<std::string>{reply};
    });
    ASSERT_EQ("", Call(Instance("Req", "Probe", responder.Port())));
    ASSERT_EQ(1u, responder.Requests().size());
    bool ok = false;
    // The ports are made up for the dissection: 427 is the registered SLP port, by which tshark
    // recognises the protocol, while the responder listens on another one. The reply below swaps
    // them.
    const std::string request = vlqtest::DissectUdp(responder.Requests()[0], 40000, 427, ok);
    if (!ok)
        GTEST_SKIP() << request;
    EXPECT_EQ(std::string::npos, request.find("Malformed")) << request;
    for (const char* expected : {"Attribute Request", "service:p-nd.7319", "DEFAULT",
                                 "{x-7319-p-nd:mac|001122334455},x-7319-p-nd:*,x-7319-p-ver"})
        EXPECT_NE(std::string::npos, request.find(expected)) << expected << "\n" << request;
    EXPECT_NE(std::string::npos, request.find("..0. .... .... .... = Multicast requested")) << request;
    const std::string answer = vlqtest::DissectUdp(reply, 427, 40000, ok);
    // A failure here is no reason to skip, since tshark has just dissected the request.
    ASSERT_TRUE(ok) << answer;
    EXPECT_EQ(std::string::npos, answer.find("Malformed")) << answer;
    for (const char* expected : {"Attribute Reply", "(x-7319-p-nd:hn=printer),(x-7319-p-nd:proto=tcp,udp)"})
        EXPECT_NE(std::string::npos, answer.find(expected)) << expected << "\n" << answer;
}
