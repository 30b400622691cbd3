// QDStdShare - base library
// QDFileUtility: folder creation and removal, file tests and byte-order marks.
//
// None of these throws; failures come back as false or -1.
#pragma once

#include <cstddef>
#include <string>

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
// empty (createMode, 0644 unless the caller gives the mode of the file it will write; never
// through a link) with its missing folders (0755): true when that worked.
bool CheckFileAccess(const char* path, const char* access, int createMode = 0644);
// QD_BOM_UTF16LE, QD_BOM_UTF16BE or QD_BOM_NONE for the first two bytes.
int CheckByteOrderMark(const char* bytes, int length);

// Marker between a file's name and the random part of the temporary files of QDSaveFileAtomically.
#define QD_ATOMIC_TEMP_MARKER ".tmp-"
// Replaces the file at path by the bytes so that the file always holds either its old content or
// the new one whole: a temporary file "<path>.tmp-XXXXXX" in the same folder (0600, not following
// links), written, fsync'ed, renamed over the path, then the folder fsync'ed (as far as it can be). On failure the
// temporary file is removed, the old file stays and errno tells why (through error when it is not
// null); false then.
bool QDSaveFileAtomically(const char* path, const void* data, size_t size, int* error);
// The steps of QDSaveFileAtomically, in their order, at which a test can stop a saver on purpose.
enum : int
{
    QD_SAVE_STEP_TEMP_CREATED = 1,   // the temporary file exists (0600), empty
    QD_SAVE_STEP_WRITTEN = 2,        // the bytes are written to it, not yet synced
    QD_SAVE_STEP_SYNCED = 3,         // it is synced and closed, not yet renamed
    QD_SAVE_STEP_RENAMED = 4,        // it is renamed over the path, the folder not yet synced
    QD_SAVE_STEP_FOLDER_SYNCED = 5,  // the folder is synced: the save is done
    QD_SAVE_STEP_COUNT = 5
};
using TQDSaveStepHook = void (*)(const char* path, int step);
// For tests only: every later QDSaveFileAtomically of the process calls the hook (NULL: none) with
// its path at each step it reaches.
void QDSetSaveStepHook(TQDSaveStepHook hook);
// Removes the temporary files that an interrupted QDSaveFileAtomically of "<folder>/<name>" left;
// only regular files are removed. The count removed.
int QDRemoveStaleTempFiles(const char* folder, const char* name);
// Copies the file at path, byte for byte (0600, not through a link), to the first free name of
// "<path><suffix>", "<path><suffix>.1", "<path><suffix>.2" ..., never replacing a file; the name
// through copy. False with errno set when no copy could be made.
bool QDKeepFileCopy(const char* path, const char* suffix, std::string& copy);
