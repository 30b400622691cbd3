// modules - module drivers
// QDSLPRplyData: CQDSLPRplyData, the receiving of SLP attribute replies and the storing of their values.
#pragma once

#include <map>
#include <vector>

#include "QDString.h"

class CQDModuleInstance;
class CQDModuleParamCollection;
class CQDSLP;
class CQDTarget;

namespace vlq
{
class IVLPacket;
}

// CQDSLPRplyData: the attribute values of the reply accepted last (tag -> one value text), and the
// wait that accepts it. Runs on the thread of the instance's CallMethod.
class CQDSLPRplyData
{
public:
    CQDSLPRplyData();
    virtual ~CQDSLPRplyData();

    // ReceiveOnce up to the instance's "retry" times (at least once) while it times out; the last
    // EQDTimeoutException passes. Nothing is sent between the waits.
    virtual void Receive(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams, CQDSLP* pSLP);
    // Whether the reply answers the instance's request and is accepted: the received datagram's
    // length bounds "Next Extension Offset"; the overflow flag, another function or XID, a language
    // other than "en" and a non-zero "Error Code" refuse it. An accepted reply is stored.
    virtual bool Evaluate(CQDSLP* pSLP, vlq::IVLPacket* pReply, CQDTarget* pTarget, int receivedLength);
    // Refills the values from the reply's attribute fields (those between "Error Code" and
    // "AttrAuths"); the first value of a tag is kept.
    virtual bool Collect(vlq::IVLPacket* pReply);
    // Writes the values with an attribute definition into the target's property tree, in ascending
    // tag order, under the target's lock; a value that does not decode stores nothing.
    virtual void Store(CQDSLP* pSLP, CQDTarget* pTarget);
    // One wait within the instance's "timeout": datagrams that do not decode or are refused are
    // dropped and the wait goes on; EQDTimeoutException when the budget is spent.
    virtual void ReceiveOnce(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams, CQDSLP* pSLP);
    // The reserved characters of RFC 2608 attribute lists: false when the text holds one of
    // ( ) , \ ! < = > ~ or a control byte 0x01-0x1F or 0x7F. A tag also may not hold * _ CR LF TAB.
    virtual bool IsValidTag(const CQDString& text) const;
    virtual bool IsValidValue(const CQDString& text) const;
    virtual bool HasValidValueChars(CQDString& text) const;

    const std::map<CQDString, std::vector<CQDString>>& GetValues() const { return m_ValueMap; }

private:
    std::map<CQDString, std::vector<CQDString>> m_ValueMap;
};
