// config tests
// DialogLogicsGoldenTest: each of the application's eight dialogs shown over the built definition
// set: its caption, button flags and captions, the six rectangles and the canvas against a golden
// table (QD_UPDATE_GOLDEN=1 writes the table anew).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "DUIInfoSet.h"
#include "QDStringStream.h"
#include "QDXmlDocument.h"
#include "support/DialogLogicsFixture.h"

namespace
{

// The path hangs off the source directory, so an update run rewrites the table in the source tree,
// whatever directory the test runs from.
const std::string kGolden = std::string(QD_TEST_SOURCE_DIR) + "/tests/config/golden/dialog-logics/layout.txt";

// Gives position first, then size: a rectangle at 12,12 that is 200 wide and 400 high becomes
// "12,12,200,400". The tests below compare against this exact form, as does the golden table, so a
// change here touches both.
std::string Rect(const _DUI_LAYOUT_INFO& rect)
{
    return std::to_string(rect.nX) + "," + std::to_string(rect.nY) + "," + std::to_string(rect.nWidth) + "," +
           std::to_string(rect.nHeight);
}

// Builds one dialog's block of the golden table from the getters alone. Call it while the dialog
// is shown. The order and wording of the lines are part of the golden text.
std::string Describe(CQDCfgDUIDialogLogics& logics)
{
    char flags[16];
    std::snprintf(flags, sizeof(flags), "0x%02lx", logics.GetCreateButtonFlag());
    std::ostringstream out;
    // Button captions stand in quotes so that an empty one still shows in the table as "".
    out << "[" << logics.GetPaneName().GetBuffer() << "]\n"
        << "caption=" << logics.GetDialogCaption().GetBuffer() << "\n"
        << "flags=" << flags << " tree=" << logics.IsUseTree() << " panel=" << logics.IsOnPanel() << "\n"
        << "ok=\"" << logics.GetBtnOKCaption().GetBuffer() << "\" cancel=\"" << logics.GetBtnCancelCaption().GetBuffer()
        << "\" help=\"" << logics.GetBtnHelpCaption().GetBuffer() << "\"/\"" << logics.GetBtnHelpShortcut().GetBuffer()
        << "\" modify=\"" << logics.GetBtnModifyPasswordCaption().GetBuffer() << "\"\n"
        << "rect.tree=" << Rect(logics.GetLayoutTreeView()) << "\n"
        << "rect.pane=" << Rect(logics.GetLayoutPane()) << "\n"
        << "rect.ok=" << Rect(logics.GetLayoutBtnOK()) << "\n"
        << "rect.cancel=" << Rect(logics.GetLayoutBtnCancel()) << "\n"
        << "rect.help=" << Rect(logics.GetLayoutBtnHelp()) << "\n"
        << "rect.modify=" << Rect(logics.GetLayoutBtnModifyPassword()) << "\n"
        << "canvas=" << logics.GetCanvasWidth() << "x" << logics.GetCanvasHeight() << "\n"
        << "text=" << logics.GetBasicLayoutInfo().nTextHeight
        << " control=" << logics.GetBasicLayoutInfo().nControlHeight << "\n";
    return out.str();
}

class DialogLogicsGolden : public CDialogLogicsFixture
{
};

TEST_F(DialogLogicsGolden, EveryDialogMatchesTheTable)
{
    CTestRecord record;
    // The order here is the order of the blocks in the golden table; moving an entry changes the
    // table even if no dialog changed.
    CQDCfgDUIDialogLogics* logics[] = {
        m_pManager->GetDeviceSettingLogics(), m_pManager->GetSendProgressLogics(),
        m_pManager->GetInputPasswordLogics(), m_pManager->GetModifyPasswordLogics(),
        m_pManager->GetOptionSettingLogics(), m_pManager->GetShowVersionLogics(),
        m_pManager->GetShowStateLogics(),    m_pManager->GetDeviceStatusListLogics()};
    std::string table;
    for (CQDCfgDUIDialogLogics* pLogics : logics)
    {
        Show(*pLogics, &record, QDCFG_EXEC_DEVICE_SETTING);
        table += Describe(*pLogics);
        // The window title is the dialog's caption.
        EXPECT_EQ(pLogics->GetDialogCaption().GetBuffer(), m_Platform.GetDialogCaption(pLogics->GetDialog()));
        // Each dialog is ended, and its result 0 collected, before the next one is shown.
        pLogics->EndDialog(0);
        EXPECT_EQ(0, WaitEnded(*pLogics));
    }
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is opened again for reading. In an update run the comparison below therefore reads
    // back what was just written.
    if (std::getenv("QD_UPDATE_GOLDEN") != nullptr)
        std::ofstream(kGolden) << table;
    std::ifstream in(kGolden);
    std::stringstream golden;
    // If the file cannot be opened, nothing is copied and the golden text stays empty, so the
    // comparison fails instead of passing unnoticed.
    golden << in.rdbuf();
    EXPECT_EQ(golden.str(), table);
}

TEST_F(DialogLogicsGolden, ACaptionWithoutTextIsTheApplicationCaption)
{
    // A logics object of the test's own, set up under a name that has neither a caption text nor a
    // pane.
    CQDCfgDUIDialogLogics logics;
    logics.Setup("DLG_WITHOUT_TEXT", m_pManager.get(), &m_Platform, nullptr);
    Show(logics, nullptr, QDCFG_EXEC_NONE);
    EXPECT_EQ(Text("APP_CAPTION"), logics.GetDialogCaption().GetBuffer());
    EXPECT_EQ(Text("APP_CAPTION"), m_Platform.GetDialogCaption(logics.GetDialog()));
    // No pane of that name: the header's pane size, and OK and Cancel.
    EXPECT_EQ(nullptr, logics.GetPane());
    EXPECT_EQ(0x03UL, logics.GetCreateButtonFlag());
    logics.EndDialog(0);
    EXPECT_EQ(0, WaitEnded(logics));
}

TEST_F(DialogLogicsGolden, ControlsOfATreeDialogLiveOnItsPanel)
{
    struct
    {
        CQDCfgDUIDialogLogics* pLogics;
        bool bPanel;
        const char* szClient;
    } const cases[] = {
        // The test platform answers 600 x 600 for every client size.
        {m_pManager->GetOptionSettingLogics(), true, "0,0,600,600"},
        {m_pManager->GetShowVersionLogics(), false, "12,12,480,360"},
    };
    for (const auto& c : cases)
    {
        Show(*c.pLogics, nullptr, QDCFG_EXEC_NONE);
        // Checks both directions: with a panel the two handles must differ, without one they must
        // be the same.
        EXPECT_EQ(c.bPanel, c.pLogics->GetPlatformHandle() != c.pLogics->GetDialogHandle());
        EXPECT_EQ(c.pLogics->GetDialog(), c.pLogics->GetDialogHandle());
        _DUI_LAYOUT_INFO client{};
        c.pLogics->GetClientRect(client.nX, client.nY, client.nWidth, client.nHeight);
        EXPECT_EQ(c.szClient, Rect(client));
        DUI_LAYOUT_RECTS rects;
        c.pLogics->CalcChildLayout(nullptr, nullptr, true, true, true, rects);
        // With no caption asked for, the control takes the whole client rectangle and the caption
        // rectangle stays all zero.
        EXPECT_EQ(c.szClient, Rect(rects.rects[DUI_RECT_CONTROL]));
        EXPECT_EQ("0,0,0,0", Rect(rects.rects[DUI_RECT_CAPTION]));
        // The panes were made under that handle.
        EXPECT_FALSE(m_Platform.FindControls("Panel_Pane", c.pLogics->GetPlatformHandle()).empty());
        c.pLogics->EndDialog(0);
        EXPECT_EQ(0, WaitEnded(*c.pLogics));
    }
}

TEST_F(DialogLogicsGolden, TheDeviceDefinitionsConstantsWinInTheSettingsDialog)
{
    // A device set whose layout header sets the tree and the buttons; the pane size stays the
    // application's for the settings dialog (520 x 400).
    CDUIInfoSet set;
    CQDXmlDocument* pLayout = set.Add("UILayout", "UILayout.xml");
    CQDStringStream text;
    // The adjacent raw strings join into one XML document, which must be in the stream before
    // Parse reads it.
    text.GetString() =
        R"(<UILayoutTree xmlns="http://quindara.invalid/Quindara/DynamicUI/1-0" )"
        R"(xmlns:qdcfg="http://quindara.invalid/Quindara/Config/1-0"><Header>)"
        R"(<qdcfg:TreeWidth value="200"/><qdcfg:ButtonSize width="120" height="30"/></Header></UILayoutTree>)";
    pLayout->Parse(&text);
    CDUIManager device;
    // The layout has to be parsed by now, since this call takes the definitions from the set. The
    // application's manager goes in as the second argument.
    device.Analyzes(&set, m_pManager.get());
    CTestRecord record(&device);
    // The dialog belongs to the application's manager; the device's constants reach it through the
    // record passed to Show.
    CQDCfgDUIDialogLogics& settings = *m_pManager->GetDeviceSettingLogics();
    Show(settings, &record, QDCFG_EXEC_DEVICE_SETTING);
    EXPECT_EQ("12,12,200,400", Rect(settings.GetLayoutTreeView()));
    // The pane starts 8 to the right of the tree: 12 + 200 + 8 = 220. It ends at 220 + 520 = 740.
    EXPECT_EQ("220,12,520,400", Rect(settings.GetLayoutPane()));
    // The buttons are 12 below the pane, 12 + 400 + 12 = 424, and are aligned to its right edge:
    // Help ends at 620 + 120 = 740, and Cancel and OK each sit 128 further left, the width plus a
    // gap of 8.
    EXPECT_EQ("364,424,120,30", Rect(settings.GetLayoutBtnOK()));
    EXPECT_EQ("492,424,120,30", Rect(settings.GetLayoutBtnCancel()));
    EXPECT_EQ("620,424,120,30", Rect(settings.GetLayoutBtnHelp()));
    // A margin of 12 closes the canvas on both sides: 740 + 12 = 752 wide, and 424 + 30 + 12 = 466
    // high.
    EXPECT_EQ(752, settings.GetCanvasWidth());
    EXPECT_EQ(466, settings.GetCanvasHeight());
    settings.EndDialog(0);
    EXPECT_EQ(0, WaitEnded(settings));
    // Comes after the dialog has ended, because the record shown in it refers to this manager.
    device.Terminate();
}

} // namespace
