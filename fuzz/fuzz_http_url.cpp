// fuzz - fuzz targets
// fuzz_http_url: the URLs that the HTTP client builds from a host, port, user name, password and
// path. Every URL it gives must parse (libcurl's own URL parser) with exactly the given host, port
// and user info, and end in the path as given; anything else aborts.
//
// Input: one flag byte (bit 0: HTTPS), then host, port, user name, password and path separated by
// line feeds; the path takes the rest.
#include <arpa/inet.h>
#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "QDHexDigit.h"
#include "QDHttpClient.h"

namespace
{
const int kFields = 5;

// libcurl may write an IPv6 address shorter; it must stay the same address.
bool SameHost(const std::string& given, const std::string& parsed)
{
    if (given == parsed)
        return true;
    if (given.size() < 2 || given.front() != '[' || parsed.size() < 2 || parsed.front() != '[')
        return false;
    unsigned char a[16];
    unsigned char b[16];
    return inet_pton(AF_INET6, given.substr(1, given.size() - 2).c_str(), a) == 1 &&
           inet_pton(AF_INET6, parsed.substr(1, parsed.size() - 2).c_str(), b) == 1 && std::equal(a, a + 16, b);
}

// The part, or "" when the URL has none.
std::string Part(CURLU* url, CURLUPart part, unsigned int flags)
{
    char* text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK || text == nullptr)
        return "";
    std::string value(text);
    curl_free(text);
    return value;
}

// The user info as sent: libcurl's own decoding refuses control bytes, which credentials may hold.
std::string Decoded(const std::string& text)
{
    std::string out;
    for (std::string::size_type i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size() && QDHexDigitValue(text[i + 1]) >= 0 &&
            QDHexDigitValue(text[i + 2]) >= 0)
        {
            out += static_cast<char>(QDHexDigitValue(text[i + 1]) * 16 + QDHexDigitValue(text[i + 2]));
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

void Check(bool condition)
{
    if (!condition)
        abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool bSSL = (data[0] & 1) != 0;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    while (static_cast<int>(fields.size()) < kFields - 1)
    {
        const std::string::size_type end = input.find('\n', start);
        if (end == std::string::npos)
            break;
        fields.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    fields.push_back(input.substr(start));
    fields.resize(kFields);
    // Texts reach the client as C strings: each ends at its first NUL.
    for (std::string& field : fields)
        field = field.c_str();
    const std::string& host = fields[0];
    const long long portValue = std::strtoll(fields[1].c_str(), nullptr, 10);
    const int port = portValue < INT32_MIN || portValue > INT32_MAX ? 0 : static_cast<int>(portValue);
    const std::string& user = fields[2];
    const std::string& password = fields[3];
    const std::string& path = fields[4];

    CQDHttpClient client(CQDString(host.c_str()), port, CQDString(user.c_str()), CQDString(password.c_str()));
    client.SetSetting(QDHTTP_USE_SSL, bSSL);
    const CQDString built = client.GetURL(CQDString(path.c_str()));
    if (built.GetLength() == 0)
        return 0;
    const std::string text(built.GetBuffer(), built.GetLength());
    const CQDString base = client.GetBaseURL();
    Check(text == std::string(base.GetBuffer(), base.GetLength()) + path);

    CURLU* url = curl_url();
    Check(url != nullptr);
    Check(curl_url_set(url, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK);
    Check(Part(url, CURLUPART_SCHEME, 0) == (bSSL ? "https" : "http"));
    Check(SameHost(host, Part(url, CURLUPART_HOST, 0)));
    Check(Part(url, CURLUPART_PORT, 0) == std::to_string(port));
    const bool bUserInfo = !user.empty() && !password.empty();
    Check(Decoded(Part(url, CURLUPART_USER, 0)) == (bUserInfo ? user : ""));
    Check(Decoded(Part(url, CURLUPART_PASSWORD, 0)) == (bUserInfo ? password : ""));
    curl_url_cleanup(url);
    return 0;
}
