// dui - dialog script extensions
// DUIScriptControlFunctions: focus, visibility, values, ranges and list selections of controls.
#include "DUIScriptControlFunctions.h"

#include "DUIControlIF.h"
#include "DUIIOData.h"
#include "DUINode.h"
#include "DUIPane.h"
#include "QDScriptException.h"
#include "QDScriptParams.h"

namespace
{
// The node the object part names; 3006 when there is none.
CDUINode* RequireNode(CDUIScriptExtend* pExtend, const CQDString& strObject)
{
    // The lookup reports a missing node by returning null. This helper turns that into a script
    // error, so its callers need no null test for the node.
    CDUINode* pNode = DUIScriptNode(pExtend, strObject);
    if (pNode == nullptr)
        DUIThrowScriptError(QD_SCRIPT_NULL_OBJECT_ERROR, __LINE__);
    return pNode;
}

// The control of the required node, null while it has none.
IDUIControlIF* RequireControl(CDUIScriptExtend* pExtend, const CQDString& strObject)
{
    // Dereferencing without a test relies on RequireNode leaving by exception when there is no
    // node. A null result therefore means just one thing to the callers: the node exists but has
    // no control.
    return RequireNode(pExtend, strObject)->GetControl();
}

// The node, else the pane the lookup found; null when neither exists.
CDUINode* NodeOrPane(CDUIScriptExtend* pExtend, const CQDString& strObject)
{
    // Starts as null so that a lookup that finds no pane leaves a defined value. The pane can
    // stand in for the node because it converts to CDUINode, which lets callers treat both results
    // alike.
    CDUIPane* pPane = nullptr;
    CDUINode* pNode = DUIScriptNode(pExtend, strObject, &pPane);
    return pNode != nullptr ? pNode : pPane;
}

// Passes null through, so the optional lookups can be nested in one expression and tested once at
// the end.
IDUIControlIF* ControlOf(CDUINode* pNode) { return pNode != nullptr ? pNode->GetControl() : nullptr; }

void SetFocus(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 0, 0, __LINE__);
        // Uses the plain lookup and not RequireNode: a missing node or control is an answer for
        // the script, not an error.
        IDUIControlIF* pControl = ControlOf(DUIScriptNode(pExtend, strObject));
        // The null test comes first and stops the evaluation, so false covers both a control that
        // is absent and one that refused the focus.
        params.GetReturnValue().SetBool(pControl != nullptr && pControl->SetFocus());
    DUI_SCRIPT_END
}

void SetVisible(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 1, 1, __LINE__);
        const bool bVisible = DUIParam(params, 0).ToBool(false);
        // An object part without a matching node falls back to the pane, so a misspelled node name
        // can show or hide a whole pane instead of failing.
        if (IDUIControlIF* pControl = ControlOf(NodeOrPane(pExtend, strObject)))
            pControl->SetVisible(bVisible);
    DUI_SCRIPT_END
}

void IsVisible(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 0, 0, __LINE__);
        IDUIControlIF* pControl = ControlOf(NodeOrPane(pExtend, strObject));
        // False can mean hidden, but also that there is neither node nor pane, or no control yet.
        // A script cannot tell these cases apart by this result.
        params.GetReturnValue().SetBool(pControl != nullptr && pControl->IsVisible());
    DUI_SCRIPT_END
}

void SetControlValue(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 0, 0, __LINE__);
        // Takes no value from the script: the target is told to update its controls. The call goes
        // to the node or pane itself, so the control is not looked up here.
        if (CDUINode* pTarget = NodeOrPane(pExtend, strObject))
            pTarget->UpdateControls(0);
    DUI_SCRIPT_END
}

void GetControlValue(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 0, 0, __LINE__);
        // The opposite direction of SetControlValue. The target gets the form's manager to work
        // with, and nothing is written to the script's return value here.
        if (CDUINode* pTarget = NodeOrPane(pExtend, strObject))
            pTarget->GetControlValues(pExtend->GetManager());
    DUI_SCRIPT_END
}

void SelectGroup(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 1, 1, __LINE__);
        // The argument is read before the target is looked up, and the local string keeps the
        // buffer alive during the control's call.
        const CQDString strGroup = DUIParamString(params, 0);
        if (IDUIControlIF* pControl = RequireControl(pExtend, strObject))
            pControl->SelectGroup(strGroup.GetBuffer());
    DUI_SCRIPT_END
}

