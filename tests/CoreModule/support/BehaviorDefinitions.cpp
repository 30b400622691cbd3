// CoreModule tests - behaviour test support
// Definition loading into one behaviour, packets of a behaviour, and a hex writer for byte checks.
#include "BehaviorDefinitions.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "VLProtocol/DefinitionReader.h"

namespace vlqtest
{

// Helpers for the protocol behaviour tests. Definition text goes straight to the library's reader,
// packets are made bound to a shared behaviour, and bytes convert to and from hex text. The
// dissection helper builds on the hex writer: it dumps the bytes as text, has text2pcap wrap them
// in a UDP capture and returns what tshark prints for it.
uint32_t LoadDefinitions(vlq::IProtocolBehavior& behavior, const std::string& strXml)
{
    return vlq::ReadProtocolDefinitions(behavior, strXml);
}

std::unique_ptr<vlq::CPacket> NewPacket(const Poco::SharedPtr<vlq::IProtocolBehavior>& spBehavior)
{
    return std::make_unique<vlq::CPacket>(spBehavior);
}

std::string Bytes(const std::string& strHex)
{
    std::string strOut;
    std::string strDigits;
    for (const char c : strHex)
        if (c != ' ')
            strDigits.push_back(c);
    // Digits are taken in pairs after the blanks are gone, so blanks may fall anywhere and an odd
    // last digit is dropped: "30 2" gives the single byte 0x30. A pair that does not start with a
    // hex digit makes std::stoi throw.
    for (size_t i = 0; i + 1 < strDigits.size(); i += 2)
        strOut.push_back(static_cast<char>(std::stoi(strDigits.substr(i, 2), nullptr, 16)));
    return strOut;
}

std::string Hex(const std::string& strBytes)
{
    std::string strOut;
    char szByte[4];
    for (const char c : strBytes)
    {
        // Without the cast a negative char would be sign-extended, and 0x80 would print as
        // "FFFFFF80", cut to "FFF" by the buffer.
        std::snprintf(szByte, sizeof(szByte), "%02X", static_cast<unsigned char>(c));
        if (!strOut.empty())
            strOut += ' ';
        strOut += szByte;
    }
    return strOut;
}

bool HaveProgram(const std::string& strName)
{
    const std::string strCommand = "command -v " + strName + " >/dev/null 2>&1";
    return std::system(strCommand.c_str()) == 0;
}

std::string DissectUdp(const std::string& strBytes, int nSourcePort, int nDestPort, bool& bOk)
{
    bOk = false;
    if (!HaveProgram("text2pcap") || !HaveProgram("tshark"))
        return "text2pcap or tshark not installed";
    // Must be a writable array, as mkdtemp replaces the X's in place.
    char szDir[] = "/tmp/qd_dissect_XXXXXX";
    if (mkdtemp(szDir) == nullptr)
        return "no temporary folder";
    const std::string strDir = szDir;
    {
        // The enclosing block closes and flushes the dump before text2pcap reads it.
        std::ofstream dump(strDir + "/dump.txt");
        for (size_t i = 0; i < strBytes.size(); i += 16)
        {
            char szOffset[24];  // room for any size_t in hex
            // text2pcap expects a hex offset before each row, so the second row of 16 bytes starts
            // with 000010.
            std::snprintf(szOffset, sizeof(szOffset), "%06zx ", i);
            dump << szOffset << Hex(strBytes.substr(i, 16)) << "\n";
        }
    }
    // The && skips tshark when the conversion fails, so one exit status covers both tools.
    const std::string strCommand = "text2pcap -q -u " + std::to_string(nSourcePort) + "," + std::to_string(nDestPort) +
                                   " " + strDir + "/dump.txt " + strDir + "/out.pcap >/dev/null 2>&1 && tshark -r " +
                                   strDir + "/out.pcap -V > " + strDir + "/out.txt 2>/dev/null";
    const int nStatus = std::system(strCommand.c_str());
    std::ifstream in(strDir + "/out.txt");
    std::stringstream text;
    text << in.rdbuf();
    // Runs after the text is in memory and before the status check, so a failed run also removes
    // its folder.
    std::system(("rm -rf " + strDir).c_str());
    if (nStatus != 0)
        return "text2pcap or tshark failed";
    bOk = true;
    return text.str();
}

} // namespace vlqtest
