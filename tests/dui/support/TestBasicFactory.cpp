// dui tests - support
// TestBasicFactory: basic controls and containers for the control tests.
#include "TestBasicFactory.h"

#include <set>
#include <string>

#include "DUIBasicContainer.h"
#include "DUINode.h"
#include "DUIPane.h"

// Makes the framework's own controls for nodes and passes platform events on. Both creation calls
// end in CreateControl, which picks a container or a plain control from the node's kind and then
// has it created on the platform that the constructor was given. The caller gets either a fully
// created control or null.
IDUIControlIF* CTestBasicFactory::CreateControlForNode(CDUIManager* pManager, IDUILayoutIF* pParentIF, CDUINode* pNode)
{
    return CreateControl(pManager, pNode != nullptr ? pNode->GetPane() : nullptr, pParentIF, pNode);
}

IDUIControlIF* CTestBasicFactory::CreateControl(CDUIManager* pManager, CDUIPane* pPane, IDUILayoutIF* pParentIF,
                                                CDUINode* pNode)
{
    // Matched against the node's type to set the constructor flag of a plain control: "Button" is
    // found, count gives 1 and the flag is true; "Edit" gives 0 and false.
    static const std::set<std::string> kCaptionTypes = {"CheckBox",      "3State",       "Button",
                                                        "DefaultButton", "CancelButton", "RadioButton"};
    if (pNode == nullptr)
        return nullptr;
    CDUIBasicControl* pControl = nullptr;
    if (pNode->GetKind() == DUI_NODE_KIND_PANE || pNode->GetKind() == DUI_NODE_KIND_DIALOG ||
        pNode->GetKind() == DUI_NODE_KIND_CTRLGROUP)
        pControl = new CDUIBasicContainer();
    else
        pControl = new CDUIBasicControl(kCaptionTypes.count(pNode->GetType().GetBuffer()) != 0);
    if (!pControl->Create(pManager, m_pPlatform, pPane, pParentIF, pNode))
    {
        // A control whose Create failed is disposed of through its own Destroy, so the caller has
        // nothing to release.
        pControl->Destroy();
        return nullptr;
    }
    return pControl;
}

bool CTestBasicFactory::CreateDialog(CDUIManager*, IDUILayoutIF*, CDUIPane*, int&) { return false; }

void CTestBasicFactory::ProcessEvents(DUI_PLATFORM_CONTROL hControl, const char* szEventName, CQDScriptParams* pParams)
{
    if (m_pPlatform != nullptr)
        m_pPlatform->DUIEventCallback(hControl, szEventName, pParams);
}
