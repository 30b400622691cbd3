// CoreModule - core communication library
// CVLScopedLogFunc: entry and exit records of one operation, the exit record with its result code.
#pragma once

#include <cstdint>
#include <string>

#include "VLLog/VLLog.h"

namespace vlq
{

class CVLScopedLogFunc
{
public:
    // Writes szName as an information record; at destruction writes szName + ":" + the value of
    // *pnResult in lower-case hexadecimal, then flushes the log when bFlush is set. szName must
    // outlive the object (the operations pass their names as literals); nothing is formatted
    // while information records are off. Every packet operation makes one: with the records off
    // it costs two checks, made in line.
    CVLScopedLogFunc(const char* szName, const uint32_t* pnResult, bool bFlush = false)
        : m_szName(szName != nullptr ? szName : ""), m_pnResult(pnResult), m_bFlush(bFlush)
    {
        if (CVLLog::IsEnabled(kVLLogPrioInformation))
            WriteEntry(std::string());
    }
    // As above, the entry record being szName followed by strExtra.
    CVLScopedLogFunc(const char* szName, const std::string& strExtra, const uint32_t* pnResult,
                     bool bFlush = false);
    ~CVLScopedLogFunc()
    {
        if (m_bFlush || CVLLog::IsEnabled(kVLLogPrioInformation))
            Leave();
    }

    CVLScopedLogFunc(const CVLScopedLogFunc&) = delete;
    CVLScopedLogFunc& operator=(const CVLScopedLogFunc&) = delete;

private:
    void WriteEntry(const std::string& strExtra) const;
    // The exit record when information records are on, then the flush when asked for.
    void Leave() const;

    const char* m_szName;
    const uint32_t* m_pnResult;
    bool m_bFlush;
};

} // namespace vlq
