// modules - module drivers
// QDSLPPacketList: CQDSLPPacketList, one named job of the SLP module: attribute requests in order.
#pragma once

#include <memory>
#include <vector>

#include "QDString.h"

class CQDModuleController;
class CQDModuleInstance;
class CQDModuleParamCollection;
class CQDSLP;
class CQDSLPAttrRqst;
class IQDXmlNode;

// CQDSLPPacketList: one entry per "AttrRqst" child, each naming the attribute request it runs;
// owns the entries. Read-only once loaded.
class CQDSLPPacketList
{
public:
    CQDSLPPacketList();
    CQDSLPPacketList(const CQDSLPPacketList&) = delete;
    CQDSLPPacketList& operator=(const CQDSLPPacketList&) = delete;
    virtual ~CQDSLPPacketList();

    // Every "AttrRqst" child in document order becomes an entry (loaded with entry flag 1); other
    // children are skipped. An entry is in the list before it is loaded.
    virtual void Load(CQDModuleController* pController, IQDXmlNode* pNode);
    // Sends, in order, the driver's attribute request that each entry names; unknown names are
    // skipped.
    virtual void Run(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams, CQDSLP* pSLP);
    virtual const CQDString& GetName() const;
    virtual void SetName(const char* name);
    virtual int GetCount() const;

private:
    CQDString m_strName;
    std::vector<std::unique_ptr<CQDSLPAttrRqst>> m_RqstList;
};
