// Tests of the web-configuration exchange against Debian's nginx with a certificate of the test's
// own CA, in front of a responder that serves export documents and records import bodies: the
// requests as the server receives them, the replies that count as success and failure, the trust
// the exchange needs, and its time-out in milliseconds.
#include <gtest/gtest.h>

#include <picojson.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "QDCommStatus.h"
#include "QDProperty.h"
#include "QDWebCfgApi.h"
#include "support/HttpTestResponder.h"
#include "support/NginxTestServer.h"

namespace
{
// The exchange refuses host names, so the tests name the server by its numeric address.
const char kLoopback[] = "127.0.0.1";
const char kExportPath[] = "/abook/export";
const char kImportPath[] = "/abook/import";
// Route answers this path itself, before it looks at g_Replies, so the hold needs no entry there.
const char kHoldPath[] = "/abook/hold";

// The replies the responder gives, by path without the query; any other path gets 404.
std::mutex g_RepliesMutex;
// Each access holds g_RepliesMutex, because the responder calls Route while a test is running.
// SetUp empties the map, so a reply set by one test does not carry over into the next.
std::map<std::string, SHttpTestReply> g_Replies;

// Replaces an earlier reply for the same path and leaves the status at the default of
// SHttpTestReply. Tests that need another status fill g_Replies themselves.
void Serve(const std::string& path, const std::string& body, const std::string& type = "application/json")
{
    SHttpTestReply reply;
    reply.strContentType = type;
    reply.vecPieces = {body};
    std::lock_guard<std::mutex> lock(g_RepliesMutex);
    g_Replies[path] = reply;
}

SHttpTestReply Route(const SHttpTestRequest& request)
{
    // Without a query, find gives npos and substr keeps the whole target. With one,
    // "/abook/export?admin_password=pw" becomes "/abook/export", so one entry serves every
    // password.
    const std::string path = request.strTarget.substr(0, request.strTarget.find('?'));
    if (path == kHoldPath)
    {
        SHttpTestReply reply;
        // The reply is kept back until a test calls ReleaseHeld, which makes the client run into
        // its time-out.
        reply.bHold = true;
        reply.vecPieces = {"{}"};
        return reply;
    }
    // The lock lasts until the reply has been copied into the return value, so a test that
    // replaces the entry meanwhile cannot change it halfway.
    std::lock_guard<std::mutex> lock(g_RepliesMutex);
    const auto it = g_Replies.find(path);
    if (it != g_Replies.end())
        return it->second;
    SHttpTestReply missing;
    missing.nStatus = 404;
    return missing;
}

std::string Str(const CQDString& text) { return std::string(text.GetBuffer(), text.GetLength()); }

// A device's tree whose address book is mail only.
class CMailDevice
{
public:
    CMailDevice() : m_Root(nullptr, nullptr)
    {
        // The top bit of the first byte stands for the mail table. The length is given explicitly
        // because the second byte is zero and would end a C string.
        m_Root.FindProperty("MIB.kvHrAddrBookMngIntegrateSupport", true)->SetBinary("\x80\x00", 2);
        m_Root.FindProperty("MIB.kvHrMailAddrMaxAddrsAndGroups", true)->SetInt(100);
    }
    CQDProperty* Root() { return &m_Root; }
    // Slots count from 1 and must follow each other without a gap, since a book ends at the first
    // slot whose required row is missing. That is why the empty columns are written too.
    void AddMail(int slot, const std::string& name, const std::string& address)
    {
        const std::string row = "MIB.kvHrMailAddrAndGroup." + std::to_string(slot) + ".";
        Set(row + "Name", name);
        Set(row + "NameinKana", "");
        Set(row + "Address", address);
        // The node must exist although a single address has no members, so it gets a binary value
        // of length 0.
        m_Root.FindProperty((row + "AddressIndex").c_str(), true)->SetBinary("", 0);
        m_Root.FindProperty((row + "EntryType").c_str(), true)->SetInt(0);
    }
    std::string Text(const std::string& path)
    {
        // With false the lookup creates nothing, so reading a path cannot change a tree that is
        // compared later.
        CQDProperty* pNode = m_Root.FindProperty(path.c_str(), false);
        return pNode == nullptr ? "<missing>" : Str(pNode->ToString(""));
    }
    std::string Dump() { return Str(m_Root.Dump(0, "root")); }

private:
    void Set(const std::string& path, const std::string& text)
    {
        m_Root.FindProperty(path.c_str(), true)->SetString(CQDString(text.c_str()));
    }
    CQDProperty m_Root;
};

class WebCfgApiServerTest : public ::testing::Test
{
protected:
    // Both servers are started once and shared by the tests of the suite. The responder comes
    // first because nginx is given its port to pass requests on to.
    static void SetUpTestSuite()
    {
        s_pResponder = new CHttpTestResponder(Route);
        s_pNginx = new CNginxTestServer(s_pResponder->Port());
    }
    static void TearDownTestSuite()
    {
        // Stopped in reverse order, so nginx never runs in front of a responder that is already
        // gone.
        delete s_pNginx;
        delete s_pResponder;
    }
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so a server that did not
        // start is reported once with its log instead of as a row of connection errors.
        ASSERT_TRUE(s_pNginx->Available()) << s_pNginx->ErrorLog();
        s_pResponder->ClearRequests();
        std::lock_guard<std::mutex> lock(g_RepliesMutex);
        g_Replies.clear();
    }

