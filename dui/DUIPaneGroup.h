// dui - dialog definitions and data model
// DUIPaneGroup: CDUIPaneGroup, a group of panes and nested groups of a layout, with
// CDUIPaneGroupCollection, DUI_PANEGROUP_ITEM and the iterators over panes and groups.
#pragma once

#include <list>

#include "DUIPane.h"
#include "QDString.h"
#include "TQDObjectCellList.h"
#include "TQDObjectListIterator.h"
#include "TQDStringKeyCollection.h"

class CDUIEventThread;
class CDUIManager;
class CDUIPaneGroup;
class CDUIPaneGroupCollection;
class CQDXmlElement;
class IDUILayoutIF;

// Kinds of a group item.
enum : int
{
    DUI_PANEGROUP_ITEM_GROUP = 0,
    DUI_PANEGROUP_ITEM_PANE = 1
};

// One entry of a group's document order: a nested group or a pane (dialogs are not items).
struct DUI_PANEGROUP_ITEM
{
    int eType;
    CDUIPaneGroup* pPaneGroup;
    CDUIPane* pPane;
};

class CDUIPaneIterator : public TQDObjectListIterator<CDUIPane>
{
public:
    using TQDObjectListIterator::TQDObjectListIterator;
};

class CDUIPaneConstIterator : public TQDObjectListConstIterator<CDUIPane>
{
public:
    using TQDObjectListConstIterator::TQDObjectListConstIterator;
};

class CDUIPaneGroupIterator : public TQDObjectCellIterator<CDUIPaneGroup>
{
public:
    using TQDObjectCellIterator::TQDObjectCellIterator;
};

class CDUIPaneGroupConstIterator : public TQDObjectCellConstIterator<CDUIPaneGroup>
{
public:
    using TQDObjectCellConstIterator::TQDObjectCellConstIterator;
};

// CDUIPaneGroup: owns the panes and dialogs it created and its nested groups; registers them
// in the manager's name maps while loading. Between Generate and Terminate its panes have
// controls and share one event thread.
class CDUIPaneGroup
{
public:
    explicit CDUIPaneGroup(const char* szName = nullptr);
    CDUIPaneGroup(const CDUIPaneGroup&) = delete;
    // A group owns its panes: groups are never copied (EQDUnsupportedException).
    CDUIPaneGroup& operator=(const CDUIPaneGroup& other);
    // RemoveAll, then the nested-group collection.
    virtual ~CDUIPaneGroup();

    // Reads a "PaneGroup" (or a layout root) element; a later Load adds to what is there.
    virtual void Load(CDUIManager* pManager, CQDXmlElement* pElement);
    virtual void Generate(CDUIManager* pManager, IDUILayoutIF* pLayoutParent, CDUIEventThread* pThread);
    // Drops the event threads and destroys the controls of every pane and dialog; the nodes stay.
    virtual void Terminate();
    // As Terminate, in the same order, and the nodes under each pane and dialog go with their
    // controls; the panes and dialogs stay, without children, for RemoveAll.
    void TerminateAndDeleteNodes();
    virtual const CQDString& GetName() const { return m_strName; }
    virtual void SetName(const char* szName) { m_strName = szName == nullptr ? "" : szName; }
    virtual const CQDString& GetCaption() const { return m_strCaption; }
    virtual CQDXmlElement* GetUIInfo() const { return m_pUIInfo; }
    virtual CDUIPaneGroup* FindPaneGroup(const char* szName) const;
    // The nested group of that name, created when there is none; an empty name becomes the count
    // of nested groups.
    virtual CDUIPaneGroup* AddPaneGroup(const char* szName);
    virtual void RemovePaneGroup(const char* szName);
    // Deletes the items, panes, dialogs and nested groups.
    virtual void RemoveAll();
    virtual CDUIPaneGroupIterator GetPaneGroupIterator();
    virtual CDUIPaneGroupConstIterator GetPaneGroupConstIterator() const;
    virtual int GetPaneGroupCount() const;
    virtual CDUIPaneIterator GetPaneIterator() { return CDUIPaneIterator(&m_PaneList, m_PaneList.begin()); }
    virtual CDUIPaneConstIterator GetPaneConstIterator() const
    {
        return CDUIPaneConstIterator(&m_PaneList, m_PaneList.cbegin());
    }
    virtual CDUIPaneIterator GetDialogIterator() { return CDUIPaneIterator(&m_DialogList, m_DialogList.begin()); }
    virtual CDUIPaneConstIterator GetDialogConstIterator() const
    {
        return CDUIPaneConstIterator(&m_DialogList, m_DialogList.cbegin());
    }
    virtual std::list<DUI_PANEGROUP_ITEM>& GetItemList() { return m_ItemList; }
    // The caller has already taken a reference on the thread.
    virtual void SetEventThread(CDUIEventThread* pThread) { m_pDUIEventThread = pThread; }
    virtual CDUIEventThread* GetEventThread() const { return m_pDUIEventThread; }
    // Finds the pane or dialog in the manager's map or creates and registers it, then loads it.
    virtual CDUIPane* AddPane(CDUIManager* pManager, const char* szName, CQDXmlElement* pElement, bool bDialog);

    CDUIPaneGroup* GetParent() const { return m_pParent; }

    static int GetLiveCount();

private:
    // Terminate's walk; with bDeleteNodes the panes' nodes go as their controls do.
    void TerminateWalk(bool bDeleteNodes);
    // The panes and sub-groups generated with the group's thread, its wake-ups held meanwhile.
    void GenerateChildren(CDUIManager* pManager, IDUILayoutIF* pLayoutParent);

    CQDString m_strName;
    CQDString m_strCaption;
    CQDXmlElement* m_pUIInfo = nullptr;
    CDUIPaneGroupCollection* m_pPaneGroupCollection = nullptr;
    CDUIPaneGroup* m_pParent = nullptr;
    std::list<CDUIPane*> m_PaneList;
    std::list<CDUIPane*> m_DialogList;
    std::list<DUI_PANEGROUP_ITEM> m_ItemList;
    CDUIEventThread* m_pDUIEventThread = nullptr;
};

// CDUIPaneGroupCollection: the owning, name-keyed list of nested groups. A group owns panes, so
// a collection is never copied: cloning raises EQDUnsupportedException (the group's assignment).
class CDUIPaneGroupCollection : public TQDStringKeyCollection<CDUIPaneGroup, CDUIPaneGroupIterator,
                                                              CDUIPaneGroupConstIterator, CQDString, const char*>
{
public:
    CDUIPaneGroupCollection() = default;
    ~CDUIPaneGroupCollection() override;

    CDUIPaneGroup* CreateObject(const char* szName) override;
    void DeleteObject(CDUIPaneGroup* pGroup) override;
};
