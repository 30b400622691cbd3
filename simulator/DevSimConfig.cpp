// simulator - loopback device simulator
// CDevSimConfig: reads the device file.
#include "DevSimConfig.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <set>

#include "DevSimQDPCCoder.h"
#include "DevSimXml.h"
#include "QDXmlElement.h"

namespace
{
// Turns the text of a device file into a checked SDevSimConfig, or refuses it through the file
// object, which reports the element and attribute at fault. The attributes of the root come first,
// because each device address is checked against the block they define. Every "Device" element is
// then read into a template, and the template is copied once per address with its own address, MAC
// and name. Addresses are kept as host-order numbers, so masks and counting are plain arithmetic,
// and become text again only for storing and messages.
constexpr uint32_t kLoopbackNet = 0x7F000000u;
constexpr uint32_t kLoopbackMask = 0xFF000000u;
constexpr int kMaxDelayMs = 600000;

std::string Quoted(const std::string& strText) { return "\"" + strText + "\""; }

// A decimal attribute within [nMin, nMax]; nDefault when absent.
int Number(const CDevSimXmlFile& file, CQDXmlElement* pElement, const char* szName, int nDefault, int nMin, int nMax)
{
    // Only an absent attribute gets the default; one that is present but empty is refused below.
    if (!DevSimHasAttribute(pElement, szName))
        return nDefault;
    const std::string strText = DevSimAttribute(pElement, szName);
    char* pEnd = nullptr;
    // strtol reports overflow only through errno and does not reset it, so an earlier error would
    // otherwise refuse a good number.
    errno = 0;
    const long nValue = std::strtol(strText.c_str(), &pEnd, 10);
    // The empty text needs its own test, since strtol gives 0 for it and leaves pEnd at the
    // terminator. The test on pEnd refuses trailing characters: "12x" stops at the x.
    if (strText.empty() || *pEnd != '\0' || errno != 0 || nValue < nMin || nValue > nMax)
        file.Refuse(pElement, szName,
                    Quoted(szName) + " must be a whole number from " + std::to_string(nMin) + " to " + std::to_string(nMax) +
                        ", not " + Quoted(strText));
    return static_cast<int>(nValue);
}

bool Flag(const CDevSimXmlFile& file, CQDXmlElement* pElement, const char* szName)
{
    const std::string strText = DevSimAttribute(pElement, szName);
    if (strText.empty() || strText == "false" || strText == "0")
        return false;
    if (strText == "true" || strText == "1")
        return true;
    // There is no return after this call, so the function relies on Refuse throwing.
    file.Refuse(pElement, szName, Quoted(szName) + " must be true, false, 1 or 0, not " + Quoted(strText));
}

// The MAC address with the index added to its last three bytes.
std::string NthMAC(const CDevSimXmlFile& file, CQDXmlElement* pElement, const std::string& strBase, int nIndex)
{
    unsigned char aMAC[6] = {};
    if (!CDevSimQDPCCoder::ParseMAC(strBase, aMAC))
        file.Refuse(pElement, "mac", "\"mac\" is not a MAC address: " + Quoted(strBase));
    // The three bytes are added as one number so that a carry moves up: a base ending in 77:00:FF
    // with index 1 gives 77:01:00. A carry out of the third byte is dropped, so the first three
    // bytes never change.
    uint32_t nLow = (static_cast<uint32_t>(aMAC[3]) << 16 | static_cast<uint32_t>(aMAC[4]) << 8 | aMAC[5]) + static_cast<uint32_t>(nIndex);
    aMAC[3] = static_cast<unsigned char>(nLow >> 16);
    aMAC[4] = static_cast<unsigned char>(nLow >> 8);
    aMAC[5] = static_cast<unsigned char>(nLow);
    return CDevSimQDPCCoder::FormatMAC(aMAC, false);
}
} // namespace

std::string SDevSimConfig::BlockText() const
{
    int nPrefix = 0;
    for (uint32_t n = m_nMask; n & 0x80000000u; n <<= 1)
        ++nPrefix;
    return CDevSimConfig::FormatIPv4(m_nBlock) + "/" + std::to_string(nPrefix);
}

