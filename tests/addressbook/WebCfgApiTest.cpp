// Tests of the web-configuration exchange without a device: what it refuses before any request
// (a server that is not the device's IP address, a path that could lead elsewhere), and the pins
// it takes for a server from the trust settings.
#include <gtest/gtest.h>

#include <string>

#include "QDCommStatus.h"
#include "QDProperty.h"
#include "QDWebCfgApi.h"
#include "support/TestProcess.h"

namespace
{
const char kLoopback[] = "127.0.0.1";

// One case serves both directions: strPath becomes the export or the import path, and nResult is
// expected from each.
struct SRefusalCase
{
    const char* szName;
    std::string strHost;
    int nPort;
    std::string strPath;
    std::string strPassword;
    int nResult;
};

// The result of an export or import with the case's server and path; nothing listens on the
// loopback port, so a request that is made ends in QDCOMM_ERR_CONNECT.
int Exchange(const SRefusalCase& c, bool bExport)
{
    CQDProperty root(nullptr, nullptr);
    // The tree holds one complete mail entry, since an import with nothing to send succeeds
    // without a request and the cases that expect QDCOMM_ERR_CONNECT would then end in
    // QDCOMM_SUCCESS. No limit object is needed, as its absence means the default limit.
    root.FindProperty("MIB.kvHrAddrBookMngIntegrateSupport", true)->SetBinary("\x80\x00", 2);
    root.FindProperty("MIB.kvHrMailAddrAndGroup.1.Name", true)->SetString(CQDString("Mail"));
    root.FindProperty("MIB.kvHrMailAddrAndGroup.1.NameinKana", true)->SetString(CQDString(""));
    root.FindProperty("MIB.kvHrMailAddrAndGroup.1.Address", true)->SetString(CQDString("a@example.invalid"));
    root.FindProperty("MIB.kvHrMailAddrAndGroup.1.AddressIndex", true)->SetBinary("", 0);
    root.FindProperty("MIB.kvHrMailAddrAndGroup.1.EntryType", true)->SetInt(0);
    CQDWebCfgApi api;
    api.SetServer(c.strHost.c_str(), c.nPort, c.strPassword.c_str(), 2000, true);
    // The unused direction gets an empty path, so a call that took the wrong one would be refused
    // instead of passing unnoticed.
    api.SetURI(bExport ? c.strPath.c_str() : "", bExport ? "" : c.strPath.c_str());
    return bExport ? api.ExportSetting(&root) : api.ImportSetting(&root);
}

TEST(WebCfgApiTest, OnlyTheDevicesOwnServerIsAsked)
{
    const int port = FreeTcpPort(kLoopback);
    // Port 0 is itself a refused value, so without a real port the cases that should reach the
    // connection would fail for the wrong reason.
    ASSERT_NE(port, 0);
    // QDCOMM_ERR_CONNECT means that the input was accepted and a connection tried,
    // QDCOMM_ERR_INVALID that it was refused first. 0177 is octal for 127, and "127.1" is a short
    // form some parsers expand, so both are refused although they could mean loopback. Put behind
    // a host and port, "@elsewhere.invalid" would turn these into user info and name another host.
    // The last password grows from 400 characters to 1200, as each "@" becomes %40.
    const SRefusalCase cases[] = {
        {"the device", kLoopback, port, "/abook", "pw", QDCOMM_ERR_CONNECT},
        {"a path with a query", kLoopback, port, "/abook.cgi?x=1", "", QDCOMM_ERR_CONNECT},
        {"a host name", "localhost", port, "/abook", "", QDCOMM_ERR_INVALID},
        {"a host with a port", "127.0.0.1:8443", port, "/abook", "", QDCOMM_ERR_INVALID},
        {"a host with user info", "x@127.0.0.1", port, "/abook", "", QDCOMM_ERR_INVALID},
        {"a number read as octal elsewhere", "0177.0.0.1", port, "/abook", "", QDCOMM_ERR_INVALID},
        {"a short address", "127.1", port, "/abook", "", QDCOMM_ERR_INVALID},
        {"IPv6 without brackets", "::1", port, "/abook", "", QDCOMM_ERR_INVALID},
        {"IPv6 with one bracket", "[::1", port, "/abook", "", QDCOMM_ERR_INVALID},
        {"no host", "", port, "/abook", "", QDCOMM_ERR_INVALID},
        {"port 0", kLoopback, 0, "/abook", "", QDCOMM_ERR_INVALID},
        {"port 65536", kLoopback, 65536, "/abook", "", QDCOMM_ERR_INVALID},
        {"no path", kLoopback, port, "", "", QDCOMM_ERR_INVALID},
        {"a relative path", kLoopback, port, "abook", "", QDCOMM_ERR_INVALID},
        {"another server", kLoopback, port, "//elsewhere.invalid/abook", "", QDCOMM_ERR_INVALID},
        {"user info in the path", kLoopback, port, "@elsewhere.invalid/abook", "", QDCOMM_ERR_INVALID},
        {"an at sign after the slash", kLoopback, port, "/@elsewhere.invalid", "", QDCOMM_ERR_INVALID},
        {"a fragment", kLoopback, port, "/abook#x", "", QDCOMM_ERR_INVALID},
        {"a space", kLoopback, port, "/a book", "", QDCOMM_ERR_INVALID},
        {"a header in the path", kLoopback, port, "/abook\r\nHost: elsewhere", "", QDCOMM_ERR_INVALID},
        {"a password that makes the path too long", kLoopback, port, "/abook", std::string(400, '@'),
         QDCOMM_ERR_INVALID},
    };
    for (const SRefusalCase& c : cases)
    {
        EXPECT_EQ(Exchange(c, true), c.nResult) << c.szName << " (export)";
        EXPECT_EQ(Exchange(c, false), c.nResult) << c.szName << " (import)";
    }
    CQDWebCfgApi api;
    // Server and path are valid here, so the null tree alone accounts for the result.
    api.SetServer(kLoopback, port, "", 2000, true);
    api.SetURI("/abook", "/abook");
    EXPECT_EQ(api.ExportSetting(nullptr), QDCOMM_ERR_INVALID);
    EXPECT_EQ(api.ImportSetting(nullptr), QDCOMM_ERR_INVALID);
}

TEST(WebCfgApiTest, PinsAreTakenForTheirServerOnly)
{
    struct SCase
    {
        const char* szName;
        const char* szPinnedKeys;
        const char* szHost;
        const char* szPins;
    };
    // A pin may itself end in "=", so a pair has to be divided at its first "=" and not at its
    // last.
    const char kPinA[] = "sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
    const char kPinB[] = "sha256//BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB=";
    const std::string one = std::string("192.0.2.7=") + kPinA;
    const std::string two = one + ";192.0.2.8=" + kPinB + "; 192.0.2.7 = " + kPinB + " ;";
    const std::string both = std::string(kPinA) + ";" + kPinB;
    const std::string v6 = std::string("[2001:DB8::1]=") + kPinA;
    // Only "sha256//" followed by a hash is taken as a pin, so both pairs fall away although the
    // address matches.
    const std::string file = "192.0.2.7=/etc/ssl/private/key.pem;192.0.2.7=sha256//";
    // The table keeps pointers into the strings above, which therefore have to live as long as it
    // does.
    const SCase cases[] = {
        {"none", "", "192.0.2.7", ""},
        {"its own", one.c_str(), "192.0.2.7", kPinA},
        {"another server's", one.c_str(), "192.0.2.8", ""},
        {"two of its own among others", two.c_str(), "192.0.2.7", both.c_str()},
        {"an address that only begins alike", one.c_str(), "192.0.2.70", ""},
        {"IPv6 in any case", v6.c_str(), "[2001:db8::1]", kPinA},
        {"a key file or an empty hash is no pin", file.c_str(), "192.0.2.7", ""},
        {"a pair without a pin", "192.0.2.7;", "192.0.2.7", ""},
    };
    for (const SCase& c : cases)
    {
        const CQDString pins = CQDWebCfgApi::PinsOfHost(CQDString(c.szPinnedKeys), CQDString(c.szHost));
        EXPECT_EQ(std::string(pins.GetBuffer(), pins.GetLength()), c.szPins) << c.szName;
    }
}
} // namespace
