// cmapi tests - support
// CMApiTestSupport: documents from text.
#include "CMApiTestSupport.h"

#include "QDStringStream.h"

// Turns text held in memory into what the engine reads from streams: XML text into a document
// tree, and a set of documents plus script source into the bytes of a definition archive. The
// archive is made by filling a loader and letting it save itself, so documents and compiled
// functions must be in place before SaveBinary.
void ParseXmlText(CQDXmlDocument& document, const std::string& text)
{
    CQDStringStream stream;
    stream.GetString() = CQDString(static_cast<const void*>(text.data()), static_cast<int>(text.size()));
    document.Parse(&stream);
}

#include "QDDefineLoader.h"
#include "QDScriptCompiler.h"

std::string BuildDefineArchive(const std::map<std::string, std::string>& documents, const std::string& scriptSource)
{
    CQDDefineLoader loader;
    for (const auto& document : documents)
        ParseXmlText(*loader.GetDocument(document.first.c_str(), true), document.second);
    if (!scriptSource.empty())
    {
        CQDStringStream source;
        source.GetString() = CQDString(static_cast<const void*>(scriptSource.data()), static_cast<int>(scriptSource.size()));
        CQDScriptCompiler compiler;
        compiler.Compile("test", &source, loader.GetScriptCollection());
    }
    CQDStringStream out;
    loader.SaveBinary(&out);
    const CQDString& bytes = out.GetString();
    // The length is passed explicitly because binary data may contain zero bytes.
    return std::string(bytes.GetBuffer(), bytes.GetLength());
}
