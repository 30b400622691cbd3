// dui - dialog framework
// DUIScriptExtend: the provider of the dialog script functions.
#include "DUIScriptExtend.h"

#include <algorithm>
#include <vector>

#include "DUIDataTypeCollection.h"
#include "DUIIODataCollection.h"
#include "DUIInfoSet.h"
#include "DUIManager.h"
#include "DUIPane.h"
#include "DUITableCollection.h"
#include "QDScript.h"
#include "QDScriptCollection.h"
#include "QDScriptException.h"
#include "QDScriptParams.h"

namespace
{
// Put into each exception that ThrowScriptError raises, together with the line its caller passes,
// to tell where a script error came from.
constexpr const char* kModule = "QDDUIFW";
constexpr const char* kFile = "DUIScriptExtend";

// The forms alive on this thread, oldest first (runs nest: a script may open a dialog whose
// scripts run on the same thread).
thread_local std::vector<CDUIScriptExtend*> t_LiveForms;

// Splits at the dot found: the text before it and after it; without a dot the first part is
// empty and the second is the whole text.
void Split(const CQDString& strText, int nDot, CQDString& strFirst, CQDString& strSecond)
{
    // The caller chooses the dot. CallFunction takes the last one, so "Main.Edit.SetFocus" gives
    // "Main.Edit" and "SetFocus"; the target lookups take the first. The source must not be one of
    // the two outputs, because the first is written before the source is read again.
    if (nDot < 0)
    {
        strFirst.Empty();
        strSecond = strText;
        return;
    }
    strFirst = strText.Mid(0, nDot);
    strSecond = strText.Mid(nDot + 1);
}
} // namespace

// The form of a dialog's own scripts: it has a pane and node and gets both function sets, but no
// value factory, so it offers no "CheckValue" object. Data rows are added after dialog rows and
// win if a name occurs in both.
CDUIScriptExtend::CDUIScriptExtend(CDUIManager* pManager, IQDScriptExtendIF* pOuter, CDUIPane* pPane,
                                   CDUINode* pNode)
    : IQDScriptExtendIF(nullptr, pOuter), m_eMode(DUI_FORM_DIALOG), m_pManager(pManager), m_pOuter(pOuter),
      m_pPane(pPane), m_pNode(pNode), m_pCheckIOData(nullptr), m_nEventParam(0), m_pEventValue(nullptr)
{
    RegisterDialogFunctions();
    RegisterDataFunctions();
    Enter();
}

// The form for checking one IO data item. "CheckValue" is served by m_ValueObject, which is tied
// to the item here. Dialog functions are left out, as there is no pane to act on.
CDUIScriptExtend::CDUIScriptExtend(CDUIManager* pManager, IQDScriptExtendIF* pOuter, CDUIIOData* pCheckIOData)
    : IQDScriptExtendIF(&CheckValueFactory, pOuter), m_eMode(DUI_FORM_VALUE_CHECK), m_pManager(pManager),
      m_pOuter(pOuter), m_pPane(nullptr), m_pNode(nullptr), m_pCheckIOData(pCheckIOData), m_nEventParam(0),
      m_pEventValue(nullptr)
{
    m_ValueObject.SetIOData(pCheckIOData);
    RegisterDataFunctions();
    Enter();
}

// An event form with a pane but no node; it gets the dialog functions as well.
CDUIScriptExtend::CDUIScriptExtend(CDUIManager* pManager, IQDScriptExtendIF* pOuter, CDUIPane* pPane)
    : IQDScriptExtendIF(nullptr, pOuter), m_eMode(DUI_FORM_EVENT), m_pManager(pManager), m_pOuter(pOuter),
      m_pPane(pPane), m_pNode(nullptr), m_pCheckIOData(nullptr), m_nEventParam(0), m_pEventValue(nullptr)
{
    RegisterDialogFunctions();
    RegisterDataFunctions();
    Enter();
}

// An event form without a pane, working on a passed value that "CheckValue" exposes. It shares its
// mode with the pane variant, so m_eMode alone does not tell whether GetPane gives null.
CDUIScriptExtend::CDUIScriptExtend(CDUIManager* pManager, IQDScriptExtendIF* pOuter, uintptr_t nEventParam,
                                   CQDVariant* pEventValue)
    : IQDScriptExtendIF(&CheckValueFactory, pOuter), m_eMode(DUI_FORM_EVENT), m_pManager(pManager),
      m_pOuter(pOuter), m_pPane(nullptr), m_pNode(nullptr), m_pCheckIOData(nullptr), m_nEventParam(nEventParam),
      m_pEventValue(pEventValue)
{
    m_ValueObject.SetVariant(pEventValue);
    RegisterDataFunctions();
    Enter();
}

