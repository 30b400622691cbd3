// bench - benchmarks
// DUIContainerBench: a 1 MB definition document loaded from a "QDDU" container against the same
// document parsed from XML text by CQDXmlDocument::Parse, in the same run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "DUIDefineLoader.h"
#include "QDMemoryStream.h"
#include "QDStringStream.h"
#include "QDXmlDocument.h"

namespace
{
// Times two routes to the same document: CDUIDefineLoader loading container bytes from memory, and
// CQDXmlDocument parsing the XML text. Text() generates the XML, and Container() parses that text
// and saves it through a loader to get the bytes. Both keep their result in a function-local
// static, built on first use, which here falls before a timed loop. Both benchmarks count the size
// of the XML text as bytes processed, so their rates compare the time for the same content, not
// for the bytes read.
constexpr size_t DOCUMENT_BYTES = 1024 * 1024;

// Setting-item-like definitions: names and types repeat, values vary.
const std::string& Text()
{
    static const std::string text = [] {
        std::string d = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<SettingItems>\n";
        // The size is tested before an item is added, so the last item and the closing tag carry
        // the text a little past 1,048,576 bytes.
        for (int i = 0; d.size() < DOCUMENT_BYTES; ++i)
        {
            const std::string n = std::to_string(i);
            d += "\t<Item name=\"Item" + n + "\" dataType=\"UInt16\" ioName=\"MIB.value" + n + "\" enable=\"true\">\n";
            d += "\t\t<Caption id=\"CAP_" + n + "\">Setting number " + n + "</Caption>\n";
            d += "\t\t<Check kind=\"MaxValue\" value=\"65535\" error=\"ERR_RANGE\"/>\n\t</Item>\n";
        }
        return d + "</SettingItems>\n";
    }();
    return text;
}

void FillStream(IQDStream& stream, const std::string& text)
{
    stream.Open(QD_STREAM_MODE_WRITE);
    stream.Write(text.data(), static_cast<int>(text.size()));
    stream.Close();
}

const std::vector<unsigned char>& Container()
{
    static const std::vector<unsigned char> bytes = [] {
        CQDStringStream source;
        FillStream(source, Text());
        CDUIDefineLoader loader;
        // The name "d" must match the one given to SaveBinary below, which selects the document to
        // write.
        loader.GetDocument("d", true)->Parse(&source);
        CQDMemoryStream out;
        loader.SaveBinary(&out, "d");
        std::vector<unsigned char> b(static_cast<size_t>(out.GetSize()));
        out.Open(QD_STREAM_MODE_READ);
        out.Read(b.data(), static_cast<int>(b.size()));
        return b;
    }();
    return bytes;
}

void BM_ContainerLoad(benchmark::State& state)
{
    const std::vector<unsigned char>& bytes = Container();
    for (auto _ : state)
    {
        // A new loader for each pass keeps documents of earlier passes out of the measurement; its
        // destruction is timed too.
        CDUIDefineLoader loader;
        loader.Load(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(loader.GetDocument("", false));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Text().size()));
}
BENCHMARK(BM_ContainerLoad)->Unit(benchmark::kMillisecond);

void BM_XmlTextParse(benchmark::State& state)
{
    CQDStringStream source;
    FillStream(source, Text());
    for (auto _ : state)
    {
        CQDXmlDocument document;
        document.Parse(&source);
        benchmark::DoNotOptimize(document.GetDocumentElement());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Text().size()));
}
BENCHMARK(BM_XmlTextParse)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
