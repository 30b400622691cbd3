// modules - module drivers
// QDSLPAttrRqst: CQDSLPAttrRqst, one attribute request of the SLP definitions and its packets.
#pragma once

#include <vector>

#include "QDString.h"
#include "QDSubnetInfoList.h"

class CQDModuleController;
class CQDModuleInstance;
class CQDModuleParamCollection;
class CQDSLP;
class IQDStream;
class IQDXmlNode;

namespace vlq
{
class IVLPacket;
}

// CQDSLPAttrRqst: a named SLPv2 Attribute Request (language, service URL, the property path of the
// target's MAC address, the attribute tags asked for). Read-only once loaded, so any number of SLP
// module instances send it at once. A packet-list entry carries only the name of the request it
// runs.
class CQDSLPAttrRqst
{
public:
    CQDSLPAttrRqst();
    virtual ~CQDSLPAttrRqst();

    // Entry flag 0 for a top-level request ("name" and "serviceURL" required, the tags of its child
    // elements kept), 1 for a packet-list entry ("name" required). Refusals are definition errors
    // naming the attribute.
    virtual void Load(CQDModuleController* pController, IQDXmlNode* pNode, int entryFlag);
    virtual const CQDString& GetName() const;
    virtual const CQDString& GetLanguage() const;
    virtual const CQDString& GetServiceURL() const;
    virtual const CQDString& GetMacPath() const;
    // Sends the request through the instance's first child (the transport): one packet, or in
    // subnet mode one packet per page of the engine's subnet list; all share one new XID.
    virtual void Send(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams, CQDSLP* pSLP);
    // Appends the MAC item and the tags to the base tag list and sets the request's header, XID
    // (a new one), language, PRList, URL and scope-list. A failing setter: EQDUnexpectedException.
    virtual void BuildRequest(CQDSLP* pSLP, CQDModuleParamCollection* pParams, vlq::IVLPacket* pRequest,
                              CQDString& baseTagList);
    // Completes the tag-list (with a subnet position: the next page of subnet items that fits the
    // packet size, the position advanced past them) and writes the packet. False when nothing was
    // written (the subnet list is at its end, or a field or the coding failed); a subnet entry too
    // large for a packet by itself: EQDErrorResultException "SLP" 1001.
    virtual bool EncodeAndSend(CQDSLP* pSLP, vlq::IVLPacket* pRequest, const CQDString& baseTagList,
                               CQDSubnetInfoIterator* pPosition, IQDStream* pStream);
    // No tag element under the request.
    virtual bool IsTagListEmpty() const;

private:
    CQDString m_strName;
    CQDString m_strLanguage;
    CQDString m_strServiceURL;
    CQDString m_strMacPath;
    // The "name" of every child element of the request, in document order ("" when it has none).
    std::vector<CQDString> m_TagNames;
};
