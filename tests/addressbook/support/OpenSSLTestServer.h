// Test helpers of the address book: "openssl s_server -www" on 127.0.0.1 with a given certificate,
// the TLS peer of the handshake tests.
#pragma once

#include <string>

#include "TestProcess.h"

// COpenSSLTestServer: runs openssl's test server on a free loopback port with the certificate and
// key; it answers a GET that passes the handshake with status 200 and a page about the session.
// Stopped by its pid on destruction.
class COpenSSLTestServer
{
public:
    // Available() is false when the server could not be started. Its output goes to files beside
    // the certificate.
    COpenSSLTestServer(const std::string& certFile, const std::string& keyFile);
    ~COpenSSLTestServer() { m_server.Stop(); }
    COpenSSLTestServer(const COpenSSLTestServer&) = delete;
    COpenSSLTestServer& operator=(const COpenSSLTestServer&) = delete;

    bool Available() const { return m_bAvailable; }
    int Port() const { return m_nPort; }
    // What the server wrote on its standard error (handshake failures, the alerts it received).
    std::string ErrorOutput() const { return ReadTestFile(m_strErrorFile); }

private:
    CTestProcess m_server;
    std::string m_strErrorFile;
    int m_nPort = 0;
    bool m_bAvailable = false;
};
