// QDStdShare - base library
// QDDynamicLibrary: a shared library opened by name at run time, over dlopen and dlsym.
#include "QDDynamicLibrary.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "QDException.h"

namespace
{
// Finds a shared library by trying a list of paths with dlopen, and resolves its entry points with
// dlsym. Load builds the list from the running executable's folder through GetCandidates, keeps
// the first image that opens, and falls back to looking inside a plug-in folder. Either way one
// handle is left for GetProcAddress, in m_hImage or m_hBundle.
const char kModule[] = "QDStd";
const char kFile[] = "QDDynamicLibrary";
const char kSelfExecutable[] = "/proc/self/exe";
const char kLibraryFolder[] = "/lib/";
const char kLibraryPrefix[] = "lib";
const char kLibrarySuffix[] = ".so";

std::string ParentFolder(const std::string& folder)
{
    // Works on the text alone: "/opt/app/bin" gives "/opt/app", while "/bin" and "/" give an empty
    // string, so that adding "/lib/" still makes an absolute path.
    const std::string::size_type slash = folder.find_last_of('/');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

bool IsFolder(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

void* OpenImage(const std::string& path)
{
    // RTLD_NOW resolves the undefined functions here, so a missing dependency fails the load
    // instead of a later call. RTLD_LOCAL keeps the symbols out of the lookup of libraries loaded
    // afterwards.
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

// A plug-in folder "/x/Name.bundle" holds its shared object as "Name" or "libName.so".
void* OpenBundle(const std::string& folder)
{
    if (!IsFolder(folder.c_str()))
        return nullptr;
    std::string stem = folder.substr(folder.find_last_of('/') + 1);
    const std::string::size_type dot = stem.find_last_of('.');
    // Only the last extension goes: "Name.v2.bundle" becomes "Name.v2". A leading dot is part of
    // the name, so ".Name" stays whole.
    if (dot != std::string::npos && dot > 0)
        stem.erase(dot);
    if (stem.empty())
        return nullptr;
    for (const std::string& inside : {folder + "/" + stem, folder + "/" + kLibraryPrefix + stem + kLibrarySuffix})
    {
        if (void* handle = OpenImage(inside))
            return handle;
    }
    return nullptr;
}
} // namespace

CQDString GetExecutableFolder()
{
    std::string path(256, '\0');
    for (;;)
    {
        const ssize_t n = readlink(kSelfExecutable, &path[0], path.size());
        if (n < 0)
            return CQDString();
        // readlink adds no terminator and cuts a long path without an error. A completely filled
        // buffer may therefore hold a cut path, and the call is repeated with twice the size.
        if (static_cast<size_t>(n) < path.size())
        {
            path.resize(static_cast<size_t>(n));
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return CQDString();
    // The executable in "/" gives the root itself.
    return CQDString(slash == 0 ? "/" : path.substr(0, slash).c_str(), QD_CHARSET_UTF8);
}

CQDDynamicLibrary::CQDDynamicLibrary() : m_hImage(nullptr), m_hBundle(nullptr) {}

CQDDynamicLibrary::~CQDDynamicLibrary() { Unload(); }

std::vector<CQDString> CQDDynamicLibrary::GetCandidates(const char* name, const CQDString& folder)
{
    std::vector<CQDString> candidates;
    if (name == nullptr || *name == '\0')
        return candidates;
    const std::string bare(name);
    if (bare.find('/') != std::string::npos)
    {
        // A relative path would be taken from the current directory.
        if (bare[0] == '/')
            candidates.emplace_back(name, QD_CHARSET_UTF8);
        // For a relative path the list is empty, which makes Load raise its exception without
        // calling dlopen.
        return candidates;
    }
    const std::string fileName = kLibraryPrefix + bare + kLibrarySuffix;
    std::vector<std::string> paths;
    if (folder.GetLength() > 0)
    {
        std::string own(folder.GetBuffer(), folder.GetLength());
        // A lone "/" is kept, as it is the root folder itself.
        if (own.size() > 1 && own.back() == '/')
            own.pop_back();
        // With folder "/opt/app/bin" and name "foo" the order is "/opt/app/lib/foo",
        // "/opt/app/lib/libfoo.so", "/opt/app/bin/foo", "/opt/app/bin/libfoo.so".
        const std::string libFolder = ParentFolder(own) + kLibraryFolder;
        paths.push_back(libFolder + bare);
        paths.push_back(libFolder + fileName);
        paths.push_back(own + "/" + bare);
        paths.push_back(own + "/" + fileName);
    }
    // Bare file names: the dynamic loader's own search (never the current directory).
    paths.push_back(bare);
    paths.push_back(fileName);
    for (const std::string& path : paths)
        candidates.emplace_back(path.c_str(), QD_CHARSET_UTF8);
    return candidates;
}

void CQDDynamicLibrary::Load(const char* name)
{
    // The old library is forgotten before the search, so a failed Load leaves nothing open.
    Unload();
    for (const CQDString& candidate : GetCandidates(name, GetExecutableFolder()))
    {
        m_hImage = OpenImage(candidate.GetBuffer());
        if (m_hImage != nullptr)
            return;
    }
    // dlopen refuses a folder, so the path of a plug-in folder gets this far with m_hImage still
    // null.
    if (name != nullptr && name[0] == '/')
        m_hBundle = OpenBundle(name);
    if (m_hBundle == nullptr)
        QD_THROW_ARGS(EQDOpenException, kModule, kFile, name != nullptr ? name : "", 0);
}

void* CQDDynamicLibrary::GetProcAddress(const char* name)
{
    void* handle = m_hBundle != nullptr ? m_hBundle : m_hImage;
    void* address = nullptr;
    // The handle test matters: glibc takes a null handle as RTLD_DEFAULT and would search the
    // whole process.
    if (handle != nullptr && name != nullptr)
        address = dlsym(handle, name);
    if (address == nullptr)
        QD_THROW(EQDUnsupportedException, kModule, kFile);
    return address;
}

void CQDDynamicLibrary::Unload()
{
    // There is no dlclose, so the loader's reference is kept even when the object is destroyed.
    m_hImage = nullptr;
    m_hBundle = nullptr;
}
