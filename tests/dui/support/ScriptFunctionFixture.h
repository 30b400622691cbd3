// dui tests - support
// ScriptFunctionFixture: a definition set analysed by a real dialog manager, recording controls
// attached to chosen nodes, and calls through a provider form's full dispatch.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DUIInfoSet.h"
#include "DUISetBuilder.h"
#include "DUIManager.h"
#include "DUIScriptExtend.h"
#include "ScriptFunctionTestSupport.h"
#include "TestControl.h"

class CDUINode;
class CDUIPane;


class CScriptFunctionFixture
{
public:
    // Builds and analyses the set; the dialog title is "Dialog Title".
    explicit CScriptFunctionFixture(const SScriptSetTexts& texts);
    // Detaches the test controls (deleting them) and terminates the manager.
    ~CScriptFunctionFixture();
    CScriptFunctionFixture(const CScriptFunctionFixture&) = delete;
    CScriptFunctionFixture& operator=(const CScriptFunctionFixture&) = delete;

    // A pane, else a dialog, of that name.
    CDUIPane* Pane(const char* szPane);
    CDUINode* Node(const char* szPane, const char* szNode);
    // A recording control on the node (an empty node name: on the pane itself), logging as szName.
    CTestControl* Attach(const char* szPane, const char* szNode, const char* szName);
    // The lines the attached controls logged, then emptied.
    std::vector<std::string> TakeLog();

    // Calls the name through the form's CallFunction; an unknown name gives nError 3005.
    SScriptCall Call(CDUIScriptExtend& form, const char* szName, const std::vector<CQDVariant>& args);

    CDUIInfoSet m_Set;
    CDUIManager m_Manager;

private:
    std::shared_ptr<std::vector<std::string>> m_pLog;
    std::vector<std::pair<CDUINode*, CTestControl*>> m_Attached;
};
