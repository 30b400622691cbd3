// QDAddressBook - address-book exchange
// QDWebCfgApi: CQDWebCfgApi, the exchange of a device's address book with its built-in web server.
#pragma once

#include <cstddef>
#include <memory>

#include "QDString.h"
#include "QDWebCfgClientIF.h"

namespace picojson
{
class value;
}
class CQDHttpClient;
class CQDWebCfgTranslator;

// CQDWebCfgApi: one export or import of a device's address book as JSON over HTTPS POST
// (Content-Type "application/json;charset=utf-8"). Export posts "{}" to the export path and
// translates the reply into MIB values of the tree; import translates the tree's MIB values into
// compact JSON and posts it to the import path, whose reply must be {"result": "success"}. The
// administrator password goes in the query ("?admin_password=", percent-encoded) and never into a
// trace line. The server is the device's IP address; its certificate must pass the checks against
// the CA file, or its key match a pin set for that address (SetTrustSettings). Results are
// _QDCOMM_STATUS values. One object serves one exchange on the calling record's thread.
class CQDWebCfgApi : public IQDWebCfgClientIF
{
public:
    // Counts one more user of libcurl's global state.
    CQDWebCfgApi();
    // Gives the count back.
    ~CQDWebCfgApi() override;
    CQDWebCfgApi(const CQDWebCfgApi&) = delete;
    CQDWebCfgApi& operator=(const CQDWebCfgApi&) = delete;

    // host is an IPv4 address or an IPv6 address in brackets; timeout in milliseconds (the HTTP
    // client counts whole seconds, rounded up).
    void SetServer(const char* host, int port, const char* adminPassword, int timeout, bool useSSL) override;
    void SetURI(const char* exportURI, const char* importURI) override;
    // The PEM file of the trusted CA certificates (empty: the system's store), and the pins of
    // servers as "address=sha256//<base64>" pairs separated by ";" (an address may have several);
    // a pin for this server stands in for the certificate checks.
    void SetTrustSettings(const CQDString& caFile, const CQDString& pinnedKeys);

    // 0, or -4 for a null root, an empty host or path, a host that is not an IP address or a path
    // that could lead elsewhere (nothing sent); the HTTP client's code for a failed request; -99
    // for a reply that is not JSON or not an address book (the tree keeps what was translated).
    // libcurl missing: the HTTP client's exception passes.
    int ExportSetting(CQDProperty* root) override;
    // 0, also when the tree holds no address book (nothing sent); -4 as for export and for a reply
    // whose "result" is not "success" (in any case); -6 for a reply without a text "result"; -99
    // for a tree that cannot be read (nothing sent) or a reply that is not JSON.
    int ImportSetting(CQDProperty* root) override;

    // A factory for the records (CQDCMWrapper::SetWebCfgClientFactory) whose clients all take
    // these trust settings.
    static QD_WEBCFG_CLIENT_FACTORY NewFactory(const CQDString& caFile, const CQDString& pinnedKeys);
    // Parses a whole reply body as one JSON value (white space around it allowed); false for
    // anything else, an empty body among them.
    static bool ParseReply(const char* data, size_t size, picojson::value& value);
    // The result of an import reply: 0 for an object whose "result" is "success" in any case, -4
    // for another text, -6 without a text "result" or for a reply that is no object, -99 when it
    // is not JSON.
    static int ImportReplyResult(const char* data, size_t size);
    // The pins of host in pinnedKeys ("sha256//..." joined by ";"), empty when it has none.
    static CQDString PinsOfHost(const CQDString& pinnedKeys, const CQDString& host);

protected:
    // The two requests of ExportSetting and ImportSetting.
    virtual int SendExportRequest();
    virtual int SendImportRequest();

private:
    // The path with the password query, or -4 in result when the server or path cannot be used.
    bool RequestPath(const CQDString& uri, CQDString& path, int& result) const;
    void ConfigureClient(CQDHttpClient& client, int contentLength) const;
    // Sets up the translator for the tree under root.
    CQDWebCfgTranslator& Translator(CQDProperty* root);

    CQDString m_strExportURI;
    CQDString m_strImportURI;
    CQDString m_strHost;
    int m_nPort;
    CQDString m_strAdminPassword;
    // Milliseconds.
    int m_nTimeout;
    bool m_bUseSSL;
    CQDString m_strCAFile;
    CQDString m_strPinnedKeys;
    std::unique_ptr<CQDWebCfgTranslator> m_pTranslator;
    std::unique_ptr<picojson::value> m_pJsonValue;
    // GlobalInit succeeded, so the destructor owes one GlobalCleanup.
    bool m_bGlobalInit;
};
