// dui tests: layout nodes, panes and pane groups loaded, generated, checked and torn down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DUIControlIF.h"
#include "DUIDataTypeCollection.h"
#include "DUIEventThread.h"
#include "DUIIOData.h"
#include "DUIPaneGroup.h"
#include "DUITable.h"
#include "QDException.h"
#include "support/DUIModelTestHelpers.h"
#include "support/TestControl.h"
#include "support/TestDUIManager.h"
#include "support/TestValueProvider.h"

namespace
{
// A manager that makes recording controls (containers for panes and control groups), keeps
// the name maps, answers conditions and action verdicts from tables and records actions.
class CLayoutManager : public CTestDUIManager
{
public:
    // The manager hands this one list to the controls it creates, so its own "Create" lines and
    // the lines of different controls stand in one common order.
    std::shared_ptr<std::vector<std::string>> m_pLog = std::make_shared<std::vector<std::string>>();
    // A condition without an entry counts as false. The layouts can use 'No' without any set-up,
    // while 'Yes' has to be entered before the layout is loaded.
    std::map<std::string, bool> m_Conditions;
    // A missing entry means the action succeeds, so a test enters just the refusals, such as
    // "Edit:Checking" set to false.
    std::map<std::string, bool> m_Verdicts; // "node:event"
    // Holds the latest control made for a name and does not own it. Entries are not erased when a
    // control is destroyed, so use one only between Generate and the teardown.
    std::map<std::string, CTestControl*> m_Controls;
    std::map<std::string, CDUIPane*> m_Panes, m_Dialogs;
    std::map<std::string, CDUIPaneGroup*> m_Groups;
    std::vector<std::string> m_GroupOrder;

    // The control is made for pSub if there is one, otherwise for pNode itself. For a sub node the
    // container must already have a control with a layout interface; without it the result is null
    // and nothing is logged. This holds the caller to creating parents before their children.
    IDUIControlIF* CreateControl(IDUILayoutIF*, CDUINode* pNode, CDUINode* pContainer, CDUINode* pSub) override
    {
        CDUINode* pFor = pSub != nullptr ? pSub : pNode;
        if (pSub != nullptr &&
            (pContainer == nullptr || pContainer->GetControl() == nullptr || pContainer->GetControl()->GetLayoutIF() == nullptr))
            return nullptr;
        // Panes, dialogs and control groups are made as containers, and plain controls are not.
        const bool bContainer = pFor->GetKind() != DUI_NODE_KIND_CTRL;
        auto* pControl = new CTestControl(pFor->GetName().GetBuffer(), bContainer, m_pLog);
        m_Controls[pFor->GetName().GetBuffer()] = pControl;
        m_pLog->push_back("Create " + std::string(pFor->GetName().GetBuffer()));
        return pControl;
    }
    // The action is recorded before its verdict is looked up, so a refused action appears in the
    // list too.
    bool ExecuteNodeAction(CDUINode* pNode, const char* szEvent, CQDScriptParams*) override
    {
        const std::string strKey = std::string(pNode->GetName().GetBuffer()) + ":" + szEvent;
        {
            std::lock_guard<std::mutex> lock(m_ActionMutex);
            m_Actions.push_back(strKey);
        }
        auto it = m_Verdicts.find(strKey);
        return it == m_Verdicts.end() || it->second;
    }
    bool ExecuteUIAction(const char* szScript) override
    {
        auto it = m_Conditions.find(szScript);
        return it != m_Conditions.end() && it->second;
    }
    void ProcessEvents(DUI_PLATFORM_CONTROL, const char*, CQDScriptParams*) override {}
    CQDString GetText(const char* szText, CQDString* pShortcut, CDUIDataType* pDataType) override
    {
        // The suffix shows whether the caller passed a data type along: "Caption" becomes
        // "Caption#typed". An empty text stays empty, so a missing text cannot look like a
        // resolved one.
        CQDString strText = CTestDUIManager::GetText(szText, pShortcut, pDataType);
        if (pDataType != nullptr && strText.GetLength() != 0)
            return CQDString((std::string(strText.GetBuffer()) + "#typed").c_str());
        return strText;
    }
    CQDString GetTitle(const char*) override { return CQDString("Title"); }
    int GetMessageBoxType(const char* szType) override { return std::string(szType) == "Question" ? 1 : 4; }
    IQDStream* GetImageStream(const char*) override { return nullptr; }
    IQDStream* GetAnimationStream(const char*) override { return nullptr; }
    void AddPane(CDUIPane* pPane) override { m_Panes[pPane->GetName().GetBuffer()] = pPane; }
    CDUIPane* GetPane(const char* szName) override { return Lookup(m_Panes, szName); }
    void AddDialog(CDUIPane* pPane) override { m_Dialogs[pPane->GetName().GetBuffer()] = pPane; }
    CDUIPane* GetDialog(const char* szName) override { return Lookup(m_Dialogs, szName); }
    void AddPaneGroup(CDUIPaneGroup* pGroup) override
    {
        // The first group registered under a name stays. A second one with that name changes
        // neither the map nor the order list.
        if (m_Groups.emplace(pGroup->GetName().GetBuffer(), pGroup).second)
            m_GroupOrder.push_back(pGroup->GetName().GetBuffer());
    }
    std::vector<std::string> Actions()
    {
        // Returns a copy made under the lock, so the caller can compare it while further actions
        // are recorded.
        std::lock_guard<std::mutex> lock(m_ActionMutex);
        return m_Actions;
    }
    void ClearLog()
    {
        // The vector is emptied in place and not replaced, because living controls write to this
        // same list.
        m_pLog->clear();
        std::lock_guard<std::mutex> lock(m_ActionMutex);
        m_Actions.clear();
    }

private:
    template <class T>
    static T* Lookup(const std::map<std::string, T*>& map, const char* szName)
    {
        // A null name is looked up as the empty string, since building a std::string from a null
        // pointer is undefined.
        auto it = map.find(szName == nullptr ? "" : szName);
        return it == map.end() ? nullptr : it->second;
    }
    // Guards m_Actions, because a pane's "Initialize" action is tied to its event thread while the
    // test reads the list from its own.
    std::mutex m_ActionMutex;
    std::vector<std::string> m_Actions;
};

// Data types and IO data items the layouts name: "Name" (String, at most 3 bytes), "Port",
// "Secret" (a password field).
class LayoutFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DUIParseDocument(m_TypesDocument, "<DataTypeList>"
                                          "<DataType name='Short' base='String'><MaxSize value='3' error='TooLong'/></DataType>"
                                          "</DataTypeList>");
        m_Types.Load(&m_Manager, &m_TypesDocument, false);
        // This look-up must be in place before AddItem runs, because two of the items name the
        // type 'Short' while they load.
        m_Manager.m_fnGetDataType = [this](const char* szName, IDUIReferenceEventIF*) { return m_Types.Find(szName); };
        AddItem("Name", "<IOData name='Name' dataType='Short'/>", "ab");
        AddItem("Other", "<IOData name='Other' dataType='Short'/>", "xy");
        AddItem("Secret", "<IOData name='Secret'/>", "pw");
        // The node that asks for an item is entered as its listener here. This is the link through
        // which a change of the item's value later reaches the node and its control.
        m_Manager.m_fnGetIOData = [this](const char* szName, IDUIReferenceEventIF* pListener) -> CDUIIOData* {
            auto it = m_Items.find(szName);
            if (it == m_Items.end())
                return nullptr;
            it->second->AddReference(pListener);
            return it->second.get();
        };
        // The placeholder is left as it stands by this manager, so the expected messages contain
        // $(MAXSIZE) unchanged.
        m_Manager.SetText("TooLong", "At most $(MAXSIZE)");
        m_Manager.SetText("s:CAP", "Caption", "C");
    }
    void AddItem(const std::string& strName, const std::string& strElement, const char* szValue)
    {
        // The documents are held by pointer and kept for the whole test: growth of the vector does
        // not move one, and elements handed to Load stay valid afterwards.
        m_Documents.emplace_back(new CQDXmlDocument());
        auto pItem = std::make_unique<CDUIIOData>();
        pItem->Load(DUIParseDocument(*m_Documents.back(), strElement), &m_Manager, &m_Provider, nullptr, true, -1);
        pItem->SetValue(DUIText(szValue));
        m_Items[strName] = std::move(pItem);
    }
    // Loads the layout root into the group.
    void LoadGroup(CDUIPaneGroup& group, const std::string& strLayout)
    {
        m_Documents.emplace_back(new CQDXmlDocument());
        group.Load(&m_Manager, DUIParseDocument(*m_Documents.back(), strLayout));
    }
    // A name without a created control makes at() throw, so the test stops there and does not go
    // on with a null pointer.
    CTestControl* Control(const char* szName) { return m_Manager.m_Controls.at(szName); }
    std::vector<std::string> Log(const std::string& strPrefix)
    {
        std::vector<std::string> lines;
        // The prefix must stand at the start of the line. Asking for "Edit." therefore leaves out
        // the lines of "Edit2", and an empty prefix returns the whole log.
        for (const std::string& strLine : *m_Manager.m_pLog)
            if (strLine.rfind(strPrefix, 0) == 0)
                lines.push_back(strLine);
        return lines;
    }

    // Members are destroyed in reverse order of declaration, so the items and types go before the
    // manager and the provider they were loaded with.
    CLayoutManager m_Manager;
    CTestValueProvider m_Provider;
    CQDXmlDocument m_TypesDocument;
    CDUIDataTypeCollection m_Types;
    std::map<std::string, std::unique_ptr<CDUIIOData>> m_Items;
    std::vector<std::unique_ptr<CQDXmlDocument>> m_Documents;
};

