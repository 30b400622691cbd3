// cmapi - module engine
// QDModuleInstance: CQDModuleInstance.
#include "QDModuleInstance.h"

#include <utility>

#include "QDException.h"
#include "QDModInstanceIF.h"
#include "QDModInstanceInfo.h"
#include "QDModule.h"
#include "QDModuleController.h"
#include "QDThreadLock.h"

// Binds one driver object to its definition, parameters and child instances, and runs its life.
// Attach stores all three and lets the object build the children; CallMethod runs it between two
// scripts; Stop and Detach wind the tree down, children first. Forwarded stream, status and method
// calls go through UsableObject, which refuses a missing object or a stopped instance. Where both
// locks are needed, WithDriverObject takes the driver lock before the instance lock, and code that
// adds locking must keep that order.
#define QD_INSTANCE_WRAP_END QD_WRAP_END("QDCMApi", "QDModuleInstance")
#define QD_INSTANCE_THROW(Class) QD_THROW(Class, "QDCMApi", "QDModuleInstance")

CQDModuleInstance::CQDModuleInstance(CQDCMApi* pApi)
    : CQDApiObject(pApi),
      m_pModule(nullptr),
      m_pTarget(nullptr),
      m_pModInstanceIF(nullptr),
      m_bStop(false),
      m_pModInstanceInfo(nullptr)
{
    // Lets parameter lookups fall back to names prefixed with this instance's name or module name.
    m_Params.SetOwner(this);
}

CQDModuleInstance::~CQDModuleInstance()
{
    {
        // A target that took this instance out of its list may still be about to stop it.
        std::unique_lock<std::mutex> lock(m_StopHoldSync);
        m_StopHoldsGone.wait(lock, [this] { return m_nStopHolds == 0; });
    }
    // Children go here because virtual calls made from a base destructor no longer reach this
    // class's DeleteObject.
    QD_SILENT_BEGIN
        RemoveAll();
    QD_SILENT_END
}

void CQDModuleInstance::HoldForStop()
{
    std::lock_guard<std::mutex> lock(m_StopHoldSync);
    ++m_nStopHolds;
}

void CQDModuleInstance::LetGoAfterStop()
{
    std::lock_guard<std::mutex> lock(m_StopHoldSync);
    // Notifies with the mutex still held: the destructor's wait cannot return before it is
    // released, so the condition variable still exists during the call.
    if (--m_nStopHolds == 0)
        m_StopHoldsGone.notify_all();
}

void CQDModuleInstance::Release()
{
    QD_WRAP_BEGIN
        CQDModuleController* controller = GetController();
        // The controller deletes this instance, so no member may be touched after the call.
        if (controller != nullptr)
        {
            controller->DestroyModuleInstance(this);
            return;
        }
        // Stop raises without a driver object, which would skip the delete below.
        if (GetModInstanceIF() != nullptr)
            Stop();
        Detach();
        delete this;
    QD_INSTANCE_WRAP_END
}

const CQDString& CQDModuleInstance::GetName() const
{
    // Returns a reference, so the fallback must outlive the call; a temporary would dangle.
    return m_pModInstanceInfo != nullptr ? m_pModInstanceInfo->GetName() : CQDString::GetEmpty();
}

const CQDString& CQDModuleInstance::GetModuleName() const
{
    return m_pModInstanceInfo != nullptr ? m_pModInstanceInfo->GetModuleName() : CQDString::GetEmpty();
}

IQDModInstanceIF* CQDModuleInstance::UsableObject()
{
    // The object is tested before the flag, so a detached instance, which has no object and is
    // stopped, reports the null object.
    IQDModInstanceIF* object = GetModInstanceIF();
    if (object == nullptr)
        QD_INSTANCE_THROW(EQDNullObjectException);
    if (m_bStop)
        QD_INSTANCE_THROW(EQDStopFunctionException);
    return object;
}

IQDStream* CQDModuleInstance::GetSendStream()
{
    QD_WRAP_BEGIN
        return UsableObject()->GetSendStream();
    QD_INSTANCE_WRAP_END
}

