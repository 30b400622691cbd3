// dui tests: the default layout settings and the reader of "UILayoutInfo" elements.
#include <gtest/gtest.h>

#include <cstring>

#include "DUILayoutIF.h"
#include "support/DUIModelTestHelpers.h"

// Sets the default record made by InitDUICtrlBasicLayoutInfo, and then the changes ReadLayoutInfo
// makes to an inherited record, against expected values. The first test checks the defaults alone.
// The table test starts each row from Parent(), parses the row's XML if it has some, lets
// ReadLayoutInfo write into that copy and compares the fields. A row therefore has to list
// inherited values as well as changed ones.
TEST(LayoutInfo, DefaultsAreThePercentagesAndBothFlags)
{
    DUI_CTRL_BASIC_LAYOUT_INFO info;
    // The non-zero pattern makes a field that the initialiser leaves out fail its comparison.
    // Plain stack memory could hold a zero by chance and pass.
    std::memset(&info, 0x5a, sizeof(info));
    InitDUICtrlBasicLayoutInfo(info);
    EXPECT_EQ(40, info.nCaptionWidthPer);
    EXPECT_EQ(10, info.nPrefixWidthPer);
    EXPECT_EQ(0, info.nControlWidthPer);
    EXPECT_EQ(20, info.nSuffixWidthPer);
    EXPECT_EQ(0, info.nIndentWidthPer);
    EXPECT_EQ(100, info.nControlHeightPer);
    EXPECT_TRUE(info.bAutoPaneHeight);
    EXPECT_TRUE(info.bUseCaptionHeight);
    EXPECT_FALSE(info.bUsePosition);
    EXPECT_EQ(0, info.nBorderWidth);
    EXPECT_EQ(0, info.nControlHeight);
    EXPECT_EQ(0, info.nDefaultControlBorder);
    EXPECT_EQ(0, info.nXPosition);
    EXPECT_EQ(0, info.nYPosition);
    EXPECT_EQ(0, info.eAlign);
}

namespace
{
// The parent's record that every row starts from: everything inherited is recognisable.
DUI_CTRL_BASIC_LAYOUT_INFO Parent()
{
    // The fields set below differ from the defaults, so a row can tell an inherited value from a
    // reset one. The rest stay at their defaults, which is why the rows expect 100 for the control
    // height and 40 for the caption width.
    DUI_CTRL_BASIC_LAYOUT_INFO info;
    InitDUICtrlBasicLayoutInfo(info);
    info.nXPosition = 7;
    info.nYPosition = 8;
    info.bUsePosition = true;
    info.eAlign = DUI_ALIGN_RIGHT;
    info.nControlWidthPer = 55;
    info.bUseCaptionHeight = false;
    return info;
}

struct LayoutCase
{
    const char* szName;
    const char* szXml; // the UILayoutInfo element; null for a node without one
    int nXPosition, nYPosition;
    bool bUsePosition;
    // Compared as a plain number: 2 is the DUI_ALIGN_RIGHT that Parent() sets, and 1 is what
    // 'center' gives.
    int eAlign;
    int nControlWidthPer, nControlHeightPer;
    bool bUseCaptionHeight;
    int nCaptionWidthPer;
};

// In these rows an element without XPosition or YPosition turns the inherited bUsePosition off,
// and one of the two is enough to keep it on. A ControlHeightPer without useCaptionHeight turns
// bUseCaptionHeight on.
const LayoutCase kCases[] = {
    {"NoElementInheritsAll", nullptr, 7, 8, true, 2, 55, 100, false, 40},
    {"NoPositionClearsUsePosition", "<UILayoutInfo><CaptionWidthPer value='30'/></UILayoutInfo>", 7, 8, false, 2, 55,
     100, false, 30},
    {"OnlyYPositionKeepsX", "<UILayoutInfo><YPosition value='25'/></UILayoutInfo>", 7, 25, true, 2, 55, 100, false,
     40},
    {"AlignLeftKeepsInherited", "<UILayoutInfo><Align value='left'/></UILayoutInfo>", 7, 8, false, 2, 55, 100, false,
     40},
    {"AlignCenter", "<UILayoutInfo><Align value='center'/></UILayoutInfo>", 7, 8, false, 1, 55, 100, false, 40},
    {"HeightWithoutFlagSetsUseCaptionHeight", "<UILayoutInfo><ControlHeightPer value='200'/></UILayoutInfo>", 7, 8,
     false, 2, 55, 200, true, 40},
    {"HeightWithFlagFalse",
     "<UILayoutInfo><ControlHeightPer value='200' useCaptionHeight='false'/></UILayoutInfo>", 7, 8, false, 2, 55, 200,
     false, 40},
    {"NonNumericReadsZero",
     "<UILayoutInfo><ControlWidthPer value='wide'/><ControlHeightPer value=''/></UILayoutInfo>", 7, 8, false, 2, 0, 0,
     true, 40},
    {"FirstOfANameCountsAnyOrder",
     "<UILayoutInfo><XPosition value='3'/><CaptionWidthPer value='11'/><CaptionWidthPer value='99'/></UILayoutInfo>",
     3, 8, true, 2, 55, 100, false, 11},
};
} // namespace

class ReadLayoutInfoTable : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P(ReadLayoutInfoTable, AppliesTheElement)
{
    const LayoutCase& c = GetParam();
    // Declared outside the conditional so that the parsed tree is still alive when ReadLayoutInfo
    // walks pElement.
    CQDXmlDocument document;
    CQDXmlElement* pElement = c.szXml == nullptr ? nullptr : DUIParseDocument(document, c.szXml);
    DUI_CTRL_BASIC_LAYOUT_INFO info = Parent();
    if (c.szXml == nullptr)
        info.bUsePosition = true; // a node without the element keeps even an explicit position
    ReadLayoutInfo(pElement, info);
    EXPECT_EQ(c.nXPosition, info.nXPosition);
    EXPECT_EQ(c.nYPosition, info.nYPosition);
    EXPECT_EQ(c.bUsePosition, info.bUsePosition);
    EXPECT_EQ(c.eAlign, info.eAlign);
    EXPECT_EQ(c.nControlWidthPer, info.nControlWidthPer);
    EXPECT_EQ(c.nControlHeightPer, info.nControlHeightPer);
    EXPECT_EQ(c.bUseCaptionHeight, info.bUseCaptionHeight);
    EXPECT_EQ(c.nCaptionWidthPer, info.nCaptionWidthPer);
    // Fields the element cannot name stay as they were.
    EXPECT_EQ(10, info.nPrefixWidthPer);
    EXPECT_TRUE(info.bAutoPaneHeight);
}

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ReadLayoutInfoTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.szName; });
