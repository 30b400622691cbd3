// fuzz - fuzz targets
// SNMPv1 decoder: any bytes as a received message, then the packet encoded and split again.
#include "BehaviorFuzzing.h"
#include "VLProtocol/SNMPv1Behavior.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static const auto spBehavior = qdfuzz::MakeBehavior<vlq::CSNMPv1Behavior>(
        R"(<SNMPv1><RequestPDU name="Default" type="0" community="fuzz"/></SNMPv1>)");
    qdfuzz::DecodeAndEncode(spBehavior, pData, nSize, nSize % 3);
    return 0;
}
