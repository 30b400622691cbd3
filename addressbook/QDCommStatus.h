// QDAddressBook - address-book exchange
// QDCommStatus: _QDCOMM_STATUS, the result of an HTTP request and of a web-configuration exchange.
#pragma once

// The int results of CQDHttpClient::ExecRequest and of the web-configuration exchange. ExecRequest
// throws QDCOMM_ERR_INITIALIZE and QDCOMM_ERR_INVALID as exceptions of this type instead of
// returning them.
enum _QDCOMM_STATUS : int
{
    // Reply status below 300.
    QDCOMM_SUCCESS = 0,
    // No transfer handle: libcurl missing or not initialised.
    QDCOMM_ERR_INITIALIZE = -1,
    // Reply status 408, or libcurl's time-out.
    QDCOMM_ERR_TIMEOUT = -3,
    // Reply status 300 to 399 (redirects are not followed), an unusable URL or an unknown method.
    QDCOMM_ERR_INVALID = -4,
    // No connection to the server.
    QDCOMM_ERR_CONNECT = -5,
    // Reply status 404.
    QDCOMM_ERR_NOT_FOUND = -6,
    // Any other reply status from 400, any other libcurl error (a TLS handshake that fails its
    // checks among them).
    QDCOMM_ERR_FAILED = -99,
};
