// CoreModule - core communication library
// CVLScopedLogFunc: entry and exit records of one operation, the exit record with its result code.
#include "VLLog/VLScopedLogFunc.h"

#include <cstdio>

#include "VLLog/VLLog.h"

namespace vlq
{

CVLScopedLogFunc::CVLScopedLogFunc(const char* szName, const std::string& strExtra, const uint32_t* pnResult,
                                   bool bFlush)
    : m_szName(szName != nullptr ? szName : ""), m_pnResult(pnResult), m_bFlush(bFlush)
{
    if (CVLLog::IsEnabled(kVLLogPrioInformation))
        WriteEntry(strExtra);
}

void CVLScopedLogFunc::WriteEntry(const std::string& strExtra) const
{
    CVLLog::Information("%s", m_szName + strExtra);
}

void CVLScopedLogFunc::Leave() const
{
    if (CVLLog::IsEnabled(kVLLogPrioInformation))
    {
        char szResult[16];
        std::snprintf(szResult, sizeof(szResult), ":%x", m_pnResult != nullptr ? *m_pnResult : 0u);
        CVLLog::Information("%s", m_szName + std::string(szResult));
    }
    if (m_bFlush)
        CVLLog::Flush();
}

} // namespace vlq
