// QDStdShare - base library
// QDAtomicFileSave: replacing a user's file by bytes or a memory stream, with failures raised.
#pragma once

#include <cstddef>

class CQDMemoryStream;

// Replaces the file at path by the bytes through QDSaveFileAtomically: the file holds its old
// content or the new one, whole. A failure raises EQDOpenException (the path cannot be reached or
// written) or EQDIOException with the path and errno, under the caller's module and file names;
// the old file then stays.
void QDSaveBytesAtomically(const char* path, const void* data, size_t size, const char* module, const char* file);
// The same with every byte that the stream holds (open or closed; it is left closed).
void QDSaveStreamAtomically(CQDMemoryStream& stream, const char* path, const char* module, const char* file);
