// dui - dialog script extensions
// DUIScriptDialogFunctions: nested dialogs, dialog captions and message boxes for dialog scripts.
#include "DUIScriptDialogFunctions.h"

#include "DUIControlIF.h"
#include "DUIManager.h"
#include "DUIPane.h"
#include "QDScriptParams.h"

namespace
{
// The index of the first value a message's "$(1)" takes.
constexpr int kFirstMessageValue = 2;

// Shows one message box over the form's pane: (title, message [, values ...]). The box's answer,
// false when nothing could be shown.
template <class TShow>
bool ShowMessageBox(CDUIScriptExtend* pExtend, CQDScriptParams& params, TShow show)
{
    // At least title and message are required; the upper limit is left open because the message
    // may take further values.
    DUICheckParamCount(params, 2, DUI_SCRIPT_ANY_COUNT, __LINE__);
    CDUIManager* pManager = pExtend->GetManager();
    // The title goes through the manager's GetTitle, while the message is resolved by FormatText
    // below. Just the message receives the script's further arguments.
    const CQDString strTitle = pManager->GetTitle(DUIParamString(params, 0).GetBuffer());
    const CQDString strReference = DUIParamString(params, 1);
    IDUIControlIF* pControl = DUIScriptPaneControl(pExtend);
    // Tested before the message is formatted, so no text is built for a box that has no window to
    // belong to.
    if (pControl == nullptr)
        return false;
    // The whole parameter list is passed along with the index where the values begin. For the
    // arguments (title, message, "a", "b"), "$(1)" takes index 2, which is "a", and "$(2)" takes
    // index 3, which is "b".
    const CQDString strMessage = pManager->FormatText(strReference.GetBuffer(), &params, kFirstMessageValue);
    return show(pControl, strMessage.GetBuffer(), strTitle.GetBuffer());
}
} // namespace

// The nested dialog hangs below the root layout of the form's pane, so a form without a pane
// cannot open one. As the call is modal, scripts of the new dialog may run on this thread before
// the result is set.
void DUIScriptShowDialog(CDUIScriptExtend* pExtend, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 1, 1, __LINE__);
        const CQDString strName = DUIParamString(params, 0);
        CDUIPane* pPane = pExtend->GetPane();
        IDUILayoutIF* pRoot = pPane != nullptr ? pPane->GetLayoutParent() : nullptr;
        // The 0 for a missing layout is an ordinary integer to the script; a dialog that ends with
        // code 0 looks the same.
        const int nResult = pRoot != nullptr ? pExtend->GetManager()->ShowDialog(pRoot, strName.GetBuffer()) : 0;
        params.GetReturnValue().SetInt(nResult);
    DUI_SCRIPT_END
}

// Ends the dialog of the form's own pane, or with a second argument the one the manager finds
// under that name. EndDialog(1) closes the script's own dialog with code 1; EndDialog(1, "Setup")
// closes "Setup" with it.
void DUIScriptEndDialog(CDUIScriptExtend* pExtend, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        const int nArgs = DUICheckParamCount(params, 1, 2, __LINE__);
        const int nCode = DUIParamInt(params, 0);
        CDUIPane* pPane = nArgs == 2 ? pExtend->GetManager()->GetDialog(DUIParamString(params, 1).GetBuffer())
                                     : pExtend->GetPane();
        // One test covers an unknown dialog name, a form without a pane and a pane without a
        // control; each makes the call do nothing.
        if (IDUIControlIF* pControl = pPane != nullptr ? pPane->GetControl() : nullptr)
            pControl->EndDialog(nCode);
    DUI_SCRIPT_END
}

void DUIScriptSetDialogCaption(CDUIScriptExtend* pExtend, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        DUICheckParamCount(params, 1, 1, __LINE__);
        const CQDString strReference = DUIParamString(params, 0);
        // The caption text is looked up just when there is a control to show it. The local string
        // must live until SetDialogCaption has returned, since the control gets a pointer into its
        // buffer.
        if (IDUIControlIF* pControl = DUIScriptPaneControl(pExtend))
        {
            const CQDString strCaption = pExtend->GetManager()->GetText(strReference.GetBuffer(), nullptr, nullptr);
            pControl->SetDialogCaption(strCaption.GetBuffer());
        }
    DUI_SCRIPT_END
}

