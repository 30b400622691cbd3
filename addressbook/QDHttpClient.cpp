// QDAddressBook - address-book exchange
// QDHttpClient: one synchronous HTTP or HTTPS request through libcurl.
#include "QDHttpClient.h"

#include <arpa/inet.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "QDCURLWrapper.h"
#include "QDTrace.h"
#include "QDWebCfgClientIF.h"

namespace
{
// One blocking request is assembled from the client's settings, sent through libcurl and reduced
// to a result code. ExecRequest collects the header lines, has GetURL check and join host, port,
// credentials and path, sets the options and runs the transfer. During the transfer libcurl hands
// the reply over in pieces, which WriteCallback appends to the caller's buffer. Setup errors such
// as a bad URL or an unknown method are thrown as result codes, while the outcome of the transfer
// is returned, so callers must handle both ways. Two small guard classes release the libcurl
// handle and the header list on either path.
const char kModule[] = "QDCom";
const char kFile[] = "QDHttpClient";
const char kHttpScheme[] = "http://";
const char kHttpsScheme[] = "https://";
const int kMaxPort = 65535;
const char kUpperHexDigits[] = "0123456789ABCDEF";
// The reply statuses with a result of their own, and the bounds of the status classes.
const long kStatusRedirectFrom = 300;
const long kStatusClientErrorFrom = 400;
const long kStatusNotFound = 404;
const long kStatusRequestTimeout = 408;

// Plain ASCII ranges, so the program's locale has no influence on what is encoded.
bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Every byte outside the unreserved set as "%" and two upper-case hexadecimal digits.
void AppendPercentEncoded(CQDString& out, const CQDString& text)
{
    const char* bytes = text.GetBuffer();
    for (int i = 0; i < text.GetLength(); ++i)
    {
        // Without the cast a byte of 0x80 or more could be negative, and the shift below would
        // index outside the digit table. A space becomes "%20", the byte 0xE9 "%E9".
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (IsUnreserved(c))
        {
            out += static_cast<char>(c);
            continue;
        }
        out += '%';
        out += kUpperHexDigits[c >> 4];
        out += kUpperHexDigits[c & 0x0F];
    }
}

// Decimal digits only, 1 to 65535.
bool IsPortText(const CQDString& port)
{
    const int length = port.GetLength();
    // Five digits at most keep the value below 100000, so the sum cannot overflow before the range
    // test. Leading zeros pass: "00080" is 80.
    if (length == 0 || length > 5)
        return false;
    long value = 0;
    for (int i = 0; i < length; ++i)
    {
        const char c = port.GetAt(i);
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= kMaxPort;
}

bool IsIPAddress(int family, const std::string& text)
{
    // Sized for an IPv6 address, the larger of the two families, so one buffer serves both.
    unsigned char address[sizeof(struct in6_addr)];
    return inet_pton(family, text.c_str(), address) == 1;
}

// The transfer handle of one request, released on every way out.
class CEasyHandle
{
public:
    explicit CEasyHandle(CQDCURLWrapper& curl) : m_curl(curl), m_pHandle(curl.EasyInit()) {}
    ~CEasyHandle()
    {
        if (m_pHandle != nullptr)
            m_curl.EasyCleanup(m_pHandle);
    }
    // A copy would release the same handle a second time.
    CEasyHandle(const CEasyHandle&) = delete;
    CEasyHandle& operator=(const CEasyHandle&) = delete;

    CURL* Get() const { return m_pHandle; }

private:
    CQDCURLWrapper& m_curl;
    CURL* m_pHandle;
};

// The request's header lines, released on every way out.
class CHeaderList
{
public:
    explicit CHeaderList(CQDCURLWrapper& curl) : m_curl(curl), m_pList(nullptr) {}
    ~CHeaderList()
    {
        if (m_pList != nullptr)
            m_curl.SlistFreeAll(m_pList);
    }
    CHeaderList(const CHeaderList&) = delete;
    CHeaderList& operator=(const CHeaderList&) = delete;

    // False when the line could not be added (the list is then unchanged).
    bool Append(const CQDString& line)
    {
        curl_slist* list = m_curl.SlistAppend(m_pList, line.GetBuffer());
        // A null result must not replace m_pList, or the lines added earlier could no longer be
        // released.
        if (list == nullptr)
            return false;
        m_pList = list;
        return true;
    }
    curl_slist* Get() const { return m_pList; }

private:
    CQDCURLWrapper& m_curl;
    curl_slist* m_pList;
};

// The write function libcurl calls, with libcurl's own signature.
size_t WriteToReply(char* data, size_t size, size_t count, void* reply)
{
    return CQDHttpClient::WriteCallback(data, size, count, static_cast<QDHTTP_REPLY*>(reply));
}

int MapResult(CURLcode code, long status)
{
    // The transfer's own result comes first; the HTTP status counts only when libcurl reports
    // success.
    switch (code)
    {
    case CURLE_OK:
        break;
    case CURLE_COULDNT_CONNECT:
        return QDCOMM_ERR_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
        return QDCOMM_ERR_TIMEOUT;
    default:
        return QDCOMM_ERR_FAILED;
    }
    // 404 and 408 must be tested before the general bound of 400, which would swallow them.
    if (status == kStatusNotFound)
        return QDCOMM_ERR_NOT_FOUND;
    if (status == kStatusRequestTimeout)
        return QDCOMM_ERR_TIMEOUT;
    if (status >= kStatusClientErrorFrom)
        return QDCOMM_ERR_FAILED;
    if (status < kStatusRedirectFrom)
        return QDCOMM_SUCCESS;
    // What remains is 300 to 399: ExecRequest does not ask libcurl to follow redirects, so they
    // arrive here as a final status.
    return QDCOMM_ERR_INVALID;
}

// Logs the results that are returned; codes thrown by ExecRequest do not pass through here.
int Finish(int result)
{
    TraceLog(kModule, kFile, __LINE__, 0, "%s = %d", "CQDHttpClient::ExecRequest() : Finished", result);
    return result;
}
} // namespace

CQDHttpClient::~CQDHttpClient() = default;

bool CQDHttpClient::IsRequestPath(const CQDString& path)
{
    if (!QDIsWebCfgPath(path))
        return false;
    const char* bytes = path.GetBuffer();
    // GetURL appends the path without encoding it, so characters that would change how the URL is
    // split or sent are refused: "#" would start a fragment, and a space would break the request
    // line.
    return std::strpbrk(bytes, "@\\# ") == nullptr;
}

bool CQDHttpClient::IsHostText(const CQDString& host)
{
    const std::string text(host.GetBuffer(), host.GetLength());
    if (text.empty())
        return false;
    if (text.front() == '[')
        return IsIPLiteral(host);
    bool allLabelsNumeric = true;
    bool labelStart = true;
    for (const char c : text)
    {
        if (!IsUnreserved(static_cast<unsigned char>(c)))
            return false;
        if (labelStart && !(c >= '0' && c <= '9'))
            allLabelsNumeric = false;
        labelStart = c == '.';
    }
    // True here when the text ends in a dot; such a name is not held to the address test.
    if (labelStart)
        allLabelsNumeric = false;
    return !allLabelsNumeric || IsIPAddress(AF_INET, text);
}

bool CQDHttpClient::IsIPLiteral(const CQDString& host)
{
    const std::string text(host.GetBuffer(), host.GetLength());
    // inet_pton gets a C string and would stop at an embedded null, accepting an address with more
    // text behind it.
    if (text.find('\0') != std::string::npos)
        return false;
    // inet_pton wants the IPv6 address without its brackets. The size test excludes "[]"; an IPv6
    // address without brackets falls through to the IPv4 test and fails.
    if (text.size() > 2 && text.front() == '[' && text.back() == ']')
        return IsIPAddress(AF_INET6, text.substr(1, text.size() - 2));
    return IsIPAddress(AF_INET, text);
}

CQDString CQDHttpClient::PercentEncoded(const CQDString& text)
{
    CQDString out;
    AppendPercentEncoded(out, text);
    return out;
}

CQDString CQDHttpClient::GetBaseURL() const
{
    // An empty port is valid and leaves the scheme's default. An empty result tells GetURL and
    // ExecRequest that no URL can be formed.
    if (!IsHostText(m_strHost) || (m_strPort.GetLength() > 0 && !IsPortText(m_strPort)))
        return CQDString(QD_CHARSET_UTF8);
    CQDString url(GetSetting(QDHTTP_USE_SSL).ToBool(false) ? kHttpsScheme : kHttpScheme);
    // Credentials go in only when both parts are set. Encoding keeps their own ":" and "@" from
    // being read as separators: "p@ss" becomes "p%40ss".
    if (m_strUserName.GetLength() > 0 && m_strPassword.GetLength() > 0)
    {
        AppendPercentEncoded(url, m_strUserName);
        url += ':';
        AppendPercentEncoded(url, m_strPassword);
        url += '@';
    }
    url += m_strHost;
    if (m_strPort.GetLength() > 0)
    {
        url += ':';
        url += m_strPort;
    }
    return url;
}

CQDString CQDHttpClient::GetURL(const CQDString& path) const
{
    CQDString url = GetBaseURL();
    // An empty path is not an error: the base URL alone is the result.
    if (url.GetLength() == 0 || path.GetLength() == 0)
        return url;
    if (!IsRequestPath(path))
        return CQDString(QD_CHARSET_UTF8);
    url += path;
    return url;
}

size_t CQDHttpClient::WriteCallback(const void* data, size_t size, size_t count, QDHTTP_REPLY* reply)
{
    // Tests by division, since the product itself could wrap round. Returning fewer bytes than
    // offered makes libcurl end the transfer, which MapResult turns into QDCOMM_ERR_FAILED.
    if (size != 0 && count > SIZE_MAX / size)
        return 0;
    const size_t n = size * count;
    // Without a reply the bytes are reported as taken, so the transfer runs to its end and the
    // body is dropped.
    if (reply == nullptr)
        return n;
    const size_t held = reply->size > 0 ? static_cast<size_t>(reply->size) : 0;
    // The size is an int: a reply that would pass INT_MAX bytes ends the transfer.
    if (n > static_cast<size_t>(INT_MAX) - 1 - held)
        return 0;
    // One byte more than the data, for the closing null: 5 bytes held and 3 new ones need 9, and
    // the size becomes 8. If realloc fails, the old block stays valid and reply still owns it.
    char* grown = static_cast<char*>(std::realloc(reply->data, held + n + 1));
    if (grown == nullptr)
        return 0;
    if (n > 0)
        std::memcpy(grown + held, data, n);
    grown[held + n] = '\0';
    reply->data = grown;
    reply->size = static_cast<int>(held + n);
    return n;
}

int CQDHttpClient::ExecRequest(int method, const CQDString& path, const char* body, QDHTTP_REPLY* reply)
{
    TraceLog(kModule, kFile, __LINE__, 0, "%s", "CQDHttpClient::ExecRequest() : Start");
    CQDCURLWrapper* curl = CQDCURLWrapper::GetInstance();
    if (curl == nullptr)
        throw QDCOMM_ERR_INITIALIZE;
    CEasyHandle handle(*curl);
    CURL* h = handle.Get();
    if (h == nullptr)
        throw QDCOMM_ERR_INITIALIZE;

    // The body is text ended by a null: no length is given to libcurl, which measures the string
    // itself. It also keeps only the pointer, so the body must live until the transfer is over.
    const bool bSendsBody = method == QDHTTP_POST || method == QDHTTP_PUT;
    // libcurl does not copy the list, so it has to outlive EasyPerform.
    CHeaderList headers(*curl);
    // A failed append is only noted here and acted on after the reply has been emptied, so the
    // caller does not find an earlier answer in it.
    bool bHeaders = true;
    const CQDString contentType = GetSetting(QDHTTP_CONTENT_TYPE);
    if (contentType.GetLength() > 0)
    {
        CQDString line("Content-Type: ");
        line += contentType;
        const CQDString charset = GetSetting(QDHTTP_CHARSET);
        if (charset.GetLength() > 0)
        {
            line += ";charset=";
            line += charset;
        }
        bHeaders = headers.Append(line);
    }
    else if (bSendsBody)
    {
        // libcurl would announce a form otherwise.
        bHeaders = headers.Append(CQDString("Content-Type:"));
    }
    const CQDString contentLength = GetSetting(QDHTTP_CONTENT_LENGTH);
    // A positive length rules out chunked transfer; the two headers are never sent together.
    if (contentLength.ToInt(0) > 0)
    {
        CQDString line("Content-Length: ");
        line += contentLength;
        // Append stands first so that it runs even when an earlier line has failed.
        bHeaders = headers.Append(line) && bHeaders;
    }
    else if (GetSetting(QDHTTP_CHUNKED).ToBool(false))
    {
        bHeaders = headers.Append(CQDString("Transfer-Encoding: chunked")) && bHeaders;
    }
    curl->EasySetopt(h, CURLOPT_HTTPHEADER, static_cast<const void*>(headers.Get()));

    const CQDString url = GetURL(path);
    if (url.GetLength() == 0)
        throw QDCOMM_ERR_INVALID;
    curl->EasySetopt(h, CURLOPT_URL, static_cast<const void*>(url.GetBuffer()));

    if (GetSetting(QDHTTP_USE_SSL).ToBool(false))
    {
        const CQDString caFile = GetSetting(QDHTTP_CA_FILE);
        // Without a file libcurl keeps its default certificate store.
        if (caFile.GetLength() > 0)
            curl->EasySetopt(h, CURLOPT_CAINFO, static_cast<const void*>(caFile.GetBuffer()));
        const CQDString pinnedKey = GetSetting(QDHTTP_PINNED_KEY);
        if (pinnedKey.GetLength() > 0)
        {
            curl->EasySetopt(h, CURLOPT_PINNEDPUBLICKEY, static_cast<const void*>(pinnedKey.GetBuffer()));
            // The pin then vouches for the server alone.
            if (!GetSetting(QDHTTP_VERIFY_PEER).ToBool(true))
            {
                curl->EasySetopt(h, CURLOPT_SSL_VERIFYPEER, 0L);
                curl->EasySetopt(h, CURLOPT_SSL_VERIFYHOST, 0L);
            }
        }
    }
    curl->EasySetopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // In seconds for the whole transfer; 0, also the fallback for a missing setting, means no
    // limit to libcurl.
    curl->EasySetopt(h, CURLOPT_TIMEOUT, static_cast<long>(GetSetting(QDHTTP_TIMEOUT).ToInt(0)));
    // libcurl's own time-outs must not raise signals in a program of several threads.
    curl->EasySetopt(h, CURLOPT_NOSIGNAL, 1L);

    switch (method)
    {
    case QDHTTP_POST:
        curl->EasySetopt(h, CURLOPT_POST, 1L);
        break;
    case QDHTTP_GET:
        curl->EasySetopt(h, CURLOPT_HTTPGET, 1L);
        break;
    case QDHTTP_PUT:
        // The body set below makes libcurl prepare a POST; this replaces only the verb in the
        // request line.
        curl->EasySetopt(h, CURLOPT_CUSTOMREQUEST, static_cast<const void*>("PUT"));
        break;
    case QDHTTP_DELETE:
        curl->EasySetopt(h, CURLOPT_CUSTOMREQUEST, static_cast<const void*>("DELETE"));
        break;
    default:
        throw QDCOMM_ERR_INVALID;
    }
    // A body on any other method would turn the request into a POST.
    if (bSendsBody)
        curl->EasySetopt(h, CURLOPT_POSTFIELDS, static_cast<const void*>(body != nullptr ? body : ""));
    curl->EasySetopt(h, CURLOPT_WRITEDATA, static_cast<const void*>(reply));
    // Set even for a null reply, as libcurl's default function would write the body to standard
    // output.
    curl->EasySetopt(h, CURLOPT_WRITEFUNCTION, static_cast<curl_write_callback>(WriteToReply));

    if (reply != nullptr)
    {
        // A used buffer is exchanged for an empty string, while a null one stays null until bytes
        // arrive. The buffer must come from malloc or realloc, because it is freed here and grown
        // with realloc; after the call it belongs to the caller.
        if (reply->data != nullptr)
        {
            std::free(reply->data);
            reply->data = static_cast<char*>(std::malloc(1));
            if (reply->data != nullptr)
                reply->data[0] = '\0';
        }
        reply->size = 0;
    }
    if (!bHeaders)
        return Finish(QDCOMM_ERR_FAILED);

    const CURLcode code = curl->EasyPerform(h);
    // Stays 0 when no response came.
    long status = 0;
    curl->EasyGetinfo(h, CURLINFO_RESPONSE_CODE, &status);
    return Finish(MapResult(code, status));
}