// The page mixes nodes that load with entries the loader has to pass over: a second 'Edit' with a
// child of its own, a control with an empty name, a false condition and an unknown tag. 'CondYes'
// loads only in a test that makes 'Yes' true beforehand.
const char kPageLayout[] =
    "<UILayout>"
    "<Pane name='Page' width='300' height='200'>"
    "<UIActionInfo><UIAction event='Initialize' name='Old'/><UIAction event='Initialize' name='Init'/></UIActionInfo>"
    "<CtrlGroup name='Group' type='Frame'>"
    "<UICtrl name='Edit' type='Edit' iodata='Name' caption='s:CAP' captionAlign='right' textAlign='center'/>"
    "<UICtrl name='Edit' type='Edit' caption='second of the name'><UICtrl name='Inner'/></UICtrl>"
    "<UICtrl name='' type='Edit'/>"
    "<UICtrl name='Cond' condition='No'/>"
    "<UICtrl name='CondYes' condition='Yes' prefixAlign='Right'/>"
    "<UICtrl name='Anim' type='Animation' animation='busy.gif' systemImage='Question'/>"
    "<UICtrl name='Pass' type='Password' iodata='Secret'/>"
    "<Unknown name='Ignored'/>"
    "</CtrlGroup>"
    "<UICtrl name='Edit2' type='Edit' iodata='Other' forceCheck='true'/>"
    "</Pane>"
    "</UILayout>";

