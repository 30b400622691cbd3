// CoreModule - core communication library
// PacketFieldList: adding a run of fields to a packet and setting a run of numeric fields, stopping at the first failure.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace vlq
{

class CPacket;

struct SFieldLayout
{
    const char* m_szName;
    int32_t m_eType;
};

struct SFieldNumber
{
    const char* m_szName;
    int64_t m_nValue;
};

// Adds the fields in order, all with the one type name: 0, or the first failure.
uint32_t AddFields(CPacket& packet, std::initializer_list<SFieldLayout> fields, const std::string& strTypeName);
// Sets the fields through the packet's 64-bit accessor, in order: 0, or the first failure.
uint32_t SetNumberFields(CPacket& packet, std::initializer_list<SFieldNumber> values);

} // namespace vlq
