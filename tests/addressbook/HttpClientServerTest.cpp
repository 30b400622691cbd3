// Tests of the HTTP client against real peers on loopback: the test's plain-HTTP responder,
// Debian's nginx in front of it with a certificate of the test's own CA, and openssl s_server for
// the certificates that must fail.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/HttpTestResponder.h"
#include "support/NginxTestServer.h"
#include "support/OpenSSLTestServer.h"
#include "QDCURLWrapper.h"
#include "QDHttpClient.h"

namespace
{
const char kLoopback[] = "127.0.0.1";
const char kStatusPath[] = "/status/";
const size_t kPieceBytes = 100000;

// The responder's routes: "/status/<code>" answers with that code (a redirect points at "/moved"),
// "/hold" answers only when released, "/pieces" sends three pieces of kPieceBytes, and any other
// path answers 200 with the request's body.
SHttpTestReply Route(const SHttpTestRequest& request)
{
    SHttpTestReply reply;
    const std::string& target = request.strTarget;
    if (target.compare(0, std::strlen(kStatusPath), kStatusPath) == 0)
    {
        reply.nStatus = std::atoi(target.c_str() + std::strlen(kStatusPath));
        reply.vecPieces = {"status " + std::to_string(reply.nStatus)};
        if (reply.nStatus >= 300 && reply.nStatus < 400)
            reply.vecHeaders = {{"Location", "/moved"}};
    }
    else if (target == "/hold")
    {
        reply.bHold = true;
        reply.vecPieces = {"late"};
    }
    else if (target == "/pieces")
    {
        reply.vecPieces = {std::string(kPieceBytes, 'a'), std::string(kPieceBytes, 'b'), std::string(kPieceBytes, 'c')};
    }
    else
    {
        reply.vecPieces = {request.strBody};
    }
    return reply;
}

// A reply record released after the test.
struct CReply
{
    QDHTTP_REPLY m_reply = {nullptr, 0};
    ~CReply() { std::free(m_reply.data); }
    std::string Text() const { return m_reply.data != nullptr ? std::string(m_reply.data, m_reply.size) : ""; }
};

// The result of a request, or the status it threw.
int Exec(CQDHttpClient& client, int method, const char* path, const char* body, QDHTTP_REPLY* reply)
{
    try
    {
        return client.ExecRequest(method, CQDString(path), body, reply);
    }
    catch (_QDCOMM_STATUS status)
    {
        return 1000 + status;
    }
}

// What Exec gives for a thrown status.
int Thrown(_QDCOMM_STATUS status) { return 1000 + status; }

class HttpClientServerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(CQDCURLWrapper::GetInstance()->GlobalInit(CURL_GLOBAL_ALL), CURLE_OK);
        s_pResponder = new CHttpTestResponder(Route);
        s_pNginx = new CNginxTestServer(s_pResponder->Port());
    }
    static void TearDownTestSuite()
    {
        delete s_pNginx;
        delete s_pResponder;
        CQDCURLWrapper::GetInstance()->GlobalCleanup();
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_pNginx->Available()) << s_pNginx->ErrorLog();
        s_pResponder->ClearRequests();
    }

    // A client of nginx over HTTPS that trusts the test CA.
    static CQDHttpClient Https(const char* host = kLoopback)
    {
        CQDHttpClient client(CQDString(host), s_pNginx->Port());
        client.SetSetting(QDHTTP_USE_SSL, true);
        client.SetSetting(QDHTTP_CA_FILE, s_pNginx->CAFile().c_str());
        return client;
    }

    static CHttpTestResponder* s_pResponder;
    static CNginxTestServer* s_pNginx;
};

CHttpTestResponder* HttpClientServerTest::s_pResponder = nullptr;
CNginxTestServer* HttpClientServerTest::s_pNginx = nullptr;

struct SStatusCase
{
    int nStatus;
    int nResult;
};

