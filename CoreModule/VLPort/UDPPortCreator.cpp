// CoreModule - core communication library
// CUDPPortCreator: the creator of the port type "UDP" and its parameters TIMEOUT, IPVER and TTL.
#include "VLPort/UDPPortCreator.h"

#include <netinet/in.h>

#include <algorithm>
#include <cstring>

#include <Poco/Net/MulticastSocket.h>
#include <Poco/Net/Net.h>
#include <Poco/Net/NetworkInterface.h>

#include "VLPort/DatagramSocketPort.h"
#include "VLSDK/VLResultCode.h"

namespace vlq
{

// Turns a destination into a list of ready UDP ports. A unicast request to a unicast host gives
// one port; anything else gives one port for each qualifying local address, so that a broadcast or
// multicast leaves through every such interface. Initialize starts Poco's networking and resets
// the parameter table, and Terminate is its counterpart. Create reads the table at each call, so
// changes do not reach existing ports.
const char* const kVLPortTypeUDP = "UDP";

namespace
{

const char* const kTimeout = "TIMEOUT";
const char* const kIPVer = "IPVER";
const char* const kTTL = "TTL";
// The sockets accept a time to live up to 255; a stored 256 goes out as 255.
constexpr int kSocketMaxTTL = 255;

CVLPortCreator::ParameterTable DefaultParameters()
{
    return CVLPortCreator::MakeParameterTable({
        {kTimeout, 10000, 1, 0xFFFFFF},
        {kIPVer, kVLIPVerBoth, kVLIPVerBoth, kVLIPVerIPv6},
        {kTTL, 1, 1, 256},
    });
}

// Used both for the destination host and for local addresses. Loopback passes here;
// QualifiesForInterfacePort excludes it separately.
bool IsUnicastAddress(const Poco::Net::IPAddress& address)
{
    return !address.isWildcard() && !address.isBroadcast() && !address.isMulticast();
}

// IPv6 link-local addresses that do not name a real interface: ISATAP (fe80::5efe:...), mapped
// and tunnel forms and fe80::1.
bool IsSkippedIPv6(const Poco::Net::IPAddress& address)
{
    // Reads up to byte 15, so the address must be IPv6; an IPv4 address has only 4 bytes. The
    // caller returns for IPv4 before it gets here.
    const auto* b = static_cast<const unsigned char*>(address.addr());
    static const unsigned char kZero[8] = {};
    // Matches FE 80, then eight zero bytes (2 to 9), then 5E FE in bytes 10 and 11.
    if (b[0] == 0xFE && b[1] == 0x80 && std::memcmp(b + 2, kZero, 8) == 0 && b[10] == 0x5E && b[11] == 0xFE)
        return true;
    // The pairs are tested at fixed positions. The FF FE that a MAC-derived address carries in
    // bytes 11 and 12 is not a match by itself.
    if ((b[10] == 0xFF && b[11] == 0xFF) || (b[12] == 0xFF && b[13] == 0xFF) || (b[14] == 0xFF && b[15] == 0xFD))
        return true;
    return address == Poco::Net::IPAddress("fe80::1");
}

// The local address must fit both IPVER and the way the destination is written: without brackets
// only IPv4 addresses qualify, with brackets only link-local IPv6 ones. IPVER set to IPv6 with an
// unbracketed destination therefore qualifies nothing.
bool QualifiesForInterfacePort(const Poco::Net::IPAddress& address, int nIPVer, bool bBracketed)
{
    const bool bIPv4 = address.family() == Poco::Net::IPAddress::IPv4;
    if ((nIPVer == kVLIPVerIPv4 && !bIPv4) || (nIPVer == kVLIPVerIPv6 && bIPv4))
        return false;
    if (!IsUnicastAddress(address) || address.isLoopback())
        return false;
    if (bIPv4)
        return !bBracketed;
    return bBracketed && address.isLinkLocal() && !IsSkippedIPv6(address);
}

} // namespace

CUDPPortCreator& CUDPPortCreator::GetInstance()
{
    static CUDPPortCreator s_creator;
    return s_creator;
}

uint32_t CUDPPortCreator::Initialize()
{
    Poco::Net::initializeNetwork();
    GetParameters() = DefaultParameters();
    return VL_OK;
}

uint32_t CUDPPortCreator::Terminate()
{
    Poco::Net::uninitializeNetwork();
    return VL_OK;
}

CVLPortCreator::ParameterTable& CUDPPortCreator::GetParameters()
{
    static CVLPortCreator::ParameterTable s_table = DefaultParameters();
    return s_table;
}

int CUDPPortCreator::Parameter(const char* szName)
{
    return GetParameters().at(szName).nValue;
}

// Returns an empty list when no local address qualifies. A destination that cannot be parsed or
// resolved throws.
VLPortList CUDPPortCreator::Create(const std::string& strRest, bool bUnicast, const std::string& strLocalAddress)
{
    const int nTimeout = Parameter(kTimeout);
    VLPortList listPorts;
    if (bUnicast)
    {
        VLPortPtr spPort = new CDatagramSocketPort(strRest, true, nTimeout);
        auto& port = static_cast<CDatagramSocketPort&>(*spPort);
        // When the host is a broadcast, multicast or wildcard address despite bUnicast, this port
        // is not listed; spPort lets go of it and the interface loop below takes over.
        if (IsUnicastAddress(port.GetDestination().host()))
        {
            try
            {
                port.Bind(Poco::Net::IPAddress(strLocalAddress));
            }
            catch (...)
            {
                // No usable local address: the system picks the source address.
            }
            listPorts.push_back(spPort);
            return listPorts;
        }
    }

    const Poco::Net::SocketAddress destination(strRest);
    const bool bBracketed = strRest.find('[') != std::string::npos;
    const int nIPVer = Parameter(kIPVer);
    // A stored 256 becomes 255 here, while smaller values pass unchanged.
    const int nTTL = std::min(Parameter(kTTL), kSocketMaxTTL);
    // Poco lists an interface once for each of its addresses, so one interface can give several
    // ports.
    for (const Poco::Net::NetworkInterface& entry : Poco::Net::NetworkInterface::list())
    {
        const Poco::Net::IPAddress& address = entry.address();
        if (!QualifiesForInterfacePort(address, nIPVer, bBracketed))
            continue;
        // Passing false turns broadcast on for sockets that are not multicast and lets Read accept
        // answers from any host, as several devices may reply.
        auto* pPort = new CDatagramSocketPort(strRest, false, nTimeout);
        // The smart pointer takes the port before Bind, which can throw.
        VLPortPtr spPort = pPort;
        pPort->Bind(address);
        if (pPort->IsMulticast())
        {
            // The cast is valid because MakeSocket creates a MulticastSocket for exactly the
            // destinations IsMulticast reports. Setting the interface sends the datagrams out
            // through this entry, not the system's default.
            auto& socket = static_cast<Poco::Net::MulticastSocket&>(pPort->GetSocket());
            socket.setInterface(entry);
            socket.setTimeToLive(static_cast<unsigned>(nTTL));
        }
        else if (destination.family() == Poco::Net::SocketAddress::IPv6)
            pPort->GetSocket().setOption(IPPROTO_IPV6, IPV6_UNICAST_HOPS, nTTL);
        else
            pPort->GetSocket().setOption(IPPROTO_IP, IP_TTL, nTTL);
        listPorts.push_back(spPort);
    }
    return listPorts;
}

uint32_t CUDPPortCreator::EnumeratePorts(std::vector<std::string>& vecNames)
{
    (void)vecNames;
    // UDP destinations cannot be listed, so vecNames stays as it was.
    return VL_E_NOT_SUPPORTED;
}

uint32_t SupportUDP()
{
    return CVLPortCreator::GetInstance().Register(kVLPortTypeUDP, &CUDPPortCreator::GetInstance());
}

} // namespace vlq
