// resources tests - support
#include "ResourceTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include <sys/wait.h>

#include "QDFileStream.h"
#include "QDLocalizeUtility.h"
#include "QDMDQDPC.h"
#include "QDModuleParamCollection.h"
#include "QDSNMPOID.h"
#include "QDSNMPPacketList.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"

// Gives the resource tests their paths, temporary folders, tool runs and access to the XML
// sources. ParseSourceFile, ChildElements and Attribute are the base on which ModelValues builds
// its map of expected values, and ModelPaths takes the keys of that map. CDefinitionCounts loads
// two definition trees in its constructor and afterwards answers how many packets a named list
// has.
std::string ResourceSourceDir() { return std::string(QD_TEST_SOURCE_DIR) + "/resources"; }
std::string BuiltArchivePath() { return std::string(QD_RESOURCE_DEFAULT_DIR) + "/qdres200.dat"; }
std::string BuiltOptionsPath() { return std::string(QD_RESOURCE_DEFAULT_DIR) + "/qdres101.dat"; }
std::string BuiltResourceRoot() { return QD_RESOURCE_ROOT; }

// An unreadable file and an empty one both give an empty string, so a caller that must tell them
// apart has to check for the file itself.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

CScratch::CScratch()
{
    // mkdtemp writes the final name over the six X characters, so this must be a writable array
    // and not a pointer to a literal.
    char path[] = "/tmp/qd_resources_XXXXXX";
    m_strRoot = mkdtemp(path) != nullptr ? path : "";
}

CScratch::~CScratch()
{
    // An empty root means that no folder was made, so there is nothing to remove.
    if (!m_strRoot.empty())
        std::system(("rm -rf '" + m_strRoot + "'").c_str());
}

