// dui tests: containers on the test platform: the row layout in a 400-pixel row, side-by-side and
// positioned children, unframed groups, growth up the parent chain, selector groups and disabling.
#include <gtest/gtest.h>

#include <string>

#include "DUIBasicContainer.h"
#include "DUINode.h"
#include "support/ControlFixture.h"

namespace
{
// Writes a rectangle as "x,y,width,height" with y counted from nY0, so that a row's expected text
// does not depend on how far down the pane the row was placed.
std::string Render(const _DUI_LAYOUT_INFO& r, int nY0)
{
    return std::to_string(r.nX) + "," + std::to_string(r.nY - nY0) + "," + std::to_string(r.nWidth) + "," +
           std::to_string(r.nHeight);
}

// The same text form for a control as the platform holds it. Its position is relative to the
// parent control: inside a group that lies at 4,4 a child can stand at 0,0.
std::string RenderShown(const CTestPlatform::Control& c)
{
    return std::to_string(c.nX) + "," + std::to_string(c.nY) + "," + std::to_string(c.nWidth) + "," +
           std::to_string(c.nHeight);
}

// Fills in the layout text alone, so these panes have no data types or setting items behind them.
SScriptSetTexts Layout(const std::string& strPanes)
{
    SScriptSetTexts texts;
    texts.strLayout = "<UILayout>" + strPanes + "</UILayout>";
    return texts;
}

// kRowCases finds these nodes by name, so a renamed node needs its case changed too. The heights
// of 50, 199 and 200 per cent lie on both sides of the full multiples of 100 at which a row is
// gained.
const std::string kRows = "<Pane name='Rows'>"
                          "<UICtrl name='Plain' type='Edit'/>"
                          "<UICtrl name='Right' type='Edit'><UILayoutInfo><Align value='right'/></UILayoutInfo></UICtrl>"
                          "<UICtrl name='Top' type='Edit' topCaption='true'/>"
                          "<UICtrl name='Half' type='Edit'><UILayoutInfo><ControlHeightPer value='50'/>"
                          "</UILayoutInfo></UICtrl>"
                          "<UICtrl name='Almost' type='Edit'><UILayoutInfo><ControlHeightPer value='199'/>"
                          "</UILayoutInfo></UICtrl>"
                          "<UICtrl name='Tall' type='Edit'><UILayoutInfo>"
                          "<ControlHeightPer value='200' useCaptionHeight='false'/></UILayoutInfo></UICtrl>"
                          "<UICtrl name='Centered' type='Edit'><UILayoutInfo><IndentWidthPer value='10'/>"
                          "<ControlWidthPer value='50'/><Align value='center'/></UILayoutInfo></UICtrl>"
                          "</Pane>";

// One row to lay out: szNode picks the node in kRows, szName becomes the name of the test, and
// bLabels asks for caption, prefix and suffix beside the control.
struct RowCase
{
    const char* szName;
    const char* szNode;
    bool bLabels;
    // Caption, prefix, control and suffix as "x,y,width,height", y from the row's top.
    const char* szRects[4];
    // How far the next row starts below.
    int nAdvance;
};

// With labels the 400 pixels are used up as 158 + 2 + 38 + 2 + 120 + 2 + 78, the twos being gaps.
// A caption on top leaves its 160 to the control, 160 + 120 = 280. Heights count whole rows of 20:
// 50 per cent gives 0, 199 gives 20, 200 gives 40, and the advance follows. "Centered" has an
// indent of 40, which leaves 360; half of that is 180, and x is 40 + (400 - 180) / 2 = 150.
const RowCase kRowCases[] = {
    {"CaptionPrefixControlSuffix", "Plain", true, {"0,0,158,20", "160,0,38,20", "200,0,120,20", "322,0,78,20"}, 20},
    {"RightAlignedShiftsBySix", "Right", true, {"6,0,158,20", "166,0,38,20", "206,0,120,20", "328,0,78,20"}, 20},
    {"TopCaption", "Top", true, {"0,0,280,20", "0,20,38,20", "40,20,280,20", "322,20,78,20"}, 40},
    {"LabelsKeepOneRowWithoutCaptionHeight",
     "Tall",
     true,
     {"0,0,158,20", "160,0,38,20", "200,0,120,40", "322,0,78,20"},
     40},
    {"HalfARowIsNoHeight", "Half", false, {"0,0,0,0", "0,0,0,0", "0,0,400,0", "0,0,0,0"}, 0},
    {"OneHundredNinetyNineIsOneRow", "Almost", false, {"0,0,0,0", "0,0,0,0", "0,0,400,20", "0,0,0,0"}, 20},
    {"CenteredAfterTheIndent", "Centered", false, {"0,0,0,0", "0,0,0,0", "150,0,180,20", "0,0,0,0"}, 20},
};
} // namespace

