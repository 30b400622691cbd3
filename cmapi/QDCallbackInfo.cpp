// cmapi - module engine
// QDCallbackInfo: CQDCallbackInfo.
#include "QDCallbackInfo.h"

#include "QDException.h"
#include "QDFunctionListener.h"
#include "QDModuleController.h"
#include "QDModuleInstance.h"
#include "QDModuleParamCollection.h"
#include "QDProgressListener.h"

namespace
{
// Carries one report of a module instance, or one piece of deferred work, from the code that fills
// it to the code that runs it. A producer sets the kind, the receiver and the data; Execute then
// picks the receiver by kind and hands it the record itself, so a receiver reads details through
// the getters. The listener, facade, instance, target and parameter pointers are borrowed and must
// still be valid when Execute uses them. The exception is owned and deleted here, which shapes
// copying, assignment and destruction. Null texts are stored as empty strings.
void AssignText(CQDString& field, const char* text) { field = text != nullptr ? text : ""; }
}  // namespace

// A fresh record is of the function kind with no function set, so Execute does nothing until a
// producer fills it.
CQDCallbackInfo::CQDCallbackInfo()
    : m_nType(QD_CALLBACK_FUNCTION),
      m_pFunctionListener(nullptr),
      m_pProgressListener(nullptr),
      m_pApi(nullptr),
      m_pModuleInstance(nullptr),
      m_pTarget(nullptr),
      m_bFlag(false),
      m_pException(nullptr),
      m_nEventValue(0),
      m_pFunction(nullptr),
      m_nArgument(0),
      m_pParameter(nullptr)
{
}

// Delegating first sets m_pException to null; the assignment calls SetException, which would
// otherwise delete through an uninitialised pointer.
CQDCallbackInfo::CQDCallbackInfo(const CQDCallbackInfo& other) : CQDCallbackInfo() { *this = other; }

CQDCallbackInfo::~CQDCallbackInfo() { SetException(nullptr); }

int CQDCallbackInfo::GetType() const { return m_nType; }
void CQDCallbackInfo::SetType(int type) { m_nType = type; }
IQDFunctionListener* CQDCallbackInfo::GetFunctionListener() const { return m_pFunctionListener; }
void CQDCallbackInfo::SetFunctionListener(IQDFunctionListener* pListener) { m_pFunctionListener = pListener; }
IQDProgressListener* CQDCallbackInfo::GetProgressListener() const { return m_pProgressListener; }
void CQDCallbackInfo::SetProgressListener(IQDProgressListener* pListener) { m_pProgressListener = pListener; }
CQDCMApi* CQDCallbackInfo::GetApi() const { return m_pApi; }
void CQDCallbackInfo::SetApi(CQDCMApi* pApi) { m_pApi = pApi; }
CQDTarget* CQDCallbackInfo::GetTarget() const { return m_pTarget; }
void CQDCallbackInfo::SetTarget(CQDTarget* pTarget) { m_pTarget = pTarget; }
CQDModuleInstance* CQDCallbackInfo::GetModuleInstance() const { return m_pModuleInstance; }

// Null clears the pointer but keeps both names, so a record can let go of its instance and still
// tell which one produced it.
void CQDCallbackInfo::SetModuleInstance(CQDModuleInstance* pInstance)
{
    m_pModuleInstance = pInstance;
    if (pInstance == nullptr)
        return;
    m_strModuleName = pInstance->GetModuleName();
    m_strInstanceName = pInstance->GetName();
}

// Overwrites the listeners, facade and instance in one go; a null argument changes nothing. The
// owner is stored directly, not through SetModuleInstance, so the module and instance names keep
// their earlier values.
void CQDCallbackInfo::SetParameters(CQDModuleParamCollection* pParams)
{
    if (pParams == nullptr)
        return;
    m_strInstancePath = pParams->GetInstancePath();
    m_strPacketListName = pParams->GetPacketListName();
    m_pFunctionListener = pParams->GetFunctionListener();
    m_pProgressListener = pParams->GetProgressListener();
    m_pApi = pParams->GetController() != nullptr ? pParams->GetController()->GetApi() : nullptr;
    m_pModuleInstance = pParams->GetOwner();
}