TEST_F(LayoutFixture, LoadSkipsDuplicatesFalseConditionsAndUnknownTags)
{
    // Conditions are evaluated while the layout loads, so this has to come before LoadGroup. The
    // tests that leave it out get the same page without 'CondYes'.
    m_Manager.m_Conditions["Yes"] = true;
    CDUIPaneGroup root;
    LoadGroup(root, kPageLayout);
    CDUIPane* pPage = m_Manager.GetPane("Page");
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(pPage->GetWidth(), 300);
    EXPECT_EQ(pPage->GetHeight(), 200);
    // Two actions are given for the same event, 'Old' and then 'Init'; the later one replaces the
    // earlier.
    EXPECT_EQ(pPage->GetActionName("Initialize"), "Init");
    CDUINode* pGroup = pPage->GetNode("Group");
    ASSERT_NE(pGroup, nullptr);
    std::vector<std::string> children;
    for (CDUINodeIterator it = pGroup->GetChildIterator(); !it.IsEnd(); it.Next())
        children.push_back(it.Get()->GetName().GetBuffer());
    // Of the nine entries in the group four remain, in document order. The first 'Edit' wins over
    // the second, and the nameless control is dropped as well.
    EXPECT_EQ(children, (std::vector<std::string>{"Edit", "CondYes", "Anim", "Pass"}));
    EXPECT_EQ(pPage->GetNode("Inner"), nullptr); // the duplicate's subtree is skipped too
    EXPECT_EQ(pPage->GetNode("Cond"), nullptr);

    struct Row
    {
        const char* szNode;
        const char* szType;
        const char* szImage;
        const char* szAnimation;
        int eCaptionAlign, eTextAlign, ePrefixAlign;
    };
    // For 'Anim' the loader turns the type 'Animation' into 'Image' and moves the file name from
    // the animation to the image, so its animation reads as empty.
    const Row rows[] = {
        {"Edit", "Edit", "", "", DUI_ALIGN_RIGHT, DUI_ALIGN_CENTER, DUI_ALIGN_LEFT},
        {"CondYes", "", "", "", DUI_ALIGN_LEFT, DUI_ALIGN_LEFT, DUI_ALIGN_LEFT}, // "Right" is not "right"
        {"Anim", "Image", "busy.gif", "", DUI_ALIGN_LEFT, DUI_ALIGN_LEFT, DUI_ALIGN_LEFT},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.szNode);
        CDUINode* pNode = pPage->GetNode(row.szNode);
        ASSERT_NE(pNode, nullptr);
        EXPECT_EQ(pNode->GetType(), row.szType);
        EXPECT_EQ(pNode->GetImage(), row.szImage);
        EXPECT_EQ(pNode->GetAnimation(), row.szAnimation);
        EXPECT_EQ(pNode->GetCaptionAlign(), row.eCaptionAlign);
        EXPECT_EQ(pNode->GetTextAlign(), row.eTextAlign);
        EXPECT_EQ(pNode->GetPrefixAlign(), row.ePrefixAlign);
        EXPECT_EQ(pNode->GetPane(), pPage);
        // The parent is the direct container, here the group, while GetPane gives the pane at the
        // top of the subtree.
        EXPECT_EQ(pNode->GetParent(), pGroup);
    }
    CDUINode* pEdit = pPage->GetNode("Edit");
    EXPECT_EQ(pEdit->GetIOData(), m_Items["Name"].get());
    // Load resolves the caption without passing the data type, so the suffix of the test manager
    // is absent here. Generate resolves it again with the type, which the next test sees as
    // "Caption#typed".
    EXPECT_EQ(pEdit->GetCaptionResolved(), "Caption");
    EXPECT_EQ(pEdit->GetCaptionShortcut(), "C");
    EXPECT_TRUE(pPage->GetNode("Edit2")->IsForceCheck());
    // A password field's value is secret.
    EXPECT_FALSE(m_Items["Secret"]->IsLogging());
    EXPECT_TRUE(m_Items["Name"]->IsLogging());
}

TEST_F(LayoutFixture, GenerateBuildsTheControlTreeInOrderAndDestroyAllowsASecondRun)
{
    CDUIPaneGroup root;
    LoadGroup(root, kPageLayout);
    CDUIPane* pPage = m_Manager.GetPane("Page");
    // The second run starts from the nodes the first one left behind. It must write the same log,
    // which would differ if Terminate had dropped a definition or kept a control.
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        m_Manager.ClearLog();
        root.Generate(&m_Manager, nullptr, nullptr);
        // Creation goes depth first in document order: the group's three controls come before
        // 'Edit2', which stands after the group in the pane.
        EXPECT_EQ(Log("Create "), (std::vector<std::string>{"Create Page", "Create Group", "Create Edit", "Create Anim",
                                                              "Create Pass", "Create Edit2"}));
        // The control gets its enum list, the value "ab" of its IO data item and its caption
        // before it is shown, so it does not appear with unfinished content.
        const std::vector<std::string> expectedEdit = {"Edit.SetEnumList", "Edit.Update ab", "Edit.SetCaption Caption#typed C", "Edit.Show",
                                                       "Edit.SelectGroup (null)"};
        EXPECT_EQ(Log("Edit."), expectedEdit);
        EXPECT_EQ(Log("Page."), (std::vector<std::string>{"Page.Hide", "Page.AddChild Group", "Page.AddChild Edit2"}));
        EXPECT_EQ(Log("Group.AddChild"), (std::vector<std::string>{"Group.AddChild Edit", "Group.AddChild Anim",
                                                                    "Group.AddChild Pass"}));
        EXPECT_EQ(Log("Anim.SetSystemImage"), std::vector<std::string>{"Anim.SetSystemImage 1"});
        EXPECT_EQ(pPage->GetNode("Edit")->GetCaptionResolved(), "Caption#typed");
        ASSERT_NE(pPage->GetEventThread(), nullptr);
        // The root group and its pane share one event thread, so waiting on either waits for the
        // same work.
        EXPECT_EQ(pPage->GetEventThread(), root.GetEventThread());
        // Without the wait the comparison below could run before "Initialize" has been recorded.
        ASSERT_TRUE(pPage->GetEventThread()->WaitEventLeave(5000));
        EXPECT_EQ(m_Manager.Actions(), std::vector<std::string>{"Page:Initialize"});

        root.Terminate();
        EXPECT_EQ(pPage->GetEventThread(), nullptr);
        EXPECT_EQ(root.GetEventThread(), nullptr);
        EXPECT_EQ(pPage->GetControl(), nullptr);
        EXPECT_EQ(pPage->GetNode("Edit")->GetControl(), nullptr);
        // The log was cleared at the start of the run, so one line means one destruction in this
        // run. A control deletes itself in Destroy, and a second call would reach freed memory.
        EXPECT_EQ(Log("Page.Destroy").size(), 1u);
        // The nodes keep their definition.
        EXPECT_EQ(pPage->GetNode("Edit")->GetIOData(), m_Items["Name"].get());
        EXPECT_EQ(pPage->GetActionName("Initialize"), "Init");
    }
}

