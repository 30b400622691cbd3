// Tests of the HTTP client without a server: its settings, the URLs it builds, and the libcurl
// binding with and without the library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QDCURLWrapper.h"
#include "QDHttpClient.h"

namespace
{
struct SSettingCase
{
    const char* szName;
    int nKey;
    const char* szValue;
    bool bAccepted;
};

TEST(HttpClientSettingsTest, EachKeyTakesOnlyTextItCanRead)
{
    const SSettingCase cases[] = {
        {"time-out in seconds", QDHTTP_TIMEOUT, "30", true},
        {"empty time-out", QDHTTP_TIMEOUT, "", true},
        {"time-out as a word", QDHTTP_TIMEOUT, "abc", false},
        {"unnamed numeric key", 1, "x1", false},
        {"length", QDHTTP_CONTENT_LENGTH, "2", true},
        {"length with a unit", QDHTTP_CONTENT_LENGTH, "2 bytes", false},
        {"chunked TRUE", QDHTTP_CHUNKED, "TRUE", true},
        {"chunked as a number", QDHTTP_CHUNKED, "0", true},
        {"chunked maybe", QDHTTP_CHUNKED, "maybe", false},
        {"verify false", QDHTTP_VERIFY_PEER, "false", true},
        {"verify yes", QDHTTP_VERIFY_PEER, "yes", false},
        {"content type is free text", QDHTTP_CONTENT_TYPE, "maybe", true},
        {"CA file is free text", QDHTTP_CA_FILE, "/etc/ssl/a b.pem", true},
    };
    for (const SSettingCase& c : cases)
    {
        CQDHttpClient client;
        client.SetSetting(c.nKey, "1");
        bool bRefused = false;
        try
        {
            client.SetSetting(c.nKey, CQDString(c.szValue));
        }
        catch (bool value)
        {
            bRefused = true;
            EXPECT_FALSE(value) << c.szName;
        }
        EXPECT_EQ(!bRefused, c.bAccepted) << c.szName;
        const CQDString stored = client.GetSetting(c.nKey);
        EXPECT_STREQ(stored.GetBuffer(), c.bAccepted ? c.szValue : "1") << c.szName;
    }
}

TEST(HttpClientSettingsTest, NumbersAndBooleansAreStoredAsText)
{
    CQDHttpClient client;
    EXPECT_EQ(client.GetSetting(QDHTTP_TIMEOUT).GetLength(), 0);
    EXPECT_EQ(client.GetSetting(QDHTTP_TIMEOUT).GetCharset(), QD_CHARSET_UTF8);
    client.SetSetting(QDHTTP_TIMEOUT, 60);
    client.SetSetting(QDHTTP_CONTENT_LENGTH, 4294967296L);
    client.SetSetting(QDHTTP_USE_SSL, true);
    client.SetSetting(QDHTTP_CHUNKED, false);
    // A literal text stays text (not the boolean that its pointer would convert to).
    client.SetSetting(QDHTTP_CONTENT_TYPE, "application/json");
    EXPECT_STREQ(client.GetSetting(QDHTTP_TIMEOUT).GetBuffer(), "60");
    EXPECT_STREQ(client.GetSetting(QDHTTP_CONTENT_LENGTH).GetBuffer(), "4294967296");
    EXPECT_STREQ(client.GetSetting(QDHTTP_USE_SSL).GetBuffer(), "true");
    EXPECT_STREQ(client.GetSetting(QDHTTP_CHUNKED).GetBuffer(), "false");
    EXPECT_STREQ(client.GetSetting(QDHTTP_CONTENT_TYPE).GetBuffer(), "application/json");
    client.ClearSettings();
    EXPECT_EQ(client.GetSetting(QDHTTP_USE_SSL).GetLength(), 0);
}

struct SURLCase
{
    const char* szName;
    std::string strHost;
    int nPort;
    const char* szUser;
    const char* szPassword;
    bool bSSL;
    std::string strPath;
    const char* szURL;
};

TEST(HttpClientURLTest, BuildsTheURLOfAUsablePathOnItsServer)
{
    const std::string longest = "/" + std::string(1023, 'a');
    const SURLCase cases[] = {
        {"https with its port", "192.0.2.7", 443, "", "", true, "/x", "https://192.0.2.7:443/x"},
        {"user info when both are set", "192.0.2.7", 443, "admin", "pw", true, "/x", "https://admin:pw@192.0.2.7:443/x"},
        {"only a user name", "192.0.2.7", 443, "admin", "", true, "/x", "https://192.0.2.7:443/x"},
        {"only a password", "192.0.2.7", 443, "", "pw", true, "/x", "https://192.0.2.7:443/x"},
        {"plain http", "192.0.2.7", 80, "", "", false, "/x", "http://192.0.2.7:80/x"},
        {"host name", "printer-3.example", 8080, "", "", false, "/x", "http://printer-3.example:8080/x"},
        {"user info percent-encoded", "192.0.2.7", 443, "a@b", "p:w/\xC3\xA9", true, "/x",
         "https://a%40b:p%3Aw%2F%C3%A9@192.0.2.7:443/x"},
        {"query kept as it stands", "192.0.2.7", 443, "", "", true, "/cgi?a=1&b=%41", "https://192.0.2.7:443/cgi?a=1&b=%41"},
        {"empty path", "192.0.2.7", 443, "", "", true, "", "https://192.0.2.7:443"},
        {"longest path", "192.0.2.7", 443, "", "", true, longest, nullptr},
        {"IPv6 in brackets", "[2001:db8::7]", 443, "", "", true, "/x", "https://[2001:db8::7]:443/x"},
        {"highest port", "192.0.2.7", 65535, "", "", false, "/x", "http://192.0.2.7:65535/x"},
        // Refused: the request would go nowhere or to another host.
        {"empty host", "", 443, "admin", "pw", true, "/x", ""},
        {"path without a leading slash", "192.0.2.7", 443, "", "", true, "x", ""},
        {"path naming another host", "192.0.2.7", 443, "", "", true, "//evil.example/x", ""},
        {"path with user info", "192.0.2.7", 443, "", "", true, "@evil.example/x", ""},
        {"path with an at sign", "192.0.2.7", 443, "", "", true, "/a@evil.example", ""},
        {"path with a backslash", "192.0.2.7", 443, "", "", true, "/a\\b", ""},
        {"path with a fragment", "192.0.2.7", 443, "", "", true, "/a#b", ""},
        {"path with a space", "192.0.2.7", 443, "", "", true, "/a b", ""},
        {"path with a line break", "192.0.2.7", 443, "", "", true, "/a\r\nHost: evil", ""},
        {"path too long", "192.0.2.7", 443, "", "", true, longest + "a", ""},
        {"host with a path", "evil.example/x", 443, "", "", true, "/x", ""},
        {"host with a port", "192.0.2.7:8443", 443, "", "", true, "/x", ""},
        {"host with user info", "a@192.0.2.7", 443, "", "", true, "/x", ""},
        {"host as a short number", "127.1", 443, "", "", true, "/x", ""},
        {"host as a hexadecimal number", "0x7f.0.0.1", 443, "", "", true, "/x", ""},
        {"IPv6 without its bracket", "[::1", 443, "", "", true, "/x", ""},
        {"IPv6 with a zone", "[fe80::1%25eth0]", 443, "", "", true, "/x", ""},
        {"host not in ASCII", "dr\xC3\xBC" "cker", 443, "", "", true, "/x", ""},
        {"port 0", "192.0.2.7", 0, "", "", true, "/x", ""},
        {"negative port", "192.0.2.7", -1, "", "", true, "/x", ""},
        {"port above 65535", "192.0.2.7", 65536, "", "", true, "/x", ""},
    };
    for (const SURLCase& c : cases)
    {
        CQDHttpClient client(CQDString(c.strHost.c_str()), c.nPort, CQDString(c.szUser), CQDString(c.szPassword));
        client.SetSetting(QDHTTP_USE_SSL, c.bSSL);
        const std::string expected = c.szURL != nullptr ? c.szURL : "https://192.0.2.7:443" + c.strPath;
        EXPECT_STREQ(client.GetURL(CQDString(c.strPath.c_str())).GetBuffer(), expected.c_str()) << c.szName;
    }
    // Without a host, or without an endpoint, there is no base either.
    EXPECT_EQ(CQDHttpClient(CQDString(""), 443).GetBaseURL().GetLength(), 0);
    EXPECT_EQ(CQDHttpClient().GetBaseURL().GetLength(), 0);
}

struct SBindingCase
{
    const char* szName;
    const char* szLibrary;
};

TEST(HttpClientBindingTest, WithoutLibcurlEveryRequestFailsAtOnce)
{
    const SBindingCase cases[] = {
        {"no such library", "libqd-no-such-curl.so.4"},
        {"a library without libcurl's entry points", "libz.so.1"},
    };
    for (const SBindingCase& c : cases)
    {
        CQDCURLWrapper curl(c.szLibrary);
        EXPECT_FALSE(curl.IsLoaded()) << c.szName;
        EXPECT_EQ(curl.GlobalInit(CURL_GLOBAL_ALL), CURLE_FAILED_INIT) << c.szName;
        EXPECT_FALSE(curl.IsGlobalInit()) << c.szName;
        EXPECT_EQ(curl.GetInitCount(), 0) << c.szName;
        curl.GlobalCleanup();
        EXPECT_EQ(curl.GetInitCount(), 0) << c.szName;
        EXPECT_EQ(curl.EasyInit(), nullptr) << c.szName;
        EXPECT_EQ(curl.SlistAppend(nullptr, "Accept: */*"), nullptr) << c.szName;

        CQDCURLWrapper* previous = CQDCURLWrapper::SetInstance(&curl);
        CQDHttpClient client(CQDString("127.0.0.1"), 9);
        QDHTTP_REPLY reply = {nullptr, 0};
        bool bThrown = false;
        try
        {
            client.ExecRequest(QDHTTP_POST, CQDString("/x"), "{}", &reply);
        }
        catch (_QDCOMM_STATUS status)
        {
            bThrown = true;
            EXPECT_EQ(status, QDCOMM_ERR_INITIALIZE) << c.szName;
        }
        EXPECT_TRUE(bThrown) << c.szName;
        EXPECT_EQ(reply.data, nullptr) << c.szName;
        CQDCURLWrapper::SetInstance(previous);
    }
}

TEST(HttpClientBindingTest, LibcurlsGlobalStateFollowsTheCount)
{
    CQDCURLWrapper curl;
    ASSERT_TRUE(curl.IsLoaded());
    CQDCURLWrapper* previous = CQDCURLWrapper::SetInstance(&curl);
    // Before GlobalInit there is no transfer handle.
    EXPECT_EQ(curl.EasyInit(), nullptr);
    CQDHttpClient client(CQDString("127.0.0.1"), 9);
    EXPECT_THROW(client.ExecRequest(QDHTTP_GET, CQDString("/x"), nullptr, nullptr), _QDCOMM_STATUS);

    ASSERT_EQ(curl.GlobalInit(CURL_GLOBAL_ALL), CURLE_OK);
    ASSERT_EQ(curl.GlobalInit(CURL_GLOBAL_ALL), CURLE_OK);
    EXPECT_EQ(curl.GetInitCount(), 2);
    CURL* handle = curl.EasyInit();
    EXPECT_NE(handle, nullptr);
    curl.EasyCleanup(handle);
    curl.GlobalCleanup();
    EXPECT_EQ(curl.GetInitCount(), 1);
    EXPECT_TRUE(curl.IsGlobalInit());
    curl.GlobalCleanup();
    EXPECT_EQ(curl.GetInitCount(), 0);
    EXPECT_FALSE(curl.IsGlobalInit());
    EXPECT_EQ(curl.EasyInit(), nullptr);
    curl.GlobalCleanup();
    EXPECT_EQ(curl.GetInitCount(), 0);
    CQDCURLWrapper::SetInstance(previous);
}
} // namespace
