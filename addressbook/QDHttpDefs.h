// QDAddressBook - address-book exchange
// QDHttpDefs: the request settings, methods and reply record of the HTTP client.
#pragma once

// QDHTTP_SETTING: the keys of a network client's request settings. Values are texts: numeric keys
// hold decimal text, boolean keys "true" or "false"; an absent key reads as the empty text.
enum QDHTTP_SETTING : int
{
    // Whole-transfer time-out in seconds; empty or 0: none.
    QDHTTP_TIMEOUT = 0,
    // Body length announced in a "Content-Length: " header when greater than 0.
    QDHTTP_CONTENT_LENGTH = 2,
    // Without an announced length: "Transfer-Encoding: chunked".
    QDHTTP_CHUNKED = 4,
    // Media type of the body ("Content-Type: " header); without it the request has no type.
    QDHTTP_CONTENT_TYPE = 5,
    // Appended to the media type as ";charset=".
    QDHTTP_CHARSET = 6,
    // "https://" instead of "http://".
    QDHTTP_USE_SSL = 7,
    // With HTTPS, false switches the certificate chain and host-name checks off, but only together
    // with QDHTTP_PINNED_KEY, which then still holds; without a pin it is ignored.
    QDHTTP_VERIFY_PEER = 8,
    // PEM file of the certificates trusted for HTTPS; empty: the system's store.
    QDHTTP_CA_FILE = 9,
    // The server's public key that HTTPS requires, as "sha256//" and the base64 hash of the key,
    // several separated by ";".
    QDHTTP_PINNED_KEY = 10,
};

// QDHTTP_METHOD: the method argument of CQDHttpClient::ExecRequest.
enum QDHTTP_METHOD : int
{
    QDHTTP_GET = 0,
    QDHTTP_PUT = 1,
    QDHTTP_POST = 2,
    QDHTTP_DELETE = 3,
};

// QDHTTP_REPLY: the caller's record of a reply body. The caller starts it as {nullptr, 0} and
// releases data with free after use.
struct QDHTTP_REPLY
{
    // The body, zero-terminated, allocated with the C allocator; null until the first byte arrives.
    char* data;
    // Bytes held, without the terminator.
    int size;
};