IQDStream* CQDModuleInstance::GetRecvStream()
{
    QD_WRAP_BEGIN
        return UsableObject()->GetRecvStream();
    QD_INSTANCE_WRAP_END
}

void CQDModuleInstance::SetLastPacketStatus(int status)
{
    QD_WRAP_BEGIN
        UsableObject()->SetLastPacketStatus(status);
    QD_INSTANCE_WRAP_END
}

bool CQDModuleInstance::CallMethod()
{
    QD_WRAP_BEGIN
        IQDModInstanceIF* object = UsableObject();
        CQDModuleController* controller = m_Params.GetController();
        // Both names fall back to an empty literal, so the test of *end below never reads through
        // null for lack of a definition.
        const char* start = m_pModInstanceInfo != nullptr ? m_pModInstanceInfo->GetOnStartMethod().GetBuffer() : "";
        const char* end = m_pModInstanceInfo != nullptr ? m_pModInstanceInfo->GetOnEndMethod().GetBuffer() : "";
        if (controller != nullptr)
            controller->RunScript(start, this, &m_Params, nullptr);
        object->CallMethod(this, &m_Params);
        // No controller means no script can run: an end name of "" gives true, "Done" gives false.
        // The start script's result is ignored in either case.
        if (controller == nullptr)
            return *end == '\0';
        return controller->RunScript(end, this, &m_Params, nullptr);
    QD_INSTANCE_WRAP_END
}

std::vector<CQDModuleInstance*> CQDModuleInstance::Children()
{
    CQDThreadLock lock(&m_ThreadSync);
    if (!lock.Lock())
        QD_INSTANCE_THROW(EQDLockException);
    // Copies pointers only: a child added later is missed, and the copy keeps no child alive.
    return std::vector<CQDModuleInstance*>(m_List.begin(), m_List.end());
}

template <class TTake, class TAct>
void CQDModuleInstance::WithDriverObject(TTake take, TAct act)
{
    // Held until act returns, so a Detach on another thread waits here while a driver's Stop is
    // running.
    CQDThreadLock driverLock(&m_DriverSync);
    if (!driverLock.Lock())
        QD_INSTANCE_THROW(EQDLockException);
    IQDModInstanceIF* object = nullptr;
    {
        CQDThreadLock lock(&m_ThreadSync);
        if (!lock.Lock())
            QD_INSTANCE_THROW(EQDLockException);
        object = take();
    }
    if (object != nullptr)
        act(object);
}

void CQDModuleInstance::Stop()
{
    QD_WRAP_BEGIN
        if (m_bStop)
            return;
        if (GetModInstanceIF() == nullptr)
            QD_INSTANCE_THROW(EQDNullObjectException);
        // The children stop while this instance's own flag is still down, so its driver object
        // stays usable to them until they are done.
        for (CQDModuleInstance* child : Children())
        {
            // A child without an object would raise and leave the remaining children running.
            if (child->GetModInstanceIF() != nullptr)
                child->Stop();
        }
        // Two threads can both pass the early test. The exchange gives false, and so the object,
        // to the first only; the second gets null and does nothing.
        WithDriverObject([this] { return m_bStop.exchange(true) ? nullptr : m_pModInstanceIF; },
                         [this](IQDModInstanceIF* object) { object->Stop(this, &m_Params); });
    QD_INSTANCE_WRAP_END
}

void CQDModuleInstance::SetModInstanceIF(IQDModInstanceIF* pObject)
{
    CQDThreadLock lock(&m_ThreadSync);
    if (lock.Lock())
        m_pModInstanceIF = pObject;
}

IQDModInstanceIF* CQDModuleInstance::GetModInstanceIF()
{
    CQDThreadLock lock(&m_ThreadSync);
    // A failed lock looks the same to the caller as having no driver object.
    return lock.Lock() ? m_pModInstanceIF : nullptr;
}

CQDModInstanceInfo* CQDModuleInstance::GetModInstanceInfo() const { return m_pModInstanceInfo; }

bool CQDModuleInstance::IsStop() const { return m_bStop; }

// Changes the flag alone. After SetStop(true) a later Stop returns at once without calling the
// driver object.
void CQDModuleInstance::SetStop(bool stop) { m_bStop = stop; }

