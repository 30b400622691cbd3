// Test helpers of the SLP module: SLPv2 messages coded and read by hand after RFC 2608 (so the
// module is checked against an oracle of its own, not the core library's coder), and a loopback
// responder that answers Attribute Requests.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ModuleEngineFixture.h"

// An Attribute Request as it stands on the wire.
struct SSLPRequest
{
    bool bValid = false;
    int nVersion = 0;
    int nFunction = 0;
    uint32_t nLength = 0;
    uint16_t nFlags = 0;
    uint32_t nNextExtension = 0;
    uint16_t nXID = 0;
    std::string strLanguage;
    std::string strPRList;
    std::string strURL;
    std::string strScopes;
    std::string strTags;
    std::string strSPI;
};
SSLPRequest ParseSLPRequest(const std::string& bytes);

// An Attribute Reply (function 7): header, error code, attribute list, no AttrAuths.
struct SSLPReply
{
    uint16_t nXID = 0;
    std::string strAttributes;
    uint16_t nErrorCode = 0;
    uint16_t nFlags = 0;
    std::string strLanguage = "en";
    uint32_t nNextExtension = 0;
    int nFunction = 7;
};
std::string SLPReplyBytes(const SSLPReply& reply);
// The reply to the request with the attribute list.
std::string SLPReplyTo(const std::string& request, const std::string& attributes);

// A UDP responder on an address of 127.0.0.0/8 (or any) that hands each request to the script and
// sends back what it returns.
class CSLPResponder
{
public:
    using TScript = std::function<std::vector<std::string>(const std::string& request)>;
    explicit CSLPResponder(TScript script, const std::string& host = "127.0.0.1", int port = 0);
    int Port() const { return m_Responder.Port(); }
    // The requests received so far, in order.
    std::vector<std::string> Requests();
    bool WaitFor(size_t count, int milliseconds) { return m_Responder.WaitFor(count, milliseconds); }

private:
    CUdpResponder m_Responder;
};

// The responder's script that answers every request with the attribute list.
CSLPResponder::TScript SLPAnswer(const std::string& attributes);
