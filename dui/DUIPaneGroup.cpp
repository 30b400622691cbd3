// dui - dialog definitions and data model
// DUIPaneGroup: loading groups, panes and dialogs, generating and terminating a group.
#include "DUIPaneGroup.h"

#include <atomic>
#include <new>

#include "DUIEventThread.h"
#include "DUIManager.h"
#include "QDException.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"
#include "TQDXmlNodeIterator.h"

namespace
{
constexpr const char* kModule = "QDDUIFW";
constexpr const char* kFile = "DUIPaneGroup";

std::atomic<int> g_nLiveGroups{0};

// A false condition leaves the element out; an empty one lets it in.
bool ConditionHolds(CDUIManager* pManager, const CQDString& strCondition)
{
    // An empty condition stops at the length test, so no action is executed for it.
    return strCondition.GetLength() == 0 || pManager->ExecuteUIAction(strCondition.GetBuffer());
}
} // namespace

CDUIPaneGroup::CDUIPaneGroup(const char* szName)
{
    ++g_nLiveGroups;
    SetName(szName);
}

// The event thread is not released here and deleting a pane does not destroy its control, so
// Terminate has to come before the deletion of a generated group.
CDUIPaneGroup::~CDUIPaneGroup()
{
    RemoveAll();
    delete m_pPaneGroupCollection;
    --g_nLiveGroups;
}

CDUIPaneGroup& CDUIPaneGroup::operator=(const CDUIPaneGroup& /*other*/)
{
    QD_THROW(EQDUnsupportedException, kModule, kFile);
}

int CDUIPaneGroup::GetLiveCount() { return g_nLiveGroups.load(); }

