// modules - module drivers
// QDMDSNMP: CQDMDSNMP, the module driver of the SNMP module ("QDMDSNMP").
#pragma once

#include <map>

#include "QDModule.h"
#include "QDSNMPOIDFinder.h"
#include "QDString.h"

class CQDModuleParamCollection;
class CQDSNMPOID;
class CQDSNMPPacketList;
class CQDXmlDocument;
class IQDXmlNode;

// CQDMDSNMP: the OID definitions and packet lists of the "SNMP" definition document, owned and
// kept by name (byte-wise order, case-sensitive). Written only by OnInitialize (under the
// controller's lock, before the driver is handed out) and OnTerminate; every SNMP module instance
// reads them in between from its own thread without a lock.
class CQDMDSNMP : public CQDModule, public IQDSNMPOIDFinder
{
public:
    CQDMDSNMP();
    // Frees the maps' nodes; the definitions are deleted by OnTerminate.
    ~CQDMDSNMP() override;

    // PDUs of the named packet list; 0 for an unknown name.
    int GetPacketCount(const char* packetListName) override;
    // Starts from empty maps, then loads the controller's "SNMP" document (LoadDefinitions). A
    // missing document gives a driver without definitions.
    void OnInitialize(CQDModuleParamCollection* pParams) override;
    // Deletes every packet list, then every OID definition.
    void OnTerminate(CQDModuleParamCollection* pParams) override;
    // A new SNMP module instance (CQDSNMP) bound to this driver.
    IQDModInstanceIF* NewInstance() override;
    void DeleteInstance(IQDModInstanceIF* pInstance) override;

    CQDSNMPOID* FindOID(const CQDString& name) override;
    CQDSNMPOID* FindOID(const char* name);
    CQDSNMPPacketList* FindPacketList(const char* name);
    // Reads the top-level "OID" and "PacketList" elements of the document in order (others are
    // skipped), then resolves every OID definition's full OID, then every "oidString" prefix list.
    // A rejected element ends the load with its EQDDefineFormatException; what was entered before
    // it, the rejected definition included, stays until OnTerminate.
    void LoadDefinitions(CQDModuleParamCollection* pParams, CQDXmlDocument* pDocument);
    // One element each; a missing or repeated "name" is a definition error naming "name".
    void LoadOID(CQDModuleParamCollection* pParams, IQDXmlNode* pElement);
    void LoadPacketList(CQDModuleParamCollection* pParams, IQDXmlNode* pElement);

    const std::map<CQDString, CQDSNMPOID*>& GetOIDMap() const { return m_OIDMap; }
    const std::map<CQDString, CQDSNMPPacketList*>& GetPacketListMap() const { return m_PacketListMap; }

private:
    void ReleaseDefinitions();

    std::map<CQDString, CQDSNMPOID*> m_OIDMap;
    std::map<CQDString, CQDSNMPPacketList*> m_PacketListMap;
};
