// dui - dialog framework
// DUIBasicContainer: CDUIBasicContainer, the control of a pane, dialog pane or control group and
// the layout parent of the controls inside it.
#pragma once

#include <vector>

#include "DUIBasicControl.h"
#include "DUILayoutIF.h"

// Group kinds of a container.
enum DUI_GROUP_KIND : int
{
    DUI_GROUP_PANE = 0,
    DUI_GROUP_BOX = 1,
    DUI_GROUP_BOX_WITH_CHECK = 2,
    DUI_GROUP_SELECTOR = 3,
    DUI_GROUP_NONE = 4
};

// CDUIBasicContainer: one platform panel ("Panel_Pane" or "Panel_CtrlGroup") and, for a framed
// group, a group box drawn over it that shows the caption. Children are laid out in rows from the
// top (side by side in a "LeftRight" container) as they are created: each row holds an optional
// caption, prefix, the control and an optional suffix, with widths in percent of the row. A child
// that does not fit makes the container grow, and it asks its own parent to grow in turn. The
// children are not owned (each node destroys its own control). Layout arithmetic saturates at the
// 32-bit range, so no definition value can overflow it.
class CDUIBasicContainer : public CDUIBasicControl, public IDUILayoutIF
{
public:
    CDUIBasicContainer();
    ~CDUIBasicContainer() override;

    // ---- IDUIControlIF ----
    IDUILayoutIF* GetLayoutIF() override { return this; }
    // The group box's caption; a container without a group box shows none.
    void SetCaption(const char* szCaption, const char* szShortcut, int nRow, int nColumn) override;
    // The panel, the group box and every child, each child container passing it on.
    void SetEnabled(bool bEnabled) override;
    // A selector shows the child group of that name (null or empty: the first) and hides the others.
    void SelectGroup(const char* szName) override;

    // ---- CDUIBasicControl ----
    bool CreateMainControl() override;
    void DestroyLabels() override;

    // ---- IDUILayoutIF ----
    DUI_PLATFORM_CONTROL GetPlatformHandle() override { return m_hControl; }
    DUI_PLATFORM_CONTROL GetDialogHandle() override;
    void CalcChildLayout(CQDXmlElement* pNodeElement, CQDXmlElement* pLayoutElement, bool bHasCaption, bool bHasPrefix,
                         bool bHasSuffix, DUI_LAYOUT_RECTS& rects) override;
    void AddChild(IDUIControlIF* pChild) override;
    void GetClientRect(int& nX, int& nY, int& nWidth, int& nHeight) override;
    void GetControlLayoutInfo(CQDXmlElement* pNodeElement, CQDXmlElement* pLayoutElement,
                              DUI_CTRL_BASIC_LAYOUT_INFO& info) override;
    void GetLayoutInfo(DUI_CTRL_BASIC_LAYOUT_INFO& info) override;
    void ExtendForChild(CQDXmlElement* pNodeElement, CQDXmlElement* pLayoutElement,
                        const DUI_LAYOUT_RECTS& rects) override;
    void EndDialog(int nResult) override;
    void SetDialogCaption(const char* szCaption) override;

    // Moves the panel (and the group box over it) to the control rectangle.
    virtual void MovePlatformControls();

    int GetGroupKind() const { return m_eGroupKind; }

private:
    std::vector<IDUIControlIF*> m_ChildList;
    DUI_CTRL_BASIC_LAYOUT_INFO m_stLayoutInfo;
    int m_nNextX = 0;
    int m_nNextY = 0;
    int m_eGroupKind = DUI_GROUP_NONE;
    DUI_PLATFORM_CONTROL m_hGroupBox = 0;
    CQDString m_strGroupBoxType;
    bool m_bLeftRight = false;
};
