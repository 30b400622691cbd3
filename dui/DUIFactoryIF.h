// dui - dialog framework
// DUIFactoryIF: IDUIFactoryIF, the control and dialog factory that the dialog manager asks.
#pragma once

#include "DUIPlatformIF.h"

class CDUIManager;
class CDUINode;
class CDUIPane;
class CQDScriptParams;
class IDUIControlIF;
class IDUILayoutIF;

// IDUIFactoryIF: the manager asks its factories in the order they were added; the first that
// answers wins. A control returned is created already and belongs to its node from then on.
class IDUIFactoryIF
{
public:
    virtual ~IDUIFactoryIF() = default;

    // The control of a pane or dialog node, which is also its own pane.
    virtual IDUIControlIF* CreateControlForNode(CDUIManager* pManager, IDUILayoutIF* pParentIF, CDUINode* pNode) = 0;
    // The control of any node of a pane, or null when this factory makes none for it.
    virtual IDUIControlIF* CreateControl(CDUIManager* pManager, CDUIPane* pPane, IDUILayoutIF* pParentIF,
                                         CDUINode* pNode) = 0;
    // Runs the dialog of that pane modally; true when this factory handled it, with the end code in
    // nResult. A factory that does not handle it returns false and leaves nResult alone.
    virtual bool CreateDialog(CDUIManager* pManager, IDUILayoutIF* pOwnerIF, CDUIPane* pDialog, int& nResult) = 0;
    // The platform's event hook, called once after each control event has been handled.
    virtual void ProcessEvents(DUI_PLATFORM_CONTROL hControl, const char* szEventName, CQDScriptParams* pParams) = 0;
};
