// QDDevices - device records
// QDDeviceText: the form in which texts that devices report are kept in the user's files.
#pragma once

#include "QDString.h"

// The text as valid UTF-8 without C0 control characters: each broken sequence (and each
// character that XML cannot hold) becomes U+FFFD, controls are dropped.
CQDString QDCleanDeviceText(const CQDString& text);
