// bench - benchmarks
// XmlParseBench: a generated 10 MB document parsed by the PXP parser, by the document loader, and
// by expat (loaded at run time from libexpat.so.1, Debian's libexpat1) in the same run.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#if __has_include(<expat.h>)
#include <expat.h>
#define QD_BENCH_HAVE_EXPAT 1
#endif

#include <cstring>
#include <memory>
#include <string>

#include "PXP_Parser.h"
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
        stream.Seek(0);
        CQDXmlDocument xml;
        xml.Parse(&stream);
        benchmark::DoNotOptimize(xml.GetDocumentElement());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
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
}  // namespace

BENCHMARK_MAIN();
