// fuzz - fuzz targets
// KavroSLP decoder: any bytes as a received datagram, then the packet encoded again.
#include "BehaviorFuzzing.h"
#include "VLProtocol/KavroSLPBehavior.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static const auto spBehavior = qdfuzz::MakeBehavior<vlq::CKavroSLPBehavior>(R"(<KavroSLP>
      <AttrRply><Attribute name="x-b" type="String"/><Attribute name="x-n" type="Integer"/>
      <Attribute name="k" type="String"/></AttrRply></KavroSLP>)");
    qdfuzz::DecodeAndEncode(spBehavior, pData, nSize, 0);
    return 0;
}
