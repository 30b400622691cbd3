// bench - benchmarks
// XmlParseBench: a generated 10 MB document parsed by the PXP parser, by the document loader, and
// by expat (loaded at run time from libexpat.so.1, Debian's libexpat1) in the same run; the loader's
// tree beside the DOMs of libxml2 (xmlReadMemory) and pugixml (load_buffer), each a benchmark-only
// dependency. The tree builders report the heap they hold for the loaded document ("heap_bytes",
// and "heap_ratio" to the document's size). The generated document is a scale check; the real
// input follows: the project's own resource XML files, and the XML documents of Debian packages
// when they are installed (shared-mime-info, iso-codes, xkb-data), each set loaded one document
// after another by the three tree builders. Everything runs on the C library's default heap, as
// the application does; each round of a tree builder starts with the heap drained (malloc_trim),
// so that no builder's frees serve the next one. Compare them side by side with
//   XmlParseBench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <malloc.h>
#if __has_include(<libxml/parser.h>) && defined(QD_BENCH_LIBXML2)
#include <libxml/parser.h>
#define QD_BENCH_HAVE_LIBXML2 1
#endif
#if __has_include(<pugixml.hpp>) && defined(QD_BENCH_PUGIXML)
#include <pugixml.hpp>
#define QD_BENCH_HAVE_PUGIXML 1
#endif
#if __has_include(<expat.h>)
#include <expat.h>
#define QD_BENCH_HAVE_EXPAT 1
#endif

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "PXP_Parser.h"
#include "QDException.h"
#include "QDMemoryStream.h"
#include "QDXmlDocument.h"

