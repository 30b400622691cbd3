// QDStdShare - base library
// QDFileUtility: folder creation and removal, file tests and byte-order marks.
//
// None of these throws; failures come back as false or -1.
#pragma once

// Kinds of IsFileExists.
enum : int
{
    QD_FILE_KIND_FILE = 0,    // exists and is not a folder
    QD_FILE_KIND_FOLDER = 1,  // exists and is a folder
    QD_FILE_KIND_ANY = 2      // exists at all
};

// Mode of the folders MakeFolders creates unless the caller asks for another (umask applies).
constexpr int QD_FOLDER_CREATE_MODE = 0755;

// Results of CheckByteOrderMark.
enum : int
{
    QD_BOM_NONE = -1,
    QD_BOM_UTF16LE = 1,  // FF FE
    QD_BOM_UTF16BE = 2   // FE FF
};

// Creates every level of the path; a level that is already a folder counts as made. False at
// the first other failure, also when a level exists but is no folder (the levels made stay).
bool MakeFolders(const char* path, int mode = QD_FOLDER_CREATE_MODE);
// Removes an empty folder.
bool RemoveFolder(const char* path);
// Renames oldPath to newPath (destination first).
bool RenameFile(const char* newPath, const char* oldPath);
// Deletes a file; on failure stores errno through error when it is not null.
bool RemoveFile(const char* path, int* error);
// True when the path can be examined and matches the kind (QD_FILE_KIND_...).
bool IsFileExists(const char* path, int kind);
// The owner permission bits allow reading but not writing.
bool IsReadOnlyFile(const char* path);
// Whether the file may be read ("R"/"r" in access) and/or written ("W"/"w"). For the caller's own
// files the owner permission bits answer; for anyone else's, the system's access check for this
// process. Immutable files are never accessible. A missing file with writing asked is created
// empty (0644) with its missing folders (0755): true when that worked.
bool CheckFileAccess(const char* path, const char* access);
// QD_BOM_UTF16LE, QD_BOM_UTF16BE or QD_BOM_NONE for the first two bytes.
int CheckByteOrderMark(const char* bytes, int length);
