// dui tests - support
// TestFactory: CTestFactory, a control and dialog factory that makes CTestControl objects and
// records what it was asked.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "DUIFactoryIF.h"

class CTestFactory : public IDUIFactoryIF
{
public:
    // Calls are logged as "<factory>.<Op> <node>"; controls log into pControlLog.
    CTestFactory(std::string strName, std::shared_ptr<std::vector<std::string>> pLog,
                 std::shared_ptr<std::vector<std::string>> pControlLog);

    // What the factory answers: controls (container controls for pane, dialog and group nodes),
    // and whether CreateDialog handles a dialog, with the end code it gives.
    bool m_bMakeControls = true;
    bool m_bHandleDialogs = true;
    int m_nDialogResult = 0;

    IDUIControlIF* CreateControlForNode(CDUIManager* pManager, IDUILayoutIF* pParentIF, CDUINode* pNode) override;
    IDUIControlIF* CreateControl(CDUIManager* pManager, CDUIPane* pPane, IDUILayoutIF* pParentIF,
                                 CDUINode* pNode) override;
    bool CreateDialog(CDUIManager* pManager, IDUILayoutIF* pOwnerIF, CDUIPane* pDialog, int& nResult) override;
    void ProcessEvents(DUI_PLATFORM_CONTROL hControl, const char* szEventName, CQDScriptParams* pParams) override;

private:
    void Log(const std::string& strLine);

    std::string m_strName;
    std::shared_ptr<std::vector<std::string>> m_pLog;
    std::shared_ptr<std::vector<std::string>> m_pControlLog;
};