    // An exchange with nginx that trusts the test CA, as the records set it up.
    static void Setup(CQDWebCfgApi& api, const char* password, bool bExport, int timeoutMs = 60000)
    {
        api.SetServer(kLoopback, s_pNginx->Port(), password, timeoutMs, true);
        // Only the path of the wanted direction is set. The other stays empty, and an empty path
        // is refused before any request.
        api.SetURI(bExport ? kExportPath : "", bExport ? "" : kImportPath);
        // The first argument is the CA file and the second the pinned keys, which stay empty here
        // so that the certificate chain alone decides.
        api.SetTrustSettings(CQDString(s_pNginx->CAFile().c_str()), CQDString());
    }
    static std::vector<SHttpTestRequest> Requests() { return s_pResponder->Requests(); }

    // Static because GoogleTest builds a new fixture object for each test, while the servers have
    // to outlast them all.
    static CHttpTestResponder* s_pResponder;
    static CNginxTestServer* s_pNginx;
};

CHttpTestResponder* WebCfgApiServerTest::s_pResponder = nullptr;
CNginxTestServer* WebCfgApiServerTest::s_pNginx = nullptr;

TEST_F(WebCfgApiServerTest, ExportPostsAnEmptyObjectWithThePasswordInTheQuery)
{
    struct SCase
    {
        const char* szPassword;
        std::string strTarget;
    };
    // An empty password leaves the query out altogether. Otherwise it is percent-encoded byte by
    // byte as UTF-8: "@" becomes %40, the space %20 rather than a plus sign, and the two bytes of
    // "ö" become %C3%B6.
    const SCase cases[] = {
        {"", kExportPath},
        {"Admin42", std::string(kExportPath) + "?admin_password=Admin42"},
        {"p@ss w\xC3\xB6rd", std::string(kExportPath) + "?admin_password=p%40ss%20w%C3%B6rd"},
    };
    Serve(kExportPath, R"({"Contacts":{"ContactInfo":[]}})");
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.strTarget);
        // The responder collects requests across cases, so without this the second case would
        // count two.
        s_pResponder->ClearRequests();
        CMailDevice device;
        const std::string before = device.Dump();
        CQDWebCfgApi api;
        Setup(api, c.szPassword, true);
        // An empty book succeeds and writes nothing.
        EXPECT_EQ(api.ExportSetting(device.Root()), QDCOMM_SUCCESS);
        // The dump covers the whole tree, so a node that was merely created would show up as well.
        EXPECT_EQ(device.Dump(), before);
        const std::vector<SHttpTestRequest> requests = Requests();
        // Fatal, because the checks below index the first request.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].strMethod, "POST");
        EXPECT_EQ(requests[0].strTarget, c.strTarget);
        EXPECT_EQ(requests[0].strBody, "{}");
        SNginxLogEntry entry;
        // nginx writes its access log only after it has finished a request, so the entry can
        // appear later than the client's result and has to be waited for.
        ASSERT_TRUE(s_pNginx->WaitForLogEntry(c.strTarget, entry));
        EXPECT_EQ(entry.strContentType, "application/json;charset=utf-8");
        EXPECT_EQ(entry.strContentLength, "2");
        // With a Content-Length of 2 for "{}" and no Transfer-Encoding, the body is shown to
        // travel in one piece and not chunked.
        EXPECT_EQ(entry.strTransferEncoding, "");
    }
}

