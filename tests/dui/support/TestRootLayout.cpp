// dui tests - support
// TestRootLayout: the root layout parent of the control tests.
#include "TestRootLayout.h"

// Answers layout queries for a control under test straight from public fields, and only counts or
// stores what the control reports back. Fields are read at call time, so a test may change
// settings or the rectangle between calls.
CTestRootLayout::CTestRootLayout()
{
    InitDUICtrlBasicLayoutInfo(m_Info);
    m_Info.nControlHeight = 20;
}

void CTestRootLayout::CalcChildLayout(CQDXmlElement*, CQDXmlElement*, bool, bool, bool, DUI_LAYOUT_RECTS& rects)
{
    // Resetting the whole structure first keeps rectangles from an earlier layout from surviving
    // beside the control's.
    rects = DUI_LAYOUT_RECTS{};
    rects.rects[DUI_RECT_CONTROL] = {m_nX, m_nY, m_nWidth, m_nHeight};
}

void CTestRootLayout::GetClientRect(int& nX, int& nY, int& nWidth, int& nHeight)
{
    nX = m_nX;
    nY = m_nY;
    nWidth = m_nWidth;
    nHeight = m_nHeight;
}

void CTestRootLayout::GetControlLayoutInfo(CQDXmlElement*, CQDXmlElement*, DUI_CTRL_BASIC_LAYOUT_INFO& info)
{
    info = m_Info;
}

void CTestRootLayout::GetLayoutInfo(DUI_CTRL_BASIC_LAYOUT_INFO& info) { info = m_Info; }

void CTestRootLayout::ExtendForChild(CQDXmlElement*, CQDXmlElement*, const DUI_LAYOUT_RECTS&) { ++m_nExtendCount; }

void CTestRootLayout::EndDialog(int nResult) { m_EndResults.push_back(nResult); }

// A null caption is stored as an empty string, so the call still leaves an entry.
void CTestRootLayout::SetDialogCaption(const char* szCaption) { m_Captions.emplace_back(szCaption ? szCaption : ""); }
