// CoreModule - core communication library
// CFieldData: one field of a packet: its type code, its value as on the wire and its type name.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <string_view>

namespace vlq
{

class CFieldData
{
public:
    CFieldData() = default;
    CFieldData(int32_t eTypeIn, std::string binValueIn, const std::string& strFieldTypeNameIn)
        : eType(eTypeIn), binValue(std::move(binValueIn)), strFieldTypeName(strFieldTypeNameIn)
    {
    }

    int32_t eType = 0;
    std::string binValue;
    std::string strFieldTypeName;
};

} // namespace vlq