class RowLayoutTest : public ::testing::TestWithParam<RowCase>
{
};

TEST_P(RowLayoutTest, RectanglesOfA400PixelRow)
{
    CControlFixture fixture(Layout(kRows));
    fixture.Analyze();
    fixture.Generate("Rows");
    // An empty node name means the pane's own control, whose layout interface places the children.
    IDUILayoutIF* pPane = fixture.Control("Rows", "")->GetLayoutIF();
    ASSERT_NE(pPane, nullptr);
    const RowCase& row = GetParam();
    CDUINode* pNode = fixture.Node("Rows", row.szNode);
    DUI_LAYOUT_RECTS first{}, second{};
    // The same child is laid out twice because the call moves the pane's running position on: the
    // second result lies where the next row would, and the difference in y is the advance.
    pPane->CalcChildLayout(pNode->GetUIInfo(), pNode->GetLayoutInfo(), row.bLabels, row.bLabels, row.bLabels, first);
    pPane->CalcChildLayout(pNode->GetUIInfo(), pNode->GetLayoutInfo(), row.bLabels, row.bLabels, row.bLabels, second);
    // With labels the caption marks the row's top. The control cannot, since a caption on top
    // pushes it down, by 20 in "TopCaption". Without labels the control is the one rectangle there
    // is.
    const int nY0 = row.bLabels ? first.rects[DUI_RECT_CAPTION].nY : first.rects[DUI_RECT_CONTROL].nY;
    for (int i = 0; i < 4; ++i)
    {
        // Rectangles that were not asked for are expected as plain zeros; taking nY0 off them
        // would make y negative for a row further down.
        const bool bPresent = row.bLabels || i == DUI_RECT_CONTROL;
        EXPECT_EQ(row.szRects[i], Render(first.rects[i], bPresent ? nY0 : 0)) << "rectangle " << i;
    }
    EXPECT_EQ(row.nAdvance, second.rects[DUI_RECT_CONTROL].nY - first.rects[DUI_RECT_CONTROL].nY);
}

INSTANTIATE_TEST_SUITE_P(Rows, RowLayoutTest, ::testing::ValuesIn(kRowCases),
                         [](const ::testing::TestParamInfo<RowCase>& info) { return info.param.szName; });

// A test may set m_Configure and then calls Build. The helpers look nodes up in the pane named
// there, so they need Build first; an empty node name stands for the pane itself.
class ContainerTest : public ::testing::Test
{
protected:
    // Row height 20 and separators of 4 pixels.
    void Build(const std::string& strPanes, const char* szPane)
    {
        m_pFixture = std::make_unique<CControlFixture>(Layout(strPanes));
        // The expected numbers rest on these values: margins of 4 leave 392 of the 400 pixels, and
        // a framed group takes border 3 plus separator 4 from both sides, 392 - 14 = 378.
        m_pFixture->m_Root.m_Info.nControlSeparatorWidth = 4;
        m_pFixture->m_Root.m_Info.nControlSeparatorHeight = 4;
        m_pFixture->m_Root.m_Info.nBorderWidth = 3;
        m_pFixture->m_Root.m_Info.nBorderHeight = 3;
        m_pFixture->m_Root.m_Info.nTextHeight = 10;
        // Runs after the defaults, so a test can override them, and before the controls are
        // generated, so its sizes are in place when they are laid out.
        m_Configure(*m_pFixture);
        m_pFixture->Analyze();
        m_pFixture->Generate(szPane);
        m_strPane = szPane;
    }
    std::string Rect(const char* szNode) { return RenderShown(m_pFixture->Shown(m_strPane.c_str(), szNode)); }
    CTestPlatform::Control Shown(const char* szNode) { return m_pFixture->Shown(m_strPane.c_str(), szNode); }
    CDUIBasicControl* Control(const char* szNode) { return m_pFixture->Control(m_strPane.c_str(), szNode); }