// The redirection is put behind the command, so in a line of several commands it would cover the
// last one alone. Pass a single command.
int RunTool(const std::string& command, std::string& errors)
{
    // A folder of its own keeps messages.txt out of the caller's folder, where tests look for
    // leftover files. It is removed on return, so the text is read before that.
    CScratch scratch;
    const std::string messages = scratch.Root() + "/messages.txt";
    const int status = std::system((command + " 2> '" + messages + "'").c_str());
    errors = ReadFile(messages);
    // std::system returns a wait status and not the exit code itself, so the code has to be
    // extracted; -1 stands for an abnormal end.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Uses the same settings as CheckTextReferences, so both find the same file for a language.
CQDLocalizeUtility Localizer(const std::string& root, const char* language)
{
    CQDLocalizeUtility paths;
    paths.SetRootPath(root.c_str());
    paths.SetDefaultFolder("Default");
    paths.SetLanguageList(language, false);
    return paths;
}

std::unique_ptr<CQDXmlDocument> ParseSourceFile(const std::string& relativePath)
{
    auto document = std::make_unique<CQDXmlDocument>();
    CQDFileStream stream;
    const std::string path = ResourceSourceDir() + "/" + relativePath;
    stream.SetPath(path.c_str());
    document->Parse(&stream);
    return document;
}

// Looks at direct children and keeps their order. A null tag takes every element, and a null
// parent gives an empty list. The pointers are borrowed, so the document must outlive them.
std::vector<CQDXmlElement*> ChildElements(CQDXmlElement* element, const char* tag)
{
    std::vector<CQDXmlElement*> out;
    CQDXmlNodeList* children = element != nullptr ? element->GetChildNodes() : nullptr;
    const int count = children != nullptr ? children->GetLength() : 0;
    for (int i = 0; i < count; ++i)
    {
        IQDXmlNode* child = children->Item(i);
        // Text and comment nodes are children too, so the node type is tested before the cast.
        if (child->GetNodeType() == QD_XML_ELEMENT_NODE && (tag == nullptr || child->GetNodeName() == CQDString(tag)))
            out.push_back(static_cast<CQDXmlElement*>(child));
    }
    return out;
}

// Adds matches at any depth to out, a parent before its descendants, without the starting element.
// Unlike in ChildElements, tag must be a real name.
void CollectElements(CQDXmlElement* element, const char* tag, std::vector<CQDXmlElement*>& out)
{
    CQDXmlNodeList* children = element != nullptr ? element->GetChildNodes() : nullptr;
    const int count = children != nullptr ? children->GetLength() : 0;
    for (int i = 0; i < count; ++i)
    {
        IQDXmlNode* child = children->Item(i);
        if (child->GetNodeType() != QD_XML_ELEMENT_NODE)
            continue;
        if (child->GetNodeName() == CQDString(tag))
            out.push_back(static_cast<CQDXmlElement*>(child));
        // Goes into matching elements as well, so an element nested in one of the same name is
        // found.
        CollectElements(static_cast<CQDXmlElement*>(child), tag, out);
    }
}

std::string Attribute(CQDXmlElement* element, const char* name) { return element->GetAttribute(name).GetBuffer(); }

CQDVariant ModelVariant(const SModelValue& model)
{
    CQDVariant value;
    const unsigned long number = std::strtoul(model.strValue.c_str(), nullptr, 10);
    // The casts keep the low bits, so a byte of 256 would become 0; the model has to stay in
    // range. Integer is parsed again as signed, and a type name not listed here yields a string.
    if (model.strType == "byte")
        value.SetByte(static_cast<unsigned char>(number));
    else if (model.strType == "ushort")
        value.SetUShort(static_cast<unsigned short>(number));
    else if (model.strType == "integer")
        value.SetLong(static_cast<int32_t>(std::strtol(model.strValue.c_str(), nullptr, 10)));
    else if (model.strType == "timeticks")
        value.SetULong(static_cast<uint32_t>(number));
    else
        value.SetString(model.strValue.c_str());
    return value;
}

std::map<std::string, SModelValue> ModelValues()
{
    auto model = ParseSourceFile("model/GenericNIF.xml");
    std::map<std::string, SModelValue> values;
    CQDXmlElement* root = model->GetDocumentElement();
    for (CQDXmlElement* value : ChildElements(root, "Value"))
        values[Attribute(value, "path")] = {Attribute(value, "type"), Attribute(value, "value")};
    for (CQDXmlElement* table : ChildElements(root, "Table"))
    {
        for (CQDXmlElement* row : ChildElements(table, "Row"))
        {
            // The key is table path, row index and cell name joined by dots: MIB.kvsTrapDest, 1
            // and Community give MIB.kvsTrapDest.1.Community. A key that occurs twice keeps the
            // later value.
            for (CQDXmlElement* cell : ChildElements(row, "Cell"))
                values[Attribute(table, "path") + "." + Attribute(row, "index") + "." + Attribute(cell, "name")] = {
                    Attribute(cell, "type"), Attribute(cell, "value")};
        }
    }
    return values;
}

std::set<std::string> ModelPaths()
{
    std::set<std::string> paths;
    for (const auto& entry : ModelValues())
        paths.insert(entry.first);
    return paths;
}

struct CDefinitionCounts::SImpl
{
    CQDMDQDPC m_QDPC;
    CQDModuleParamCollection m_Params;
    std::map<std::string, int> m_SNMPCounts;
};

CDefinitionCounts::CDefinitionCounts(CQDXmlElement* qdpcRoot, CQDXmlElement* snmpRoot) : m_pImpl(std::make_unique<SImpl>())
{
    m_pImpl->m_QDPC.LoadDefinitionRoot(qdpcRoot);
    // The OIDs go through m_Params before the packet lists are loaded with the same collection, so
    // keep this order.
    for (CQDXmlElement* element : ChildElements(snmpRoot, "OID"))
    {
        CQDSNMPOID oid;
        oid.Load(&m_pImpl->m_Params, element, true);
    }
    for (CQDXmlElement* element : ChildElements(snmpRoot, "PacketList"))
    {
        CQDSNMPPacketList list;
        list.SetName(element->GetAttribute("name").GetBuffer());
        list.Load(&m_pImpl->m_Params, element);
        int operations = 0;
        for (auto it = list.BeginOperation(); list.IsOperationPosition(it); ++it)
            ++operations;
        // The list object ends with this pass, so its number is stored now. Two PDUs and one
        // operation count as 3.
        m_pImpl->m_SNMPCounts[Attribute(element, "name")] = list.GetPDUCount() + operations;
    }
}

// The definitions are released while m_QDPC still exists, since members are destroyed after this
// body. It is defined here because unique_ptr needs the complete SImpl to delete it.
CDefinitionCounts::~CDefinitionCounts() { m_pImpl->m_QDPC.ReleaseDefinitions(); }

int CDefinitionCounts::QDPCCount(const std::string& list) const { return m_pImpl->m_QDPC.GetPacketCount(list.c_str()); }

int CDefinitionCounts::SNMPCount(const std::string& list) const
{
    auto it = m_pImpl->m_SNMPCounts.find(list);
    // An unknown list gives 0, the same as a list without packets.
    return it != m_pImpl->m_SNMPCounts.end() ? it->second : 0;
}
