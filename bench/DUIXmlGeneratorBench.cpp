// bench - benchmarks
// DUIXmlGeneratorBench: generating a detail set (7 templates, 500 device-information items with
// masks, bit and byte parts, and 4 arrays of 25) against a deep copy of the same template
// documents, in the same run.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "DUIInfoSet.h"
#include "DUIXmlGenerator.h"
#include "DUIXmlGeneratorIF.h"
#include "QDScriptCollection.h"
#include "QDScriptCompiler.h"
#include "QDStringStream.h"
#include "QDVariant.h"
#include "QDXmlDocument.h"

namespace
{
// Measures CDUIXmlGenerator filling a CDUIInfoSet from seven templates, beside a plain deep copy
// of the five template documents into such a set. CBenchDevice answers the generator's requests
// through IDUIXmlGeneratorIF: documents by name, one script collection, and values by path. Both
// benchmarks share the single instance from Device() and fetch it before their timed loops, so
// building it is not measured. Documents are held in TDocument, which gives them up through
// Release() instead of delete.
struct Releaser
{
    void operator()(CQDXmlDocument* d) const { d->Release(); }
};
using TDocument = std::unique_ptr<CQDXmlDocument, Releaser>;

TDocument Parse(const std::string& text)
{
    TDocument document(new CQDXmlDocument);
    CQDStringStream stream;
    stream.Open(1);
    stream.Write(text.data(), static_cast<int>(text.size()));
    stream.Close();
    document->Parse(&stream);
    return document;
}

// Builds 500 items that cycle through four kinds, 125 of each: masked number, bit part, byte part
// and string. The source paths have to match the keys CBenchDevice puts in m_Values, so the prefix
// changes with the kind: item 1 reads MIB.v1, item 2 MIB.b2 and item 3 MIB.s3.
std::string DeviceInfoText()
{
    std::string d = "<DeviceInformation xmlns:qdduigen=\"urn:q\"><Data>";
    for (int i = 0; i < 500; ++i)
    {
        const std::string n = std::to_string(i);
        switch (i % 4)
        {
        case 0:
            d += "<v" + n + " type=\"UInt32\" qdduigen:source=\"MIB.v" + n + "\" qdduigen:mask=\"ffff\"/>";
            break;
        case 1:
            // Start 4 and size 3 keep the part within the eight bits of a UInt8.
            d += "<v" + n + " type=\"UInt8\" qdduigen:source=\"MIB.v" + n +
                 "\" qdduigen:divide=\"bit\" qdduigen:divStart=\"4\" qdduigen:divSize=\"3\"/>";
            break;
        case 2:
            // Start 1 and size 2 keep the part within the four bytes that CBenchDevice stores for
            // each MIB.b path.
            d += "<v" + n + " type=\"Binary\" qdduigen:source=\"MIB.b" + n +
                 "\" qdduigen:divide=\"byte\" qdduigen:divStart=\"1\" qdduigen:divSize=\"2\"/>";
            break;
        default:
            d += "<v" + n + " type=\"String\" qdduigen:source=\"MIB.s" + n + "\"/>";
            break;
        }
    }
    for (int a = 0; a < 4; ++a)
        d += "<arr" + std::to_string(a) + " type=\"String\" array=\"true\" arraySize=\"25\" qdduigen:source=\"MIB.arr\" childpath=\"name\"/>";
    return d + "</Data></DeviceInformation>";
}

// Makes a flat document of similar elements: Named("DataTypes", "DataType", 2) gives a DataTypes
// root holding two DataType elements, named n0 and n1, with one Child each. A count of 0 leaves
// the root empty.
std::string Named(const char* root, const char* element, int count)
{
    std::string d = std::string("<") + root + ">";
    for (int i = 0; i < count; ++i)
        d += std::string("<") + element + " name=\"n" + std::to_string(i) + "\" a=\"1\"><Child/></" + element + ">";
    return d + "</" + root + ">";
}

class CBenchDevice : public IDUIXmlGeneratorIF
{
public:
    CBenchDevice()
    {
        // These keys are the names by which the template list and the copy loop below ask for
        // documents; renaming one here means renaming it there.
        m_Documents["strings"] = Parse(Named("StringInfo", "s", 200));
        m_Documents["layout"] = Parse(Named("UILayoutTree", "Pane", 100));
        m_Documents["types"] = Parse(Named("DataTypes", "DataType", 100));
        m_Documents["items"] = Parse(Named("SettingItems", "Item", 200));
        m_Documents["devinfo"] = Parse(DeviceInfoText());
        CQDStringStream source;
        source.Open(1);
        const std::string text = "int A(int x) { return x + 1; } int B(int x) { return x * 2; }";
        source.Write(text.data(), static_cast<int>(text.size()));
        source.Close();
        // The compiler is a temporary; the result stays in m_Scripts, which lives as long as the
        // device.
        CQDScriptCompiler().Compile("bench", &source, &m_Scripts);
        // Stores a number, a binary and a string for every index, though an item reads just one of
        // them, so the lookup succeeds whichever kind the index falls on. The limit of 500 has to
        // cover the item count in DeviceInfoText().
        for (int i = 0; i < 500; ++i)
        {
            const std::string n = std::to_string(i);
            CQDVariant number;
            number.SetULong(0x12345678u + static_cast<uint32_t>(i));
            m_Values["MIB.v" + n] = number;
            CQDVariant bytes;
            // The last byte keeps the low eight bits of the index: 300 is stored as 44.
            const unsigned char raw[4] = {1, 2, 3, static_cast<unsigned char>(i)};
            bytes.SetBinary(raw, 4);
            m_Values["MIB.b" + n] = bytes;
            CQDVariant text;
            text.SetString(CQDString(("value " + n).c_str()));
            m_Values["MIB.s" + n] = text;
        }
    }
    // Lends the document: m_Documents keeps ownership, so the caller must not release the pointer.
    // An unknown name gives nullptr.
    CQDXmlDocument* GetDefineDocument(const char* name, const char*) override
    {
        auto entry = m_Documents.find(name);
        return entry == m_Documents.end() ? nullptr : entry->second.get();
    }
    // Ignores the name, so every script request gets the same collection with functions A and B.
    CQDScriptCollection* GetActionScript(const char*, const char*) override { return &m_Scripts; }
    CQDVariant GetData(const char* name) override
    {
        auto entry = m_Values.find(name);
        // A path without an entry, such as MIB.arr, yields a default-constructed variant and not
        // an error.
        return entry == m_Values.end() ? CQDVariant() : entry->second;
    }
    // Drops what is written, so the stored values stay the same from one pass to the next.
    void SetData(const char*, const CQDVariant&, bool) override {}
    void OnProgress(const char*, int) override {}
    void SetCancel(bool) override {}
    bool IsCancel() override { return false; }

