// CoreModule - core communication library
// IQDPCBehaviorOperations: the operations the QDPC behaviour adds to IProtocolBehavior.
#pragma once

#include <cstdint>
#include <string>

#include "VLProtocol/ProtocolBehavior.h"
#include "VLProtocol/VLPacket.h"

namespace vlq
{

// The QDPC behaviour derives from this class; packets and the registry reach these operations only
// for the protocol "QDPC".
class IQDPCBehaviorOperations : public IProtocolBehavior
{
public:
    // As DecodePacket, with the request that the data answers (for conditions with the send flag).
    virtual uint32_t DecodePacketForRequest(const std::string& strBinary, CPacket& packet,
                                            const VLPacketPtr& spRequest, uint32_t nSecurityMode,
                                            SecureSNMPContext* pContext) = 0;
    // Rebuilds the instances counted by the field strName, which now holds nValue.
    virtual uint32_t ApplyCounter(CPacket& packet, const std::string& strName, uint32_t nValue) = 0;
    // Adds and removes the fields whose conditions refer to strName.
    virtual uint32_t ApplyDependencies(CPacket& packet, const std::string& strName) = 0;
    // Removes the fields of that device version.
    virtual uint32_t RemoveFieldsOfVersion(CPacket& packet, char cVersion) = 0;
    // Whether the packet's command has fields of a version.
    virtual bool HasVersionFields(const CPacket& packet) = 0;

    IQDPCBehaviorOperations* QDPCOperations() override { return this; }
};

// Protocol name under which the QDPC behaviour is registered and reports itself.
extern const char* const kQDPCProtocolName;

} // namespace vlq