// The teardown that deletes the nodes with their controls destroys the controls in Terminate's
// order, nested groups first, each subtree before its node; the panes stay registered, without
// children and without names of nodes.
TEST_F(LayoutFixture, TerminateAndDeleteNodesDestroysInTerminateOrderAndEmptiesThePanes)
{
    // The count covers the nodes of the whole process, so the test compares differences from this
    // starting value and not absolute numbers.
    const int nLiveBefore = CDUINode::GetLiveCount();
    CDUIPaneGroup root;
    LoadGroup(root, "<UILayout><Pane name='First'><UICtrl name='F1'/></Pane>"
                    "<PaneGroup><Pane name='Nested'><CtrlGroup name='G'><UICtrl name='G1'/><UICtrl name='G2'/>"
                    "</CtrlGroup><UICtrl name='N1'/></Pane></PaneGroup>"
                    "<Pane name='Last'><UICtrl name='L1'/></Pane></UILayout>");
    auto destroyed = [this] {
        std::vector<std::string> lines;
        for (const std::string& strLine : *m_Manager.m_pLog)
            if (strLine.find(".Destroy") != std::string::npos)
                lines.push_back(strLine);
        return lines;
    };
    // Nested stands between First and Last in the layout, yet its controls go first because it
    // belongs to a nested group. Within it G1 and G2 go before G, and the pane's own control comes
    // last.
    const std::vector<std::string> expected = {"G1.Destroy", "G2.Destroy",    "G.Destroy",  "N1.Destroy",  "Nested.Destroy",
                                               "F1.Destroy", "First.Destroy", "L1.Destroy", "Last.Destroy"};
    root.Generate(&m_Manager, nullptr, nullptr);
    m_Manager.ClearLog();
    root.Terminate();
    EXPECT_EQ(destroyed(), expected);
    // Terminate keeps the nodes: the three panes and the six nodes F1, G, G1, G2, N1 and L1.
    EXPECT_EQ(CDUINode::GetLiveCount(), nLiveBefore + 3 + 6);

    root.Generate(&m_Manager, nullptr, nullptr);
    m_Manager.ClearLog();
    // Takes the same order as Terminate but deletes the nodes below the panes as well, so only the
    // three panes remain in the count.
    root.TerminateAndDeleteNodes();
    EXPECT_EQ(destroyed(), expected);
    EXPECT_EQ(root.GetEventThread(), nullptr);
    EXPECT_EQ(CDUINode::GetLiveCount(), nLiveBefore + 3);
    for (const char* szPane : {"First", "Nested", "Last"})
    {
        SCOPED_TRACE(szPane);
        CDUIPane* pPane = m_Manager.GetPane(szPane);
        ASSERT_NE(pPane, nullptr);
        EXPECT_EQ(pPane->GetControl(), nullptr);
        EXPECT_EQ(pPane->GetEventThread(), nullptr);
        EXPECT_EQ(pPane->GetChildCount(), 0);
        EXPECT_TRUE(pPane->GetChildIterator().IsEnd());
    }
    // The pane's name map must lose the entries together with the nodes, or GetNode would return a
    // pointer to a deleted one.
    EXPECT_EQ(m_Manager.GetPane("Nested")->GetNode("G1"), nullptr);
    EXPECT_EQ(m_Manager.GetPane("First")->GetNode("F1"), nullptr);
    // The panes themselves are deleted here, which brings the count back to its starting value.
    root.RemoveAll();
    EXPECT_EQ(CDUINode::GetLiveCount(), nLiveBefore);
}

// A control whose destruction fails stops that teardown: the nodes before it are gone, its own
// and the later ones stay in the tree, and a second teardown ends the rest, each node once.
TEST_F(LayoutFixture, TerminateAndDeleteNodesStoppedByAFailingControlLeavesTheRestWhole)
{
    // Deletes itself as any control does, then reports a failure.
    class CFailingControl : public CTestControl
    {
    public:
        using CTestControl::CTestControl;
        void Destroy() override
        {
            // The object is gone after this call, so the throw below must not use any member.
            CTestControl::Destroy();
            // Exceptions of this library are thrown by pointer, so whoever catches one has to take
            // over its ownership.
            throw new EQDInvalidCallException("test", "LayoutTreeTest", __LINE__);
        }
    };
    const int nLiveBefore = CDUINode::GetLiveCount();
    CDUIPaneGroup root;
    LoadGroup(root, "<UILayout><Pane name='P'><UICtrl name='A'/><UICtrl name='B'/><UICtrl name='C'/></Pane></UILayout>");
    root.Generate(&m_Manager, nullptr, nullptr);
    CDUIPane* pPane = m_Manager.GetPane("P");
    CDUINode* pB = pPane->FindChild("B");
    // The control made by Generate is ended by hand first, since the node is about to get another
    // one in its place and the teardown would no longer reach it.
    pB->GetControl()->Destroy();
    pB->SetControl(new CFailingControl("B", false, m_Manager.m_pLog));
    m_Manager.ClearLog();
    TQDExceptionHolder failure;
    try
    {
        root.TerminateAndDeleteNodes();
    }
    catch (EQDException* e)
    {
        // The holder takes over the caught exception, so it lives long enough for its type to be
        // checked after the catch block.
        failure.reset(e);
    }
    ASSERT_NE(dynamic_cast<EQDInvalidCallException*>(failure.get()), nullptr);
    // A was ended normally and B failed after logging its own line. C and the pane's control were
    // not reached.
    EXPECT_EQ(Log(""), (std::vector<std::string>{"A.Destroy", "B.Destroy"}));
    std::vector<std::string> names;
    for (CDUINodeIterator it = pPane->GetChildIterator(); !it.IsEnd(); it.Next())
        names.push_back(it.Get()->GetName().GetBuffer());
    EXPECT_EQ(names, (std::vector<std::string>{"B", "C"}));
    // The node has let go of its control although Destroy threw. Otherwise the second teardown
    // would call a control that has already deleted itself.
    EXPECT_EQ(pB->GetControl(), nullptr);
    // The pane counts as one, and B and C are the two nodes left in it. A was deleted before the
    // failure.
    EXPECT_EQ(CDUINode::GetLiveCount(), nLiveBefore + 1 + 2);

    m_Manager.ClearLog();
    root.TerminateAndDeleteNodes();
    // B has no control any more, so its node goes without a line in the log, and the teardown ends
    // C and then the pane.
    EXPECT_EQ(Log(""), (std::vector<std::string>{"C.Destroy", "P.Destroy"}));
    EXPECT_EQ(pPane->GetChildCount(), 0);
    root.RemoveAll();
    EXPECT_EQ(CDUINode::GetLiveCount(), nLiveBefore);
}