    std::function<void(CControlFixture&)> m_Configure = [](CControlFixture&) {};
    std::unique_ptr<CControlFixture> m_pFixture;
    std::string m_strPane;
};

TEST_F(ContainerTest, LeftRightGroupPlacesChildrenSideBySideFromTheTop)
{
    Build("<Pane name='P'><CtrlGroup name='Row' type='None' orient='LeftRight'>"
          "<UICtrl name='A' type='Edit'><UILayoutInfo><ControlWidthPer value='20'/></UILayoutInfo></UICtrl>"
          "<UICtrl name='B' type='Edit'><UILayoutInfo><ControlWidthPer value='20'/></UILayoutInfo></UICtrl>"
          "<UICtrl name='C' type='Edit'><UILayoutInfo><ControlWidthPer value='20'/></UILayoutInfo></UICtrl>"
          "</CtrlGroup></Pane>",
          "P");
    // No separator margins in an unframed group; each child moves right by separator + row width.
    EXPECT_EQ("0,0,78,20", Rect("A"));
    // 20 per cent of 392 is 78, so the second child starts at 78 + 4 = 82 and the third at 82 + 82
    // = 164.
    EXPECT_EQ("82,0,78,20", Rect("B"));
    EXPECT_EQ("164,0,78,20", Rect("C"));
    // The group was one row high; its margins make the first child taller than its client area.
    EXPECT_EQ("4,4,392,32", Rect("Row"));
}

TEST_F(ContainerTest, PositionedChildrenKeepTheRunningPositionAndGrowNothing)
{
    Build("<Pane name='P'><UICtrl name='Low' type='Edit'><UILayoutInfo><XPosition value='10'/>"
          "<YPosition value='500'/></UILayoutInfo></UICtrl><UICtrl name='After' type='Edit'/></Pane>",
          "P");
    // The given position is added to the margin: 4 + 10 = 14 and 4 + 500 = 504. The row ends at
    // 524, far below the pane's 300, and still nothing grows.
    EXPECT_EQ("14,504,392,20", Rect("Low"));
    // A positioned child uses up no row, so the next one gets the first place.
    EXPECT_EQ("4,4,392,20", Rect("After"));
    EXPECT_EQ("0,0,400,300", Rect(""));
    EXPECT_EQ(m_pFixture->m_Platform.CountOf("MoveControl"), 0);
}

TEST_F(ContainerTest, UnframedAndSelectorGroupsStartAtTheTopLeftOverTheFullWidth)
{
    Build("<Pane name='P'><CtrlGroup name='Plain' type='None'><UICtrl name='In' type='Edit'/></CtrlGroup>"
          "<CtrlGroup name='Pick' type='Selector'>"
          "<CtrlGroup name='A' type='None'><UICtrl name='A1' type='Edit'/></CtrlGroup>"
          "<CtrlGroup name='B' type='None'><UICtrl name='B1' type='Edit'/></CtrlGroup>"
          "</CtrlGroup><CtrlGroup name='Framed' type='Normal'><UICtrl name='Boxed' type='Edit'/></CtrlGroup></Pane>",
          "P");
    EXPECT_EQ("0,0,392,20", Rect("In"));
    // The groups of a selector lie over one another; stacked like ordinary children, B would start
    // below A.
    EXPECT_EQ(Shown("A").nY, 0);
    EXPECT_EQ(Shown("B").nY, 0);
    EXPECT_EQ(Shown("A").nWidth, Shown("Pick").nWidth);
    // A framed group lays out inside its border, below its caption.
    const auto framed = Shown("Framed");
    EXPECT_EQ("7,18,378,20", Rect("Boxed"));
    EXPECT_EQ(framed.strType, "Panel_CtrlGroup");
}

