// fuzz - fuzz targets
// SNMPv1 decoder: any bytes as a received message, then the packet encoded and split again; the
// same bytes through the registry, alone and against requests, as the workers decode them.
#include "BehaviorFuzzing.h"
#include "VLProtocol/SNMPv1Behavior.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static const auto spBehavior = qdfuzz::MakeBehavior<vlq::CSNMPv1Behavior>(
        R"(<SNMPv1><RequestPDU name="Default" type="0" community="fuzz"/></SNMPv1>)");
    static const vlq::VLPacketList listRequests = [] {
        qdfuzz::LoadRegistry(R"(<PacketFormat><SNMPv1>
          <RequestPDU name="Default" type="0" community="fuzz"/>
          <RequestPDU name="Get" type="0" community="fuzz">
            <Object oid="1.3.6.1.2.1.1.5.0" type="OCTET STRING"/><Object oid="1.3.6.1.2.1.1.3.0" type="TimeTicks"/>
            <Object oid="1.3.6.1.2.1.2.2.1.6.1" type="OCTET STRING"/><Object oid="1.3.6.1.2.1.4.20.1.1" type="IpAddress"/>
          </RequestPDU>
          <RequestPDU name="Set" type="3" community="fuzz"><Object oid="1.3.6.1.2.1.1.6.0" type="INTEGER"/></RequestPDU>
          <OIDAlias oid="1.3.6.1.2.1.1.5.0" alias="sysName"/>
        </SNMPv1></PacketFormat>)");
        return vlq::VLPacketList{qdfuzz::MakeRequest("SNMPv1.Get", {}), qdfuzz::MakeRequest("SNMPv1.Set", {})};
    }();
    qdfuzz::DecodeAndEncode(spBehavior, pData, nSize, nSize % 3);
    qdfuzz::DecodeThroughRegistry(pData, nSize, listRequests, nSize % 3, nullptr);
    return 0;
}
