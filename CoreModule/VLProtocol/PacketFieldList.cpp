// CoreModule - core communication library
// PacketFieldList: adding a run of fields to a packet and setting a run of numeric fields, stopping at the first failure.
#include "VLProtocol/PacketFieldList.h"

#include "VLProtocol/Packet.h"
#include "VLSDK/VLResultCode.h"

namespace vlq
{

uint32_t AddFields(CPacket& packet, std::initializer_list<SFieldLayout> fields, const std::string& strTypeName)
{
    for (const SFieldLayout& field : fields)
    {
        const uint32_t nResult = packet.AddField(field.m_szName, field.m_eType, strTypeName);
        if (nResult != VL_OK)
            return nResult;
    }
    return VL_OK;
}

uint32_t SetNumberFields(CPacket& packet, std::initializer_list<SFieldNumber> values)
{
    for (const SFieldNumber& value : values)
    {
        const uint32_t nResult = packet.setField(value.m_szName, value.m_nValue);
        if (nResult != VL_OK)
            return nResult;
    }
    return VL_OK;
}

} // namespace vlq
