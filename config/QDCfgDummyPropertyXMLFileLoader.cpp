// QDConfig - configuration
// QDCfgDummyPropertyXMLFileLoader: the dummy-property file of the template check, loaded and merged
// into a record's property tree.
#include "QDCfgDummyPropertyXMLFileLoader.h"

#include <vector>

#include "QDException.h"
#include "QDFileStream.h"
#include "QDFileUtility.h"
#include "QDProperty.h"
#include "QDThreadLock.h"
#include "QDTrace.h"
#include "QDVariant.h"
#include "QDXMLUtility.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlNode.h"
#include "QDXmlNodeList.h"
#include "TQDXmlNodeIterator.h"

namespace
{
// Reads an XML file into a two-level map, hardware type to property path to typed text value, and
// later writes those values into a property tree. Load goes through LoadDummyPropertyInfoXML to
// AnalyzeDummyPropertyInfo and marks the loader as loaded only when the whole file was accepted.
// MergeDummyProperty then applies the default set and the set of one hardware type through
// ApplyValue. The path, the loaded flag and the map change together under m_AccessSync, which
// public methods may take again while already holding it.
const char* const kModule = "QDConfig";
const char* const kFile = "QDCfgDummyPropertyXMLFileLoader";
const char* const kRootName = "DummyPropertyInfo";
const char* const kSetName = "DummyPropertySet";
const char* const kPropertyName = "Property";
const char* const kDefaultSet = "default";

// The "dataType" texts in code order.
const char* const kDataTypes[] = {
    "Byte",     "ByteArray",  "NullByteArray", "VarByteArray", "VarByteArrayBytePrefix", "String",
    "NullString", "VarString", "LengthString", "IPV4Address", "MACAddress",  "ULong",
    "UShort",   "LEUShort",   "Password",      "CipherKey",    "WEPKeyInfo",
};

// An element of the format: the local name given, in the format's namespace.
bool IsFormatElement(IQDXmlNode* node, const char* localName)
{
    return CQDXMLUtility::ValidateRootElement(node, localName, QDCFG_DUMMY_PROPERTY_NAMESPACE);
}

// The element children of a node, or false when some element child is not the one named. Texts
// and comments are passed over.
bool CollectChildren(IQDXmlNode* parent, const char* localName, std::vector<CQDXmlElement*>& out)
{
    // No child list counts as no children, which is valid: a set may be empty.
    CQDXmlNodeList* children = parent->GetChildNodes();
    if (children == nullptr)
        return true;
    for (CQDXmlNodeIterator it = children->Begin(); !it.IsEnd(); it.Next())
    {
        IQDXmlNode* node = it.Get();
        if (node->GetNodeType() != QD_XML_ELEMENT_NODE)
            continue;
        // One foreign element fails the whole call. Elements found before it are already in out,
        // so a caller must not use the vector after false.
        if (!IsFormatElement(node, localName))
            return false;
        // The node type was checked above, which is what permits the cast. The pointers still
        // belong to the document, so they are good only while it lives.
        out.push_back(static_cast<CQDXmlElement*>(node));
    }
    return true;
}
} // namespace

CQDCfgDummyPropertyXMLFileLoader::CQDCfgDummyPropertyXMLFileLoader() : m_bLoaded(false) {}

CQDCfgDummyPropertyXMLFileLoader::~CQDCfgDummyPropertyXMLFileLoader()
{
    QD_SILENT_BEGIN
    Clear();
    QD_SILENT_END
}

// The index in kDataTypes is itself the code: "IPV4Address" stands at index 9, which is
// QDCFG_DUMMY_TYPE_IPV4ADDRESS. The table and the enum must therefore be changed together.
int CQDCfgDummyPropertyXMLFileLoader::GetDataTypeCode(const CQDString& dataType)
{
    for (int code = 0; code < static_cast<int>(sizeof kDataTypes / sizeof kDataTypes[0]); ++code)
        if (dataType == kDataTypes[code])
            return code;
    return QDCFG_DUMMY_TYPE_OTHER;
}

