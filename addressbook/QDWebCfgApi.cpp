// QDAddressBook - address-book exchange
// QDWebCfgApi: CQDWebCfgApi, the exchange of a device's address book with its built-in web server.
#include "QDWebCfgApi.h"

#include <picojson.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "QDCURLWrapper.h"
#include "QDCommStatus.h"
#include "QDException.h"
#include "QDHttpClient.h"
#include "QDTrace.h"
#include "QDWebCfgTranslator.h"

namespace
{
const char kModule[] = "QDCom";
const char kFile[] = "QDWebCfgApi";

const int kDefaultPort = 80;
const int kMaxPort = 65535;
const int kDefaultTimeoutMs = 60000;
const int kMillisecondsPerSecond = 1000;
const char kContentType[] = "application/json";
const char kCharset[] = "utf-8";
const char kExportBody[] = "{}";
const char kPasswordQuery[] = "?admin_password=";
const char kResult[] = "result";
const char kSuccess[] = "success";
// The bodies that carry no address book.
const char kEmptyObject[] = "{}";
// What an unset picojson value serializes to, as when nothing has filled m_pJsonValue.
const char kNull[] = "null";
const char kPinPrefix[] = "sha256//";
const char kPinSeparator = ';';
const char kPinHostEnd = '=';

// The reply body, released on every way out.
class CReply
{
public:
    // Starts out null, so the destructor's free does nothing when a request fails before it stores
    // a body.
    CReply() : m_reply{nullptr, 0} {}
    // The body is released with free, so whoever fills the reply must allocate it with malloc or
    // its kin.
    ~CReply() { std::free(m_reply.data); }
    // A copy would hold the same pointer and free the body twice.
    CReply(const CReply&) = delete;
    CReply& operator=(const CReply&) = delete;

    QDHTTP_REPLY* Get() { return &m_reply; }
    // Never null: a reply without a body gives "" and, from Size, 0, a valid empty range for
    // ParseReply to walk.
    const char* Data() const { return m_reply.data != nullptr ? m_reply.data : ""; }
    size_t Size() const { return m_reply.data != nullptr && m_reply.size > 0 ? static_cast<size_t>(m_reply.size) : 0; }

private:
    QDHTTP_REPLY m_reply;
};

// Strips blanks and tabs only; a text made of nothing else gives an empty string.
CQDString Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return CQDString();
    const size_t last = text.find_last_not_of(" \t");
    return CQDString(text.substr(first, last - first + 1).c_str());
}

// Traces the result and returns it, so the callers can end with one statement. Only the label and
// the number reach the trace.
int Finish(const char* what, int result)
{
    TraceLog(kModule, kFile, __LINE__, 0, "%s = %d", what, result);
    return result;
}
} // namespace

CQDWebCfgApi::CQDWebCfgApi()
    : m_nPort(kDefaultPort)
    , m_nTimeout(kDefaultTimeoutMs)
    , m_bUseSSL(false)
    , m_pJsonValue(std::make_unique<picojson::value>())
    , m_bGlobalInit(false)
{
    // A missing wrapper or a failed GlobalInit does not stop construction; it only leaves the flag
    // false.
    if (CQDCURLWrapper* curl = CQDCURLWrapper::GetInstance())
        m_bGlobalInit = curl->GlobalInit(CURL_GLOBAL_ALL) == CURLE_OK;
}

CQDWebCfgApi::~CQDWebCfgApi()
{
    // libcurl counts its global users, so a cleanup without a successful init of our own would
    // take away another user's count.
    if (m_bGlobalInit)
    {
        if (CQDCURLWrapper* curl = CQDCURLWrapper::GetInstance())
            curl->GlobalCleanup();
    }
}

// Stores the values unchecked; RequestPath judges them when a request is made. A null host becomes
// empty and is refused there, while a null password becomes empty and leaves the query out.
void CQDWebCfgApi::SetServer(const char* host, int port, const char* adminPassword, int timeout, bool useSSL)
{
    m_strHost = host != nullptr ? host : "";
    m_nPort = port;
    m_strAdminPassword = adminPassword != nullptr ? adminPassword : "";
    m_nTimeout = timeout;
    m_bUseSSL = useSSL;
}

void CQDWebCfgApi::SetURI(const char* exportURI, const char* importURI)
{
    m_strExportURI = exportURI != nullptr ? exportURI : "";
    m_strImportURI = importURI != nullptr ? importURI : "";
}

void CQDWebCfgApi::SetTrustSettings(const CQDString& caFile, const CQDString& pinnedKeys)
{
    m_strCAFile = caFile;
    m_strPinnedKeys = pinnedKeys;
}

QD_WEBCFG_CLIENT_FACTORY CQDWebCfgApi::NewFactory(const CQDString& caFile, const CQDString& pinnedKeys)
{
    // The settings are captured by value, so the factory stays usable after the caller's strings
    // are gone. Each call returns a new client that the caller has to release.
    return [caFile, pinnedKeys]() -> IQDWebCfgClientIF* {
        auto* pClient = new CQDWebCfgApi();
        pClient->SetTrustSettings(caFile, pinnedKeys);
        return pClient;
    };
}

