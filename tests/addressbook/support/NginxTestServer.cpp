// Test helpers of the address book: Debian's nginx as the HTTPS front of a test's plain-HTTP
// responder, with certificates of a CA that the test makes with openssl.
#include "NginxTestServer.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

namespace
{
const char kOpenSSL[] = "/usr/bin/openssl";
const char kNginx[] = "/usr/sbin/nginx";
// Applies to a port picked by the server itself; a port given by the caller is tried once.
const int kStartAttempts = 3;

bool WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// The request config of one certificate: its subject and the extensions of a CA or a server.
std::string CertificateConfig(const std::string& commonName, const std::string& subjectAltName)
{
    // Both extension sections are written for every certificate, and the openssl call picks one
    // with -extensions. "prompt = no" takes the subject from [dn] instead of asking for it on the
    // terminal.
    std::ostringstream config;
    config << "[req]\ndistinguished_name = dn\nprompt = no\n"
           << "[dn]\nCN = " << commonName << "\n"
           << "[ca_ext]\nbasicConstraints = critical,CA:TRUE\nkeyUsage = critical,keyCertSign,cRLSign\n"
           << "subjectKeyIdentifier = hash\n"
           << "[server_ext]\nbasicConstraints = CA:FALSE\nkeyUsage = critical,digitalSignature\n"
           << "extendedKeyUsage = serverAuth\n";
    // Has to come last: the line belongs to the section opened most recently, which is server_ext.
    if (!subjectAltName.empty())
        config << "subjectAltName = " << subjectAltName << "\n";
    return config.str();
}

std::vector<std::string> NewKeyArguments()
{
    // -nodes leaves the key unencrypted, so neither openssl nor nginx stops to ask for a
    // passphrase.
    return {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes"};
}

// "sha256//" and the base64 SHA-256 of the key's DER public key, as libcurl pins it.
std::string PinOf(const std::string& keyFile)
{
    // Three openssl runs pass their result on through files beside the key: the public key as DER,
    // its raw 32-byte hash, then the base64 text. If a step fails the pin is "", which the
    // constructor takes as failure.
    const std::string der = keyFile + ".pub.der";
    const std::string hash = keyFile + ".pub.sha256";
    const std::string base64 = keyFile + ".pub.b64";
    if (!RunTestProgram({kOpenSSL, "pkey", "-in", keyFile, "-pubout", "-outform", "DER", "-out", der}) ||
        !RunTestProgram({kOpenSSL, "dgst", "-sha256", "-binary", "-out", hash, der}) ||
        !RunTestProgram({kOpenSSL, "base64", "-A", "-in", hash, "-out", base64}))
        return "";
    std::string text = ReadTestFile(base64);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text.empty() ? "" : "sha256//" + text;
}

// Keeps empty fields, so that a missing header does not shift the ones after it: "GET\t/a\t\t\t"
// gives five fields, the last three empty. An empty line gives one empty field.
std::vector<std::string> SplitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (;;)
    {
        const std::string::size_type tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}
} // namespace

CNginxTestServer::CNginxTestServer(int backendPort, const std::string& address, int port) : m_strAddress(address)
{
    m_strFolder = MakeTestFolder("qd-nginx");
    // Each early return leaves m_bAvailable false. The order matters: the CA has to exist before
    // it can sign the server's certificate, and StartNginx writes that certificate's paths into
    // the config.
    if (m_strFolder.empty() || !MakeCA())
        return;
    m_server = IssueCertificate("server", "IP:" + address, false);
    // The pin is the last thing IssueCertificate fills in, so a pin that is not empty shows that
    // the key and the certificate were made as well.
    if (m_server.strPin.empty())
        return;
    for (int attempt = 0; attempt < kStartAttempts && !m_bAvailable; ++attempt)
    {
        // A free port may be taken by another program before nginx binds it: then try another.
        m_bAvailable = StartNginx(backendPort, port != 0 ? port : FreeTcpPort(address));
        if (port != 0)
            break;
    }
}

CNginxTestServer::~CNginxTestServer()
{
    // nginx keeps its logs and temporary files in the folder, so it is stopped before the folder
    // goes.
    m_nginx.Stop();
    RemoveTestFolder(m_strFolder);
}

bool CNginxTestServer::MakeCA()
{
    const std::string config = m_strFolder + "/ca.cnf";
    m_strCAFile = m_strFolder + "/ca.pem";
    m_strCAKeyFile = m_strFolder + "/ca.key";
    if (!WriteFile(config, CertificateConfig("Quindara Config Test CA", "")))
        return false;
    // With -x509, req writes a self-signed certificate straight away instead of a request; ca_ext
    // makes it one that may sign others.
    std::vector<std::string> args = {kOpenSSL, "req", "-x509"};
    for (const std::string& arg : NewKeyArguments())
        args.push_back(arg);
    for (const std::string& arg : {std::string("-keyout"), m_strCAKeyFile, std::string("-out"), m_strCAFile,
                                   std::string("-days"), std::string("2"), std::string("-config"), config,
                                   std::string("-extensions"), std::string("ca_ext")})
        args.push_back(arg);
    return RunTestProgram(args);
}

// The files are named after the certificate, so a name used twice overwrites the earlier key and
// certificate; "server" is taken by the constructor. Self-signed needs one openssl run. Otherwise
// the first run makes a key and a signing request, and a second signs it with the CA's key.
STestCertificate CNginxTestServer::IssueCertificate(const std::string& name, const std::string& subjectAltName,
                                                    bool selfSigned)
{
    STestCertificate certificate;
    const std::string base = m_strFolder + "/" + name;
    const std::string config = base + ".cnf";
    const std::string keyFile = base + ".key";
    const std::string certFile = base + ".pem";
    if (!WriteFile(config, CertificateConfig("qd-test-" + name, subjectAltName)))
        return certificate;
    std::vector<std::string> args = {kOpenSSL, "req"};
    if (selfSigned)
        args.push_back("-x509");
    else
        args.push_back("-new");
    for (const std::string& arg : NewKeyArguments())
        args.push_back(arg);
    args.insert(args.end(), {"-keyout", keyFile, "-config", config});
    if (selfSigned)
        args.insert(args.end(), {"-out", certFile, "-days", "2", "-extensions", "server_ext"});
    else
        args.insert(args.end(), {"-out", base + ".csr"});
    if (!RunTestProgram(args))
        return certificate;
    // The extensions are named again here because x509 -req does not take them over from the
    // request by default. The serial is raised before use, so the first certificate gets 2 and the
    // next 3, and no two from this CA share one.
    if (!selfSigned &&
        !RunTestProgram({kOpenSSL, "x509", "-req", "-in", base + ".csr", "-CA", m_strCAFile, "-CAkey", m_strCAKeyFile,
                         "-set_serial", std::to_string(++m_nSerial), "-days", "2", "-out", certFile, "-extfile", config,
                         "-extensions", "server_ext"}))
        return certificate;
    // Set only after the openssl runs succeeded, so a failure before this point returns empty file
    // names.
    certificate.strCertFile = certFile;
    certificate.strKeyFile = keyFile;
    certificate.strPin = PinOf(keyFile);
    return certificate;
}

bool CNginxTestServer::StartNginx(int backendPort, int port)
{
    if (port <= 0)
        return false;
    // Stored before the start, so after a failed start Port() still gives the port last tried.
    m_nPort = port;
    const std::string& d = m_strFolder;
    std::ostringstream config;
    // Without daemon and master process, the process that m_nginx starts is the server itself, and
    // stopping it leaves no worker behind. The log format writes five fields with tabs between
    // them, as AccessLog expects; escape=json logs a missing header as empty rather than "-" and
    // escapes a tab inside a value. With buffering off, the pieces of a chunked reply reach the
    // client as they come, and proxy_redirect off leaves Location headers as the responder sent
    // them.
    config << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
           << "pid " << d << "/nginx.pid;\nerror_log " << d << "/error.log warn;\n"
           // As root nginx hands its temporary folders to this user; inside a user namespace only
           // root is mapped.
           << (geteuid() == 0 ? "user root root;\n" : "")
           << "events { worker_connections 64; }\n"
           << "http {\n"
           << "  log_format qd escape=json "
              "'$request_method\\t$request_uri\\t$http_content_type\\t$http_content_length\\t$http_transfer_encoding';\n"
           << "  access_log " << d << "/access.log qd;\n"
           << "  client_body_temp_path " << d << "/client_body;\n"
           << "  proxy_temp_path " << d << "/proxy;\n"
           << "  fastcgi_temp_path " << d << "/fastcgi;\n"
           << "  uwsgi_temp_path " << d << "/uwsgi;\n"
           << "  scgi_temp_path " << d << "/scgi;\n"
           << "  client_max_body_size 64m;\n"
           << "  server {\n"
           << "    listen " << m_strAddress << ":" << port << " ssl;\n"
           << "    ssl_certificate " << m_server.strCertFile << ";\n"
           << "    ssl_certificate_key " << m_server.strKeyFile << ";\n"
           << "    location / {\n"
           << "      proxy_pass http://127.0.0.1:" << backendPort << ";\n"
           << "      proxy_http_version 1.1;\n"
           << "      proxy_set_header Connection \"\";\n"
           << "      proxy_buffering off;\n"
           << "      proxy_redirect off;\n"
           << "    }\n"
           << "  }\n"
           << "}\n";
    const std::string configFile = d + "/nginx.conf";
    if (!WriteFile(configFile, config.str()))
        return false;
    // -e names the error log for the time before the config is read, when nginx would otherwise
    // open its built-in path.
    if (!m_nginx.Start({kNginx, "-p", d, "-c", configFile, "-e", d + "/error.log"}, "", d + "/stderr.log"))
        return false;
    const std::string address = m_strAddress;
    // A started process may not listen yet, so success means that a connection to the port worked.
    return WaitUntilReady(m_nginx, [&address, port] { return CanConnect(address, port); });
}

std::vector<SNginxLogEntry> CNginxTestServer::AccessLog() const
{
    std::vector<SNginxLogEntry> entries;
    std::istringstream in(ReadTestFile(m_strFolder + "/access.log"));
    std::string line;
    while (std::getline(in, line))
    {
        const std::vector<std::string> fields = SplitFields(line);
        // Skips a line without exactly five fields, such as one read before nginx had written all
        // of it.
        if (fields.size() != 5)
            continue;
        entries.push_back({fields[0], fields[1], fields[2], fields[3], fields[4]});
    }
    return entries;
}

// Reads the whole log again about every 10 ms and searches it from the end, so the newest entry
// wins. The log is looked at once even with a deadline of zero, and entry stays unchanged on
// false. An entry left by an earlier request for the same URI matches at once, so a test that must
// see a new one needs a URI of its own.
bool CNginxTestServer::WaitForLogEntry(const std::string& uri, SNginxLogEntry& entry, std::chrono::milliseconds deadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;)
    {
        const std::vector<SNginxLogEntry> entries = AccessLog();
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        {
            if (it->strURI == uri)
            {
                entry = *it;
                return true;
            }
        }
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string CNginxTestServer::ErrorLog() const { return ReadTestFile(m_strFolder + "/error.log"); }
