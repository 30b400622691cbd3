// cmapi - module engine
// QDMargeConditionList: CQDMargeConditionList, the conditions under which two targets are one device.
#pragma once

#include "QDMargeCondition.h"
#include "TQDObjectList.h"
#include "TQDObjectListIterator.h"

#include <vector>

class CQDProperty;
class CQDTarget;

class CQDMargeConditionIterator : public TQDObjectListIterator<CQDMargeCondition>
{
public:
    using TQDObjectListIterator::TQDObjectListIterator;
};

class CQDMargeConditionConstIterator : public TQDObjectListConstIterator<CQDMargeCondition>
{
public:
    using TQDObjectListConstIterator::TQDObjectListConstIterator;
};

// CQDMargeConditionList: owned conditions in order; no lock (it is filled before searches run).
// The application leaves it empty: merging by MAC address is the search run's.
class CQDMargeConditionList
    : public TQDObjectList<CQDMargeCondition, CQDMargeConditionIterator, CQDMargeConditionConstIterator>
{
public:
    CQDMargeConditionList();
    CQDMargeConditionList(const CQDMargeConditionList&) = delete;
    ~CQDMargeConditionList() override;

    CQDMargeCondition* CreateObject() override;
    void DeleteObject(CQDMargeCondition* pCondition) override;
    virtual CQDMargeConditionList& operator=(const CQDMargeConditionList& other);
    // True, after merging the source's tree into the destination's, when for every condition
    // both trees hold a non-empty value at its path and the two are equal (an empty list merges
    // unconditionally). Values that are empty never match: two devices without a MAC address
    // are not one. The caller holds both targets' locks or owns them.
    virtual bool MergeIfMatch(CQDTarget* pSource, CQDTarget* pDestination);
    // The same test without merging.
    bool IsMatch(CQDTarget* pSource, CQDTarget* pDestination);
    // The target's non-empty values at the conditions' paths, in order; false when one is
    // missing or empty (the target then matches nothing).
    bool CollectValues(CQDTarget* pTarget, std::vector<CQDProperty*>& values);
    // Whether the destination holds equal values (collected from a source) at every path.
    bool MatchesValues(const std::vector<CQDProperty*>& values, CQDTarget* pDestination);
};
