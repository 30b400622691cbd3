// fuzz - fuzz targets
// QDPC decoder: any bytes as a received datagram over commands with every kind of field, then
// encoded again; the same bytes through the registry, alone and against requests, as the workers
// decode them.
#include "BehaviorFuzzing.h"
#include "VLProtocol/QDPCBehavior.h"

namespace
{

// These layouts serve the behaviour object alone; the registry gets its own set below. Each
// sizeField, counterField, dependFieldName or parentFieldName, and each of the High, Low and Pack
// size references, names a field declared earlier in the same function. Keep that order, and
// change the references along with a name, when editing a layout.
const char* const kBehaviorDefinitions = R"(<QDPC>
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
</QDPC>)";

// The registry's definitions: replies whose fields depend on the request, parents with children
// (also uncounted, and with conditions inside), versioned fields.
const char* const kRegistryDefinitions = R"(<PacketFormat><QDPC>
  <Function deviceType="01" function="0800">
    <Command name="req" packetType="I"/><Command name="rep" packetType="i"/>
    <Field name="Mode" size="1"/>
    <Field name="Echo" size="1" dependFieldName="Mode" dependFieldValue="5" dependSend="1"/>
    <Field name="Other" size="2" dependFieldName="Mode" dependFieldValue="5" dependSend="1" dependReverse="1"/>
    <Field name="Kind" size="1"/>
    <Field name="Group" size="1" dependFieldName="Kind" dependFieldValue="2"/>
    <Field name="GA" size="1" parentFieldName="Group"/>
    <Field name="GB" size="2" parentFieldName="Group" dependFieldName="Mode" dependFieldValue="1" dependSend="1"/>
    <Field name="Cnt" size="1"/>
    <Field name="X" size="1" counterField="Cnt" version="A-C"/>
    <Field name="Y" size="1" counterField="Cnt" version="C"/>
    <Field name="Z" size="1" version="-B"/>
    <Field name="Rest" size="501" zeroable="1"/>
  </Function>
  <Function deviceType="01" function="0900">
    <Command name="list" packetType="Q"/><Command name="listrep" packetType="q"/>
    <Field name="N" size="1"/><Field name="Item" size="1" counterField="N"/>
    <Field name="P" size="1" parentFieldName="Item"/>
    <Field name="Q" size="1" parentFieldName="Item" dependFieldName="N" dependFieldValue="2"/>
    <Field name="T" size="8" terminator="00" parentFieldName="Item"/>
    <Field name="Ver" size="1" version="B"/>
  </Function>
</QDPC></PacketFormat>)";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    // Built from the definitions at the first input and kept for the whole run, so each input
    // costs only the decoding, not another parse of the definitions.
    static const auto spBehavior = qdfuzz::MakeBehavior<vlq::CQDPCBehavior>(kBehaviorDefinitions);
    static const vlq::VLPacketList listRequests = [] {
        // The registry must be loaded before the list is built, because the requests below are
        // made by command names that only these definitions introduce.
        qdfuzz::LoadRegistry(kRegistryDefinitions);
        // The two "req" requests differ only in Mode, the field that the reply's dependSend
        // conditions name. With 5 the condition of Echo is met; with 1 it is not, so the reversed
        // condition of Other holds instead, and the one of GB matches too. The same reply bytes
        // can thus be read as different fields. The "list" request covers the other function and
        // sets no field.
        return vlq::VLPacketList{qdfuzz::MakeRequest("QDPC.req", {{"Mode", std::string(1, '\x05')}}),
                                 qdfuzz::MakeRequest("QDPC.req", {{"Mode", std::string(1, '\x01')}}),
                                 qdfuzz::MakeRequest("QDPC.list", {})};
    }();
    // Both calls take the whole input from its first byte, with no byte set aside to choose a
    // mode, so a corpus entry is simply a datagram.
    qdfuzz::DecodeAndEncode(spBehavior, pData, nSize, 0);
    qdfuzz::DecodeThroughRegistry(pData, nSize, listRequests, 0, nullptr);
    return 0;
}
