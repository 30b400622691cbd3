// fuzz - fuzz targets
// KavroSLP decoder: any bytes as a received datagram, then the packet encoded again; the same bytes
// through the registry, alone and against requests, as the workers decode them.
#include "BehaviorFuzzing.h"
#include "VLProtocol/KavroSLPBehavior.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static const auto spBehavior = qdfuzz::MakeBehavior<vlq::CKavroSLPBehavior>(R"(<KavroSLP>
      <AttrRply><Attribute name="x-b" type="String"/><Attribute name="x-n" type="Integer"/>
      <Attribute name="k" type="String"/></AttrRply></KavroSLP>)");
    static const vlq::VLPacketList listRequests = [] {
        qdfuzz::LoadRegistry(R"(<PacketFormat><KavroSLP>
          <AttrRqst name="Probe" flags="2000" language="en" url="service:p-nd.7319">
            <Tag name="x-7319-p-nd:*"/><Tag name="x-7319-p-ver"/></AttrRqst>
          <AttrRqst name="Bare" language="en" url="service:bare"/>
          <AttrRply><Attribute name="x-b" type="String"/><Attribute name="x-n" type="Integer"/>
            <Attribute name="x-key" type="String"/></AttrRply>
        </KavroSLP></PacketFormat>)");
        return vlq::VLPacketList{qdfuzz::MakeRequest("KavroSLP.Probe", {}), qdfuzz::MakeRequest("KavroSLP.Bare", {})};
    }();
    qdfuzz::DecodeAndEncode(spBehavior, pData, nSize, 0);
    qdfuzz::DecodeThroughRegistry(pData, nSize, listRequests, 0, nullptr);
    return 0;
}
