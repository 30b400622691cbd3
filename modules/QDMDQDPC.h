// modules - module drivers
// QDMDQDPC: CQDMDQDPC, the module driver of the QDPC protocol ("QDMDQDPC").
#pragma once

#include <map>
#include <string>

#include "QDModule.h"
#include "QDString.h"

class CQDModuleController;
class CQDPCPacketFormat;
class CQDPCPacketList;
class CQDXmlElement;

// CQDMDQDPC: the packet lists and packet formats of the "QDPC" definition document (owned, by
// name), the version map (protocol version character -> version number) and the key-property
// table (key name -> property path). Written only while definitions load and release (the
// engine's Initialize and Terminate); read by the engines afterwards without a lock.
class CQDMDQDPC : public virtual CQDModule
{
public:
    CQDMDQDPC();
    virtual ~CQDMDQDPC();
    CQDMDQDPC(const CQDMDQDPC&) = delete;
    CQDMDQDPC& operator=(const CQDMDQDPC&) = delete;

    // Functions of the named list; 0 when there is none.
    int GetPacketCount(const char* listName) override;
    // LoadDefinitions with the controller of the parameters.
    void OnInitialize(CQDModuleParamCollection* pParams) override;
    // ReleaseDefinitions.
    void OnTerminate(CQDModuleParamCollection* pParams) override;
    // A new CQDPC of this driver; the caller gives it back through DeleteInstance.
    IQDModInstanceIF* NewInstance() override;
    void DeleteInstance(IQDModInstanceIF* pInstance) override;
    // "" stands for byte 0, one character for itself, a longer text for its hex byte (-1 when it
    // is none); then VersionCharToNumber.
    virtual int VersionTextToNumber(const CQDString& text) const;
    // The version map's value, -1 without an entry.
    virtual int VersionCharToNumber(unsigned char ch) const;
    // Installs the default version map, then reads the root element of the "QDPC" document
    // (null: no lists and no formats): "PacketList", "PacketFormat", "VersionMap", "KeyProperty".
    // A definition error ends the load and passes on; what was read before stays.
    void LoadDefinitionRoot(CQDXmlElement* pRoot);
    // LoadDefinitionRoot of the controller's "QDPC" document (its root; none without the
    // document or without a controller).
    virtual void LoadDefinitions(CQDModuleController* pController);
    // Deletes every packet list and packet format; version map and key properties stay.
    virtual void ReleaseDefinitions();

    const CQDPCPacketList* FindPacketList(const char* name) const;
    // Names are compared without regard to case.
    const CQDPCPacketFormat* FindPacketFormat(const char* name) const;
    // The key's property path, or null.
    const CQDString* GetKeyPropertyPath(const char* key) const;

private:
    void InstallDefaultVersionMap();
    void LoadPacketList(CQDXmlElement* pElement);
    void LoadPacketFormat(CQDXmlElement* pElement);
    void LoadVersionEntry(CQDXmlElement* pElement);
    void LoadKeyProperty(CQDXmlElement* pElement);

    std::map<std::string, CQDPCPacketList*> m_PacketLists;
    // Keyed by the upper-case name.
    std::map<std::string, CQDPCPacketFormat*> m_PacketFormats;
    std::map<unsigned char, int> m_VersionMap;
    std::map<std::string, CQDString> m_KeyProperties;
};
