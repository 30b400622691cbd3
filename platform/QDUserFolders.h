// platform - stand-in layers
// QDUserFolders: the user's preferences, temporary and run-time folders on this platform.
#pragma once

#include <string>

namespace qdplatform
{
// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config (the home folder from the
// password database when HOME is unset); empty when neither can be found. Not created here.
std::string GetPreferencesFolder();

// $TMPDIR when it is an absolute path, else "/tmp"; never with a trailing "/".
std::string GetTempFolder();

// $XDG_RUNTIME_DIR when it is an absolute path, else empty. The caller checks ownership and mode.
std::string GetRuntimeFolder();
}  // namespace qdplatform
