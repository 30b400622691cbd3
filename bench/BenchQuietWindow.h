// Benchmarks - support
// BenchQuietWindow: CQuietWindow, a main window that takes every call and does nothing.
#pragma once

#include <vector>

#include "QDCfgWindowIF.h"
#include "QDString.h"

// Lets code that needs a main window run without a display or a user. Notices are dropped, and
// questions and dialogs return a fixed value at once, so no call blocks. The class keeps no state,
// so no call affects a later one.
class CQuietWindow : public IQDCfgWindowIF
{
public:
    void ClearNIFList() override {}
    // There is never a selection: this gives null, and the list variant leaves the caller's vector
    // as it was.
    IQDNIFInfoIF* GetSelectedNIFInfo() override { return nullptr; }
    void GetSelectedNIFInfoList(std::vector<IQDNIFInfoIF*>&) override {}
    void SetCursorWait() override {}
    void SetCursorNormal() override {}
    // Dispatches nothing, so callbacks announced through this window run only if the caller
    // dispatches them itself.
    void PostCallback() override {}
    void CloseMainWindow() override {}
    bool ShowQuestionMessage(const char*, const char*) override { return false; }
    void ShowWarningMessage(const char*, const char*, bool) override {}
    void ShowErrorMessage(const char*, const char*, bool) override {}
    int Show3StateQuestionMessage(const char*, const char*) override { return 0; }
    // The path argument of the three file and folder dialogs stays unchanged.
    int ShowOpenFileDialog(const char*, CQDString&) override { return 0; }
    int ShowSaveFileDialog(const char*, CQDString&) override { return 0; }
    int ShowOpenFolderDialog(const char*, CQDString&) override { return 0; }
    int ShowDialog(CQDCfgDUIDialogLogicsBase*) override { return -1; }
    int ShowPacDialog() override { return 0; }
    void OnException(EQDException*) override {}
    void SetTitleText(const char*) override {}
    void SetMenuEnabled(int, bool, bool) override {}
    void CheckRadioMenuItem(int, int, int) override {}
    void CheckToolbarButton(int, bool) override {}
    void GetColumnListWidth(CQDNIFListColumnList&) override {}
    void GetColumnSortInfo(int& nColumn, bool& bAscending) override
    {
        // Both outputs are set, so a caller passing uninitialized variables still reads defined
        // values.
        nColumn = -1;
        bAscending = true;
    }
    void ResetColumnList(CQDNIFListColumnList&, int, bool) override {}
    void InsertNIFInfo(int, IQDNIFInfoIF*, bool) override {}
    void RefreshNIFInfo(IQDNIFInfoIF*) override {}
    void RemoveNIFInfo(IQDNIFInfoIF*) override {}
    void SetNIFIcon(IQDNIFInfoIF*, int) override {}
    void SetStatusBarProbeStatus(bool) override {}
};

