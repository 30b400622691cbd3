// CoreModule - core communication library
// CFilterPort: the base of ports that wrap an inner port and change what passes through it.
#include "VLPort/FilterPort.h"

#include "VLSDK/VLResultCode.h"

namespace vlq
{

uint32_t CFilterPort::QueryFeature(int /*nQuestion*/, bool& bAnswer)
{
    bAnswer = false;
    return VL_OK;
}

} // namespace vlq
