// dui - dialog framework
// DUIScriptExtend: CDUIScriptExtend, the provider through which the scripts of a definition set
// reach the dialog engine, and DUI_SCRIPT_DATA_TARGET, the named model object a call acts on.
#pragma once

#include <cstdint>
#include <map>

#include "DUIScriptFunctionTable.h"
#include "DUIScriptValueObject.h"
#include "QDScriptExtendIF.h"
#include "QDString.h"

class CDUIDataType;
class CDUIIOData;
class CDUIManager;
class CDUINode;
class CDUIPane;
class CDUITable;
class CQDVariant;
class IDUISpreadSheetIF;

// What GetDataTarget found for "<Category>.<Name>"; at most one pointer is set, none owned.
struct DUI_SCRIPT_DATA_TARGET
{
    CDUIIOData* pIOData;
    CDUITable* pTable;
    CDUIDataType* pDataType;
    IDUISpreadSheetIF* pSpreadSheet;
};

// CDUIScriptExtend: one provider per script run, built by the manager's script runners on their
// own stack in one of four forms and destroyed when the run ends, on the same thread:
// - dialog (a node's UIAction): the node's pane; dialog table, then data table;
// - value check (an IO data item's action): data table; "CheckValue" reads the item's value;
// - event (a named UIAction or pane action): the pane, possibly null; dialog table, then data table;
// - event with a value (a data type's CheckAction rule): data table; "CheckValue" reads the value
//   under check.
// A call goes to the manager's outer provider first (with this form's context token, see
// FromContext), then to the handler of the text after the last ".", then to the SettingItemAction
// script of the whole name; else it is unknown and the interpreter stops with 3005. Handler
// failures pass out as EQDScriptException ("QDDUIFW", "DUIScriptExtend") 3001 or 3006.
class CDUIScriptExtend : public IQDScriptExtendIF
{
public:
    enum : int
    {
        DUI_FORM_DIALOG = 0,
        DUI_FORM_VALUE_CHECK = 1,
        DUI_FORM_EVENT = 2
    };

    // Dialog form.
    CDUIScriptExtend(CDUIManager* pManager, IQDScriptExtendIF* pOuter, CDUIPane* pPane, CDUINode* pNode);
    // Value-check form.
    CDUIScriptExtend(CDUIManager* pManager, IQDScriptExtendIF* pOuter, CDUIIOData* pCheckIOData);
    // Event form.
    CDUIScriptExtend(CDUIManager* pManager, IQDScriptExtendIF* pOuter, CDUIPane* pPane);
    // Event form with a value: nEventParam is pointer-sized, so that it may carry an address.
    CDUIScriptExtend(CDUIManager* pManager, IQDScriptExtendIF* pOuter, uintptr_t nEventParam,
                     CQDVariant* pEventValue);
    ~CDUIScriptExtend() override;

    bool CallFunction(const char* name, CQDScriptParams& params, int context, void* pUser) override;
    // "<IODatas>", a line feed and the IO data dump (secret values masked); then, with an outer
    // provider, a line feed and its debug text.
    CQDString GetDebugText() override;

    virtual CDUIPane* GetPane();
    virtual void RegisterDialogFunctions();
    virtual void RegisterDataFunctions();
    // "<pane>.<node>" (split at the first "."), or "<node>" in the form's pane. Both results are
    // written; null when absent.
    virtual void GetControlTarget(const CQDString& strObject, CDUIPane** ppPane, CDUINode** ppNode);
    // "Tables.", "IODatas.", "DataTypes." or "SpreadSheets." and a name (split at the first ".").
    virtual void GetDataTarget(const CQDString& strObject, DUI_SCRIPT_DATA_TARGET* pTarget);

    CDUIManager* GetManager() const { return m_pManager; }
    int GetMode() const { return m_eMode; }
    CDUINode* GetNode() const { return m_pNode; }
    CDUIIOData* GetCheckIOData() const { return m_pCheckIOData; }
    uintptr_t GetEventParam() const { return m_nEventParam; }
    CQDVariant* GetEventValue() const { return m_pEventValue; }

    // The live form of this thread whose context token (IQDScriptExtendIF::ContextOf) is nContext,
    // the most recent first: how an outer provider finds the pane of the running script. Null
    // when no live form of this thread has that token.
    static CDUIScriptExtend* FromContext(int nContext);

    // Raises the script error of a handler ("QDDUIFW", "DUIScriptExtend", nLine).
    [[noreturn]] static void ThrowScriptError(int nLine, int nErrorCode);
    // 3001 unless the argument count lies in nMin..nMax.
    static void CheckParamCount(const CQDScriptParams& params, int nMin, int nMax, int nLine);

protected:
    // Enters one handler in the form's function map; a later entry of the same name replaces it.
    void AddHandler(const char* szName, TDUIScriptFunctionHandler pHandler);

private:
    void Enter();
    void AddRows(const std::vector<DUI_SCRIPT_FUNCTION_ROW>& rows);
    static IQDVariantObjectIF* CheckValueFactory(IQDScriptExtendIF* pProvider, const CQDString& strObject,
                                                 const CQDString& strMember);

    int m_eMode;
    CDUIManager* m_pManager;
    IQDScriptExtendIF* m_pOuter;
    CDUIPane* m_pPane;
    CDUINode* m_pNode;
    CDUIIOData* m_pCheckIOData;
    uintptr_t m_nEventParam;
    CQDVariant* m_pEventValue;
    CDUIScriptValueObject m_ValueObject;
    std::map<CQDString, TDUIScriptFunctionHandler> m_Functions;
};

// A handler's failure at this line: DUI_SCRIPT_FAIL(QD_SCRIPT_NULL_OBJECT_ERROR).
#define DUI_SCRIPT_FAIL(code) CDUIScriptExtend::ThrowScriptError(__LINE__, (code))
// The handler's argument check: DUI_SCRIPT_PARAMS(params, 1, 2).
#define DUI_SCRIPT_PARAMS(params, min, max) CDUIScriptExtend::CheckParamCount((params), (min), (max), __LINE__)
