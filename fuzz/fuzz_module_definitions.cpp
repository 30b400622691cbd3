// QDModules fuzz target
// fuzz_module_definitions: arbitrary text as a "QDPC" definition document loaded by the QDPC
// driver, then every packet list's functions looked up in the packet formats. Nothing crashes;
// refused definitions raise only the exception family.
#include <cstddef>
#include <cstdint>
#include <string>

#include "QDException.h"
#include "QDMDQDPC.h"
#include "QDPCFunction.h"
#include "QDPCPacketDataFormat.h"
#include "QDPCPacketFormat.h"
#include "QDPCPacketList.h"
#include "QDStringStream.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CQDXmlDocument document;
    try
    {
        CQDStringStream stream;
        stream.SetString(text.c_str());
        document.Parse(&stream);
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
        return 0;
    }
    CQDMDQDPC driver;
    try
    {
        CQDXmlElement* root = document.GetDocumentElement();
        driver.LoadDefinitionRoot(root);
        if (root == nullptr)
            return 0;
        for (CQDXmlNodeIterator it = root->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
        {
            if (it.Get()->GetNodeType() != QD_XML_ELEMENT_NODE)
                continue;
            const CQDString name = static_cast<CQDXmlElement*>(it.Get())->GetAttribute("name");
            const CQDPCPacketList* list = driver.FindPacketList(name.GetBuffer());
            for (int i = list == nullptr ? 0 : list->GetFirst(); list != nullptr && !list->IsEnd(i); ++i)
            {
                const CQDPCFunction* function = list->GetAt(i);
                const CQDPCPacketFormat* format = driver.FindPacketFormat(function->GetName().GetBuffer());
                if (format == nullptr)
                    continue;
                for (int version = -1; version <= 8; ++version)
                {
                    format->FindSendDataFormat(&driver, version, function->GetPacketType());
                    format->FindRecvDataFormat(&driver, version, function->GetFunctionCode(),
                                               static_cast<unsigned char>(function->GetPacketType() + 0x20));
                }
            }
        }
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
    }
    return 0;
}
