// config tests
// DialogLogicsLayoutTest: the dialog logic's layout: the button layout for one, two and three
// buttons, the layout constants read from definition elements (bad values included), and the
// defaults of a dialog that has no manager, pane or sizes.
#include <gtest/gtest.h>

#include <string>

#include "QDCfgDUIDialogLogicsBase.h"
#include "QDStringStream.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"

namespace
{

// A logic whose per-dialog choices the test sets; without a manager every string id is its own text.
class CTestLogics : public CQDCfgDUIDialogLogicsBase
{
public:
    bool bVersion = false;
    bool bTree = false;
    bool bOK = true;
    bool bCancel = true;
    bool bHelp = false;
    bool bModifyPassword = false;

    bool IsShowVersionDialog() override { return bVersion; }
    CDUIManager* GetUseDUIManager() override { return nullptr; }
    const char* GetOKButtonCaptionID() override { return "BUTTON_OK"; }
    const char* GetCancelButtonCaptionID() override { return "BUTTON_CANCEL"; }
    bool IsUseTreeDialog() override { return bTree; }
    bool IsUseHelpButton() override { return bHelp; }
    bool IsUseCancelButton() override { return bCancel; }
    bool IsUseOKButton() override { return bOK; }
    bool IsUseModifyPasswordButton() override { return bModifyPassword; }

