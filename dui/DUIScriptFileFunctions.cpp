// dui - dialog script extensions
// DUIScriptFileFunctions: file panels over the form's pane and path tests for dialog scripts.
#include "DUIScriptFileFunctions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "DUIControlIF.h"
#include "QDFileSystemInfo.h"
#include "QDFileUtility.h"
#include "QDPathUtility.h"
#include "QDScriptParams.h"

namespace
{
// Null counts as empty here, so once this test has passed, code such as Absolute may read
// szPath[0] directly.
bool IsEmptyPath(const char* szPath) { return szPath == nullptr || szPath[0] == '\0'; }

// Only the text is folded to upper case, so chUpper must already be upper case: 'R' is found in
// "rw", while passing 'r' would find nothing. Null text gives false.
bool HasLetter(const char* szText, char chUpper)
{
    for (const char* p = szText; p != nullptr && *p != '\0'; ++p)
    {
        if (CQDString::ToUpperChar(*p) == chUpper)
            return true;
    }
    return false;
}

// AT_EACCESS makes the system judge by the effective user and group; without it the real ids would
// be used. Any failure of the call, a nonexistent path included, counts as not allowed.
bool IsAllowed(const char* szPath, int nMode) { return faccessat(AT_FDCWD, szPath, nMode, AT_EACCESS) == 0; }

// The absolute form of the path: relative ones from the current folder; empty when that is unknown.
CQDString Absolute(const char* szPath)
{
    if (szPath[0] == '/')
        return CQDString(szPath);
    char szCurrent[PATH_MAX];
    // getcwd fails when the current folder has been removed or its path does not fit the buffer.
    // The empty result tells both callers to give up rather than test a wrong path.
    if (getcwd(szCurrent, sizeof(szCurrent)) == nullptr)
        return CQDString();
    return AppendPath(szCurrent, szPath);
}

// The nearest folder level of an absolute path that exists (the path itself included when
// bSelf), climbing by name; "/" at the top.
CQDString NearestExisting(const CQDString& strAbsolute, bool bSelf)
{
    CQDString strCurrent = strAbsolute;
    // DUIScriptCheckFileAccess passes bSelf false because it has already found the path absent;
    // the free-space query passes true so that an existing path is measured itself.
    if (bSelf && IsFileExists(strCurrent.GetBuffer(), QD_FILE_KIND_ANY))
        return strCurrent;
    // Each turn drops the last name. For "/data/a/b.txt" where only "/data" exists, "/data/a" is
    // tested and fails, then "/data" is tested and returned.
    for (;;)
    {
        CQDString strFolder;
        CQDString strName;
        SplitPath(strCurrent.GetBuffer(), strFolder, strName);
        // A split that yields no folder, or the same folder again, cannot climb further. Without
        // this exit the loop would never end.
        if (strFolder.GetLength() == 0 || strFolder.Compare(strCurrent) == 0)
            return CQDString("/");
        if (IsFileExists(strFolder.GetBuffer(), QD_FILE_KIND_ANY))
            return strFolder;
        strCurrent = strFolder;
    }
}

// Both file panels: the list of types, the default path and the title, over the pane's control.
void ShowFilePanel(CDUIScriptExtend* pExtend, CQDScriptParams& params, bool bOpen)
{
    // Only the type list is required; a default path or title left out is read as empty text.
    DUICheckParamCount(params, 1, 3, __LINE__);
    const CQDString strTypes = DUIParamString(params, 0);
    const CQDString strDefault = DUIParamString(params, 1);
    const CQDString strTitle = DUIParamString(params, 2);
    CQDString strChosen;
    // Without a pane or its control no panel opens, and the script gets an empty string instead of
    // an error.
    IDUIControlIF* pControl = DUIScriptPaneControl(pExtend);
    if (pControl != nullptr)
    {
        strChosen = pControl->ShowSaveOpenFileDialog(strTitle.GetBuffer(), strDefault.GetBuffer(),
                                                     DUIScriptSplitFileTypes(strTypes), bOpen);
    }
    params.GetReturnValue().SetString(strChosen);
}
} // namespace

// Walks the text from bar to bar and keeps the order of entries. "Text,*.txt|All|Log,*.log" gives
// (Text, *.txt) and (Log, *.log); "All" has no comma and is dropped. Empty text gives an empty
// list.
DUI_FILE_TYPE_LIST DUIScriptSplitFileTypes(const CQDString& strTypes)
{
    DUI_FILE_TYPE_LIST types;
    const int nLength = strTypes.GetLength();
    int nStart = 0;
    for (;;)
    {
        const int nBar = strTypes.Find('|', nStart);
        // The last entry has no bar behind it and runs to the end of the text.
        const int nEnd = nBar >= 0 ? nBar : nLength;
        const CQDString strEntry = strTypes.Mid(nStart, nEnd - nStart);
        const int nComma = strEntry.Find(',', 0);
        // Later commas stay in the pattern: "Images,*.png,*.jpg" gives the pattern "*.png,*.jpg".
        if (nComma >= 0)
            types.emplace_back(strEntry.Mid(0, nComma), strEntry.Mid(nComma + 1));
        if (nBar < 0)
            break;
        nStart = nBar + 1;
    }
    return types;
}

bool DUIScriptIsReadOnlyFile(const char* szPath)
{
    if (IsEmptyPath(szPath) || !IsFileExists(szPath, QD_FILE_KIND_ANY))
        return false;
    // Both halves are needed: a file this process can neither read nor write is not reported as
    // read-only.
    return IsAllowed(szPath, R_OK) && !IsAllowed(szPath, W_OK);
}

