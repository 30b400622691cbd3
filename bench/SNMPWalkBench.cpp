// GetNext cycles per second of the SNMP module instance: a table walk of a thousand rows through the
// engine, over the socket module, against a loopback responder that answers each GetNext with
// the next row. Items are GetNext cycles.
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/modules/support/SNMPTestEngine.cpp"
#include "../tests/modules/support/UdpTestTransport.cpp"

namespace
{
constexpr int kRows = 1000;
const std::string kColumn = "1.3.6.1.4.1.32473.9.1";

const char* const kMapping = R"(<ModuleMapping><Instance name="Walk" module="QDMDSNMP" method="Request">
  <Const name="timeout" value="2000"/><Instance name="UDP" module="QDMDSock"><Const name="toAddressPath" value="IPAddress"/>
  <Const name="toPortPath" value="Port"/></Instance></Instance></ModuleMapping>)";
const char* const kSNMP = R"(<SNMP>
  <OID name="column" oid="1.3.6.1.4.1.32473.9.1" type="integer" table="true" parentPropertyPath="MIB.Rows" propertyPath="v"/>
  <PacketList name="Walk"><PDU community="c" type="GetNextRequest"><OID name="column"/></PDU></PacketList></SNMP>)";

std::vector<std::string> NextRow(const vlq::IVLPacket& request)
{
    const std::string name = SNMPVarBindNames(request).at(0);
    const int nRow = name == kColumn ? 1 : std::stoi(name.substr(name.rfind('.') + 1)) + 1;
    const std::string next = nRow <= kRows ? kColumn + "." + std::to_string(nRow) : "1.3.6.1.4.1.32473.10.1";
    return {SNMPResponse(request, 0, 0, {{next, static_cast<int32_t>(0x80000002u), std::to_string(nRow)}})};
}

void BM_SNMPTableWalk(benchmark::State& state)
{
    CSNMPResponder responder(NextRow);
    CSNMPTestEngine engine(kMapping, kSNMP);
    CQDTarget* pTarget = engine.NewTarget(responder.Port());
    int64_t nCycles = 0;
    for (auto _ : state)
    {
        CQDModuleParamCollection params;
        engine.Request(pTarget, "Walk", "Walk", &params);
        nCycles += kRows + 1;
    }
    state.SetItemsProcessed(nCycles);
    if (PropertyText(pTarget, ("MIB.Rows." + std::to_string(kRows) + ".v").c_str()) != std::to_string(kRows))
        state.SkipWithError("the walk did not reach the last row");
}
BENCHMARK(BM_SNMPTableWalk)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
