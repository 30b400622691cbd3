// modules - module drivers
// QDMDQDPC: CQDMDQDPC, the module driver of the QDPC protocol ("QDMDQDPC").
#include "QDMDQDPC.h"

#include <memory>
#include <new>

#include "QDException.h"
#include "QDModuleController.h"
#include "QDModuleParamCollection.h"
#include "QDPC.h"
#include "QDPCFieldDefinition.h"
#include "QDPCPacketFormat.h"
#include "QDPCPacketList.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"

namespace
{
// Holds the definitions of the QDPC protocol: packet lists, packet formats, the version map and
// the key property paths. Initialization reads them from the controller's "QDPC" document, handing
// each child element to the loader for its tag; the Find and Version methods then answer from the
// filled tables. The driver owns the lists and formats, so pointers it gives out to them end with
// ReleaseDefinitions. Each engine is constructed with a pointer to this driver.
constexpr const char* kModule = "QDMDQDPC";
constexpr const char* kFile = "QDMDQDPC";

// Key for packet formats only, which makes their names case-insensitive; packet lists and key
// properties are looked up in exact case.
std::string UpperKey(const CQDString& name)
{
    const CQDString upper = name.ToUpper();
    return std::string(upper.GetBuffer(), static_cast<size_t>(upper.GetLength()));
}
} // namespace

// The default map is installed at once, so version lookups work before any definitions are loaded.
CQDMDQDPC::CQDMDQDPC() { InstallDefaultVersionMap(); }

CQDMDQDPC::~CQDMDQDPC() { ReleaseDefinitions(); }

void CQDMDQDPC::InstallDefaultVersionMap()
{
    // Clearing first drops entries added by an earlier load.
    m_VersionMap.clear();
    for (unsigned char ch : {'\0', 'A', 'B', 'C', 'D', 'E'})
        m_VersionMap[ch] = 0;
    for (int i = 1; i <= 8; ++i)
        m_VersionMap[static_cast<unsigned char>('0' + i)] = i;
    // Maps 'F' to 1, 'G' to 2 and so on up to 'L' to 7.
    for (int i = 0; i < 7; ++i)
        m_VersionMap[static_cast<unsigned char>('F' + i)] = i + 1;
    // Breaks the run of the loop above: 'M' shares 7 with 'L', and 'N' is 8. The character '0' has
    // no default entry.
    m_VersionMap['M'] = 7;
    m_VersionMap['N'] = 8;
}

void CQDMDQDPC::OnInitialize(CQDModuleParamCollection* pParams)
{
    // Null parameters are allowed: they lead to a null root, which leaves just the default version
    // map.
    QD_WRAP_BEGIN
    LoadDefinitions(pParams != nullptr ? pParams->GetController() : nullptr);
    QD_WRAP_END(kModule, kFile)
}

void CQDMDQDPC::OnTerminate(CQDModuleParamCollection* /*pParams*/) { ReleaseDefinitions(); }

IQDModInstanceIF* CQDMDQDPC::NewInstance()
{
    QD_WRAP_BEGIN
    CQDPC* engine = new (std::nothrow) CQDPC(this);
    // The nothrow form of new returns null when memory runs out, so this test is needed.
    if (engine == nullptr)
        QD_THROW(EQDMemoryAllocException, kModule, kFile);
    return engine;
    QD_WRAP_END(kModule, kFile)
}

void CQDMDQDPC::DeleteInstance(IQDModInstanceIF* pInstance) { delete pInstance; }

void CQDMDQDPC::LoadDefinitions(CQDModuleController* pController)
{
    QD_WRAP_BEGIN
    CQDXmlDocument* document = pController != nullptr ? pController->GetDefineDocument("QDPC", false) : nullptr;
    LoadDefinitionRoot(document != nullptr ? document->GetDocumentElement() : nullptr);
    QD_WRAP_END(kModule, kFile)
}

int CQDMDQDPC::GetPacketCount(const char* listName)
{
    const CQDPCPacketList* list = FindPacketList(listName);
    // An unknown or null name gives 0, the same as a list without packets.
    return list == nullptr ? 0 : list->GetCount();
}

int CQDMDQDPC::VersionTextToNumber(const CQDString& text) const
{
    // Empty text keeps this zero, which the default map turns into version 0. A single character
    // is taken as itself, so "3" gives 3; longer text is read as a hex byte, and -1 is returned if
    // that fails.
    unsigned char ch = 0;
    if (text.GetLength() == 1)
        ch = static_cast<unsigned char>(text.GetBuffer()[0]);
    else if (text.GetLength() > 1 && !text.HexStringToByte(&ch))
        return -1;
    return VersionCharToNumber(ch);
}

int CQDMDQDPC::VersionCharToNumber(unsigned char ch) const
{
    const auto it = m_VersionMap.find(ch);
    // -1 marks a character without an entry, distinct from the valid version 0.
    return it == m_VersionMap.end() ? -1 : it->second;
}