// Walks the pairs one by one and collects every pin whose address matches. For host A,
// "A=sha256//x=;B=sha256//y=;A=sha256//z=" gives "sha256//x=;sha256//z=".
CQDString CQDWebCfgApi::PinsOfHost(const CQDString& pinnedKeys, const CQDString& host)
{
    CQDString pins;
    const std::string text(pinnedKeys.GetBuffer(), pinnedKeys.GetLength());
    size_t start = 0;
    // After the last pair start becomes size + 1, which ends the loop. An empty text runs through
    // once, as a pair without "=", and is skipped.
    while (start <= text.size())
    {
        size_t end = text.find(kPinSeparator, start);
        if (end == std::string::npos)
            end = text.size();
        const std::string pair = text.substr(start, end - start);
        start = end + 1;
        // The pin's base64 ends in "=": the address ends at the first one.
        const size_t split = pair.find(kPinHostEnd);
        // Addresses are compared as text, ignoring case, which matters for the hex digits of IPv6.
        // Two different spellings of one address do not match, and the brackets count too.
        if (split == std::string::npos || Trimmed(pair.substr(0, split)).CompareNoCase(host) != 0)
            continue;
        // The prefix has 8 characters, so a pin needs at least 9; a bare "sha256//" is dropped
        // like any other unusable entry.
        const CQDString pin = Trimmed(pair.substr(split + 1));
        // libcurl would read anything else as the name of a key file.
        if (pin.GetLength() <= static_cast<int>(sizeof kPinPrefix - 1) ||
            std::string(pin.GetBuffer()).compare(0, sizeof kPinPrefix - 1, kPinPrefix) != 0)
            continue;
        // libcurl accepts several pins in one string separated by ";" and is satisfied when one of
        // them matches.
        if (pins.GetLength() > 0)
            pins += kPinSeparator;
        pins += pin;
    }
    return pins;
}

bool CQDWebCfgApi::RequestPath(const CQDString& uri, CQDString& path, int& result) const
{
    // Set first so that each early return below reports the refusal; success is stored only once
    // every check has passed.
    result = QDCOMM_ERR_INVALID;
    // Only the device's own address, and a path that stays on its server.
    if (m_strHost.GetLength() == 0 || uri.GetLength() == 0 || !CQDHttpClient::IsIPLiteral(m_strHost) ||
        m_nPort < 1 || m_nPort > kMaxPort || !CQDHttpClient::IsRequestPath(uri))
        return false;
    path = uri;
    if (m_strAdminPassword.GetLength() > 0)
    {
        path += kPasswordQuery;
        path += CQDHttpClient::PercentEncoded(m_strAdminPassword);
    }
    // The second check covers the path as it will be sent, with the password query now part of it.
    if (!CQDHttpClient::IsRequestPath(path))
        return false;
    result = QDCOMM_SUCCESS;
    return true;
}

// Rounding up keeps a short timeout from turning into 0: 1 ms gives 1 second, and 1500 ms gives
// (1500 + 999) / 1000 = 2. The sum is taken in 64 bits because adding 999 to a large int could
// overflow. A timeout of zero or less gives 0.
void CQDWebCfgApi::ConfigureClient(CQDHttpClient& client, int contentLength) const
{
    // The client counts whole seconds.
    const int64_t seconds =
        m_nTimeout > 0 ? (static_cast<int64_t>(m_nTimeout) + kMillisecondsPerSecond - 1) / kMillisecondsPerSecond : 0;
    client.SetSetting(QDHTTP_TIMEOUT, static_cast<long>(seconds));
    client.SetSetting(QDHTTP_USE_SSL, m_bUseSSL);
    // Looked up for this host alone, so a pin set for another device leaves the certificate check
    // on here.
    const CQDString pins = PinsOfHost(m_strPinnedKeys, m_strHost);
    if (pins.GetLength() > 0)
    {
        // A device's own certificate names no CA we know: its pinned key vouches for it alone.
        client.SetSetting(QDHTTP_PINNED_KEY, pins);
        client.SetSetting(QDHTTP_VERIFY_PEER, false);
    }
    else
        client.SetSetting(QDHTTP_VERIFY_PEER, true);
    if (m_strCAFile.GetLength() > 0)
        client.SetSetting(QDHTTP_CA_FILE, m_strCAFile);
    client.SetSetting(QDHTTP_CONTENT_TYPE, kContentType);
    client.SetSetting(QDHTTP_CHARSET, kCharset);
    // Must be the byte length of the very body given to ExecRequest; both callers take it from
    // that text.
    client.SetSetting(QDHTTP_CONTENT_LENGTH, contentLength);
}

// The translator is created on first use and kept, but set up anew on each call, so it works on
// the tree just passed in. The object keeps ownership of it.
CQDWebCfgTranslator& CQDWebCfgApi::Translator(CQDProperty* root)
{
    if (!m_pTranslator)
        m_pTranslator = std::make_unique<CQDWebCfgTranslator>();
    m_pTranslator->Setup(root);
    return *m_pTranslator;
}

