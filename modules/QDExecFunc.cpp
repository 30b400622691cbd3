// modules - module drivers
// QDExecFunc: CQDExecFunc, the function executor: runs the child module instances in order.
#include "QDExecFunc.h"

#include <vector>

#include "QDException.h"
#include "QDInstanceConst.h"
#include "QDModInstanceInfo.h"
#include "QDModuleController.h"
#include "QDModuleInstance.h"
#include "QDModuleParamCollection.h"

namespace
{
// Runs a module instance's children one after another, on the caller's thread or on the object's
// own, depending on whether the request has a function listener. ExecFunction stores the instance,
// the parameters and the controller in members, and Run, RunChildren and OnTimeout read them from
// there, so ExecFunction has to come first. The pointers are borrowed and must stay valid until a
// threaded run has ended.
constexpr const char* kModule = "QDExecFunc";
constexpr const char* kFile = "QDExecFunc";
} // namespace

CQDExecFunc::CQDExecFunc() = default;

CQDExecFunc::~CQDExecFunc() = default;

// Ignores its arguments, so null is accepted here, unlike in Stop.
void CQDExecFunc::Terminate(CQDModuleInstance* /*pInstance*/, CQDModuleParamCollection* /*pParams*/)
{
    QD_WRAP_BEGIN
    CQDThread::Stop();
    QD_WRAP_END(kModule, kFile)
}

void CQDExecFunc::CallMethod(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
    if (pInstance == nullptr || pParams == nullptr)
        QD_THROW(EQDNullObjectException, kModule, kFile);
    if (pParams->GetMethod().Compare("ExecFunction") != 0)
        QD_THROW(EQDUnsupportedException, kModule, kFile);
    ExecFunction(pInstance, pParams);
    QD_WRAP_END(kModule, kFile)
}

void CQDExecFunc::Stop(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
    if (pInstance == nullptr || pParams == nullptr)
        QD_THROW(EQDNullObjectException, kModule, kFile);
    CQDThread::Stop();
    QD_WRAP_END(kModule, kFile)
}

bool CQDExecFunc::Rewind() { return !IsRunning(); }

void CQDExecFunc::ExecFunction(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams)
{
    // The running check comes before the members are set, because a running thread still reads
    // them.
    QD_WRAP_BEGIN
    if (IsRunning())
        QD_THROW(EQDUnsupportedException, kModule, kFile);
    m_pModuleInstance = pInstance;
    m_pParams = pParams;
    m_pController = pParams->GetController();
    if (pParams->GetFunctionListener() == nullptr)
        RunChildren();
    else
        Start(nullptr);
    QD_WRAP_END(kModule, kFile)
}

void CQDExecFunc::Run(void* /*pData*/)
{
    // The thread's run: its end, or the failure that ends it, goes to the listener.
    CQDTarget* target = m_pParams->GetTarget();
    // Whatever is thrown here, by PostFunctionEnd too, is caught below, so no exception leaves the
    // thread body.
    try
    {
        RunChildren();
        if (m_pController != nullptr)
            m_pController->PostFunctionEnd(m_pModuleInstance, m_pParams, target);
    }
    catch (EQDException* pEx)
    {
        // The exception is handed on undeleted when there is a controller; otherwise it must be
        // deleted here.
        if (m_pController != nullptr)
            m_pController->PostFunctionException(m_pModuleInstance, m_pParams, target, pEx);
        else
            pEx->Delete();
    }
    catch (...)
    {
        if (m_pController != nullptr)
            m_pController->PostFunctionException(m_pModuleInstance, m_pParams, target,
                                                 new EQDUnexpectedException(kModule, kFile, __LINE__));
    }
}

bool CQDExecFunc::OnTimeout(CQDModuleInstance* pInstance, bool dflt) const
{
    CQDString value;
    if (!QDResolveInstanceConst(m_pController, pInstance, "onTimeout", value))
        return dflt;
    // A constant that exists but is empty counts as true; dflt serves only when there is no
    // constant.
    return value.GetLength() == 0 ? true : value.ToBool(true);
}

void CQDExecFunc::RunChildren()
{
    QD_WRAP_BEGIN
    const CQDString method = m_pParams->GetMethod();
    // Reached when ExecFunction is called directly with another method: that method is run as a
    // script, and no child is called.
    if (method.Compare("ExecFunction") != 0)
    {
        if (m_pController != nullptr)
            m_pController->RunScript(method.GetBuffer(), m_pModuleInstance, m_pParams, nullptr);
        return;
    }
    // The executor's own setting is the default for each child: with false here, a child without
    // the constant is passed over on time-out, while a child set to true still ends the run.
    const bool bInstanceOnTimeout = OnTimeout(m_pModuleInstance, true);
    const bool bListener = m_pParams->GetFunctionListener() != nullptr;
    // The child pointers are gathered first, so the walk does not depend on the live iterator
    // while children run.
    std::vector<CQDModuleInstance*> children;
    for (CQDModuleInstanceIterator it = m_pModuleInstance->Begin(); !it.IsEnd(); it.Next())
        children.push_back(it.Get());
    for (CQDModuleInstance* child : children)
    {
        try
        {
            CQDModuleParamCollection* params = child->GetParams();
            *params = *m_pParams;
            const CQDModInstanceInfo* definition = child->GetModInstanceInfo();
            // Must follow the copy, which brings in the request's own method; without a definition
            // the method is empty.
            params->SetMethod(definition != nullptr ? definition->GetMethod().GetBuffer() : "");
            child->CallMethod();
            // Reached only when the child succeeded. If the second of three children times out and
            // is passed over, the first result stays until the third replaces it.
            m_pParams->GetResult()->Assign(*params->GetResult(), true);
        }
        catch (EQDTimeoutException* pEx)
        {
            // A rethrow from this handler skips the one below, so such a time-out ends the walk
            // even with a listener.
            if (OnTimeout(child, bInstanceOnTimeout))
                throw;
            pEx->Delete();
        }
        catch (EQDException* pEx)
        {
            if (!bListener || m_pController == nullptr)
                throw;
            m_pController->PostFunctionException(m_pModuleInstance, m_pParams, m_pParams->GetTarget(), pEx);
        }
    }
    QD_WRAP_END(kModule, kFile)
}
