// QDAddressBook - address-book exchange
// QDHttpClient: one synchronous HTTP or HTTPS request through libcurl.
#pragma once

#include <cstddef>

#include "QDCommStatus.h"
#include "QDHttpDefs.h"
#include "QDNetClientBase.h"

// CQDHttpClient: builds the URL of a path on its server and performs one request with
// ExecRequest, mapping the reply status and libcurl's errors to _QDCOMM_STATUS values. HTTPS
// always checks the server's certificate chain and name, against the system's store or the CA
// file of QDHTTP_CA_FILE; only a pinned key (QDHTTP_PINNED_KEY) may stand in for them. Redirects
// are not followed. The caller's thread blocks for the whole transfer; no trace line carries the
// URL, a body or the reply.
class CQDHttpClient : public CQDNetClientBase
{
public:
    using CQDNetClientBase::CQDNetClientBase;
    ~CQDHttpClient() override;

    // "https://" (QDHTTP_USE_SSL) or "http://", "user:password@" when both are set (each
    // percent-encoded), the host, and ":" and the port when there is one. Empty when the host is
    // empty or not IsHostText, or the port is not 1 to 65535.
    CQDString GetBaseURL() const override;
    // GetBaseURL followed by the path (with its own leading "/" and any query); an empty path adds
    // nothing. Empty when the base is empty or the path is not IsRequestPath.
    CQDString GetURL(const CQDString& path) const override;

    // Performs one request (QDHTTP_METHOD) and collects the reply body in reply; body is the
    // zero-terminated request body, sent only with POST and PUT (null: empty). Returns 0 for a
    // reply status below 300, -4 for 300 to 399, -6 for 404, -3 for 408 or libcurl's time-out, -5
    // when no connection is made, -99 for any other status from 400 and any other failure (a
    // certificate that fails its checks among them). Throws QDCOMM_ERR_INITIALIZE when libcurl is
    // missing or not initialised (CQDCURLWrapper::GlobalInit), and QDCOMM_ERR_INVALID for an
    // empty URL or an unknown method; neither sends anything.
    virtual int ExecRequest(int method, const CQDString& path, const char* body, QDHTTP_REPLY* reply);

    // Appends size * count bytes to the reply, keeping it zero-terminated; the number of bytes
    // taken, or 0 (libcurl then aborts the transfer) when the reply cannot grow. A null reply
    // takes the bytes and keeps nothing.
    static size_t WriteCallback(const void* data, size_t size, size_t count, QDHTTP_REPLY* reply);

    // Whether a path may follow the server in a URL: a device's web-configuration path
    // (QDIsWebCfgPath: a leading "/", no "//", no control byte, at most 1024 bytes) that holds no
    // "@", "\", "#" or space, so that it can never name another host.
    static bool IsRequestPath(const CQDString& path);
    // Whether a URL built with this host names exactly this host: an IPv4 address in dotted
    // decimal, an IPv6 address in brackets, or a name of ASCII letters, digits, "-", ".", "_" and
    // "~" whose labels do not all begin with a digit (which libcurl would read as a number).
    static bool IsHostText(const CQDString& host);
    // Whether the host is an IPv4 address in dotted decimal or an IPv6 address in brackets.
    static bool IsIPLiteral(const CQDString& host);
    // Every byte outside RFC 3986's unreserved characters as "%" and two upper-case hexadecimal
    // digits.
    static CQDString PercentEncoded(const CQDString& text);
};
