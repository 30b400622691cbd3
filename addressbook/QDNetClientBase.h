// QDAddressBook - address-book exchange
// QDNetClientBase: the endpoint and request settings of a network client.
#pragma once

#include <map>

#include "QDString.h"

// CQDNetClientBase: the abstract base of a network client: host, port, optional user name and
// password, and a table of request settings keyed by small integers (QDHTTP_SETTING). All texts
// are UTF-8. A client lives for one exchange on the caller's thread and is not shared.
class CQDNetClientBase
{
public:
    // No endpoint: every text empty.
    CQDNetClientBase();
    // port is kept as its decimal text.
    CQDNetClientBase(const CQDString& host, int port);
    CQDNetClientBase(const CQDString& host, int port, const CQDString& userName, const CQDString& password);
    virtual ~CQDNetClientBase();

    // Scheme, user info, host and port of the server; empty when there is no usable host.
    virtual CQDString GetBaseURL() const = 0;
    // The URL of a path on the server; empty when the base is empty or the path is refused.
    virtual CQDString GetURL(const CQDString& path) const = 0;

    // The stored text, or an empty UTF-8 text when the key is absent.
    CQDString GetSetting(int key) const;
    // Stores the text under the key, replacing an older one. Keys 0 to 2 take only numeric text
    // (CQDString::IsNumeric; the empty text counts), keys 4 and 8 only text that reads as one
    // boolean whatever the default ("true", "false" in any case, or a number). A refused value
    // throws false (a bool) and leaves the table unchanged.
    void SetSetting(int key, const CQDString& value);
    void SetSetting(int key, const char* value);
    // The decimal text of the value.
    void SetSetting(int key, long value);
    void SetSetting(int key, int value);
    // "true" or "false".
    void SetSetting(int key, bool value);
    void ClearSettings();

protected:
    CQDString m_strHost;
    // Decimal text; empty when constructed without endpoint.
    CQDString m_strPort;
    CQDString m_strUserName;
    CQDString m_strPassword;
    std::map<int, CQDString> m_mapSetting;
};