void CQDCfgDummyPropertyXMLFileLoader::ApplyValue(CQDProperty* pProperty, const _QDCFG_DUMMY_PROPERTY_INFO& info)
{
    // The variant serves the conversions that CQDString is not used for here; the other cases read
    // info.strValue directly.
    CQDVariant text;
    text.SetString(info.strValue);
    switch (info.eDataType)
    {
    case QDCFG_DUMMY_TYPE_BYTE:
        pProperty->SetByte(text.ToByte(0));
        break;
    case QDCFG_DUMMY_TYPE_BYTEARRAY:
    case QDCFG_DUMMY_TYPE_NULLBYTEARRAY:
    case QDCFG_DUMMY_TYPE_VARBYTEARRAY:
    case QDCFG_DUMMY_TYPE_VARBYTEARRAYBYTEPREFIX:
    case QDCFG_DUMMY_TYPE_CIPHERKEY:
    {
        // Two digits per byte, so the text's length is room enough.
        std::vector<unsigned char> bytes(static_cast<size_t>(info.strValue.GetLength()) + 1);
        // The extra byte keeps the buffer from being empty when the value is. For "0A1B" the
        // buffer has 5 bytes and the count is 2, and only those 2 bytes are handed to the
        // property.
        const int count = info.strValue.HexStringToBinary(bytes.data(), static_cast<int>(bytes.size()));
        pProperty->SetBinary(bytes.data(), count);
        break;
    }
    case QDCFG_DUMMY_TYPE_IPV4ADDRESS:
        pProperty->SetSocketAddress(text.ToSocketAddress(""));
        break;
    case QDCFG_DUMMY_TYPE_ULONG:
        pProperty->SetULong(info.strValue.ToULong(0));
        break;
    case QDCFG_DUMMY_TYPE_USHORT:
    case QDCFG_DUMMY_TYPE_LEUSHORT:
        pProperty->SetUShort(text.ToUShort(0));
        break;
    // Strings of every kind, MAC addresses, passwords, WEP key texts and unknown types are stored
    // as the text stands in the file.
    default:
        pProperty->SetString(info.strValue);
        break;
    }
}

bool CQDCfgDummyPropertyXMLFileLoader::Load(const char* path)
{
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    // Clear takes m_AccessSync a second time on this thread, so the lock has to be re-entrant.
    // Clearing first also means that a failed load does not leave the previous file's values in
    // use.
    Clear();
    TraceLog(kModule, kFile, __LINE__, 0, "CQDCfgDummyPropertyXMLFileLoader::Load(): szDummyPropertyXMLFilePath=%s",
             path != nullptr ? path : "(null)");
    if (path == nullptr)
    {
        TraceLog(kModule, kFile, __LINE__, 0,
                 "CQDCfgDummyPropertyXMLFileLoader::Load(): parameter error!, szDummyPropertyXMLFilePath=NULL");
        return false;
    }
    try
    {
        if (LoadDummyPropertyInfoXML(CQDString(path)))
        {
            // Path and flag are set only after the complete file has been analyzed, so IsLoaded
            // never reports a half-read one.
            m_strDummyPropertyXMLFilePath = path;
            m_bLoaded = true;
            return true;
        }
    }
    catch (EQDException* pEx)
    {
        TraceObject(kModule, kFile, __LINE__, pEx);
        // Exceptions travel as pointers here, so the handler that ends one also has to delete it.
        pEx->Delete();
    }
    catch (...)
    {
    }
    // A rejected file and a caught exception both arrive here. Sets stored before the failure are
    // dropped, or they would remain in the map.
    Clear();
    return false;
}

bool CQDCfgDummyPropertyXMLFileLoader::LoadDummyPropertyInfoXML(const CQDString& path)
{
    // A missing file is an expected case: it is traced and answered with false before the stream
    // is opened.
    if (!IsFileExists(path.GetBuffer(), QD_FILE_KIND_FILE))
    {
        TraceLog(kModule, kFile, __LINE__, 0,
                 "CQDCfgDummyPropertyXMLFileLoader::loadDummyPropertyInfoXML(): path error!, "
                 "strPropertyInfoFilePath=%s",
                 path.GetBuffer());
        return false;
    }
    CQDFileStream stream;
    stream.SetPath(path.GetBuffer());
    stream.Open(QD_STREAM_MODE_READ);
    CQDXmlDocument document;
    document.Parse(&stream);
    // The analysis works on the parsed document alone, so the file need not stay open for it.
    stream.Close();
    return AnalyzeDummyPropertyInfo(document);
}

bool CQDCfgDummyPropertyXMLFileLoader::AnalyzeDummyPropertyInfo(CQDXmlDocument& document)
{
    m_DummyPropertyInfoSetMap.clear();
    if (!CQDXMLUtility::ValidateXMLDeclaration(&document))
    {
        TraceLog(kModule, kFile, __LINE__, 0,
                 "CQDCfgDummyPropertyXMLFileLoader::analyzeDummyPropertyInfo(): ValidateXMLDeclaration error.");
        return false;
    }
    CQDXmlElement* pRoot = document.GetDocumentElement();
    if (pRoot == nullptr)
    {
        TraceLog(kModule, kFile, __LINE__, 0,
                 "CQDCfgDummyPropertyXMLFileLoader::analyzeDummyPropertyInfo(): analyze error!, pRootElement=NULL");
        return false;
    }
    if (!IsFormatElement(pRoot, kRootName))
    {
        TraceLog(kModule, kFile, __LINE__, 0,
                 "CQDCfgDummyPropertyXMLFileLoader::analyzeDummyPropertyInfo(): invalid Root element!, NodeName=%s",
                 pRoot->GetNodeName().GetBuffer());
        return false;
    }
    std::vector<CQDXmlElement*> sets;
    if (!CollectChildren(pRoot, kSetName, sets))
        return false;
    for (CQDXmlElement* pSet : sets)
    {
        std::vector<CQDXmlElement*> properties;
        if (!CollectChildren(pSet, kPropertyName, properties))
            return false;
        // Two sets with the same hardware type share one map entry. If both name the same path,
        // the later one in the file wins.
        PropertyMap& set = m_DummyPropertyInfoSetMap[pSet->GetAttribute("hardwareType")];
        for (CQDXmlElement* pProperty : properties)
        {
            // The reference points into the map, so the two assignments below fill the stored
            // entry itself.
            _QDCFG_DUMMY_PROPERTY_INFO& info = set[pProperty->GetAttribute("path")];
            info.eDataType = GetDataTypeCode(pProperty->GetAttribute("dataType"));
            info.strValue = pProperty->GetAttribute("value");
        }
    }
    return true;
}

