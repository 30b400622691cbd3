// bench - benchmarks
// WebCfgTranslateBench: a full address book of 2,000 slots on a device with the fax, mail and
// folder tables, each way through the web-configuration translation: an export reply parsed and
// written into a fresh copy of the device's tree (as the record's exchange works on a copy), and the
// tree read into the compact JSON body of an import. The book mixes every kind of slot with texts of
// a usual length (a generated book: no device's own export is at hand).
#include <benchmark/benchmark.h>

#include <picojson.h>

#include <string>

#include "QDProperty.h"
#include "QDWebCfgApi.h"
#include "QDWebCfgTranslator.h"

namespace
{
const int kSlots = 2000;

std::string Element(int slot)
{
    const std::string n = std::to_string(slot);
    switch (slot % 7)
    {
    case 0:
        return R"({"Type":1,"Name":"Fax )" + n + R"(","IndexWord":"F","AddrAndGroup":"0311)" + n +
               R"(","PortAndSpeed":13,"RegularUse":1,"SubAddress":"","FaxPassword":""})";
    case 1:
        return R"({"Type":2,"Name":"Fax group )" + n + R"(","IndexWord":"G","GroupMember":[1,8,15,22],"PortAndSpeed":14,"RegularUse":0})";
    case 2:
        return R"({"Type":3,"Name":"Mail )" + n + R"(","IndexWord":"M","AddrAndGroup":"user)" + n +
               R"(@example.invalid","RegularUse":0})";
    case 3:
        return R"({"Type":4,"Name":"Mail group )" + n + R"(","IndexWord":"N","GroupMember":[3,10],"RegularUse":0})";
    case 4:
        return R"({"Type":5,"Name":"Share )" + n + R"(","IndexWord":"S","SaveTo":"//fileserver.example.invalid/scans/)" + n +
               R"(","UserName":"scan","Password":"secret","ConnectionMode":0,"RegularUse":0})";
    case 5:
        return R"({"Type":6,"Name":"FTP )" + n + R"(","IndexWord":"T","SaveTo":"ftp.example.invalid/in/)" + n +
               R"(","UserName":"ftp","Password":"secret","ConnectionMode":1,"PortAndSpeed":2121,"RegularUse":0})";
    default:
        return R"({"Type":0,"Name":"","IndexWord":"","AddrAndGroup":"","RegularUse":65535})";
    }
}

std::string Reply()
{
    std::string text = R"({"Contacts":{"ContactInfo":[)";
    for (int slot = 1; slot <= kSlots; ++slot)
        text += (slot > 1 ? "," : "") + Element(slot);
    return text + "]}}";
}

// The device's capabilities and limits as its record holds them.
void PrepareDevice(CQDProperty& root)
{
    const unsigned char support[] = {0xE0, 0x00};
    root.FindProperty("MIB.kvHrAddrBookMngIntegrateSupport", true)->SetBinary(support, 2);
    for (const char* limit :
         {"MIB.kvFaxMaxSpeedAndGroupDialNum", "MIB.kvHrMailAddrMaxAddrsAndGroups", "MIB.kvHrFolderMaxAddresses"})
        root.FindProperty(limit, true)->SetInt(kSlots);
}

void BM_ExportReplyToMIB(benchmark::State& state)
{
    const std::string reply = Reply();
    for (auto _ : state)
    {
        CQDProperty root(nullptr, nullptr);
        PrepareDevice(root);
        picojson::value document;
        CQDWebCfgApi::ParseReply(reply.data(), reply.size(), document);
        CQDWebCfgTranslator translator;
        translator.Setup(&root);
        benchmark::DoNotOptimize(translator.Translate(&document, true));
    }
    state.counters["slots"] = kSlots;
}
BENCHMARK(BM_ExportReplyToMIB)->Unit(benchmark::kMillisecond);

void BM_MIBToImportBody(benchmark::State& state)
{
    const std::string reply = Reply();
    CQDProperty root(nullptr, nullptr);
    PrepareDevice(root);
    picojson::value exported;
    CQDWebCfgApi::ParseReply(reply.data(), reply.size(), exported);
    CQDWebCfgTranslator translator;
    translator.Setup(&root);
    translator.Translate(&exported, true);
    for (auto _ : state)
    {
        CQDWebCfgTranslator again;
        again.Setup(&root);
        picojson::value document;
        again.Translate(&document, false);
        benchmark::DoNotOptimize(document.serialize(false));
    }
    state.counters["slots"] = kSlots;
}
BENCHMARK(BM_MIBToImportBody)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