    std::map<std::string, TDocument> m_Documents;
    CQDScriptCollection m_Scripts;
    std::map<std::string, CQDVariant> m_Values;
};

CBenchDevice& Device()
{
    static CBenchDevice device;
    return device;
}

void BM_GenerateDetailSet(benchmark::State& state)
{
    CDUIXmlGenerator generator;
    // Five of the template names are keys of the device's documents; "ui" and "actions" are not,
    // and their action types are matched by the device's script collection. The set name "Detail"
    // is the one passed to Generate below.
    TDocument templates = Parse(
        "<PeculiarList><PeculiarFile name=\"none\" templateSet=\"Detail\"/><TemplateSet name=\"Detail\">"
        "<Template name=\"strings\" type=\"StringInfo\"/><Template name=\"layout\" type=\"UILayout\"/>"
        "<Template name=\"ui\" type=\"UIAction\"/><Template name=\"types\" type=\"DataTypes\"/>"
        "<Template name=\"items\" type=\"SettingItems\"/><Template name=\"actions\" type=\"SettingItemAction\"/>"
        "<Template name=\"devinfo\" type=\"DeviceInfo\" dataSet=\"Detail\"/></TemplateSet></PeculiarList>");
    // Loaded once, so the timed loop covers generation and not the reading of the template list.
    generator.LoadTemplateSet(templates.get());
    CBenchDevice& device = Device();
    for (auto _ : state)
    {
        // Each pass fills an empty set, and destroying the filled set counts in the time, as it
        // does in the copy benchmark.
        CDUIInfoSet set;
        generator.Generate(&device, "Detail", &set, "", "", "", "", 0, false);
        benchmark::DoNotOptimize(set.GetLength());
    }
}
BENCHMARK(BM_GenerateDetailSet)->Unit(benchmark::kMillisecond);

void BM_DeepCopyTemplates(benchmark::State& state)
{
    CBenchDevice& device = Device();
    for (auto _ : state)
    {
        CDUIInfoSet set;
        // Copies the five documents alone; the two script templates have no counterpart here, so
        // this is a lower mark for the generator and not equal work.
        for (const char* name : {"strings", "layout", "types", "items", "devinfo"})
            set.Add("T", name)->CopyFrom(device.GetDefineDocument(name, ""));
        benchmark::DoNotOptimize(set.GetLength());
    }
}
BENCHMARK(BM_DeepCopyTemplates)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
