// CoreModule - core communication library
// CBSDatagramFilterPort: frames each message with the 20-byte filter header that carries a port number.
#pragma once

#include <cstdint>
#include <string>

#include "VLPort/FilterPort.h"

namespace vlq
{

// Size of the filter header in front of every payload.
constexpr size_t kVLFilterHeaderSize = 20;
// Size of the buffer one received message is read into.
constexpr size_t kVLFilterReadSize = 1280;

class CBSDatagramFilterPort : public CFilterPort
{
public:
    // The port number is read as a decimal number from strPortNumber; any other text gives 0.
    CBSDatagramFilterPort(IVLPort& innerPort, const std::string& strPortNumber);

    // Writes header and payload as one message; nWritten is the payload part of what went out.
    // The inner port's failure; 0x80002005 when it wrote a different count.
    uint32_t Write(const std::string& strPayload, uint32_t& nWritten) override;
    // Reads one message and returns its payload (pstrFrom is never filled). The inner port's
    // failure; 0x80002005 for a malformed header, 0x80000007 for a message shorter than its header
    // says or than a header (nothing at all included).
    uint32_t Read(std::string& strPayload, std::string* pstrFrom = nullptr) override;

    uint16_t GetPortNumber() const { return m_nPortNumber; }

private:
    uint16_t m_nPortNumber;
};

} // namespace vlq
