// dui - dialog framework
// DUIBasicRadioButtonSet: CDUIBasicRadioButtonSet, the "RadioButtonSet" control, and
// DUI_RADIO_BUTTON, one of its buttons.
#pragma once

#include <cstddef>
#include <vector>

#include "DUIBasicControlWithStatic.h"
#include "QDString.h"

class CDUIEnumValue;

// One button of a set.
struct DUI_RADIO_BUTTON
{
    CQDString strType;           // "First_RadioButton" for the first button, "RadioButton" after it
    DUI_PLATFORM_CONTROL hButton = 0;    // 0 when the platform made none
    CDUIEnumValue* pEnumValue = nullptr; // the enumeration entry it stands for (not owned)
};

// CDUIBasicRadioButtonSet: one platform control for the set and one button inside it per entry of
// the enumeration of the node's item, side by side, or one per row when the node's "orient" is
// "TopBottom" (the set is then as many rows high as it has buttons, unless its layout gives a
// height). The value is the selected entry's value text (the index without an enumeration).
// The buttons are fixed at creation.
class CDUIBasicRadioButtonSet : public CDUIBasicControlWithStatic
{
public:
    CDUIBasicRadioButtonSet();
    // Frees the button records; their platform controls are DestroyLabels' work.
    ~CDUIBasicRadioButtonSet() override;

    void SetValue(CQDVariant* pValue, int nRow, int nColumn) override;
    void GetValue(CQDVariant* pValue, int nRow, int nColumn) override;
    void SetEnabled(bool bEnabled) override;
    void SetVisible(bool bVisible) override;
    // To the selected button, else the first; false without buttons.
    bool SetFocus() override;

    bool Create(CDUIManager* pManager, IDUIPlatformIF* pPlatform, CDUIPane* pPane, IDUILayoutIF* pParent,
                CDUINode* pNode) override;
    bool CreateMainControl() override;
    void DestroyLabels() override;

    virtual void CreateButtons();
    virtual bool IsTopBottom();
    virtual int GetButtonCount();

    // A copy of the button records; empty while the set has none.
    std::vector<DUI_RADIO_BUTTON> GetButtons() const { return m_Buttons; }

private:
    // fn(type, handle) for the set's own control and each button that has one.
    template <class TFn>
    void ForEachOwnControl(TFn fn);
    // Makes records without a type, a platform control or an entry up to nRecords of them.
    void AddEmptyButtons(size_t nRecords);

    int m_nButtonCount = 0;
    bool m_bTopBottom = false;
    // The records, m_nButtonCount of them once CreateButtons made them; empty before and after
    // DestroyLabels.
    std::vector<DUI_RADIO_BUTTON> m_Buttons;
};
