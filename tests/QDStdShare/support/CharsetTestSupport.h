// QDStdShare tests
// CharsetTestSupport: scoped stand-ins for the global charset converter and the locale environment.
#pragma once

#include <cstdlib>
#include <string>

#include "QDIconvWrapper.h"
#include "QDString.h"

// The text bytes of a string, for comparing with expected bytes.
inline std::string BytesOf(const CQDString& s) { return std::string(s.GetBuffer(), static_cast<size_t>(s.GetLength())); }

// Makes CQDIconvWrapper's static operations read another instance for the scope.
class CScopedIconvInstance
{
public:
    explicit CScopedIconvInstance(CQDIconvWrapper* instance) : m_pPrevious(CQDIconvWrapper::SetInstance(instance)) {}
    ~CScopedIconvInstance() { CQDIconvWrapper::SetInstance(m_pPrevious); }
    CScopedIconvInstance(const CScopedIconvInstance&) = delete;
    CScopedIconvInstance& operator=(const CScopedIconvInstance&) = delete;

private:
    CQDIconvWrapper* m_pPrevious;
};

// Sets LC_ALL for the scope (the converter reads the locale the environment names when it is built).
class CScopedLocaleEnv
{
public:
    explicit CScopedLocaleEnv(const char* value)
    {
        const char* old = std::getenv("LC_ALL");
        m_bHadValue = old != nullptr;
        if (m_bHadValue)
            m_strOld = old;
        setenv("LC_ALL", value, 1);
    }
    ~CScopedLocaleEnv()
    {
        if (m_bHadValue)
            setenv("LC_ALL", m_strOld.c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    CScopedLocaleEnv(const CScopedLocaleEnv&) = delete;
    CScopedLocaleEnv& operator=(const CScopedLocaleEnv&) = delete;

private:
    bool m_bHadValue = false;
    std::string m_strOld;
};

// A converter whose library cannot be opened: the "absent" behaviour.
inline const char* AbsentIconvLibrary() { return "QDNoSuchConversionLibrary"; }

// The 59 bytes with which the SLP value fuzz target once took its input's length for a charset,
// ISO-2022-CN-EXT, and the C library's decoder read out of bounds (Base64:
// MDYxN11dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dMF1dXV0pLCh4LS4uLi4uDgAAAC4AMQAAAAA=). As text, up
// to its first zero byte, it ends in a shift-out that no designation announced.
inline std::string SlpValuesCrashInput()
{
    static const char kBytes[] = "0617]]]]]]]]]]]]]]]]]]]]]]]]]]]]]0]]]]),(x-.....\x0E\x00\x00\x00.\x00"
                                 "1\x00\x00\x00\x00";
    return std::string(kBytes, sizeof kBytes - 1);
}
