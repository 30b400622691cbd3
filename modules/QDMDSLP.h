// modules - module drivers
// QDMDSLP: CQDMDSLP, the module driver of the SLP module ("QDMDSLP").
#pragma once

#include <atomic>
#include <cstdint>
#include <map>

#include "QDModule.h"
#include "QDSLPAttrRply.h"
#include "QDString.h"

class CQDModuleController;
class CQDSLPAttr;
class CQDSLPAttrRqst;
class CQDSLPPacketList;
class CQDXmlDocument;
class IQDXmlNode;

// CQDMDSLP: the packet lists, attribute requests and the attribute-reply definition of the "SLP"
// definition document (names byte-wise ordered, case-sensitive; owned), the packet size and the
// XID counter that every SLP module instance shares. The definitions are written only by
// OnInitialize (before the controller hands the driver out) and OnTerminate; instances read them
// in between from their own threads without a lock. The XID counter advances atomically.
class CQDMDSLP : public virtual CQDModule
{
public:
    CQDMDSLP();
    // Deletes what OnTerminate has not.
    ~CQDMDSLP() override;

    // Entries of the named packet list; 0 for an unknown name.
    int GetPacketCount(const char* packetListName) override;
    // Starts from no definitions, then loads the controller's "SLP" document (LoadDefinitions); a
    // missing document leaves none, packet size 0.
    void OnInitialize(CQDModuleParamCollection* pParams) override;
    // Deletes every packet list, attribute request and reply attribute.
    void OnTerminate(CQDModuleParamCollection* pParams) override;
    // A new SLP module instance (CQDSLP) bound to this driver.
    IQDModInstanceIF* NewInstance() override;
    void DeleteInstance(IQDModInstanceIF* pInstance) override;

    // The document element's "PacketSize" (1400 when absent or not numeric), then its "PacketList",
    // "AttrRqst" and "AttrRply" children in any order (others skipped), then the XID seed. A refused
    // element ends the load with its EQDDefineFormatException; what was entered before stays.
    void LoadDefinitions(CQDModuleController* pController, CQDXmlDocument* pDocument);
    // One element each; a missing or repeated "name" is a definition error naming "name".
    void LoadPacketList(CQDModuleController* pController, IQDXmlNode* pNode);
    void LoadAttrRqst(CQDModuleController* pController, IQDXmlNode* pNode);
    void LoadAttrRply(CQDModuleController* pController, IQDXmlNode* pNode);

    CQDSLPPacketList* FindPacketList(const CQDString& name) const;
    CQDSLPAttrRqst* FindAttrRqst(const CQDString& name) const;
    CQDSLPAttr* FindAttr(const CQDString& tag) const;
    int GetPacketSize() const { return m_nPacketSize; }
    // Advances the XID counter (65535 is followed by 0) and returns the new value, in one atomic step.
    uint16_t NextXID();
    // The counter's current value.
    uint16_t GetXID() const { return m_nXID.load(); }

private:
    void ReleaseDefinitions();

    std::map<CQDString, CQDSLPPacketList*> m_PacketListMap;
    std::map<CQDString, CQDSLPAttrRqst*> m_AttrRqstMap;
    CQDSLPAttrRply m_AttrRply;
    int m_nPacketSize;
    std::atomic<uint16_t> m_nXID;
};