TEST_F(HttpClientServerTest, ReplyStatusesMapToResults)
{
    const SStatusCase cases[] = {{200, QDCOMM_SUCCESS},       {204, QDCOMM_SUCCESS},     {301, QDCOMM_ERR_INVALID},
                                 {302, QDCOMM_ERR_INVALID},   {404, QDCOMM_ERR_NOT_FOUND}, {408, QDCOMM_ERR_TIMEOUT},
                                 {400, QDCOMM_ERR_FAILED},    {401, QDCOMM_ERR_FAILED},  {403, QDCOMM_ERR_FAILED},
                                 {500, QDCOMM_ERR_FAILED}};
    for (const SStatusCase& c : cases)
    {
        s_pResponder->ClearRequests();
        CQDHttpClient client = Https();
        CReply reply;
        const std::string path = kStatusPath + std::to_string(c.nStatus);
        EXPECT_EQ(Exec(client, QDHTTP_POST, path.c_str(), "{}", &reply.m_reply), c.nResult) << c.nStatus;
        // A redirect is not followed: "/moved" is never asked for.
        const std::vector<SHttpTestRequest> requests = s_pResponder->Requests();
        ASSERT_EQ(requests.size(), 1u) << c.nStatus;
        EXPECT_EQ(requests[0].strTarget, path) << c.nStatus;
    }

    // The same over plain HTTP, straight to the responder.
    CQDHttpClient plain(CQDString(kLoopback), s_pResponder->Port());
    CReply reply;
    EXPECT_EQ(Exec(plain, QDHTTP_POST, "/status/404", "{}", &reply.m_reply), QDCOMM_ERR_NOT_FOUND);
    EXPECT_EQ(Exec(plain, QDHTTP_POST, "/status/200", "{}", &reply.m_reply), QDCOMM_SUCCESS);
    EXPECT_EQ(reply.Text(), "status 200");
}

TEST_F(HttpClientServerTest, RefusedConnectionAndSlowReply)
{
    for (const bool bSSL : {false, true})
    {
        CQDHttpClient refused(CQDString(kLoopback), FreeTcpPort(kLoopback));
        refused.SetSetting(QDHTTP_USE_SSL, bSSL);
        CReply reply;
        EXPECT_EQ(Exec(refused, QDHTTP_GET, "/x", nullptr, &reply.m_reply), QDCOMM_ERR_CONNECT) << bSSL;
    }

    CQDHttpClient client = Https();
    client.SetSetting(QDHTTP_TIMEOUT, 1);
    CReply reply;
    EXPECT_EQ(Exec(client, QDHTTP_POST, "/hold", "{}", &reply.m_reply), QDCOMM_ERR_TIMEOUT);
    EXPECT_EQ(s_pResponder->Requests().size(), 1u);
    s_pResponder->ReleaseHeld();
}

TEST_F(HttpClientServerTest, UnusableURLOrMethodThrowsBeforeAnyTraffic)
{
    struct SCase
    {
        const char* szName;
        const char* szHost;
        const char* szPath;
        int nMethod;
    };
    const SCase cases[] = {
        {"empty host", "", "/echo", QDHTTP_POST},
        {"path moving the request to another host", kLoopback, "@evil.example/echo", QDHTTP_POST},
        {"unknown method", kLoopback, "/echo", 4},
    };
    for (const SCase& c : cases)
    {
        CQDHttpClient client = Https(c.szHost);
        CReply reply;
        EXPECT_EQ(Exec(client, c.nMethod, c.szPath, "{}", &reply.m_reply), Thrown(QDCOMM_ERR_INVALID)) << c.szName;
    }
    EXPECT_TRUE(s_pResponder->Requests().empty());
}

struct SHeaderCase
{
    const char* szName;
    const char* szLength;
    const char* szChunked;
    const char* szType;
    const char* szCharset;
    const char* szLoggedType;
    const char* szLoggedLength;
    const char* szLoggedEncoding;
};

TEST_F(HttpClientServerTest, BodyHeadersAsNginxReceivesThem)
{
    const SHeaderCase cases[] = {
        {"announced length", "2", nullptr, nullptr, nullptr, "", "2", ""},
        {"chunked without a length", nullptr, "true", nullptr, nullptr, "", "", "chunked"},
        {"the length wins over chunked", "2", "true", nullptr, nullptr, "", "2", ""},
        {"neither: libcurl measures the body", nullptr, nullptr, nullptr, nullptr, "", "2", ""},
        {"type with charset", nullptr, nullptr, "application/json", "utf-8", "application/json;charset=utf-8", "2", ""},
        {"type alone", nullptr, nullptr, "application/json", nullptr, "application/json", "2", ""},
        {"charset without a type", nullptr, nullptr, nullptr, "utf-8", "", "2", ""},
    };
    int row = 0;
    for (const SHeaderCase& c : cases)
    {
        // Each row's request has a path of its own, to find its line in nginx's log.
        const std::string path = "/echo?row=" + std::to_string(++row);
        s_pResponder->ClearRequests();
        CQDHttpClient client = Https();
        const std::pair<int, const char*> settings[] = {{QDHTTP_CONTENT_LENGTH, c.szLength},
                                                        {QDHTTP_CHUNKED, c.szChunked},
                                                        {QDHTTP_CONTENT_TYPE, c.szType},
                                                        {QDHTTP_CHARSET, c.szCharset}};
        for (const auto& setting : settings)
            if (setting.second != nullptr)
                client.SetSetting(setting.first, setting.second);
        CReply reply;
        EXPECT_EQ(Exec(client, QDHTTP_POST, path.c_str(), "{}", &reply.m_reply), QDCOMM_SUCCESS) << c.szName;
        EXPECT_EQ(reply.Text(), "{}") << c.szName;
        SNginxLogEntry entry;
        ASSERT_TRUE(s_pNginx->WaitForLogEntry(path, entry)) << c.szName;
        EXPECT_EQ(entry.strMethod, "POST") << c.szName;
        EXPECT_EQ(entry.strContentType, c.szLoggedType) << c.szName;
        EXPECT_EQ(entry.strContentLength, c.szLoggedLength) << c.szName;
        EXPECT_EQ(entry.strTransferEncoding, c.szLoggedEncoding) << c.szName;
        const std::vector<SHttpTestRequest> requests = s_pResponder->Requests();
        ASSERT_EQ(requests.size(), 1u) << c.szName;
        EXPECT_EQ(requests[0].strBody, "{}") << c.szName;
    }
}