void DUIScriptShowErrorMessageBox(CDUIScriptExtend* pExtend, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        ShowMessageBox(pExtend, params, [](IDUIControlIF* pControl, const char* szMessage, const char* szTitle) {
            // This box has no answer. The lambda returns true to fit the helper's bool result,
            // which the handler then drops, so no return value is set for the script.
            pControl->ShowErrorMessageBox(szMessage, szTitle);
            return true;
        });
    DUI_SCRIPT_END
}

void DUIScriptShowConfirmMessageBox(CDUIScriptExtend* pExtend, const CQDString&, CQDScriptParams& params, void*)
{
    // The box's answer becomes the script's return value. False stands for a refusal as well as
    // for a box that could not be shown, so a script that asks first takes the cautious branch in
    // both cases.
    DUI_SCRIPT_BEGIN
        params.GetReturnValue().SetBool(ShowMessageBox(
            pExtend, params, [](IDUIControlIF* pControl, const char* szMessage, const char* szTitle) {
                return pControl->ShowConfirmMessageBox(szMessage, szTitle);
            }));
    DUI_SCRIPT_END
}

void DUIScriptShowInformationMessageBox(CDUIScriptExtend* pExtend, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        ShowMessageBox(pExtend, params, [](IDUIControlIF* pControl, const char* szMessage, const char* szTitle) {
            pControl->ShowInformationMessageBox(szMessage, szTitle);
            return true;
        });
    DUI_SCRIPT_END
}

// Follows the same path as the plain confirmation, including false when there is no control; what
// differs is the box that the control is asked to show.
void DUIScriptShowInformationConfirmMessageBox(CDUIScriptExtend* pExtend, const CQDString&, CQDScriptParams& params,
                                               void*)
{
    DUI_SCRIPT_BEGIN
        params.GetReturnValue().SetBool(ShowMessageBox(
            pExtend, params, [](IDUIControlIF* pControl, const char* szMessage, const char* szTitle) {
                return pControl->ShowInformationConfirmMessageBox(szMessage, szTitle);
            }));
    DUI_SCRIPT_END
}

void DUIScriptShowWarningConfirmMessageBox(CDUIScriptExtend* pExtend, const CQDString&, CQDScriptParams& params,
                                           void*)
{
    // The answer is returned here too, unlike in ShowWarningMessageBox, which informs and sets no
    // return value.
    DUI_SCRIPT_BEGIN
        params.GetReturnValue().SetBool(ShowMessageBox(
            pExtend, params, [](IDUIControlIF* pControl, const char* szMessage, const char* szTitle) {
                return pControl->ShowWarningConfirmMessageBox(szMessage, szTitle);
            }));
    DUI_SCRIPT_END
}

void DUIScriptShowWarningMessageBox(CDUIScriptExtend* pExtend, const CQDString&, CQDScriptParams& params, void*)
{
    DUI_SCRIPT_BEGIN
        ShowMessageBox(pExtend, params, [](IDUIControlIF* pControl, const char* szMessage, const char* szTitle) {
            pControl->ShowWarningMessageBox(szMessage, szTitle);
            return true;
        });
    DUI_SCRIPT_END
}

// These handlers ignore the object part, so "ShowDialog" and "Main.ShowDialog" act on the same
// pane, that of the form running them.
void DUIBindDialogFunctions(CDUIScriptFunctionTable& table)
{
    table.Bind("ShowDialog", &DUIScriptShowDialog);
    table.Bind("EndDialog", &DUIScriptEndDialog);
    table.Bind("SetDialogCaption", &DUIScriptSetDialogCaption);
    table.Bind("ShowErrorMessageBox", &DUIScriptShowErrorMessageBox);
    table.Bind("ShowConfirmMessageBox", &DUIScriptShowConfirmMessageBox);
    table.Bind("ShowInformationMessageBox", &DUIScriptShowInformationMessageBox);
    table.Bind("ShowInformationConfirmMessageBox", &DUIScriptShowInformationConfirmMessageBox);
    table.Bind("ShowWarningConfirmMessageBox", &DUIScriptShowWarningConfirmMessageBox);
    table.Bind("ShowWarningMessageBox", &DUIScriptShowWarningMessageBox);
}
