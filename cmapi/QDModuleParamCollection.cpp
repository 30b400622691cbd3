// cmapi - module engine
// QDModuleParamCollection: CQDModuleParamCollection.
#include "QDModuleParamCollection.h"

#include <cstring>
#include <string>

#include "QDException.h"
#include "QDModuleInstance.h"
#include "QDThreadLock.h"

// Holds the named parameters of a module request together with its context: controller, target,
// listeners, method and result. Find tries the plain name and then names scoped by the owning
// instance, while AddNew and CloneObject look at plain names only. Lookups and AddNew share the
// collection's lock; the context setters and getters take none. Assignment copies parameters and
// context but neither the owner nor the result, so one collection can serve a whole tree of
// instances.
CQDModuleParamCollection::CQDModuleParamCollection()
    : m_pController(nullptr),
      m_pContext(nullptr),
      m_pOwner(nullptr),
      m_pTarget(nullptr),
      m_pTargetList(nullptr),
      m_nUserValue(0),
      m_pFunctionListener(nullptr),
      m_pProgressListener(nullptr)
{
}

CQDModuleParamCollection::~CQDModuleParamCollection()
{
    // Done here rather than left to the base, whose destructor can no longer reach this class's
    // DeleteObject.
    QD_SILENT_BEGIN
        RemoveAll();
    QD_SILENT_END
}

CQDModuleParam* CQDModuleParamCollection::FindPlain(const char* name) const
{
    // Driver threads look parameters up while the requester may still add some.
    CQDThreadLock lock(const_cast<CQDThreadSync*>(&m_ThreadSync));
    // AddNew calls this with the lock already held, so the lock must be re-entrant. A failed lock
    // reads as "not found".
    if (!lock.Lock())
        return nullptr;
    return TQDStringKeyCollection::Find(name);
}

CQDModuleParam* CQDModuleParamCollection::Find(const char* name) const
{
    CQDModuleParam* param = FindPlain(name);
    // A plain name wins over any scoped one. Without an owner there is no scope to try, and a null
    // name must not reach strlen.
    if (param != nullptr || m_pOwner == nullptr || name == nullptr)
        return param;
    // Drivers ask for many names that are not set: the scoped names are put together on the
    // stack where they fit.
    const size_t nameLength = std::strlen(name);
    // The instance name goes before the module name. With owner "Job" of module "Mail", a search
    // for "Host" tries "Host", "Job.Host", then "Mail.Host".
    for (const CQDString* scope : {&m_pOwner->GetName(), &m_pOwner->GetModuleName()})
    {
        const size_t scopeLength = static_cast<size_t>(scope->GetLength());
        // Empty before the owner is attached; a key such as ".Host" would be meaningless.
        if (scopeLength == 0)
            continue;
        char buffer[256];
        std::string large;
        // Leaves out the terminator: "Job" and "Host" give 3 + 1 + 4 = 8, with the zero at index
        // 8.
        const size_t length = scopeLength + 1 + nameLength;
        char* key = buffer;
        // A length of 255 still fits with its terminator in the last byte; 256 goes to the string.
        if (length >= sizeof buffer)
        {
            large.resize(length);
            key = &large[0];
        }
        std::memcpy(key, scope->GetBuffer(), scopeLength);
        key[scopeLength] = '.';
        std::memcpy(key + scopeLength + 1, name, nameLength);
        // Also valid for the string, whose element at index size() may be written with a zero.
        key[length] = '\0';
        param = FindPlain(key);
        if (param != nullptr)
            return param;
    }
    return nullptr;
}

CQDModuleParam* CQDModuleParamCollection::AddNew(const char* name)
{
    // Held over both the test and Add, so two threads cannot both find the same name free.
    CQDThreadLock lock(&m_ThreadSync);
    if (!lock.Lock())
        return nullptr;
    CQDString key = name != nullptr ? name : "";
    // An unnamed parameter is keyed by the current count: with three entries it becomes "3", and
    // it raises below if "3" is taken.
    if (key.GetLength() == 0)
        key = std::to_string(GetCount()).c_str();
    // Only the exact key counts as a duplicate: an existing "Job.Host" does not block adding
    // "Host".
    if (FindPlain(key.GetBuffer()) != nullptr)
        QD_THROW(EQDInvalidParamException, "QDStd", "TQDStringKeyCollection");
    CQDModuleParam* param = CreateObject(key.GetBuffer());
    try
    {
        Add(key.GetBuffer(), param);
    }
    catch (...)
    {
        // Add failed, so the list does not own the parameter and it must be freed here.
        DeleteObject(param);
        throw;
    }
    return param;
}

CQDModuleParam* CQDModuleParamCollection::CloneObject(const char* name, CQDModuleParam* pSource)
{
    if (pSource == nullptr)
        QD_THROW(EQDNullObjectException, "QDStd", "TQDStringKeyCollection");
    // An existing parameter is overwritten in place, so pointers to it stay valid.
    CQDModuleParam* target = FindPlain(name);
    const bool created = target == nullptr;
    if (created)
        target = CreateObject(name);
    try
    {
        *target = *pSource;
    }
    catch (...)
    {
        // Only an object made by this call is freed; an existing one still belongs to the
        // collection.
        if (created)
            DeleteObject(target);
        throw;
    }
    return target;
}

