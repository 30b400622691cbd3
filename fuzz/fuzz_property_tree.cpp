// fuzz - fuzz targets
// fuzz_property_tree: a "PropertyRoot" text and paths (after the first NUL byte, one per line; a
// leading "+" creates) against a target's tree: definition, look-ups with creation, then Dump,
// MergeFrom, CopyFrom, ClearTree and CollectModifiedBindings. Bad definitions raise family
// exceptions; nothing may crash or leak, and a copy must dump like its source.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzGuard.h"
#include "QDCMApi.h"
#include "QDException.h"
#include "QDProperty.h"
#include "QDStringStream.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string xml = input.substr(0, split);
    const std::string paths = split == std::string::npos ? std::string() : input.substr(split + 1);

    CQDCMApi api;
    CQDXmlDocument definition;
    QDFuzzGuarded([&] {
        CQDStringStream stream;
        stream.GetString() = CQDString(static_cast<const void*>(xml.data()), static_cast<int>(xml.size()));
        definition.Parse(&stream);
    });
    CQDProperty* root = api.GetController()->CreateRootProperty();
    CQDProperty* other = api.GetController()->CreateRootProperty();
    QDFuzzGuarded([&] { root->SetDefinitionElement(definition.GetDocumentElement()); });

    size_t start = 0;
    int index = 0;
    while (start < paths.size())
    {
        size_t end = paths.find('\n', start);
        if (end == std::string::npos)
            end = paths.size();
        std::string path = paths.substr(start, end - start);
        start = end + 1;
        const bool create = !path.empty() && path[0] == '+';
        if (create)
            path.erase(0, 1);
        QDFuzzGuarded([&] {
            CQDProperty* node = root->FindProperty(path.c_str(), create);
            if (node != nullptr)
                node->SetInt(++index);
            other->FindProperty(path.c_str(), true);
        });
    }

    QDFuzzGuarded([&] {
        root->Dump(0, nullptr);
        other->MergeFrom(*root);
        CQDProperty* copy = api.NewProperty(nullptr);
        copy->CopyFrom(*other);
        if (copy->Dump(0, nullptr).Compare(other->Dump(0, nullptr)) != 0)
            std::abort();
        copy->Release();
        CQDXmlNodeList fields(false);
        CQDXmlNodeList oids(false);
        definition.GetElementsByTagName("Field", &fields);
        definition.GetElementsByTagName("OID", &oids);
        int flags = 0;
        other->CollectModifiedBindings(flags, &fields, &oids);
        other->ClearTree();
        root->ClearTree();
        root->IsEmptyTree();
    });
    other->Release();
    root->Release();
    return 0;
}
