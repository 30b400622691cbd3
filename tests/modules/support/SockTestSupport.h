// Test helpers of the socket module: a driver whose instances show their options, and the engine
// with it under "QDMDSock".
#pragma once

#include <map>
#include <memory>
#include <string>

#include "ModuleEngineFixture.h"
#include "QDMDSock.h"
#include "QDSock.h"

// A socket instance whose option members and thread list the tests read.
class CSockView : public CQDSock
{
public:
    using CQDSock::m_nCastType;
    using CQDSock::m_nCurError65RetryCount;
    using CQDSock::m_nCurError65RetryInterval;
    using CQDSock::m_nCurRetry;
    using CQDSock::m_nCurTimeout;
    using CQDSock::m_nCurToPort;
    using CQDSock::m_nCurTTL;
    using CQDSock::m_nError65RetryCount;
    using CQDSock::m_nError65RetryInterval;
    using CQDSock::m_nProtocol;
    using CQDSock::m_nRecvInterval;
    using CQDSock::m_nRetry;
    using CQDSock::m_nSocketMode;
    using CQDSock::m_nTimeout;
    using CQDSock::m_nToPort;
    using CQDSock::m_nTTL;
    using CQDSock::m_strBindAddress;
    using CQDSock::m_ToAddress;

    size_t SocketCount();
    size_t OpenSocketCount();
    size_t RecvThreadCount();
};

// Registers the viewing driver under "QDMDSock" (idempotent).
void RegisterSockViewDriver();

// The instance's socket object.
CSockView* SockOf(CQDModuleInstance* pInstance);

// Scripts of the retry questions: each counts its calls and keeps the last code in the target's
// properties "OpenCalls"/"OpenCode" and "WriteCalls"/"WriteCode" (which the fixture creates);
// opening retries EADDRNOTAVAIL (49), writing EMSGSIZE (40) and ENETUNREACH (51).
extern const char* const kSockRetryScripts;

// The engine with the viewing driver, the mapping and (optionally) the retry scripts; the
// target's counter properties start at 0.
std::unique_ptr<CModuleEngineFixture> NewSockEngine(const std::string& mapping, bool withScripts = true);

// The integer property of the target's root (-1 when absent).
int TargetInt(CModuleEngineFixture& engine, const char* path);
std::string TargetText(CModuleEngineFixture& engine, const char* path);

// One Read of the stream into a buffer of that length, as text.
std::string ReadStreamText(IQDStream* pStream, int length = 2048);

// Text of a CQDString.
std::string TextOf(const CQDString& text);

// Runs the action; the class name of the family exception it raised ("" for none) and its system
// error code (communication and open exceptions), the exception released.
struct SThrown
{
    std::string strName;
    int nCode = -1;
};
template <class TCall>
SThrown Thrown(TCall call)
{
    SThrown result;
    try
    {
        call();
    }
    catch (EQDException* e)
    {
        TQDExceptionHolder holder(e);
        result.strName = e->GetName().GetBuffer();
        if (auto* communication = dynamic_cast<EQDCommunicationException*>(e))
            result.nCode = communication->GetSystemErrorCode();
        if (auto* path = dynamic_cast<EQDPathErrorException*>(e))
            result.nCode = path->GetSystemErrorCode();
    }
    return result;
}
