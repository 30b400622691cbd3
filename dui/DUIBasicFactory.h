// dui - dialog framework
// DUIBasicFactory: CDUIBasicFactory, the process-wide control and dialog factory.
#pragma once

#include "DUIFactoryIF.h"

class IDUIPlatformIF;

// CDUIBasicFactory: maps a layout node to a control class by its kind (pane, dialog and control
// group nodes give containers) and its control type name (35 names, compared exactly; any other
// gives no control), and runs modal dialogs through CDUIBasicDialog. Every control is created on
// the process-wide platform, which the configuration side sets once at start-up before any dialog
// is built (no lock guards it).
class CDUIBasicFactory : public IDUIFactoryIF
{
public:
    // The process-wide factory.
    static CDUIBasicFactory* GetInstance();
    static void SetPlatform(IDUIPlatformIF* pPlatform);
    static IDUIPlatformIF* GetPlatform();

    // The node as its own pane.
    IDUIControlIF* CreateControlForNode(CDUIManager* pManager, IDUILayoutIF* pParentIF, CDUINode* pNode) override;
    // The created control, or null for a type name it does not know, without a platform, when the
    // platform makes no control, or when memory runs out. An exception of Create passes on after
    // the control is destroyed.
    IDUIControlIF* CreateControl(CDUIManager* pManager, CDUIPane* pPane, IDUILayoutIF* pParentIF,
                                 CDUINode* pNode) override;
    // Runs the dialog modally; always handles it (nResult 0 when it could not be shown).
    bool CreateDialog(CDUIManager* pManager, IDUILayoutIF* pOwnerIF, CDUIPane* pDialog, int& nResult) override;
    // The platform's DUIEventCallback, when a platform is set.
    void ProcessEvents(DUI_PLATFORM_CONTROL hControl, const char* szEventName, CQDScriptParams* pParams) override;
};
