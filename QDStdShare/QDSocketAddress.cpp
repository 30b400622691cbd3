// QDStdShare - base library
// QDSocketAddress: CQDSocketAddress, a network endpoint (host text, port, protocol) with a cached resolution.
#include "QDSocketAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include <Poco/Exception.h>
#include <Poco/Net/SocketAddress.h>

#include "QDBoostWrapper.h"
#include "QDException.h"

// Closes a block opened with QD_WRAP_BEGIN, passing the same module and file names in every method
// that uses it.
#define QD_SOCKADDR_WRAP_END QD_WRAP_END("QDStd", "QDSocketAddress")

namespace
{

constexpr const char* kAnyIPv4 = "0.0.0.0";
constexpr const char* kAnyIPv6 = "::";
constexpr const char* kLoopbackIPv4 = "127.0.0.1";
constexpr int kIPv4RawLength = 4;
// The length of an IPv4 socket-address record.
constexpr int kIPv4RecordLength = static_cast<int>(sizeof(sockaddr_in));
// Buffer sizes for numeric host and service texts, and for interface address texts.
constexpr size_t kNameInfoBufferSize = 1025;
constexpr size_t kInterfaceTextBufferSize = 256;

// An entry that the address builds itself: one resolver entry with its own record storage.
struct QDOwnAddrInfo
{
    // Must stay the first member: m_pAddrInfo holds the address of info, and ReleaseResolved casts
    // that pointer back to the whole QDOwnAddrInfo to delete it.
    addrinfo info;
    // info.ai_addr points in here, so a plain struct copy would keep pointing at the storage of
    // the original. MakeOwnEntry builds a new entry instead.
    sockaddr_storage storage;
};

bool IsIPProtocol(int protocol) { return protocol == QD_SOCKADDR_PROTOCOL_UDP || protocol == QD_SOCKADDR_PROTOCOL_TCP; }

// Any protocol other than TCP gets datagram hints. AI_PASSIVE matters together with LookUp's NULL
// node: an empty host then resolves to the wildcard address instead of loopback.
void DefaultHints(int protocol, addrinfo& hints)
{
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_flags = AI_PASSIVE;
    hints.ai_family = AF_UNSPEC;
    if (protocol == QD_SOCKADDR_PROTOCOL_TCP)
    {
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_protocol = IPPROTO_TCP;
    }
    else
    {
        hints.ai_socktype = SOCK_DGRAM;
        hints.ai_protocol = IPPROTO_UDP;
    }
}

// A fresh resolver chain for host and port (NULL when the lookup fails); the caller frees it.
addrinfo* LookUp(const CQDString& host, int port, const addrinfo& hints)
{
    CQDString service;
    // The port goes in as a service text, so the resolver writes it into every record of the chain
    // in network byte order.
    service.SetLong(port);
    const char* node = host.GetLength() > 0 ? host.GetBuffer() : nullptr;
    addrinfo* result = nullptr;
    if (getaddrinfo(node, service.GetBuffer(), &hints, &result) != 0)
        return nullptr;
    return result;
}

struct AddrInfoDeleter
{
    void operator()(addrinfo* p) const
    {
        if (p != nullptr)
            freeaddrinfo(p);
    }
};
using TAddrInfoHolder = std::unique_ptr<addrinfo, AddrInfoDeleter>;

struct IfAddrsDeleter
{
    void operator()(ifaddrs* p) const
    {
        if (p != nullptr)
            freeifaddrs(p);
    }
};
using TIfAddrsHolder = std::unique_ptr<ifaddrs, IfAddrsDeleter>;

// The first IPv4 address of a host name, from the system resolver.
bool LookUpIPv4(const char* host, in_addr& address)
{
    // No socket type is given, so the resolver may list the same address once per type; that is
    // harmless because the first match ends the search.
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* result = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &result) != 0)
        return false;
    TAddrInfoHolder holder(result);
    for (const addrinfo* p = result; p != nullptr; p = p->ai_next)
    {
        if (p->ai_family == AF_INET && p->ai_addr != nullptr && p->ai_addrlen >= sizeof(sockaddr_in))
        {
            address = reinterpret_cast<const sockaddr_in*>(p->ai_addr)->sin_addr;
            return true;
        }
    }
    return false;
}

// The dotted-quad pattern: four parts 0 to 255 of one to three digits, leading zeros allowed.
const std::string& IPv4Pattern()
{
    static const std::string pattern = [] {
        // The last alternative covers 0 to 199 with optional leading digits, so "7", "07" and
        // "007" all match, while 256 matches none of the three.
        const std::string part = "(?:25[0-5]|2[0-4][0-9]|[01]?[0-9]?[0-9])";
        return "(?:" + part + "\\.){3}" + part;
    }();
    return pattern;
}

