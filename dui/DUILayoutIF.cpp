// dui - dialog framework
// DUILayoutIF: the default layout settings and the reader of a node's "UILayoutInfo" element.
#include "DUILayoutIF.h"

#include <cstring>

#include "QDException.h"
#include "QDXmlElement.h"

namespace
{
// The reader belongs to the containers' code, whose module and file its errors name.
constexpr const char* kModule = "QDDUICtrl";
constexpr const char* kFile = "DUIBasicContainer";

// The "value" attribute of the first child of that name as an integer, when the child exists.
bool ReadIntValue(CQDXmlElement* pLayout, const char* szChild, int32_t& nField)
{
    CQDXmlElement* pChild = pLayout->GetChildElement(szChild);
    if (pChild == nullptr)
        return false;
    nField = pChild->GetAttributeInt("value", 0);
    return true;
}
} // namespace

void InitDUICtrlBasicLayoutInfo(DUI_CTRL_BASIC_LAYOUT_INFO& info)
{
    std::memset(&info, 0, sizeof(info));
    info.nCaptionWidthPer = 40;
    info.nPrefixWidthPer = 10;
    info.nControlWidthPer = 0;
    info.nSuffixWidthPer = 20;
    info.nIndentWidthPer = 0;
    info.nControlHeightPer = 100;
    info.bAutoPaneHeight = true;
    info.bUseCaptionHeight = true;
}

void ReadLayoutInfo(CQDXmlElement* pLayoutElement, DUI_CTRL_BASIC_LAYOUT_INFO& info)
{
    QD_WRAP_BEGIN
    if (pLayoutElement == nullptr)
        return;
    ReadIntValue(pLayoutElement, "CaptionWidthPer", info.nCaptionWidthPer);
    ReadIntValue(pLayoutElement, "ControlWidthPer", info.nControlWidthPer);
    if (ReadIntValue(pLayoutElement, "ControlHeightPer", info.nControlHeightPer))
        info.bUseCaptionHeight =
            pLayoutElement->GetChildElement("ControlHeightPer")->GetAttributeBool("useCaptionHeight", true);
    ReadIntValue(pLayoutElement, "PrefixWidthPer", info.nPrefixWidthPer);
    ReadIntValue(pLayoutElement, "SuffixWidthPer", info.nSuffixWidthPer);
    ReadIntValue(pLayoutElement, "IndentWidthPer", info.nIndentWidthPer);
    if (CQDXmlElement* pAlign = pLayoutElement->GetChildElement("Align"))
    {
        CQDString strAlign = pAlign->GetAttribute("value");
        if (strAlign == "right")
            info.eAlign = DUI_ALIGN_RIGHT;
        else if (strAlign == "center")
            info.eAlign = DUI_ALIGN_CENTER;
    }
    const bool bX = ReadIntValue(pLayoutElement, "XPosition", info.nXPosition);
    const bool bY = ReadIntValue(pLayoutElement, "YPosition", info.nYPosition);
    // An explicit position is never inherited from the parent.
    info.bUsePosition = bX || bY;
    QD_WRAP_END(kModule, kFile)
}
