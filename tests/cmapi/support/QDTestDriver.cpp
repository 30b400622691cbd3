// cmapi tests - support
// QDTestDriver: the recording test driver.
#include "QDTestDriver.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "QDCMApi.h"
#include "QDException.h"
#include "QDModuleInstance.h"
#include "QDModuleParamCollection.h"
#include "QDProperty.h"
#include "QDTarget.h"
#include "QDTargetLock.h"

namespace
{
// Plays a scripted driver to the engine: tests store answers, packet counts and flags in one
// shared state under a mutex, and the driver looks them up by module name when it is called. Calls
// are logged in the same state, so a test can check their order afterwards. The mutex is not
// recursive, so logging and scripted functions run outside the locked blocks. A driver object may
// also own one worker thread, which runs until its instance reports a stop and is joined by Stop
// or, failing that, by the destructor.
struct SDriverState
{
    std::mutex m_Sync;
    std::vector<std::string> m_Log;
    std::map<std::string, STestAnswer> m_Answers;
    std::map<std::string, int> m_PacketCounts;
    std::map<std::string, bool> m_FailInitialize;
    std::map<std::string, bool> m_Rewind;
};

// Built on first use, which C++ makes thread-safe, so it is ready whichever test or static
// initialiser asks first.
SDriverState& State()
{
    static SDriverState state;
    return state;
}

std::atomic<int> g_nLiveObjects{0};

CQDModule* NewTestModule() { return new CTestModule; }

// Joins the parts with a bar, so module "M", method "Get" and list "L" give "M|Get|L"; setter and
// lookup must both build the key here.
std::string Key(const std::string& a, const std::string& b, const std::string& c) { return a + "|" + b + "|" + c; }

std::string Text(const CQDString& text) { return std::string(text.GetBuffer(), text.GetLength()); }
}  // namespace

void CTestDriverLog::Add(const std::string& line)
{
    std::lock_guard<std::mutex> lock(State().m_Sync);
    State().m_Log.push_back(line);
}

std::vector<std::string> CTestDriverLog::Lines()
{
    std::lock_guard<std::mutex> lock(State().m_Sync);
    return State().m_Log;
}

std::vector<std::string> CTestDriverLog::Lines(const std::string& prefix)
{
    std::vector<std::string> out;
    // Filters a copy taken by the other overload, which does the locking; taking the mutex here as
    // well would deadlock.
    for (const std::string& line : Lines())
    {
        if (line.compare(0, prefix.size(), prefix) == 0)
            out.push_back(line);
    }
    return out;
}

void CTestDriverLog::Clear()
{
    std::lock_guard<std::mutex> lock(State().m_Sync);
    State().m_Log.clear();
}

void CTestModule::RegisterAs(const std::vector<std::string>& moduleNames)
{
    // One factory serves every name; the modules differ later only by what GetName returns, which
    // is the key to their scripts.
    for (const std::string& name : moduleNames)
        QDRegisterModuleFactory(name.c_str(), NewTestModule);
}

// Leaves the factory registrations and the live object count alone; both outlast a reset.
void CTestModule::Reset()
{
    std::lock_guard<std::mutex> lock(State().m_Sync);
    State().m_Log.clear();
    State().m_Answers.clear();
    State().m_PacketCounts.clear();
    State().m_FailInitialize.clear();
    State().m_Rewind.clear();
}

void CTestModule::SetRewind(const std::string& module, bool bRewind)
{
    std::lock_guard<std::mutex> lock(State().m_Sync);
    State().m_Rewind[module] = bRewind;
}

void CTestModule::SetAnswer(const std::string& module, const std::string& method, const std::string& packetList,
                            const STestAnswer& answer)
{
    std::lock_guard<std::mutex> lock(State().m_Sync);
    State().m_Answers[Key(module, method, packetList)] = answer;
}

void CTestModule::SetPacketCount(const std::string& module, const std::string& packetList, int count)
{
    std::lock_guard<std::mutex> lock(State().m_Sync);
    State().m_PacketCounts[module + "|" + packetList] = count;
}

void CTestModule::FailNextInitialize(const std::string& module)
{
    std::lock_guard<std::mutex> lock(State().m_Sync);
    State().m_FailInitialize[module] = true;
}

void CTestModule::OnInitialize(CQDModuleParamCollection* pParams)
{
    const std::string name = Text(GetName());
    CTestDriverLog::Add(name + ":OnInitialize");
    bool fail = false;
    {
        // Reads and clears the flag under one lock, so a scripted failure hits exactly one
        // initialisation. The throw waits until the lock is released.
        std::lock_guard<std::mutex> lock(State().m_Sync);
        fail = State().m_FailInitialize[name];
        State().m_FailInitialize[name] = false;
    }
    if (fail)
        QD_THROW(EQDUnexpectedException, "QDCMApiTest", "QDTestDriver");
}

