// cmapi - module engine
// QDTargetList: CQDTargetList, the targets one search has found, and its iterators.
#pragma once

#include <deque>
#include <list>
#include <unordered_map>

#include "QDApiObject.h"
#include "QDLockableObject.h"
#include "TQDObjectListIterator.h"

class CQDTarget;

class CQDTargetIterator : public TQDObjectListIterator<CQDTarget>
{
public:
    using TQDObjectListIterator::TQDObjectListIterator;
};

class CQDTargetConstIterator : public TQDObjectListConstIterator<CQDTarget>
{
public:
    using TQDObjectListConstIterator::TQDObjectListConstIterator;
};

// CQDTargetList: targets in the order they were added; not owned, but destroyed on request.
// Every operation but the iterators takes the list's lock; targets are destroyed only after it
// is released (destroying a target takes the controller lock, which comes first). An index
// from each target to its entries keeps Remove constant-time however long a search's list is.
class CQDTargetList : public CQDApiObject, public CQDLockableObject
{
public:
    explicit CQDTargetList(CQDCMApi* pApi = nullptr);
    CQDTargetList(const CQDTargetList&) = delete;
    CQDTargetList& operator=(const CQDTargetList&) = delete;
    // Frees the entries only.
    ~CQDTargetList() override;

    // Appends the target (null: nothing) and points it at this list.
    virtual CQDTarget* Add(CQDTarget* pTarget);
    // Takes every target out, then destroys each.
    virtual void RemoveAll();
    // Takes the target's first entry out; destroys it when asked and it was listed.
    virtual void Remove(CQDTarget* pTarget, bool destroy);
    // The listed target that matches the reply by the merge conditions, merged; else a new
    // target (from the controller's factory) holding a copy of the reply, appended. merged tells
    // which. The reply itself is never listed.
    virtual CQDTarget* MergeTarget(CQDTarget* pTarget, bool* pMerged);
    virtual int GetCount();
    virtual CQDTargetIterator Begin();
    virtual CQDTargetConstIterator BeginConst() const;
    // Has the controller delete the list (its targets destroyed first).
    virtual void Release();
    // Hook: called while the controller deletes the list, after RemoveAll.
    virtual void OnDestroy();

protected:
    // Appends an entry and indexes it; takes the target's first entry out (false: not listed).
    // The caller holds the lock.
    void Append(CQDTarget* pTarget);
    bool Take(CQDTarget* pTarget);

    std::list<CQDTarget*> m_List;
    // Each listed target's entries in m_List, first entry first.
    std::unordered_map<CQDTarget*, std::deque<std::list<CQDTarget*>::iterator>> m_Entries;
};