TEST_F(LayoutFixture, ReferenceEventReachesTheControlOnlyWithIOData)
{
    CDUIPaneGroup root;
    LoadGroup(root, kPageLayout);
    root.Generate(&m_Manager, nullptr, nullptr);
    CDUIPane* pPage = m_Manager.GetPane("Page");
    struct CListener : IDUIReferenceEventIF
    {
        int nEvents = 0;
        void OnReferenceEvent(int, int) override { ++nEvents; }
    } listener;
    CDUINode* pAnim = pPage->GetNode("Anim");
    // Anim has no IO data, so this listener shows that the node still passes an event on when its
    // own control is left alone.
    pAnim->AddReference(&listener);
    m_Manager.ClearLog();
    // The event is raised at the item and reaches Edit because the fixture's look-up entered that
    // node as a listener when the layout was loaded.
    m_Items["Name"]->OnReferenceEvent(DUI_REFERENCE_EVENT_VALUE_CHANGED, 0);
    pAnim->OnReferenceEvent(DUI_REFERENCE_EVENT_VALUE_CHANGED, 0);
    EXPECT_EQ(Log("Edit.Post"), std::vector<std::string>{"Edit.Post 2"});
    EXPECT_TRUE(Log("Anim.").empty());
    EXPECT_EQ(listener.nEvents, 1);
    root.Terminate();
}

TEST_F(LayoutFixture, CheckValuesStopsAtTheFirstFailure)
{
    CDUIPaneGroup root;
    LoadGroup(root, kPageLayout);
    root.Generate(&m_Manager, nullptr, nullptr);
    CDUIPane* pPage = m_Manager.GetPane("Page");
    // The "Initialize" action has to be over before the log is cleared below, or it could turn up
    // among the actions of a check.
    ASSERT_TRUE(pPage->GetEventThread()->WaitEventLeave(5000));

    struct Case
    {
        const char* szName;
        bool bShowError;
        bool bEditEnabled;
    };
    // The order matters: the first two cases must leave both items as they were, and the third
    // stores a new value for 'Other'.
    for (const Case& c : {Case{"shown", true, true}, Case{"silent", false, true}, Case{"disabled", true, false}})
    {
        SCOPED_TRACE(c.szName);
        Control("Edit")->m_Value = DUIText("abcd"); // too long for "Short"
        Control("Edit")->m_bEnabled = c.bEditEnabled;
        Control("Edit2")->m_Value = DUIText("new");
        // Puts the old value back, so "new" in Edit2 is a pending change in this round and storing
        // it would show.
        m_Items["Other"]->SetValue(DUIText("xy"));
        m_Manager.ClearLog();
        CQDString strName, strMessage;
        const bool bValid = pPage->CheckControlValues(&m_Manager, strName, strMessage, c.bShowError);
        if (!c.bEditEnabled)
        {
            // A disabled control is passed over without its actions; the next one is stored.
            EXPECT_TRUE(bValid);
            EXPECT_EQ(m_Items["Other"]->ToString("").GetBuffer(), std::string("new"));
            continue;
        }
        EXPECT_FALSE(bValid);
        EXPECT_EQ(strName, "Edit");
        // The error text comes from the data type's MaxSize entry and was resolved with the type
        // passed along, hence the suffix.
        EXPECT_EQ(strMessage, "At most $(MAXSIZE)#typed");
        EXPECT_EQ(m_Items["Name"]->ToString("").GetBuffer(), std::string("ab"));
        EXPECT_EQ(m_Items["Other"]->ToString("").GetBuffer(), std::string("xy")); // later sibling untouched
        std::vector<std::string> expected;
        if (c.bShowError)
            expected.push_back("Edit.Warning At most $(MAXSIZE)#typed / Title");
        // The faulty control gets the focus even when no warning is to be shown.
        expected.push_back("Edit.Focus");
        EXPECT_EQ(Log("Edit."), expected);
        // Nodes without IO data run their actions; the walk ends at Edit.
        EXPECT_EQ(m_Manager.Actions(), (std::vector<std::string>{"Group:Checking", "Group:Checked", "Edit:Checking"}));
    }

    // A valid value is stored with "Checking" and "Checked"; an unchanged one runs nothing.
    Control("Edit")->m_bEnabled = true;
    // Three bytes are exactly the maximum of 'Short', so this value passes where "abcd" failed.
    Control("Edit")->m_Value = DUIText("abc");
    Control("Edit2")->m_Value = DUIText("xy");
    m_Manager.ClearLog();
    CQDString strName, strMessage;
    EXPECT_TRUE(pPage->CheckControlValues(&m_Manager, strName, strMessage, true));
    EXPECT_EQ(m_Items["Name"]->ToString("").GetBuffer(), std::string("abc"));
    // Edit2 has "forceCheck": checked although unchanged.
    EXPECT_EQ(m_Manager.Actions(), (std::vector<std::string>{"Group:Checking", "Group:Checked", "Edit:Checking",
                                                              "Edit:Checked", "Anim:Checking", "Anim:Checked",
                                                              "Edit2:Checking", "Edit2:Checked"}));
    m_Manager.ClearLog();
    // After the first pass both items hold what their controls show. Edit is now passed over
    // without actions, while Edit2 still runs both because of its 'forceCheck'.
    EXPECT_TRUE(pPage->CheckControlValues(&m_Manager, strName, strMessage, true));
    EXPECT_EQ(m_Manager.Actions(), (std::vector<std::string>{"Group:Checking", "Group:Checked", "Anim:Checking",
                                                              "Anim:Checked", "Edit2:Checking", "Edit2:Checked"}));

    // Without checks a refused value is stored; a failing "Checking" verdict stops the walk.
    Control("Edit")->m_Value = DUIText("toolong");
    // Stores the control values without checking them, so the seven bytes of "toolong" get into an
    // item that allows three.
    pPage->GetControlValues(&m_Manager);
    EXPECT_EQ(m_Items["Name"]->ToString("").GetBuffer(), std::string("toolong"));
    Control("Edit")->m_Value = DUIText("a");
    // The value "a" is valid and differs from the stored one, so Edit is checked and the verdict
    // alone causes the failure.
    m_Manager.m_Verdicts["Edit:Checking"] = false;
    // Emptied first, so that a text left from an earlier call cannot be taken for one of this
    // call. A refusal by an action names the control but brings no message.
    strMessage = "";
    EXPECT_FALSE(pPage->CheckControlValues(&m_Manager, strName, strMessage, true));
    EXPECT_EQ(strName, "Edit");
    EXPECT_EQ(strMessage, "");
    root.Terminate();
}

