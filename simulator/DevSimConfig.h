// simulator - loopback device simulator
// CDevSimConfig: the simulator's device file ("DeviceSimulator" root): the address block, the
// ports and the devices with their variants.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One simulated device.
struct SDevSimDeviceConfig
{
    std::string m_strAddress;
    std::string m_strMAC;
    std::string m_strName;
    std::string m_strAdminPassword;
    bool m_bMode0 = false;        // "encryption"="mode0": QDPC data enciphered with the Mode0 words
    bool m_bV1Security = false;   // the administrator flag that asks for secure SNMPv1
    bool m_bAsleep = false;
    int m_nRebootDelayMs = 3000;
    int m_nWakeDelayMs = 1000;
    bool m_bNeverReturns = false; // silent for good after its first reboot
    int m_nRefuseLogins = 0;      // the first N lock requests are refused as a wrong password
    bool m_bWakeRefused = false;
    int m_nSLPError = 0;          // SLP replies carry this error code and no attributes
};

struct SDevSimConfig
{
    // The block in host byte order, e.g. 127.77.0.0 and 255.255.255.0.
    uint32_t m_nBlock = 0;
    uint32_t m_nMask = 0;
    // 0: one ephemeral port, the same on every address.
    int m_nQDPCPort = 3289;
    int m_nSNMPPort = 161;
    int m_nSLPPort = 427;
    // How the devices answer, as a real network delivers it: each reply delayed by a random time
    // of 0 to this many milliseconds, drawn anew for every device and request; and a request that
    // reaches many devices (a broadcast, the subnet listener, the multicast group) answered by
    // them in a new random order each time. Both off by default: every device at once, in device
    // order, the hardest burst for a searcher.
    int m_nReplySpreadMs = 0;
    bool m_bShuffleReplies = false;
    std::vector<SDevSimDeviceConfig> m_vecDevices;

    std::string BlockText() const;
    // The block's directed broadcast address, its subnet listener.
    std::string ListenerAddress() const;
};

class CDevSimConfig
{
public:
    // At most this many devices.
    static constexpr size_t kMaxDevices = 1000;

    // Reads a device file's text. EDevSimFileException (an EQDInvalidParamException) naming
    // strPath, the line and the fault for anything that is not a valid file: XML that is not
    // well-formed, another root, a block outside 127.0.0.0/8, an address outside the block or
    // taken twice, a bad MAC address, more than 1000 devices, a number out of range.
    static SDevSimConfig Parse(const std::string& strText, const std::string& strPath = std::string());
    // The same for a file; EQDOpenException or EQDIOException with the path when it cannot be read.
    static SDevSimConfig ParseFile(const std::string& strPath);
    // "127.a.b.c" in host byte order; false for anything else.
    static bool ParseIPv4(const std::string& strText, uint32_t& nAddress);
    static std::string FormatIPv4(uint32_t nAddress);
};
