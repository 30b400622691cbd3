// dui tests - support
// TestDUIManager: CTestDUIManager, a dialog manager whose lookups, texts and actions a test sets.
//
// The model classes reach the manager only through its virtual operations; this subclass answers
// them from what the test registered and records the actions that ran, so the models can be
// tested without an analysed definition set.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "DUIManager.h"

class CTestDUIManager : public CDUIManager
{
public:
    // One action run: the operation ("IOData" or "WithValue"), the item or data type name when
    // known, and the event or script name.
    struct ActionCall
    {
        std::string strKind;
        const void* pObject;
        std::string strName;
    };

    CTestDUIManager() = default;
    ~CTestDUIManager() override;

    // ---- what the test sets ----
    // The text and shortcut GetText gives for a reference; unknown references resolve to themselves.
    void SetText(const std::string& strReference, const std::string& strText, const std::string& strShortcut = "");
    // Lookups: the hooks answer GetIOData, AddArrayIOData, GetDataType and GetTable (null when unset).
    std::function<CDUIIOData*(const char*, IDUIReferenceEventIF*)> m_fnGetIOData;
    std::function<CDUIIOData*(CDUIIOData*, int, IDUIReferenceEventIF*)> m_fnAddArrayIOData;
    std::function<CDUIDataType*(const char*, IDUIReferenceEventIF*)> m_fnGetDataType;
    std::function<CDUITable*(const char*, IDUIReferenceEventIF*)> m_fnGetTable;
    // Actions: the text an item's event returns (unset: empty) and the verdict of a check script
    // (unset: true, as when no script of that name exists).
    std::function<CQDString(CDUIIOData*, const char*)> m_fnIODataAction;
    std::function<bool(CDUIDataType*, const char*, CQDVariant*)> m_fnActionWithValue;
    // Answers GetIODatas, GetIOData and AddArrayIOData from the collection, as the manager does
    // from its own: lookups register the listener, array items are clones added under their name.
    void UseIODatas(CDUIIODataCollection* pIODatas);
    std::vector<ActionCall> GetActionCalls();
    void ClearActionCalls();

    // ---- CDUIManager ----
    CQDString GetText(const char* szText, CQDString* pShortcut, CDUIDataType* pDataType) override;
    CQDString ExecuteIODataAction(CDUIIOData* pIOData, const char* szEvent) override;
    bool ExecuteActionWithValue(CDUIDataType* pDataType, const char* szScript, CQDVariant* pValue) override;
    CDUIIOData* GetIOData(const char* szName, IDUIReferenceEventIF* pListener) override;
    CDUIIOData* AddArrayIOData(CDUIIOData* pTemplate, int nIndex, IDUIReferenceEventIF* pListener) override;
    CDUIDataType* GetDataType(const char* szName, IDUIReferenceEventIF* pListener) override;
    CDUITable* GetTable(const char* szName, IDUIReferenceEventIF* pListener) override;
    CDUIIODataCollection* GetIODatas() override { return m_pIODatas; }

private:
    CDUIIODataCollection* m_pIODatas = nullptr;
    std::mutex m_Mutex;
    std::map<std::string, std::pair<std::string, std::string>> m_Texts;
    std::vector<ActionCall> m_ActionCalls;
};
