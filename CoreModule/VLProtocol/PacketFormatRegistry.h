// CoreModule - core communication library
// CPacketFormatRegistry: the loaded protocols, one behaviour each, and the packets made from them.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <Poco/RWLock.h>
#include <Poco/SharedPtr.h>

#include "VLProtocol/ProtocolBehavior.h"
#include "VLProtocol/VLPacket.h"

class PXP_Parser;

namespace vlq
{

class CPacket;

// Registry name of the secure SNMPv1 behaviour: with a security context only it may decode data.
extern const char* const kSecureSNMPProtocolName;

class CPacketFormatRegistry
{
public:
    // The process-wide registry.
    static CPacketFormatRegistry& GetInstance();

    // Reads a packet-format definition text (root "PacketFormat", one element per protocol) and
    // lets each protocol's behaviour read its element. Loads add up; a failed load keeps what was
    // read before the failure.
    uint32_t Load(const std::string& strDefinitions);
    // Forgets every behaviour; packets made before stay usable. Flushes the log at its exit.
    uint32_t Unload();
    // Creates the behaviour of a protocol unless it is loaded already.
    uint32_t addSupportProtocol(const std::string& strProtocol);
    // 0x80003002 when the protocol is not loaded. Takes no lock: the caller holds it.
    uint32_t GetBehavior(const std::string& strProtocol, Poco::SharedPtr<IProtocolBehavior>& spBehavior) const;

    uint32_t GetPort(const std::string& strProtocol, uint16_t& nPort);
    uint32_t GetSupportIP(const std::string& strProtocol, bool& bIPv4, bool& bIPv6);
    // 0x80000003 when the protocol is not loaded or its behaviour finds no command.
    uint32_t GetCommandFromKeyName(const std::string& strKeyName, const std::string& strProtocol,
                                   std::string& strCommandName);

    // A new packet of "<protocol>.<command>", laid out by its behaviour; the caller owns it.
    uint32_t Create(const std::string& strFullCommandName, CPacket*& pPacket);
    // A copy of a CPacket; 0x80000003 for a null or foreign source.
    uint32_t Create(const IVLPacket* pSource, CPacket*& pPacket);
    // Decodes received bytes by trying the loaded protocols in name order.
    uint32_t CreateFromBinary(const std::string& strBinary, CPacket*& pPacket, uint32_t nSecurityMode,
                              SecureSNMPContext* pContext);
    // As above; data that a protocol finds too short is tried once more against the first request
    // of the list that it answers.
    uint32_t CreateFromBinary(const std::string& strBinary, CPacket*& pPacket, const VLPacketList& listRequests,
                              uint32_t nSecurityMode, SecureSNMPContext* pContext);

    CPacketFormatRegistry(const CPacketFormatRegistry&) = delete;
    CPacketFormatRegistry& operator=(const CPacketFormatRegistry&) = delete;

private:
    CPacketFormatRegistry() = default;

    uint32_t parseXML(PXP_Parser& parser);
    // Traced use of a loaded protocol's behaviour under the reader lock; 0x80003002 when absent.
    template <typename TUse>
    uint32_t UseBehavior(const char* szOperation, const std::string& strProtocol, TUse use);
    uint32_t DecodeFromBinary(const std::string& strBinary, CPacket*& pPacket, const VLPacketList* pRequests,
                              uint32_t nSecurityMode, SecureSNMPContext* pContext);

    std::map<std::string, Poco::SharedPtr<IProtocolBehavior>> m_mapBehaviors;
    mutable Poco::RWLock m_lock;
};

} // namespace vlq