bool CQDCfgDummyPropertyXMLFileLoader::MergeDummyProperty(CQDProperty* pRootProperty, const char* hardwareType) const
{
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    TraceLog(kModule, kFile, __LINE__, 0,
             "CQDCfgDummyPropertyXMLFileLoader::MergeDummyProperty(): pRootProperty=%p, szDummyPropertyXMLFilePath=%s",
             static_cast<void*>(pRootProperty), m_strDummyPropertyXMLFilePath.GetBuffer());
    if (pRootProperty == nullptr)
    {
        TraceLog(kModule, kFile, __LINE__, 0,
                 "CQDCfgDummyPropertyXMLFileLoader::MergeDummyProperty(): parameter error!, pRootProperty=NULL");
        TraceLog(kModule, kFile, __LINE__, 0,
                 "CQDCfgDummyPropertyXMLFileLoader::margeDummyPropertyByHardwareType(): parameter error!, "
                 "pRootProperty=NULL");
        return false;
    }
    if (!m_bLoaded)
    {
        TraceLog(kModule, kFile, __LINE__, 0, "CQDCfgDummyPropertyXMLFileLoader::MergeDummyProperty(): not loaded!");
        return false;
    }
    try
    {
        // The default set goes first so that the hardware type can override it. If the default
        // gives a path the value 1 and the type's set gives it 2, the property ends at 2.
        if (!MergeByHardwareType(pRootProperty, CQDString(kDefaultSet)))
            return false;
        // A null hardware type means that the default values alone are wanted.
        if (hardwareType != nullptr && !MergeByHardwareType(pRootProperty, CQDString(hardwareType)))
            return false;
        return true;
    }
    catch (EQDException* pEx)
    {
        TraceObject(kModule, kFile, __LINE__, pEx);
        pEx->Delete();
    }
    catch (...)
    {
    }
    return false;
}

bool CQDCfgDummyPropertyXMLFileLoader::MergeByHardwareType(CQDProperty* pRootProperty,
                                                           const CQDString& hardwareType) const
{
    const auto set = m_DummyPropertyInfoSetMap.find(hardwareType);
    // A file need not describe each hardware type, so a set that is not found is traced and counts
    // as success.
    if (set == m_DummyPropertyInfoSetMap.end())
    {
        TraceLog(kModule, kFile, __LINE__, 0,
                 "CQDCfgDummyPropertyXMLFileLoader::margeDummyPropertyByHardwareType(): DummyPropertySet Not found!, "
                 "strHardwareType=%s",
                 hardwareType.GetBuffer());
        return true;
    }
    // Properties are applied in the map's order of paths, not in the order of the file.
    for (const auto& entry : set->second)
    {
        // The second argument asks for a property that does not exist yet to be made, so null here
        // is a real failure and stops the merge.
        CQDProperty* pProperty = pRootProperty->FindProperty(entry.first.GetBuffer(), true);
        if (pProperty == nullptr)
        {
            TraceLog(kModule, kFile, __LINE__, 0,
                     "CQDCfgDummyPropertyXMLFileLoader::margeDummyPropertyByHardwareType(): GetProperty error!, path=%s",
                     entry.first.GetBuffer());
            return false;
        }
        ApplyValue(pProperty, entry.second);
    }
    return true;
}

bool CQDCfgDummyPropertyXMLFileLoader::IsLoaded() const
{
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    // The answer can be outdated once the lock is gone; MergeDummyProperty therefore tests the
    // flag again under its own lock.
    return m_bLoaded;
}

CQDString CQDCfgDummyPropertyXMLFileLoader::GetFilePath() const
{
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    // The result is a copy made while the lock is held, so a later Load does not change it.
    return m_strDummyPropertyXMLFilePath;
}

void CQDCfgDummyPropertyXMLFileLoader::Clear()
{
    CQDThreadLock lock(&m_AccessSync);
    lock.Lock();
    // The three members are reset together under one lock, so no other thread sees a path without
    // its sets.
    m_strDummyPropertyXMLFilePath = "";
    m_bLoaded = false;
    m_DummyPropertyInfoSetMap.clear();
}
