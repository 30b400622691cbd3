// dui - dialog framework
// DUIBasicControl: CDUIBasicControl, the platform-neutral control of one node of a pane.
#pragma once

#include <cstddef>
#include <vector>

#include "DUIControlIF.h"
#include "DUICtrlEventIF.h"
#include "QDString.h"

class CDUIManager;
class CDUINode;
class CDUIPane;
class CQDXmlElement;
class IDUIPlatformIF;

// CDUIBasicControl: owns one native control made through the platform and forwards to it with its
// type name and handle; without a platform control every operation does nothing or answers the
// stored state. It converts values by control type, keeps drop-down lists disabled on screen
// while they have no entries, and posts the platform's events to its pane's event thread.
// Created by a factory (SetActive, then Create; a failed Create means the factory deletes it)
// and ended by Destroy. Takes no lock; errors leave its operations as EQDException objects
// (module "QDDUICtrl"), and nothing leaves the IDUICtrlEventIF entries that the platform calls.
class CDUIBasicControl : public IDUIControlIF, public IDUICtrlEventIF
{
public:
    // bTextAsCaption: the node's text is shown with SetCaption (buttons, check boxes) instead of
    // SetValueString.
    explicit CDUIBasicControl(bool bTextAsCaption);
    CDUIBasicControl(const CDUIBasicControl&) = delete;
    CDUIBasicControl& operator=(const CDUIBasicControl&) = delete;
    // Leaves the platform control alone: that is Destroy's work.
    ~CDUIBasicControl() override;

    // ---- IDUIControlIF ----
    IDUILayoutIF* GetLayoutIF() override { return nullptr; }
    DUI_LAYOUT_RECTS GetLayoutRects() override;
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
    void SetEnabled(bool bEnabled) override;
    bool IsEnabled() override;
    bool IsControlEnabled() override;
    void SetVisible(bool bVisible) override;
    bool IsVisible() override;
    bool SetFocus() override;
    bool IsActive() override;
    void Destroy() override;
    void ShowErrorMessageBox(const char* szMessage, const char* szTitle) override;
    bool ShowConfirmMessageBox(const char* szMessage, const char* szTitle) override;
    void ShowInformationMessageBox(const char* szMessage, const char* szTitle) override;
    bool ShowInformationConfirmMessageBox(const char* szMessage, const char* szTitle) override;
    bool ShowWarningConfirmMessageBox(const char* szMessage, const char* szTitle) override;
    void ShowWarningMessageBox(const char* szMessage, const char* szTitle) override;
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
    int GetCount() override;
    void SelectItem(int nIndex) override;
    void UpSelected() override;
    void DownSelected() override;
    void ClearSelected() override;
    int GetSelectedIndex(int nIndex) override;
    int GetSelectedCount() override;
    DUI_PLATFORM_CONTROL GetPlatformControl() override { return m_hControl; }

