// bench - benchmarks
// The QDPC protocol engine: EvaluateReply of a 200-byte reply decoded into a target (replies per
// second), and one request fanned out to 500 listed addresses over the loopback test transport,
// whose 1 ms pauses after every fifth datagram add up to 100 ms (reported, not judged).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "ModuleEngine.h"
#include "QDMDQDPC.h"
#include "QDModuleController.h"
#include "QDModuleParamCollection.h"
#include "QDPC.h"
#include "QDPCPacket.h"
#include "QDPCPacketFormat.h"
#include "QDProperty.h"
#include "QDStringStream.h"
#include "QDSubnetInfo.h"
#include "QDSubnetInfoList.h"
#include "QDTarget.h"
#include "QDXmlDocument.h"
#include "UdpTestTransport.h"

namespace
{

// A reply layout of 201 data bytes: MAC, 20 numbers, 8 texts of 14 bytes and a counted list.
std::string Definitions()
{
    // The field order here has to match the order in which Reply appends its bytes, since the
    // layout carries no offsets.
    std::string fields = "<Field name=\"mac\" propertyPath=\"MACAddress\" type=\"MACAddress\"/>";
    // Odd numbers are two bytes wide and even ones four, the same split as in Reply: 10 * 4 + 10 *
    // 2 = 60 bytes.
    for (int i = 0; i < 20; ++i)
        fields += "<Field name=\"n" + std::to_string(i) + "\" propertyPath=\"Info.N" + std::to_string(i) +
                  "\" type=\"" + (i % 2 ? "UShort" : "ULong") + "\"/>";
    for (int i = 0; i < 8; ++i)
        fields += "<Field name=\"s" + std::to_string(i) + "\" propertyPath=\"Info.S" + std::to_string(i) +
                  "\" type=\"VarString\"/>";
    // The outer byte is the count and the nested field repeats that many times.
    fields += "<Field name=\"c\" propertyPath=\"Info.Ports\" type=\"Byte\">"
              "<Field name=\"p\" propertyPath=\"Port\" type=\"UShort\"/></Field>";
    return "<QDPC><KeyProperty name=\"MACAddress\" propertyPath=\"MACAddress\"/>"
           "<PacketList name=\"Get\"><Function deviceType=\"00\" function=\"0100\" packetType=\"P\"/></PacketList>"
           "<PacketFormat deviceType=\"00\" function=\"0100\" propertyPath=\"QDPC.Result\">"
           "<RecvDataFormat result=\"0000\" packetType=\"p\">" +
           fields + "</RecvDataFormat></PacketFormat></QDPC>";
}

CQDPCPacket Reply()
{
    CQDPCPacket reply;
    const unsigned char header[14] = {'K', 'A', 'V', 'R', 'O', 'p', 0, 5, 0x01, 0x00, 0, 0, 0, 0};
    reply.Append(header, sizeof header);
    const unsigned char mac[6] = {0x02, 0, 0, 0x12, 0x34, 0x56};
    reply.Append(mac, 6);
    for (int i = 0; i < 20; ++i)
    {
        const unsigned char number[4] = {0, 0, 1, static_cast<unsigned char>(i)};
        // The four-byte numbers read 256 + i, for example 258 for i = 2. The two-byte ones take
        // only the first two bytes and so are 0.
        reply.Append(number, i % 2 ? 2 : 4);
    }
    // A two-byte length of 12 and the text; the 14 leaves out the literal's closing zero.
    for (int i = 0; i < 8; ++i)
        reply.Append("\x00\x0c" "printer-0001", 14);
    // Count 4, followed by the ports 9100, 9101, 515 and 21.
    reply.Append("\x04\x23\x8c\x23\x8d\x02\x03\x00\x15", 9);
    // Comes after the last Append, as the length depends on all the data: 6 + 60 + 112 + 9 = 187
    // bytes behind the 14 of the header, 201 in all.
    reply.SetDataLength();
    return reply;
}

void BM_EvaluateReply(benchmark::State& state)
{
    CQDMDQDPC driver;
    CQDXmlDocument document;
    CQDStringStream stream;
    stream.SetString(Definitions().c_str());
    document.Parse(&stream);
    driver.LoadDefinitionRoot(document.GetDocumentElement());
    CQDPC protocol(&driver);
    // The key is the device type 00 followed by the function 0100 from the definitions.
    const CQDPCPacketFormat* format = driver.FindPacketFormat("000100");
    const CQDPCPacket reply = Reply();
    CQDPCPacket sent;
    // The matching request is the reply's own header with the type letter in upper case, so the
    // other header fields agree between the two.
    sent.Append(reply.GetData(), 14);
    sent.GetData()[5] = 'P';
    CQDTarget target;
    CQDPCPacket packet;
    for (auto _ : state)
    {
        // EvaluateReply gets a packet it may change, so each pass starts from a fresh copy; the
        // copying is included in the time. The target is kept, so only the first pass meets an
        // empty one.
        packet = reply;
        if (protocol.EvaluateReply(&target, &packet, &sent, nullptr, format, nullptr) != CQDPC::kAccepted)
            std::abort();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes"] = reply.GetSize();
}
BENCHMARK(BM_EvaluateReply);

void BM_FanOut500(benchmark::State& state)
{
    CUdpTestTransport::Register();
    CModuleEngine engine({{"QDPC", Definitions()},
                          {"ModuleMapping", "<ModuleMapping><Instance name=\"Q\" module=\"QDMDQDPC\" method=\"Send\">"
                                            "<Instance name=\"Sock\" module=\"QDMDTestSock\"/></Instance>"
                                            "</ModuleMapping>"}});
    CQDSubnetInfoList* addresses = engine.Controller()->GetToAddrInfoList();
    for (int i = 0; i < 500; ++i)
    {
        char text[24];
        std::snprintf(text, sizeof text, "127.0.%d.%d", 100 + i / 250, 1 + i % 250);
        addresses->Add(new CQDSubnetInfo())->SetAddress(text);
    }
    engine.Api().SetUserConst("useToAddrList", "true", nullptr, "Q");
    CQDTarget* target = engine.Api().NewTarget();
    for (auto _ : state)
    {
        // Leaves only the last request in the log. Without it the check for 500 datagrams after
        // the loop would fail as soon as there is more than one iteration.
        CUdpTestTransport::ClearLog();
        CQDModuleParamCollection params;
        params.AddNew("toPort")->SetLong(9);
        target->Request("Q", "Get", nullptr, nullptr, nullptr, &params, 0, nullptr);
    }
    if (CUdpTestTransport::Log().m_Sent.size() != 500)
        std::abort();
    state.counters["datagrams"] = 500;
    // A fixed figure, 500 / 5 pauses of 1 ms, to set against the measured time. Time spent
    // sleeping shows in the wall clock column and not in the CPU column.
    state.counters["pauses_ms"] = 100;
    // The target came from this engine's API, so it is given back before the engine goes out of
    // scope.
    target->Destroy(false);
}
BENCHMARK(BM_FanOut500)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