void CQDMDQDPC::LoadDefinitionRoot(CQDXmlElement* pRoot)
{
    // Only the version map is reset here. Lists and formats of an earlier load must be released
    // first, as a repeated name is refused.
    QD_WRAP_BEGIN
    InstallDefaultVersionMap();
    if (pRoot == nullptr)
        return;
    // Elements are taken in document order; nodes with other tags are passed over.
    for (CQDXmlNodeIterator it = pRoot->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
    {
        IQDXmlNode* node = it.Get();
        if (CQDXmlElement* list = QDPCChildElement(node, "PacketList"))
            LoadPacketList(list);
        else if (CQDXmlElement* format = QDPCChildElement(node, "PacketFormat"))
            LoadPacketFormat(format);
        else if (CQDXmlElement* version = QDPCChildElement(node, "VersionMap"))
            LoadVersionEntry(version);
        else if (CQDXmlElement* key = QDPCChildElement(node, "KeyProperty"))
            LoadKeyProperty(key);
    }
    QD_WRAP_END(kModule, kFile)
}

void CQDMDQDPC::LoadPacketList(CQDXmlElement* pElement)
{
    const CQDString name = pElement->GetAttribute("name");
    if (name.GetLength() == 0)
        QDPCThrowDefineError(kFile, __LINE__, pElement, "name");
    const std::string key(name.GetBuffer(), static_cast<size_t>(name.GetLength()));
    // Refusing a duplicate also keeps the assignment below from overwriting, and so losing, a list
    // already owned.
    if (m_PacketLists.count(key) != 0)
        QDPCThrowDefineError(kFile, __LINE__, pElement, "name");
    CQDPCPacketList* list = new (std::nothrow) CQDPCPacketList();
    if (list == nullptr)
        QD_THROW(EQDMemoryAllocException, kModule, kFile);
    // Stored before Load, so that a list whose loading throws is still owned by the table and
    // freed by ReleaseDefinitions.
    m_PacketLists[key] = list;
    list->SetName(name);
    list->Load(this, pElement);
}

void CQDMDQDPC::LoadPacketFormat(CQDXmlElement* pElement)
{
    // Unlike a list, a format gets its name from Load, so it cannot be stored earlier; the
    // unique_ptr frees it if Load or the duplicate check throws.
    std::unique_ptr<CQDPCPacketFormat> format(new (std::nothrow) CQDPCPacketFormat());
    if (!format)
        QD_THROW(EQDMemoryAllocException, kModule, kFile);
    format->Load(this, pElement);
    const std::string key = UpperKey(format->GetName());
    // The upper-case key makes names that differ only in case, such as "Abc" and "ABC",
    // duplicates.
    if (m_PacketFormats.count(key) != 0)
        QDPCThrowDefineError(kFile, __LINE__, pElement, "function");
    m_PacketFormats[key] = format.release();
}

void CQDMDQDPC::LoadVersionEntry(CQDXmlElement* pElement)
{
    unsigned char ch = 0;
    const CQDString text = pElement->GetAttribute("char");
    // "char" takes precedence over "hex", and only its first character counts.
    if (text.GetLength() > 0)
        ch = static_cast<unsigned char>(text.GetBuffer()[0]);
    else
    {
        const CQDString hex = pElement->GetAttribute("hex");
        // An entry without a usable character is skipped without an error.
        if (hex.GetLength() == 0 || !hex.HexStringToByte(&ch))
            return;
    }
    if (pElement->GetAttributeNode("varsionNumber") == nullptr)
        return;
    // Replaces a default or adds an entry: "A" with number 5 makes 'A' give 5 instead of 0. A
    // later entry for the same character wins.
    m_VersionMap[ch] = pElement->GetAttribute("varsionNumber").ToLong(0);
}

void CQDMDQDPC::LoadKeyProperty(CQDXmlElement* pElement)
{
    const CQDString name = pElement->GetAttribute("name");
    const CQDString path = pElement->GetAttribute("propertyPath");
    // Incomplete entries are ignored, and a repeated name takes the last path, where a repeated
    // list or format raises an error.
    if (name.GetLength() > 0 && path.GetLength() > 0)
        m_KeyProperties[std::string(name.GetBuffer(), static_cast<size_t>(name.GetLength()))] = path;
}

void CQDMDQDPC::ReleaseDefinitions()
{
    for (auto& entry : m_PacketLists)
        delete entry.second;
    // Emptying the tables lets this run again, as it does when the destructor follows OnTerminate,
    // without deleting anything twice.
    m_PacketLists.clear();
    for (auto& entry : m_PacketFormats)
        delete entry.second;
    m_PacketFormats.clear();
}

const CQDPCPacketList* CQDMDQDPC::FindPacketList(const char* name) const
{
    // The lookup builds a string from the name, which must not be done from null.
    if (name == nullptr)
        return nullptr;
    const auto it = m_PacketLists.find(name);
    return it == m_PacketLists.end() ? nullptr : it->second;
}

const CQDPCPacketFormat* CQDMDQDPC::FindPacketFormat(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    const auto it = m_PacketFormats.find(UpperKey(CQDString(name)));
    return it == m_PacketFormats.end() ? nullptr : it->second;
}

const CQDString* CQDMDQDPC::GetKeyPropertyPath(const char* key) const
{
    if (key == nullptr)
        return nullptr;
    const auto it = m_KeyProperties.find(key);
    // Points at the stored path itself, not at a copy, so the caller must not delete it.
    return it == m_KeyProperties.end() ? nullptr : &it->second;
}