    // ---- own operations ----
    // Stores the collaborators, lets the parent place the labels and the control, creates them;
    // the result of CreateMainControl.
    virtual bool Create(CDUIManager* pManager, IDUIPlatformIF* pPlatform, CDUIPane* pPane, IDUILayoutIF* pParent,
                        CDUINode* pNode);
    virtual bool IsFocus();
    // May the control take the first focus of its dialog.
    virtual void SetActive(bool bActive);
    // ---- IDUICtrlEventIF ----
    // Queues the event on the pane's event thread; false before Create.
    bool OnPlatformEvent(DUI_PLATFORM_CONTROL hControl, const char* szEventName) override;
    // Id 2 shows the node's item again without marking an unmodified item modified.
    void OnIODataChanged(DUI_PLATFORM_CONTROL hControl, int nEventId, void* pParam) override;
    // Whether the node has a caption, prefix or suffix label: none here.
    virtual bool HasCaption();
    virtual bool HasPrefix();
    virtual bool HasSuffix();
    virtual CDUINode* GetNode() { return m_pNode; }
    virtual void CreateCaption();
    virtual void CreatePrefix();
    virtual void CreateSuffix();
    // The native control; true for "Empty", which has none.
    virtual bool CreateMainControl();
    virtual void DestroyLabels();
    // The drop-down list's value mapping over the item's enumeration; row and column are unused.
    virtual void SelectItemByValue(CQDVariant* pValue, int nRow, int nColumn);
    virtual void ReadSelectedItem(CQDVariant* pValue, int nRow, int nColumn);

protected:
    // Stores the collaborators and takes the node's type name.
    void Attach(CDUIManager* pManager, IDUIPlatformIF* pPlatform, CDUIPane* pPane, IDUILayoutIF* pParent,
                CDUINode* pNode);
    // Lets the parent place the labels and the control with the layout element given, then creates
    // them: caption, prefix, the control, suffix. The result of CreateMainControl.
    bool CreateWithLayout(CQDXmlElement* pLayoutElement);
    bool HasPlatformControl() const { return m_hControl != 0 && m_pPlatform != nullptr; }
    const char* Type() const { return m_strType.GetBuffer(); }
    bool IsType(const char* szType) const { return m_strType == szType; }
    // A drop-down list or radio button set without entries keeps its on-screen state.
    bool IsEmptyChoice();
    // The dialog that owns windows opened for the control.
    DUI_PLATFORM_CONTROL DialogHandle();
    // The enumeration of the node's item, or null.
    CDUIEnumList* NodeEnumList() const;
    // The position of the first entry whose value text is the text, -1 when none is.
    static int EnumPositionOf(CDUIEnumList* pEnum, const CQDString& strValue);
    // The same for the value's text as ToString("") gives it.
    static int EnumPositionOf(CDUIEnumList* pEnum, const CQDVariant& value);
    // Whether the element (may be null) has the attribute with exactly that text, as GetAttribute
    // gives it.
    static bool AttributeIs(CQDXmlElement* pElement, const char* szName, const char* szText);

    CDUIManager* m_pManager = nullptr;
    IDUIPlatformIF* m_pPlatform = nullptr;
    CDUIPane* m_pPane = nullptr;
    IDUILayoutIF* m_pParent = nullptr;
    CDUINode* m_pNode = nullptr;
    DUI_LAYOUT_RECTS m_LayoutInfo{};
    bool m_bEnabled = true;
    bool m_bVisible = true;
    DUI_PLATFORM_CONTROL m_hControl = 0;
    bool m_bTextAsCaption;
    CQDString m_strType;
    bool m_bActive = true;

private:
    // How the control type shows a value, taken from the type name when the control attaches.
    enum class EValueKind
    {
        Text,
        Long,
        DateTime,
        Check,
        ThreeState,
        DropDown,
        Image,
        Animation
    };
    // What the control's type name says about it, found once when the control attaches.
    struct STypeTraits
    {
        EValueKind eKind;
        // A drop-down list or radio button set: its on-screen state waits for entries.
        bool bChoice;
    };
    static STypeTraits TypeTraitsOf(const CQDString& strType);

    // Forgets which entries SetEnumList showed: list positions then count over every entry.
    void ForgetShownEntries();
    // The enumeration position of the entry at the list position, -1 for one past the entries
    // SetEnumList showed; the list position itself while the list shows no enumeration.
    int ShownEntryAt(int nListPosition) const;
    // The list position at which SetEnumList showed the enumeration position, -1 when it did not
    // show it; the position itself while the list shows no enumeration.
    int ListPositionOf(int nEntry) const;

    // The enumeration position of each entry that SetEnumList showed, by list position, when it
    // left an entry out; empty while every shown entry is at its own position (or none shows).
    std::vector<int> m_EnumPositions;
    EValueKind m_eValueKind = EValueKind::Text;
    // How many entries SetEnumList showed; 0 while the list shows no enumeration.
    int m_nShownEntries = 0;
    bool m_bChoice = false;
};
