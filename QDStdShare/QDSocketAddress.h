// QDStdShare - base library
// QDSocketAddress: CQDSocketAddress, a network endpoint (host text, port, protocol) with a cached resolution.
//
// Host and port are always separate values; an IPv6 host is given without brackets. The address
// is resolved when first needed and the result is cached until a change releases it. Failures
// show as results (no resolution, raw length 0, "0.0.0.0", -1), not as exceptions.
#pragma once

#include <cstdint>
#include <list>

#include "QDString.h"

struct addrinfo;
struct sockaddr;

namespace Poco
{
namespace Net
{
class SocketAddress;
}
} // namespace Poco

// Transport protocols of CQDSocketAddress.
enum : int
{
    QD_SOCKADDR_PROTOCOL_UDP = 0,
    QD_SOCKADDR_PROTOCOL_TCP = 1,
    QD_SOCKADDR_PROTOCOL_IPX = 2
};

// Family kinds of CQDSocketAddress (0 given to Set means "derived from the protocol").
enum : int
{
    QD_SOCKADDR_FAMILY_DERIVE = 0,
    QD_SOCKADDR_FAMILY_IP = 1,
    QD_SOCKADDR_FAMILY_IPX = 2
};

// Kinds answered by CQDSocketAddress::GetAddressType.
enum : unsigned char
{
    QD_ADDRESS_TYPE_NONE = 0,
    QD_ADDRESS_TYPE_IPV4 = 1,
    QD_ADDRESS_TYPE_IPV6 = 2
};

// CQDSocketAddress: a copyable endpoint value. The raw-address and mask operations work on the
// four IPv4 address bytes of the first resolved entry; an address whose first entry is not IPv4
// (or that does not resolve) has no raw bytes. Copies never share a resolution.
// The order of the virtual operations is fixed.
class CQDSocketAddress
{
public:
    // Family kind 1, host "0.0.0.0", port 0, UDP, no resolution.
    CQDSocketAddress();
    // The default state, then operator=.
    CQDSocketAddress(const CQDSocketAddress& other);
    // A NULL host becomes "::" when ipv6Any is true, else "0.0.0.0"; then Set(0, protocol, host, port).
    CQDSocketAddress(int protocol, const char* host, int port, bool ipv6Any);

    virtual ~CQDSocketAddress();
    // Drops the cached resolution.
    virtual void ReleaseResolved();
    // Copies family kind, protocol, port and host, and takes a resolution of its own.
    virtual CQDSocketAddress& operator=(const CQDSocketAddress& other);
    // Set(0, protocol, host, port).
    virtual void Set(int protocol, const char* host, int port);
    // Family 0 is derived (2 for protocol 2, else 1); then SetFamily, SetProtocol, SetPort, SetHost.
    virtual void Set(int family, int protocol, const char* host, int port);
    virtual int GetFamily() const;
    virtual void SetFamily(int family);
    virtual int GetProtocol() const;
    virtual void SetProtocol(int protocol);
    virtual CQDString& GetHost();
    // The numeric host text of the cached entry (IPv4 or IPv6); empty when there is none. Never resolves.
    virtual CQDString GetNumericHost() const;
    // NULL empties the text; an empty text becomes "0.0.0.0" for family kind 1.
    virtual void SetHost(const char* host);
    virtual int GetPort() const;
    virtual void SetPort(int port);
    // The decimal number in the text; 0 for text that is not a number.
    virtual void SetPort(const char* text);
    // The first entry of the cached resolution, resolving first when there is none (hints NULL:
    // the defaults for the protocol). NULL when the lookup found nothing; a failed lookup is
    // not repeated until a change releases the resolution.
    virtual const addrinfo* Resolve(const addrinfo* hints);
    // Takes a copy of any socket-address record and reads host and port back from it.
    virtual void SetSockAddr(const sockaddr* record, int length);
    // The record of the resolved first entry, or an IPv4 record built from host and port.
    // NULL when the host is neither a numeric IPv4 text nor a name that resolves to IPv4.
    virtual const sockaddr* GetSockAddr();
    // Takes a 16-byte IPv4 record.
    virtual void SetSockAddr(const sockaddr* record);
    // The record length of the current entry; 16 when there is none.
    virtual int GetSockAddrLength() const;
    // Resolves, then GetRawAddressPtr.
    virtual const unsigned char* GetRawAddress();
    // Resolves, then 4 when there are IPv4 raw bytes, else 0.
    virtual int GetRawAddressLength();
    // SetHostFromRaw(bytes), then the resolution is released.
    virtual void SetRawAddress(const unsigned char* bytes);
    // Broadcast address under a mask: each raw byte ORed with the inverted mask byte; the host
    // text follows the changed bytes ("0.0.0.0" when this address has no raw bytes).
    virtual void OrNotMask(const char* mask);
    virtual void OrNotMask(const CQDSocketAddress& mask);
    // Network address under a mask: each raw byte ANDed with the mask byte.
    virtual void AndMask(const char* mask);
    virtual void AndMask(const CQDSocketAddress& mask);
    // Same protocol, same port and equal fresh lookups.
    virtual bool IsSameAddress(const CQDSocketAddress& other) const;
    // Two resolver entry chains equal entry by entry.
    virtual bool IsSameAddrInfo(const addrinfo* a, const addrinfo* b) const;
    // Negative, 0 or positive by the raw address bytes only (resolved on copies); an address
    // without raw bytes sorts first.
    virtual int Compare(const CQDSocketAddress& other) const;
    // Without resolving: the four IPv4 address bytes of the current entry, or NULL.
    virtual const unsigned char* GetRawAddressPtr() const;
    // Family kind 1; host "0.0.0.0" for NULL, else the four bytes in dotted form. The
    // resolution is kept.
    virtual void SetHostFromRaw(const unsigned char* bytes);
    // Takes a copy of the source's entry record, host and port.
    virtual void CopySockAddr(const CQDSocketAddress& source);

