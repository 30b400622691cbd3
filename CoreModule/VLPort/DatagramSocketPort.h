// CoreModule - core communication library
// CDatagramSocketPort: the port of type "UDP": single datagrams to one destination address.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/SocketAddress.h>

#include "VLPort/VLPort.h"

namespace vlq
{

// A read receives into a buffer of this many bytes; a longer datagram is cut.
constexpr size_t kVLDatagramReadSize = 1280;
// A read tests the time-out and the cancel flag this often.
constexpr int kVLDatagramPollMs = 50;

class CDatagramSocketPort : public IVLPort
{
public:
    // A port to strDestination ("host:port", an IPv6 host in square brackets; names are resolved).
    // A multicast destination gets a multicast socket; any other a datagram socket of the
    // destination's family, broadcast on exactly when bUnicast is false. Throws Poco's network
    // exceptions for a destination that cannot be parsed or resolved.
    CDatagramSocketPort(const std::string& strDestination, bool bUnicast, int nTimeoutMs);
    ~CDatagramSocketPort() override;

    uint32_t IsUnicast(bool& bUnicast) override;
    // 0x80004005 for an empty message or when the socket sent nothing; send errors throw.
    uint32_t Write(const std::string& strMessage, uint32_t& nWritten) override;
    // 0; 0x80000007 after the time-out; 0x80002006 once cancelled; 0x80002002 / 0x80002000 for a
    // failure of the wait. A unicast port drops datagrams whose sender is not the destination host.
    uint32_t Read(std::string& strMessage, std::string* pstrFrom = nullptr) override;
    void Cancel() override;
    bool IsCanceled() override;
    uint32_t SetTimeout(int nMilliseconds) override;
    uint32_t QueryFeature(int nQuestion, bool& bAnswer) override;

    // Binds the socket to a local address with a free port.
    void Bind(const Poco::Net::IPAddress& address);
    const Poco::Net::SocketAddress& GetDestination() const { return m_destination; }
    // The socket, for the options its creator sets.
    Poco::Net::DatagramSocket& GetSocket() { return *m_pSocket; }
    bool IsMulticast() const { return m_destination.host().isMulticast(); }

    CDatagramSocketPort(const CDatagramSocketPort&) = delete;
    CDatagramSocketPort& operator=(const CDatagramSocketPort&) = delete;

private:
    Poco::Net::SocketAddress m_destination;
    std::unique_ptr<Poco::Net::DatagramSocket> m_pSocket;
    std::atomic<int> m_nTimeoutMs;
    std::atomic<bool> m_bCanceled{false};
    bool m_bUnicast;
};

} // namespace vlq
