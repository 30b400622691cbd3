// QDAddressBook - address-book exchange
// QDNetClientBase: the endpoint and request settings of a network client.
#include "QDNetClientBase.h"

#include "QDHttpDefs.h"

namespace
{
// Keeps a client's endpoint as text and its request settings in one map from integer key to text.
// The typed SetSetting overloads turn their value into text and end in the CQDString overload, the
// one place that checks and stores, so a setting reads back through GetSetting as text whatever
// type it was given as.
CQDString PortText(int port)
{
    CQDString text;
    text.SetLong(port);
    return text;
}

// Key 1 has no name of its own but is numeric like its neighbours.
bool IsAcceptable(int key, const CQDString& value)
{
    switch (key)
    {
    case QDHTTP_TIMEOUT:
    case 1:
    case QDHTTP_CONTENT_LENGTH:
        return value.GetLength() == 0 || value.IsNumeric();
    case QDHTTP_CHUNKED:
    case QDHTTP_VERIFY_PEER:
        // The text is read with both defaults: one that ToBool can read gives the same answer
        // twice, while one that falls back to the default gives false and then true and is
        // refused.
        return value.ToBool(false) == value.ToBool(true);
    default:
        return true;
    }
}
} // namespace

CQDNetClientBase::CQDNetClientBase() = default;

CQDNetClientBase::CQDNetClientBase(const CQDString& host, int port) : m_strHost(host), m_strPort(PortText(port)) {}

CQDNetClientBase::CQDNetClientBase(const CQDString& host, int port, const CQDString& userName,
                                   const CQDString& password)
    : m_strHost(host), m_strPort(PortText(port)), m_strUserName(userName), m_strPassword(password)
{
}

CQDNetClientBase::~CQDNetClientBase() = default;

CQDString CQDNetClientBase::GetSetting(int key) const
{
    const auto found = m_mapSetting.find(key);
    return found != m_mapSetting.end() ? found->second : CQDString(QD_CHARSET_UTF8);
}

void CQDNetClientBase::SetSetting(int key, const CQDString& value)
{
    if (!IsAcceptable(key, value))
        throw false;
    m_mapSetting[key] = value;
}

void CQDNetClientBase::SetSetting(int key, const char* value) { SetSetting(key, CQDString(value)); }

void CQDNetClientBase::SetSetting(int key, long value)
{
    CQDString text;
    text.SetInt64(value);
    SetSetting(key, text);
}

// The cast picks the long overload; with a plain int the call would come back to this method
// without end.
void CQDNetClientBase::SetSetting(int key, int value) { SetSetting(key, static_cast<long>(value)); }

void CQDNetClientBase::SetSetting(int key, bool value)
{
    CQDString text;
    text.SetBool(value);
    SetSetting(key, text);
}

void CQDNetClientBase::ClearSettings() { m_mapSetting.clear(); }
