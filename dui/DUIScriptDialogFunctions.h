// dui - dialog script extensions
// DUIScriptDialogFunctions: the dialog and message-box functions of dialog scripts (ShowDialog,
// EndDialog, SetDialogCaption and the six message boxes). They act through the form's pane: its
// root layout for a nested dialog, its control for the window that holds it. None reads the
// object part of the name and none raises 3006; without a pane or its control nothing is shown.
#pragma once

#include "DUIScriptFunctionSupport.h"

class CDUIScriptFunctionTable;

// Binds the nine handlers (all in the dialog table).
void DUIBindDialogFunctions(CDUIScriptFunctionTable& table);

// The end code of the dialog shown modally under the form's pane; 0 when none was shown.
void DUIScriptShowDialog(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                         void* pUser);
void DUIScriptEndDialog(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params, void* pUser);
void DUIScriptSetDialogCaption(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                               void* pUser);
// (title, message [, values ...]): "$(1)" in the message takes the third argument.
void DUIScriptShowErrorMessageBox(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                                  void* pUser);
void DUIScriptShowConfirmMessageBox(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                                    void* pUser);
void DUIScriptShowInformationMessageBox(CDUIScriptExtend* pExtend, const CQDString& strObject,
                                        CQDScriptParams& params, void* pUser);
void DUIScriptShowInformationConfirmMessageBox(CDUIScriptExtend* pExtend, const CQDString& strObject,
                                               CQDScriptParams& params, void* pUser);
void DUIScriptShowWarningConfirmMessageBox(CDUIScriptExtend* pExtend, const CQDString& strObject,
                                           CQDScriptParams& params, void* pUser);
void DUIScriptShowWarningMessageBox(CDUIScriptExtend* pExtend, const CQDString& strObject, CQDScriptParams& params,
                                    void* pUser);