TEST_F(LayoutFixture, IsModifyIgnoresHiddenAndDisabledControlsAndCharsets)
{
    CDUIPaneGroup root;
    LoadGroup(root, "<UILayout><Pane name='P'><UICtrl name='Edit' iodata='Name'/></Pane></UILayout>");
    root.Generate(&m_Manager, nullptr, nullptr);
    CDUIPane* pPage = m_Manager.GetPane("P");
    CTestControl* pEdit = Control("Edit");
    // Generate has just filled the control from its item, so nothing differs yet.
    EXPECT_FALSE(pPage->IsModify(&m_Manager));
    pEdit->m_Value = DUIText("zz");
    EXPECT_TRUE(pPage->IsModify(&m_Manager));
    // The changed value stays in place while visibility and then enabling are switched off one at
    // a time, so each flag is shown to be enough by itself.
    pEdit->m_bVisible = false;
    EXPECT_FALSE(pPage->IsModify(&m_Manager));
    pEdit->m_bVisible = true;
    pEdit->m_bEnabled = false;
    EXPECT_FALSE(pPage->IsModify(&m_Manager));
    pEdit->m_bEnabled = true;
    // The same text in another charset is not a change.
    CQDVariant wide;
    // The bytes differ from the item's "ab" although the characters are the same, so a comparison
    // of raw bytes would report a change here.
    wide.SetString(CQDString("ab").Convert(QD_CHARSET_UTF16LE));
    pEdit->m_Value = wide;
    EXPECT_FALSE(pPage->IsModify(&m_Manager));
    root.Terminate();
}

