// Test helpers of the address book: Debian's nginx as the HTTPS front of a test's plain-HTTP
// responder, with certificates of a CA that the test makes with openssl.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "TestProcess.h"

// A certificate with its key, and the pin of the key in libcurl's form ("sha256//" + base64).
struct STestCertificate
{
    std::string strCertFile;
    std::string strKeyFile;
    std::string strPin;
};

// One request as nginx received it, from its access log; a header it did not get reads "".
struct SNginxLogEntry
{
    std::string strMethod;
    std::string strURI;
    std::string strContentType;
    std::string strContentLength;
    std::string strTransferEncoding;
};

// CNginxTestServer: makes a CA (key and certificate) in a fresh folder and a server certificate
// signed by it with the listening address as its IP subject-alternative name, then runs nginx
// with its own prefix, config, pid file and temporary folders ("daemon off;", "master_process
// off;", which also works inside a private user and network namespace) on address:port with that
// certificate, passing every request to http://127.0.0.1:<backendPort>. The access log records
// the method, the URI and the Content-Type, Content-Length and Transfer-Encoding headers as
// received. nginx is stopped by its pid and the folder removed on destruction.
class CNginxTestServer
{
public:
    // port 0: a free one. Available() is false when nginx could not be started.
    explicit CNginxTestServer(int backendPort, const std::string& address = "127.0.0.1", int port = 0);
    ~CNginxTestServer();
    CNginxTestServer(const CNginxTestServer&) = delete;
    CNginxTestServer& operator=(const CNginxTestServer&) = delete;

    bool Available() const { return m_bAvailable; }
    const std::string& Address() const { return m_strAddress; }
    int Port() const { return m_nPort; }
    // The CA's certificate (PEM), to trust the server with.
    const std::string& CAFile() const { return m_strCAFile; }
    // The server's certificate, key and pin.
    const STestCertificate& ServerCertificate() const { return m_server; }

    // Another certificate for subjectAltName (openssl's form, "IP:127.0.0.1"), signed by this CA
    // or self-signed; empty files on failure.
    STestCertificate IssueCertificate(const std::string& name, const std::string& subjectAltName, bool selfSigned);

    // Waits until the access log holds an entry for the URI (nginx writes a request's line just
    // after its reply) or the deadline passes; the last such entry, or false.
    bool WaitForLogEntry(const std::string& uri, SNginxLogEntry& entry,
                         std::chrono::milliseconds deadline = std::chrono::seconds(10));
    // The access log's entries as they stand.
    std::vector<SNginxLogEntry> AccessLog() const;
    // nginx's error log as it stands.
    std::string ErrorLog() const;

private:
    bool MakeCA();
    bool StartNginx(int backendPort, int port);

    std::string m_strFolder;
    std::string m_strAddress;
    int m_nPort = 0;
    int m_nSerial = 1;
    std::string m_strCAFile;
    std::string m_strCAKeyFile;
    STestCertificate m_server;
    CTestProcess m_nginx;
    bool m_bAvailable = false;
};