int CQDWebCfgApi::SendExportRequest()
{
    CQDString path;
    int result = QDCOMM_SUCCESS;
    if (!RequestPath(m_strExportURI, path, result))
        return result;
    CQDHttpClient client(m_strHost, m_nPort);
    // sizeof counts the terminator, so one is taken off: "{}" is sent as 2 bytes.
    ConfigureClient(client, static_cast<int>(sizeof kExportBody - 1));
    CReply reply;
    result = client.ExecRequest(QDHTTP_POST, path, kExportBody, reply.Get());
    // The parsed reply lands in m_pJsonValue, where ExportSetting picks it up for translation.
    if (result == QDCOMM_SUCCESS && !ParseReply(reply.Data(), reply.Size(), *m_pJsonValue))
        result = QDCOMM_ERR_FAILED;
    return result;
}

int CQDWebCfgApi::SendImportRequest()
{
    CQDString path;
    int result = QDCOMM_SUCCESS;
    if (!RequestPath(m_strImportURI, path, result))
        return result;
    // The compact form has no white space, so comparing with "{}" and "null" is enough to spot an
    // empty book. The path was checked before this, so an unusable server is reported even when
    // there is nothing to send.
    const std::string body = m_pJsonValue->serialize(false);
    if (body == kEmptyObject || body == kNull)
        return QDCOMM_SUCCESS;
    CQDHttpClient client(m_strHost, m_nPort);
    ConfigureClient(client, static_cast<int>(body.size()));
    CReply reply;
    result = client.ExecRequest(QDHTTP_POST, path, body.c_str(), reply.Get());
    // A failed request keeps the client's code; the reply body is judged only after the request
    // itself succeeded.
    return result == QDCOMM_SUCCESS ? ImportReplyResult(reply.Data(), reply.Size()) : result;
}

bool CQDWebCfgApi::ParseReply(const char* data, size_t size, picojson::value& value)
{
    const char* end = data + size;
    try
    {
        std::string error;
        // parse stops right after the first value and returns that position, so what follows has
        // to be checked separately: {"a":1} with a line end passes, {"a":1} x does not.
        const char* rest = picojson::parse(value, data, end, &error);
        if (!error.empty())
            return false;
        for (; rest != end; ++rest)
            if (*rest != ' ' && *rest != '\t' && *rest != '\r' && *rest != '\n')
                return false;
        return true;
    }
    catch (const std::exception&)
    {
        // A number beyond the range of a double.
        return false;
    }
}

int CQDWebCfgApi::ImportReplyResult(const char* data, size_t size)
{
    picojson::value answer;
    if (!ParseReply(data, size, answer))
        return QDCOMM_ERR_FAILED;
    if (!answer.is<picojson::object>())
        return QDCOMM_ERR_NOT_FOUND;
    // A reference into answer, as are the iterator and the text below, so answer must stay alive
    // until the comparison is done.
    const picojson::object& object = answer.get<picojson::object>();
    const auto it = object.find(kResult);
    if (it == object.end() || !it->second.is<std::string>())
        return QDCOMM_ERR_NOT_FOUND;
    const std::string& text = it->second.get<std::string>();
    // The text is read as UTF-8 and compared without regard to case, so "SUCCESS" passes as well.
    return CQDString(text.data(), static_cast<int>(text.size()), QD_CHARSET_UTF8).CompareNoCase(kSuccess) == 0 ? QDCOMM_SUCCESS
                                                                                             : QDCOMM_ERR_INVALID;
}

int CQDWebCfgApi::ExportSetting(CQDProperty* root)
{
    TraceLog(kModule, kFile, __LINE__, 0, "%s", "CQDWebCfgApi::ExportSetting() : Start");
    if (root == nullptr)
        return QDCOMM_ERR_INVALID;
    int result = SendExportRequest();
    // Translate runs only after a reply was received and parsed. The flag true means from JSON
    // into the tree; ImportSetting passes false for the other direction.
    if (result == QDCOMM_SUCCESS && !Translator(root).Translate(m_pJsonValue.get(), true))
        result = QDCOMM_ERR_FAILED;
    return Finish("CQDWebCfgApi::ExportSetting() : Finished", result);
}

int CQDWebCfgApi::ImportSetting(CQDProperty* root)
{
    TraceLog(kModule, kFile, __LINE__, 0, "%s", "CQDWebCfgApi::ImportSetting() : Start");
    if (root == nullptr)
        return QDCOMM_ERR_INVALID;
    // A book that cannot be read is never reported as sent.
    int result = QDCOMM_ERR_FAILED;
    // Translation has to come first: it fills m_pJsonValue, which SendImportRequest then
    // serializes as the body.
    if (Translator(root).Translate(m_pJsonValue.get(), false))
        result = SendImportRequest();
    return Finish("CQDWebCfgApi::ImportSetting() : Finished", result);
}
