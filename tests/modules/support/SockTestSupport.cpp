// Test helpers of the socket module.
#include "SockTestSupport.h"

#include <mutex>

#include "QDModuleInstance.h"
#include "QDRegisterBuiltInModules.h"
#include "QDProperty.h"
#include "QDTarget.h"
#include "QDTargetLock.h"
#include "QDThreadLock.h"

// Counts under m_ThreadSync, the lock that OpenSocketCount() uses for the same list; the thread
// list in RecvThreadCount() has its own lock, m_SyncRecvThread.
size_t CSockView::SocketCount()
{
    CQDThreadLock lock(&m_ThreadSync);
    lock.Lock();
    return m_SocketList.size();
}

size_t CSockView::OpenSocketCount()
{
    CQDThreadLock lock(&m_ThreadSync);
    lock.Lock();
    size_t count = 0;
    for (CQDSocket* socket : m_SocketList)
        if (socket->IsOpen())
            ++count;
    return count;
}

size_t CSockView::RecvThreadCount()
{
    CQDThreadLock lock(&m_SyncRecvThread);
    lock.Lock();
    return m_RecvThreadList.size();
}

namespace
{
class CMDSockView : public CQDMDSock
{
public:
    // Makes the driver's instances CSockView objects, which is what the cast in SockOf() relies
    // on.
    IQDModInstanceIF* NewInstance() override { return new CSockView; }
};
} // namespace

void RegisterSockViewDriver()
{
    // Over the library's own registration, which runs once.
    QDRegisterBuiltInModules();
    // This has to follow the built-in registration to take over the name. As that one runs only
    // once, calling the function again doesn't put the library's driver back.
    QDRegisterModuleFactory("QDMDSock", []() -> CQDModule* { return new CMDSockView; });
}

CSockView* SockOf(CQDModuleInstance* pInstance)
{
    // Also null when the instance was made by another driver, so tests can check the result before
    // they read its members.
    return pInstance != nullptr ? dynamic_cast<CSockView*>(pInstance->GetModInstanceIF()) : nullptr;
}

// Returning true asks for another try. The counters are raised from their present value, so they
// need the starting 0 that NewSockEngine() sets.
const char* const kSockRetryScripts = R"(
bool IsRetryForOpenError(int code)
{
    Properties.OpenCalls = Properties.OpenCalls + 1;
    Properties.OpenCode = code;
    return code == 49;
}
bool IsRetryForWriteError(int code)
{
    Properties.WriteCalls = Properties.WriteCalls + 1;
    Properties.WriteCode = code;
    return code == 40 || code == 51;
}
)";

std::unique_ptr<CModuleEngineFixture> NewSockEngine(const std::string& mapping, bool withScripts)
{
    // The viewing driver is registered before the engine is built, so that the engine's "QDMDSock"
    // instances come from it.
    RegisterSockViewDriver();
    auto engine = std::make_unique<CModuleEngineFixture>(std::map<std::string, std::string>{{"ModuleMapping", mapping}},
                                                         withScripts ? kSockRetryScripts : "");
    CQDProperty* root = engine->Target()->GetRootProperty();
    for (const char* name : {"OpenCalls", "OpenCode", "WriteCalls", "WriteCode"})
        root->FindProperty(name, true)->SetInt(0);
    return engine;
}

int TargetInt(CModuleEngineFixture& engine, const char* path)
{
    CQDTargetLock lock(engine.Target());
    CQDProperty* property = engine.Target()->GetRootProperty()->FindProperty(path, false);
    // The -1 is also the default handed to ToInt, so a result of -1 need not mean that the
    // property is absent.
    return property != nullptr ? property->ToInt(-1) : -1;
}

std::string TargetText(CModuleEngineFixture& engine, const char* path)
{
    CQDTargetLock lock(engine.Target());
    CQDProperty* property = engine.Target()->GetRootProperty()->FindProperty(path, false);
    return property != nullptr ? TextOf(property->ToString("")) : std::string();
}

// Built with the explicit length, so zero bytes inside the text don't cut it short.
std::string TextOf(const CQDString& text) { return std::string(text.GetBuffer(), text.GetLength()); }

std::string ReadStreamText(IQDStream* pStream, int length)
{
    std::string buffer(static_cast<size_t>(length), '\0');
    const int count = pStream->Read(&buffer[0], length);
    // Shrinks the text to the bytes read: 5 bytes in a 2048-byte buffer give 5 characters, and a
    // count of zero or less gives "".
    buffer.resize(static_cast<size_t>(count > 0 ? count : 0));
    return buffer;
}