// The IPv6address rule of RFC 3986.
const std::string& IPv6Pattern()
{
    // Built on the first call and kept for the life of the process; initialization of a local
    // static is thread-safe.
    static const std::string pattern = [] {
        const std::string h16 = "[0-9A-Fa-f]{1,4}";
        const std::string decOctet = "(?:25[0-5]|2[0-4][0-9]|1[0-9]{2}|[1-9]?[0-9])";
        const std::string ipv4 = "(?:" + decOctet + "\\.){3}" + decOctet;
        const std::string ls32 = "(?:" + h16 + ":" + h16 + "|" + ipv4 + ")";
        // An optional run of one to n + 1 groups before the "::". For n = 1 it matches nothing,
        // "a" or "a:b".
        auto upTo = [&h16](int n) { return "(?:(?:" + h16 + ":){0," + std::to_string(n) + "}" + h16 + ")?"; };
        // One form for each position of the "::". The more groups are allowed before it, the fewer
        // are required after it, so the total stays within eight groups; the first form has no
        // "::" and needs all eight.
        const std::string forms[] = {
            "(?:" + h16 + ":){6}" + ls32,
            "::(?:" + h16 + ":){5}" + ls32,
            "(?:" + h16 + ")?::(?:" + h16 + ":){4}" + ls32,
            upTo(1) + "::(?:" + h16 + ":){3}" + ls32,
            upTo(2) + "::(?:" + h16 + ":){2}" + ls32,
            upTo(3) + "::" + h16 + ":" + ls32,
            upTo(4) + "::" + ls32,
            upTo(5) + "::" + h16,
            upTo(6) + "::",
        };
        std::string all;
        for (const std::string& form : forms)
        {
            if (!all.empty())
                all += "|";
            all += "(?:" + form + ")";
        }
        return all;
    }();
    return pattern;
}

// Writes 16 network-order bytes in the compressed form of inet_ntop, for example "2001:db8::1".
CQDString IPv6Text(const unsigned char* bytes)
{
    char text[INET6_ADDRSTRLEN];
    if (inet_ntop(AF_INET6, bytes, text, sizeof(text)) == nullptr)
        return CQDString(kAnyIPv6);
    return CQDString(text);
}

} // namespace

CQDSocketAddress::CQDSocketAddress()
    : m_nFamily(QD_SOCKADDR_FAMILY_IP), m_strHost(kAnyIPv4), m_nPort(0), m_nProtocol(QD_SOCKADDR_PROTOCOL_UDP),
      m_bResolved(false), m_pAddrInfo(nullptr), m_bOwnAddrInfo(false)
{
}

// Delegating first gives operator= a NULL entry to release; without it ReleaseResolved would read
// uninitialized fields.
CQDSocketAddress::CQDSocketAddress(const CQDSocketAddress& other) : CQDSocketAddress() { *this = other; }

// The NULL host is replaced here because SetHost would turn it into the IPv4 wildcard, even when
// ipv6Any asks for "::".
CQDSocketAddress::CQDSocketAddress(int protocol, const char* host, int port, bool ipv6Any) : CQDSocketAddress()
{
    if (host == nullptr)
        host = ipv6Any ? kAnyIPv6 : kAnyIPv4;
    Set(QD_SOCKADDR_FAMILY_DERIVE, protocol, host, port);
}

CQDSocketAddress::~CQDSocketAddress() { ReleaseResolved(); }

// Drops the cached entry and clears all three cache fields, so repeated calls do no harm. Every
// pointer handed out by Resolve, GetSockAddr or GetRawAddress into that entry is dead afterwards.
void CQDSocketAddress::ReleaseResolved()
{
    if (m_pAddrInfo != nullptr)
    {
        // The two kinds of entry come from different allocators: own entries from new, chains from
        // getaddrinfo. Mixing up the release calls would corrupt the heap.
        if (m_bOwnAddrInfo)
            delete reinterpret_cast<QDOwnAddrInfo*>(m_pAddrInfo);
        else
            freeaddrinfo(m_pAddrInfo);
    }
    m_pAddrInfo = nullptr;
    m_bOwnAddrInfo = false;
    m_bResolved = false;
}