TEST_F(WebCfgApiServerTest, ExportRepliesThatAreNoBookFailAndLeaveTheTree)
{
    struct SCase
    {
        const char* szName;
        int nStatus;
        std::string strBody;
        const char* szType;
        int nResult;
        const char* szFirstName;
    };
    // The reply must be JSON to its last byte: a valid book followed by "<html>" fails just as an
    // error page does. "1e999" is well-formed but overflows a double. Of the statuses, 404 has a
    // result of its own, while 500 gives the general failure.
    const SCase cases[] = {
        {"a book", 200, R"({"Contacts":{"ContactInfo":[{"Type":3,"Name":"From web","AddrAndGroup":"w@example.invalid"}]}})",
         "application/json", QDCOMM_SUCCESS, "From web"},
        {"an HTML error page", 200, "<html><body>Error</body></html>", "text/html", QDCOMM_ERR_FAILED, "Here"},
        {"a book followed by more", 200, R"({"Contacts":{"ContactInfo":[]}} <html>)", "text/html", QDCOMM_ERR_FAILED,
         "Here"},
        {"an empty reply", 200, "", "application/json", QDCOMM_ERR_FAILED, "Here"},
        {"JSON that is no book", 200, R"({"Contacts":{"ContactInfo":{}}})", "application/json", QDCOMM_ERR_FAILED,
         "Here"},
        {"a number too large", 200, "1e999", "application/json", QDCOMM_ERR_FAILED, "Here"},
        {"not found", 404, "{}", "application/json", QDCOMM_ERR_NOT_FOUND, "Here"},
        {"a server error", 500, "{}", "application/json", QDCOMM_ERR_FAILED, "Here"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        SHttpTestReply reply;
        reply.nStatus = c.nStatus;
        reply.strContentType = c.szType;
        reply.vecPieces = {c.strBody};
        {
            // The inner block releases the mutex before the export starts. Route takes the same
            // mutex to answer, so holding it would stall the reply until the exchange timed out.
            std::lock_guard<std::mutex> lock(g_RepliesMutex);
            g_Replies[kExportPath] = reply;
        }
        CMailDevice device;
        // Slot 1 is filled beforehand, so its name tells whether the reply was written: "From web"
        // after success, "Here" after a failure.
        device.AddMail(1, "Here", "here@example.invalid");
        CQDWebCfgApi api;
        Setup(api, "pw", true);
        EXPECT_EQ(api.ExportSetting(device.Root()), c.nResult);
        EXPECT_EQ(device.Text("MIB.kvHrMailAddrAndGroup.1.Name"), c.szFirstName);
    }
}

TEST_F(WebCfgApiServerTest, ImportPostsTheBookAsCompactJSON)
{
    Serve(kImportPath, R"({"result":"success"})");
    CMailDevice device;
    device.AddMail(1, "One", "one@example.invalid");
    device.AddMail(2, "Zw\xC3\xB6lf", "zwoelf@example.invalid");
    CQDWebCfgApi api;
    Setup(api, "pw", false);
    ASSERT_EQ(api.ImportSetting(device.Root()), QDCOMM_SUCCESS);
    // Members appear in alphabetical order because picojson keeps an object in a std::map. The "ö"
    // stands in an ordinary literal, since a raw literal would not turn the escapes into bytes.
    const std::string expected =
        R"({"Contacts":{"ContactInfo":[{"AddrAndGroup":"one@example.invalid","IndexWord":"","Name":"One","Type":3},)"
        R"({"AddrAndGroup":"zwoelf@example.invalid","IndexWord":"","Name":"Zw)"
        "\xC3\xB6"
        R"(lf","Type":3}]}})";
    const std::vector<SHttpTestRequest> requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].strTarget, std::string(kImportPath) + "?admin_password=pw");
    EXPECT_EQ(requests[0].strBody, expected);
    SNginxLogEntry entry;
    ASSERT_TRUE(s_pNginx->WaitForLogEntry(requests[0].strTarget, entry));
    EXPECT_EQ(entry.strContentType, "application/json;charset=utf-8");
    // The length counts bytes, not characters, so "ö" adds two.
    EXPECT_EQ(entry.strContentLength, std::to_string(expected.size()));
}

TEST_F(WebCfgApiServerTest, NothingToImportSendsNothing)
{
    Serve(kImportPath, R"({"result":"success"})");
    // Taken before the first import, so the comparison at the end covers all three of them.
    const size_t logged = s_pNginx->AccessLog().size();
    // This device supports mail and has room for 100 entries but holds no row, so there is no
    // first slot to send.
    CMailDevice empty;
    CQDWebCfgApi api;
    Setup(api, "pw", false);
    EXPECT_EQ(api.ImportSetting(empty.Root()), QDCOMM_SUCCESS);
    // A device without room for a book, and a tree without any table.
    CMailDevice full;
    full.AddMail(1, "One", "one@example.invalid");
    // The row exists, but a limit of 0 leaves no slot that may be read.
    full.Root()->FindProperty("MIB.kvHrMailAddrMaxAddrsAndGroups", false)->SetInt(0);
    CQDWebCfgApi second;
    Setup(second, "pw", false);
    EXPECT_EQ(second.ImportSetting(full.Root()), QDCOMM_SUCCESS);
    CQDProperty bare(nullptr, nullptr);
    CQDWebCfgApi third;
    Setup(third, "pw", false);
    EXPECT_EQ(third.ImportSetting(&bare), QDCOMM_SUCCESS);
    EXPECT_TRUE(Requests().empty());
    // nginx logs requests that it answers itself too, so this also covers one that did not get as
    // far as the responder.
    EXPECT_EQ(s_pNginx->AccessLog().size(), logged);
}

