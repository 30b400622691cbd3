// fuzz - fuzz targets
// The USB plug-in that fuzz_usb_framing binds: the five plug-in functions over a device whose
// received bytes the target sets per input. Reads hand out the queued pieces, one per read, and
// fail once none is left (so no read waits); a write of the mode-switch command queues the
// acknowledgement piece.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "RQInterface.h"

namespace
{

const std::string kDeviceName("fuzz:1");
const std::string kModeSwitch("\x1C\x7C\x4D\xF0MODEIN", 10);
constexpr uint32_t kHandle = 1;

std::deque<std::string> g_dequePending;
std::string g_strAck;

} // namespace

extern "C" {

__attribute__((visibility("default"))) char** RQCreatePrinterList(void)
{
    char** ppList = static_cast<char**>(calloc(2, sizeof(char*)));
    if (ppList != nullptr)
        ppList[0] = strdup(kDeviceName.c_str());
    return ppList;
}

__attribute__((visibility("default"))) uint32_t RQOpen(const char* szName)
{
    return szName != nullptr && kDeviceName == szName ? kHandle : 0;
}

__attribute__((visibility("default"))) bool RQRead(uint32_t nHandle, uint8_t* pBuffer, uint32_t nCapacity,
                                                   uint32_t* pnRead, uint32_t /*nTimeoutMs*/)
{
    if (pnRead != nullptr)
        *pnRead = 0;
    if (nHandle != kHandle || pBuffer == nullptr || nCapacity == 0 || pnRead == nullptr || g_dequePending.empty())
        return false;
    std::string& strPiece = g_dequePending.front();
    const size_t nCount = std::min<size_t>(nCapacity, strPiece.size());
    std::memcpy(pBuffer, strPiece.data(), nCount);
    strPiece.erase(0, nCount);
    if (strPiece.empty())
        g_dequePending.pop_front();
    *pnRead = static_cast<uint32_t>(nCount);
    return true;
}

__attribute__((visibility("default"))) bool RQWrite(uint32_t nHandle, const uint8_t* pBytes, uint32_t nLength,
                                                    uint32_t* pnWritten, uint32_t /*nTimeoutMs*/)
{
    if (pnWritten != nullptr)
        *pnWritten = 0;
    if (nHandle != kHandle || pBytes == nullptr || pnWritten == nullptr)
        return false;
    *pnWritten = nLength;
    if (std::string(reinterpret_cast<const char*>(pBytes), nLength) == kModeSwitch && !g_strAck.empty())
        g_dequePending.push_back(g_strAck);
    return true;
}

__attribute__((visibility("default"))) bool RQClose(uint32_t nHandle)
{
    return nHandle == kHandle;
}

// The pieces the next reads deliver (sizes in pnSizes) and the acknowledgement of a mode switch.
__attribute__((visibility("default"))) void FuzzRQ_Reset(const uint8_t* pBytes, const uint32_t* pnSizes,
                                                         uint32_t nPieces, const uint8_t* pAck, uint32_t nAck)
{
    g_dequePending.clear();
    size_t nOffset = 0;
    for (uint32_t i = 0; i < nPieces; ++i)
    {
        g_dequePending.emplace_back(reinterpret_cast<const char*>(pBytes) + nOffset, pnSizes[i]);
        nOffset += pnSizes[i];
    }
    g_strAck.assign(reinterpret_cast<const char*>(pAck), nAck);
}

} // extern "C"
