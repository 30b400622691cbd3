// QDDevices - device records
// QDLogIDSource: where the device records take new operation-log entry identifiers from.
#pragma once

#include <cstdint>

// A function that hands out the next operation-log entry identifier (never 0).
using QD_LOG_ID_SOURCE = uint32_t (*)();

// Installs the source of new entry identifiers (the configuration layer installs its operation
// log's); null puts the built-in counter back. Thread-safe.
void QDSetLogIDSource(QD_LOG_ID_SOURCE pSource);
// The next identifier from the installed source; without one, from a process-wide counter that
// goes from 0xFFFFFFFF to 1, never 0. Thread-safe.
uint32_t QDNextLogID();
// The built-in counter's step: last + 1, and 1 after 0xFFFFFFFF.
uint32_t QDFollowingLogID(uint32_t last);