CQDSocketAddress& CQDSocketAddress::operator=(const CQDSocketAddress& other)
{
    QD_WRAP_BEGIN
        if (this == &other)
            return *this;
        m_nFamily = other.m_nFamily;
        m_nProtocol = other.m_nProtocol;
        m_nPort = other.m_nPort;
        m_strHost = other.m_strHost;
        // The old entry must go before the branches below, since Resolve would otherwise return it
        // as an already cached result for the new host.
        ReleaseResolved();
        // Entries are not shared between objects. An own entry is copied byte for byte; a resolver
        // chain is looked up again with the other's first entry as hints, so copying a resolved
        // host name can call the resolver. An unresolved source leaves this object unresolved too.
        if (other.m_bOwnAddrInfo)
            CopySockAddr(other);
        else if (other.m_bResolved)
            Resolve(other.m_pAddrInfo);
        return *this;
    QD_SOCKADDR_WRAP_END
}

void CQDSocketAddress::Set(int protocol, const char* host, int port) { Set(QD_SOCKADDR_FAMILY_DERIVE, protocol, host, port); }

// The family is set before the host because SetHost consults m_nFamily when it decides whether an
// empty host becomes 0.0.0.0. Each setter also drops the cached resolution.
void CQDSocketAddress::Set(int family, int protocol, const char* host, int port)
{
    QD_WRAP_BEGIN
        if (family == QD_SOCKADDR_FAMILY_DERIVE)
            family = protocol == QD_SOCKADDR_PROTOCOL_IPX ? QD_SOCKADDR_FAMILY_IPX : QD_SOCKADDR_FAMILY_IP;
        SetFamily(family);
        SetProtocol(protocol);
        SetPort(port);
        SetHost(host);
    QD_SOCKADDR_WRAP_END
}

int CQDSocketAddress::GetFamily() const { return m_nFamily; }

void CQDSocketAddress::SetFamily(int family)
{
    ReleaseResolved();
    m_nFamily = family;
}

int CQDSocketAddress::GetProtocol() const { return m_nProtocol; }

void CQDSocketAddress::SetProtocol(int protocol)
{
    ReleaseResolved();
    m_nProtocol = protocol;
}

// A write through this reference leaves the cached resolution in place; SetHost is the way to
// change the host and drop it.
CQDString& CQDSocketAddress::GetHost() { return m_strHost; }

