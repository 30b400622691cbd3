// dui - dialog framework
// DUIBasicControlWithStatic: CDUIBasicControlWithStatic, a basic control with its caption, prefix
// and suffix labels.
#pragma once

#include "DUIBasicControl.h"
#include "DUIPlatformIF.h"

// CDUIBasicControlWithStatic: the labels are platform controls of the types "Static_Caption",
// "Static_Prefix" and "Static_Suffix", made in the rectangles the layout parent gave, as children
// of the parent's platform control (not of the labelled control). A node has a label when its
// resolved caption, prefix or suffix text is not empty. Hiding or disabling the control does the
// same to its labels; SetCaption changes the caption label, not the control's own text.
class CDUIBasicControlWithStatic : public CDUIBasicControl
{
public:
    explicit CDUIBasicControlWithStatic(bool bTextAsCaption);

    void SetCaption(const char* szCaption, const char* szShortcut, int nRow, int nColumn) override;
    void SetEnabled(bool bEnabled) override;
    void SetVisible(bool bVisible) override;

    bool HasCaption() override;
    bool HasPrefix() override;
    bool HasSuffix() override;
    void CreateCaption() override;
    void CreatePrefix() override;
    void CreateSuffix() override;
    void DestroyLabels() override;

protected:
    DUI_PLATFORM_CONTROL m_hCaption = 0;
    DUI_PLATFORM_CONTROL m_hPrefix = 0;
    DUI_PLATFORM_CONTROL m_hSuffix = 0;

private:
    // The label of the kind in its rectangle, under the parent's platform control; 0 without a
    // platform or when the platform makes none.
    DUI_PLATFORM_CONTROL CreateLabel(const char* szType, int eAlign, int nRect);
    // A prefix or suffix label with its text.
    using TLabelText = void (IDUIPlatformIF::*)(const char*, DUI_PLATFORM_CONTROL, const char*, int, int);
    void CreateTextLabel(const char* szType, int eAlign, int nRect, const CQDString& strText,
                         DUI_PLATFORM_CONTROL& hLabel, TLabelText pfnSetText);
    // Each existing label, in the order caption, prefix, suffix.
    template <class TFn>
    void ForEachLabel(TFn fn);
};
