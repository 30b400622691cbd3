// Benchmarks - support
// BenchQDPCSocket: CBareQDPCSocket, a bare UDP socket that sends a QDPC request to a simulated
// device and waits for its reply: the peer of the benchmarks that measure the engine's requests.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

class CBareQDPCSocket
{
public:
    // The QDPC port of the device at the address.
    CBareQDPCSocket(const std::string& strAddress, int nPort) : m_nFd(socket(AF_INET, SOCK_DGRAM, 0))
    {
        m_Device.sin_family = AF_INET;
        m_Device.sin_port = htons(static_cast<uint16_t>(nPort));
        inet_pton(AF_INET, strAddress.c_str(), &m_Device.sin_addr);
    }
    ~CBareQDPCSocket() { close(m_nFd); }
    CBareQDPCSocket(const CBareQDPCSocket&) = delete;
    CBareQDPCSocket& operator=(const CBareQDPCSocket&) = delete;

    // Sends the request and waits up to a second for a reply longer than the 14-byte header.
    bool Exchange(const std::string& strRequest)
    {
        sendto(m_nFd, strRequest.data(), strRequest.size(), 0, reinterpret_cast<const sockaddr*>(&m_Device),
               sizeof m_Device);
        pollfd entry{m_nFd, POLLIN, 0};
        return poll(&entry, 1, 1000) == 1 && recv(m_nFd, m_aReply, sizeof m_aReply, 0) > 14;
    }

private:
    int m_nFd;
    sockaddr_in m_Device{};
    char m_aReply[600];
};