TEST_F(HttpClientServerTest, OnlyPostAndPutCarryTheBody)
{
    struct SCase
    {
        int nMethod;
        const char* szMethod;
        const char* szBody;
    };
    const SCase cases[] = {{QDHTTP_GET, "GET", ""},
                           {QDHTTP_POST, "POST", "{\"a\":1}"},
                           {QDHTTP_PUT, "PUT", "{\"a\":1}"},
                           {QDHTTP_DELETE, "DELETE", ""}};
    for (const SCase& c : cases)
    {
        s_pResponder->ClearRequests();
        CQDHttpClient client = Https();
        CReply reply;
        EXPECT_EQ(Exec(client, c.nMethod, "/echo", "{\"a\":1}", &reply.m_reply), QDCOMM_SUCCESS) << c.szMethod;
        const std::vector<SHttpTestRequest> requests = s_pResponder->Requests();
        ASSERT_EQ(requests.size(), 1u) << c.szMethod;
        EXPECT_EQ(requests[0].strMethod, c.szMethod);
        EXPECT_EQ(requests[0].strBody, c.szBody) << c.szMethod;
        EXPECT_EQ(reply.Text(), c.szBody) << c.szMethod;
    }
    // A POST without a body sends an empty one.
    s_pResponder->ClearRequests();
    CQDHttpClient client = Https();
    CReply reply;
    EXPECT_EQ(Exec(client, QDHTTP_POST, "/echo", nullptr, &reply.m_reply), QDCOMM_SUCCESS);
    ASSERT_EQ(s_pResponder->Requests().size(), 1u);
    EXPECT_EQ(s_pResponder->Requests()[0].strBody, "");
}

TEST_F(HttpClientServerTest, ReplyInPiecesBecomesOneText)
{
    CQDHttpClient client = Https();
    CReply reply;
    // What an earlier request left in the record is replaced.
    reply.m_reply.data = static_cast<char*>(std::malloc(6));
    std::memcpy(reply.m_reply.data, "stale", 6);
    reply.m_reply.size = 5;
    ASSERT_EQ(Exec(client, QDHTTP_GET, "/pieces", nullptr, &reply.m_reply), QDCOMM_SUCCESS);
    ASSERT_EQ(reply.m_reply.size, static_cast<int>(3 * kPieceBytes));
    EXPECT_EQ(reply.Text(), std::string(kPieceBytes, 'a') + std::string(kPieceBytes, 'b') + std::string(kPieceBytes, 'c'));
    EXPECT_EQ(reply.m_reply.data[reply.m_reply.size], '\0');

    // A reply without a body leaves an empty text where there was one, and none where there was none.
    ASSERT_EQ(Exec(client, QDHTTP_GET, "/status/204", nullptr, &reply.m_reply), QDCOMM_SUCCESS);
    ASSERT_NE(reply.m_reply.data, nullptr);
    EXPECT_STREQ(reply.m_reply.data, "");
    EXPECT_EQ(reply.m_reply.size, 0);
    CReply fresh;
    ASSERT_EQ(Exec(client, QDHTTP_GET, "/status/204", nullptr, &fresh.m_reply), QDCOMM_SUCCESS);
    EXPECT_EQ(fresh.m_reply.data, nullptr);
    EXPECT_EQ(fresh.m_reply.size, 0);
}

// How a TLS case names the server's key: none, the server's own, or another one.
enum ETestPin
{
    kNoPin,
    kServerPin,
    kOtherPin,
};