namespace
{
constexpr size_t DOCUMENT_BYTES = 10 * 1024 * 1024;
constexpr int BLOCK_BYTES = 8192;  // the block size both callers give the PXP parser

// Device-cache-like records: attributes, nested elements, text with references, comments.
const std::string& Document()
{
    static const std::string doc = [] {
        std::string d = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DeviceCaches version=\"4\">\n";
        for (int i = 0; d.size() < DOCUMENT_BYTES; ++i)
        {
            std::string n = std::to_string(i);
            d += "\t<Device MACAddress=\"00:80:92:" + n + "\" Model=\"QX-" + n + " Series\" Enabled=\"true\">\n";
            d += "\t\t<Property Name=\"IPAddress\" Type=\"ipv4\">192.168." + std::to_string(i % 256) + ".1</Property>\n";
            d += "\t\t<Property Name=\"Location\">Floor 3 &amp; lab &lt;east&gt; \xE3\x81\x82</Property>\n";
            d += "\t\t<!-- cached " + n + " -->\n";
            d += "\t\t<Empty/>\n\t</Device>\n";
        }
        return d + "</DeviceCaches>\n";
    }();
    return doc;
}

// Gives the free memory of the C heap back before a round, outside the timing: every tree builder
// starts from the same heap and pays for the pages it takes.
void DrainHeap(benchmark::State& state)
{
    state.PauseTiming();
    malloc_trim(0);
    state.ResumeTiming();
}

// Bytes the C heap hands out at this moment (small blocks and mapped ones).
size_t HeapInUse()
{
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Runs the load once more outside the timing and reports what the loaded tree holds on the heap.
template <class TLoad>
void ReportHeap(benchmark::State& state, size_t documentBytes, TLoad load)
{
    const size_t before = HeapInUse();
    size_t held = load([] { return HeapInUse(); });
    held = held > before ? held - before : 0;
    state.counters["heap_bytes"] = static_cast<double>(held);
    state.counters["heap_ratio"] = static_cast<double>(held) / static_cast<double>(documentBytes);
}

class CMemorySource : public PXP_InputStream
{
public:
    explicit CMemorySource(const std::string& data) : m_Data(data) {}
    int Read(void* buffer, int size) override
    {
        size_t n = std::min(m_Data.size() - m_nPos, static_cast<size_t>(size));
        std::memcpy(buffer, m_Data.data() + m_nPos, n);
        m_nPos += n;
        return static_cast<int>(n);
    }

private:
    const std::string& m_Data;
    size_t m_nPos = 0;
};

void BM_PXPParser(benchmark::State& state)
{
    const std::string& doc = Document();
    std::unique_ptr<PXP_Parser> parser(new PXP_Parser);
    size_t elements = 0;
    for (auto _ : state)
    {
        CMemorySource source(doc);
        parser->Initialize(&PXP_DEFAULT_LIMITS);
        parser->SetInputStream(&source);
        int event;
        while ((event = parser->Next()) != PXP_EVENT_END_DOCUMENT && event != PXP_EVENT_ERROR)
        {
            if (event == PXP_EVENT_START_TAG)
            {
                ++elements;
                benchmark::DoNotOptimize(parser->GetName());
                for (int i = 0; i < parser->GetAttributeCount(); ++i)
                    benchmark::DoNotOptimize(parser->GetAttributeValue(i));
            }
            else if (event == PXP_EVENT_TEXT)
                benchmark::DoNotOptimize(parser->GetText());
        }
        if (event != PXP_EVENT_END_DOCUMENT)
            state.SkipWithError("PXP parse failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
    benchmark::DoNotOptimize(elements);
}
BENCHMARK(BM_PXPParser)->Unit(benchmark::kMillisecond);

void BM_XmlDocumentParse(benchmark::State& state)
{
    const std::string& doc = Document();
    CQDMemoryStream stream;
    stream.Open(QD_STREAM_MODE_CREATERW);
    stream.Write(doc.data(), static_cast<int>(doc.size()));
    for (auto _ : state)
    {
        DrainHeap(state);
        stream.Seek(0);
        CQDXmlDocument xml;
        xml.Parse(&stream);
        benchmark::DoNotOptimize(xml.GetDocumentElement());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
    ReportHeap(state, doc.size(), [&](auto measure) {
        stream.Seek(0);
        CQDXmlDocument xml;
        xml.Parse(&stream);
        return measure();
    });
}
BENCHMARK(BM_XmlDocumentParse)->Unit(benchmark::kMillisecond);

#ifdef QD_BENCH_HAVE_EXPAT
// expat, looked up by name so that the benchmark needs no link-time dependency on it.
struct CExpat
{
    decltype(&XML_ParserCreate) Create = nullptr;
    decltype(&XML_ParserFree) Free = nullptr;
    decltype(&XML_SetElementHandler) SetElementHandler = nullptr;
    decltype(&XML_SetCharacterDataHandler) SetCharacterDataHandler = nullptr;
    decltype(&XML_SetUserData) SetUserData = nullptr;
    decltype(&XML_Parse) Parse = nullptr;

    static const CExpat* Get()
    {
        static const CExpat* expat = [] () -> const CExpat* {
            void* lib = dlopen("libexpat.so.1", RTLD_NOW | RTLD_LOCAL);
            if (lib == nullptr)
                return nullptr;
            static CExpat e;
            e.Create = reinterpret_cast<decltype(e.Create)>(dlsym(lib, "XML_ParserCreate"));
            e.Free = reinterpret_cast<decltype(e.Free)>(dlsym(lib, "XML_ParserFree"));
            e.SetElementHandler = reinterpret_cast<decltype(e.SetElementHandler)>(dlsym(lib, "XML_SetElementHandler"));
            e.SetCharacterDataHandler =
                reinterpret_cast<decltype(e.SetCharacterDataHandler)>(dlsym(lib, "XML_SetCharacterDataHandler"));
            e.SetUserData = reinterpret_cast<decltype(e.SetUserData)>(dlsym(lib, "XML_SetUserData"));
            e.Parse = reinterpret_cast<decltype(e.Parse)>(dlsym(lib, "XML_Parse"));
            bool ok = e.Create && e.Free && e.SetElementHandler && e.SetCharacterDataHandler && e.SetUserData && e.Parse;
            return ok ? &e : nullptr;
        }();
        return expat;
    }
};

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes)
{
    ++*static_cast<size_t*>(data);
    benchmark::DoNotOptimize(name);
    for (; *attributes != nullptr; attributes += 2)
        benchmark::DoNotOptimize(attributes[1]);
}

void XMLCALL OnEnd(void*, const XML_Char* name) { benchmark::DoNotOptimize(name); }

void XMLCALL OnText(void*, const XML_Char* text, int length)
{
    benchmark::DoNotOptimize(text);
    benchmark::DoNotOptimize(length);
}

void BM_Expat(benchmark::State& state)
{
    const CExpat* expat = CExpat::Get();
    if (expat == nullptr)
    {
        state.SkipWithError("libexpat.so.1 not found (Debian package libexpat1)");
        return;
    }
    const std::string& doc = Document();
    size_t elements = 0;
    for (auto _ : state)
    {
        XML_Parser parser = expat->Create(nullptr);
        expat->SetUserData(parser, &elements);
        expat->SetElementHandler(parser, OnStart, OnEnd);
        expat->SetCharacterDataHandler(parser, OnText);
        bool ok = true;
        for (size_t pos = 0; ok && pos < doc.size(); pos += BLOCK_BYTES)
        {
            int n = static_cast<int>(std::min(doc.size() - pos, static_cast<size_t>(BLOCK_BYTES)));
            ok = expat->Parse(parser, doc.data() + pos, n, pos + n >= doc.size()) == XML_STATUS_OK;
        }
        expat->Free(parser);
        if (!ok)
            state.SkipWithError("expat parse failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_Expat)->Unit(benchmark::kMillisecond);
#endif  // QD_BENCH_HAVE_EXPAT (Debian package libexpat1-dev)

#ifdef QD_BENCH_HAVE_LIBXML2
// libxml2's tree from memory, as a program that loads files through it would: default options.
void BM_Libxml2Dom(benchmark::State& state)
{
    const std::string& doc = Document();
    xmlInitParser();
    for (auto _ : state)
    {
        DrainHeap(state);
        xmlDocPtr xml = xmlReadMemory(doc.data(), static_cast<int>(doc.size()), "bench.xml", nullptr, 0);
        if (xml == nullptr)
        {
            state.SkipWithError("libxml2 parse failed");
            break;
        }
        benchmark::DoNotOptimize(xmlDocGetRootElement(xml));
        xmlFreeDoc(xml);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
    ReportHeap(state, doc.size(), [&](auto measure) {
        xmlDocPtr xml = xmlReadMemory(doc.data(), static_cast<int>(doc.size()), "bench.xml", nullptr, 0);
        size_t held = measure();
        xmlFreeDoc(xml);
        return held;
    });
}
BENCHMARK(BM_Libxml2Dom)->Unit(benchmark::kMillisecond);
#endif  // QD_BENCH_HAVE_LIBXML2 (Debian package libxml2-dev)

#ifdef QD_BENCH_HAVE_PUGIXML
// pugixml's tree from a buffer it copies (as the document loader reads from a stream it does not own),
// with comments and white-space text kept, as the loader keeps them.
constexpr unsigned kPugixmlOptions = pugi::parse_default | pugi::parse_comments | pugi::parse_ws_pcdata;

void BM_PugixmlDom(benchmark::State& state)
{
    const std::string& doc = Document();
    const unsigned options = kPugixmlOptions;
    for (auto _ : state)
    {
        DrainHeap(state);
        pugi::xml_document xml;
        if (!xml.load_buffer(doc.data(), doc.size(), options))
        {
            state.SkipWithError("pugixml parse failed");
            break;
        }
        benchmark::DoNotOptimize(xml.document_element());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
    ReportHeap(state, doc.size(), [&](auto measure) {
        pugi::xml_document xml;
        xml.load_buffer(doc.data(), doc.size(), options);
        return measure();
    });
}
BENCHMARK(BM_PugixmlDom)->Unit(benchmark::kMillisecond);
#endif  // QD_BENCH_HAVE_PUGIXML (Debian package libpugixml-dev)

// ---- real input ---------------------------------------------------------------------------------

struct SRealDocument
{
    std::string strPath;
    std::string strBytes;
};
using TRealDocuments = std::vector<SRealDocument>;

// The files' bytes, in the order given; a file that is missing or empty is left out.
TRealDocuments ReadDocuments(const std::vector<std::string>& paths)
{
    TRealDocuments documents;
    for (const std::string& path : paths)
    {
        std::ifstream file(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (!bytes.empty())
            documents.push_back({path, std::move(bytes)});
    }
    return documents;
}

// Every XML file below resources/ in the source tree, in path order: the definitions, options,
// templates and models the application is built from.
const TRealDocuments& ResourceDocuments()
{
    static const TRealDocuments documents = [] {
        std::vector<std::string> paths;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(QD_BENCH_SOURCE_DIR "/resources"))
            if (entry.is_regular_file() && entry.path().extension() == ".xml")
                paths.push_back(entry.path().string());
        std::sort(paths.begin(), paths.end());
        return ReadDocuments(paths);
    }();
    return documents;
}

// Documents no one here wrote, from Debian packages installed for the benchmark only: namespaces,
// a DOCTYPE with an internal subset, a megabyte of language names. iso_3166-2.xml is left out: it
// is not well-formed (names with a bare "&"), and a conforming parser refuses it.
const TRealDocuments& DebianDocuments()
{
    static const TRealDocuments documents = ReadDocuments({
        "/usr/share/mime/packages/freedesktop.org.xml",
        "/usr/share/xml/iso-codes/iso_15924.xml",
        "/usr/share/xml/iso-codes/iso_3166-1.xml",
        "/usr/share/xml/iso-codes/iso_3166-3.xml",
        "/usr/share/xml/iso-codes/iso_4217.xml",
        "/usr/share/xml/iso-codes/iso_639-2.xml",
        "/usr/share/xml/iso-codes/iso_639-3.xml",
        "/usr/share/xml/iso-codes/iso_639-5.xml",
        "/usr/share/X11/xkb/rules/base.xml",
    });
    return documents;
}

size_t TotalBytes(const TRealDocuments& documents)
{
    size_t total = 0;
    for (const SRealDocument& document : documents)
        total += document.strBytes.size();
    return total;
}

// One round loads every document in turn. With the argument kept:1 every tree stays until the
// round ends, as the application keeps its definitions; with kept:0 each tree goes before the next
// document is read. round(bKeep) returns false when a document fails.
template <class TRound>
void RunRealRounds(benchmark::State& state, const TRealDocuments& documents, TRound round)
{
    if (documents.empty())
    {
        state.SkipWithError("no documents (the Debian set needs shared-mime-info, iso-codes and xkb-data)");
        return;
    }
    const bool bKeep = state.range(0) != 0;
    for (auto _ : state)
    {
        DrainHeap(state);
        if (!round(bKeep))
        {
            state.SkipWithError("a document did not load");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TotalBytes(documents)));
    state.counters["documents"] = static_cast<double>(documents.size());
}

// The trees of one round; each released at once unless kept.
template <class TTree>
class CRoundTrees
{
public:
    explicit CRoundTrees(bool bKeep) : m_bKeep(bKeep) {}
    void Add(std::unique_ptr<TTree> tree)
    {
        if (m_bKeep)
            m_Trees.push_back(std::move(tree));
    }

private:
    bool m_bKeep;
    std::vector<std::unique_ptr<TTree>> m_Trees;
};

void RealQDXml(benchmark::State& state, const TRealDocuments& documents)
{
    std::vector<std::unique_ptr<CQDMemoryStream>> streams;
    for (const SRealDocument& document : documents)
    {
        streams.push_back(std::make_unique<CQDMemoryStream>());
        streams.back()->Open(QD_STREAM_MODE_CREATERW);
        streams.back()->Write(document.strBytes.data(), static_cast<int>(document.strBytes.size()));
    }
    RunRealRounds(state, documents, [&](bool bKeep) {
        CRoundTrees<CQDXmlDocument> trees(bKeep);
        for (auto& stream : streams)
        {
            stream->Seek(0);
            auto xml = std::make_unique<CQDXmlDocument>();
            try
            {
                xml->Parse(stream.get());
            }
            catch (EQDException* pEx)
            {
                pEx->Delete();
                return false;
            }
            trees.Add(std::move(xml));
        }
        return true;
    });
}

void BM_ResourcesQDXml(benchmark::State& state) { RealQDXml(state, ResourceDocuments()); }
void BM_DebianQDXml(benchmark::State& state) { RealQDXml(state, DebianDocuments()); }
BENCHMARK(BM_ResourcesQDXml)->ArgName("kept")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DebianQDXml)->ArgName("kept")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

#ifdef QD_BENCH_HAVE_LIBXML2
struct SLibxml2Free
{
    void operator()(xmlDoc* xml) const { xmlFreeDoc(xml); }
};
using TLibxml2Tree = std::unique_ptr<xmlDoc, SLibxml2Free>;

void RealLibxml2(benchmark::State& state, const TRealDocuments& documents)
{
    xmlInitParser();
    RunRealRounds(state, documents, [&](bool bKeep) {
        std::vector<TLibxml2Tree> trees;
        for (const SRealDocument& document : documents)
        {
            // Quietly: the options document's relative namespace URI draws a warning every time.
            TLibxml2Tree xml(xmlReadMemory(document.strBytes.data(), static_cast<int>(document.strBytes.size()),
                                           document.strPath.c_str(), nullptr, XML_PARSE_NOWARNING | XML_PARSE_NOERROR));
            if (!xml)
                return false;
            if (bKeep)
                trees.push_back(std::move(xml));
        }
        return true;
    });
}

void BM_ResourcesLibxml2(benchmark::State& state) { RealLibxml2(state, ResourceDocuments()); }
void BM_DebianLibxml2(benchmark::State& state) { RealLibxml2(state, DebianDocuments()); }
BENCHMARK(BM_ResourcesLibxml2)->ArgName("kept")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DebianLibxml2)->ArgName("kept")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
#endif  // QD_BENCH_HAVE_LIBXML2

#ifdef QD_BENCH_HAVE_PUGIXML
void RealPugixml(benchmark::State& state, const TRealDocuments& documents)
{
    RunRealRounds(state, documents, [&](bool bKeep) {
        CRoundTrees<pugi::xml_document> trees(bKeep);
        for (const SRealDocument& document : documents)
        {
            auto xml = std::make_unique<pugi::xml_document>();
            if (!xml->load_buffer(document.strBytes.data(), document.strBytes.size(), kPugixmlOptions))
                return false;
            trees.Add(std::move(xml));
        }
        return true;
    });
}

void BM_ResourcesPugixml(benchmark::State& state) { RealPugixml(state, ResourceDocuments()); }
void BM_DebianPugixml(benchmark::State& state) { RealPugixml(state, DebianDocuments()); }
BENCHMARK(BM_ResourcesPugixml)->ArgName("kept")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DebianPugixml)->ArgName("kept")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
#endif  // QD_BENCH_HAVE_PUGIXML
}  // namespace

BENCHMARK_MAIN();
