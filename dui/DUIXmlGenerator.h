// QDDUI - dialog framework
// DUIXmlGenerator: CDUIXmlGenerator, composes a device's definition set from the template set,
// the device's peculiar information and its current values.
#pragma once

#include <cstdint>
#include <shared_mutex>

#include "QDString.h"
#include "QDXmlDocument.h"
#include "QDXmlNamedNodeMap.h"
#include "QDXmlNodeList.h"

class CDUIInfoSet;
class CQDXmlElement;
class IDUIXmlGeneratorIF;
class IQDXmlNode;

// CDUIXmlGenerator: holds a copy of the template-set document ("PeculiarList": a tree of
// "Condition" elements leading to "PeculiarFile" elements, and "TemplateSet" elements of
// "Template"s). FindTemplateSet picks a device's template set and peculiar files by its property
// values; Generate fills a definition set from the templates, applies the peculiar items (insert,
// replace, delete), expands arrays and reads the device values into the device information;
// WriteBackDeviceInfo writes modified values back to the device.
// One generator serves all device records: FindTemplateSet and Generate share a reader lock,
// LoadTemplateSet takes it alone. Device values never make it shift by 32 bits or more, read
// outside a value or create more than 4096 array items per array.
class CDUIXmlGenerator
{
public:
    // Most items an array expands to, whatever its size source says.
    static constexpr int MAX_ARRAY_ITEMS = 4096;

    CDUIXmlGenerator();
    CDUIXmlGenerator(const CDUIXmlGenerator&) = delete;
    CDUIXmlGenerator& operator=(const CDUIXmlGenerator&) = delete;
    virtual ~CDUIXmlGenerator();

    // Copies the document (null: nothing) and, for a "PeculiarList" root, indexes its template
    // sets (first of a name wins) and templates; another root leaves none.
    virtual void LoadTemplateSet(CQDXmlDocument* document);
    virtual CQDXmlNodeList& GetTemplateList();
    // The four names of the peculiar file the device's values select (the first reachable
    // through satisfied conditions); false when none, when it is disabled (*ppPeculiarFile then
    // points at it) or when its template set is unknown.
    virtual bool FindTemplateSet(IDUIXmlGeneratorIF* pIF, CQDString& templateSet, CQDString& peculiarFile,
                                 CQDString& uiActionFile, CQDString& settingItemActionFile, IQDXmlNode** ppPeculiarFile);
    // Fills the set from the template set (a non-empty data-set name: only that data set's device
    // information is generated again). A cancel stops at the next child.
    virtual void Generate(IDUIXmlGeneratorIF* pIF, const char* szTemplateSet, CDUIInfoSet* pInfoSet,
                          const char* szPeculiarFile, const char* szUIActionFile, const char* szSettingItemActionFile,
                          const char* szDataSet, int nReserved, bool bProgress);
    // Writes the enabled and modified items of every "DeviceInfo" document back to the device.
    // A mask that is not hexadecimal raises EQDInvalidParamException before anything of that
    // document is written.
    virtual void WriteBackDeviceInfo(IDUIXmlGeneratorIF* pIF, CDUIInfoSet* pInfoSet);
    virtual IQDXmlNode* FindPeculiarFile(IDUIXmlGeneratorIF* pIF, CQDXmlElement* element);
    // Exceptions of incomparable values propagate.
    virtual bool EvaluateCondition(IDUIXmlGeneratorIF* pIF, CQDXmlElement* condition);

    // ---- peculiar information and device values ----------------------------------------------
    virtual void LoadPeculiarInfo(IDUIXmlGeneratorIF* pIF, const char* szPeculiarFile, bool bPartial,
                                  CQDXmlNamedNodeMap& deviceInfo, CQDXmlNamedNodeMap& dataTypes,
                                  CQDXmlNamedNodeMap& settingItems, CQDXmlNamedNodeMap& layout);
    virtual void CollectPeculiarItems(int nKind, const char* szRootName, CQDXmlElement* element, CQDXmlNamedNodeMap& map);
    virtual CQDString MakePeculiarKey(int nKind, const char* szRootName, CQDXmlElement* element);
    virtual void ApplyPeculiarInfo(CDUIInfoSet* pInfoSet, CQDXmlDocument* document, const char* szTypeName,
                                   const char* szFileName, int nKind, const char* szRootName, const char* szNamespace,
                                   CQDXmlNamedNodeMap& map);
    virtual void ApplyPeculiarItem(int nKind, const char* szRootName, CQDXmlDocument* document, CQDXmlElement* target,
                                   CQDXmlElement* item);
    virtual void ReadDeviceValues(IDUIXmlGeneratorIF* pIF, CQDXmlDocument* document);
    virtual void ExpandArrays(IDUIXmlGeneratorIF* pIF, CQDXmlDocument* document);
    virtual CQDString ReadItemValue(IDUIXmlGeneratorIF* pIF, CQDXmlElement* item, bool& bEmpty);
    virtual void WriteItemValue(IDUIXmlGeneratorIF* pIF, CQDXmlElement* item);
    virtual void WriteBackDocument(IDUIXmlGeneratorIF* pIF, CQDXmlDocument* document);

    // A "qdduigen:mask" text: hexadecimal with an optional "0x", at most 8 digits. False when
    // the text is not such a number.
    static bool ParseMask(const CQDString& text, uint32_t& mask);

private:
    void GenerateLocked(IDUIXmlGeneratorIF* pIF, const char* szTemplateSet, CDUIInfoSet* pInfoSet,
                        const char* szPeculiarFile, const char* szUIActionFile, const char* szSettingItemActionFile,
                        const char* szDataSet, bool bProgress);

    CQDXmlDocument m_TemplateDocument;
    CQDXmlNamedNodeMap m_TemplateSets;
    CQDXmlNodeList m_TemplateList;
    mutable std::shared_mutex m_Lock;
};
