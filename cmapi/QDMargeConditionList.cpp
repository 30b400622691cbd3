// cmapi - module engine
// QDMargeConditionList: CQDMargeConditionList.
#include "QDMargeConditionList.h"

#include "QDException.h"
#include "QDProperty.h"
#include "QDTarget.h"

namespace
{
CQDProperty* Lookup(CQDTarget* target, const CQDString& path)
{
    CQDProperty* root = target->FindRootProperty();
    return root != nullptr ? root->FindProperty(path.GetBuffer(), false) : nullptr;
}
}  // namespace

CQDMargeConditionList::CQDMargeConditionList() = default;

CQDMargeConditionList::~CQDMargeConditionList() { RemoveAll(); }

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

bool CQDMargeConditionList::IsMatch(CQDTarget* pSource, CQDTarget* pDestination)
{
    if (pSource == nullptr || pDestination == nullptr)
        return false;
    for (auto it = Begin(); !it.IsEnd(); it.Next())
    {
        const CQDString& path = it.Get()->GetPath();
        CQDProperty* mine = Lookup(pSource, path);
        CQDProperty* theirs = Lookup(pDestination, path);
        if (mine == nullptr || theirs == nullptr || mine->IsEmpty() || theirs->IsEmpty() || !mine->IsEqual(*theirs))
            return false;
    }
    return true;
}

bool CQDMargeConditionList::MergeIfMatch(CQDTarget* pSource, CQDTarget* pDestination)
{
    QD_WRAP_BEGIN
        if (!IsMatch(pSource, pDestination))
            return false;
        pDestination->MergeProperties(pSource);
        return true;
    QD_WRAP_END("QDCMApi", "QDMargeConditionList")
}
