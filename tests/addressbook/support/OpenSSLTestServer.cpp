// Test helpers of the address book: "openssl s_server -www" on 127.0.0.1 with a given certificate.
#include "OpenSSLTestServer.h"

namespace
{
const char kOpenSSL[] = "/usr/bin/openssl";
const char kLoopback[] = "127.0.0.1";
const int kStartAttempts = 3;
} // namespace

COpenSSLTestServer::COpenSSLTestServer(const std::string& certFile, const std::string& keyFile)
{
    // Its output goes beside the certificate.
    const std::string base = certFile + ".s_server";
    const std::string outFile = base + ".out";
    m_strErrorFile = base + ".err";
    for (int attempt = 0; attempt < kStartAttempts && !m_bAvailable; ++attempt)
    {
        m_nPort = FreeTcpPort(kLoopback);
        if (m_nPort == 0)
            continue;
        const std::string accept = std::string(kLoopback) + ":" + std::to_string(m_nPort);
        if (!m_server.Start({kOpenSSL, "s_server", "-accept", accept, "-cert", certFile, "-key", keyFile, "-www"},
                            outFile, m_strErrorFile))
            continue;
        // It prints ACCEPT once it listens.
        m_bAvailable = WaitUntilReady(m_server, [&outFile] {
            return ReadTestFile(outFile).find("ACCEPT") != std::string::npos;
        });
    }
}
