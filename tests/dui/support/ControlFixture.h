// dui tests - support
// ControlFixture: a definition set analysed by a dialog manager whose panes are generated with the
// framework's basic controls on the test platform under a test root layout.
#pragma once

#include <memory>
#include <string>

#include "DUIInfoSet.h"
#include "DUIManager.h"
#include "DUISetBuilder.h"
#include "TestBasicFactory.h"
#include "TestPlatform.h"
#include "TestRootLayout.h"

class CDUIBasicControl;
class CDUINode;
class CDUIPane;

class CControlFixture
{
public:
    // Builds the set and adds the factory to the manager (a manager of the fixture's own when
    // none is given); Analyze then analyses it.
    explicit CControlFixture(const SScriptSetTexts& texts, CDUIManager* pManager = nullptr);
    // Terminates the manager.
    ~CControlFixture();
    CControlFixture(const CControlFixture&) = delete;
    CControlFixture& operator=(const CControlFixture&) = delete;

    void Analyze(IDUIIODataIF* pProvider = nullptr);
    // Generates the pane under the root layout and waits until its "Initialize" event has run.
    void Generate(const char* szPane);
    CDUINode* Node(const char* szPane, const char* szNode);
    // The control of a node (an empty node name: of the pane), null when it has none.
    CDUIBasicControl* Control(const char* szPane, const char* szNode);
    DUI_PLATFORM_CONTROL Handle(const char* szPane, const char* szNode);
    // The platform's record of the node's control; an empty record when it has none.
    CTestPlatform::Control Shown(const char* szPane, const char* szNode);

private:
    // Before the reference, which may be bound to it.
    std::unique_ptr<CDUIManager> m_pOwnManager;

public:
    CDUIInfoSet m_Set;
    CTestPlatform m_Platform;
    CTestBasicFactory m_Factory{&m_Platform};
    CTestRootLayout m_Root;
    CDUIManager& m_Manager;
};