struct STlsCase
{
    const char* szName;
    const char* szHost;
    bool bTrustTestCA;
    ETestPin ePin;
    bool bChecksOff;
    int nResult;
};

TEST_F(HttpClientServerTest, CertificateChecksStayOnUnlessAPinVouches)
{
    const STlsCase cases[] = {
        {"trusted CA", kLoopback, true, kNoPin, false, QDCOMM_SUCCESS},
        {"the system store lacks the test CA", kLoopback, false, kNoPin, false, QDCOMM_ERR_FAILED},
        {"wrong host name", "localhost", true, kNoPin, false, QDCOMM_ERR_FAILED},
        {"checks off without a pin are ignored", kLoopback, false, kNoPin, true, QDCOMM_ERR_FAILED},
        {"wrong pin on a trusted chain", kLoopback, true, kOtherPin, false, QDCOMM_ERR_FAILED},
        {"wrong pin with checks off", kLoopback, false, kOtherPin, true, QDCOMM_ERR_FAILED},
        {"right pin on a trusted chain", kLoopback, true, kServerPin, false, QDCOMM_SUCCESS},
        {"right pin with checks off", kLoopback, false, kServerPin, true, QDCOMM_SUCCESS},
    };
    const STestCertificate other = s_pNginx->IssueCertificate("other", "IP:127.0.0.1", true);
    ASSERT_FALSE(other.strPin.empty());
    for (const STlsCase& c : cases)
    {
        s_pResponder->ClearRequests();
        CQDHttpClient client(CQDString(c.szHost), s_pNginx->Port());
        client.SetSetting(QDHTTP_USE_SSL, true);
        if (c.bTrustTestCA)
            client.SetSetting(QDHTTP_CA_FILE, s_pNginx->CAFile().c_str());
        if (c.ePin != kNoPin)
            client.SetSetting(QDHTTP_PINNED_KEY,
                              (c.ePin == kServerPin ? s_pNginx->ServerCertificate().strPin : other.strPin).c_str());
        if (c.bChecksOff)
            client.SetSetting(QDHTTP_VERIFY_PEER, false);
        CReply reply;
        EXPECT_EQ(Exec(client, QDHTTP_POST, "/echo", "{}", &reply.m_reply), c.nResult) << c.szName;
        // A refused server never sees the request.
        EXPECT_EQ(s_pResponder->Requests().size(), c.nResult == QDCOMM_SUCCESS ? 1u : 0u) << c.szName;
    }
}

TEST_F(HttpClientServerTest, HandshakeFailsOnACertificateThatDoesNotCheck)
{
    const STestCertificate selfSigned = s_pNginx->IssueCertificate("self-signed", "IP:127.0.0.1", true);
    const STestCertificate misnamed = s_pNginx->IssueCertificate("misnamed", "IP:127.0.0.2", false);
    ASSERT_FALSE(selfSigned.strPin.empty());
    ASSERT_FALSE(misnamed.strPin.empty());
    struct SCase
    {
        const char* szName;
        const STestCertificate& certificate;
        bool bPinned;
        int nResult;
    };
    const SCase cases[] = {
        {"self-signed", selfSigned, false, QDCOMM_ERR_FAILED},
        {"named for another address", misnamed, false, QDCOMM_ERR_FAILED},
        {"self-signed with its pin", selfSigned, true, QDCOMM_SUCCESS},
        {"named for another address, with its pin", misnamed, true, QDCOMM_SUCCESS},
    };
    for (const SCase& c : cases)
    {
        COpenSSLTestServer server(c.certificate.strCertFile, c.certificate.strKeyFile);
        ASSERT_TRUE(server.Available()) << c.szName << ": " << server.ErrorOutput();
        CQDHttpClient client(CQDString(kLoopback), server.Port());
        client.SetSetting(QDHTTP_USE_SSL, true);
        client.SetSetting(QDHTTP_CA_FILE, s_pNginx->CAFile().c_str());
        if (c.bPinned)
        {
            client.SetSetting(QDHTTP_PINNED_KEY, c.certificate.strPin.c_str());
            client.SetSetting(QDHTTP_VERIFY_PEER, false);
        }
        CReply reply;
        EXPECT_EQ(Exec(client, QDHTTP_GET, "/", nullptr, &reply.m_reply), c.nResult) << c.szName;
        // s_server answers a GET that gets through with a page about the session.
        EXPECT_EQ(reply.Text().find("</HTML>") != std::string::npos, c.nResult == QDCOMM_SUCCESS) << c.szName;
    }
}
} // namespace
