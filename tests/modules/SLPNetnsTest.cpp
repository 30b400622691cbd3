// The SLP module over a broadcast socket transport, in a private loopback network: the request goes
// to 255.255.255.255 with the request-multicast flag, which tshark reads, and the device's reply
// from its own address is accepted.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "../CoreModule/support/BehaviorDefinitions.h"
#include "QDException.h"
#include "QDModuleInstance.h"
#include "QDProperty.h"
#include "QDTarget.h"
#include "QDTargetLock.h"
#include "support/ModuleEngineFixture.h"
#include "support/ModuleTestSupport.h"
#include "support/SLPTestSupport.h"

namespace
{
const char* const kMapping = R"(<ModuleMapping>
  <Instance name="Broadcast" module="QDMDSLP" method="Request"><Const name="timeout" value="500"/>
    <Instance name="UDP" module="QDMDSock"><Const name="castType" value="broadcast"/>
      <Const name="toAddress" value="255.255.255.255"/></Instance></Instance>
  <Instance name="Unicast" module="QDMDSLP" method="Request"><Const name="timeout" value="500"/>
    <Instance name="UDP" module="QDMDSock"><Const name="toAddress" value="127.0.0.1"/></Instance></Instance>
</ModuleMapping>)";

// One request and one reply attribute are enough here, since only the flags and the stored host
// name are checked. No packet size is given.
const char* const kDefinitions = R"(<SLP>
  <PacketList name="Probe"><AttrRqst name="Ask"/></PacketList>
  <AttrRqst name="Ask" serviceURL="service:p-nd.7319"><Tag name="x-7319-p-nd:*"/></AttrRqst>
  <AttrRply><Attr name="x-7319-p-nd:hn" propertyPath="SLP.HostName" type="String"/></AttrRply>
</SLP>)";
} // namespace

TEST(SLPNetnsTest, RequestMulticastSetOnlyOverTheBroadcastTransport)
{
    CModuleEngineFixture engine(std::map<std::string, std::string>{{"ModuleMapping", kMapping}, {"SLP", kDefinitions}});
    const struct
    {
        const char* path;
        uint16_t flags;
        // The flag's line as tshark prints it: 0x2000 is the third bit from the left of the 16, so
        // it appears as ..1. in the first group.
        const char* dissected;
    } rows[] = {{"Broadcast", 0x2000, "..1. .... .... .... = Multicast requested"},
                {"Unicast", 0x0000, "..0. .... .... .... = Multicast requested"}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.path);
        {
            CQDTargetLock lock(engine.Target());
            // Without this the "Unicast" row could pass on the host name that the "Broadcast" row
            // stored.
            engine.Target()->GetRootProperty()->RemoveChild("SLP");
        }
        CSLPResponder responder(SLPAnswer("(x-7319-p-nd:hn=printer)"), "0.0.0.0");
        CQDModuleInstance* instance = engine.NewInstance(row.path);
        CModuleEngineFixture::SetParam(instance, "packetListName", "Probe");
        CModuleEngineFixture::SetParam(instance, "toPort", std::to_string(responder.Port()));
        EXPECT_EQ("", ModuleExceptionText([&] { instance->CallMethod(); }));
        {
            CQDTargetLock lock(engine.Target());
            const CQDProperty* name = engine.Target()->GetRootProperty()->FindProperty("SLP.HostName", false);
            // The null check comes first, so a reply that was not stored fails the expectation
            // instead of crashing the test.
            EXPECT_TRUE(name != nullptr && name->ToString("").Compare("printer") == 0);
        }
        const std::vector<std::string> requests = responder.Requests();
        ASSERT_EQ(1u, requests.size());
        const SSLPRequest request = ParseSLPRequest(requests[0]);
        EXPECT_TRUE(request.bValid);
        EXPECT_EQ(row.flags, request.nFlags);
        bool ok = false;
        // Port 427 makes tshark treat the payload as SLP, whatever port the responder really used.
        // If no dissection is possible, the text gives the reason for skipping.
        const std::string text = vlqtest::DissectUdp(requests[0], 40000, 427, ok);
        if (!ok)
            GTEST_SKIP() << text;
        EXPECT_EQ(std::string::npos, text.find("Malformed")) << text;
        EXPECT_NE(std::string::npos, text.find(row.dissected)) << text;
    }
}
