// dui tests - support
// TestRootLayout: CTestRootLayout, the root layout parent a dialog logic would be, with settings,
// a client rectangle and a handle the test chooses; it records growth, dialog ends and titles.
#pragma once

#include <string>
#include <vector>

#include "DUILayoutIF.h"

class CTestRootLayout : public IDUILayoutIF
{
public:
    // Default settings (InitDUICtrlBasicLayoutInfo) with a row height of 20; client (0, 0, 400, 300).
    CTestRootLayout();

    DUI_CTRL_BASIC_LAYOUT_INFO m_Info;
    DUI_PLATFORM_CONTROL m_hHandle = 0;
    int m_nX = 0, m_nY = 0, m_nWidth = 400, m_nHeight = 300;
    // What the root was told.
    int m_nExtendCount = 0;
    std::vector<int> m_EndResults;
    std::vector<std::string> m_Captions;

    DUI_PLATFORM_CONTROL GetPlatformHandle() override { return m_hHandle; }
    DUI_PLATFORM_CONTROL GetDialogHandle() override { return m_hHandle; }
    // The control takes the client rectangle; labels get none.
    void CalcChildLayout(CQDXmlElement* pNodeElement, CQDXmlElement* pLayoutElement, bool bHasCaption, bool bHasPrefix,
                         bool bHasSuffix, DUI_LAYOUT_RECTS& rects) override;
    void GetClientRect(int& nX, int& nY, int& nWidth, int& nHeight) override;
    void GetControlLayoutInfo(CQDXmlElement* pNodeElement, CQDXmlElement* pLayoutElement,
                              DUI_CTRL_BASIC_LAYOUT_INFO& info) override;
    void GetLayoutInfo(DUI_CTRL_BASIC_LAYOUT_INFO& info) override;
    void ExtendForChild(CQDXmlElement* pNodeElement, CQDXmlElement* pLayoutElement,
                        const DUI_LAYOUT_RECTS& rects) override;
    void EndDialog(int nResult) override;
    void SetDialogCaption(const char* szCaption) override;
};
