// QDStdShare - base library
// QDDynamicLibrary: a shared library opened by name at run time, and the folder of the running executable.
#pragma once

#include <vector>

// QDString.h includes this header (through QDIconvWrapper.h), so CQDString is only declared here.
class CQDString;

// The folder that holds the running executable (UTF-8, no trailing "/"); empty when it cannot be read.
CQDString GetExecutableFolder();

// CQDDynamicLibrary: finds a library by name in the application's own library folder, then in the
// system's, and looks up its entry points by name. The current directory is never searched.
class CQDDynamicLibrary
{
public:
    CQDDynamicLibrary();
    CQDDynamicLibrary(const CQDDynamicLibrary&) = delete;
    CQDDynamicLibrary& operator=(const CQDDynamicLibrary&) = delete;
    // Calls Unload.
    virtual ~CQDDynamicLibrary();

    // Opens the first candidate of GetCandidates that loads, replacing a library opened before; then,
    // for an absolute folder path, the shared object inside that folder. Raises EQDOpenException
    // (path: name) when nothing opens.
    virtual void Load(const char* name);
    // The address of an entry point; raises EQDUnsupportedException when it is absent or nothing is open.
    virtual void* GetProcAddress(const char* name);
    // Forgets the library; its image stays mapped, so entry points taken from it stay valid. Never fails.
    virtual void Unload();

    // The paths Load tries for name, in order, with folder as the executable's folder:
    // folder/../lib/name, folder/../lib/libname.so, folder/name, folder/libname.so (none of these
    // when folder is empty), then name and libname.so through the system's library search. A name
    // holding "/" is only tried as it stands, and only when it is an absolute path.
    static std::vector<CQDString> GetCandidates(const char* name, const CQDString& folder);

private:
    // Handle of a library opened by path (null when none).
    void* m_hImage;
    // Handle of the shared object of a plug-in folder opened as the last resort (null when none).
    void* m_hBundle;
};
