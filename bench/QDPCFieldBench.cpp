// bench - benchmarks
// QDPC body coding: a 40-field data area with a counted and a terminated record list, built from
// a target's properties and parsed back into them (bodies per second).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "QDMDQDPC.h"
#include "QDPC.h"
#include "QDPCPacket.h"
#include "QDPCPacketDataFormat.h"
#include "QDPCPacketFormat.h"
#include "QDProperty.h"
#include "QDStringStream.h"
#include "QDTarget.h"
#include "QDXmlDocument.h"

namespace
{

// Measures both directions of body coding on one shared setup. The constructor of SBody turns the
// generated definition XML into a layout, fills a target with a value for each field path and
// builds the packet once, so the parse benchmark has a body to read before its loop starts.
// Loading and filling stay outside the timed rounds, which reuse the same target and packet. The
// field number ties the pieces together: i % 10 picks the type in the definitions and the kind of
// value in the target, so this table and the switch in SBody must change together.
const char* const kTypes[] = {"Byte", "UShort", "ULong", "LEUShort", "VarString", "NullString",
                              "LengthString", "MACAddress", "IPV4Address", "VarByteArray"};

// 38 scalar fields (each type several times), then the two record lists: 40 fields.
std::string Definitions()
{
    std::string fields;
    for (int i = 0; i < 38; ++i)
    {
        // The longest element here takes 64 characters (a two-digit field of a 12-letter type);
        // one beyond the buffer would be cut short and break the XML.
        char field[160];
        std::snprintf(field, sizeof field, "<Field name=\"f%d\" propertyPath=\"Bench.F%d\" type=\"%s\"/>", i, i,
                      kTypes[i % 10]);
        fields += field;
    }
    fields += "<Field name=\"count\" propertyPath=\"Bench.Ports\" type=\"Byte\">"
              "<Field name=\"port\" propertyPath=\"Port\" type=\"UShort\"/>"
              "<Field name=\"name\" propertyPath=\"Name\" type=\"VarString\"/>"
              "<Field name=\"on\" propertyPath=\"On\" type=\"Byte\"/></Field>"
              "<Field name=\"list\" propertyPath=\"Bench.Hosts\" type=\"Byte\" terminate=\"FF\">"
              "<Field name=\"host\" propertyPath=\"Host\" type=\"IPV4Address\"/>"
              "<Field name=\"label\" propertyPath=\"Label\" type=\"NullString\"/></Field>";
    // SBody looks this format up as "010200", the deviceType followed by the function, so a change
    // to either attribute must be made there too.
    return "<QDPC><PacketFormat deviceType=\"01\" function=\"0200\"><SendDataFormat>" + fields +
           "</SendDataFormat></PacketFormat></QDPC>";
}

struct SBody
{
    CQDMDQDPC driver;
    // Takes the address of the driver, which must therefore stay declared above it.
    CQDPC protocol{&driver};
    const CQDPCPacketDataFormat* layout = nullptr;
    CQDTarget target;
    CQDPCPacket packet;

    SBody()
    {
        CQDXmlDocument document;
        CQDStringStream stream;
        stream.SetString(Definitions().c_str());
        document.Parse(&stream);
        driver.LoadDefinitionRoot(document.GetDocumentElement());
        layout = driver.FindPacketFormat("010200")->FindSendDataFormat(&driver, 0, 0);
        CQDProperty* root = target.GetRootProperty();
        for (int i = 0; i < 38; ++i)
        {
            char path[32];
            std::snprintf(path, sizeof path, "Bench.F%d", i);
            CQDProperty* p = root->FindProperty(path, true);
            // Types 0 to 3 are the integer kinds and store i itself. The largest such i is 33, and
            // 30 for a Byte field, so each value fits its field's width.
            switch (i % 10)
            {
            case 4: case 5: case 6: p->SetString(CQDString("printer-name")); break;
            case 7: p->SetString(CQDString("00:11:22:33:44:55")); break;
            case 8: p->SetString(CQDString("127.0.0.1")); break;
            case 9: p->SetBinary("\x01\x02\x03\x04", 4); break;
            default: p->SetULong(static_cast<uint32_t>(i)); break;
            }
        }
        CQDProperty* ports = root->FindProperty("Bench.Ports", true);
        // The property holds the record count as its own value and the records as its children; 8
        // has to agree with the loop below and with the check in BM_ParseBody.
        ports->SetByte(8);
        for (int i = 0; i < 8; ++i)
        {
            CQDProperty* record = ports->AddChild(nullptr);
            record->FindProperty("Port", true)->SetUShort(static_cast<unsigned short>(9100 + i));
            record->FindProperty("Name", true)->SetString(CQDString("raw"));
            record->FindProperty("On", true)->SetByte(1);
        }
        CQDProperty* hosts = root->FindProperty("Bench.Hosts", true);
        for (int i = 0; i < 4; ++i)
        {
            CQDProperty* record = hosts->AddChild(nullptr);
            record->FindProperty("Host", true)->SetString(CQDString("127.0.0.2"));
            record->FindProperty("Label", true)->SetString(CQDString("host"));
        }
        hosts->SetByte(4);
        Build();
    }

    // Starts from a cleared packet of header size, so the body goes behind the header and repeated
    // calls do not pile up data.
    void Build()
    {
        packet.Clear();
        packet.SetSize(CQDPCPacket::kHeaderSize);
        layout->BuildData(&protocol, nullptr, &packet, &target);
    }
};

void BM_BuildBody(benchmark::State& state)
{
    SBody body;
    for (auto _ : state)
    {
        body.Build();
        benchmark::DoNotOptimize(body.packet.GetData());
    }
    state.SetItemsProcessed(state.iterations());
    // Leaves out the header that Build reserves, so the counter gives the body alone.
    state.counters["bytes"] = body.packet.GetSize() - CQDPCPacket::kHeaderSize;
}
BENCHMARK(BM_BuildBody);

void BM_ParseBody(benchmark::State& state)
{
    SBody body;
    for (auto _ : state)
        body.layout->ParseData(&body.protocol, nullptr, &body.packet, &body.target);
    // The target already holds 8 port records before the first parse, so another count here means
    // that parsing added to the records or lost some.
    if (body.target.GetRootProperty()->FindProperty("Bench.Ports", false)->GetChildCount() != 8)
        std::abort();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseBody);

} // namespace

BENCHMARK_MAIN();