// Formats the first cached entry and does no lookup itself, so the result is empty until something
// has produced an entry.
CQDString CQDSocketAddress::GetNumericHost() const
{
    if (m_pAddrInfo == nullptr || m_pAddrInfo->ai_addr == nullptr)
        return CQDString();
    const int family = m_pAddrInfo->ai_addr->sa_family;
    if (family != AF_INET && family != AF_INET6)
        return CQDString();
    char host[kNameInfoBufferSize];
    char service[kNameInfoBufferSize];
    if (getnameinfo(m_pAddrInfo->ai_addr, m_pAddrInfo->ai_addrlen, host, sizeof(host), service, sizeof(service),
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return CQDString();
    return CQDString(host);
}

void CQDSocketAddress::SetHost(const char* host)
{
    ReleaseResolved();
    m_strHost = host != nullptr ? host : "";
    if (m_strHost.GetLength() == 0 && m_nFamily == QD_SOCKADDR_FAMILY_IP)
        m_strHost = kAnyIPv4;
}

int CQDSocketAddress::GetPort() const { return m_nPort; }

void CQDSocketAddress::SetPort(int port)
{
    ReleaseResolved();
    m_nPort = port;
}

void CQDSocketAddress::SetPort(const char* text)
{
    QD_WRAP_BEGIN
        SetPort(CQDString(text != nullptr ? text : "").ToInt(0));
    QD_SOCKADDR_WRAP_END
}

// Returns the cached chain, or looks up the host once and caches the outcome, including a failure
// as NULL. Hints therefore count only when nothing is resolved yet. The chain belongs to this
// object; callers must not free it or keep it past the next setter call.
const addrinfo* CQDSocketAddress::Resolve(const addrinfo* hints)
{
    QD_WRAP_BEGIN
        if (m_bResolved)
            return m_pAddrInfo;
        // An own entry that is not marked resolved, such as an IPv6 record from SetSockAddr, is
        // discarded here and the host text is looked up instead.
        if (m_bOwnAddrInfo)
            ReleaseResolved();
        if (m_nProtocol == QD_SOCKADDR_PROTOCOL_IPX)
        {
            m_bResolved = true;
            return nullptr;
        }
        addrinfo h;
        DefaultHints(m_nProtocol, h);
        if (hints != nullptr)
        {
            // Only these four fields are taken over, because getaddrinfo requires the remaining
            // fields of its hints to be zero or NULL. That lets operator= pass a whole result
            // entry as hints.
            h.ai_flags = hints->ai_flags;
            h.ai_family = hints->ai_family;
            h.ai_socktype = hints->ai_socktype;
            h.ai_protocol = hints->ai_protocol;
        }
        m_pAddrInfo = LookUp(m_strHost, m_nPort, h);
        m_bOwnAddrInfo = false;
        m_bResolved = true;
        return m_pAddrInfo;
    QD_SOCKADDR_WRAP_END
}

// Replaces the cache with a private copy of record. The record must not lie in this object's
// current entry, which is freed first, and length must not exceed sockaddr_storage. False means
// that memory ran out and the cache is empty. m_bResolved stays false; the caller decides whether
// the entry may serve as the resolution.
bool CQDSocketAddress::MakeOwnEntry(const sockaddr* record, int length)
{
    ReleaseResolved();
    QDOwnAddrInfo* own = new (std::nothrow) QDOwnAddrInfo;
    if (own == nullptr)
        return false;
    // Zeroing also sets ai_next and ai_canonname to NULL, so the entry reads as a chain of exactly
    // one.
    std::memset(own, 0, sizeof(*own));
    std::memcpy(&own->storage, record, static_cast<size_t>(length));
    own->info.ai_family = record->sa_family;
    own->info.ai_addr = reinterpret_cast<sockaddr*>(&own->storage);
    own->info.ai_addrlen = static_cast<socklen_t>(length);
    m_pAddrInfo = &own->info;
    m_bOwnAddrInfo = true;
    return true;
}

void CQDSocketAddress::SetSockAddr(const sockaddr* record, int length)
{
    QD_WRAP_BEGIN
        if (record == nullptr)
            return;
        // The lower bound makes sure that sa_family can be read; the upper bound keeps the copy
        // inside the storage of the own entry.
        if (length < static_cast<int>(sizeof(sa_family_t)) || length > static_cast<int>(sizeof(sockaddr_storage)))
            QD_THROW(EQDInvalidParamException, "QDStd", "QDSocketAddress");
        if (!MakeOwnEntry(record, length))
            return;
        const int family = record->sa_family;
        if ((family == AF_INET || family == AF_INET6) && IsIPProtocol(m_nProtocol))
        {
            char host[kNameInfoBufferSize];
            char service[kNameInfoBufferSize];
            if (getnameinfo(m_pAddrInfo->ai_addr, m_pAddrInfo->ai_addrlen, host, sizeof(host), service,
                            sizeof(service), NI_NUMERICHOST | NI_NUMERICSERV) != 0)
            {
                // Without a numeric text the host and port would not match the new record, so the
                // record is dropped and the previous texts stay.
                ReleaseResolved();
                return;
            }
            m_nPort = CQDString(service).ToInt(0);
            m_strHost = host;
            if (m_strHost.GetLength() == 0 && m_nFamily == QD_SOCKADDR_FAMILY_IP)
                m_strHost = kAnyIPv4;
        }
        // An IPv6 record is kept but not marked resolved, so GetNumericHost and CopySockAddr can
        // read it, while Resolve replaces it by a lookup of the host text.
        if (family == AF_INET || family == AF_IPX)
            m_bResolved = true;
    QD_SOCKADDR_WRAP_END
}

// Returns the cached record if there is one, of whatever family it is; otherwise builds an IPv4
// record from host and port. NULL means no IPv4 address was found, and the object is then left
// unresolved, which ToSocketAddress relies on for its IPv6 attempt. The pointer stays valid until
// the cache is released.
const sockaddr* CQDSocketAddress::GetSockAddr()
{
    QD_WRAP_BEGIN
        if (m_bResolved && m_pAddrInfo != nullptr && m_pAddrInfo->ai_addr != nullptr)
            return m_pAddrInfo->ai_addr;
        // Also clears a cached failure, so a host that did not resolve earlier is tried again
        // here.
        ReleaseResolved();

        // For IPX the record stays all zero, with no host or port in it.
        sockaddr_in record;
        std::memset(&record, 0, sizeof(record));
        if (m_nProtocol != QD_SOCKADDR_PROTOCOL_IPX)
        {
            record.sin_family = AF_INET;
            // Only the low 16 bits of the port survive: 70000 becomes 4464.
            record.sin_port = htons(static_cast<uint16_t>(m_nPort));
            // A dotted quad is converted directly; only other texts go to the system resolver,
            // which may block on a name server.
            if (m_strHost.GetLength() == 0)
                record.sin_addr.s_addr = htonl(INADDR_ANY);
            else if (inet_pton(AF_INET, m_strHost.GetBuffer(), &record.sin_addr) != 1 &&
                     !LookUpIPv4(m_strHost.GetBuffer(), record.sin_addr))
                return nullptr; // no address: never fall back to the broadcast address
        }
        if (!MakeOwnEntry(reinterpret_cast<const sockaddr*>(&record), kIPv4RecordLength))
            return nullptr;
        m_bResolved = true;
        return m_pAddrInfo->ai_addr;
    QD_SOCKADDR_WRAP_END
}

// Reads the full size of a sockaddr_in whatever the family, so the caller must supply at least
// that many bytes. Unlike the overload with a length, NULL drops the cached resolution here.
void CQDSocketAddress::SetSockAddr(const sockaddr* record)
{
    QD_WRAP_BEGIN
        ReleaseResolved();
        if (record == nullptr)
            return;
        if (!MakeOwnEntry(record, kIPv4RecordLength))
            return;
        // For other families the bytes are kept as an unresolved entry, and host and port keep
        // their old values.
        if (record->sa_family != AF_INET)
            return;
        if (IsIPProtocol(m_nProtocol))
            m_nPort = ntohs(reinterpret_cast<const sockaddr_in*>(m_pAddrInfo->ai_addr)->sin_port);
        // The bytes passed lie inside the new entry, so this step must not release it. For a
        // protocol other than UDP or TCP the pointer is NULL and the host becomes 0.0.0.0.
        SetHostFromRaw(GetRawAddressPtr());
        m_bResolved = true;
    QD_SOCKADDR_WRAP_END
}

// Without an entry this is the size of the record that GetSockAddr would build. Ask after
// GetSockAddr, since a cached IPv6 record is longer.
int CQDSocketAddress::GetSockAddrLength() const
{
    if (m_pAddrInfo == nullptr)
        return kIPv4RecordLength;
    return static_cast<int>(m_pAddrInfo->ai_addrlen);
}

// Resolves if needed and points at the four IPv4 bytes inside the first cached entry. The result
// is NULL for IPX, after a failed lookup, or when the first entry is not IPv4.
const unsigned char* CQDSocketAddress::GetRawAddress()
{
    QD_WRAP_BEGIN
        Resolve(nullptr);
        return GetRawAddressPtr();
    QD_SOCKADDR_WRAP_END
}

int CQDSocketAddress::GetRawAddressLength()
{
    QD_WRAP_BEGIN
        Resolve(nullptr);
        return RawAddressBytes() != nullptr ? kIPv4RawLength : 0;
    QD_SOCKADDR_WRAP_END
}

// The text is made before the cache is released because bytes may be a pointer from GetRawAddress
// into that same cache.
void CQDSocketAddress::SetRawAddress(const unsigned char* bytes)
{
    QD_WRAP_BEGIN
        SetHostFromRaw(bytes);
        ReleaseResolved();
    QD_SOCKADDR_WRAP_END
}

// Does no lookup. The pointer is writable although the method is const, since the entry lies
// outside the object; ApplyMask uses it to change the cached record in place.
unsigned char* CQDSocketAddress::RawAddressBytes() const
{
    if (!IsIPProtocol(m_nProtocol) || m_pAddrInfo == nullptr || m_pAddrInfo->ai_addr == nullptr)
        return nullptr;
    if (m_pAddrInfo->ai_addr->sa_family != AF_INET || m_pAddrInfo->ai_addrlen < sizeof(sockaddr_in))
        return nullptr;
    return reinterpret_cast<unsigned char*>(&reinterpret_cast<sockaddr_in*>(m_pAddrInfo->ai_addr)->sin_addr);
}

const unsigned char* CQDSocketAddress::GetRawAddressPtr() const { return RawAddressBytes(); }

void CQDSocketAddress::ApplyMask(const CQDSocketAddress& mask, bool orNot)
{
    // Reading raw bytes resolves and so modifies an address, hence the copy of the const mask. It
    // also keeps the mask bytes stable when an address is masked with itself.
    CQDSocketAddress maskCopy(mask);
    const int maskLength = maskCopy.GetRawAddressLength();
    const int ownLength = GetRawAddressLength();
    // If either side has no IPv4 bytes, n is 0 and the loop does not touch p, which may be NULL;
    // SetHostFromRaw then turns a NULL p into 0.0.0.0.
    const int n = maskLength < ownLength ? maskLength : ownLength;
    const unsigned char* q = maskCopy.GetRawAddress();
    unsigned char* p = RawAddressBytes();
    // The operator ~ works on int, so the cast keeps only the low byte: a mask byte of 0 gives ~0
    // = -1, stored as 255.
    for (int i = 0; i < n; ++i)
        p[i] = orNot ? static_cast<unsigned char>(p[i] | ~q[i]) : static_cast<unsigned char>(p[i] & q[i]);
    SetHostFromRaw(p);
}

void CQDSocketAddress::OrNotMask(const char* mask)
{
    QD_WRAP_BEGIN
        CQDSocketAddress maskAddress;
        maskAddress.SetHost(mask);
        ApplyMask(maskAddress, true);
    QD_SOCKADDR_WRAP_END
}

void CQDSocketAddress::OrNotMask(const CQDSocketAddress& mask)
{
    QD_WRAP_BEGIN
        ApplyMask(mask, true);
    QD_SOCKADDR_WRAP_END
}

void CQDSocketAddress::AndMask(const char* mask)
{
    QD_WRAP_BEGIN
        CQDSocketAddress maskAddress;
        maskAddress.SetHost(mask);
        ApplyMask(maskAddress, false);
    QD_SOCKADDR_WRAP_END
}

void CQDSocketAddress::AndMask(const CQDSocketAddress& mask)
{
    QD_WRAP_BEGIN
        ApplyMask(mask, false);
    QD_SOCKADDR_WRAP_END
}

// Compares fresh lookups of both host texts and leaves both caches alone, so a call may reach the
// name server twice. Protocol and port are compared first to avoid that cost. A failed lookup on
// either side means not the same, and so does IPX, even for an address compared with itself.
bool CQDSocketAddress::IsSameAddress(const CQDSocketAddress& other) const
{
    QD_WRAP_BEGIN
        if (m_nProtocol != other.m_nProtocol || m_nPort != other.m_nPort)
            return false;
        if (m_nProtocol == QD_SOCKADDR_PROTOCOL_IPX)
            return false;
        addrinfo hints;
        DefaultHints(other.m_nProtocol, hints);
        TAddrInfoHolder otherChain(LookUp(other.m_strHost, other.m_nPort, hints));
        DefaultHints(m_nProtocol, hints);
        TAddrInfoHolder ownChain(LookUp(m_strHost, m_nPort, hints));
        if (otherChain == nullptr || ownChain == nullptr)
            return false;
        return IsSameAddrInfo(otherChain.get(), ownChain.get());
    QD_SOCKADDR_WRAP_END
}

// Walks both chains in step: they must have equal entries in the same order and end together. Two
// NULL chains count as different.
bool CQDSocketAddress::IsSameAddrInfo(const addrinfo* a, const addrinfo* b) const
{
    if (a == nullptr || b == nullptr)
        return false;
    for (;;)
    {
        if (a->ai_flags != b->ai_flags || a->ai_family != b->ai_family || a->ai_socktype != b->ai_socktype ||
            a->ai_protocol != b->ai_protocol || a->ai_addrlen != b->ai_addrlen)
            return false;
        if ((a->ai_addr == nullptr) != (b->ai_addr == nullptr))
            return false;
        if (a->ai_addr != nullptr && std::memcmp(a->ai_addr, b->ai_addr, a->ai_addrlen) != 0)
            return false;
        if ((a->ai_canonname == nullptr) != (b->ai_canonname == nullptr))
            return false;
        if (a->ai_canonname != nullptr && std::strcmp(a->ai_canonname, b->ai_canonname) != 0)
            return false;
        a = a->ai_next;
        b = b->ai_next;
        if (a == nullptr || b == nullptr)
            return a == nullptr && b == nullptr;
    }
}

int CQDSocketAddress::Compare(const CQDSocketAddress& other) const
{
    QD_WRAP_BEGIN
        CQDSocketAddress own(*this);
        CQDSocketAddress theirs(other);
        const int ownLength = own.GetRawAddressLength();
        const int otherLength = theirs.GetRawAddressLength();
        if (ownLength != otherLength)
            return ownLength - otherLength;
        if (ownLength == 0)
            return 0;
        return std::memcmp(own.GetRawAddress(), theirs.GetRawAddress(), static_cast<size_t>(ownLength));
    QD_SOCKADDR_WRAP_END
}

// Writes m_strHost directly instead of calling SetHost, which would release the entry that bytes
// often points into. The cache is left to the caller.
void CQDSocketAddress::SetHostFromRaw(const unsigned char* bytes)
{
    QD_WRAP_BEGIN
        m_nFamily = QD_SOCKADDR_FAMILY_IP;
        if (bytes == nullptr)
        {
            m_strHost = kAnyIPv4;
            return;
        }
        char text[INET_ADDRSTRLEN];
        std::snprintf(text, sizeof(text), "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
        m_strHost = text;
    QD_SOCKADDR_WRAP_END
}

// Copies only the first record of the source; further entries of a resolver chain are not taken
// over. As in SetSockAddr, an IPv6 record is left unresolved.
void CQDSocketAddress::CopySockAddr(const CQDSocketAddress& source)
{
    QD_WRAP_BEGIN
        if (this == &source)
            return;
        ReleaseResolved();
        if (source.m_pAddrInfo == nullptr || source.m_pAddrInfo->ai_addr == nullptr)
            return;
        if (!MakeOwnEntry(source.m_pAddrInfo->ai_addr, static_cast<int>(source.m_pAddrInfo->ai_addrlen)))
            return;
        const int family = source.m_pAddrInfo->ai_addr->sa_family;
        if ((family == AF_INET || family == AF_INET6) && IsIPProtocol(source.m_nProtocol))
        {
            m_nPort = source.m_nPort;
            m_strHost = source.m_strHost;
        }
        if (family == AF_INET || family == AF_IPX)
            m_bResolved = true;
    QD_SOCKADDR_WRAP_END
}

// Tries the cached record, then an IPv4 record, then whatever family the resolver returns, so a
// name with both families gives IPv4 when nothing is cached. Library exceptions and a missing
// address end in the same EQDCommunicationException, with code 0 and the host as text.
Poco::Net::SocketAddress CQDSocketAddress::ToSocketAddress()
{
    try
    {
        if (m_bResolved && m_pAddrInfo != nullptr && m_pAddrInfo->ai_addr != nullptr)
            return Poco::Net::SocketAddress(m_pAddrInfo->ai_addr, m_pAddrInfo->ai_addrlen);
        // No usable cached entry exists at this point, so a record returned here was just built as
        // IPv4 and has the fixed length used below.
        const sockaddr* record = GetSockAddr();
        if (record != nullptr)
            return Poco::Net::SocketAddress(record, kIPv4RecordLength);
        // Not an IPv4 host: an IPv6 text or a name with only IPv6 addresses.
        const addrinfo* entry = Resolve(nullptr);
        if (entry != nullptr && entry->ai_addr != nullptr)
            return Poco::Net::SocketAddress(entry->ai_addr, entry->ai_addrlen);
    }
    catch (const Poco::Exception&)
    {
    }
    QD_THROW_ARGS(EQDCommunicationException, "QDStd", "QDSocketAddress", 0, m_strHost.GetBuffer());
}

int CQDSocketAddress::GetIPMode() { return 0; }

void CQDSocketAddress::GetLocalAddresses(std::list<CQDSocketAddress>& addresses, int version, int flag)
{
    QD_WRAP_BEGIN
        bool appended = false;
        ifaddrs* list = nullptr;
        if (getifaddrs(&list) == 0)
        {
            TIfAddrsHolder holder(list);
            for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next)
            {
                // Interfaces without an address report a NULL ifa_addr, which must be checked
                // before the family is read.
                if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET)
                    continue;
                const auto* record = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
                CQDSocketAddress candidate;
                candidate.SetRawAddress(reinterpret_cast<const unsigned char*>(&record->sin_addr));
                bool known = false;
                for (const CQDSocketAddress& present : addresses)
                {
                    // Candidates have port 0 and protocol UDP, so a listed address with another
                    // port or protocol does not count as known.
                    if (present.IsSameAddress(candidate))
                    {
                        known = true;
                        break;
                    }
                }
                if (known || candidate.m_strHost.Compare(kLoopbackIPv4) == 0)
                    continue;
                addresses.push_back(candidate);
                appended = true;
            }
        }
        if (!appended)
        {
            const unsigned char any[kIPv4RawLength] = {0, 0, 0, 0};
            CQDSocketAddress anyAddress;
            anyAddress.SetRawAddress(any);
            addresses.push_back(anyAddress);
        }
    QD_SOCKADDR_WRAP_END
}

// Returns 0 with the mask of the interface that has this address, or -1. When no interface
// matches, mask becomes empty; when the interface list cannot be read, mask is left unchanged.
int CQDSocketAddress::GetNetmask(const CQDString& address, CQDString& mask)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return -1;
    TIfAddrsHolder holder(list);
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next)
    {
        if (entry->ifa_addr == nullptr || entry->ifa_netmask == nullptr)
            continue;
        const int family = entry->ifa_addr->sa_family;
        const void* addressBytes = nullptr;
        const void* maskBytes = nullptr;
        if (family == AF_INET)
        {
            addressBytes = &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
            maskBytes = &reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask)->sin_addr;
        }
        else if (family == AF_INET6)
        {
            addressBytes = &reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr;
            maskBytes = &reinterpret_cast<const sockaddr_in6*>(entry->ifa_netmask)->sin6_addr;
        }
        else
        {
            continue;
        }
        char text[kInterfaceTextBufferSize];
        // The comparison is by text, so an IPv6 address must be in the form inet_ntop writes:
        // "::1" is found, "0:0:0:0:0:0:0:1" is not. NormalizeIPv6 produces that form.
        if (inet_ntop(family, addressBytes, text, sizeof(text)) == nullptr || address.Compare(text) != 0)
            continue;
        if (inet_ntop(family, maskBytes, text, sizeof(text)) == nullptr)
            continue;
        mask = text;
        return 0;
    }
    mask = "";
    return -1;
}