    bool operator==(const CQDSocketAddress& other) const { return Compare(other) == 0; }
    bool operator!=(const CQDSocketAddress& other) const { return Compare(other) != 0; }
    bool operator<(const CQDSocketAddress& other) const { return Compare(other) < 0; }
    bool operator<=(const CQDSocketAddress& other) const { return Compare(other) <= 0; }
    bool operator>(const CQDSocketAddress& other) const { return Compare(other) > 0; }
    bool operator>=(const CQDSocketAddress& other) const { return Compare(other) >= 0; }

    // The library form of the address: the resolved first entry, else the IPv4 record of
    // GetSockAddr, else the first entry of a lookup (an IPv6 host). EQDCommunicationException
    // ("QDStd", "QDSocketAddress", code 0, the host text) when the host gives no address.
    Poco::Net::SocketAddress ToSocketAddress();

    // The class-wide IP mode: always 0.
    static int GetIPMode();
    // Appends the IPv4 addresses of the local interfaces, in the system's order, without
    // 127.0.0.1 and without addresses already in the list; 0.0.0.0 when none was appended.
    // version and flag have no effect.
    static void GetLocalAddresses(std::list<CQDSocketAddress>& addresses, int version, int flag);
    // 0 and the netmask text of the local interface that has the address; -1 otherwise (mask
    // emptied, or unchanged when the interface list cannot be read).
    static int GetNetmask(const CQDString& address, CQDString& mask);
    // QD_ADDRESS_TYPE_IPV4 or _IPV6 by the family of the text's first resolved entry; _NONE
    // when it does not resolve.
    static unsigned char GetAddressType(const CQDString& text);
    // Whether the text is a dotted quad (parts 0 to 255, one to three digits).
    static bool IsIPv4Address(const char* text);
    // Whether the text is an IPv6 address (the IPv6address rule of RFC 3986).
    static bool IsIPv6Address(const char* text);
    // Each part of a dotted quad in plain decimal; "0.0.0.0" for NULL or other text.
    static CQDString NormalizeIPv4(const char* text);
    // The canonical (RFC 5952) form of an IPv6 text; "::" for NULL or other text.
    static CQDString NormalizeIPv6(const char* text);
    // The network address text of an IPv4 address and mask.
    static CQDString GetIPv4NetworkAddress(const char* address, const char* mask);
    // The network address of an IPv6 address and mask, in canonical form; "::" when either
    // text is not an IPv6 address.
    static CQDString GetIPv6NetworkAddress(const char* address, const char* mask);

private:
    // The current entry's IPv4 address bytes, writable (NULL when there are none).
    unsigned char* RawAddressBytes() const;
    // Replaces the resolution by an own entry holding a copy of the record.
    bool MakeOwnEntry(const sockaddr* record, int length);
    // Shared body of AndMask and OrNotMask.
    void ApplyMask(const CQDSocketAddress& mask, bool orNot);

    int32_t m_nFamily;
    CQDString m_strHost;
    int32_t m_nPort;
    int32_t m_nProtocol;
    bool m_bResolved;
    addrinfo* m_pAddrInfo;
    bool m_bOwnAddrInfo;
};

// Lists of addresses are standard lists of values.
using CQDSocketAddressList = std::list<CQDSocketAddress>;
