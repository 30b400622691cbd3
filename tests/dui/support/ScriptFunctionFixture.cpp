// dui tests - support
// ScriptFunctionFixture: an analysed set with recording controls for the script function tests.
#include "ScriptFunctionFixture.h"

#include "DUIPane.h"
#include "DUISetBuilder.h"
#include "QDScriptException.h"

// The log is created before anything else and shared with each control attached later, so their
// entries end up in one sequence.
CScriptFunctionFixture::CScriptFunctionFixture(const SScriptSetTexts& texts)
    : m_pLog(std::make_shared<std::vector<std::string>>())
{
    DUIAddSetTexts(m_Set, texts);
    m_Manager.SetDialogTitle("Dialog Title");
    m_Manager.Analyzes(&m_Set, nullptr);
}

CScriptFunctionFixture::~CScriptFunctionFixture()
{
    // Each node lets go of its control before the control is deleted, and both happen before
    // Terminate, so the manager never meets a pointer to a deleted control. The nodes must
    // therefore still exist here.
    for (auto& attached : m_Attached)
    {
        attached.first->SetControl(nullptr);
        delete attached.second;
    }
    m_Manager.Terminate();
}

CDUIPane* CScriptFunctionFixture::Pane(const char* szPane)
{
    CDUIPane* pPane = m_Manager.GetPane(szPane);
    return pPane != nullptr ? pPane : m_Manager.GetDialog(szPane);
}

CDUINode* CScriptFunctionFixture::Node(const char* szPane, const char* szNode)
{
    CDUIPane* pPane = Pane(szPane);
    if (pPane == nullptr)
        return nullptr;
    return szNode == nullptr || *szNode == '\0' ? pPane : pPane->GetNode(szNode);
}

CTestControl* CScriptFunctionFixture::Attach(const char* szPane, const char* szNode, const char* szName)
{
    CDUINode* pNode = Node(szPane, szNode);
    if (pNode == nullptr)
        return nullptr;
    auto* pControl = new CTestControl(szName, false, m_pLog);
    pNode->SetControl(pControl);
    // The fixture owns the control from here on, and the returned pointer is valid until the
    // fixture ends.
    m_Attached.emplace_back(pNode, pControl);
    return pControl;
}

std::vector<std::string> CScriptFunctionFixture::TakeLog()
{
    std::vector<std::string> lines;
    // Swapping empties the shared vector in place, so attached controls keep writing to the same
    // log and the next call returns only newer lines.
    lines.swap(*m_pLog);
    return lines;
}

SScriptCall CScriptFunctionFixture::Call(CDUIScriptExtend& form, const char* szName,
                                         const std::vector<CQDVariant>& args)
{
    CQDScriptParams params;
    FillParams(params, args);
    // A false result from CallFunction becomes the "no function" error code, so an unknown name
    // shows up in the captured call as an error.
    return CaptureScriptCall(params, [&] {
        return form.CallFunction(szName, params, 0, nullptr) ? 0 : static_cast<int>(QD_SCRIPT_NO_FUNCTION_ERROR);
    });
}
