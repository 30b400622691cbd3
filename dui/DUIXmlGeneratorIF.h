// QDDUI - dialog framework
// DUIXmlGeneratorIF: IDUIXmlGeneratorIF, what the XML generator asks of the device it composes a
// definition set for.
#pragma once

#include "QDVariant.h"

class CQDScriptCollection;
class CQDXmlDocument;

// The type under which a device's peculiar-information document is asked for.
constexpr const char* DUI_PECULIAR_INFO_TYPE = "qdduigen:PeculiarInfo";
// Progress events of a generation.
constexpr const char* DUI_EVENT_START_PACKETLIST = "EVENT_START_PACKETLIST";
constexpr const char* DUI_EVENT_DONE_ONE_PACKET = "EVENT_DONE_ONE_PACKET";
// The namespaces of generated root elements; the host is the project's own, and the shipped
// definitions use the same URIs.
constexpr const char* DUI_NAMESPACE_HOST = "quindara.invalid";
constexpr const char* DUI_DEVICE_INFO_NAMESPACE = "http://quindara.invalid/2007/05/Network-Setting-Framework/Device-Information";
constexpr const char* DUI_DYNAMIC_UI_NAMESPACE = "http://quindara.invalid/Quindara/DynamicUI/1-0";

// IDUIXmlGeneratorIF: the device side of a generation (the device record implements it).
class IDUIXmlGeneratorIF
{
public:
    virtual ~IDUIXmlGeneratorIF() = default;
    // The template document, or the peculiar-information document (type DUI_PECULIAR_INFO_TYPE),
    // of that name; null when there is none.
    virtual CQDXmlDocument* GetDefineDocument(const char* szName, const char* szType) = 0;
    // The compiled scripts of a script file ("SettingItemAction" or "UIAction"), or null.
    virtual CQDScriptCollection* GetActionScript(const char* szFileName, const char* szType) = 0;
    // The device's current value of a property path.
    virtual CQDVariant GetData(const char* szPropertyName) = 0;
    // Stores a value into the device's property when bApply is set.
    virtual void SetData(const char* szPropertyName, const CQDVariant& value, bool bApply) = 0;
    virtual void OnProgress(const char* szEventName, int nCount) = 0;
    virtual void SetCancel(bool bCancel) = 0;
    virtual bool IsCancel() = 0;
};
