// QDScript - script engine
// QDScrDbgFileInfo: CQDScrDbgFileInfo, what the debugger knows of one source: lines, breakpoints, last error.
#include "QDScrDbgFileInfo.h"

#include "QDByteArray.h"
#include "QDException.h"
#include "QDScriptCompileException.h"
#include "QDScriptException.h"
#include "QDThreadLock.h"

namespace
{
// Holds the lines, breakpoints and last error of one script source for a debugger. LoadSource cuts
// a stream into lines and SetError takes text and line from an exception; both work under the
// object's lock, as do the getters and setters. Breakpoints and error are independent of the
// lines, so loading a source again leaves them as they were.
const char* const kModule = "QDScript";
const char* const kFile = "QDScrDbgFileInfo";
const unsigned char kBOM[3] = {0xEF, 0xBB, 0xBF};
}  // namespace

CQDScrDbgFileInfo::CQDScrDbgFileInfo() : m_nErrorLine(0) {}

CQDScrDbgFileInfo::CQDScrDbgFileInfo(const CQDScrDbgFileInfo& other) : CQDLockableObject(), m_nErrorLine(0)
{
    *this = other;
}

CQDScrDbgFileInfo& CQDScrDbgFileInfo::operator=(const CQDScrDbgFileInfo& other)
{
    if (&other == this)
        return *this;
    // One lock at a time: a snapshot of the other, then this object's update.
    CQDString name, errorText;
    int errorLine = 0;
    std::vector<CQDString> lines;
    std::map<unsigned, bool> breakpoints;
    {
        // Holding both locks at once could deadlock when two threads assign two objects to each
        // other. The cast is needed because locking changes the const source's lock object.
        CQDThreadLock otherLock(const_cast<CQDThreadSync*>(&other.m_ThreadSync));
        otherLock.Lock();
        name = other.m_strName;
        errorText = other.m_strErrorText;
        errorLine = other.m_nErrorLine;
        lines = other.m_vLines;
        breakpoints = other.m_mapBreakpoints;
    }
    CQDThreadLock lock(&m_ThreadSync);
    lock.Lock();
    m_strName = name;
    m_strErrorText = errorText;
    m_nErrorLine = errorLine;
    // The old contents move into locals declared before the lock, so they are destroyed after it
    // is released.
    m_vLines.swap(lines);
    m_mapBreakpoints.swap(breakpoints);
    return *this;
}

CQDScrDbgFileInfo::~CQDScrDbgFileInfo() = default;

void CQDScrDbgFileInfo::SetName(const char* name)
{
    CQDThreadLock lock(&m_ThreadSync);
    lock.Lock();
    m_strName = name != nullptr ? name : "";
}

CQDString CQDScrDbgFileInfo::GetName()
{
    CQDThreadLock lock(&m_ThreadSync);
    lock.Lock();
    return m_strName;
}

void CQDScrDbgFileInfo::LoadSource(IQDStream* stream)
{
    QD_WRAP_BEGIN
    CQDThreadLock lock(&m_ThreadSync);
    lock.Lock();
    // Cleared before reading, so a read that throws leaves no lines rather than the former ones.
    m_vLines.clear();
    CQDByteArray bytes;
    bytes.ReadFromStream(stream);
    int start = 0;
    if (bytes.GetSize() >= 3 && bytes.GetPointer(0, 3)[0] == kBOM[0] && bytes.GetPointer(0, 3)[1] == kBOM[1] &&
        bytes.GetPointer(0, 3)[2] == kBOM[2])
        start = 3;
    CQDString text;
    // An empty stream, or one with only the mark, leaves text empty; the loop below then stores
    // one empty line.
    if (bytes.GetSize() > start)
        text = CQDString(bytes.GetPointer(start, bytes.GetSize() - start), bytes.GetSize() - start, QD_CHARSET_UTF8);
    // Pairs go first: replacing lone CRs first would turn one CR LF into two line ends.
    text.Replace("\r\n", "\n");
    text.Replace("\r", "\n");
    int from = 0;
    for (;;)
    {
        // For "a\nb\n" the searches from 0, 2 and 4 give "a", "b" and a last empty line.
        const int end = text.Find('\n', from);
        CQDString line = end < 0 ? text.Mid(from) : text.Mid(from, end - from);
        line.Replace("\t", "    ");
        m_vLines.push_back(line);
        if (end < 0)
            break;
        from = end + 1;
    }
    QD_WRAP_END(kModule, kFile)
}

void CQDScrDbgFileInfo::GetLines(std::vector<CQDString>& lines)
{
    CQDThreadLock lock(&m_ThreadSync);
    lock.Lock();
    lines = m_vLines;
}

void CQDScrDbgFileInfo::SetError(EQDException* exception)
{
    CQDThreadLock lock(&m_ThreadSync);
    lock.Lock();
    if (exception == nullptr)
    {
        m_strErrorText.Empty();
        m_nErrorLine = 0;
        return;
    }
    m_strErrorText = exception->GetMessage();
    // Reset first, so that an exception without a script line does not keep the line of the former
    // error. The exception is only read here and stays the caller's.
    m_nErrorLine = 0;
    const CQDString name = exception->GetName();
    if (name == "EQDScriptException")
    {
        if (auto* script = dynamic_cast<EQDScriptException*>(exception))
            m_nErrorLine = script->GetScriptLine();
    }
    else if (name == "EQDScriptCompileException")
    {
        if (auto* compile = dynamic_cast<EQDScriptCompileException*>(exception))
            m_nErrorLine = compile->GetScriptLine();
    }
}

CQDString CQDScrDbgFileInfo::GetErrorText()
{
    CQDThreadLock lock(&m_ThreadSync);
    lock.Lock();
    return m_strErrorText;
}

bool CQDScrDbgFileInfo::IsErrorLine(int line)
{
    CQDThreadLock lock(&m_ThreadSync);
    lock.Lock();
    return m_strErrorText.GetLength() != 0 && line == m_nErrorLine;
}

void CQDScrDbgFileInfo::SetBreakpoint(unsigned line, bool on)
{
    CQDThreadLock lock(&m_ThreadSync);
    lock.Lock();
    // A breakpoint is the presence of its key; the map never stores false.
    if (on)
        m_mapBreakpoints[line] = true;
    else
        m_mapBreakpoints.erase(line);
}

bool CQDScrDbgFileInfo::IsBreakpoint(unsigned line)
{
    CQDThreadLock lock(&m_ThreadSync);
    lock.Lock();
    return m_mapBreakpoints.count(line) != 0;
}

bool CQDScrDbgFileInfo::ToggleBreakpoint(unsigned line)
{
    CQDThreadLock lock(&m_ThreadSync);
    lock.Lock();
    // The erase count tells whether the breakpoint was there, so one lookup both tests and removes
    // it.
    if (m_mapBreakpoints.erase(line) != 0)
        return false;
    m_mapBreakpoints[line] = true;
    return true;
}
