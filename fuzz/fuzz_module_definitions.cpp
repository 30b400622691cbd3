// QDModules fuzz target
// fuzz_module_definitions: arbitrary text as a "QDPC" definition document loaded by the QDPC
// driver, then every packet list's functions looked up in the packet formats; the same text as an
// "SNMP" document loaded by the SNMP driver, then every PDU's var-bind list built for a target whose
// device table the document's own OIDs fill; the same text as an "SLP" document loaded by the SLP
// driver, then each element's name looked up as a packet list, request and reply tag. Nothing crashes; refused definitions raise only the
// exception family.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "QDException.h"
#include "QDMDQDPC.h"
#include "QDMDSLP.h"
#include "QDMDSNMP.h"
#include "QDModuleParamCollection.h"
#include "QDProperty.h"
#include "QDPCFunction.h"
#include "QDPCPacketDataFormat.h"
#include "QDPCPacketFormat.h"
#include "QDPCPacketList.h"
#include "QDSNMPOID.h"
#include "QDSNMPPDU.h"
#include "QDSNMPPacketList.h"
#include "QDStringStream.h"
#include "QDTarget.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"

namespace
{
// The SNMP driver over the document; then, on a target whose device table holds the full OID of
// every definition in turn, each PDU's var-bind list (OID paths, device indexes).
void LoadSNMP(CQDXmlDocument& document)
{
    CQDMDSNMP driver;
    CQDModuleParamCollection params;
    try
    {
        driver.LoadDefinitions(&params, &document);
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
    }
    CQDTarget target;
    try
    {
        CQDProperty* pRoot = target.GetRootProperty();
        int nRow = 1;
        for (const auto& entry : driver.GetOIDMap())
        {
            const CQDString& oid = *entry.second->GetFullOID();
            const std::string row = std::to_string(nRow++ % 7);
            pRoot->FindProperty(("MIB.hrDeviceIndex." + row + ".Field").c_str(), true)->SetString(oid);
            CQDByteArray bytes;
            if (oid.GetLength() != 0)
                CQDSNMPOID::OIDTextToBytes(oid.GetBuffer(), bytes);
            pRoot->FindProperty(("MIB.hrDeviceID." + row + ".Field").c_str(), true)->SetBinary(bytes);
            entry.second->GetStringFromOIDValue(bytes);
        }
        for (const auto& entry : driver.GetPacketListMap())
        {
            const CQDSNMPPacketList* pList = entry.second;
            for (auto it = pList->BeginPDU(); pList->IsPDUPosition(it); ++it)
            {
                std::vector<_QDSNMP_OID_INFO> list;
                (*it)->CreateOIDInfoList(&driver, list, &target);
            }
        }
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
    }
    target.ClearProperties();
    driver.Terminate(&params);
}

// The SLP driver over the document; then every element's "name" looked up in its maps.
void LoadSLP(CQDXmlDocument& document)
{
    CQDMDSLP driver;
    CQDModuleParamCollection params;
    try
    {
        driver.LoadDefinitions(nullptr, &document);
        CQDXmlElement* root = document.GetDocumentElement();
        if (root != nullptr && root->GetChildNodes() != nullptr)
            for (CQDXmlNodeIterator it = root->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
            {
                if (it.Get()->GetNodeType() != QD_XML_ELEMENT_NODE)
                    continue;
                const CQDString name = static_cast<CQDXmlElement*>(it.Get())->GetAttribute("name");
                driver.GetPacketCount(name.GetBuffer());
                driver.FindAttrRqst(name);
                driver.FindAttr(name);
            }
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
    }
    driver.Terminate(&params);
}
} // namespace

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
    LoadSNMP(document);
    LoadSLP(document);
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