// Classifies by the first resolver entry, so a host name is accepted and may cause a lookup. An
// empty text counts as IPv4, because SetHost turns it into 0.0.0.0.
unsigned char CQDSocketAddress::GetAddressType(const CQDString& text)
{
    CQDSocketAddress address;
    address.SetHost(text.GetBuffer());
    const addrinfo* entry = address.Resolve(nullptr);
    if (entry == nullptr)
        return QD_ADDRESS_TYPE_NONE;
    if (entry->ai_family == AF_INET)
        return QD_ADDRESS_TYPE_IPV4;
    if (entry->ai_family == AF_INET6)
        return QD_ADDRESS_TYPE_IPV6;
    return QD_ADDRESS_TYPE_NONE;
}

bool CQDSocketAddress::IsIPv4Address(const char* text)
{
    return text != nullptr && CQDBoostWrapper::RegexMatch(IPv4Pattern().c_str(), text);
}

bool CQDSocketAddress::IsIPv6Address(const char* text)
{
    return text != nullptr && CQDBoostWrapper::RegexMatch(IPv6Pattern().c_str(), text);
}

CQDString CQDSocketAddress::NormalizeIPv4(const char* text)
{
    if (!IsIPv4Address(text))
        return CQDString(kAnyIPv4);
    CQDString result;
    const char* p = text;
    for (int i = 0; i < kIPv4RawLength; ++i)
    {
        CQDString part;
        // atoi stops at the dot and reads decimal, so "010" is 10 and not octal 8.
        part.SetLong(std::atoi(p));
        result += part;
        if (i < kIPv4RawLength - 1)
        {
            result += ".";
            // The pattern check at the top guarantees the dot; without it strchr could return
            // NULL.
            p = std::strchr(p, '.') + 1;
        }
    }
    return result;
}

