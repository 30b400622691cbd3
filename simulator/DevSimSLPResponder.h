// simulator - loopback device simulator
// CDevSimSLPResponder: the device side of SLPv2 attribute requests: the request is decoded by the
// core library's "KavroSLP" behaviour; the reply carries the attributes of the "SLP" definition
// document's reply that the tag list asks for. A MAC item answers only for that device, subnet
// items only for a device inside one of them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <Poco/SharedPtr.h>

class CQDXmlElement;
namespace vlq
{
class IProtocolBehavior;
}

class CDevSimSLPResponder
{
public:
    // Reads the AttrRply of the "SLP" document (null: no attributes).
    explicit CDevSimSLPResponder(CQDXmlElement* pSLPRoot);
    ~CDevSimSLPResponder();

    // The reply to one datagram, empty when there is none (no attribute request, a MAC item of
    // another device, subnet items none of which holds the device). read(property path) gives
    // the device's values; nErrorCode other than 0 answers that error without attributes.
    std::string Answer(const std::string& strDatagram, const std::function<std::string(const std::string&)>& read,
                       int nErrorCode) const;

private:
    struct SAttr
    {
        std::string m_strTag;
        std::string m_strPath;
    };
    std::vector<SAttr> m_vecAttrs;
    // The behaviour keeps no state of a request; only the simulator's thread uses it.
    mutable Poco::SharedPtr<vlq::IProtocolBehavior> m_spBehavior;
};
