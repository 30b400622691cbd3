// dui tests - support
// TestDUIManager: the dialog manager stand-in of the model tests.
#include "TestDUIManager.h"

#include "DUIIOData.h"
#include "DUIIODataCollection.h"

// Answers the manager's virtual operations from registered texts and from hooks that the test
// sets. UseIODatas fills the two item hooks from a collection, while the table and data type hooks
// are set by the test directly. Texts and the record of actions are guarded by one mutex; the
// hooks are not, so they should be in place before other threads call in.
CTestDUIManager::~CTestDUIManager() = default;

void CTestDUIManager::SetText(const std::string& strReference, const std::string& strText,
                              const std::string& strShortcut)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Texts[strReference] = {strText, strShortcut};
}

void CTestDUIManager::UseIODatas(CDUIIODataCollection* pIODatas)
{
    m_pIODatas = pIODatas;
    // The hook keeps the bare pointer, so the collection must outlive its use here. Setting it
    // replaces an earlier m_fnGetIOData. An empty or null name gives null without a search.
    m_fnGetIOData = [pIODatas](const char* szName, IDUIReferenceEventIF* pListener) -> CDUIIOData* {
        CDUIIOData* pIOData = (szName == nullptr || *szName == '\0') ? nullptr : pIODatas->Find(szName);
        if (pIOData != nullptr && pListener != nullptr)
            pIOData->AddReference(pListener);
        return pIOData;
    };
    m_fnAddArrayIOData = [pIODatas](CDUIIOData* pTemplate, int nIndex, IDUIReferenceEventIF* pListener) {
        // The cast gives both returns the same type, which the deduced return type of the lambda
        // needs.
        if (pTemplate == nullptr)
            return static_cast<CDUIIOData*>(nullptr);
        CDUIIOData clone;
        pTemplate->CloneTo(&clone, nIndex);
        // The clone's name is known just after CloneTo, so the new entry is made under that name
        // and then filled from the clone.
        CDUIIOData* pItem = pIODatas->AddNew(clone.GetName().GetBuffer());
        *pItem = clone;
        // The listener goes on the stored item, not on the local clone, which ends with this call.
        if (pListener != nullptr)
            pItem->AddReference(pListener);
        return pItem;
    };
}

std::vector<CTestDUIManager::ActionCall> CTestDUIManager::GetActionCalls()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_ActionCalls;
}

void CTestDUIManager::ClearActionCalls()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_ActionCalls.clear();
}

CQDString CTestDUIManager::GetText(const char* szText, CQDString* pShortcut, CDUIDataType*)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const std::string strReference = szText == nullptr ? "" : szText;
    auto it = m_Texts.find(strReference);
    // An unknown reference comes back as its own text and leaves pShortcut untouched. After
    // SetText("T_OK", "OK", "O"), "T_OK" gives "OK" with shortcut "O".
    if (it == m_Texts.end())
        return CQDString(strReference.c_str());
    if (pShortcut != nullptr)
        *pShortcut = it->second.second.c_str();
    return CQDString(it->second.first.c_str());
}

CQDString CTestDUIManager::ExecuteIODataAction(CDUIIOData* pIOData, const char* szEvent)
{
    {
        // The inner block frees the lock before the hook runs. The mutex is not recursive, so a
        // hook that calls GetText or GetActionCalls would otherwise deadlock.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_ActionCalls.push_back({"IOData", pIOData, szEvent == nullptr ? "" : szEvent});
    }
    return m_fnIODataAction ? m_fnIODataAction(pIOData, szEvent) : CQDString();
}

bool CTestDUIManager::ExecuteActionWithValue(CDUIDataType* pDataType, const char* szScript, CQDVariant* pValue)
{
    {
        // Recorded before the hook is called and under a lock that ends first, as in
        // ExecuteIODataAction; a hook can thus already see its own call in the record.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_ActionCalls.push_back({"WithValue", pDataType, szScript == nullptr ? "" : szScript});
    }
    return m_fnActionWithValue ? m_fnActionWithValue(pDataType, szScript, pValue) : true;
}

CDUIIOData* CTestDUIManager::GetIOData(const char* szName, IDUIReferenceEventIF* pListener)
{
    return m_fnGetIOData ? m_fnGetIOData(szName, pListener) : nullptr;
}

CDUIIOData* CTestDUIManager::AddArrayIOData(CDUIIOData* pTemplate, int nIndex, IDUIReferenceEventIF* pListener)
{
    return m_fnAddArrayIOData ? m_fnAddArrayIOData(pTemplate, nIndex, pListener) : nullptr;
}

CDUIDataType* CTestDUIManager::GetDataType(const char* szName, IDUIReferenceEventIF* pListener)
{
    return m_fnGetDataType ? m_fnGetDataType(szName, pListener) : nullptr;
}

CDUITable* CTestDUIManager::GetTable(const char* szName, IDUIReferenceEventIF* pListener)
{
    return m_fnGetTable ? m_fnGetTable(szName, pListener) : nullptr;
}
