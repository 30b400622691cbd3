// dui tests - support
// TestControl: CTestControl, a recording control double; containers are also layout parents.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "DUIControlIF.h"
#include "QDVariant.h"

// CTestControl: every call the framework makes is appended to a shared log as "<name>.<Op>[ args]";
// the shown value, the enabled, visible and active states and the rectangles are set by the test.
// Destroy logs and deletes the object.
class CTestControl : public IDUIControlIF, public IDUILayoutIF
{
public:
    // The log is shared: the control keeps it alive, and several controls given the same pointer
    // write into one sequence. A null log turns recording off.
    CTestControl(std::string strName, bool bContainer, std::shared_ptr<std::vector<std::string>> pLog);

    // The single value behind all value calls. UpdateFromIOData and SetValue write it,
    // ReadToIOData and GetValue read it, and rows and columns are not told apart.
    CQDVariant m_Value;
    // Changed by the test or by SetEnabled.
    bool m_bEnabled = true;
    // Starts as shown; SetVisible overwrites whatever the test put here.
    bool m_bVisible = true;
    // No method changes this, not even SetFocus, so a test that needs an active control sets it by
    // hand.
    bool m_bActive = false;
    // Value-initialised, and returned as it stands by GetLayoutRects; the layout calls of this
    // class do not fill it.
    DUI_LAYOUT_RECTS m_Rects{};
    // What the folder and file panels answer ("" is a cancel).
    std::string m_strChosenPath;
    // What FindItem answers.
    int m_nFoundItem = -1;
    // What GetCount answers.
    int m_nCount = 0;
    // What the confirming message boxes and the selection queries answer.
    bool m_bAnswer = true;
    // The answer of GetSelectedIndex. SelectItem, UpSelected, DownSelected and ClearSelected just
    // log and leave it alone, so a test that expects the selection to move must set it itself.
    int m_nSelectedIndex = -1;
    // The answer of GetSelectedCount, independent of m_nSelectedIndex: setting an index of 2 does
    // not raise the count from -1.
    int m_nSelectedCount = -1;