void CTestModule::OnTerminate(CQDModuleParamCollection* pParams) { CTestDriverLog::Add(Text(GetName()) + ":OnTerminate"); }

int CTestModule::GetPacketCount(const char* packetListName)
{
    std::lock_guard<std::mutex> lock(State().m_Sync);
    // A null list name is looked up as an empty one, and a list without a scripted count reports
    // 0.
    auto entry = State().m_PacketCounts.find(Text(GetName()) + "|" + (packetListName != nullptr ? packetListName : ""));
    return entry != State().m_PacketCounts.end() ? entry->second : 0;
}

IQDModInstanceIF* CTestModule::NewInstance() { return new CTestModInstance(Text(GetName())); }

void CTestModule::DeleteInstance(IQDModInstanceIF* pInstance) { delete pInstance; }

struct CTestModInstance::SWorker
{
    std::thread m_Thread;
};

CTestModInstance::CTestModInstance(const std::string& module) : m_strModule(module), m_pWorker(nullptr)
{
    ++g_nLiveObjects;
}

CTestModInstance::~CTestModInstance()
{
    // Destroying a joinable std::thread ends the program, hence the join. It waits for the loop to
    // see IsStop, so the instance must have been stopped by then.
    if (m_pWorker != nullptr && m_pWorker->m_Thread.joinable())
        m_pWorker->m_Thread.join();
    delete m_pWorker;
    --g_nLiveObjects;
}

int CTestModInstance::LiveCount() { return g_nLiveObjects; }

void CTestModInstance::ForwardToEach(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams)
{
    CTestDriverLog::Add(m_strModule + ":ForwardToEach:" + Text(pInstance->GetName()));
    IQDModInstanceIF::ForwardToEach(pInstance, pParams);
}

void CTestModInstance::Terminate(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams)
{
    CTestDriverLog::Add(m_strModule + ":Terminate:" + Text(pInstance->GetName()));
}

void CTestModInstance::CallMethod(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams)
{
    const std::string method = Text(pParams->GetMethod());
    const std::string list = Text(pParams->GetPacketListName());
    CTestDriverLog::Add(m_strModule + ":CallMethod:" + method + ":" + list);
    // The answer is copied out under the lock and used after it, so its action can itself script
    // the driver or write to the log.
    STestAnswer answer;
    {
        std::lock_guard<std::mutex> lock(State().m_Sync);
        auto entry = State().m_Answers.find(Key(m_strModule, method, list));
        // The exact list wins over the wildcard: for list "L" the key "M|Get|L" is tried before
        // "M|Get|*". With neither present the default answer does nothing.
        if (entry == State().m_Answers.end())
            entry = State().m_Answers.find(Key(m_strModule, method, "*"));
        if (entry != State().m_Answers.end())
            answer = entry->second;
    }
    if (answer.m_bSetResult)
        pParams->GetResult()->SetInt(answer.m_nResult);
    // Runs after the fixed result is stored, so an action can still overwrite it.
    if (answer.m_Action)
        answer.m_Action(pInstance, pParams);
    // Replaced on each call, so a later answer without a stop function clears the earlier one.
    m_OnStop = answer.m_OnStop;
    // At most one worker per object: a second request leaves the first running on its original
    // target.
    if (answer.m_bStartWorker && m_pWorker == nullptr)
    {
        m_pWorker = new SWorker;
        CQDTarget* target = pParams->GetTarget();
        // The thread holds bare pointers to the instance and target, so both must live until it is
        // joined.
        m_pWorker->m_Thread = std::thread([pInstance, target] {
            int counter = 0;
            while (!pInstance->IsStop())
            {
                if (target != nullptr)
                {
                    // The lock covers the write alone and is gone before the sleep, which leaves
                    // other threads a chance at the target.
                    CQDTargetLock lock(target);
                    target->GetRootProperty()->FindProperty("Test.Counter", true)->SetInt(++counter);
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
}

bool CTestModInstance::Rewind()
{
    bool bRewind = false;
    {
        std::lock_guard<std::mutex> lock(State().m_Sync);
        const auto entry = State().m_Rewind.find(m_strModule);
        bRewind = entry != State().m_Rewind.end() && entry->second;
    }
    if (bRewind)
        CTestDriverLog::Add(m_strModule + ":Rewind");
    return bRewind;
}

void CTestModInstance::Stop(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams)
{
    CTestDriverLog::Add(m_strModule + ":Stop:" + Text(pInstance->GetName()));
    if (m_OnStop)
        m_OnStop(pInstance);
    // Once joined the thread is no longer joinable, so a repeated Stop or the destructor skips the
    // wait.
    if (m_pWorker != nullptr && m_pWorker->m_Thread.joinable())
        m_pWorker->m_Thread.join();
}
