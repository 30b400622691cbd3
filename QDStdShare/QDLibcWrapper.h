// QDStdShare - base library
// QDLibcWrapper: the thin portability layer through which the base library reaches libc.
//
// Each wrapper passes its arguments unchanged to the libc function of the same name and returns
// its result unchanged (errno as libc left it), except where a comment says otherwise. Only
// sized formatting is offered; there is no unbounded sprintf form.
#pragma once

#include <dirent.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/types.h>

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <ctime>

#include "QDCompiler.h"

// Mode of the files that QDFOpen creates.
constexpr mode_t QD_FILE_CREATE_MODE = 0644;
// Bytes QDIntToString may write: sign, ten digits and the terminator.
constexpr size_t QD_INT_STRING_SIZE = 12;

int QDGetTimeOfDay(struct timeval* tv, void* tz);
ssize_t QDRead(int fd, void* buffer, size_t count);
ssize_t QDWrite(int fd, const void* data, size_t count);
int QDClose(int fd);
int QDOpen(const char* path, int flags, mode_t mode = 0);
int QDRename(const char* oldPath, const char* newPath);
int QDRemove(const char* path);
DIR* QDOpenDir(const char* path);
struct dirent* QDReadDir(DIR* dir);
int QDCloseDir(DIR* dir);
int QDRmDir(const char* path);
int QDMkDir(const char* path, mode_t mode);
int QDFLock(int fd, int operation);
int QDStat(const char* path, struct stat* info);
unsigned long QDStrToUL(const char* text, char** end, int base);
long QDStrToL(const char* text, char** end, int base);
int QDAtoI(const char* text);
// Writes value with "%d" into buffer, which holds at least QD_INT_STRING_SIZE bytes; returns buffer.
char* QDIntToString(int value, char* buffer);

// fopen, except that a file it creates gets QD_FILE_CREATE_MODE (the umask still applies) and
// the descriptor is closed on exec. Modes as fopen: "r", "w", "a", each with "+", "b" and "x".
FILE* QDFOpen(const char* path, const char* mode);
int QDFClose(FILE* file);
size_t QDFRead(void* buffer, size_t size, size_t count, FILE* file);
size_t QDFWrite(const void* data, size_t size, size_t count, FILE* file);
int QDFSeek(FILE* file, long offset, int whence);
long QDFTell(FILE* file);
int QDFEof(FILE* file);
int QDFError(FILE* file);
int QDFFlush(FILE* file);

time_t QDTime(time_t* out);
time_t QDMkTime(struct tm* fields);
struct tm* QDLocalTime(const time_t* seconds);
// localtime_r: the thread-safe form, filling the caller's record.
struct tm* QDLocalTimeR(const time_t* seconds, struct tm* out);

int QDVSNPrintf(char* buffer, size_t size, const char* format, va_list args);
int QDSNPrintf(char* buffer, size_t size, const char* format, ...) QD_PRINTF_FORMAT(3, 4);

int QDMemCompare(const void* a, const void* b, size_t count);
void* QDMemCopy(void* dst, const void* src, size_t count);
void* QDMemSet(void* dst, int value, size_t count);
