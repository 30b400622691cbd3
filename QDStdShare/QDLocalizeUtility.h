// QDStdShare - base library
// QDLocalizeUtility: CQDLocalizeUtility, finds the language-specific copy of a resource file.
#pragma once

#include <vector>

#include "QDString.h"

// CQDLocalizeUtility: resources lie in one folder per language under a root folder, plus a
// fallback folder. Configured once by its owner, then only queried (the setters are not guarded).
class CQDLocalizeUtility
{
public:
    // Empty root path and default folder; the one language GetSystemLanguage().
    CQDLocalizeUtility();
    CQDLocalizeUtility(const CQDLocalizeUtility& other);
    virtual ~CQDLocalizeUtility();

    virtual void SetRootPath(const char* path);
    virtual const CQDString& GetRootPath() const;
    virtual void SetDefaultFolder(const char* name);
    virtual const CQDString& GetDefaultFolder() const;
    // Appends the code, an empty one too.
    virtual void AddLanguage(const char* code);
    // Unless append, empties the list; then appends each non-empty comma-separated code in order.
    virtual void SetLanguageList(const char* codes, bool append);
    // The codes joined with ",".
    virtual CQDString GetLanguageList() const;
    virtual CQDLocalizeUtility& operator=(const CQDLocalizeUtility& other);
    // root/L/file for the first language L whose copy exists (a code "ll-CC" also tries "ll"
    // before the next language), else root/default folder/file without a test. Codes that are
    // not of the form letters[-alphanumerics]... (1 to 8 characters each) are passed over, so no
    // code can lead outside the root; an empty code names the root itself.
    virtual CQDString GetLocalizedPath(const char* fileName) const;

    // The system language ("ll" or "ll-CC"), empty when none is set.
    static CQDString GetSystemLanguage();

private:
    std::vector<CQDString> m_LangList;
    CQDString m_strRootPath;
    CQDString m_strDefaultFolder;
};
