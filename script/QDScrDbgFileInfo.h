// QDScript - script engine
// QDScrDbgFileInfo: CQDScrDbgFileInfo, what the debugger knows of one source: lines, breakpoints, last error.
#pragma once

#include <map>
#include <vector>

#include "QDLockableObject.h"
#include "QDString.h"

class EQDException;
class IQDStream;

// CQDScrDbgFileInfo: every operation takes the object's lock.
class CQDScrDbgFileInfo : public CQDLockableObject
{
public:
    CQDScrDbgFileInfo();
    // Copies name, error, lines and breakpoints (the lock is not part of the value).
    CQDScrDbgFileInfo(const CQDScrDbgFileInfo& other);
    CQDScrDbgFileInfo& operator=(const CQDScrDbgFileInfo& other);
    ~CQDScrDbgFileInfo() override;

    // A null name gives the empty text.
    virtual void SetName(const char* name);
    virtual CQDString GetName();
    // Replaces the lines with those of the whole stream: a leading UTF-8 byte order mark skipped,
    // CR LF and lone CR taken as LF, the text after the last LF a line too, every tab four blanks.
    virtual void LoadSource(IQDStream* stream);
    virtual void GetLines(std::vector<CQDString>& lines);
    // Keeps the exception's message, and its script line for the two script exceptions (else 0).
    virtual void SetError(EQDException* exception);
    virtual CQDString GetErrorText();
    // True when an error is kept and it is on that line.
    virtual bool IsErrorLine(int line);
    virtual void SetBreakpoint(unsigned line, bool on);
    virtual bool IsBreakpoint(unsigned line);
    // Adds an absent breakpoint (true) or removes a present one (false).
    virtual bool ToggleBreakpoint(unsigned line);

private:
    CQDString m_strName;
    CQDString m_strErrorText;
    int m_nErrorLine;
    std::vector<CQDString> m_vLines;
    std::map<unsigned, bool> m_mapBreakpoints;
};
