// QDAddressBook - address-book exchange
// QDCURLWrapper: the binding to libcurl, opened by name at run time.
#include "QDCURLWrapper.h"

#include "QDException.h"
#include "QDGlobalInstance.h"
#include "QDThreadLock.h"
#include "QDThreadSync.h"

namespace
{
using TGlobalCURL = TQDGlobalInstance<CQDCURLWrapper>;
// Forwards calls to libcurl through function pointers that the constructor looks up by name.
// GlobalInit must succeed on an instance before its easy and header-list calls reach the library;
// until then they answer null, CURLE_FAILED_INIT or do nothing. The flags and the count belong to
// the instance, while the lock around the count is shared by the process.
const TGlobalCURL::CBuilder s_globalCURL;
} // namespace

CQDCURLWrapper::CQDCURLWrapper(const char* libraryName)
    : m_pGlobalInit(nullptr)
    , m_pGlobalCleanup(nullptr)
    , m_pEasyInit(nullptr)
    , m_pEasyCleanup(nullptr)
    , m_pEasyPerform(nullptr)
    , m_pEasySetopt(nullptr)
    , m_pEasyGetinfo(nullptr)
    , m_pSlistAppend(nullptr)
    , m_pSlistFreeAll(nullptr)
    , m_bCURLLoaded(false)
    , m_bCURLGlobalInit(false)
    , m_nCURLInitCount(0)
{
    QD_SILENT_BEGIN
        Load(libraryName);
        Resolve(m_pGlobalInit, "curl_global_init");
        Resolve(m_pGlobalCleanup, "curl_global_cleanup");
        Resolve(m_pEasyInit, "curl_easy_init");
        Resolve(m_pEasyCleanup, "curl_easy_cleanup");
        Resolve(m_pEasyPerform, "curl_easy_perform");
        Resolve(m_pEasySetopt, "curl_easy_setopt");
        Resolve(m_pEasyGetinfo, "curl_easy_getinfo");
        Resolve(m_pSlistAppend, "curl_slist_append");
        Resolve(m_pSlistFreeAll, "curl_slist_free_all");
        // Reached only when no step above threw. After a failed lookup some pointers may already
        // be set, so callers must test this flag and not a single pointer.
        m_bCURLLoaded = true;
    QD_SILENT_END
}

CQDCURLWrapper::~CQDCURLWrapper() { m_bCURLLoaded = false; }

template <class TFunc>
void CQDCURLWrapper::Resolve(TFunc& entry, const char* name)
{
    // TFunc is deduced from the member passed in, so the cast gives the address that member's
    // signature. The compiler cannot check that name and member belong together.
    entry = reinterpret_cast<TFunc>(GetProcAddress(name));
}

CQDCURLWrapper* CQDCURLWrapper::GetInstance() { return TGlobalCURL::Get(); }

CQDCURLWrapper* CQDCURLWrapper::SetInstance(CQDCURLWrapper* instance) { return TGlobalCURL::SetOverride(instance); }

CQDThreadSync& CQDCURLWrapper::GetGlobalLock()
{
    static CQDThreadSync s_lock;
    return s_lock;
}

CURLcode CQDCURLWrapper::GlobalInit(long flags)
{
    if (!m_bCURLLoaded)
        return CURLE_FAILED_INIT;
    CQDThreadLock lock(&GetGlobalLock());
    lock.Lock();
    const CURLcode result = m_pGlobalInit(flags);
    // A failed init is not counted and so needs no GlobalCleanup.
    if (result == CURLE_OK)
    {
        m_bCURLGlobalInit = true;
        ++m_nCURLInitCount;
    }
    return result;
}

void CQDCURLWrapper::GlobalCleanup()
{
    CQDThreadLock lock(&GetGlobalLock());
    lock.Lock();
    // An unmatched call stops here, before it can lower libcurl's own count on behalf of another
    // user.
    if (m_nCURLInitCount == 0)
        return;
    // libcurl counts its own users: each successful curl_global_init is matched here, and the last
    // one frees the global state.
    if (m_bCURLLoaded)
        m_pGlobalCleanup();
    // After two successful inits the first cleanup takes the count from 2 to 1 and the easy calls
    // keep working; the second takes it to 0 and clears the flag.
    if (--m_nCURLInitCount == 0)
        m_bCURLGlobalInit = false;
}

int CQDCURLWrapper::GetInitCount() const
{
    CQDThreadLock lock(&GetGlobalLock());
    lock.Lock();
    return m_nCURLInitCount;
}

CURL* CQDCURLWrapper::EasyInit() { return IsReady() ? m_pEasyInit() : nullptr; }

void CQDCURLWrapper::EasyCleanup(CURL* handle)
{
    // Handles have to be released before the last GlobalCleanup, since after it this call does
    // nothing.
    if (IsReady())
        m_pEasyCleanup(handle);
}

CURLcode CQDCURLWrapper::EasyPerform(CURL* handle) { return IsReady() ? m_pEasyPerform(handle) : CURLE_FAILED_INIT; }

CURLcode CQDCURLWrapper::EasySetopt(CURL* handle, CURLoption option, const void* pointer)
{
    return IsReady() ? m_pEasySetopt(handle, option, const_cast<void*>(pointer)) : CURLE_FAILED_INIT;
}

CURLcode CQDCURLWrapper::EasySetopt(CURL* handle, CURLoption option, long value)
{
    // The variadic entry point does not convert to the type an option expects. This overload
    // widens an int argument such as 1 to the long that libcurl reads.
    return IsReady() ? m_pEasySetopt(handle, option, value) : CURLE_FAILED_INIT;
}

CURLcode CQDCURLWrapper::EasySetopt(CURL* handle, CURLoption option, curl_write_callback function)
{
    return IsReady() ? m_pEasySetopt(handle, option, function) : CURLE_FAILED_INIT;
}

CURLcode CQDCURLWrapper::EasyGetinfo(CURL* handle, CURLINFO info, void* pointer)
{
    return IsReady() ? m_pEasyGetinfo(handle, info, pointer) : CURLE_FAILED_INIT;
}

curl_slist* CQDCURLWrapper::SlistAppend(curl_slist* list, const char* text)
{
    return IsReady() ? m_pSlistAppend(list, text) : nullptr;
}

void CQDCURLWrapper::SlistFreeAll(curl_slist* list)
{
    if (IsReady())
        m_pSlistFreeAll(list);
}