TEST_F(LayoutFixture, PaneGroupLoadFollowsConditionsNamesAndDuplicates)
{
    m_Manager.m_Conditions["Yes"] = true;
    CDUIPaneGroup root;
    LoadGroup(root, "<UILayout caption='s:CAP'>"
                    "<Pane name='A'/>"
                    "<Pane name='Off' condition='No'/>"
                    "<Dialog name='D' condition='No'/>"
                    "<PaneGroup><Pane name='B'/></PaneGroup>"
                    "<PaneGroup name='Skipped' condition='No'><Pane name='C'/></PaneGroup>"
                    "<PaneGroup condition='Yes'/>"
                    "<Pane name='A' width='5'><UICtrl name='Late'/></Pane>"
                    "</UILayout>");
    EXPECT_EQ(root.GetCaption(), "Caption");
    std::vector<std::string> panes;
    for (CDUIPaneIterator it = root.GetPaneIterator(); !it.IsEnd(); it.Next())
        panes.push_back(it.Get()->GetName().GetBuffer());
    // The iterator covers the group's own panes: B belongs to a nested group, and the repeated A
    // is listed once.
    EXPECT_EQ(panes, std::vector<std::string>{"A"});
    EXPECT_EQ(m_Manager.GetPane("Off"), nullptr);
    EXPECT_EQ(m_Manager.GetPane("C"), nullptr);
    // A false condition keeps a pane or a pane group out, but the dialog is loaded in spite of it.
    ASSERT_NE(m_Manager.GetDialog("D"), nullptr);
    EXPECT_EQ(m_Manager.GetDialog("D")->GetKind(), DUI_NODE_KIND_DIALOG);
    // The second "A" loads into the first.
    CDUIPane* pA = m_Manager.GetPane("A");
    EXPECT_EQ(pA->GetWidth(), 5);
    EXPECT_NE(pA->GetNode("Late"), nullptr);
    std::vector<std::string> items;
    for (const DUI_PANEGROUP_ITEM& item : root.GetItemList())
        items.push_back(item.eType == DUI_PANEGROUP_ITEM_PANE ? std::string("pane ") + item.pPane->GetName().GetBuffer()
                                                              : std::string("group ") + item.pPaneGroup->GetName().GetBuffer());
    // The item list keeps the order of the elements and, unlike the pane iterator, holds A once
    // for each place it stands in. The nameless groups are numbered from 0, and the skipped group
    // uses up no number.
    EXPECT_EQ(items, (std::vector<std::string>{"pane A", "group 0", "group 1", "pane A"}));
    // The unnamed root is not registered; nameless nested groups are, under their numbers.
    EXPECT_EQ(m_Manager.m_GroupOrder, (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(root.FindPaneGroup("0")->GetParent(), &root);
    EXPECT_EQ(root.GetPaneGroupCount(), 2);

    // Taken after loading, so the differences below count what RemoveAll deletes.
    const int nPanes = CDUIPane::GetLiveCount();
    const int nGroups = CDUIPaneGroup::GetLiveCount();
    root.RemoveAll();
    EXPECT_TRUE(root.GetItemList().empty());
    EXPECT_TRUE(root.GetPaneIterator().IsEnd());
    EXPECT_TRUE(root.GetDialogIterator().IsEnd());
    EXPECT_EQ(root.GetPaneGroupCount(), 0);
    EXPECT_EQ(CDUIPane::GetLiveCount(), nPanes - 3); // A, D and B
    // The two nested groups are deleted. The root is the test's own local object and stays in the
    // count.
    EXPECT_EQ(CDUIPaneGroup::GetLiveCount(), nGroups - 2);
}

TEST_F(LayoutFixture, ContentSizeTakesTheLargestExtentOfAllChildren)
{
    CDUIPaneGroup root;
    LoadGroup(root, "<UILayout><Pane name='P'><UICtrl name='Wide'/><UICtrl name='Tall'/></Pane>"
                    "<Pane name='Empty'/></UILayout>");
    // Starting at -1 shows that the zeros are written by the call: before Generate there are no
    // controls to measure.
    int nWidth = -1, nHeight = -1;
    m_Manager.GetPane("P")->GetContentSize(nWidth, nHeight);
    EXPECT_EQ(nWidth, 0);
    EXPECT_EQ(nHeight, 0);
    root.Generate(&m_Manager, nullptr, nullptr);
    // A rectangle is given as x, y, width and height, and a child has several of them. The one
    // that reaches furthest counts, whichever place it has in the array.
    Control("Wide")->m_Rects.rects[0] = {0, 0, 10, 5};
    Control("Wide")->m_Rects.rects[1] = {10, 0, 300, 5};
    Control("Wide")->m_Rects.rects[2] = {10, 0, 200, 20};
    Control("Tall")->m_Rects.rects[2] = {0, 30, 50, 100};
    m_Manager.GetPane("P")->GetContentSize(nWidth, nHeight);
    // The width comes from Wide, 10 + 300 = 310, and the height from Tall, 30 + 100 = 130. The two
    // directions are taken independently of each other.
    EXPECT_EQ(nWidth, 310);
    EXPECT_EQ(nHeight, 130);
    // The variables still hold 310 and 130, so the zeros show that a pane without children resets
    // both.
    m_Manager.GetPane("Empty")->GetContentSize(nWidth, nHeight);
    EXPECT_EQ(nWidth, 0);
    EXPECT_EQ(nHeight, 0);
    root.Terminate();
}

std::vector<std::string> ChildNames(CDUINode& node)
{
    std::vector<std::string> names;
    for (CDUINodeIterator it = node.GetChildIterator(); !it.IsEnd(); it.Next())
        names.push_back(it.Get()->GetName().GetBuffer());
    return names;
}

// Children made together for an element stay whole when some are removed, more are added, all
// are removed and made again, and when they are copied; each is destroyed exactly once.
TEST_F(LayoutFixture, ChildNodesSurviveRemovalGrowthReloadAndCopy)
{
    const int nLiveBefore = CDUINode::GetLiveCount();
    {
        // The document and both node trees live in this inner scope, so the last count is taken
        // after their destructors have run.
        CQDXmlDocument document;
        // The plain text and the UILayoutInfo element stand between the children to show that
        // neither becomes a node nor disturbs the order.
        CQDXmlElement* pElement = DUIParseDocument(
            document, "<CtrlGroup><UICtrl name='A' caption='a'/><UICtrl name='B'/>text<UILayoutInfo/>"
                      "<CtrlGroup name='C'><UICtrl name='C1'/><UICtrl name='C2'/></CtrlGroup></CtrlGroup>");
        CDUINode group;
        group.Load(&m_Manager, nullptr, pElement);
        EXPECT_EQ(ChildNames(group), (std::vector<std::string>{"A", "B", "C"}));
        // Removes a node from the middle of those made together. The ones before and after it must
        // stay valid while two further nodes are appended.
        group.RemoveChild("B");
        group.AddChild("D");
        group.AddChild("E");
        EXPECT_EQ(ChildNames(group), (std::vector<std::string>{"A", "C", "D", "E"}));
        EXPECT_EQ(ChildNames(*group.FindChild("C")), (std::vector<std::string>{"C1", "C2"}));
        EXPECT_EQ(group.FindChild("A")->GetCaption(), "a");
        group.RemoveAllChildren();
        EXPECT_EQ(group.GetChildCount(), 0);
        // The document is still alive, so the same element can be loaded a second time into the
        // emptied group.
        group.Load(&m_Manager, nullptr, pElement);
        EXPECT_EQ(ChildNames(group), (std::vector<std::string>{"A", "B", "C"}));
        CDUINode copy;
        copy.CopyFrom(group);
        // Changing the source after the copy shows that the copy has nodes of its own and does not
        // share them.
        group.RemoveChild("A");
        EXPECT_EQ(ChildNames(copy), (std::vector<std::string>{"A", "B", "C"}));
        EXPECT_EQ(copy.FindChild("A")->GetCaption(), "a");
        // The two top nodes, then B, C, C1 and C2 in the group, which has lost A, and five nodes
        // in the copy.
        EXPECT_EQ(CDUINode::GetLiveCount(), nLiveBefore + 2 + 4 + 5);
    }
    EXPECT_EQ(CDUINode::GetLiveCount(), nLiveBefore);
}

// A child name the pane's map does not know but the parent holds already makes the load fail; the
// name stays unknown to the pane, and a later element of it loads once the parent's child is gone.
TEST_F(LayoutFixture, ChildNameTakenOnlyInTheParentFailsTheLoadAndLeavesThePaneMap)
{
    CQDXmlDocument document;
    CQDXmlElement* pElement = DUIParseDocument(document, "<Pane><UICtrl name='A' caption='a'/></Pane>");
    CDUIPane pane;
    // This adds the child to the parent alone. The pane's name map learns names through Load, so
    // GetNode does not find this one.
    pane.AddChild("A");
    TQDExceptionHolder failure;
    try
    {
        // The pane is passed as its own pane, so the loaded children are entered in its map.
        pane.Load(&m_Manager, &pane, pElement);
    }
    catch (EQDException* e)
    {
        failure.reset(e);
    }
    ASSERT_NE(dynamic_cast<EQDInvalidParamException*>(failure.get()), nullptr);
    // A name entered in the map before the failure has to be taken out again, or a later look-up
    // would find an entry without a node and a later load would skip the element as a duplicate.
    EXPECT_EQ(pane.GetNode("A"), nullptr);
    pane.RemoveChild("A");
    pane.Load(&m_Manager, &pane, pElement);
    ASSERT_NE(pane.GetNode("A"), nullptr);
    EXPECT_EQ(pane.GetNode("A")->GetCaption(), "a");
    // The failed attempt has left no child behind, so the one just loaded is the only one.
    EXPECT_EQ(pane.GetChildCount(), 1);
}

// Texts and actions most controls lack read as empty until an element sets them, a later Load
// empties them again, and CopyFrom takes all but the prefix and the text's shortcut, also when
// the source has none of them.
TEST_F(LayoutFixture, SeldomSetTextsLoadReloadAndCopy)
{
    m_Manager.SetText("s:T", "Text", "T");
    m_Manager.SetText("s:S", "Suffix", "X");
    CQDXmlDocument full;
    CQDXmlElement* pFull = DUIParseDocument(
        full, "<UICtrl text='s:T' prefix='p' suffix='s:S' image='i.png' systemImage='Error'>"
              "<UIActionInfo><UIAction event='Changed' name='Act'/></UIActionInfo></UICtrl>");
    CQDXmlDocument bare;
    CQDXmlElement* pBare = DUIParseDocument(bare, "<UICtrl caption='c'/>");
    // Gives the ten texts in a fixed order that the expected lists below follow. The action name
    // comes last, which the final check relies on.
    const auto texts = [](const CDUINode& node) {
        return std::vector<std::string>{node.GetText().GetBuffer(),         node.GetTextResolved().GetBuffer(),
                                        node.GetTextShortcut().GetBuffer(), node.GetPrefix().GetBuffer(),
                                        node.GetPrefixResolved().GetBuffer(), node.GetSuffix().GetBuffer(),
                                        node.GetSuffixResolved().GetBuffer(), node.GetImage().GetBuffer(),
                                        node.GetSystemImage().GetBuffer(), node.GetActionName("Changed").GetBuffer()};
    };
    const std::vector<std::string> none(10, "");
    CDUINode node;
    node.Load(&m_Manager, nullptr, pFull);
    // No text is registered for the prefix "p", so it resolves to itself, while "s:T" and "s:S"
    // are replaced by their registered texts.
    EXPECT_EQ(texts(node), (std::vector<std::string>{"s:T", "Text", "T", "p", "p", "s:S", "Suffix", "i.png", "Error",
                                                     "Act"}));
    CDUINode copy;
    copy.CopyFrom(node);
    EXPECT_EQ(texts(copy),
              (std::vector<std::string>{"s:T", "Text", "", "", "", "s:S", "Suffix", "i.png", "Error", "Act"}));
    CDUINode plain;
    plain.Load(&m_Manager, nullptr, pBare);
    EXPECT_EQ(texts(plain), none);
    EXPECT_EQ(plain.GetCaption(), "c");
    // The copy still holds texts from the full node, so this shows that copying from a node
    // without them clears them.
    copy.CopyFrom(plain);
    EXPECT_EQ(texts(copy), none);
    node.Load(&m_Manager, nullptr, pBare);
    std::vector<std::string> reloaded = texts(node);
    EXPECT_EQ(reloaded.back(), "Act"); // actions are added to, not replaced
    // The action has been checked by itself above. Blanking it lets the other nine texts be
    // compared with the empty list in one go.
    reloaded.back() = "";
    EXPECT_EQ(reloaded, none);
}

TEST_F(LayoutFixture, TableLoadReloadAndCopy)
{
    // Declared before the nodes, so it is destroyed after them and their table pointers stay valid
    // for as long as they exist.
    CDUITable table;
    CDUITable* pTable = &table;
    m_Manager.m_fnGetTable = [pTable](const char* szName, IDUIReferenceEventIF*) {
        return std::string(szName) == "T" ? pTable : nullptr;
    };
    CQDXmlDocument listed;
    CQDXmlElement* pListed = DUIParseDocument(listed, "<UICtrl type='ListView' table='T'/>");
    CQDXmlDocument unknown;
    CQDXmlElement* pUnknown = DUIParseDocument(unknown, "<UICtrl type='ListView' table='Gone' suffix='s'/>");
    CQDXmlDocument bare;
    CQDXmlElement* pBare = DUIParseDocument(bare, "<UICtrl caption='c'/>");
    CDUINode node;
    node.Load(&m_Manager, nullptr, pListed);
    EXPECT_EQ(node.GetTable(), pTable);
    // An element without a table keeps the one loaded before.
    node.Load(&m_Manager, nullptr, pBare);
    EXPECT_EQ(node.GetTable(), pTable);
    CDUINode copy;
    copy.CopyFrom(node);
    EXPECT_EQ(copy.GetTable(), pTable);
    CDUINode plain;
    plain.Load(&m_Manager, nullptr, pBare);
    EXPECT_EQ(plain.GetTable(), nullptr);
    // CopyFrom also takes over the absence of a table, whereas loading an element without one
    // leaves the old table in place.
    copy.CopyFrom(plain);
    EXPECT_EQ(copy.GetTable(), nullptr);
    // A name no table has gives none, and the seldom-set texts beside it still load.
    node.Load(&m_Manager, nullptr, pUnknown);
    EXPECT_EQ(node.GetTable(), nullptr);
    EXPECT_EQ(node.GetSuffix(), "s");
}

// Nodes made by CreateObject and kept out of the collection outlive it: they stay counted and
// usable, and each deletion lowers the count.
TEST(DUINodeTest, NodesKeptOutOfTheirCollectionAreCountedUntilDeleted)
{
    const int nLiveBefore = CDUINode::GetLiveCount();
    CDUINode* pFirst = nullptr;
    CDUINode* pSecond = nullptr;
    {
        // The scope ends the collection while two of the three nodes made through it are still in
        // use.
        CDUINodeCollection nodes;
        // CreateObject hands out a node without listing it, so the caller has to delete it. AddNew
        // lists its node, which goes away with the collection.
        pFirst = nodes.CreateObject("First");
        nodes.AddNew("Listed");
        pSecond = nodes.CreateObject("Second");
        EXPECT_EQ(CDUINode::GetLiveCount(), nLiveBefore + 3);
    }
    EXPECT_EQ(CDUINode::GetLiveCount(), nLiveBefore + 2);
    EXPECT_EQ(pFirst->GetName(), "First");
    // The node still works without its collection and owns this child, so deleting it lowers the
    // count by two, from three above the start to one.
    pFirst->AddChild("Child");
    EXPECT_EQ(CDUINode::GetLiveCount(), nLiveBefore + 3);
    delete pFirst;
    EXPECT_EQ(CDUINode::GetLiveCount(), nLiveBefore + 1);
    EXPECT_EQ(pSecond->GetName(), "Second");
    delete pSecond;
    EXPECT_EQ(CDUINode::GetLiveCount(), nLiveBefore);
}

TEST(DUINodeTest, CopyFromCopiesTheSubtreeButNotTheControl)
{
    auto pLog = std::make_shared<std::vector<std::string>>();
    CDUINode source;
    source.SetName("Src");
    source.SetKind(DUI_NODE_KIND_CTRLGROUP);
    CDUINode* pChild = source.AddChild("Child");
    pChild->AddChild("Grand");
    // Made on the heap because a control deletes itself in Destroy. The call to DestroyControls
    // below is what ends it.
    CTestControl* pControl = new CTestControl("Src", false, pLog);
    source.SetControl(pControl);
    CDUINode copy;
    copy.CopyFrom(source);
    EXPECT_EQ(copy.GetName(), "Src");
    // A control belongs to one node. If the copy pointed to it as well, it would be destroyed
    // twice.
    EXPECT_EQ(copy.GetControl(), nullptr);
    ASSERT_NE(copy.FindChild("Child"), nullptr);
    // The child is a new node whose parent is the copy, so neither tree depends on the other's
    // lifetime.
    EXPECT_NE(copy.FindChild("Child"), pChild);
    EXPECT_EQ(copy.FindChild("Child")->GetParent(), &copy);
    EXPECT_NE(copy.FindChild("Child")->FindChild("Grand"), nullptr);
    source.DestroyControls();
    EXPECT_EQ(*pLog, std::vector<std::string>{"Src.Destroy"});
    // Destroying the source's controls leaves the copied subtree as it was.
    EXPECT_EQ(copy.GetChildCount(), 1);
    // A node that has never had children must still give a usable iterator, which is at its end
    // from the start.
    EXPECT_TRUE(CDUINode().GetChildIterator().IsEnd());
}
} // namespace
