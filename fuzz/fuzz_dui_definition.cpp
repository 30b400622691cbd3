// fuzz - fuzz targets
// fuzz_dui_definition: up to five chunks (separated by "@@@@\n"), each read as a "QDDU" container or
// as XML and filed in a definition set by its root element (StringInfo, DataTypeList, SettingItemList,
// UILayout, DeviceInformation); then the set's tables are rebuilt and a dialog manager analyses and
// generates every pane group with the basic factory on the test platform (counting its
// calls only), so the layout settings and the row layout run on any values, and terminates it. The
// set has no scripts, so nothing runs unbounded. Malformed definitions may be refused with an
// EQDException; nothing may crash or leak.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "DUIBasicFactory.h"
#include "DUIDefineLoader.h"
#include "DUIInfoSet.h"
#include "DUIManager.h"
#include "QDException.h"
#include "QDScriptCollection.h"
#include "QDStringStream.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "TestPlatform.h"
#include "TestRootLayout.h"

namespace
{
constexpr int kMaxChunks = 5;
constexpr const char kSeparator[] = "@@@@\n";

// The document type of a root element, or null for a root the set does not use.
const char* TypeOf(const CQDString& strRoot)
{
    static const struct
    {
        const char* szRoot;
        const char* szType;
    } kTypes[] = {{"StringInfo", "StringInfo"},     {"DataTypeList", "DataTypes"},
                  {"SettingItemList", "SettingItems"}, {"UILayout", "UILayout"},
                  {"DeviceInformation", "DeviceInfo"}};
    for (const auto& type : kTypes)
        if (strRoot == type.szRoot)
            return type.szType;
    return nullptr;
}

bool ParseText(CQDXmlDocument& document, const CQDString& strText)
{
    CQDStringStream stream;
    stream.GetString() = strText;
    document.Parse(&stream);
    return document.GetDocumentElement() != nullptr;
}

// The chunk as XML text: a container's document written out, or the bytes themselves.
bool ChunkText(const uint8_t* data, size_t size, CQDString& strText)
{
    if (size >= 4 && std::memcmp(data, "QDDU", 4) == 0)
    {
        CQDScriptCollection scripts;
        CDUIDefineLoader loader;
        loader.SetCurrentCollection(&scripts);
        loader.Load(data, size);
        CQDXmlDocument* pDocument = loader.GetDocument("", false);
        if (pDocument == nullptr || pDocument->GetDocumentElement() == nullptr)
            return false;
        strText = pDocument->GetDocumentElement()->ToString(false);
        return true;
    }
    strText = CQDString(data, static_cast<int>(size));
    return true;
}

void FileChunk(CDUIInfoSet& set, int nIndex, const uint8_t* data, size_t size)
{
    try
    {
        CQDString strText;
        if (!ChunkText(data, size, strText))
            return;
        CQDXmlDocument probe;
        if (!ParseText(probe, strText))
            return;
        const char* szType = TypeOf(probe.GetDocumentElement()->GetNodeName());
        if (szType == nullptr)
            return;
        const std::string strFile = "chunk" + std::to_string(nIndex);
        ParseText(*set.Add(szType, strFile.c_str()), strText);
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CDUIInfoSet set;
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t nStart = 0;
    for (int i = 0; i < kMaxChunks && nStart <= input.size(); ++i)
    {
        size_t nEnd = input.find(kSeparator, nStart);
        if (nEnd == std::string::npos || i == kMaxChunks - 1)
            nEnd = input.size();
        FileChunk(set, i, data + nStart, nEnd - nStart);
        nStart = nEnd + sizeof(kSeparator) - 1;
    }
    CTestPlatform platform;
    platform.SetRecordCalls(false);
    CDUIBasicFactory::SetPlatform(&platform);
    CTestRootLayout root;
    CDUIManager manager;
    manager.AddFactory(CDUIBasicFactory::GetInstance());
    try
    {
        set.RebuildTables();
        manager.Analyzes(&set, nullptr);
        manager.GeneratePaneGroup(&root, nullptr);
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
    }
    manager.Terminate();
    CDUIBasicFactory::SetPlatform(nullptr);
    return 0;
}
