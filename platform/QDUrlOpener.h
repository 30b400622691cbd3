// platform - stand-in layers
// QDUrlOpener: opens a URL with the user's default handler through xdg-open, in place of launch services.
#pragma once

#include <string>

namespace qdplatform
{
// How long OpenURLWithDefaultHandler waits for xdg-open to report its result.
constexpr int QD_URL_OPENER_WAIT_MS = 2000;

// The URLs handed to the desktop: "http://" or "https://" (scheme in any case) followed by a
// non-empty address without white space or control characters, or "file://" followed by the
// absolute path of an existing regular ".htm"/".html" file (the locally installed help). Every
// other scheme, and with it anything the desktop could run, is refused.
bool IsOpenableURL(const char* url);

// Starts "xdg-open" (found along PATH, no shell) with the URL as its only argument. True when it
// ends with status 0, or is still running after waitMs (a browser run in the foreground); false for
// a URL refused by IsOpenableURL, when it cannot be started, or when it ends with another status.
// A child still running at the deadline is reaped in the background.
bool OpenURLWithDefaultHandler(const char* url, int waitMs = QD_URL_OPENER_WAIT_MS);
}  // namespace qdplatform