TEST_F(ContainerTest, GrowthRunsUpTheChainToTheRoot)
{
    // The root is made too low for the content, so that generating the pane has to ask it for more
    // height.
    m_Configure = [](CControlFixture& f) { f.m_Root.m_nHeight = 100; };
    Build("<Pane name='P'><CtrlGroup name='Box' type='Normal' caption='f:Settings'>"
          "<UICtrl name='R1' type='Edit'/><UICtrl name='R2' type='Edit'/><UICtrl name='R3' type='Edit'/>"
          "</CtrlGroup></Pane>",
          "P");
    EXPECT_EQ("7,18,378,20", Rect("R1"));
    EXPECT_EQ("7,42,378,20", Rect("R2"));
    EXPECT_EQ("7,66,378,20", Rect("R3"));
    // The rows step by 24, height 20 plus separator 4, and the last ends at 66 + 20 = 86 inside
    // the box, which closes at 97. In the pane the box ends at 4 + 97 = 101, past the root's 100,
    // and the pane grows to 109.
    EXPECT_EQ("4,4,392,97", Rect("Box"));
    EXPECT_EQ("0,0,400,109", Rect(""));
    EXPECT_EQ(m_pFixture->m_Root.m_nExtendCount, 1);

    // The group box lies over the whole panel and shows the caption.
    const auto boxes = m_pFixture->m_Platform.FindControls("GroupBox");
    ASSERT_EQ(boxes.size(), 1u);
    CTestPlatform::Control box;
    ASSERT_TRUE(m_pFixture->m_Platform.GetControl(boxes[0], box));
    // The position is 0,0 because the panel "Box" is its parent, and the height of 97 shows that
    // it has the panel's final size.
    EXPECT_EQ("0,0,392,97", RenderShown(box));
    EXPECT_EQ(box.hParent, m_pFixture->Handle("P", "Box"));
    EXPECT_EQ(box.strCaption, "Settings");
}

TEST_F(ContainerTest, SelectorShowsOneGroupByName)
{
    Build("<Pane name='P'><CtrlGroup name='Pick' type='Selector'>"
          "<CtrlGroup name='A' type='None'/><CtrlGroup name='B' type='None'/></CtrlGroup>"
          "<UICtrl name='Other' type='Edit'/></Pane>",
          "P");
    // Asks the platform anew at each call, so it shows the effect of the latest SelectGroup.
    auto visible = [&] {
        return std::string(Shown("A").bVisible ? "A" : "-") + (Shown("B").bVisible ? "B" : "-");
    };
    EXPECT_EQ("AB", visible()); // generation shows the first and hides nothing
    Control("Pick")->SelectGroup("B");
    EXPECT_EQ("-B", visible());
    // A name that matches no group hides them all, whereas null goes back to the first group.
    Control("Pick")->SelectGroup("Z");
    EXPECT_EQ("--", visible());
    Control("Pick")->SelectGroup(nullptr);
    EXPECT_EQ("A-", visible());
    Control("")->SelectGroup("Other"); // not a selector
    EXPECT_TRUE(Shown("Other").bVisible);
    EXPECT_TRUE(Shown("Pick").bVisible);
}

TEST_F(ContainerTest, DisablingCascadesThroughGroupsAndTheirBoxes)
{
    Build("<Pane name='P'><CtrlGroup name='Outer' type='Checked'><UICtrl name='X' type='Edit'/>"
          "<CtrlGroup name='Inner' type='None'><UICtrl name='Y' type='CheckBox'/></CtrlGroup></CtrlGroup></Pane>",
          "P");
    // The call goes to the pane alone; the rest must follow through the containers, down to "Y"
    // two groups below.
    Control("")->SetEnabled(false);
    for (const char* szNode : {"", "Outer", "X", "Inner", "Y"})
        EXPECT_FALSE(Shown(szNode).bEnabled) << szNode;
    // The five nodes get one call each. The record is not cleared after Build, so the count also
    // shows that creation made no such call.
    EXPECT_EQ(m_pFixture->m_Platform.CountOf("SetEnabled"), 5 + 1); // and the group box
    EXPECT_FALSE(Control("Y")->IsEnabled());
}