std::string SDevSimConfig::ListenerAddress() const { return CDevSimConfig::FormatIPv4(m_nBlock | ~m_nMask); }

bool CDevSimConfig::ParseIPv4(const std::string& strText, uint32_t& nAddress)
{
    in_addr address{};
    // inet_pton takes only the full dotted form of four decimal parts. On failure nAddress keeps
    // its old value.
    if (inet_pton(AF_INET, strText.c_str(), &address) != 1)
        return false;
    nAddress = ntohl(address.s_addr);
    return true;
}

std::string CDevSimConfig::FormatIPv4(uint32_t nAddress)
{
    in_addr address{};
    address.s_addr = htonl(nAddress);
    // INET_ADDRSTRLEN has room for the longest dotted address and its terminator.
    char aText[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, aText, sizeof aText);
    return aText;
}

SDevSimConfig CDevSimConfig::Parse(const std::string& strText, const std::string& strPath)
{
    const CDevSimXmlFile file(strText, strPath);
    CQDXmlElement* pRoot = file.Root();
    if (pRoot == nullptr || pRoot->GetTagName() != CQDString("DeviceSimulator"))
        file.Refuse(pRoot, nullptr, "the root element must be \"DeviceSimulator\"");
    SDevSimConfig config;
    std::string strBlock = DevSimHasAttribute(pRoot, "block") ? DevSimAttribute(pRoot, "block") : "127.77.0.0/24";
    const size_t nSlash = strBlock.find('/');
    char* pEnd = nullptr;
    const long nPrefix = nSlash == std::string::npos ? 0 : std::strtol(strBlock.c_str() + nSlash + 1, &pEnd, 10);
    // The missing slash is tested first, because pEnd is still null then and must not be read. A
    // slash at the very end is tested separately, since strtol would accept the empty prefix as 0.
    if (nSlash == std::string::npos || !ParseIPv4(strBlock.substr(0, nSlash), config.m_nBlock) || *pEnd != '\0' ||
        nSlash + 1 == strBlock.size() || nPrefix < 8 || nPrefix > 30)
        file.Refuse(pRoot, "block", "\"block\" must be an address block such as 127.77.0.0/24 (prefix 8 to 30), not " +
                                        Quoted(strBlock));
    // For prefix 24 this is 1 << 8 = 256, less one 255, inverted 255.255.255.0. The limits 8 and
    // 30 keep the shift between 2 and 24, within the width of the type.
    config.m_nMask = ~((1u << (32 - nPrefix)) - 1);
    config.m_nBlock &= config.m_nMask;
    // Testing the first address is enough: with a prefix of at least 8 the whole block shares its
    // top byte.
    if ((config.m_nBlock & kLoopbackMask) != kLoopbackNet)
        file.Refuse(pRoot, "block", "the block " + Quoted(strBlock) + " lies outside loopback (127.0.0.0/8)");
    config.m_nQDPCPort = Number(file, pRoot, "qdpcPort", 3289, 0, 65535);
    config.m_nSNMPPort = Number(file, pRoot, "snmpPort", 161, 0, 65535);
    config.m_nSLPPort = Number(file, pRoot, "slpPort", 427, 0, 65535);
    config.m_nReplySpreadMs = Number(file, pRoot, "replySpreadMs", 0, 0, kMaxDelayMs);
    config.m_bShuffleReplies = Flag(file, pRoot, "shuffleReplies");

    // Shared by all "Device" elements, so a range that overlaps an earlier device is found too.
    std::set<uint32_t> setTaken;
    for (CQDXmlElement* pDevice : DevSimChildren(pRoot, "Device"))
    {
        SDevSimDeviceConfig device;
        device.m_strMAC = DevSimHasAttribute(pDevice, "mac") ? DevSimAttribute(pDevice, "mac") : "02:00:00:77:00:01";
        device.m_strName = DevSimHasAttribute(pDevice, "name") ? DevSimAttribute(pDevice, "name") : "generic-nif";
        device.m_strAdminPassword = DevSimAttribute(pDevice, "adminPassword");
        const std::string strEncryption = DevSimAttribute(pDevice, "encryption");
        if (strEncryption != "" && strEncryption != "none" && strEncryption != "mode0")
            file.Refuse(pDevice, "encryption", "\"encryption\" must be none or mode0, not " + Quoted(strEncryption));
        device.m_bMode0 = strEncryption == "mode0";
        device.m_bV1Security = Flag(file, pDevice, "v1Security");
        device.m_bAsleep = Flag(file, pDevice, "asleep");
        device.m_nRebootDelayMs = Number(file, pDevice, "rebootDelayMs", 3000, 0, kMaxDelayMs);
        device.m_nWakeDelayMs = Number(file, pDevice, "wakeDelayMs", 1000, 0, kMaxDelayMs);
        device.m_bNeverReturns = Flag(file, pDevice, "neverReturns");
        device.m_nRefuseLogins = Number(file, pDevice, "refuseLogins", 0, 0, 1000);
        device.m_bWakeRefused = Flag(file, pDevice, "wakeRefused");
        device.m_nSLPError = Number(file, pDevice, "slpError", 0, 0, 65535);

        uint32_t nFirst = 0;
        int nCount = 1;
        // Falls back to "first" when there is no "address"; the check for neither being present
        // then looks up "first" and fails.
        const char* szAddress = DevSimHasAttribute(pDevice, "address") ? "address" : "first";
        if (DevSimHasAttribute(pDevice, "address") && DevSimHasAttribute(pDevice, "first"))
            file.Refuse(pDevice, "first", "a device has either \"address\" or \"first\", not both");
        if (!DevSimHasAttribute(pDevice, szAddress))
            file.Refuse(pDevice, nullptr, "a device needs \"address\" or \"first\"");
        if (!ParseIPv4(DevSimAttribute(pDevice, szAddress), nFirst))
            file.Refuse(pDevice, szAddress,
                        Quoted(szAddress) + " is not an IPv4 address: " + Quoted(DevSimAttribute(pDevice, szAddress)));
        // "count" is read only along with "first"; a device given by "address" is always a single
        // one.
        if (szAddress == std::string("first"))
            nCount = Number(file, pDevice, "count", 1, 1, static_cast<int>(kMaxDevices));
        for (int i = 0; i < nCount; ++i)
        {
            const uint32_t nAddress = nFirst + static_cast<uint32_t>(i);
            const uint32_t nHost = nAddress & ~config.m_nMask;
            const std::string strAddress = FormatIPv4(nAddress);
            // The host parts of all zeros and all ones are refused: they are the block's own
            // address and its listener address. The check runs for each address, so a range that
            // starts inside the block cannot run past its end.
            if ((nAddress & config.m_nMask) != config.m_nBlock || nHost == 0 || nHost == ~config.m_nMask)
                file.Refuse(pDevice, szAddress,
                            "the address " + strAddress + " is not a host address of the block " + config.BlockText());
            if (!setTaken.insert(nAddress).second)
                file.Refuse(pDevice, szAddress, "the address " + strAddress + " is taken by another device");
            // Counts the devices of all elements together, as several ranges may each keep to the
            // limit and still exceed it in sum.
            if (config.m_vecDevices.size() >= kMaxDevices)
                file.Refuse(pDevice, nullptr, "more than " + std::to_string(kMaxDevices) + " devices");
            SDevSimDeviceConfig nth = device;
            nth.m_strAddress = strAddress;
            nth.m_strMAC = NthMAC(file, pDevice, device.m_strMAC, i);
            // Only a real range gets numbered names, starting at 1: "generic-nif" with count 3
            // gives generic-nif-1 to generic-nif-3.
            if (nCount > 1)
                nth.m_strName = device.m_strName + "-" + std::to_string(i + 1);
            config.m_vecDevices.push_back(nth);
        }
    }
    return config;
}

SDevSimConfig CDevSimConfig::ParseFile(const std::string& strPath) { return Parse(DevSimReadFile(strPath), strPath); }
