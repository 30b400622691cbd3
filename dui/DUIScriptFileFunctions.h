// dui - dialog script extensions
// DUIScriptFileFunctions: the file functions of dialog scripts: three panels that ask the user for a
// path (ShowOpenFolderDialog, ShowOpenFileDialog, ShowSaveFileDialog) and four tests of a path
// (IsExistFile, IsReadOnlyFile, TryFileAccess, GetDiskFreeSpace). The tests answer for this
// process and change nothing on disk.
#pragma once

#include <cstdint>

#include "DUIPlatformIF.h"
#include "DUIScriptFunctionSupport.h"

class CDUIScriptFunctionTable;

// Binds the seven handlers (all in the dialog table).
void DUIBindFileFunctions(CDUIScriptFunctionTable& table);

// The file-type list of a file panel: entries separated by "|", each "description,pattern" split
// at its first ","; entries without a "," are left out.
DUI_FILE_TYPE_LIST DUIScriptSplitFileTypes(const CQDString& strTypes);
// The path exists and this process may read it but not write it.
bool DUIScriptIsReadOnlyFile(const char* szPath);
// Whether this process may read ("R"/"r" in the access text) and/or write ("W"/"w") the path. An
// existing path is asked of the system for this process (immutable files: never); a missing one
// is writable when its nearest existing folder lets this process create entries, and never
// readable. Neither letter gives false.
bool DUIScriptCheckFileAccess(const char* szPath, const char* szAccess);
// Free bytes for this user on the volume of the nearest existing folder of the path (relative
// paths from the current folder); 0 for an empty path.
uint64_t DUIScriptGetDiskFreeSpace(const char* szPath);

void DUIScriptShowOpenFolderDialog(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                                   void* pUser);
void DUIScriptShowOpenFileDialog(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                                 void* pUser);
void DUIScriptShowSaveFileDialog(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                                 void* pUser);
void DUIScriptIsExistFile(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                          void* pUser);
void DUIScriptIsReadOnlyFileFunction(CDUIScriptExtend* pExtend, const CQDString& strObject,
                                     CQDScriptParams& params, void* pUser);
void DUIScriptTryFileAccess(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                            void* pUser);
void DUIScriptGetDiskFreeSpaceFunction(CDUIScriptExtend* pExtend, const CQDString& strObject,
                                       CQDScriptParams& params, void* pUser);
