// simulator - loopback device simulator
// CDevSimSNMPAgent: the device's SNMPv1 agent: Get, GetNext and Set over the objects of the
// "SNMP" definition document, with the core library's BER coding. The values live in the device
// (IDevSimSNMPStore), so what SNMP sets shows in QDPC and the other way round.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DevSimSecureEnvelope.h"

class CQDXmlElement;

// What the agent asks of its device.
class IDevSimSNMPStore
{
public:
    virtual ~IDevSimSNMPStore() = default;
    // Whether the community may read (bWrite false) or write.
    virtual bool AllowsCommunity(const std::string& strCommunity, bool bWrite) = 0;
    // The value text and the model type ("string", "mac", "integer", ...) of a property path;
    // false when the device has no such value.
    virtual bool ReadValue(const std::string& strPath, std::string& strValue, std::string& strType) = 0;
    virtual void WriteValue(const std::string& strPath, const std::string& strValue) = 0;
    virtual int TableRows(const std::string& strPath) = 0;
    // A set the device refuses on purpose: true with the error status and index to answer.
    virtual bool RefusesSet(int& nStatus, int& nIndex) = 0;
    // Secure SNMPv1: the key of the envelope (MD5 of the administrator password, the default key
    // without one), whether a login needs the password, the community the session's outer
    // messages may carry, a login (1) or logout (2) command, and how a reply is made wrong on
    // purpose.
    virtual std::string SecureKey() = 0;
    virtual bool LoginNeedsPassword() = 0;
    virtual bool AllowsSecureCommunity(const std::string& strCommunity) = 0;
    virtual void OnSecureCommand(int nCommand) = 0;
    virtual SDevSimSecureReplyOptions SecureReplyOptions() = 0;
};

class CDevSimSNMPAgent
{
public:
    // SNMPv1 error statuses the agent answers.
    static constexpr int kNoError = 0;
    static constexpr int kTooBig = 1;
    static constexpr int kNoSuchName = 2;
    static constexpr int kBadValue = 3;

    // Reads the OID elements of the "SNMP" document (null: none).
    explicit CDevSimSNMPAgent(CQDXmlElement* pSNMPRoot);

    // The reply to one request datagram, empty when there is none: a datagram that is no SNMPv1
    // request, or whose community the device refuses, gets no reply. A secure request (one
    // envelope binding) is opened with the device's key, answered inside a reply envelope, and
    // dropped when its code is wrong; the plain login query is answered with the capability
    // (1: the password is the key, 2: the default key) and the session limit.
    std::string Answer(const std::string& strDatagram, IDevSimSNMPStore& store) const;

    // One object instance of a device: its OID and property path.
    struct SInstance
    {
        std::vector<uint32_t> m_vecArcs;
        std::string m_strPath;
        std::string m_strSyntax;  // the definition's type: "octetString", "integer", "oid", ...
        bool m_bWritable = false;
    };
    // Every instance the device holds, in OID order.
    std::vector<SInstance> Instances(IDevSimSNMPStore& store) const;
    static std::string OIDText(const std::vector<uint32_t>& vecArcs);

private:
public:
    // A request taken apart (defined with the coding).
    struct SRequestView;

private:
    // The answer to a request whose community is accepted.
    std::string Respond(const SRequestView& request, IDevSimSNMPStore& store) const;
    std::string AnswerSecure(const std::string& strDatagram, const SDevSimSNMPMessage& outer, IDevSimSNMPStore& store) const;
    struct SObject
    {
        std::string m_strOID;
        std::string m_strSyntax;
        std::string m_strPath;
        std::string m_strTablePath;  // the table's property path for a column, else empty
    };
    // The value element of an instance; false when the device holds no value.
    static bool EncodeValue(const SInstance& instance, IDevSimSNMPStore& store, std::string& strElement);
    // The text of a set's value element for the instance; false for a wrong type.
    static bool DecodeValue(const SInstance& instance, unsigned char cTag, const std::string& strContent,
                            std::string& strValue);

    std::vector<SObject> m_vecObjects;
};