    // ---- IDUIControlIF ----
    IDUILayoutIF* GetLayoutIF() override { return m_bContainer ? this : nullptr; }
    DUI_LAYOUT_RECTS GetLayoutRects() override { return m_Rects; }
    // Takes over the item's value and logs it, while ReadToIOData goes the other way without a
    // line.
    void UpdateFromIOData(CDUIIOData* pIOData) override;
    void ReadToIOData(CDUIIOData* pIOData) override;
    void PostPlatformEvent(int nEventId, void* pParam) override;
    void FireEvent(const CQDString& strEventName, CQDScriptParams* pInitParam, DUI_PLATFORM_CONTROL hControl) override;
    void SetListItems(CDUITable* pTable) override;
    void SetEnumList(CDUIEnumList* pEnumList) override;
    void SetDropDownHeight(int nItemCount) override;
    void SetImage(IQDStream* pImageData, int nRow, int nColumn) override;
    void SetSystemImage(int eSystemImageType) override;
    void SetAnimation(IQDStream* pImageData, int nRow, int nColumn) override;
    void SetCaption(const char* szCaption, const char* szShortcut, int nRow, int nColumn) override;
    void SetValue(CQDVariant* pValue, int nRow, int nColumn) override;
    void LoadTextFile(CQDVariant* pFileName, int nRow, int nColumn) override;
    void GetValue(CQDVariant* pValue, int nRow, int nColumn) override;
    // Leaves no log line; a test reads m_bEnabled or IsEnabled to see the effect.
    void SetEnabled(bool bEnabled) override { m_bEnabled = bEnabled; }
    bool IsEnabled() override { return m_bEnabled; }
    // Shares one flag with IsEnabled, so the two cannot differ on this double.
    bool IsControlEnabled() override { return m_bEnabled; }
    void SetVisible(bool bVisible) override;
    bool IsVisible() override { return m_bVisible; }
    // Logs the request and reports success, but does not make IsActive true.
    bool SetFocus() override;
    bool IsActive() override { return m_bActive; }
    // Ends the object's life, so a control made for a test must be on the heap and must not be
    // deleted a second time.
    void Destroy() override;
    void ShowErrorMessageBox(const char* szMessage, const char* szTitle) override;
    bool ShowConfirmMessageBox(const char* szMessage, const char* szTitle) override;
    void ShowInformationMessageBox(const char* szMessage, const char* szTitle) override;
    bool ShowInformationConfirmMessageBox(const char* szMessage, const char* szTitle) override;
    bool ShowWarningConfirmMessageBox(const char* szMessage, const char* szTitle) override;
    void ShowWarningMessageBox(const char* szMessage, const char* szTitle) override;
    // Returns m_strChosenPath, as the file dialog does, so one setting answers both.
    CQDString ShowOpenFolderDialog(const char* szTitle, const char* szDefPath) override;
    CQDString ShowSaveOpenFileDialog(const char* szTitle, const char* szDefPath, const DUI_FILE_TYPE_LIST& types,
                                     bool bOpen) override;
    void EndDialog(int nResult) override;
    void SetDialogCaption(const char* szCaption) override;
    void SelectGroup(const char* szName) override;
    void SetRange(long lMin, long lMax) override;
    int FindItem(const char* szText, int nColumn) override;
    void Sort(int nColumn, int eOrder) override;
    void InsertItem(int nIndex, CQDVariant* pValue) override;
    void RemoveAt(int nIndex) override;
    void AddItem(CQDVariant* pValue) override;
    void RemoveAll() override;
    // Returns the preset m_nCount; AddItem, InsertItem, RemoveAt and RemoveAll do not alter it.
    int GetCount() override { return m_nCount; }
    void SelectItem(int nIndex) override;
    void UpSelected() override;
    void DownSelected() override;
    void ClearSelected() override;
    // The index argument is ignored, so a loop over several selected entries gets the same answer
    // each time.
    int GetSelectedIndex(int /*nIndex*/) override { return m_nSelectedIndex; }
    int GetSelectedCount() override { return m_nSelectedCount; }
    // This and the two handles of the layout interface are 0, as no platform window stands behind
    // the control.
    DUI_PLATFORM_CONTROL GetPlatformControl() override { return 0; }

    // ---- IDUILayoutIF ----
    DUI_PLATFORM_CONTROL GetPlatformHandle() override { return 0; }
    DUI_PLATFORM_CONTROL GetDialogHandle() override { return 0; }
    void CalcChildLayout(CQDXmlElement* pNodeElement, CQDXmlElement* pLayoutElement, bool bHasCaption,
                         bool bHasPrefix, bool bHasSuffix, DUI_LAYOUT_RECTS& rects) override;
    // Logs the child's test name and takes no ownership; the child must be destroyed by someone
    // else.
    void AddChild(IDUIControlIF* pChild) override;
    void GetClientRect(int& nX, int& nY, int& nWidth, int& nHeight) override;
    void GetControlLayoutInfo(CQDXmlElement* pNodeElement, CQDXmlElement* pLayoutElement,
                              DUI_CTRL_BASIC_LAYOUT_INFO& info) override;
    void GetLayoutInfo(DUI_CTRL_BASIC_LAYOUT_INFO& info) override;

    // Lets a parent's AddChild name the child in its own log line.
    const std::string& GetTestName() const { return m_strName; }

private:
    // Adds the name and a dot in front of the line, so callers pass just the operation and its
    // arguments.
    void Log(const std::string& strLine);

    std::string m_strName;
    // Decides whether GetLayoutIF gives this object or null, which is how a caller learns if
    // children can be placed in it.
    bool m_bContainer;
    // Shared with the test and other controls, so the lines stay readable after Destroy has
    // deleted this object.
    std::shared_ptr<std::vector<std::string>> m_pLog;
};
