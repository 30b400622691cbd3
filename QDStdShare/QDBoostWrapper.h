// QDStdShare - base library
// QDBoostWrapper: the regular-expression match of the helper library libQDBoost, loaded at run time.
#pragma once

#include "QDDynamicLibrary.h"

// CQDBoostWrapper: one global instance opens "QDBoost" before main and resolves its "RegexMatch".
// A missing library or entry is not an error: every match then answers false.
class CQDBoostWrapper : private CQDDynamicLibrary
{
public:
    // The library opened by the global instance.
    static constexpr const char* kLibraryName = "QDBoost";

    // Opens libraryName and resolves its entry; quietly stays unloaded when either fails.
    explicit CQDBoostWrapper(const char* libraryName = kLibraryName);
    ~CQDBoostWrapper() override;

    // True when the whole text matches the pattern; false for null arguments, a pattern the
    // library refuses, and while the library is not loaded.
    static bool RegexMatch(const char* pattern, const char* text);
    // True when the global instance (or the test override) has the library's entry.
    static bool IsLoaded();
    // Test hook: makes the static operations read instance (null: the global one); returns the previous.
    static CQDBoostWrapper* SetInstance(CQDBoostWrapper* instance);

private:
    using TRegexMatchFunc = bool (*)(const char* pattern, const char* text);

    TRegexMatchFunc m_pRegexMatchFunc;
    bool m_bLoaded;
};
