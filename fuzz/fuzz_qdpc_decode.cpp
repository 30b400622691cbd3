// fuzz - fuzz targets
// QDPC decoder: any bytes as a received datagram over commands with every kind of field, then encoded again.
#include "BehaviorFuzzing.h"
#include "VLProtocol/QDPCBehavior.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static const auto spBehavior = qdfuzz::MakeBehavior<vlq::CQDPCBehavior>(R"(<QDPC>
      <Function deviceType="01" function="0200"><Command name="a" packetType="i"/>
        <Field name="Len" size="1"/><Field name="Name" sizeField="Len"/><Field name="Code" size="2"/>
        <Field name="Term" size="10" terminator="00"/><Field name="Pref" size="500"/><Field name="Tail" size="501"/>
      </Function>
      <Function deviceType="01" function="0300"><Command name="b" packetType="s"/>
        <Field name="Count" size="1"/><Field name="A" size="1" counterField="Count"/>
        <Field name="B" size="2" counterField="Count"/><Field name="After" size="1"/>
        <Field name="Last" size="1" zeroable="1"/>
      </Function>
      <Function deviceType="01" function="0400"><Command name="c" packetType="s"/>
        <Field name="Mode" size="1"/><Field name="Opt" size="2" dependFieldName="Mode" dependFieldValue="01"/>
        <Field name="NotOpt" size="1" dependFieldName="Mode" dependFieldValue="01" dependReverse="1"/>
        <Field name="N" size="1"/><Field name="Item" size="1" counterField="N"/>
        <Field name="P" size="1" parentFieldName="Item"/><Field name="Q" sizeField="N" parentFieldName="Item"/>
        <Field name="H" size="1"/><Field name="L" size="1"/><Field name="Digits" sizeFieldHigh="H" sizeFieldLow="L"/>
        <Field name="OnlyErr" size="2" result="1"/><Field name="Packed" sizeFieldPack="Mode"/>
      </Function>
    </QDPC>)");
    qdfuzz::DecodeAndEncode(spBehavior, pData, nSize, 0);
    return 0;
}