    // The application's constants: border 12, pane 480 x 360, tree 170 + 8, buttons 96 x 28
    // 8 apart and 12 below the pane.
    void SetMetrics(unsigned long dwFlags, bool bUseTree)
    {
        // The members are written directly and not through SetupInfos, so the flags reach
        // LayoutButtons exactly as given: the TreeWithHelp row gets its Help button although bHelp
        // stays false.
        m_dwCreateButtonFlag = dwFlags;
        m_bUseTree = bUseTree;
        m_stBasicLayoutInfo.nDialogBorderWidth = 12;
        m_stBasicLayoutInfo.nDialogBorderHeight = 12;
        m_stLayoutPane.nWidth = 480;
        m_stLayoutPane.nHeight = 360;
        // Counts towards the right edge only when the tree is used: 12 + 170 + 8 + 480 = 670 in
        // place of 492.
        m_stLayoutTreeView.nWidth = 170;
        m_nTreeSeparatorWidth = 8;
        m_nButtonWidth = 96;
        m_nButtonHeight = 28;
        m_nButtonSeparatorWidth = 8;
        m_nButtonSeparatorHeight = 12;
    }
};

std::string Rect(const _DUI_LAYOUT_INFO& rect)
{
    return std::to_string(rect.nX) + "," + std::to_string(rect.nY) + "," + std::to_string(rect.nWidth) + "," +
           std::to_string(rect.nHeight);
}

const char* const kNone = "0,0,0,0";

struct SButtonCase
{
    // Becomes the last part of the test's name, so it must be unique and hold just letters, digits
    // and underscores.
    const char* szName;
    // As the rows and the caption checks show, 0x01 is OK, 0x02 Cancel, 0x04 Help and 0x10 the
    // modify-password button; 0x13 is thus OK, Cancel and modify password.
    unsigned long dwFlags;
    bool bTree;
    // With this set, flags 0x03 place OK alone, at 396, where Cancel would otherwise be; Cancel
    // stays at zeros although its flag is on.
    bool bVersion;
    // Each place lies one width and one gap, 96 + 8 = 104, left of the next. Without a tree the
    // last place starts at 492 - 96 = 396, the one before it at 292 and the first of three at 188;
    // with the tree they are 574, 470 and 366.
    const char* szOK;
    const char* szCancel;
    // Beside OK alone, Help still makes a row of three: OK takes 188, Help 292, and the last place
    // at 396 stays empty.
    const char* szHelp;
    const char* szModifyPassword;
};

// Right edge 12 + 480 = 492 (670 with the tree), top 12 + 360 + 12 = 384.
const SButtonCase kButtonCases[] = {
    {"OKOnly", 0x01, false, false, "396,384,96,28", kNone, kNone, kNone},
    {"CancelOnlyAtTheRightEdge", 0x02, false, false, kNone, "396,384,96,28", kNone, kNone},
    {"OKAndCancel", 0x03, false, false, "292,384,96,28", "396,384,96,28", kNone, kNone},
    {"TreeWithHelp", 0x07, true, false, "366,384,96,28", "470,384,96,28", "574,384,96,28", kNone},
    {"VersionKeepsCancelFlagButShowsOK", 0x03, false, true, "396,384,96,28", kNone, kNone, kNone},
    {"ModifyPasswordTakesTheThirdPlace", 0x13, false, false, "188,384,96,28", "292,384,96,28", kNone,
     "396,384,96,28"},
    // A Help button counts as three places even beside OK alone.
    {"HelpWithOKOnly", 0x05, false, false, "188,384,96,28", kNone, "292,384,96,28", kNone},
};

class ButtonLayout : public ::testing::TestWithParam<SButtonCase>
{
};

TEST_P(ButtonLayout, PlacesTheButtonsRightAlignedUnderThePane)
{
    const SButtonCase& c = GetParam();
    CTestLogics logics;
    logics.bVersion = c.bVersion;
    logics.SetMetrics(c.dwFlags, c.bTree);
    logics.LayoutButtons();
    EXPECT_EQ(c.szOK, Rect(logics.GetLayoutBtnOK()));
    EXPECT_EQ(c.szCancel, Rect(logics.GetLayoutBtnCancel()));
    EXPECT_EQ(c.szHelp, Rect(logics.GetLayoutBtnHelp()));
    EXPECT_EQ(c.szModifyPassword, Rect(logics.GetLayoutBtnModifyPassword()));
    EXPECT_EQ(c.dwFlags, logics.GetCreateButtonFlag());
    // A caption is filled in together with its flag and is empty without it; with no manager it
    // equals the string id.
    EXPECT_STREQ((c.dwFlags & 0x04) != 0 ? "BUTTON_HELP" : "", logics.GetBtnHelpCaption().GetBuffer());
    EXPECT_STREQ((c.dwFlags & 0x10) != 0 ? "BUTTON_EDIT_DIALOG" : "", logics.GetBtnModifyPasswordCaption().GetBuffer());
}

INSTANTIATE_TEST_SUITE_P(Flags, ButtonLayout, ::testing::ValuesIn(kButtonCases),
                         [](const ::testing::TestParamInfo<SButtonCase>& info) { return info.param.szName; });

// A definition element parsed from text.
class CElement
{
public:
    explicit CElement(const char* szXml)
    {
        CQDStringStream text;
        text.GetString() = szXml;
        m_Document.Parse(&text);
    }
    // The element belongs to m_Document, so the pointer holds good only while this CElement lives;
    // the tests keep it in a local variable.
    CQDXmlElement* Get() { return m_Document.GetDocumentElement(); }

private:
    CQDXmlDocument m_Document;
};

TEST(DialogLayoutConstants, ReadsEveryEntryOfAnElement)
{
    CElement element(R"(<Pane xmlns:qdcfg="urn:q">
        <qdcfg:TreeWidth value="150"/><qdcfg:TreeSeparatorWidth value="5"/>
        <qdcfg:ButtonSeparator width="4" height="9"/><qdcfg:ButtonSize width="80" height="24"/>
        <qdcfg:FontHeight value="13"/><qdcfg:DialogBorder width="10" height="11"/>
        <qdcfg:PaneSize width="300" height="200" autoHeight="false"/>
        <qdcfg:ControlSeparator width="3" height="2"/><qdcfg:ControlSize width="999" height="20"/>
        <qdcfg:DefaultControlBorder value="4"/></Pane>)");
    CTestLogics logics;
    logics.LoadDialogLayout(element.Get(), nullptr);
    const DUI_CTRL_BASIC_LAYOUT_INFO& info = logics.GetBasicLayoutInfo();
    EXPECT_EQ(150, logics.GetLayoutTreeView().nWidth);
    EXPECT_EQ(5, logics.GetTreeSeparatorWidth());
    EXPECT_EQ(4, logics.GetButtonSeparatorWidth());
    EXPECT_EQ(9, logics.GetButtonSeparatorHeight());
    EXPECT_EQ(80, logics.GetButtonWidth());
    EXPECT_EQ(24, logics.GetButtonHeight());
    EXPECT_EQ(13, info.nTextHeight);
    EXPECT_EQ(10, info.nDialogBorderWidth);
    EXPECT_EQ(11, info.nDialogBorderHeight);
    EXPECT_EQ(300, info.nPaneWidth);
    EXPECT_EQ(200, info.nPaneHeight);
    // Without the attribute the flag comes out true, as the next test shows, so false here is the
    // work of autoHeight="false".
    EXPECT_FALSE(info.bAutoPaneHeight);
    EXPECT_EQ(3, info.nControlSeparatorWidth);
    EXPECT_EQ(2, info.nControlSeparatorHeight);
    EXPECT_EQ(20, info.nControlHeight);
    EXPECT_EQ(4, info.nDefaultControlBorder);
}

TEST(DialogLayoutConstants, BadAndMissingValuesGiveTheDefaults)
{
    // Font height 0 becomes 16; a text that is no number reads as 0; missing entries and
    // attributes leave their targets; no control height gives text height + control border.
    CElement element(R"(<Pane xmlns:qdcfg="urn:q">
        <qdcfg:FontHeight value="0"/><qdcfg:ButtonSize width="wide"/>
        <qdcfg:PaneSize height="12x"/><qdcfg:DefaultControlBorder value="5"/></Pane>)");
    CTestLogics logics;
    // Known values go in first, so that a missing entry can be seen to leave its target alone: the
    // button height stays 28, the border 12 and the tree 170.
    logics.SetMetrics(0, false);
    logics.LoadDialogLayout(element.Get(), nullptr);
    const DUI_CTRL_BASIC_LAYOUT_INFO& info = logics.GetBasicLayoutInfo();
    EXPECT_EQ(16, info.nTextHeight);
    EXPECT_EQ(0, logics.GetButtonWidth());
    EXPECT_EQ(28, logics.GetButtonHeight());
    // A number with letters after it counts as no number at all: "12x" gives 0 and not 12.
    EXPECT_EQ(0, info.nPaneHeight);
    // The element gives no pane width, so this is still the starting 0; SetMetrics wrote its 480
    // to the layout pane, a different member.
    EXPECT_EQ(0, info.nPaneWidth);
    EXPECT_TRUE(info.bAutoPaneHeight);
    EXPECT_EQ(12, info.nDialogBorderWidth);
    EXPECT_EQ(170, logics.GetLayoutTreeView().nWidth);
    // 16 + 5 = 21: the sum uses the corrected font height, so the default of 16 must be in place
    // before the control height is derived.
    EXPECT_EQ(21, info.nControlHeight);
}

TEST(DialogLayoutConstants, SizeAndValueReportWhatWasFound)
{
    CElement element(R"(<Pane xmlns:qdcfg="urn:q"><qdcfg:A width="1"/><qdcfg:B height="2"/>
        <qdcfg:C width="3" height="4" value="5" autoHeight="false"/></Pane>)");
    CTestLogics logics;
    int nWidth = -1, nHeight = -1, nValue = -1;
    bool bAuto = true;
    // The result is a set of bits, 0x01 for a width found and 0x10 for a height, so both together
    // give 0x11 and a missing entry gives 0.
    EXPECT_EQ(0x01, logics.GetLayoutSize(element.Get(), nullptr, "qdcfg:A", nWidth, nHeight));
    EXPECT_EQ(0x10, logics.GetLayoutSize(element.Get(), nullptr, "qdcfg:B", nWidth, nHeight));
    EXPECT_EQ(0x11, logics.GetLayoutSize(element.Get(), nullptr, "qdcfg:C", nWidth, nHeight));
    EXPECT_EQ(0, logics.GetLayoutSize(element.Get(), nullptr, "qdcfg:Missing", nWidth, nHeight));
    // Still the values of qdcfg:C: the call for the missing entry in between wrote to neither
    // output.
    EXPECT_EQ(3, nWidth);
    EXPECT_EQ(4, nHeight);
    EXPECT_FALSE(logics.GetLayoutValue(element.Get(), nullptr, "qdcfg:A", nValue));
    EXPECT_TRUE(logics.GetLayoutValue(element.Get(), nullptr, "qdcfg:C", nValue));
    EXPECT_EQ(5, nValue);
    EXPECT_TRUE(logics.GetLayoutAutoHeight(element.Get(), nullptr, "qdcfg:C", bAuto));
    EXPECT_FALSE(bAuto);
    // Neither element nor manager: nothing is read.
    EXPECT_EQ(0, logics.GetLayoutSize(nullptr, nullptr, "qdcfg:C", nWidth, nHeight));
}

TEST(DialogLayoutConstants, ControlElementOverridesTheDialogMetrics)
{
    CElement element(R"(<UICtrl xmlns:qdcfg="urn:q"><qdcfg:ControlSize height="40"/></UICtrl>)");
    CTestLogics logics;
    // With an all-zero info the logic falls back on a text height of 16 and a control border of 6,
    // which the control layouts below build on.
    logics.SetupInfos(0x77, DUI_CTRL_BASIC_LAYOUT_INFO{});
    DUI_CTRL_BASIC_LAYOUT_INFO info{};
    logics.GetControlLayoutInfo(element.Get(), nullptr, info);
    EXPECT_EQ(40, info.nControlHeight);
    EXPECT_EQ(6, info.nDefaultControlBorder);
    // The same info goes in again with its 40 still inside; with no element the dialog's metrics
    // replace it.
    logics.GetControlLayoutInfo(nullptr, nullptr, info);
    EXPECT_EQ(16 + 6, info.nControlHeight);
}

TEST(DialogLogicsDefaults, WithoutManagerPaneAndSizesTheCanvasIs200By100)
{
    CTestLogics logics;
    logics.SetupInfos(0x77, DUI_CTRL_BASIC_LAYOUT_INFO{});
    EXPECT_EQ(200, logics.GetCanvasWidth());
    EXPECT_EQ(100, logics.GetCanvasHeight());
    EXPECT_EQ(16, logics.GetBasicLayoutInfo().nTextHeight);
    EXPECT_EQ(nullptr, logics.GetPane());
    // OK (0x01) and Cancel (0x02) are the two button choices CTestLogics leaves on by default, and
    // the flags hold just these two bits.
    EXPECT_EQ(0x03UL, logics.GetCreateButtonFlag());
    // After SetupInfos the logic counts as showing, until EndDialog ends that.
    EXPECT_TRUE(logics.IsShowing());
    // A logic without a manager or platform ends without a crash.
    logics.EndDialog(1);
    EXPECT_FALSE(logics.IsShowing());
}

} // namespace
