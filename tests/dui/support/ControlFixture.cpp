// dui tests - support
// ControlFixture: generated panes of basic controls on the test platform.
#include "ControlFixture.h"

#include <chrono>
#include <thread>

#include "DUIBasicControl.h"
#include "DUIBasicFactory.h"
#include "DUIEventThread.h"
#include "DUIPane.h"
#include "DUISetBuilder.h"

namespace
{
// Yields a reference in either case, so the constructor can bind m_Manager in its initializer
// list. A new manager is stored in pOwn, which must already be constructed at that point and which
// keeps it alive.
CDUIManager& ManagerOf(CDUIManager* pManager, std::unique_ptr<CDUIManager>& pOwn)
{
    if (pManager != nullptr)
        return *pManager;
    pOwn = std::make_unique<CDUIManager>();
    return *pOwn;
}
} // namespace

bool DUIWaitFor(const std::function<bool()>& fnDone)
{
    // The steady clock keeps the limit unaffected by changes of the system time. The condition is
    // tested before the deadline on every round, so one that already holds succeeds without any
    // sleep.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fnDone())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

CControlFixture::CControlFixture(const SScriptSetTexts& texts, CDUIManager* pManager)
    : m_Manager(ManagerOf(pManager, m_pOwnManager))
{
    DUIAddSetTexts(m_Set, texts);
    // The platform is set on the class, not on one instance, so fixtures alive at the same time
    // share the one set last.
    CDUIBasicFactory::SetPlatform(&m_Platform);
    m_Manager.AddFactory(CDUIBasicFactory::GetInstance());
    m_Manager.SetDialogTitle("Dialog Title");
}

CControlFixture::~CControlFixture()
{
    // Terminating comes first, while the platform, the root layout and the set still exist. The
    // factory's pointer is cleared afterwards because m_Platform ends with this object. A manager
    // passed in by the caller is terminated too.
    m_Manager.Terminate();
    CDUIBasicFactory::SetPlatform(nullptr);
}

void CControlFixture::Analyze(IDUIIODataIF* pProvider) { m_Manager.Analyzes(&m_Set, pProvider); }

void CControlFixture::Generate(const char* szPane)
{
    m_Manager.GeneratePane(&m_Root, szPane, false);
    // The pane's "Initialize" has run when the generation is over for the test.
    CDUIPane* pPane = m_Manager.GetPane(szPane);
    if (pPane != nullptr && pPane->GetEventThread() != nullptr)
        pPane->GetEventThread()->WaitEventLeave(5000);
}

CDUINode* CControlFixture::Node(const char* szPane, const char* szNode)
{
    // Panes win over dialogs of the same name. A null or empty node name selects the pane itself.
    CDUIPane* pPane = m_Manager.GetPane(szPane);
    if (pPane == nullptr)
        pPane = m_Manager.GetDialog(szPane);
    if (pPane == nullptr)
        return nullptr;
    return szNode == nullptr || *szNode == '\0' ? pPane : pPane->GetNode(szNode);
}

CDUIBasicControl* CControlFixture::Control(const char* szPane, const char* szNode)
{
    CDUINode* pNode = Node(szPane, szNode);
    // The cast also gives null for a control that isn't a basic control.
    return pNode != nullptr ? dynamic_cast<CDUIBasicControl*>(pNode->GetControl()) : nullptr;
}

DUI_PLATFORM_CONTROL CControlFixture::Handle(const char* szPane, const char* szNode)
{
    CDUIBasicControl* pControl = Control(szPane, szNode);
    return pControl != nullptr ? pControl->GetPlatformControl() : 0;
}

CTestPlatform::Control CControlFixture::Shown(const char* szPane, const char* szNode)
{
    CTestPlatform::Control control;
    m_Platform.GetControl(Handle(szPane, szNode), control);
    return control;
}
