// cmapi - module engine
// QDCallbackInfoList: CQDCallbackInfoList.
#include "QDCallbackInfoList.h"

#include "QDException.h"

// Queues callback records in order of arrival and owns them while they are linked: PushBack hands
// a record in, PopFront hands the oldest back out, and RemoveMatching deletes those whose
// instance, target or parameter is going away.
CQDCallbackInfoList::CQDCallbackInfoList() = default;

// Emptied here because virtual calls made from the base destructor would no longer reach this
// class's DeleteObject.
CQDCallbackInfoList::~CQDCallbackInfoList() { RemoveAll(); }

CQDCallbackInfo* CQDCallbackInfoList::CreateObject() { return QD_NEW("QDCMApi", "QDCallbackInfoList", CQDCallbackInfo); }

void CQDCallbackInfoList::DeleteObject(CQDCallbackInfo* pRecord) { delete pRecord; }

// One matching key is enough. A null key is skipped, so records that merely lack a target are not
// matched by a null target.
void CQDCallbackInfoList::RemoveMatching(CQDModuleInstance* pInstance, CQDTarget* pTarget, void* pParam)
{
    if (pInstance == nullptr && pTarget == nullptr && pParam == nullptr)
        return;
    for (auto it = m_List.begin(); it != m_List.end();)
    {
        CQDCallbackInfo* record = *it;
        if ((pInstance != nullptr && record->GetModuleInstance() == pInstance) ||
            (pTarget != nullptr && record->GetTarget() == pTarget) ||
            (pParam != nullptr && record->GetParameter() == pParam))
        {
            // Unlinked before deletion; erase returns the successor, which keeps the loop valid.
            it = m_List.erase(it);
            DeleteObject(record);
        }
        else
        {
            ++it;
        }
    }
}

void CQDCallbackInfoList::PushBack(CQDCallbackInfo* pRecord) { m_List.push_back(pRecord); }

CQDCallbackInfo* CQDCallbackInfoList::PopFront()
{
    if (m_List.empty())
        return nullptr;
    CQDCallbackInfo* record = m_List.front();
    m_List.pop_front();
    return record;
}

CQDCallbackInfoList& CQDCallbackInfoList::operator=(const CQDCallbackInfoList& other)
{
    Assign(other);
    return *this;
}
