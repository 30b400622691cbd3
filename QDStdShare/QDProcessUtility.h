// QDStdShare - base library
// QDProcessUtility: pid files (process-lifetime markers and the single-instance lock) and process identity.
//
// A pid file lives in the user's private run folder: $XDG_RUNTIME_DIR/QDRun when XDG_RUNTIME_DIR
// is a folder of this user closed to everyone else, else <preferences folder>/QDRun; the QDRun
// folder is made 0700 and must belong to this user. The file's name is the caller's name with
// "/", ":" and "\" replaced by "-"; it holds the owner's process id as 4 bytes in machine order
// and is created 0600. Its owner keeps an exclusive flock on it for as long as it holds the mark,
// so the mark is alive exactly while that lock is held: a crashed owner's file counts as stale
// whatever pid it holds. Files that are links, not regular files, or belong to another user are
// never trusted, written or removed.
#pragma once

#include <pthread.h>

#include "QDString.h"

// Results of ReadPidFile.
enum : int
{
    QD_PID_FILE_ALIVE = 0,    // the file's owner still holds it
    QD_PID_FILE_FAILURE = 1,  // the file cannot be read or is not trusted; it is left alone
    QD_PID_FILE_NONE = 2      // there is no file, or a stale one has been removed
};

// The pid file path of the name; empty when the name is empty, "." or "..", or when the private
// run folder cannot be made or is not this user's own.
CQDString GetPidFilePath(const char* name);
// Reads the pid file at path (QD_PID_FILE_...). *pid receives the stored id when one was read,
// else -1.
int ReadPidFile(const char* path, int* pid);
// The pid file of the name is held by a living process (this one included).
bool IsPidFileAlive(const char* name);
// Takes the mark of the name for this process and holds it until RemovePidFile or the end of the
// process. True when this process holds it; false when another living process does (whatever
// ownOnly says: "created" is never reported for someone else's mark) or on any failure.
bool CreatePidFile(const char* name, bool ownOnly);
// Gives up and deletes the mark of the name when this process holds it; otherwise nothing.
void RemovePidFile(const char* name);

// The process id; out, when not null, receives it as decimal text.
int GetProcessId(CQDString* out);
// The name of the running process (UTF-8); empty when it cannot be obtained.
CQDString GetProcessName();
pthread_t GetCurrentThreadHandle();
