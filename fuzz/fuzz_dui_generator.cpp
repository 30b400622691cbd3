// fuzz - fuzz targets
// fuzz_dui_generator: a template-set document, a peculiar document and device values from the
// input, then FindTemplateSet, Generate and WriteBackDeviceInfo; nothing may crash or run away.
//
// Input: three parts split at the first two 0x00 bytes: the template-set XML, the peculiar XML
// (also served as every template document), and device values as "name=value" lines.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "DUIInfoSet.h"
#include "DUIXmlGenerator.h"
#include "DUIXmlGeneratorIF.h"
#include "QDException.h"
#include "QDScriptCollection.h"
#include "QDStringStream.h"
#include "QDVariant.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"

namespace
{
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
    try
    {
        document->Parse(&stream);
    }
    catch (EQDException* e)
    {
        e->Delete();
        document->Clear();
    }
    return document;
}

class CFuzzDevice : public IDUIXmlGeneratorIF
{
public:
    CQDXmlDocument* GetDefineDocument(const char*, const char*) override { return m_pDocument; }
    CQDScriptCollection* GetActionScript(const char*, const char*) override { return &m_Scripts; }
    CQDVariant GetData(const char* name) override
    {
        auto entry = m_Values.find(name == nullptr ? "" : name);
        CQDVariant value;
        if (entry != m_Values.end())
        {
            // Numbers as numbers, the rest as text: both kinds reach the comparisons.
            const CQDString text(entry->second.c_str());
            if (!entry->second.empty() && entry->second.find_first_not_of("0123456789") == std::string::npos)
                value.SetULong(text.ToULong(0));
            else
                value.SetString(text);
        }
        return value;
    }
    void SetData(const char* name, const CQDVariant& value, bool) override
    {
        m_Values[name == nullptr ? "" : name] = value.ToString(nullptr).GetBuffer();
    }
    void OnProgress(const char*, int) override {}
    void SetCancel(bool) override {}
    bool IsCancel() override { return false; }

    CQDXmlDocument* m_pDocument = nullptr;
    CQDScriptCollection m_Scripts;
    std::map<std::string, std::string> m_Values;
};

template <class F>
void Quietly(F run)
{
    try
    {
        run();
    }
    catch (EQDException* e)
    {
        // Incomparable values and refused masks are reported, never a crash.
        e->Delete();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t first = input.find('\0');
    const size_t second = first == std::string::npos ? std::string::npos : input.find('\0', first + 1);
    TDocument templates = Parse(input.substr(0, first));
    TDocument peculiar = Parse(first == std::string::npos ? std::string() : input.substr(first + 1, second - first - 1));
    CFuzzDevice device;
    device.m_pDocument = peculiar.get();
    if (second != std::string::npos)
    {
        size_t at = second + 1;
        while (at < input.size())
        {
            size_t end = input.find('\n', at);
            if (end == std::string::npos)
                end = input.size();
            const std::string line = input.substr(at, end - at);
            const size_t eq = line.find('=');
            if (eq != std::string::npos)
                device.m_Values[line.substr(0, eq)] = line.substr(eq + 1);
            at = end + 1;
        }
    }

    CDUIXmlGenerator generator;
    generator.LoadTemplateSet(templates.get());
    CQDString set, file, ui, items;
    IQDXmlNode* node = nullptr;
    Quietly([&] { generator.FindTemplateSet(&device, set, file, ui, items, &node); });
    CDUIInfoSet infoSet;
    Quietly([&] {
        generator.Generate(&device, set.GetBuffer(), &infoSet, file.GetBuffer(), ui.GetBuffer(), items.GetBuffer(), "",
                           0, true);
    });
    // Mark every item modified, so that writing back runs the whole path.
    for (CQDXmlNodeIterator it = infoSet.Begin(); !it.IsEnd(); it.Next())
    {
        CQDXmlElement* root = static_cast<CQDXmlDocument*>(it.Get())->GetDocumentElement();
        CQDXmlElement* dataElement = root != nullptr ? root->GetChildElement("Data") : nullptr;
        if (dataElement == nullptr)
            continue;
        for (CQDXmlNodeIterator child = dataElement->GetChildNodes()->Begin(); !child.IsEnd(); child.Next())
        {
            if (child.Get()->GetNodeType() == QD_XML_ELEMENT_NODE)
                static_cast<CQDXmlElement*>(child.Get())->SetAttribute("modify", "1");
        }
    }
    Quietly([&] { generator.WriteBackDeviceInfo(&device, &infoSet); });
    return 0;
}
