// QDStdShare - base library
// QDTrace: process-wide trace hooks and trace lines to the system log, off by default.
//
// Tracing is switched on only by "TRACE_FLAG" in the trace settings file ("TraceOption.plist")
// read by TraceInitialize; "FUNC_TYPE_FILTER" then names the level digits to write. With tracing
// off every trace call returns after one test of an atomic flag.
#pragma once

#include <cstdarg>
#include <exception>

#include "QDCompiler.h"

class EQDException;

// Trace levels: the digit that "FUNC_TYPE_FILTER" lists to let a kind of line through.
enum QD_TRACE_LEVEL
{
    QD_TRACE_LEVEL_ERROR = 2,
    QD_TRACE_LEVEL_OBJECT = 4,
    QD_TRACE_LEVEL_WARNING = 5,
    QD_TRACE_LEVEL_LOG = 6,
    QD_TRACE_LEVEL_DUMP = 7,
};

// The class of the trace source file; it has no state and nothing creates one.
class CQDTrace
{
public:
    virtual ~CQDTrace();
};

// Reads the trace settings file (null: tracing off, the level filter unchanged). A missing or
// unreadable file leaves both keys absent: tracing off, no filter. The texts and numbers are
// accepted for the callers' sake and have no effect. Returns true.
bool TraceInitialize(const char* module, const char* file, int line, const char* text1, const char* text2,
                     int number1, const char* text3, const char* settingsPath, int number2);
bool IsTraceEnabled();
// Nothing to do; the application calls both when it terminates.
void TraceShutdown();
void TraceRelease();

// The entry and exit hooks: they do nothing and cost nothing.
inline void TraceEnter(const char* /*module*/, const char* /*file*/, int /*line*/, const char* /*signature*/) {}
inline void TraceLeave(const char* /*module*/, const char* /*file*/, int /*line*/, const char* /*signature*/) {}

// A level-6 line; the kind byte does not change the output.
void TraceLog(const char* module, const char* file, int line, unsigned char kind, const char* format, ...)
    QD_PRINTF_FORMAT(5, 6);
// A level-5 line.
void TraceWarning(const char* module, const char* file, int line, const char* format, ...) QD_PRINTF_FORMAT(4, 5);
// A level-2 line carrying the text before the formatted message.
void TraceError(const char* module, const char* file, int line, const char* text, const char* format, ...)
    QD_PRINTF_FORMAT(5, 6);
// A level-4 line with the exception's GetMessage text, written unchanged.
void TraceObject(const char* module, const char* file, int line, EQDException* pException);
// A level-7 header line and a hexadecimal dump of the bytes on standard error.
void TraceDump(const char* module, const char* file, int line, const void* bytes, int count);

// The shared writer behind the line-writing operations; takes no lock. The line is
// "<module> <file> line[<line>] [<text> ]<message>", where the message is the format filled with
// the arguments when the format holds a directive and the format unchanged otherwise. The line is
// always written as plain text: nothing of the module, file or text is ever read as a format.
void TraceOutput(const char* module, const char* file, int line, int level, const char* text, const char* format,
                 va_list args);

// TraceEnter now and TraceLeave when the scope is left normally (not when an exception leaves).
class CQDTraceScope
{
public:
    CQDTraceScope(const char* module, const char* file, int line, const char* signature)
        : m_pModule(module)
        , m_pFile(file)
        , m_nLine(line)
        , m_pSignature(signature)
        , m_nUncaught(std::uncaught_exceptions())
    {
        TraceEnter(m_pModule, m_pFile, m_nLine, m_pSignature);
    }
    CQDTraceScope(const CQDTraceScope&) = delete;
    CQDTraceScope& operator=(const CQDTraceScope&) = delete;
    ~CQDTraceScope()
    {
        if (std::uncaught_exceptions() == m_nUncaught)
            TraceLeave(m_pModule, m_pFile, m_nLine, m_pSignature);
    }

private:
    const char* m_pModule;
    const char* m_pFile;
    int m_nLine;
    const char* m_pSignature;
    int m_nUncaught;
};

// First statement of a traced body: QD_TRACE_SCOPE("QDConfig", "QDCfgManager", "CQDCfgManager::Setup()");
#define QD_TRACE_SCOPE(module, file, signature) \
    CQDTraceScope qdTraceScope_((module), (file), __LINE__, (signature))