CQDString& CQDCallbackInfo::GetInstancePath() { return m_strInstancePath; }
void CQDCallbackInfo::SetInstancePath(const char* path) { AssignText(m_strInstancePath, path); }
CQDString& CQDCallbackInfo::GetPacketListName() { return m_strPacketListName; }
void CQDCallbackInfo::SetPacketListName(const char* name) { AssignText(m_strPacketListName, name); }
CQDString& CQDCallbackInfo::GetModuleName() { return m_strModuleName; }
void CQDCallbackInfo::SetModuleName(const char* name) { AssignText(m_strModuleName, name); }
CQDString& CQDCallbackInfo::GetInstanceName() { return m_strInstanceName; }
void CQDCallbackInfo::SetInstanceName(const char* name) { AssignText(m_strInstanceName, name); }
CQDString& CQDCallbackInfo::GetText() { return m_strText; }
void CQDCallbackInfo::SetText(const char* text) { AssignText(m_strText, text); }
bool CQDCallbackInfo::GetFlag() const { return m_bFlag; }
void CQDCallbackInfo::SetFlag(bool flag) { m_bFlag = flag; }
// The pointer stays owned by the record: it dies with the record, with a later SetException of
// another object, or when the record is assigned to.
EQDException* CQDCallbackInfo::GetException() const { return m_pException; }

void CQDCallbackInfo::SetException(EQDException* pException)
{
    // Setting the same object again must not delete it, or the field would keep a dangling
    // pointer.
    if (m_pException != nullptr && m_pException != pException)
        m_pException->Delete();
    m_pException = pException;
}

CQDString& CQDCallbackInfo::GetEventName() { return m_strEventName; }
void CQDCallbackInfo::SetEventName(const char* name) { AssignText(m_strEventName, name); }
int CQDCallbackInfo::GetEventValue() const { return m_nEventValue; }
void CQDCallbackInfo::SetEventValue(int value) { m_nEventValue = value; }

// The parameter is not owned. It also serves as a key: CQDCallbackInfoList::RemoveMatching finds
// records by it.
void CQDCallbackInfo::SetFunction(QD_CALLBACK_FUNC pFunction, int argument, void* pParameter)
{
    m_pFunction = pFunction;
    m_nArgument = argument;
    m_pParameter = pParameter;
}

void* CQDCallbackInfo::GetParameter() const { return m_pParameter; }
QD_CALLBACK_FUNC CQDCallbackInfo::GetFunction() const { return m_pFunction; }
int CQDCallbackInfo::GetArgument() const { return m_nArgument; }

void CQDCallbackInfo::Execute()
{
    // The function kind needs no listener and returns here, so listeners set on such a record are
    // not called.
    if (m_nType == QD_CALLBACK_FUNCTION)
    {
        if (m_pFunction != nullptr)
            m_pFunction(m_nArgument, m_pParameter, this);
        return;
    }
    if (m_pFunctionListener != nullptr)
    {
        switch (m_nType)
        {
        case QD_CALLBACK_PROBE: m_pFunctionListener->OnProbe(m_pApi, m_pModuleInstance, m_pTarget, this); break;
        case QD_CALLBACK_FUNCTION_EVENT1:
            m_pFunctionListener->OnFunctionEvent1(m_pApi, m_pModuleInstance, m_pTarget, this);
            break;
        case QD_CALLBACK_FUNCTION_END: m_pFunctionListener->OnFunctionEnd(m_pApi, m_pModuleInstance, m_pTarget, this); break;
        case QD_CALLBACK_FUNCTION_EVENT3:
            m_pFunctionListener->OnFunctionEvent3(m_pApi, m_pModuleInstance, m_pTarget, this);
            break;
        case QD_CALLBACK_FUNCTION_EXCEPTION:
            m_pFunctionListener->OnFunctionException(m_pApi, m_pModuleInstance, m_pTarget, this);
            break;
        // A progress record that also has a function listener lands here and is delivered below.
        default: break;
        }
    }
    if (m_pProgressListener != nullptr && m_nType == QD_CALLBACK_PROGRESS)
        m_pProgressListener->OnProgress(m_pApi, m_pModuleInstance, m_pTarget, this);
}

CQDCallbackInfo& CQDCallbackInfo::operator=(const CQDCallbackInfo& other)
{
    // Without this test, assigning a record to itself would delete its own exception in the
    // SetException call below.
    if (&other == this)
        return *this;
    m_nType = other.m_nType;
    m_pFunctionListener = other.m_pFunctionListener;
    m_pProgressListener = other.m_pProgressListener;
    m_pApi = other.m_pApi;
    m_pModuleInstance = other.m_pModuleInstance;
    m_pTarget = other.m_pTarget;
    m_strInstancePath = other.m_strInstancePath;
    m_strPacketListName = other.m_strPacketListName;
    m_strModuleName = other.m_strModuleName;
    m_strInstanceName = other.m_strInstanceName;
    m_strText = other.m_strText;
    m_bFlag = other.m_bFlag;
    // The exception stays with its record: two owners would delete it twice.
    SetException(nullptr);
    m_strEventName = other.m_strEventName;
    m_nEventValue = other.m_nEventValue;
    m_pFunction = other.m_pFunction;
    m_nArgument = other.m_nArgument;
    m_pParameter = other.m_pParameter;
    return *this;
}
