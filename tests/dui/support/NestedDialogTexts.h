// dui tests - support
// NestedDialogTexts: the definition set of the nested dialog scenario, for the window-less and the
// real platform alike.
#pragma once

#include "DUISetBuilder.h"

// Dialog "Outer" has a button "Open" whose script shows dialog "Inner", shows an information box
// with the code it ended with ("Inner ended with <n>") and ends "Outer" with that code plus 10;
// "Inner" has a button "Done" whose script ends it with 5. The data type "Guarded" checks its
// values with a script that calls a dialog function.
inline const SScriptSetTexts& DUINestedDialogTexts()
{
    static const SScriptSetTexts s_texts = {
        "<DataTypeList><DataType name='Guarded' base='String'>"
        "<CheckAction value='CheckShowsABox' error='REFUSED'/></DataType></DataTypeList>",
        "<SettingItemList><IOData name='Guarded' dataType='Guarded'/></SettingItemList>",
        "<UILayout>"
        "<Dialog name='Outer' caption='f:Outer'><UICtrl name='Open' type='Button' text='f:Open'><UIActionInfo>"
        "<UIAction event='Click' name='OpenInner'/></UIActionInfo></UICtrl></Dialog>"
        "<Dialog name='Inner' caption='f:Inner'><UICtrl name='Done' type='Button' text='f:Done'><UIActionInfo>"
        "<UIAction event='Click' name='EndWithFive'/></UIActionInfo></UICtrl></Dialog>"
        "</UILayout>",
        "<StringInfo><s id='GOT'>Inner ended with $(1)</s></StringInfo>",
        "void OpenInner() {\n"
        "  int n;\n"
        "  n = ShowDialog(\"Inner\");\n"
        "  ShowInformationMessageBox(\"\", \"GOT\", n);\n"
        "  EndDialog(n + 10);\n"
        "}\n"
        "void EndWithFive() { EndDialog(5); }\n",
        "bool CheckShowsABox() {\n"
        "  Main.ShowErrorMessageBox(\"f:t\", \"f:m\");\n"
        "  return true;\n"
        "}\n"};
    return s_texts;
}