bool DUIScriptCheckFileAccess(const char* szPath, const char* szAccess)
{
    if (IsEmptyPath(szPath))
        return false;
    // The letters are looked for anywhere in the text, so "rw" and "W+R" ask for both rights, and
    // so does "WRITE", which contains an R.
    const bool bRead = HasLetter(szAccess, 'R');
    const bool bWrite = HasLetter(szAccess, 'W');
    if (!bRead && !bWrite)
        return false;
    if (IsFileExists(szPath, QD_FILE_KIND_ANY))
    {
        // Tested before the permission bits, so an immutable path is refused for a read request
        // too.
        if (qdplatform::IsImmutableFile(szPath))
            return false;
        // The bits are asked for together, so "RW" is true only if both rights are granted.
        return IsAllowed(szPath, (bRead ? R_OK : 0) | (bWrite ? W_OK : 0));
    }
    // The path does not exist from here on. A request for reading alone ends here; one with a W,
    // with or without an R, is decided by the folder test below.
    if (!bWrite)
        return false;
    // A missing path: could this process create it? Its nearest existing level must be a folder
    // this process may write and search.
    const CQDString strAbsolute = Absolute(szPath);
    if (strAbsolute.GetLength() == 0)
        return false;
    const CQDString strFolder = NearestExisting(strAbsolute, false);
    // Creating an entry takes write and search rights on the folder. The kind test rejects a path
    // such as "/a/file/x" whose nearest existing level is a plain file.
    return IsFileExists(strFolder.GetBuffer(), QD_FILE_KIND_FOLDER) &&
           !qdplatform::IsImmutableFile(strFolder.GetBuffer()) && IsAllowed(strFolder.GetBuffer(), W_OK | X_OK);
}

uint64_t DUIScriptGetDiskFreeSpace(const char* szPath)
{
    if (IsEmptyPath(szPath))
        return 0;
    const CQDString strAbsolute = Absolute(szPath);
    if (strAbsolute.GetLength() == 0)
        return 0;
    // Starting with the path itself matters at a mount point: its parent may lie on another volume
    // with a different amount of free space.
    return GetVolumeFreeSpace(NearestExisting(strAbsolute, true).GetBuffer());
}

void DUIScriptShowOpenFolderDialog(CDUIScriptExtend* pExtend, const CQDString&, CQDScriptParams& params, void*)
{
    // Arguments after the second are accepted and ignored, unlike in the two file panels, which
    // reject a fourth.
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 1, DUI_SCRIPT_ANY_COUNT, __LINE__);
        const CQDString strTitle = DUIParamString(params, 0);
        const CQDString strDefault = DUIParamString(params, 1);
        CQDString strChosen;
        IDUIControlIF* pControl = DUIScriptPaneControl(pExtend);
        if (pControl != nullptr)
            strChosen = pControl->ShowOpenFolderDialog(strTitle.GetBuffer(), strDefault.GetBuffer());
        params.GetReturnValue().SetString(strChosen);
    DUI_SCRIPT_END
}

void DUIScriptShowOpenFileDialog(CDUIScriptExtend* pExtend, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        ShowFilePanel(pExtend, params, true);
    DUI_SCRIPT_END
}

void DUIScriptShowSaveFileDialog(CDUIScriptExtend* pExtend, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        ShowFilePanel(pExtend, params, false);
    DUI_SCRIPT_END
}

void DUIScriptIsExistFile(CDUIScriptExtend*, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 1, 1, __LINE__);
        // The temporary string lives until the end of the full statement, so its buffer stays
        // valid during the test.
        params.GetReturnValue().SetBool(IsFileExists(DUIParamString(params, 0).GetBuffer(), QD_FILE_KIND_ANY));
    DUI_SCRIPT_END
}

void DUIScriptIsReadOnlyFileFunction(CDUIScriptExtend*, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 1, 1, __LINE__);
        params.GetReturnValue().SetBool(DUIScriptIsReadOnlyFile(DUIParamString(params, 0).GetBuffer()));
    DUI_SCRIPT_END
}

void DUIScriptTryFileAccess(CDUIScriptExtend*, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 2, 2, __LINE__);
        params.GetReturnValue().SetBool(DUIScriptCheckFileAccess(DUIParamString(params, 0).GetBuffer(),
                                                                 DUIParamString(params, 1).GetBuffer()));
    DUI_SCRIPT_END
}

void DUIScriptGetDiskFreeSpaceFunction(CDUIScriptExtend*, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 1, 1, __LINE__);
        params.GetReturnValue().SetUInt64(DUIScriptGetDiskFreeSpace(DUIParamString(params, 0).GetBuffer()));
    DUI_SCRIPT_END
}

void DUIBindFileFunctions(CDUIScriptFunctionTable& table)
{
    table.Bind("ShowOpenFolderDialog", &DUIScriptShowOpenFolderDialog);
    table.Bind("ShowOpenFileDialog", &DUIScriptShowOpenFileDialog);
    table.Bind("ShowSaveFileDialog", &DUIScriptShowSaveFileDialog);
    table.Bind("IsExistFile", &DUIScriptIsExistFile);
    // Binds the handler with the Function suffix; the shorter name belongs to the path helper,
    // whose signature does not fit the table. GetDiskFreeSpace is paired the same way.
    table.Bind("IsReadOnlyFile", &DUIScriptIsReadOnlyFileFunction);
    table.Bind("TryFileAccess", &DUIScriptTryFileAccess);
    table.Bind("GetDiskFreeSpace", &DUIScriptGetDiskFreeSpaceFunction);
}
