// addressbook - address-book exchange
// QDSylkCreatorInfo: the SYLK creator record's text and version numbers.
#include "QDSylkCreatorInfo.h"

namespace
{
// Keeps kind and version as text beside the inherited name and category, joins the four into the
// creator text, and works the version numbers out of the version text at each call.
constexpr char kVersionPoint = '.';
constexpr const char* kSeparator = ":";
} // namespace

CQDSylkCreatorInfo::CQDSylkCreatorInfo() : m_strKind(QD_CHARSET_UTF8), m_strVersion(QD_CHARSET_UTF8) {}


// The delegated constructor has already made a complete empty record, so null needs no further
// step.
CQDSylkCreatorInfo::CQDSylkCreatorInfo(const CQDSylkCreatorInfo* pOther) : CQDSylkCreatorInfo()
{
    if (pOther != nullptr)
        *this = *pOther;
}

CQDSylkCreatorInfo::CQDSylkCreatorInfo(IQDCreatorInfo& other)
    : CQDCreatorInfo(other), m_strKind(QD_CHARSET_UTF8), m_strVersion(QD_CHARSET_UTF8)
{
}

CQDString CQDSylkCreatorInfo::GetText()
{
    // No separator follows the name, because a name such as "KAVRO-SYLK:" brings its own colon.
    CQDString strText(m_strName);
    strText += m_strCategory;
    strText += kSeparator;
    strText += m_strKind;
    strText += kSeparator;
    strText += m_strVersion;
    return strText;
}

void CQDSylkCreatorInfo::SetKind(const CQDString& strKind) { m_strKind = strKind; }

CQDString& CQDSylkCreatorInfo::GetKind() { return m_strKind; }

void CQDSylkCreatorInfo::SetVersion(const CQDString& strVersion) { m_strVersion = strVersion; }

CQDString& CQDSylkCreatorInfo::GetVersion() { return m_strVersion; }

uint32_t CQDSylkCreatorInfo::GetMajorVersion()
{
    const int nPoint = m_strVersion.Find(kVersionPoint);
    return nPoint < 0 ? 0 : m_strVersion.Mid(0, nPoint).ToULong(0);
}

uint32_t CQDSylkCreatorInfo::GetMinorVersion()
{
    const int nPoint = m_strVersion.Find(kVersionPoint);
    // For "1.1.2" the point is at 1, "1.2" is left, and the number ends at the second point: 1.
    return nPoint < 0 ? 0 : m_strVersion.Mid(nPoint + 1).ToULong(0);
}
