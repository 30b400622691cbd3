// dui tests - support
// TestFactory: the recording factory of the tests.
#include "TestFactory.h"

#include <mutex>

#include "DUINode.h"
#include "DUIPane.h"
#include "TestControl.h"

namespace
{
// Records each request made to a factory and answers it from the public switches, either with a
// new CTestControl or with a preset dialog result. The lock belongs to the file rather than to one
// factory, because several factories may write to the same log vector.
std::mutex g_LogMutex;

std::string NameOf(CDUINode* pNode)
{
    return pNode != nullptr ? pNode->GetName().GetBuffer() : "(null)";
}
} // namespace

CTestFactory::CTestFactory(std::string strName, std::shared_ptr<std::vector<std::string>> pLog,
                           std::shared_ptr<std::vector<std::string>> pControlLog)
    : m_strName(std::move(strName)), m_pLog(std::move(pLog)), m_pControlLog(std::move(pControlLog))
{
}

void CTestFactory::Log(const std::string& strLine)
{
    std::lock_guard<std::mutex> lock(g_LogMutex);
    m_pLog->push_back(m_strName + "." + strLine);
}

IDUIControlIF* CTestFactory::CreateControlForNode(CDUIManager*, IDUILayoutIF*, CDUINode* pNode)
{
    Log("CreateControlForNode " + NameOf(pNode));
    // This path makes a container whatever the node's kind is, unlike CreateControl. The request
    // is logged even when null is returned.
    return m_bMakeControls ? new CTestControl(NameOf(pNode), true, m_pControlLog) : nullptr;
}

IDUIControlIF* CTestFactory::CreateControl(CDUIManager*, CDUIPane*, IDUILayoutIF*, CDUINode* pNode)
{
    Log("CreateControl " + NameOf(pNode));
    if (!m_bMakeControls)
        return nullptr;
    // A null node gives a plain control named "(null)"; a node of any kind but DUI_NODE_KIND_CTRL
    // gives a container.
    const bool bContainer = pNode != nullptr && pNode->GetKind() != DUI_NODE_KIND_CTRL;
    return new CTestControl(NameOf(pNode), bContainer, m_pControlLog);
}

bool CTestFactory::CreateDialog(CDUIManager*, IDUILayoutIF*, CDUIPane* pDialog, int& nResult)
{
    Log("CreateDialog " + NameOf(pDialog));
    // A refused dialog is still logged, and nResult keeps the caller's value.
    if (!m_bHandleDialogs)
        return false;
    nResult = m_nDialogResult;
    return true;
}

void CTestFactory::ProcessEvents(DUI_PLATFORM_CONTROL, const char* szEventName, CQDScriptParams*)
{
    Log(std::string("ProcessEvents ") + (szEventName != nullptr ? szEventName : ""));
}
