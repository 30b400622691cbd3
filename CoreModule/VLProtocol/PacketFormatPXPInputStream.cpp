// CoreModule - core communication library
// CPacketFormatPXPInputStream: the parser's byte source over the caller's definition text.
#include "VLProtocol/PacketFormatPXPInputStream.h"

#include <algorithm>
#include <cstring>

namespace vlq
{

int CPacketFormatPXPInputStream::Read(void* pBuffer, int nSize)
{
    if (pBuffer == nullptr || nSize <= 0)
        return 0;
    const size_t nLeft = m_pstrText->size() - static_cast<size_t>(m_nPosition);
    const size_t nCount = std::min(nLeft, static_cast<size_t>(nSize));
    std::memcpy(pBuffer, m_pstrText->data() + m_nPosition, nCount);
    m_nPosition += static_cast<int32_t>(nCount);
    return static_cast<int>(nCount);
}

} // namespace vlq
