// CoreModule - core communication library
// CPacketFormatPXPInputStream: the parser's byte source over the caller's definition text.
#pragma once

#include <cstdint>
#include <string>

#include "PXP_InputStream.h"

namespace vlq
{

class CPacketFormatPXPInputStream : public PXP_InputStream
{
public:
    // Reads strText in place: the text must outlive the stream.
    explicit CPacketFormatPXPInputStream(const std::string& strText) : m_pstrText(&strText) {}

    // Copies the lesser of nSize and the bytes left; 0 at the end of the text.
    int Read(void* pBuffer, int nSize) override;

private:
    const std::string* m_pstrText;
    int32_t m_nPosition = 0;
};

} // namespace vlq
