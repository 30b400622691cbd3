// cmapi - module engine
// QDMargeConditionList: CQDMargeConditionList.
#include "QDMargeConditionList.h"

#include "QDException.h"
#include "QDProperty.h"
#include "QDTarget.h"

namespace
{
// Null covers both a target without a root and a path that is not there; the callers treat the two
// alike as no match.
CQDProperty* Lookup(CQDTarget* target, const CQDString& path)
{
    CQDProperty* root = target->FindRootProperty();
    return root != nullptr ? root->FindProperty(path.GetBuffer(), false) : nullptr;
}
}  // namespace

CQDMargeConditionList::CQDMargeConditionList() = default;

// Emptied here because the DeleteObject override is still in effect; in the base class's
// destructor it no longer would be.
CQDMargeConditionList::~CQDMargeConditionList() { RemoveAll(); }

// Pairs with the plain delete in DeleteObject; change the two together.
CQDMargeCondition* CQDMargeConditionList::CreateObject()
{
    return QD_NEW("QDCMApi", "QDMargeConditionList", CQDMargeCondition);
}

void CQDMargeConditionList::DeleteObject(CQDMargeCondition* pCondition) { delete pCondition; }

CQDMargeConditionList& CQDMargeConditionList::operator=(const CQDMargeConditionList& other)
{
    Assign(other);
    return *this;
}

// The pointers refer to the target's own properties, so they are good only while its tree stays
// unchanged. After false, values may still hold those found before the failing path.
bool CQDMargeConditionList::CollectValues(CQDTarget* pTarget, std::vector<CQDProperty*>& values)
{
    values.clear();
    if (pTarget == nullptr)
        return false;
    for (auto it = Begin(); !it.IsEnd(); it.Next())
    {
        CQDProperty* value = Lookup(pTarget, it.Get()->GetPath());
        if (value == nullptr || value->IsEmpty())
            return false;
        values.push_back(value);
    }
    return true;
}

bool CQDMargeConditionList::MatchesValues(const std::vector<CQDProperty*>& values, CQDTarget* pDestination)
{
    if (pDestination == nullptr)
        return false;
    size_t index = 0;
    for (auto it = Begin(); !it.IsEnd(); it.Next(), ++index)
    {
        CQDProperty* theirs = Lookup(pDestination, it.Get()->GetPath());
        // The index test must come first: if values is shorter than the condition list, the result
        // is false instead of a read past its end.
        if (index >= values.size() || theirs == nullptr || theirs->IsEmpty() || !values[index]->IsEqual(*theirs))
            return false;
    }
    return true;
}

// The two halves are separate methods so that a source's values can be collected once and tested
// against several destinations.
bool CQDMargeConditionList::IsMatch(CQDTarget* pSource, CQDTarget* pDestination)
{
    std::vector<CQDProperty*> values;
    return CollectValues(pSource, values) && MatchesValues(values, pDestination);
}

bool CQDMargeConditionList::MergeIfMatch(CQDTarget* pSource, CQDTarget* pDestination)
{
    QD_WRAP_BEGIN
        if (!IsMatch(pSource, pDestination))
            return false;
        // Reached only when every condition holds, so a mismatch leaves the destination as it was.
        pDestination->MergeProperties(pSource);
        return true;
    QD_WRAP_END("QDCMApi", "QDMargeConditionList")
}
