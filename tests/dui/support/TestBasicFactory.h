// dui tests - support
// TestBasicFactory: CTestBasicFactory, a factory that makes the framework's own basic controls on
// a platform the test gives: containers for pane, dialog and group nodes, CDUIBasicControl for
// every other node (the node's text as caption for the check and button types).
#pragma once

#include "DUIFactoryIF.h"

class IDUIPlatformIF;

class CTestBasicFactory : public IDUIFactoryIF
{
public:
    explicit CTestBasicFactory(IDUIPlatformIF* pPlatform) : m_pPlatform(pPlatform) {}

    IDUIControlIF* CreateControlForNode(CDUIManager* pManager, IDUILayoutIF* pParentIF, CDUINode* pNode) override;
    IDUIControlIF* CreateControl(CDUIManager* pManager, CDUIPane* pPane, IDUILayoutIF* pParentIF,
                                 CDUINode* pNode) override;
    // Handles no dialog.
    bool CreateDialog(CDUIManager* pManager, IDUILayoutIF* pOwnerIF, CDUIPane* pDialog, int& nResult) override;
    // The platform's event hook.
    void ProcessEvents(DUI_PLATFORM_CONTROL hControl, const char* szEventName, CQDScriptParams* pParams) override;

private:
    IDUIPlatformIF* m_pPlatform;
};
