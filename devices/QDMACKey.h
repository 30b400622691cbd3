// QDDevices - device records
// QDMACKey: the one form in which MAC address texts key the device records.
#pragma once

#include "QDString.h"

// Twelve upper-case hexadecimal digits when the text is a MAC address with or without ":" or "-"
// separators ("00:1a:2B-3c4d5E" gives "001A2B3C4D5E"); any other text is returned as it is.
CQDString QDNormalizeMACKey(const CQDString& text);
