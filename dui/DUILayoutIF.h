// dui - dialog framework
// DUILayoutIF: IDUILayoutIF, the layout parent of controls, with its two records and their readers.
#pragma once

#include <cstdint>

#include "DUIPlatformIF.h"

class CQDXmlElement;
class IDUIControlIF;

// One rectangle in pixels, relative to the platform control of the layout parent.
struct _DUI_LAYOUT_INFO
{
    int32_t nX;
    int32_t nY;
    int32_t nWidth;
    int32_t nHeight;
};

// Positions in the rectangle set of a control.
enum DUI_LAYOUT_RECT_INDEX : int
{
    DUI_RECT_CAPTION = 0,
    DUI_RECT_PREFIX = 1,
    DUI_RECT_CONTROL = 2,
    DUI_RECT_SUFFIX = 3,
};

// The rectangle set of a control: caption label, prefix label, the control, suffix label; the
// rectangle of a label that does not exist stays all zero.
struct DUI_LAYOUT_RECTS
{
    _DUI_LAYOUT_INFO rects[4];
};

// The layout settings, copied by value between parents and controls. The pixel metrics come from
// the window side; the percentages are of the row width the parent gives.
typedef struct _DUI_CTRL_BASIC_LAYOUT_INFO
{
    int32_t nBorderWidth;            // side border of a group box
    int32_t nBorderHeight;           // bottom border of a group box
    int32_t nTextHeight;             // caption text height of a group box
    int32_t nDialogBorderWidth;      // left and right margin of a dialog
    int32_t nDialogBorderHeight;     // top and bottom margin of a dialog
    int32_t nPaneWidth;              // pane area of a dialog
    int32_t nPaneHeight;
    bool bAutoPaneHeight;            // a dialog takes its height from its content
    int32_t nControlHeight;          // height of one control row
    int32_t nDefaultControlBorder;   // carried only
    int32_t nControlSeparatorWidth;  // horizontal gap and inner margin of a container
    int32_t nControlSeparatorHeight; // vertical gap and inner margin of a container
    int32_t nCaptionWidthPer;
    int32_t nPrefixWidthPer;
    int32_t nControlWidthPer;        // 0 or less: what the labels leave
    int32_t nSuffixWidthPer;
    int32_t nIndentWidthPer;
    int32_t nControlHeightPer;       // of nControlHeight; 0 or less means 100
    bool bUseCaptionHeight;          // the labels take the control's height instead of one row
    int32_t nXPosition;              // used with bUsePosition, relative to the client area
    int32_t nYPosition;
    bool bUsePosition;               // placed at the position; the parent's running position stays
    int32_t eAlign;                  // of the row in the client width: 0 left, 1 center, 2 right
} DUI_CTRL_BASIC_LAYOUT_INFO;

// Every field zero or false, then the percentages 40, 10, 0, 20, 0, 100 and bAutoPaneHeight and
// bUseCaptionHeight true.
void InitDUICtrlBasicLayoutInfo(DUI_CTRL_BASIC_LAYOUT_INFO& info);

// Applies a node's "UILayoutInfo" element to the record: each child element present overwrites
// its field, absent ones leave theirs (inherited); bUsePosition is always written, true exactly
// when XPosition or YPosition is present. A null element changes nothing. Integer values that are
// absent, empty or not numeric read as 0.
void ReadLayoutInfo(CQDXmlElement* pLayoutElement, DUI_CTRL_BASIC_LAYOUT_INFO& info);

// IDUILayoutIF: the parent that places the controls made under it (a container, a modal dialog,
// or a dialog logic of the configuration side). "Node element" is the XML element of a layout
// node and "layout element" its UILayoutInfo child; either may be null.
class IDUILayoutIF
{
public:
    virtual ~IDUILayoutIF() = default;

    // The handle under which this parent's children are created.
    virtual DUI_PLATFORM_CONTROL GetPlatformHandle() = 0;
    // The handle that owns windows opened for a child (message boxes, file panels, nested dialogs).
    virtual DUI_PLATFORM_CONTROL GetDialogHandle() = 0;
    // Fills the child's rectangle set.
    virtual void CalcChildLayout(CQDXmlElement* pNodeElement, CQDXmlElement* pLayoutElement, bool bHasCaption,
                                 bool bHasPrefix, bool bHasSuffix, DUI_LAYOUT_RECTS& rects) = 0;
    // Records a created child control.
    virtual void AddChild(IDUIControlIF* pChild) { (void)pChild; }
    // The area in which children are laid out, relative to this parent's platform control.
    virtual void GetClientRect(int& nX, int& nY, int& nWidth, int& nHeight) = 0;
    // The settings to use for a dialog's pane.
    virtual void GetControlLayoutInfo(CQDXmlElement* pNodeElement, CQDXmlElement* pLayoutElement,
                                      DUI_CTRL_BASIC_LAYOUT_INFO& info) = 0;
    // A copy of this parent's own settings.
    virtual void GetLayoutInfo(DUI_CTRL_BASIC_LAYOUT_INFO& info) = 0;
    // A child was placed, or has grown, beyond the client area: the parent grows.
    virtual void ExtendForChild(CQDXmlElement* pNodeElement, CQDXmlElement* pLayoutElement,
                                const DUI_LAYOUT_RECTS& rects)
    {
        (void)pNodeElement;
        (void)pLayoutElement;
        (void)rects;
    }
    // Ends the modal dialog that contains this parent.
    virtual void EndDialog(int nResult) = 0;
    // Sets the title of that dialog (UTF-8).
    virtual void SetDialogCaption(const char* szCaption) { (void)szCaption; }
};
