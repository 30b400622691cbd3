// CoreModule - core communication library
// CVLScopedLogFunc: entry and exit records of one operation, the exit record with its result code.
#pragma once

#include <cstdint>
#include <string>

namespace vlq
{

class CVLScopedLogFunc
{
public:
    // Writes szName as an information record; at destruction writes szName + ":" + the value of
    // *pnResult in lower-case hexadecimal, then flushes the log when bFlush is set. szName must
    // outlive the object (the operations pass their names as literals); nothing is formatted
    // while information records are off.
    CVLScopedLogFunc(const char* szName, const uint32_t* pnResult, bool bFlush = false);
    // As above, the entry record being szName followed by strExtra.
    CVLScopedLogFunc(const char* szName, const std::string& strExtra, const uint32_t* pnResult,
                     bool bFlush = false);
    virtual ~CVLScopedLogFunc();

    CVLScopedLogFunc(const CVLScopedLogFunc&) = delete;
    CVLScopedLogFunc& operator=(const CVLScopedLogFunc&) = delete;

private:
    const char* m_szName;
    const uint32_t* m_pnResult;
    bool m_bFlush;
};

} // namespace vlq
