// QDStdShare - base library
// QDPathUtility: the system's folders, the stored path, and joining and splitting of paths.
//
// Paths are UTF-8 with "/" as the only separator. Nothing here throws except memory exhaustion
// inside CQDString; failures come back as empty texts or 0.
#pragma once

#include <cstdint>

#include "QDString.h"

// Mode of the user's preferences folder when it has to be created.
constexpr int QD_PREFERENCES_FOLDER_MODE = 0700;

// The temporary folder ($TMPDIR or "/tmp"), without a trailing "/".
CQDString GetTempFolder();
// The user's preferences folder ($XDG_CONFIG_HOME or ~/.config), created (0700) when missing;
// empty when it cannot be found or made.
CQDString GetPreferencesFolder();
// The folder under which the user's settings folder is kept: GetPreferencesFolder().
CQDString GetUserSettingsFolder();
// The executable's folder with its last component replaced by name (the application's folders
// beside its "bin"); the name alone when that folder holds no "/".
CQDString GetExecutableSiblingFolder(const char* name);
// GetExecutableSiblingFolder("Resources").
CQDString GetResourcesFolder();

// The process-wide stored path; an empty or null path leaves it unchanged.
void SetStoredPath(const char* path);
CQDString GetStoredPath();

// Splits at the last "/" after the first byte: "/usr/x" gives "/usr" and "x"; "x" and "/x" give
// an empty folder and the whole path; "dir/" gives "dir" and an empty name.
void SplitPath(const char* path, CQDString& folder, CQDString& name);
// folder + "/" + name; the "/" only when the folder is not empty and does not end with one.
CQDString AppendPath(const char* folder, const char* name);

// Free bytes of the volume holding the path; 0 on any failure.
uint64_t GetVolumeFreeSpace(const char* path);
