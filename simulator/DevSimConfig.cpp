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
#include "QDException.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"

namespace
{
const char* const kModule = "QDDevSim";
const char* const kFile = "DevSimConfig";
constexpr uint32_t kLoopbackNet = 0x7F000000u;
constexpr uint32_t kLoopbackMask = 0xFF000000u;
constexpr int kMaxDelayMs = 600000;

[[noreturn]] void Refuse() { QD_THROW(EQDInvalidParamException, kModule, kFile); }

// A decimal attribute within [nMin, nMax]; nDefault when absent.
int Number(CQDXmlElement* pElement, const char* szName, int nDefault, int nMin, int nMax)
{
    if (!DevSimHasAttribute(pElement, szName))
        return nDefault;
    const std::string strText = DevSimAttribute(pElement, szName);
    char* pEnd = nullptr;
    errno = 0;
    const long nValue = std::strtol(strText.c_str(), &pEnd, 10);
    if (strText.empty() || *pEnd != '\0' || errno != 0 || nValue < nMin || nValue > nMax)
        Refuse();
    return static_cast<int>(nValue);
}

bool Flag(CQDXmlElement* pElement, const char* szName)
{
    const std::string strText = DevSimAttribute(pElement, szName);
    if (strText.empty() || strText == "false" || strText == "0")
        return false;
    if (strText == "true" || strText == "1")
        return true;
    Refuse();
}

// The MAC address with the index added to its last three bytes.
std::string NthMAC(const std::string& strBase, int nIndex)
{
    unsigned char aMAC[6] = {};
    if (!CDevSimQDPCCoder::ParseMAC(strBase, aMAC))
        Refuse();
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
    if (inet_pton(AF_INET, strText.c_str(), &address) != 1)
        return false;
    nAddress = ntohl(address.s_addr);
    return true;
}

std::string CDevSimConfig::FormatIPv4(uint32_t nAddress)
{
    in_addr address{};
    address.s_addr = htonl(nAddress);
    char aText[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, aText, sizeof aText);
    return aText;
}

SDevSimConfig CDevSimConfig::Parse(const std::string& strText)
{
    std::unique_ptr<CQDXmlDocument> spDocument = DevSimParseXml(strText);
    CQDXmlElement* pRoot = spDocument->GetDocumentElement();
    if (pRoot == nullptr || pRoot->GetTagName() != CQDString("DeviceSimulator"))
        Refuse();
    SDevSimConfig config;
    std::string strBlock = DevSimHasAttribute(pRoot, "block") ? DevSimAttribute(pRoot, "block") : "127.77.0.0/24";
    const size_t nSlash = strBlock.find('/');
    if (nSlash == std::string::npos || !ParseIPv4(strBlock.substr(0, nSlash), config.m_nBlock))
        Refuse();
    char* pEnd = nullptr;
    const long nPrefix = std::strtol(strBlock.c_str() + nSlash + 1, &pEnd, 10);
    if (*pEnd != '\0' || nSlash + 1 == strBlock.size() || nPrefix < 8 || nPrefix > 30)
        Refuse();
    config.m_nMask = ~((1u << (32 - nPrefix)) - 1);
    config.m_nBlock &= config.m_nMask;
    if ((config.m_nBlock & kLoopbackMask) != kLoopbackNet)
        Refuse();
    config.m_nQDPCPort = Number(pRoot, "qdpcPort", 3289, 0, 65535);
    config.m_nSNMPPort = Number(pRoot, "snmpPort", 161, 0, 65535);
    config.m_nSLPPort = Number(pRoot, "slpPort", 427, 0, 65535);
    config.m_nReplySpreadMs = Number(pRoot, "replySpreadMs", 0, 0, kMaxDelayMs);
    config.m_bShuffleReplies = Flag(pRoot, "shuffleReplies");

    std::set<uint32_t> setTaken;
    for (CQDXmlElement* pDevice : DevSimChildren(pRoot, "Device"))
    {
        SDevSimDeviceConfig device;
        device.m_strMAC = DevSimHasAttribute(pDevice, "mac") ? DevSimAttribute(pDevice, "mac") : "02:00:00:77:00:01";
        device.m_strName = DevSimHasAttribute(pDevice, "name") ? DevSimAttribute(pDevice, "name") : "generic-nif";
        device.m_strAdminPassword = DevSimAttribute(pDevice, "adminPassword");
        const std::string strEncryption = DevSimAttribute(pDevice, "encryption");
        if (strEncryption != "" && strEncryption != "none" && strEncryption != "mode0")
            Refuse();
        device.m_bMode0 = strEncryption == "mode0";
        device.m_bV1Security = Flag(pDevice, "v1Security");
        device.m_bAsleep = Flag(pDevice, "asleep");
        device.m_nRebootDelayMs = Number(pDevice, "rebootDelayMs", 3000, 0, kMaxDelayMs);
        device.m_nWakeDelayMs = Number(pDevice, "wakeDelayMs", 1000, 0, kMaxDelayMs);
        device.m_bNeverReturns = Flag(pDevice, "neverReturns");
        device.m_nRefuseLogins = Number(pDevice, "refuseLogins", 0, 0, 1000);
        device.m_bWakeRefused = Flag(pDevice, "wakeRefused");
        device.m_nSLPError = Number(pDevice, "slpError", 0, 0, 65535);

        uint32_t nFirst = 0;
        int nCount = 1;
        if (DevSimHasAttribute(pDevice, "address"))
        {
            if (DevSimHasAttribute(pDevice, "first") || !ParseIPv4(DevSimAttribute(pDevice, "address"), nFirst))
                Refuse();
        }
        else if (!ParseIPv4(DevSimAttribute(pDevice, "first"), nFirst))
            Refuse();
        else
            nCount = Number(pDevice, "count", 1, 1, static_cast<int>(kMaxDevices));
        for (int i = 0; i < nCount; ++i)
        {
            const uint32_t nAddress = nFirst + static_cast<uint32_t>(i);
            const uint32_t nHost = nAddress & ~config.m_nMask;
            if ((nAddress & config.m_nMask) != config.m_nBlock || nHost == 0 || nHost == ~config.m_nMask ||
                !setTaken.insert(nAddress).second || config.m_vecDevices.size() >= kMaxDevices)
                Refuse();
            SDevSimDeviceConfig nth = device;
            nth.m_strAddress = FormatIPv4(nAddress);
            nth.m_strMAC = NthMAC(device.m_strMAC, i);
            if (nCount > 1)
                nth.m_strName = device.m_strName + "-" + std::to_string(i + 1);
            config.m_vecDevices.push_back(nth);
        }
    }
    return config;
}

SDevSimConfig CDevSimConfig::ParseFile(const std::string& strPath) { return Parse(DevSimReadFile(strPath)); }
