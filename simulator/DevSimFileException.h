// simulator - loopback device simulator
// EDevSimFileException: an input file of the simulator that is not valid.
#pragma once

#include <cstdint>

#include "QDException.h"

// EDevSimFileException: a device file or model that the simulator refuses: the file's path (empty
// for a text of no file), the line the fault is on (0 when it is not known) and what is wrong, in
// words. An EQDInvalidParamException, as every refused value of the simulator's inputs.
class EDevSimFileException : public EQDInvalidParamException
{
public:
    EDevSimFileException(const char* module, const char* file, int line, const char* path, int fileLine,
                         const char* reason);
    CQDString GetName() const override;
    // "EDevSimFileException: File path=<path>: Line=<line>: <reason>".
    CQDString GetMessage() const override;
    virtual const CQDString& GetFilePath() const;
    virtual int32_t GetFileLine() const;
    virtual const CQDString& GetReason() const;
    // "<path>:<line>: <reason>", as compilers name a place in a file ("<path>: <reason>" without a
    // line, "line <line>: <reason>" without a path).
    CQDString GetPlacedReason() const;

private:
    CQDString m_strFilePath;
    int32_t m_nFileLine;
    CQDString m_strReason;
};
