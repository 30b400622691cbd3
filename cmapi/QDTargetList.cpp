// cmapi - module engine
// QDTargetList: CQDTargetList.
#include "QDTargetList.h"

#include <exception>
#include <vector>

#include "QDException.h"
#include "QDMargeConditionList.h"
#include "QDTargetLock.h"
#include "QDModuleController.h"
#include "QDProperty.h"
#include "QDTarget.h"
#include "QDThreadLock.h"

// Keeps a search's targets in order in m_List, with m_Entries leading from a target to its list
// positions. Append and Take change the two together, under a lock their callers already hold. The
// stored positions stay usable because std::list iterators survive the insertion and removal of
// other entries. Add, Remove and RemoveAll work on given targets, while MergeTarget folds a reply
// into a listed target or appends a copy. Destruction waits until the list's lock is released.
#define QD_TARGETLIST_WRAP_END QD_WRAP_END("QDTargetList", "QDTargetList")
#define QD_TARGETLIST_THROW(Class) QD_THROW(Class, "QDTargetList", "QDTargetList")

CQDTargetList::CQDTargetList(CQDCMApi* pApi) : CQDApiObject(pApi) {}

CQDTargetList::~CQDTargetList() = default;

void CQDTargetList::Append(CQDTarget* pTarget)
{
    m_List.push_back(pTarget);
    try
    {
        m_Entries[pTarget].push_back(std::prev(m_List.end()));
    }
    catch (...)
    {
        // The new entry is withdrawn when indexing fails, so m_List holds nothing that Take could
        // not find.
        m_List.pop_back();
        throw;
    }
}

bool CQDTargetList::Take(CQDTarget* pTarget)
{
    auto entries = m_Entries.find(pTarget);
    if (entries == m_Entries.end())
        return false;
    // After adding A, B, A the index holds two positions for A; taking A erases the first and
    // leaves B, A with one position for A.
    m_List.erase(entries->second.front());
    entries->second.pop_front();
    // A target without entries leaves the index, so finding a key means there is a front position
    // to take.
    if (entries->second.empty())
        m_Entries.erase(entries);
    return true;
}

CQDTarget* CQDTargetList::Add(CQDTarget* pTarget)
{
    QD_WRAP_BEGIN
        if (pTarget == nullptr)
            return nullptr;
        CQDThreadLock lock(&m_ThreadSync);
        if (!lock.Lock())
            QD_TARGETLIST_THROW(EQDLockException);
        pTarget->SetTargetList(this);
        Append(pTarget);
        return pTarget;
    QD_TARGETLIST_WRAP_END
}

void CQDTargetList::RemoveAll()
{
    QD_WRAP_BEGIN
        std::vector<CQDTarget*> taken;
        {
            CQDThreadLock lock(&m_ThreadSync);
            if (!lock.Lock())
                QD_TARGETLIST_THROW(EQDLockException);
            taken.assign(m_List.begin(), m_List.end());
            m_List.clear();
            // Cleared together with m_List, since its iterators point into the nodes just freed.
            m_Entries.clear();
        }
        for (CQDTarget* target : taken)
            target->Destroy(true);
    QD_TARGETLIST_WRAP_END
}

void CQDTargetList::Remove(CQDTarget* pTarget, bool destroy)
{
    QD_WRAP_BEGIN
        bool found = false;
        {
            CQDThreadLock lock(&m_ThreadSync);
            if (!lock.Lock())
                QD_TARGETLIST_THROW(EQDLockException);
            found = Take(pTarget);
        }
        // A target that was not listed is left alone even when destroy is set. The lookup result
        // was fixed under the lock, so of two callers removing a target listed once, only one
        // destroys it.
        if (found && destroy)
            pTarget->Destroy(true);
    QD_TARGETLIST_WRAP_END
}

CQDTarget* CQDTargetList::MergeTarget(CQDTarget* pTarget, bool* pMerged)
{
    QD_WRAP_BEGIN
        if (pTarget == nullptr)
            return nullptr;
        CQDModuleController* controller = GetController();
        if (controller == nullptr)
            QD_TARGETLIST_THROW(EQDNullObjectException);
        CQDMargeConditionList* conditions = controller->GetMargeConditionList();
        CQDTarget* created = nullptr;
        std::exception_ptr failure;
        {
            CQDThreadLock lock(&m_ThreadSync);
            if (!lock.Lock())
                QD_TARGETLIST_THROW(EQDLockException);
            // With no merge conditions nothing can match, and each reply becomes a new entry.
            if (conditions->GetCount() > 0)
            {
                // Held through the whole search, because values points at properties inside the
                // reply's tree.
                CQDTargetLock replyLock(pTarget);
                // The reply's values once; a reply lacking one matches nothing.
                std::vector<CQDProperty*> values;
                if (conditions->CollectValues(pTarget, values))
                {
                    for (CQDTarget* listed : m_List)
                    {
                        // A reply that is itself in the list would otherwise be compared with its
                        // own values.
                        if (listed == pTarget)
                            continue;
                        // The listed target's lock around the test and the merge: its tree is shared.
                        CQDTargetLock listedLock(listed);
                        if (conditions->MatchesValues(values, listed))
                        {
                            listed->MergeProperties(pTarget);
                            if (pMerged != nullptr)
                                *pMerged = true;
                            // The first match in list order wins: with A, B, C listed and a reply
                            // matching B and C, B receives the merge and C stays unchanged.
                            return listed;
                        }
                    }
                }
            }
            created = controller->NewTarget();
            try
            {
                *created = *pTarget;
                created->SetTargetList(this);
                Append(created);
            }
            catch (...)
            {
                // Destroyed below, after the list's lock is released.
                failure = std::current_exception();
                // If the copy itself failed, the target was not listed yet and Take just returns
                // false.
                Take(created);
                created->SetTargetList(nullptr);
            }
        }
        if (failure)
        {
            created->Destroy(true);
            std::rethrow_exception(failure);
        }
        // Written only on success; a null reply or an exception leaves the caller's flag
        // untouched.
        if (pMerged != nullptr)
            *pMerged = false;
        return created;
    QD_TARGETLIST_WRAP_END
}

int CQDTargetList::GetCount()
{
    CQDThreadLock lock(&m_ThreadSync);
    if (!lock.Lock())
        QD_TARGETLIST_THROW(EQDLockException);
    return static_cast<int>(m_List.size());
}

// Walks m_List itself, not a copy, so the entry an iterator stands on must not be taken out
// meanwhile.
CQDTargetIterator CQDTargetList::Begin() { return CQDTargetIterator(&m_List, m_List.begin()); }

CQDTargetConstIterator CQDTargetList::BeginConst() const { return CQDTargetConstIterator(&m_List, m_List.cbegin()); }

void CQDTargetList::Release()
{
    QD_WRAP_BEGIN
        CQDModuleController* controller = GetController();
        if (controller == nullptr)
        {
            // The targets go first and the hook still sees a live object. Nothing may touch the
            // list after the delete, and it must have been allocated with new.
            RemoveAll();
            OnDestroy();
            delete this;
            return;
        }
        controller->DeleteTargetList(this);
    QD_TARGETLIST_WRAP_END
}

void CQDTargetList::OnDestroy() {}