CDUIScriptExtend::~CDUIScriptExtend()
{
    // The search runs from the newest form, which is normally the one that ends. A form must be
    // destroyed on the thread that created it, since the list belongs to the thread. The base of a
    // reverse iterator lies one element further on, hence std::next: with A, B, C and C found, it
    // yields the position of C.
    const auto found = std::find(t_LiveForms.rbegin(), t_LiveForms.rend(), this);
    if (found != t_LiveForms.rend())
        t_LiveForms.erase(std::next(found).base());
}

void CDUIScriptExtend::Enter()
{
    t_LiveForms.push_back(this);
}

bool CDUIScriptExtend::CallFunction(const char* name, CQDScriptParams& params, int context, void* pUser)
{
    // The outer provider has the first say, so its functions hide equal names of this form. It
    // receives this form's context, from which FromContext can lead its handlers back here.
    if (m_pOuter != nullptr && m_pOuter->CallFunction(name, params, ContextOf(this), pUser))
        return true;
    // Drops whatever the declined outer attempt may have left, so a handler that sets no result
    // does not pass on a stale one.
    params.ClearReturnValue();
    const CQDString strName(name != nullptr ? name : "");
    CQDString strObject;
    CQDString strFunction;
    Split(strName, strName.ReverseFind(".", -1), strObject, strFunction);
    const auto found = m_Functions.find(strFunction);
    if (found != m_Functions.end())
    {
        // Own handlers see the context the caller handed in, not the one of this form.
        params.SetContext(context);
        found->second(this, strObject, params, pUser);
        return true;
    }
    CDUIInfoSet* pInfoSet = m_pManager != nullptr ? m_pManager->GetInfoSet() : nullptr;
    if (pInfoSet == nullptr)
        return false;
    CQDScriptCollection* pScripts = pInfoSet->GetSettingItemActions();
    // Scripts are searched by the whole name, dots included, and just after the function map has
    // failed. A registered function therefore hides an action script of the same name.
    const CQDScript* pScript = pScripts != nullptr ? pScripts->FindByName(strName) : nullptr;
    if (pScript == nullptr)
        return false;
    // This form is the provider of the action script, so calls made in it come back through
    // CallFunction. True means that a script was found; its outcome is not examined.
    pScript->Run(&params, pScripts, this, pUser);
    return true;
}

CQDString CDUIScriptExtend::GetDebugText()
{
    CQDString strText("<IODatas>\n");
    if (m_pManager != nullptr && m_pManager->GetIODatas() != nullptr)
        strText += m_pManager->GetIODatas()->Dump();
    if (m_pOuter != nullptr)
    {
        strText += "\n";
        strText += m_pOuter->GetDebugText();
    }
    return strText;
}

CDUIPane* CDUIScriptExtend::GetPane()
{
    return m_pPane;
}

// Rows are copied when the form is built, so a function bound later does not reach forms already
// alive. A row without a handler is skipped, and its name stays free for an action script.
void CDUIScriptExtend::AddRows(const std::vector<DUI_SCRIPT_FUNCTION_ROW>& rows)
{
    for (const DUI_SCRIPT_FUNCTION_ROW& row : rows)
        if (row.pHandler != nullptr)
            AddHandler(row.szName, row.pHandler);
}

void CDUIScriptExtend::RegisterDialogFunctions()
{
    AddRows(CDUIScriptFunctionTable::Get().GetDialogRows());
}

void CDUIScriptExtend::RegisterDataFunctions()
{
    AddRows(CDUIScriptFunctionTable::Get().GetDataRows());
}

void CDUIScriptExtend::AddHandler(const char* szName, TDUIScriptFunctionHandler pHandler)
{
    // Assigning through the key replaces an earlier handler of the same name.
    m_Functions[CQDString(szName != nullptr ? szName : "")] = pHandler;
}

