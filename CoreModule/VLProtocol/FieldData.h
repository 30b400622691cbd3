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
    // The value is made from what is given (a string moved, a view copied) in one step.
    template <class TValue>
    CFieldData(int32_t eTypeIn, TValue&& binValueIn, const std::string& strFieldTypeNameIn)
        : eType(eTypeIn), binValue(std::forward<TValue>(binValueIn)), strFieldTypeName(strFieldTypeNameIn)
    {
    }

    int32_t eType = 0;
    std::string binValue;
    std::string strFieldTypeName;
};

} // namespace vlq
