// QDAddressBook - address-book exchange
// QDCURLWrapper: the binding to libcurl, opened by name at run time.
#pragma once

#include <curl/curl.h>

#include <atomic>

#include "QDDynamicLibrary.h"

class CQDThreadSync;

// CQDCURLWrapper: one global instance opens libcurl before main and resolves nine entry points
// of its easy interface and header lists. Without the library, or with one of the entries
// missing, the binding stays unloaded and says nothing: every operation then answers its "not
// ready" value without calling anything, and every HTTP request fails at once.
//
// libcurl's global state is set up by GlobalInit and torn down by the GlobalCleanup that matches
// the last successful GlobalInit; the easy operations work only in between. GlobalInit,
// GlobalCleanup and the count run under one process-wide lock shared by every instance.
class CQDCURLWrapper : private CQDDynamicLibrary
{
public:
    // The library opened by the global instance (libcurl's run-time name on this system).
    static constexpr const char* kLibraryName = "libcurl.so.4";

    // Opens libraryName and resolves the nine entry points; stays unloaded when either fails.
    explicit CQDCURLWrapper(const char* libraryName = kLibraryName);
    ~CQDCURLWrapper() override;

    // The global instance, or the one that SetInstance put in its place; null while the global one
    // is built and after it was destroyed.
    static CQDCURLWrapper* GetInstance();
    // Test hook: makes GetInstance answer instance (null: the global one again); returns the
    // previous override.
    static CQDCURLWrapper* SetInstance(CQDCURLWrapper* instance);

    // curl_global_init; on success libcurl's global state counts one more user. CURLE_FAILED_INIT
    // when not loaded.
    CURLcode GlobalInit(long flags);
    // Ends one successful GlobalInit: curl_global_cleanup, which frees libcurl's global state with
    // the last one; the count then reads one less. With no successful GlobalInit left it changes
    // nothing (the count never goes below 0).
    void GlobalCleanup();

    // The easy interface; each needs the binding loaded and libcurl's global state set up, and
    // otherwise answers null, CURLE_FAILED_INIT or nothing.
    CURL* EasyInit();
    void EasyCleanup(CURL* handle);
    CURLcode EasyPerform(CURL* handle);
    CURLcode EasySetopt(CURL* handle, CURLoption option, const void* pointer);
    CURLcode EasySetopt(CURL* handle, CURLoption option, long value);
    CURLcode EasySetopt(CURL* handle, CURLoption option, curl_write_callback function);
    CURLcode EasyGetinfo(CURL* handle, CURLINFO info, void* pointer);
    curl_slist* SlistAppend(curl_slist* list, const char* text);
    void SlistFreeAll(curl_slist* list);

    // All nine entry points were resolved.
    bool IsLoaded() const { return m_bCURLLoaded; }
    // curl_global_init has succeeded and not been undone by the last GlobalCleanup.
    bool IsGlobalInit() const { return m_bCURLGlobalInit.load(); }
    // Successful GlobalInit calls not yet matched by GlobalCleanup.
    int GetInitCount() const;

private:
    using TGlobalInitFunc = CURLcode (*)(long flags);
    using TGlobalCleanupFunc = void (*)();
    using TEasyInitFunc = CURL* (*)();
    using TEasyCleanupFunc = void (*)(CURL* handle);
    using TEasyPerformFunc = CURLcode (*)(CURL* handle);
    using TEasySetoptFunc = CURLcode (*)(CURL* handle, CURLoption option, ...);
    using TEasyGetinfoFunc = CURLcode (*)(CURL* handle, CURLINFO info, ...);
    using TSlistAppendFunc = curl_slist* (*)(curl_slist* list, const char* text);
    using TSlistFreeAllFunc = void (*)(curl_slist* list);

    // The lock of GlobalInit, GlobalCleanup and the count, one for the process.
    static CQDThreadSync& GetGlobalLock();
    // Loaded, and libcurl's global state set up.
    bool IsReady() const { return m_bCURLLoaded && m_bCURLGlobalInit.load(); }
    template <class TFunc>
    void Resolve(TFunc& entry, const char* name);

    TGlobalInitFunc m_pGlobalInit;
    TGlobalCleanupFunc m_pGlobalCleanup;
    TEasyInitFunc m_pEasyInit;
    TEasyCleanupFunc m_pEasyCleanup;
    TEasyPerformFunc m_pEasyPerform;
    TEasySetoptFunc m_pEasySetopt;
    TEasyGetinfoFunc m_pEasyGetinfo;
    TSlistAppendFunc m_pSlistAppend;
    TSlistFreeAllFunc m_pSlistFreeAll;

    // All nine entry points were resolved; set only by the constructor, cleared by the destructor.
    bool m_bCURLLoaded;
    // curl_global_init has succeeded and not yet been undone.
    std::atomic<bool> m_bCURLGlobalInit;
    // Successful GlobalInit calls not yet matched by GlobalCleanup (under the global lock).
    int m_nCURLInitCount;
};