void SetRange(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 2, 2, __LINE__);
        const long lMin = DUIParam(params, 0).ToLong(0);
        const long lMax = DUIParam(params, 1).ToLong(0);
        // Both bounds go to the control as read. They are not compared or swapped here, so a call
        // with 10 and 1 passes 10 as minimum and 1 as maximum.
        if (IDUIControlIF* pControl = RequireControl(pExtend, strObject))
            pControl->SetRange(lMin, lMax);
    DUI_SCRIPT_END
}

void SetDropDownHeight(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 1, 1, __LINE__);
        const int nItems = DUIParamInt(params, 0);
        if (IDUIControlIF* pControl = RequireControl(pExtend, strObject))
            pControl->SetDropDownHeight(nItems);
    DUI_SCRIPT_END
}

void ResetEnumList(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 0, 0, __LINE__);
        // The node itself is needed, not just its control, because the control and the IO data are
        // both reached through it.
        CDUINode* pNode = RequireNode(pExtend, strObject);
        IDUIControlIF* pControl = pNode->GetControl();
        CDUIIOData* pIOData = pNode->GetIOData();
        CDUIEnumList* pList = pIOData != nullptr ? pIOData->GetEnumList() : nullptr;
        // The node must exist, but its other parts may be missing: without a control, IO data or
        // an enum list the call ends quietly and the control keeps the list it has.
        if (pControl != nullptr && pList != nullptr)
            pControl->SetEnumList(pList);
    DUI_SCRIPT_END
}

void SelectItem(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 1, 1, __LINE__);
        const int nIndex = DUIParamInt(params, 0);
        // No range check is made here; the index reaches the control exactly as the script gave
        // it.
        if (IDUIControlIF* pControl = RequireControl(pExtend, strObject))
            pControl->SelectItem(nIndex);
    DUI_SCRIPT_END
}

// The argument-less selection moves of a list.
template <void (IDUIControlIF::*TOperation)()>
void SelectionMove(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 0, 0, __LINE__);
        // The operation is a template argument, so each instantiation is a separate function with
        // the ordinary handler signature. It needs no user pointer to know which move to make.
        if (IDUIControlIF* pControl = RequireControl(pExtend, strObject))
            (pControl->*TOperation)();
    DUI_SCRIPT_END
}

void GetSelectedIndex(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 0, 1, __LINE__);
        const int nNth = DUIParamInt(params, 0);
        IDUIControlIF* pControl = RequireControl(pExtend, strObject);
        // Without a control the answer is -1, which cannot be confused with an index counted from
        // 0, whereas GetSelectedCount answers 0 in the same case.
        params.GetReturnValue().SetInt(pControl != nullptr ? pControl->GetSelectedIndex(nNth) : -1);
    DUI_SCRIPT_END
}

void GetSelectedCount(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 0, 0, __LINE__);
        IDUIControlIF* pControl = RequireControl(pExtend, strObject);
        params.GetReturnValue().SetInt(pControl != nullptr ? pControl->GetSelectedCount() : 0);
    DUI_SCRIPT_END
}
} // namespace

// The bound text is what scripts write after the last dot. A call to "Main.List.SelectItem"
// reaches SelectItem with "Main.List" as its object part. Renaming a C++ handler is harmless, but
// changing the text breaks the scripts that use it.
void DUIBindControlFunctions(CDUIScriptFunctionTable& table)
{
    table.Bind("SetFocus", &SetFocus);
    table.Bind("SetVisible", &SetVisible);
    table.Bind("IsVisible", &IsVisible);
    table.Bind("SetControlValue", &SetControlValue);
    table.Bind("GetControlValue", &GetControlValue);
    table.Bind("SelectGroup", &SelectGroup);
    table.Bind("SetRange", &SetRange);
    table.Bind("SetDropDownHeight", &SetDropDownHeight);
    table.Bind("ResetEnumList", &ResetEnumList);
    table.Bind("SelectItem", &SelectItem);
    // One template serves these three names. A further move without arguments or result needs just
    // another Bind line with its member function.
    table.Bind("UpSelected", &SelectionMove<&IDUIControlIF::UpSelected>);
    table.Bind("DownSelected", &SelectionMove<&IDUIControlIF::DownSelected>);
    table.Bind("ClearSelected", &SelectionMove<&IDUIControlIF::ClearSelected>);
    table.Bind("GetSelectedIndex", &GetSelectedIndex);
    table.Bind("GetSelectedCount", &GetSelectedCount);
}