void CQDModuleParamCollection::DeleteObject(CQDModuleParam* pParam) { delete pParam; }

CQDModuleParam* CQDModuleParamCollection::CreateObject(const char* name)
{
    CQDModuleParam* param = QD_NEW("QDCMApi", "QDModuleParamCollection", CQDModuleParam);
    // Keeps the parameter's name equal to its key. The caller still has to add it to the list.
    param->SetName(name);
    return param;
}

// This and the other pointers set below are only stored, and the destructor does not delete them.
// Find reads the owner, so it must outlive its use here.
void CQDModuleParamCollection::SetOwner(CQDModuleInstance* pOwner) { m_pOwner = pOwner; }
CQDModuleInstance* CQDModuleParamCollection::GetOwner() const { return m_pOwner; }
void CQDModuleParamCollection::SetController(CQDModuleController* pController) { m_pController = pController; }
CQDModuleController* CQDModuleParamCollection::GetController() const { return m_pController; }
void CQDModuleParamCollection::SetTarget(CQDTarget* pTarget) { m_pTarget = pTarget; }
CQDTarget* CQDModuleParamCollection::GetTarget() const { return m_pTarget; }
void CQDModuleParamCollection::SetTargetList(CQDTargetList* pTargetList) { m_pTargetList = pTargetList; }
CQDTargetList* CQDModuleParamCollection::GetTargetList() const { return m_pTargetList; }
void CQDModuleParamCollection::SetContext(CQDModuleInstance* pContext) { m_pContext = pContext; }
CQDModuleInstance* CQDModuleParamCollection::GetContext() const { return m_pContext; }
// The string setters turn null into an empty string.
void CQDModuleParamCollection::SetInstancePath(const char* path) { m_strInstancePath = path != nullptr ? path : ""; }
// The string getters return the member itself, so a caller can change it and sees later changes.
CQDString& CQDModuleParamCollection::GetInstancePath() { return m_strInstancePath; }
void CQDModuleParamCollection::SetPacketListName(const char* name) { m_strPacketListName = name != nullptr ? name : ""; }
CQDString& CQDModuleParamCollection::GetPacketListName() { return m_strPacketListName; }
void CQDModuleParamCollection::SetMethod(const char* method) { m_strMethod = method != nullptr ? method : ""; }
CQDString& CQDModuleParamCollection::GetMethod() { return m_strMethod; }
void CQDModuleParamCollection::SetTemplateName(const char* name) { m_strTemplateName = name != nullptr ? name : ""; }
CQDString& CQDModuleParamCollection::GetTemplateName() { return m_strTemplateName; }
void CQDModuleParamCollection::SetFunctionListener(IQDFunctionListener* pListener) { m_pFunctionListener = pListener; }
IQDFunctionListener* CQDModuleParamCollection::GetFunctionListener() const { return m_pFunctionListener; }
void CQDModuleParamCollection::SetProgressListener(IQDProgressListener* pListener) { m_pProgressListener = pListener; }
IQDProgressListener* CQDModuleParamCollection::GetProgressListener() const { return m_pProgressListener; }
void CQDModuleParamCollection::SetUserValue(int32_t value) { m_nUserValue = value; }
int32_t CQDModuleParamCollection::GetUserValue() const { return m_nUserValue; }

CQDModuleParamCollection& CQDModuleParamCollection::operator=(const CQDModuleParamCollection& other)
{
    if (&other == this)
        return *this;
    // m_pOwner is deliberately absent from the copies below: each instance given the same
    // parameters must resolve "Host" through its own names, not the source's.
    Assign(other);
    m_pController = other.m_pController;
    m_pTarget = other.m_pTarget;
    m_pTargetList = other.m_pTargetList;
    m_pFunctionListener = other.m_pFunctionListener;
    m_pProgressListener = other.m_pProgressListener;
    m_nUserValue = other.m_nUserValue;
    m_pContext = other.m_pContext;
    m_strTemplateName = other.m_strTemplateName;
    m_strInstancePath = other.m_strInstancePath;
    m_strPacketListName = other.m_strPacketListName;
    m_strMethod = other.m_strMethod;
    return *this;
}

CQDModuleParam* CQDModuleParamCollection::FindOrCreate(const char* name, bool create)
{
    // Uses the scoped search, so an existing "Job.Host" is returned and no "Host" is created; a
    // new parameter appears only when every form is missing.
    CQDModuleParam* param = Find(name);
    if (param == nullptr && create)
        param = AddNew(name);
    return param;
}

// Points into the collection: valid as long as it lives, and not to be deleted by the caller.
CQDVariant* CQDModuleParamCollection::GetResult() { return &m_Result; }
