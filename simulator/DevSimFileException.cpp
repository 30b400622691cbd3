// simulator - loopback device simulator
// EDevSimFileException: an input file of the simulator that is not valid.
#include "DevSimFileException.h"

#include <string>

// Keeps the path, line and reason of a refused input as separate members, so a caller can read
// each one or take a ready text. The reason also goes to the base class as its own message.
// GetMessage labels each part, while GetPlacedReason leaves out the parts that are not known.
EDevSimFileException::EDevSimFileException(const char* module, const char* file, int line, const char* path,
                                           int fileLine, const char* reason)
    : EQDInvalidParamException(module, file, line, reason), m_strFilePath(path), m_nFileLine(fileLine),
      m_strReason(reason)
{
}

CQDString EDevSimFileException::GetName() const { return CQDString("EDevSimFileException"); }

// An unknown line still appears here, as "Line=0".
CQDString EDevSimFileException::GetMessage() const
{
    CQDString str = GetName();
    str += ": File path=";
    str += m_strFilePath;
    str += ": Line=";
    str += std::to_string(m_nFileLine).c_str();
    str += ": ";
    str += m_strReason;
    return str;
}

const CQDString& EDevSimFileException::GetFilePath() const { return m_strFilePath; }

int32_t EDevSimFileException::GetFileLine() const { return m_nFileLine; }

const CQDString& EDevSimFileException::GetReason() const { return m_strReason; }

CQDString EDevSimFileException::GetPlacedReason() const
{
    CQDString str = m_strFilePath;
    // With neither path nor line, str stays empty and the reason stands alone.
    if (m_nFileLine > 0)
    {
        str += str.GetLength() > 0 ? ":" : "line ";
        str += std::to_string(m_nFileLine).c_str();
    }
    if (str.GetLength() > 0)
        str += ": ";
    str += m_strReason;
    return str;
}
