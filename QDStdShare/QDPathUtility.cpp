// QDStdShare - base library
// QDPathUtility: folder look-ups over the platform layer and path text operations.
#include "QDPathUtility.h"

#include <cstring>
#include <mutex>

#include "QDDynamicLibrary.h"
#include "QDFileSystemInfo.h"
#include "QDFileUtility.h"
#include "QDUserFolders.h"

namespace
{
// Looks up the user's and the application's folders, keeps one path for the whole process, and
// splits and joins path texts. Folder look-ups go to the platform layer or start from the
// executable's folder. The stored path is shared state, so its setter and getter take the same
// mutex.
constexpr const char* QD_RESOURCES_FOLDER_NAME = "Resources";

struct StoredPath
{
    std::mutex mutex;
    CQDString strPath;
};

StoredPath& TheStoredPath()
{
    // Built on the first call, and the language makes that safe between threads.
    static StoredPath stored;
    return stored;
}

int TextLength(const char* text)
{
    return text == nullptr ? 0 : static_cast<int>(std::strlen(text));
}
}  // namespace

CQDString GetTempFolder()
{
    return CQDString(qdplatform::GetTempFolder().c_str());
}

CQDString GetPreferencesFolder()
{
    std::string folder = qdplatform::GetPreferencesFolder();
    if (folder.empty())
        return CQDString();
    // The mode applies to a folder made here; an existing one is used as it is.
    if (!IsFileExists(folder.c_str(), QD_FILE_KIND_FOLDER) && !MakeFolders(folder.c_str(), QD_PREFERENCES_FOLDER_MODE))
        return CQDString();
    return CQDString(folder.c_str());
}

CQDString GetUserSettingsFolder()
{
    return GetPreferencesFolder();
}

CQDString GetExecutableSiblingFolder(const char* name)
{
    CQDString folder = GetExecutableFolder();
    // For "/opt/app/bin" the slash is at 8, so nine characters, "/opt/app/", are kept before name
    // is added.
    int slash = folder.ReverseFind('/');
    if (slash < 0)
        return CQDString(name);
    CQDString result = folder.Mid(0, slash + 1);
    result += name;
    return result;
}

CQDString GetResourcesFolder() { return GetExecutableSiblingFolder(QD_RESOURCES_FOLDER_NAME); }

void SetStoredPath(const char* path)
{
    if (TextLength(path) == 0)
        return;
    StoredPath& stored = TheStoredPath();
    std::lock_guard<std::mutex> hold(stored.mutex);
    stored.strPath = path;
}

CQDString GetStoredPath()
{
    StoredPath& stored = TheStoredPath();
    std::lock_guard<std::mutex> hold(stored.mutex);
    // The result is made before the lock is released, so it cannot mix with a change in progress.
    return stored.strPath;
}

void SplitPath(const char* path, CQDString& folder, CQDString& name)
{
    // Both outputs are emptied before path is read, so path must not point into either of them.
    folder.SetData("", 0, QD_CHARSET_UTF8);
    name.SetData("", 0, QD_CHARSET_UTF8);
    int length = TextLength(path);
    if (length == 0)
        return;
    // The search skips the first byte. In "/usr/x" it finds index 4, giving four bytes of folder
    // and one of name; a one-byte path leaves nothing to search.
    const char* slash = static_cast<const char*>(memrchr(path + 1, '/', static_cast<size_t>(length - 1)));
    if (slash == nullptr)
    {
        name.SetData(path, length, QD_CHARSET_UTF8);
        return;
    }
    int at = static_cast<int>(slash - path);
    folder.SetData(path, at, QD_CHARSET_UTF8);
    name.SetData(path + at + 1, length - at - 1, QD_CHARSET_UTF8);
}

CQDString AppendPath(const char* folder, const char* name)
{
    int folderLength = TextLength(folder);
    CQDString result;
    if (folderLength > 0)
    {
        result.SetData(folder, folderLength, QD_CHARSET_UTF8);
        // "/" and "x" give "/x" without a doubled separator. An empty name leaves the separator at
        // the end, so "dir" becomes "dir/".
        if (folder[folderLength - 1] != '/')
            result += '/';
    }
    if (TextLength(name) > 0)
        result += name;
    return result;
}

uint64_t GetVolumeFreeSpace(const char* path)
{
    return qdplatform::GetVolumeFreeBytes(path);
}