CQDModuleParamCollection* CQDModuleInstance::GetParams() { return &m_Params; }

CQDModuleInstance* CQDModuleInstance::GetFirstChild()
{
    CQDThreadLock lock(&m_ThreadSync);
    if (!lock.Lock() || m_List.empty())
        return nullptr;
    return m_List.front();
}

bool CQDModuleInstance::IsReady()
{
    QD_WRAP_BEGIN
        IQDModInstanceIF* object = GetModInstanceIF();
        return object == nullptr || object->IsReady();
    QD_INSTANCE_WRAP_END
}

CQDModuleInstance& CQDModuleInstance::operator=(const CQDModuleInstance& other)
{
    // Both instances then point to the same driver object. The parameters keep their own owner, so
    // scoped lookups still use this instance's names.
    if (&other == this)
        return *this;
    CopyApi(other);
    m_pModule = other.m_pModule;
    SetModInstanceIF(other.m_pModInstanceIF);
    m_bStop = other.m_bStop.load();
    m_pModInstanceInfo = other.m_pModInstanceInfo;
    m_Params = other.m_Params;
    return *this;
}

CQDModuleInstance* CQDModuleInstance::CreateObject(const char* name)
{
    // The name is not stored: GetName answers from the definition, once Attach has set it.
    return QD_NEW("QDCMApi", "QDModuleInstance", CQDModuleInstance, nullptr);
}

void CQDModuleInstance::DeleteObject(CQDModuleInstance* pInstance) { delete pInstance; }

void CQDModuleInstance::Attach(IQDModInstanceIF* pObject, CQDModInstanceInfo* pDefinition,
                               CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
        SetModInstanceIF(pObject);
        if (pParams != nullptr)
            m_Params = *pParams;
        // Definition and module are set before ForwardToEach, which is handed this instance and
        // may read them. The stop flag is left as it was.
        m_pModInstanceInfo = pDefinition;
        m_pModule = pDefinition != nullptr ? pDefinition->GetModule() : nullptr;
        if (pObject != nullptr)
            pObject->ForwardToEach(this, &m_Params);
    QD_INSTANCE_WRAP_END
}

void CQDModuleInstance::Detach()
{
    QD_WRAP_BEGIN
        for (CQDModuleInstance* child : Children())
            child->Detach();
        // Raising the flag and taking the pointer happen under one lock, so a second Detach finds
        // null and ReleaseInstance is called once per attached object.
        WithDriverObject(
            [this] {
                m_bStop = true;
                return std::exchange(m_pModInstanceIF, nullptr);
            },
            [this](IQDModInstanceIF* object) {
                if (m_pModule != nullptr)
                    m_pModule->ReleaseInstance(object, this, &m_Params);
            });
    QD_INSTANCE_WRAP_END
}

bool CQDModuleInstance::Rewind()
{
    QD_WRAP_BEGIN
        IQDModInstanceIF* object = GetModInstanceIF();
        if (object == nullptr || m_bStop)
            return false;
        // Ends at the first child that fails; those before it are already rewound, so false means
        // the tree is in a mixed state.
        for (CQDModuleInstance* child : Children())
            if (!child->Rewind())
                return false;
        return object->Rewind();
    QD_INSTANCE_WRAP_END
}

void CQDModuleInstance::ResetParams(const CQDModuleParamCollection& params)
{
    QD_WRAP_BEGIN
        for (CQDModuleInstance* child : Children())
            child->ResetParams(params);
        m_Params = params;
        // Assigning the collection leaves its result alone, so the previous run's result would
        // otherwise survive.
        m_Params.GetResult()->Clear();
    QD_INSTANCE_WRAP_END
}

CQDTarget* CQDModuleInstance::GetTarget()
{
    CQDThreadLock lock(&m_ThreadSync);
    return lock.Lock() ? m_pTarget : nullptr;
}

void CQDModuleInstance::SetTarget(CQDTarget* pTarget)
{
    CQDThreadLock lock(&m_ThreadSync);
    if (lock.Lock())
        m_pTarget = pTarget;
}

CQDModule* CQDModuleInstance::GetModule() const { return m_pModule; }
