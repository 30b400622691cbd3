// QDStdShare - base library
// QDLocalizeUtility: CQDLocalizeUtility, language folder look-up.
#include "QDLocalizeUtility.h"

#include <cctype>
#include <cstring>

#include "QDFileUtility.h"
#include "QDPathUtility.h"
#include "QDSystemLanguage.h"

namespace
{
// Finds the copy of a resource file that fits the user's languages. The object starts with the
// system language, and its owner then sets a root path, a default folder and a language list.
// GetLocalizedPath walks that list in order, tests each candidate path on disk and falls back to
// the default folder. Codes are stored as given and are checked only during that walk, so list
// order and code form both decide the result.
constexpr char QD_LANGUAGE_SEPARATOR = ',';
constexpr char QD_LANGUAGE_SUBTAG_SEPARATOR = '-';
constexpr int QD_LANGUAGE_SUBTAG_MAX = 8;

// [A-Za-z]{1,8}(-[A-Za-z0-9]{1,8})*, or the empty code.
bool IsSafeLanguageCode(const CQDString& code)
{
    const char* text = code.GetBuffer();
    const int length = code.GetLength();
    int subtagLength = 0;
    bool first = true;
    for (int i = 0; i < length; ++i)
    {
        // The character functions are defined only for unsigned char values and EOF, so bytes
        // above 127 need this cast.
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        if (ch == QD_LANGUAGE_SUBTAG_SEPARATOR)
        {
            if (subtagLength == 0)
                return false;
            subtagLength = 0;
            first = false;
            continue;
        }
        const bool allowed = first ? std::isalpha(ch) != 0 : std::isalnum(ch) != 0;
        if (!allowed || ++subtagLength > QD_LANGUAGE_SUBTAG_MAX)
            return false;
    }
    return length == 0 || subtagLength > 0;
}

CQDString JoinThree(const CQDString& root, const CQDString& middle, const char* name)
{
    CQDString folder = AppendPath(root.GetBuffer(), middle.GetBuffer());
    return AppendPath(folder.GetBuffer(), name);
}
}  // namespace

CQDLocalizeUtility::CQDLocalizeUtility()
{
    AddLanguage(GetSystemLanguage().GetBuffer());
}

CQDLocalizeUtility::CQDLocalizeUtility(const CQDLocalizeUtility& other)
    : m_LangList(other.m_LangList), m_strRootPath(other.m_strRootPath), m_strDefaultFolder(other.m_strDefaultFolder)
{
}

CQDLocalizeUtility::~CQDLocalizeUtility() = default;

void CQDLocalizeUtility::SetRootPath(const char* path)
{
    // Null is stored as the empty string, as in the other setters.
    m_strRootPath = path != nullptr ? path : "";
}

const CQDString& CQDLocalizeUtility::GetRootPath() const
{
    return m_strRootPath;
}

void CQDLocalizeUtility::SetDefaultFolder(const char* name)
{
    m_strDefaultFolder = name != nullptr ? name : "";
}

const CQDString& CQDLocalizeUtility::GetDefaultFolder() const
{
    return m_strDefaultFolder;
}

void CQDLocalizeUtility::AddLanguage(const char* code)
{
    m_LangList.emplace_back(code != nullptr ? code : "");
}

// "de,,en" adds "de" and "en". Blanks are not trimmed, so "de, en" stores " en", which
// GetLocalizedPath then passes over. Null with append false just empties the list.
void CQDLocalizeUtility::SetLanguageList(const char* codes, bool append)
{
    if (!append)
        m_LangList.clear();
    if (codes == nullptr)
        return;
    const char* start = codes;
    for (;;)
    {
        const char* end = std::strchr(start, QD_LANGUAGE_SEPARATOR);
        const int length = end != nullptr ? static_cast<int>(end - start) : static_cast<int>(std::strlen(start));
        if (length > 0)
            m_LangList.emplace_back(static_cast<const void*>(start), length, QD_CHARSET_UTF8);
        if (end == nullptr)
            break;
        start = end + 1;
    }
}

// An empty entry shows up as a bare comma: "" and "en" give ",en".
CQDString CQDLocalizeUtility::GetLanguageList() const
{
    CQDString joined;
    for (size_t i = 0; i < m_LangList.size(); ++i)
    {
        if (i > 0)
            joined += QD_LANGUAGE_SEPARATOR;
        joined += m_LangList[i];
    }
    return joined;
}

CQDLocalizeUtility& CQDLocalizeUtility::operator=(const CQDLocalizeUtility& other)
{
    if (this != &other)
    {
        m_LangList = other.m_LangList;
        m_strRootPath = other.m_strRootPath;
        m_strDefaultFolder = other.m_strDefaultFolder;
    }
    return *this;
}

CQDString CQDLocalizeUtility::GetLocalizedPath(const char* fileName) const
{
    for (const CQDString& language : m_LangList)
    {
        if (!IsSafeLanguageCode(language))
            continue;
        CQDString candidate = JoinThree(m_strRootPath, language, fileName);
        if (IsFileExists(candidate.GetBuffer(), QD_FILE_KIND_ANY))
            return candidate;
        // Cuts at the first dash, so "zh-Hant-TW" falls back straight to "zh" and "zh-Hant" is not
        // tried.
        const int dash = language.Find(QD_LANGUAGE_SUBTAG_SEPARATOR);
        if (dash > 0)
        {
            candidate = JoinThree(m_strRootPath, language.Mid(0, dash), fileName);
            if (IsFileExists(candidate.GetBuffer(), QD_FILE_KIND_ANY))
                return candidate;
        }
    }
    return JoinThree(m_strRootPath, m_strDefaultFolder, fileName);
}

CQDString CQDLocalizeUtility::GetSystemLanguage()
{
    return CQDString(qdplatform::GetSystemLanguage().c_str());
}
