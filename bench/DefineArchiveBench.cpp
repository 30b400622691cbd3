// bench - benchmarks
// DefineArchiveBench: a generated definition archive of 4 MiB read by the definition loader, beside
// the same documents read as XML text by the document parser, in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <list>
#include <string>

#include "QDDefineLoader.h"
#include "QDMemoryStream.h"
#include "QDStringStream.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlText.h"

namespace
{

constexpr size_t kArchiveBytes = 4 * 1024 * 1024;
constexpr int kDocuments = 8;

std::string StreamBytes(CQDMemoryStream& stream)
{
    std::string out(static_cast<size_t>(stream.GetSize()), '\0');
    stream.Open(QD_STREAM_MODE_READ);
    stream.Read(&out[0], static_cast<int>(out.size()));
    stream.Close();
    return out;
}

// Definition-like documents: packet lists of named fields with types, paths and a little text.
struct SData
{
    std::string archive;
    std::list<std::string> texts;
};

const SData& Data()
{
    static const SData data = [] {
        SData d;
        CQDDefineLoader loader;
        std::list<CQDXmlElement*> roots;
        for (int i = 0; i < kDocuments; ++i)
        {
            const std::string name = "Definitions" + std::to_string(i);
            CQDXmlDocument* document = loader.GetDocument(name.c_str(), true);
            CQDXmlElement* root = document->CreateElement(name.c_str());
            document->AppendChild(root);
            roots.push_back(root);
        }
        size_t estimate = 0;
        for (int n = 0; estimate < kArchiveBytes; ++n)
        {
            for (CQDXmlElement* root : roots)
            {
                CQDXmlDocument* document = root->GetOwnerDocument();
                CQDXmlElement* list = document->CreateElement("PacketList");
                root->AppendChild(list);
                list->SetAttribute("name", ("GetDetail_" + std::to_string(n)).c_str());
                list->SetAttribute("protocol", "QDPC");
                for (int f = 0; f < 8; ++f)
                {
                    CQDXmlElement* field = document->CreateElement("Field");
                    list->AppendChild(field);
                    const std::string id = std::to_string(n * 8 + f);
                    field->SetAttribute("name", ("Field" + id).c_str());
                    field->SetAttribute("type", f % 2 == 0 ? "String" : "Integer");
                    field->SetAttribute("propertyPath", ("QDPC.01_0010.Value" + id).c_str());
                    field->AppendChild(document->CreateTextNode(("value " + id).c_str()));
                    estimate += 70;  // its tokens, its two table texts and its inline text
                }
            }
        }
        CQDMemoryStream out;
        loader.SaveBinary(&out);
        d.archive = StreamBytes(out);
        std::list<CQDString> names;
        loader.GetDocumentNames(names);
        for (const CQDString& name : names)
        {
            CQDMemoryStream text;
            loader.GetDocument(name.GetBuffer(), false)->Save(&text);
            d.texts.push_back(StreamBytes(text));
        }
        return d;
    }();
    return data;
}

// A loader that reads the records without starting the core library, which a process starts once:
// the rate of the archive reader itself.
class CRecordReader : public CQDDefineLoader
{
public:
    void ReadRecords(const std::string& archive)
    {
        const auto* data = reinterpret_cast<const unsigned char*>(archive.data());
        size_t at = kHeaderSize;
        while (at < archive.size())
        {
            const uint32_t length = (uint32_t{data[at + 1]} << 24) | (uint32_t{data[at + 2]} << 16) |
                                    (uint32_t{data[at + 3]} << 8) | data[at + 4];
            if (data[at] == kRecordXml)
                ReadXmlRecord(data + at + kRecordHeaderSize, length);
            at += kRecordHeaderSize + length;
        }
    }
};

void BM_ReadArchiveRecords(benchmark::State& state)
{
    const std::string& archive = Data().archive;
    state.counters["archive_bytes"] = static_cast<double>(archive.size());
    for (auto _ : state)
    {
        CRecordReader loader;
        loader.ReadRecords(archive);
        benchmark::DoNotOptimize(loader.GetDocument("Definitions0", false));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(archive.size()));
}

// The loader's reading, from the archive bytes to the documents (the core library start included).
void BM_LoadArchive(benchmark::State& state)
{
    const std::string& archive = Data().archive;
    for (auto _ : state)
    {
        CQDDefineLoader loader;
        loader.LoadBinary(reinterpret_cast<const unsigned char*>(archive.data()), static_cast<int>(archive.size()));
        benchmark::DoNotOptimize(loader.GetDocument("Definitions0", false));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(archive.size()));
}

// The same documents as XML text, parsed into documents; bytes counted as the archive's size, so
// the two rates compare the time for the same content.
void BM_ParseXmlText(benchmark::State& state)
{
    const SData& data = Data();
    for (auto _ : state)
    {
        for (const std::string& text : data.texts)
        {
            CQDXmlDocument document;
            CQDStringStream stream;
            stream.SetString(text.c_str());
            document.Parse(&stream);
            benchmark::DoNotOptimize(document.GetDocumentElement());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.archive.size()));
    size_t textBytes = 0;
    for (const std::string& text : data.texts)
        textBytes += text.size();
    state.counters["text_bytes"] = static_cast<double>(textBytes);
}

BENCHMARK(BM_ReadArchiveRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadArchive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseXmlText)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