TEST_F(WebCfgApiServerTest, TheImportReplySaysWhetherTheBookWasTaken)
{
    struct SCase
    {
        const char* szReply;
        int nResult;
    };
    // The word "success" is compared without regard to case. Another text in "result" gives
    // QDCOMM_ERR_INVALID. A reply without a text under that name, or one that is no object, gives
    // QDCOMM_ERR_NOT_FOUND, and one that is no JSON gives QDCOMM_ERR_FAILED.
    const SCase cases[] = {
        {R"({"result":"success"})", QDCOMM_SUCCESS},
        {R"({"result":"SUCCESS","detail":1})", QDCOMM_SUCCESS},
        {R"({"result":"error"})", QDCOMM_ERR_INVALID},
        {R"({"status":"success"})", QDCOMM_ERR_NOT_FOUND},
        {R"({"result":1})", QDCOMM_ERR_NOT_FOUND},
        {R"(["success"])", QDCOMM_ERR_NOT_FOUND},
        {R"("success")", QDCOMM_ERR_NOT_FOUND},
        {"<html>OK</html>", QDCOMM_ERR_FAILED},
    };
    for (const SCase& c : cases)
    {
        Serve(kImportPath, c.szReply);
        CMailDevice device;
        // One entry is needed, because an empty book succeeds without a request and the reply
        // would not be read.
        device.AddMail(1, "One", "one@example.invalid");
        CQDWebCfgApi api;
        Setup(api, "", false);
        EXPECT_EQ(api.ImportSetting(device.Root()), c.nResult) << c.szReply;
    }
}

TEST_F(WebCfgApiServerTest, TheServerMustBeTrusted)
{
    struct SCase
    {
        const char* szName;
        bool bCAFile;
        std::string strPinnedKeys;
        int nResult;
    };
    const std::string pin = s_pNginx->ServerCertificate().strPin;
    const STestCertificate other = s_pNginx->IssueCertificate("other", "IP:127.0.0.1", false);
    // With an empty pin the case "another key pinned" would hold a pair without a pin and no
    // longer test a mismatch.
    ASSERT_FALSE(other.strPin.empty());
    const SCase cases[] = {
        {"the CA", true, "", QDCOMM_SUCCESS},
        {"nothing to trust it with", false, "", QDCOMM_ERR_FAILED},
        {"its pinned key alone", false, std::string(kLoopback) + "=" + pin, QDCOMM_SUCCESS},
        {"another key pinned", true, std::string(kLoopback) + "=" + other.strPin, QDCOMM_ERR_FAILED},
        {"its key pinned for another server", false, "192.0.2.1=" + pin, QDCOMM_ERR_FAILED},
    };
    Serve(kExportPath, R"({"Contacts":{"ContactInfo":[]}})");
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        s_pResponder->ClearRequests();
        // The trust settings are handed over once, to the factory. The client it makes is then
        // used through the interface, which gets only the server and the paths.
        const QD_WEBCFG_CLIENT_FACTORY factory = CQDWebCfgApi::NewFactory(
            CQDString(c.bCAFile ? s_pNginx->CAFile().c_str() : ""), CQDString(c.strPinnedKeys.c_str()));
        std::unique_ptr<IQDWebCfgClientIF> pClient(factory());
        pClient->SetServer(kLoopback, s_pNginx->Port(), "pw", 60000, true);
        pClient->SetURI(kExportPath, "");
        CMailDevice device;
        EXPECT_EQ(pClient->ExportSetting(device.Root()), c.nResult);
        // Nothing reaches the device's web server over a connection it could not prove.
        EXPECT_EQ(Requests().size(), c.nResult == QDCOMM_SUCCESS ? 1u : 0u);
    }
}

TEST_F(WebCfgApiServerTest, TheTimeOutCountsMilliseconds)
{
    CMailDevice device;
    CQDWebCfgApi api;
    // 1000 is one second in milliseconds. The server is set up by hand here because Setup knows
    // only the export and import paths.
    api.SetServer(kLoopback, s_pNginx->Port(), "", 1000, true);
    api.SetURI(kHoldPath, "");
    api.SetTrustSettings(CQDString(s_pNginx->CAFile().c_str()), CQDString());
    // With seconds taken for milliseconds the request would wait past the test's own limit.
    EXPECT_EQ(api.ExportSetting(device.Root()), QDCOMM_ERR_TIMEOUT);
    // The client has given up by now, but the responder still holds its reply and must be let go
    // before the suite stops it.
    s_pResponder->ReleaseHeld();
}
} // namespace
