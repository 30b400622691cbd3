// CoreModule tests - behaviour test support
// Definition loading into one behaviour, packets of a behaviour, and a hex writer for byte checks.
#pragma once

#include <memory>
#include <string>

#include <Poco/SharedPtr.h>

#include "VLProtocol/Packet.h"
#include "VLProtocol/ProtocolBehavior.h"

namespace vlqtest
{

// Lets the behaviour read the first element of strXml (its protocol element); the behaviour's result.
uint32_t LoadDefinitions(vlq::IProtocolBehavior& behavior, const std::string& strXml);

// A new empty packet of the behaviour.
std::unique_ptr<vlq::CPacket> NewPacket(const Poco::SharedPtr<vlq::IProtocolBehavior>& spBehavior);

// Bytes from hex text; blanks are ignored ("30 26 02").
std::string Bytes(const std::string& strHex);
// Upper-case hex with a blank between bytes.
std::string Hex(const std::string& strBytes);

// Checks bytes with tshark: writes them as a UDP datagram between the ports into a capture, decodes it
// with "tshark -V" and returns the text; bOk is false (and the text says why) when a tool is missing.
std::string DissectUdp(const std::string& strBytes, int nSourcePort, int nDestPort, bool& bOk);
// True when the program is found on PATH.
bool HaveProgram(const std::string& strName);

} // namespace vlqtest