void CDUIScriptExtend::GetControlTarget(const CQDString& strObject, CDUIPane** ppPane, CDUINode** ppNode)
{
    CQDString strPane;
    CQDString strNode;
    Split(strObject, strObject.Find(".", 0), strPane, strNode);
    CDUIPane* pPane = nullptr;
    // An empty pane part means the form's own pane. "Main.Edit" looks for "Edit" in the pane
    // "Main", but "Main" alone is taken as a node name in the own pane.
    if (strPane.GetLength() == 0)
        pPane = m_pPane;
    else if (m_pManager != nullptr)
        pPane = m_pManager->GetPane(strPane.GetBuffer());
    CDUINode* pNode = pPane != nullptr ? pPane->GetNode(strNode.GetBuffer()) : nullptr;
    // The pane is reported even if the node was not found, which lets a caller fall back to it.
    // Either output may be null when it is not wanted.
    if (ppPane != nullptr)
        *ppPane = pPane;
    if (ppNode != nullptr)
        *ppNode = pNode;
}

void CDUIScriptExtend::GetDataTarget(const CQDString& strObject, DUI_SCRIPT_DATA_TARGET* pTarget)
{
    if (pTarget == nullptr)
        return;
    *pTarget = DUI_SCRIPT_DATA_TARGET{nullptr, nullptr, nullptr, nullptr};
    // A target needs a category, so a name without a dot leaves all four pointers null.
    // "Tables.a.b" looks up "a.b" among the tables; at most one pointer is ever set, and an
    // unknown category sets none.
    const int nDot = strObject.Find(".", 0);
    if (nDot < 0 || m_pManager == nullptr)
        return;
    CQDString strCategory;
    CQDString strName;
    Split(strObject, nDot, strCategory, strName);
    if (strCategory == "Tables")
    {
        CDUITableCollection* pTables = m_pManager->GetTables();
        pTarget->pTable = pTables != nullptr ? pTables->Find(strName.GetBuffer()) : nullptr;
    }
    else if (strCategory == "IODatas")
    {
        CDUIIODataCollection* pIODatas = m_pManager->GetIODatas();
        pTarget->pIOData = pIODatas != nullptr ? pIODatas->Find(strName.GetBuffer()) : nullptr;
    }
    else if (strCategory == "DataTypes")
    {
        CDUIDataTypeCollection* pDataTypes = m_pManager->GetDataTypes();
        pTarget->pDataType = pDataTypes != nullptr ? pDataTypes->Find(strName.GetBuffer()) : nullptr;
    }
    else if (strCategory == "SpreadSheets")
    {
        pTarget->pSpreadSheet = m_pManager->GetSpreadSheet(strName.GetBuffer());
    }
}

CDUIScriptExtend* CDUIScriptExtend::FromContext(int nContext)
{
    if (nContext == 0)
        return nullptr;
    // The number is compared with forms still alive on this thread and never turned back into a
    // pointer, so one that matches none gives null. The newest match wins.
    for (auto it = t_LiveForms.rbegin(); it != t_LiveForms.rend(); ++it)
        if (ContextOf(*it) == nContext)
            return *it;
    return nullptr;
}

void CDUIScriptExtend::ThrowScriptError(int nLine, int nErrorCode)
{
    // Thrown as a pointer, so a catch clause must name EQDScriptException* or a base pointer; a
    // catch by reference would miss it.
    throw new EQDScriptException(kModule, kFile, nLine, nErrorCode, "", 0);
}

void CDUIScriptExtend::CheckParamCount(const CQDScriptParams& params, int nMin, int nMax, int nLine)
{
    const int nCount = params.GetCount();
    // Both limits are inclusive: with 1 and 2, one or two arguments pass, while none or three
    // raise the error.
    if (nCount < nMin || nCount > nMax)
        ThrowScriptError(nLine, QD_SCRIPT_PARAMS_COUNT_ERROR);
}

IQDVariantObjectIF* CDUIScriptExtend::CheckValueFactory(IQDScriptExtendIF* pProvider, const CQDString&,
                                                        const CQDString& strMember)
{
    // Just the member name counts; the object name is ignored. The cast needs a provider of this
    // class, which holds because the constructors here hand the factory to their own base.
    if (pProvider == nullptr || strMember != "CheckValue")
        return nullptr;
    // The object is a member of the form, so it lives no longer than the form and must not be
    // deleted by the receiver.
    return &static_cast<CDUIScriptExtend*>(pProvider)->m_ValueObject;
}