void CDUIPaneGroup::Load(CDUIManager* pManager, CQDXmlElement* pElement)
{
    if (pElement == nullptr)
        return;
    m_pUIInfo = pElement;
    // The element is remembered even when the condition fails, but the group is then neither
    // registered nor filled.
    if (!ConditionHolds(pManager, pElement->GetAttribute("condition")))
        return;
    // A group without a name stays out of the manager's map. Registration comes before the
    // children are loaded, so the group is already known to the manager while they load.
    if (m_strName.GetLength() != 0)
        pManager->AddPaneGroup(this);
    m_strCaption = pManager->GetText(pElement->GetAttribute("caption").GetBuffer(), nullptr, nullptr);
    for (CQDXmlNodeIterator it = pElement->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
    {
        IQDXmlNode* pNode = it.Get();
        // Text and comment nodes are passed over; this test is also what makes the cast below
        // valid.
        if (pNode->GetNodeType() != QD_XML_ELEMENT_NODE)
            continue;
        CQDXmlElement* pChild = static_cast<CQDXmlElement*>(pNode);
        const CQDString strTag = pChild->GetNodeName();
        const CQDString strName = pChild->GetAttribute("name");
        const CQDString strCondition = pChild->GetAttribute("condition");
        if (strTag == "PaneGroup")
        {
            // The nested group's own Load tests the same condition again, so its action is
            // executed twice for a group that gets in. Were the second answer false, the group
            // would stay empty but still become an item.
            if (!ConditionHolds(pManager, strCondition))
                continue;
            CDUIPaneGroup* pGroup = AddPaneGroup(strName.GetBuffer());
            pGroup->Load(pManager, pChild);
            m_ItemList.push_back({DUI_PANEGROUP_ITEM_GROUP, pGroup, nullptr});
        }
        else if (strTag == "Pane")
        {
            if (!ConditionHolds(pManager, strCondition))
                continue;
            CDUIPane* pPane = AddPane(pManager, strName.GetBuffer(), pChild, false);
            // A name that occurs twice gives two items with the same pane, while the pane list,
            // which owns it, holds it once.
            m_ItemList.push_back({DUI_PANEGROUP_ITEM_PANE, nullptr, pPane});
        }
        else if (strTag == "Dialog")
            AddPane(pManager, strName.GetBuffer(), pChild, true);
    }
}

CDUIPane* CDUIPaneGroup::AddPane(CDUIManager* pManager, const char* szName, CQDXmlElement* pElement, bool bDialog)
{
    // The manager is asked, not this group, so the pane found may have been created by another
    // group. It then stays in that group's list, which generates and deletes it; here it is only
    // loaded further.
    CDUIPane* pPane = bDialog ? pManager->GetDialog(szName) : pManager->GetPane(szName);
    if (pPane == nullptr)
    {
        pPane = new (std::nothrow) CDUIPane();
        if (pPane == nullptr)
            throw new EQDMemoryAllocException(kModule, kFile, 178);
        // The manager is handed only the pane, so the name has to be set before the pane is
        // registered.
        pPane->SetName(szName);
        if (bDialog)
        {
            pPane->SetKind(DUI_NODE_KIND_DIALOG);
            // Listed before it is registered, so the group already owns the dialog and RemoveAll
            // deletes it even if the manager throws.
            m_DialogList.push_back(pPane);
            pManager->AddDialog(pPane);
        }
        else
        {
            pPane->SetKind(DUI_NODE_KIND_PANE);
            m_PaneList.push_back(pPane);
            pManager->AddPane(pPane);
        }
    }
    // A pane that already existed is loaded again too, and its size is overwritten: a second
    // element without "width" sets the width back to 0.
    pPane->Load(pManager, pPane, pElement);
    return pPane;
}

CDUIPaneGroup* CDUIPaneGroup::FindPaneGroup(const char* szName) const
{
    return m_pPaneGroupCollection == nullptr ? nullptr : m_pPaneGroupCollection->Find(szName);
}

CDUIPaneGroup* CDUIPaneGroup::AddPaneGroup(const char* szName)
{
    // The collection is made with the first nested group; until then the pointer is null, which
    // the other methods test for.
    if (m_pPaneGroupCollection == nullptr)
    {
        m_pPaneGroupCollection = new (std::nothrow) CDUIPaneGroupCollection();
        if (m_pPaneGroupCollection == nullptr)
            throw new EQDMemoryAllocException(kModule, kFile, 356);
    }
    // An empty name is not looked up, so each unnamed element gets a group of its own instead of
    // sharing one.
    CDUIPaneGroup* pGroup =
        szName != nullptr && *szName != '\0' ? m_pPaneGroupCollection->Find(szName) : nullptr;
    if (pGroup == nullptr)
    {
        pGroup = m_pPaneGroupCollection->AddNew(szName);
        if (pGroup != nullptr)
            pGroup->m_pParent = this;
    }
    return pGroup;
}

void CDUIPaneGroup::RemovePaneGroup(const char* szName)
{
    if (m_pPaneGroupCollection != nullptr)
        m_pPaneGroupCollection->Remove(szName);
}

int CDUIPaneGroup::GetPaneGroupCount() const
{
    return m_pPaneGroupCollection == nullptr ? 0 : m_pPaneGroupCollection->GetCount();
}

CDUIPaneGroupIterator CDUIPaneGroup::GetPaneGroupIterator()
{
    // Without a collection the caller gets a default iterator, which the loops in GenerateChildren
    // and TerminateWalk use without a test of their own.
    return m_pPaneGroupCollection == nullptr ? CDUIPaneGroupIterator() : m_pPaneGroupCollection->Begin();
}

CDUIPaneGroupConstIterator CDUIPaneGroup::GetPaneGroupConstIterator() const
{
    return m_pPaneGroupCollection == nullptr ? CDUIPaneGroupConstIterator() : m_pPaneGroupCollection->BeginConst();
}

void CDUIPaneGroup::Generate(CDUIManager* pManager, IDUILayoutIF* pLayoutParent, CDUIEventThread* pThread)
{
    QD_WRAP_BEGIN
    CDUIEventThread::TerminateAndRelease(m_pDUIEventThread);
    const bool bOwnThread = pThread == nullptr;
    if (bOwnThread)
    {
        pThread = new (std::nothrow) CDUIEventThread();
        if (pThread == nullptr)
            throw new EQDMemoryAllocException(kModule, kFile, __LINE__);
    }
    // The group holds a reference of its own on a thread passed in as well, so every group and
    // pane can let go of the shared thread separately.
    SetEventThread(pThread->AddRef());
    // A thread passed in is started by the caller that supplied it, so this branch only generates.
    if (!bOwnThread)
    {
        GenerateChildren(pManager, pLayoutParent);
        return;
    }
    // The body of a thread of the group's own would only wait for the group's wake hold, so the
    // thread starts once the panes are generated, already woken by their "Initialize" events
    // (also when a pane failed, so that what was generated runs its events as it would have).
    try
    {
        GenerateChildren(pManager, pLayoutParent);
    }
    catch (...)
    {
        // A failure of Start is kept in here so that the exception that leaves is the one from
        // generating. The group keeps its thread in this case, until Terminate or the next
        // Generate.
        QD_SILENT_BEGIN
            pThread->Start(pManager);
        QD_SILENT_END
        throw;
    }
    try
    {
        pThread->Start(pManager);
    }
    catch (...)
    {
        // Only the group's reference is dropped; panes already generated keep their controls and
        // their own references until Terminate.
        CDUIEventThread::TerminateAndRelease(m_pDUIEventThread);
        throw;
    }
    QD_WRAP_END(kModule, kFile)
}

void CDUIPaneGroup::GenerateChildren(CDUIManager* pManager, IDUILayoutIF* pLayoutParent)
{
    // The hold ends when this method returns or throws, so it is gone before Generate calls Start.
    // Nested groups come through here with the same thread, so holds on one thread overlap.
    const CDUIEventThread::CWakeHold hold(m_pDUIEventThread);
    // The group's own panes come before its nested groups, whatever the document order: a
    // "PaneGroup" followed by a "Pane" generates the pane first. Dialogs are not generated here.
    for (CDUIPane* pPane : m_PaneList)
        pPane->Generate(pManager, pLayoutParent, m_pDUIEventThread);
    for (CDUIPaneGroupIterator it = GetPaneGroupIterator(); !it.IsEnd(); it.Next())
        it.Get()->Generate(pManager, pLayoutParent, m_pDUIEventThread);
}

void CDUIPaneGroup::Terminate() { TerminateWalk(false); }

void CDUIPaneGroup::TerminateAndDeleteNodes() { TerminateWalk(true); }

void CDUIPaneGroup::TerminateWalk(bool bDeleteNodes)
{
    // An idle body is only asked to end: it ends while the controls go, and is waited for after.
    CDUIEventThread* pThread = m_pDUIEventThread;
    // Cleared before the walk, so GetEventThread returns null while the controls are destroyed and
    // a second Terminate finds no thread to stop.
    m_pDUIEventThread = nullptr;
    if (pThread != nullptr && !pThread->StopUnlessBusy())
        CDUIEventThread::TerminateAndRelease(pThread);
    // Declared ahead of the loops so that it is destroyed after them, also when destroying a
    // control throws.
    const CDUIEventThread::CEndAwait endAwait(pThread);
    // Nested groups go before the group's own panes, the reverse of GenerateChildren.
    for (CDUIPaneGroupIterator it = GetPaneGroupIterator(); !it.IsEnd(); it.Next())
    {
        if (bDeleteNodes)
            it.Get()->TerminateAndDeleteNodes();
        else
            it.Get()->Terminate();
    }
    // Dialogs are walked as well although GenerateChildren leaves them out, so one that was
    // generated separately loses its controls along with the group.
    for (const std::list<CDUIPane*>* pList : {&m_PaneList, &m_DialogList})
    {
        for (CDUIPane* pPane : *pList)
        {
            if (bDeleteNodes)
                pPane->DestroyControlsAndNodes();
            else
                pPane->DestroyControls();
        }
    }
}

void CDUIPaneGroup::RemoveAll()
{
    // The items point to panes and groups deleted below, so they go first. The emptied collection
    // object stays, and a later Load can fill the group again.
    m_ItemList.clear();
    for (CDUIPane* pPane : m_PaneList)
        delete pPane;
    m_PaneList.clear();
    for (CDUIPane* pPane : m_DialogList)
        delete pPane;
    m_DialogList.clear();
    if (m_pPaneGroupCollection != nullptr)
        m_pPaneGroupCollection->RemoveAll();
}

// RemoveAll is called here because, once the base destructor runs, virtual calls no longer reach
// this class's DeleteObject.
CDUIPaneGroupCollection::~CDUIPaneGroupCollection() { RemoveAll(); }

CDUIPaneGroup* CDUIPaneGroupCollection::CreateObject(const char* szName)
{
    // Gives null instead of throwing when there is no memory for the object; AddPaneGroup tests
    // what AddNew returns before it sets the parent.
    return new (std::nothrow) CDUIPaneGroup(szName);
}

void CDUIPaneGroupCollection::DeleteObject(CDUIPaneGroup* pGroup) { delete pGroup; }