// Gives one spelling per address, for example "2001:0DB8:0:0:0:0:0:1" becomes "2001:db8::1".
// Invalid text gives "::", which callers cannot tell from a valid "::".
CQDString CQDSocketAddress::NormalizeIPv6(const char* text)
{
    unsigned char bytes[sizeof(in6_addr)];
    if (!IsIPv6Address(text) || inet_pton(AF_INET6, text, bytes) != 1)
        return CQDString(kAnyIPv6);
    return IPv6Text(bytes);
}

CQDString CQDSocketAddress::GetIPv4NetworkAddress(const char* address, const char* mask)
{
    CQDSocketAddress network;
    network.SetHost(NormalizeIPv4(address).GetBuffer());
    CQDSocketAddress maskAddress;
    maskAddress.SetHost(NormalizeIPv4(mask).GetBuffer());
    network.AndMask(maskAddress);
    return network.GetHost();
}

// Works on the 16 bytes directly, since ApplyMask handles IPv4 bytes only. 2001:db8:1:2::5 with
// mask ffff:ffff:ffff:: gives 2001:db8:1::, and an invalid address or mask gives "::".
CQDString CQDSocketAddress::GetIPv6NetworkAddress(const char* address, const char* mask)
{
    unsigned char bytes[sizeof(in6_addr)];
    unsigned char maskBytes[sizeof(in6_addr)];
    if (!IsIPv6Address(address) || !IsIPv6Address(mask) || inet_pton(AF_INET6, address, bytes) != 1 ||
        inet_pton(AF_INET6, mask, maskBytes) != 1)
        return CQDString(kAnyIPv6);
    for (size_t i = 0; i < sizeof(bytes); ++i)
        bytes[i] &= maskBytes[i];
    return IPv6Text(bytes);
}
