// QDStdShare - base library
// QDBoostWrapper: the regular-expression match of the helper library libQDBoost, loaded at run time.
#include "QDBoostWrapper.h"

#include "QDException.h"
#include "QDGlobalInstance.h"

namespace
{
// The constructor loads the library and looks up its entry once; the static operations then reach
// that instance through TGlobalBoost::Get(), which SetInstance can redirect.
const char kRegexMatchEntry[] = "RegexMatch";

using TGlobalBoost = TQDGlobalInstance<CQDBoostWrapper>;
const TGlobalBoost::CBuilder s_globalBoost;
} // namespace

CQDBoostWrapper::CQDBoostWrapper(const char* libraryName) : m_pRegexMatchFunc(nullptr), m_bLoaded(false)
{
    QD_SILENT_BEGIN
        Load(libraryName);
        m_pRegexMatchFunc = reinterpret_cast<TRegexMatchFunc>(GetProcAddress(kRegexMatchEntry));
        // Set last: an exception from either call above skips this line, so RegexMatch does not
        // use the pointer.
        m_bLoaded = true;
    QD_SILENT_END
}

CQDBoostWrapper::~CQDBoostWrapper() { m_bLoaded = false; }

bool CQDBoostWrapper::RegexMatch(const char* pattern, const char* text)
{
    const CQDBoostWrapper* self = TGlobalBoost::Get();
    // False here looks the same as a text that does not match; IsLoaded tells the two apart.
    if (self == nullptr || !self->m_bLoaded || pattern == nullptr || text == nullptr)
        return false;
    return self->m_pRegexMatchFunc(pattern, text);
}

bool CQDBoostWrapper::IsLoaded()
{
    const CQDBoostWrapper* self = TGlobalBoost::Get();
    return self != nullptr && self->m_bLoaded;
}

CQDBoostWrapper* CQDBoostWrapper::SetInstance(CQDBoostWrapper* instance) { return TGlobalBoost::SetOverride(instance); }
