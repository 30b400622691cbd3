// QDConfig - configuration
// QDCfgDummyPropertyXMLFileLoader: the dummy-property file of the template check, loaded and merged
// into a record's property tree.
#pragma once

#include <map>

#include "QDString.h"
#include "QDThreadSync.h"

class CQDProperty;
class CQDXmlDocument;
class CQDXmlElement;

// Namespace of the dummy-property file's elements (compared without regard to case).
#define QDCFG_DUMMY_PROPERTY_NAMESPACE "http://quindara.invalid/quindara/2009/05/dummy-property-info"

// Data type codes of the file's "dataType" texts.
enum QDCFG_DUMMY_PROPERTY_TYPE : int
{
    QDCFG_DUMMY_TYPE_BYTE = 0,
    QDCFG_DUMMY_TYPE_BYTEARRAY = 1,
    QDCFG_DUMMY_TYPE_NULLBYTEARRAY = 2,
    QDCFG_DUMMY_TYPE_VARBYTEARRAY = 3,
    QDCFG_DUMMY_TYPE_VARBYTEARRAYBYTEPREFIX = 4,
    QDCFG_DUMMY_TYPE_STRING = 5,
    QDCFG_DUMMY_TYPE_NULLSTRING = 6,
    QDCFG_DUMMY_TYPE_VARSTRING = 7,
    QDCFG_DUMMY_TYPE_LENGTHSTRING = 8,
    QDCFG_DUMMY_TYPE_IPV4ADDRESS = 9,
    QDCFG_DUMMY_TYPE_MACADDRESS = 10,
    QDCFG_DUMMY_TYPE_ULONG = 11,
    QDCFG_DUMMY_TYPE_USHORT = 12,
    QDCFG_DUMMY_TYPE_LEUSHORT = 13,
    QDCFG_DUMMY_TYPE_PASSWORD = 14,
    QDCFG_DUMMY_TYPE_CIPHERKEY = 15,
    QDCFG_DUMMY_TYPE_WEPKEYINFO = 16,
    QDCFG_DUMMY_TYPE_OTHER = 17,
};

// One property of a set: its data type code and its value text.
struct _QDCFG_DUMMY_PROPERTY_INFO
{
    int eDataType = QDCFG_DUMMY_TYPE_OTHER;
    CQDString strValue;
};

// CQDCfgDummyPropertyXMLFileLoader: named sets of device properties read from a dummy-property file
// ("DummyPropertyInfo" of "DummyPropertySet"s of "Property"s), a "default" set and one per hardware
// type, merged into a record's tree for a dialog without a device. Load and MergeDummyProperty
// never throw; they return false, and a rejected file leaves the loader cleared. Every operation
// holds the loader's lock.
class CQDCfgDummyPropertyXMLFileLoader
{
public:
    using PropertyMap = std::map<CQDString, _QDCFG_DUMMY_PROPERTY_INFO>;
    using SetMap = std::map<CQDString, PropertyMap>;

    CQDCfgDummyPropertyXMLFileLoader();
    CQDCfgDummyPropertyXMLFileLoader(const CQDCfgDummyPropertyXMLFileLoader&) = delete;
    CQDCfgDummyPropertyXMLFileLoader& operator=(const CQDCfgDummyPropertyXMLFileLoader&) = delete;
    virtual ~CQDCfgDummyPropertyXMLFileLoader();

    // Clears, then reads the file: declaration version "1.0" and encoding "utf-8"; any element
    // other than the format's rejects the whole file.
    virtual bool Load(const char* path);
    // Merges the "default" set and then, when a hardware type is given, that set; a missing set
    // is passed over. False for a null root, nothing loaded, or a property that cannot be made
    // (the properties merged so far stay).
    virtual bool MergeDummyProperty(CQDProperty* pRootProperty, const char* hardwareType) const;
    virtual bool IsLoaded() const;
    // Empty while nothing is loaded.
    virtual CQDString GetFilePath() const;
    virtual void Clear();

    // The code of a "dataType" text; QDCFG_DUMMY_TYPE_OTHER for anything unknown.
    static int GetDataTypeCode(const CQDString& dataType);
    // Sets the property from the value text as the data type asks.
    static void ApplyValue(CQDProperty* pProperty, const _QDCFG_DUMMY_PROPERTY_INFO& info);

protected:
    CQDString m_strDummyPropertyXMLFilePath;
    bool m_bLoaded;
    SetMap m_DummyPropertyInfoSetMap;
    mutable CQDThreadSync m_AccessSync;

private:
    bool LoadDummyPropertyInfoXML(const CQDString& path);
    bool AnalyzeDummyPropertyInfo(CQDXmlDocument& document);
    bool MergeByHardwareType(CQDProperty* pRootProperty, const CQDString& hardwareType) const;
};
