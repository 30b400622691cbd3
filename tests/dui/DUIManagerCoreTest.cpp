// dui tests: the dialog manager's analysis, model lookups, panes and factories, script runners,
// text references and registry, on definition sets built in memory and the real script engine.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DUIDataType.h"
#include "DUIEventThread.h"
#include "DUIIOData.h"
#include "DUIManager.h"
#include "DUINode.h"
#include "DUIPane.h"
#include "DUIScriptExtend.h"
#include "DUIStringTable.h"
#include "QDLocalizeUtility.h"
#include "QDScriptParams.h"
#include "QDThread.h"
#include "support/DUIModelTestHelpers.h"
#include "support/DUISetBuilder.h"
#include "support/DUITestSupport.h"
#include "support/TestFactory.h"
#include "support/TestSpreadSheet.h"
#include "support/TestValueProvider.h"

namespace
{
// The outer provider of the tests: "Rec(text)" appends to the record; "Outer.Terminate" and
// "Outer.Analyzes" call the manager and record the class of the exception they raise.
class CRecorder : public IQDScriptExtendIF
{
public:
    // Borrowed pointer, set by the fixture before it installs the recorder; the two "Outer." calls
    // dereference it unchecked.
    CDUIManager* m_pManager = nullptr;
    // Holds the entries in the order the scripts made their calls, which is what the ordering
    // tests compare; a test clears it before checking a second run.
    std::vector<std::string> m_Record;

    // The return value tells whether the name is handled here. The Throws scripts of the runner
    // tests rely on the false at the end, since their call to Nobody.Knows() must find nobody to
    // answer it.
    bool CallFunction(const char* name, CQDScriptParams& params, int, void*) override
    {
        const std::string strName(name);
        if (strName == "Rec")
        {
            // A call without arguments still leaves an entry, an empty string, so the number of
            // entries equals the number of "Rec" calls.
            m_Record.push_back(params.GetCount() > 0 ? params.GetAt(0)->ToString("").GetBuffer() : "");
            return true;
        }
        if (strName == "Outer.Terminate" || strName == "Outer.Analyzes")
        {
            // The exception is stopped here instead of passing through the script engine, so the
            // script goes on with its next statement. StopAll needs this: its Outer.Analyzes()
            // runs although Outer.Terminate() before it was refused.
            TQDExceptionHolder caught = Caught([&] {
                if (strName == "Outer.Terminate")
                    m_pManager->Terminate();
                else
                    m_pManager->Analyzes(nullptr, nullptr);
            });
            m_Record.push_back(strName + " " + Describe(caught));
            return true;
        }
        return false;
    }
    CQDString GetDebugText() override { return CQDString(); }
};

// Base of the fixtures below. A test fills m_Set, calls Analyze() and then questions m_Manager,
// while scripts report through m_Recorder. Derived fixtures call this SetUp first and add their
// documents before they analyze.
class DUIManagerCoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The back pointer is set before the recorder is installed, so no script can reach an
        // "Outer." call while it is null.
        m_Recorder.m_pManager = &m_Manager;
        m_Manager.SetScriptExtendIF(&m_Recorder);
    }
    void TearDown() override
    {
        // m_Recorder is declared after m_Manager and is therefore destroyed first. Terminating
        // here ends the manager's work while the recorder, the set and the members of derived
        // fixtures still exist.
        m_Manager.Terminate();
        // The creator is static and shared by all managers. The one installed by the spreadsheet
        // test captures a local counter by reference, so it must not outlast that test.
        CDUIManager::SetSpreadSheetCreator(nullptr);
    }
    // With a null provider the set itself supplies the values; tests that want values of their own
    // pass a CTestValueProvider.
    void Analyze(IDUIIODataIF* pProvider = nullptr) { m_Manager.Analyzes(&m_Set, pProvider); }

    // The manager points to this object (GetInfoSet returns its address), so it is declared before
    // m_Manager and destroyed after it.
    CDUIInfoSet m_Set;
    CDUIManager m_Manager;
    CRecorder m_Recorder;
};

// ---- analysis ---------------------------------------------------------------------------------

TEST_F(DUIManagerCoreTest, ElementsForOtherSystemsAreDroppedBeforeTheLayoutIsRead)
{
    // An element stays if it has no os attribute or if the attribute is exactly 'Mac'. The lower
    // case 'mac' of the pane "Gone" does not match, so that pane is dropped.
    DUIAddSetDocument(m_Set, "UILayout",
                      "<UILayout os='Win'><Pane name='Main'><UICtrl name='Mac' os='Mac'/><UICtrl name='Any'/>"
                      "<UICtrl name='Win' os='Win'/><UICtrl name='Blank' os=''/>"
                      "<CtrlGroup name='Group' os='Linux'><UICtrl name='Inner'/></CtrlGroup></Pane>"
                      "<Pane name='Gone' os='mac'/></UILayout>");
    Analyze();
    CDUIPane* pMain = m_Manager.GetPane("Main");
    ASSERT_NE(pMain, nullptr); // the root element stays whatever its attribute says
    for (const char* szKept : {"Mac", "Any"})
        EXPECT_NE(pMain->GetNode(szKept), nullptr) << szKept;
    // An empty os attribute counts as another system, unlike a missing one. "Inner" has no
    // attribute of its own and goes because its group is dropped with its content.
    for (const char* szGone : {"Win", "Blank", "Group", "Inner"})
        EXPECT_EQ(pMain->GetNode(szGone), nullptr) << szGone;
    EXPECT_EQ(m_Manager.GetPane("Gone"), nullptr);
}

TEST_F(DUIManagerCoreTest, TextsDroppedForOtherSystemsAreNoLongerLookedUp)
{
    // The string table is read before the analysis drops the elements of other systems: an id then
    // gives the text that remains for it, and no dropped element is read.
    DUIAddSetDocument(m_Set, "StringInfo",
                      "<StringInfo><s id='W' os='Win' shortcut='w'>Windows<b/>text</s><s id='W'>Any</s>"
                      "<s id='M' os='Mac'>Mac</s><s id='L' os='Linux'>Linux</s></StringInfo>");
    // The tables are built while both elements with the id W are present, so this test fails if
    // the analysis leaves the table pointing at the first one.
    m_Set.RebuildTables();
    Analyze();
    // The old content shows that the lookup writes the shortcut even when there is none: the
    // remaining W has no shortcut attribute, so the string must end up empty.
    CQDString strShortcut("old");
    EXPECT_STREQ(m_Manager.GetText("s:W", &strShortcut, nullptr).GetBuffer(), "Any");
    EXPECT_STREQ(strShortcut.GetBuffer(), "");
    EXPECT_STREQ(m_Manager.GetText("s:M", nullptr, nullptr).GetBuffer(), "Mac");
    // No element with this id remains, so the lookup gives back the identifier itself.
    EXPECT_STREQ(m_Manager.GetText("s:L", nullptr, nullptr).GetBuffer(), "L");
}

TEST_F(DUIManagerCoreTest, ProviderIsTheOneGivenElseTheSetItself)
{
    DUIAddSetDocument(m_Set, "DeviceInfo", "<DeviceInformation><Data><Model>KX-1</Model></Data></DeviceInformation>");
    DUIAddSetDocument(m_Set, "SettingItems", "<SettingItemList><IOData name='Model'/></SettingItemList>");
    m_Set.RebuildTables();
    // No provider is passed, so the item "Model" takes its value from the DeviceInfo document of
    // the set.
    Analyze();
    EXPECT_EQ(std::string(m_Manager.GetIODatas()->Find("Model")->ToString("").GetBuffer()), "KX-1");

    CTestValueProvider provider;
    provider.Put("Model", DUIText("Other"));
    // A second analysis of the same set replaces the result of the first: the item now has the
    // provider's "Other" and no longer "KX-1".
    Analyze(&provider);
    EXPECT_EQ(std::string(m_Manager.GetIODatas()->Find("Model")->ToString("").GetBuffer()), "Other");
    EXPECT_FALSE(provider.Calls().empty());

    // A null set empties the manager even though a provider is given; the items of the previous
    // analysis must not stay behind.
    m_Manager.Analyzes(nullptr, &provider);
    EXPECT_EQ(m_Manager.GetInfoSet(), nullptr);
    EXPECT_EQ(m_Manager.GetIODatas()->GetCount(), 0);
}

TEST_F(DUIManagerCoreTest, PlainItemsOfEverySettingItemsDocumentLoadBeforeAnyArray)
{
    // The array is put in the first document and its size item in the second on purpose. Loading
    // document by document would meet the array before PortCount exists.
    DUIAddSetDocument(m_Set, "SettingItems",
                      "<SettingItemList><IODataArray name='Port' arraySizeSource='PortCount'/></SettingItemList>");
    DUIAddSetDocument(m_Set, "SettingItems",
                      "<SettingItemList><IOData name='PortCount' dataType='N' default='3'/></SettingItemList>");
    DUIAddSetDocument(m_Set, "DataTypes", "<DataTypeList><DataType name='N' base='SInt32'/></DataTypeList>");
    CTestValueProvider provider;
    provider.Put("PortCount", LongValue(3));
    Analyze(&provider);
    // A size of 3 gives names up to Port_3, so the suffix of the last element equals the size and
    // Port_4 must not exist.
    EXPECT_NE(m_Manager.GetIODatas()->Find("Port_3"), nullptr);
    EXPECT_EQ(m_Manager.GetIODatas()->Find("Port_4"), nullptr);
}

TEST_F(DUIManagerCoreTest, EveryInitializeRunsBeforeTheFirstAfterInitialize)
{
    // Two items with both events make the order visible: handling one item at a time would record
    // "init A", "after A" before "init B". The work item W has only an Initialize action.
    DUIAddSetDocument(m_Set, "SettingItems",
                      "<SettingItemList>"
                      "<IOData name='A'><Action event='Initialize' name='InitA'/>"
                      "<Action event='AfterInitialize' name='AfterA'/></IOData>"
                      "<IOData name='B'><Action event='Initialize' name='InitB'/>"
                      "<Action event='AfterInitialize' name='AfterB'/></IOData>"
                      "<IOData name='W' work='true'><Action event='Initialize' name='InitW'/></IOData>"
                      "</SettingItemList>");
    DUIAddSettingItemActions(m_Set, "void InitA() { Rec(\"init A\"); }\nvoid InitB() { Rec(\"init B\"); }\n"
                                    "void AfterA() { Rec(\"after A\"); }\nvoid AfterB() { Rec(\"after B\"); }\n"
                                    "void InitW() { Rec(\"init W\"); }\n");
    Analyze();
    // In the full pass the work item's Initialize runs with the others, in document order, and the
    // AfterInitialize actions follow only then.
    EXPECT_EQ(m_Recorder.m_Record,
              (std::vector<std::string>{"init A", "init B", "init W", "after A", "after B"}));
    // One item alone: a work item runs nothing.
    m_Recorder.m_Record.clear();
    m_Manager.InitializeIOData(m_Manager.GetIODatas()->Find("W"));
    // For a single ordinary item both phases run directly after each other.
    m_Manager.InitializeIOData(m_Manager.GetIODatas()->Find("A"));
    EXPECT_EQ(m_Recorder.m_Record, (std::vector<std::string>{"init A", "after A"}));
}

TEST_F(DUIManagerCoreTest, HeaderElementsFirstOfANameWins)
{
    DUIAddSetDocument(m_Set, "UILayout",
                      "<UILayout xmlns:qdcfg='urn:qdcfg'><Header><qdcfg:NIFListColumns n='1'/><Other/>text</Header>"
                      "</UILayout>");
    DUIAddSetDocument(m_Set, "UILayout",
                      "<UILayout xmlns:qdcfg='urn:qdcfg'><Header><qdcfg:NIFListColumns n='2'/></Header></UILayout>");
    // A layout without a Header element must be passed over without disturbing what the other
    // documents gave.
    DUIAddSetDocument(m_Set, "UILayout", "<UILayout><NoHeader/></UILayout>");
    Analyze();
    // The key is the element name as written, prefix included.
    IQDXmlNode* pColumns = m_Manager.GetUIInfoHeader("qdcfg:NIFListColumns");
    ASSERT_NE(pColumns, nullptr);
    // The attribute tells the two elements apart: n is 1 in the first document and 2 in the
    // second, so the later one has not replaced the earlier.
    EXPECT_EQ(std::string(pColumns->ToString(true).GetBuffer()), "<qdcfg:NIFListColumns n=\"1\"/>");
    EXPECT_NE(m_Manager.GetUIInfoHeader("Other"), nullptr);
    EXPECT_EQ(m_Manager.GetUIInfoHeader("Missing"), nullptr);
    m_Manager.Terminate();
    // The lookup is emptied by Terminate, so a header node must be looked up again after it and
    // not be kept by the caller.
    EXPECT_EQ(m_Manager.GetUIInfoHeader("Other"), nullptr);
}

TEST_F(DUIManagerCoreTest, SpreadSheetsAreKeptByNameUntilTerminate)
{
    EXPECT_EQ(m_Manager.GetSpreadSheet("Import"), nullptr); // no creator installed
    int nMade = 0;
    // The counter is captured by reference to show how often the manager really asks for a new
    // sheet.
    CDUIManager::SetSpreadSheetCreator([&nMade] {
        ++nMade;
        return new CTestSpreadSheet();
    });
    IDUISpreadSheetIF* pSheet = m_Manager.GetSpreadSheet("Import");
    ASSERT_NE(pSheet, nullptr);
    EXPECT_EQ(m_Manager.GetSpreadSheet("Import"), pSheet);
    EXPECT_NE(m_Manager.GetSpreadSheet("Export"), pSheet);
    // Gives the sheet some lines, so that a sheet surviving Terminate would be noticed by its line
    // count below.
    pSheet->Create(2, 2);
    m_Manager.Terminate();
    // The new pointer is not compared with pSheet, because a new object may be given the same
    // address. The line count of 0 and the counter prove that it is fresh.
    IDUISpreadSheetIF* pFresh = m_Manager.GetSpreadSheet("Import");
    ASSERT_NE(pFresh, nullptr);
    EXPECT_EQ(pFresh->GetLineCount(), 0);
    // The three are "Import", "Export" and "Import" again after Terminate; the repeated lookup of
    // "Import" before it made none.
    EXPECT_EQ(nMade, 3);
}

TEST_F(DUIManagerCoreTest, FreshTerminateGivesTheListItsTokenAndKeepsTheSetUp)
{
    // A separate manager is used because this one must never have been analyzed when it is
    // terminated.
    CDUIManager manager;
    manager.SetDialogTitle("Title");
    // The manager's own address serves merely as a recognizable pointer to compare with later.
    manager.SetExtendScriptParam(&manager);
    manager.Terminate();
    manager.InitializeIODatas(); // would wait for ever without the token
    manager.Terminate();
    // The title and the script parameter are set by the program and do not come from a definition
    // set, so they survive both Terminate calls.
    EXPECT_EQ(std::string(manager.GetTitle("").GetBuffer()), "Title");
    EXPECT_EQ(manager.GetExtendScriptParam(), &manager);
    EXPECT_EQ(manager.GetIOData("", nullptr), nullptr);
}

TEST_F(DUIManagerCoreTest, LookupsRegisterTheirListenerAndArraysAddTheClone)
{
    DUIAddSetDocument(m_Set, "DataTypes", "<DataTypeList><DataType name='N' base='SInt32'/></DataTypeList>");
    DUIAddSetDocument(m_Set, "SettingItems",
                      "<SettingItemList><IOData name='Dest' ioName='Device.Dest' dataType='N'>"
                      "<Action event='SetValue' name='OnSet'/></IOData></SettingItemList>");
    CTestValueProvider provider;
    // The value is stored under the name of the clone, not of the template: the index is appended
    // to the ioName, so "Device.Dest" with index 2 reads "Device.Dest2".
    provider.Put("Device.Dest2", LongValue(41));
    Analyze(&provider);
    CDUIIOData* pTemplate = m_Manager.GetIOData("Dest", nullptr);
    ASSERT_NE(pTemplate, nullptr);
    // The index goes onto both names: the clone is found as "Dest2" and reads from "Device.Dest2".
    // It shares the template's data type and takes over its actions, and its value is loaded at
    // once, giving 41.
    CDUIIOData* pClone = m_Manager.AddArrayIOData(pTemplate, 2, nullptr);
    ASSERT_NE(pClone, nullptr);
    EXPECT_EQ(m_Manager.GetIODatas()->Find("Dest2"), pClone);
    EXPECT_EQ(std::string(pClone->GetIOName().GetBuffer()), "Device.Dest2");
    EXPECT_EQ(pClone->GetDataType(), pTemplate->GetDataType());
    EXPECT_EQ(std::string(pClone->GetActionName("SetValue").GetBuffer()), "OnSet");
    EXPECT_EQ(pClone->ToLong(0), 41);
    EXPECT_EQ(m_Manager.AddArrayIOData(nullptr, 3, nullptr), nullptr);
    // Adding index 2 again would give a second "Dest2". It raises an exception instead of
    // replacing the item, so pointers to the first clone keep their meaning.
    TQDExceptionHolder twice = Caught([&] { m_Manager.AddArrayIOData(pTemplate, 2, nullptr); });
    EXPECT_NE(dynamic_cast<EQDInvalidParamException*>(twice.get()), nullptr);
    EXPECT_EQ(m_Manager.GetDataType("", nullptr), nullptr);
    EXPECT_NE(m_Manager.GetDataType("N", nullptr), nullptr);
    EXPECT_EQ(m_Manager.GetTable("None", nullptr), nullptr);
}

TEST_F(DUIManagerCoreTest, ImageNamesMustStayBelowTheRoot)
{
    CDUITempFolder folder;
    CQDLocalizeUtility paths;
    // The root must be set before a stream is requested, as names are taken relative to it.
    paths.SetRootPath(folder.Path().c_str());
    m_Manager.SetPathInfo(paths);
    IQDStream* pStream = m_Manager.GetImageStream("images/logo.png");
    ASSERT_NE(pStream, nullptr);
    // The same pointer comes back for the same name, so streams are kept and callers share one
    // object.
    EXPECT_EQ(m_Manager.GetImageStream("images/logo.png"), pStream);
    // Covers absolute names, leading and inner parent steps, backslashes and the empty name.
    // "a/../../x.png" ends one level above the root, while "a\..\x.png" would end inside it and is
    // refused all the same.
    for (const char* szBad : {"/etc/passwd", "../x.png", "a/../../x.png", "a\\..\\x.png", ""})
    {
        EXPECT_EQ(m_Manager.GetImageStream(szBad), nullptr) << szBad;
        EXPECT_EQ(m_Manager.GetAnimationStream(szBad), nullptr) << szBad;
    }
    // Two dots inside a file name are no parent step, so a plain search for ".." would wrongly
    // refuse this one.
    EXPECT_NE(m_Manager.GetAnimationStream("spin..gif"), nullptr);
}

// ---- text references ----------------------------------------------------------------------------

class DUIManagerTextTest : public DUIManagerCoreTest
{
protected:
    void SetUp() override
    {
        DUIManagerCoreTest::SetUp();
        // The doubled backslashes are C++ escapes: the document holds a backslash followed by an
        // n, and it is the text lookup that turns the pair into a line break.
        DUIAddSetDocument(m_Set, "StringInfo",
                          "<StringInfo><s id='TITLE_A' shortcut='T'>Title A</s><s id='x'>Ex</s>"
                          "<s id='TWO'>Line\\nTwo</s><s id='LIMITS'>Between $(MINVALUE) and $(MAXVALUE)</s>"
                          "<s id='SIGNS'>C:\\n\\ $5 ($)</s>"
                          "</StringInfo>");
        DUIAddSetDocument(m_Set, "DataTypes",
                          "<DataTypeList><DataType name='Port' base='SInt32'><MinValue value='1'/>"
                          "<MaxValue value='255'/></DataType></DataTypeList>");
        DUIAddSetDocument(m_Set, "SettingItems",
                          "<SettingItemList><IOData name='Addr' default='10.0.0.1'/></SettingItemList>");
        // The string table has to exist before the texts are looked up, and it is built from the
        // documents added so far, so this follows the StringInfo document.
        m_Set.RebuildTables();
        CQDLocalizeUtility paths;
        paths.SetRootPath(m_Folder.Path().c_str());
        m_Manager.SetPathInfo(paths);
        m_Manager.SetDialogTitle("Dialog");
        Analyze();
        // The value is set by hand so that the "d:Addr" and "$(Addr)" cases do not depend on what
        // the analysis loads for the item.
        m_Manager.GetIODatas()->Find("Addr")->SetString(CQDString("10.0.0.1"));
    }
    // The characters are copied into the std::string within the return statement, so the result
    // does not depend on the life of the string the manager returned.
    std::string Text(const char* szText, CDUIDataType* pType = nullptr)
    {
        return m_Manager.GetText(szText, nullptr, pType).GetBuffer();
    }
    CDUITempFolder m_Folder;
};

TEST_F(DUIManagerTextTest, ReferencesResolveByKind)
{
    CDUIDataType* pPort = m_Manager.GetDataTypes()->Find("Port");
    ASSERT_NE(pPort, nullptr);
    // "s:" looks up an identifier, "l:" does the same and appends a colon, "d:" gives an item's
    // value and "f:" the text itself. Without a prefix the whole text is taken as an identifier,
    // which is why "s" and "d" alone give themselves.
    struct Case
    {
        const char* szText;
        // When set, the Port type is passed and its limits 1 and 255 fill $(MINVALUE) and
        // $(MAXVALUE); without a type these placeholders stay as written. Port has no length rule,
        // so $(MINLENGTH) gives 0.
        bool bWithType;
        // Line breaks are expanded for identifiers but not for "f:" texts. In SIGNS only the pair
        // of backslash and n changes: the lone backslash, "$5" and "($)" stay as they are.
        const char* szExpected;
    } cases[] = {
        {"s:TITLE_A", false, "Title A"},
        {"TITLE_A", false, "Title A"},
        {"l:TITLE_A", false, "Title A:"},
        {"x", false, "Ex"},
        {"s:UNKNOWN", false, "UNKNOWN"},
        {"d:Addr", false, "10.0.0.1"},
        {"d:Nobody", false, ""},
        {"f:abc", false, "abc"},
        {"s:TWO", false, "Line\nTwo"},
        {"f:Line\\nTwo", false, "Line\\nTwo"},
        {"s:LIMITS", true, "Between 1 and 255"},
        {"f:$(MINLENGTH)-$(MAXVALUE)", true, "0-255"},
        {"s:LIMITS", false, "Between $(MINVALUE) and $(MAXVALUE)"},
        {"s:SIGNS", true, "C:\n\\ $5 ($)"},
        {"l:TWO", false, "Line\nTwo:"},
        // An unknown identifier is the text itself, expanded as a table's text is.
        {"s:One\\nTwo", false, "One\nTwo"},
        {"l:$(MAXVALUE)", true, "255:"},
        {"s", false, "s"},
        {"d", false, "d"},
        {"", false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.szText, c.bWithType ? pPort : nullptr), c.szExpected) << c.szText;
    // The shortcut is preset to show both effects: a table text overwrites it with its own "T",
    // and the "f:" text after it empties it.
    CQDString strShortcut("old");
    EXPECT_EQ(std::string(m_Manager.GetText("s:TITLE_A", &strShortcut, nullptr).GetBuffer()), "Title A");
    EXPECT_EQ(std::string(strShortcut.GetBuffer()), "T");
    m_Manager.GetText("f:x", &strShortcut, nullptr);
    EXPECT_EQ(strShortcut.GetLength(), 0);
    // An "r:" reference gives a path and not the content of the file: the rest of the text is
    // resolved by the path settings of the manager.
    EXPECT_EQ(Text("r:help.txt"), m_Manager.GetPathInfo()->GetLocalizedPath("help.txt").GetBuffer());
    // Without a string table identifiers give nothing, labels only the colon.
    CDUIManager bare;
    EXPECT_EQ(std::string(bare.GetText("TITLE_A", nullptr, nullptr).GetBuffer()), "");
    EXPECT_EQ(std::string(bare.GetText("l:TITLE_A", nullptr, nullptr).GetBuffer()), ":");
}

TEST_F(DUIManagerTextTest, ReferenceKindsAndPrefixes)
{
    struct Case
    {
        const char* szText;
        // The kind is 0 for s, 1 for d, 2 for r, 3 for f and 5 for l; 4 means that no prefix was
        // found. Prefixes are case sensitive and need their colon, so "S:a" and "s" are both kind
        // 4 and keep their whole text.
        int nKind;
        const char* szRest;
    } cases[] = {{"s:a", 0, "a"}, {"d:a", 1, "a"}, {"r:a", 2, "a"}, {"f:a", 3, "a"}, {"l:a", 5, "a"},
                 {"S:a", 4, "S:a"}, {"x", 4, "x"},   {"", 4, ""},     {"f:", 3, ""},
                 {"s", 4, "s"}};
    for (const Case& c : cases)
    {
        // The parser changes its argument by cutting off the prefix, so each case works on its own
        // string.
        CQDString strText(c.szText);
        EXPECT_EQ(m_Manager.ParseTextReference(strText), c.nKind) << c.szText;
        EXPECT_EQ(std::string(strText.GetBuffer()), c.szRest) << c.szText;
    }
}

TEST_F(DUIManagerTextTest, FormatTextExpandsParametersAndItems)
{
    // Positions count from 0: "msg" is 0, "a" is 1 and "b" is 2.
    CQDScriptParams params;
    for (const char* szValue : {"msg", "a", "b"})
        params.AddNew()->SetString(CQDString(szValue));
    struct Case
    {
        const char* szText;
        // When false a null list is passed, and a numbered reference then gives nothing instead of
        // failing.
        bool bParams;
        // The position that $(1) stands for, so $(n) reads position nFirst + n - 1. With 2, $(1)
        // is "b" and $(2) would be position 3, past the end, and gives nothing. With -1, $(2)
        // reaches "msg" and $(3) reaches "a".
        int nFirst;
        // $(0) names nothing, although the sum would give position 0, and a number too large for
        // an integer must not wrap round to a valid position. Other names are looked up as items.
        // "$$(" gives a literal "$(", and an unclosed reference drops the rest of the text.
        const char* szExpected;
    } cases[] = {
        {"f:$(1)-$(2)", true, 1, "a-b"},
        {"f:$(1)-$(2)", true, 2, "b-"},
        {"f:abc $(x", true, 1, "abc "},
        {"f:$(0)$()$(9)|", true, 1, "|"},
        {"f:$(1)", false, 1, ""},
        {"f:$(1)$(2)$(3)|", true, -1, "msga|"}, // indexes before the list name nothing
        {"f:$(99999999999999999999)|", true, 2, "|"},
        {"f:at $(Addr).", true, 1, "at 10.0.0.1."},
        {"f:$(Nobody)!", true, 1, "!"},
        {"f:no references", true, 1, "no references"},
        {"f:cost $$(1) and $(1)", true, 1, "cost $(1) and a"},
        {"f:$$(", true, 1, "$("},
        {"s:TITLE_A", true, 1, "Title A"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(m_Manager.FormatText(c.szText, c.bParams ? &params : nullptr, c.nFirst).GetBuffer()),
                  c.szExpected)
            << c.szText << " from " << c.nFirst;
}

TEST_F(DUIManagerTextTest, TitlesAndMessageBoxKinds)
{
    // An empty or null title falls back to the dialog title; any other is resolved like a text
    // reference.
    EXPECT_EQ(std::string(m_Manager.GetTitle("").GetBuffer()), "Dialog");
    EXPECT_EQ(std::string(m_Manager.GetTitle(nullptr).GetBuffer()), "Dialog");
    EXPECT_EQ(std::string(m_Manager.GetTitle("s:TITLE_A").GetBuffer()), "Title A");
    struct Case
    {
        // Names are matched exactly, case included: "Error" is 3, while "error", an unknown name,
        // the empty string and null share kind 4.
        const char* szType;
        int nKind;
    } cases[] = {{"Information", 0}, {"Question", 1}, {"Exclamation", 2}, {"Error", 3},
                 {"error", 4},       {"", 4},         {nullptr, 4},       {"Warning", 4}};
    for (const Case& c : cases)
        EXPECT_EQ(m_Manager.GetMessageBoxType(c.szType), c.nKind) << (c.szType != nullptr ? c.szType : "null");
}

// ---- the registry -----------------------------------------------------------------------------

TEST(DUIManagerRegistryTest, NamedManagersAreCreatedFoundAttachedAndDeleted)
{
    // The registry is static and outlives a single test, so it is emptied first to make the
    // lookups below independent of what ran before.
    CDUIManager::DeleteAllManagers();
    EXPECT_EQ(CDUIManager::FindManager("a"), nullptr);
    CDUIManager* pA = CDUIManager::CreateManager("a");
    ASSERT_NE(pA, nullptr);
    // Creating a name that exists returns the registered manager and makes no second one.
    EXPECT_EQ(CDUIManager::CreateManager("a"), pA);
    EXPECT_EQ(std::string(pA->GetName()->GetBuffer()), "a");
    CDUIManager own;
    // A name in use is refused, so the manager already registered as "a" stays reachable.
    EXPECT_FALSE(CDUIManager::AttachManager("a", &own));
    EXPECT_TRUE(CDUIManager::AttachManager("own", &own));
    EXPECT_EQ(CDUIManager::FindManager("own"), &own);
    CDUIManager::DeleteManager("own"); // attached: forgotten, not deleted
    EXPECT_EQ(CDUIManager::FindManager("own"), nullptr);
    // Succeeds because the deletion above freed the name; a forgotten manager can be attached
    // again.
    EXPECT_TRUE(CDUIManager::AttachManager("own", &own));
    CDUIManager::CreateManager("b");
    CDUIManager::DeleteManager("missing");
    // Removes both kinds at once: "a" and "b" belong to the registry and are deleted, so pA must
    // not be used from here on, while "own" is a local object and is merely forgotten.
    CDUIManager::DeleteAllManagers();
    EXPECT_EQ(CDUIManager::FindManager("a"), nullptr);
    EXPECT_EQ(CDUIManager::FindManager("own"), nullptr);
    // Reading the name afterwards shows that the attached manager was left alive and that it keeps
    // its name outside the registry.
    EXPECT_EQ(std::string(own.GetName()->GetBuffer()), "own");
}

// ---- panes, dialogs and factories ---------------------------------------------------------------

class DUIManagerPaneTest : public DUIManagerCoreTest
{
protected:
    void SetUp() override
    {
        DUIManagerCoreTest::SetUp();
        // Both factories write to the same log, so it shows the order of calls across them and not
        // just within one.
        m_pLog = std::make_shared<std::vector<std::string>>();
        m_pControls = std::make_shared<std::vector<std::string>>();
        m_pFirst = std::make_unique<CTestFactory>("first", m_pLog, m_pControls);
        m_pSecond = std::make_unique<CTestFactory>("second", m_pLog, m_pControls);
        // The order of these two calls is the order in which the factories are asked, which the
        // log comparisons below depend on.
        m_Manager.AddFactory(m_pFirst.get());
        m_Manager.AddFactory(m_pSecond.get());
        // The name "Main" is used by two panes and one dialog on purpose, and "Extra" lies outside
        // the group "Tabs" so that generating from the root differs from generating that group.
        DUIAddSetDocument(m_Set, "UILayout",
                          "<UILayout><PaneGroup name='Tabs'><Pane name='Main'><UICtrl name='Edit'/></Pane>"
                          "<Pane name='Main'><UICtrl name='Second'/></Pane></PaneGroup>"
                          "<Dialog name='Main'><UICtrl name='Ok'/></Dialog><Pane name='Extra'/></UILayout>");
        Analyze();
    }

    std::shared_ptr<std::vector<std::string>> m_pLog;
    std::shared_ptr<std::vector<std::string>> m_pControls;
    // The fixture owns the factories and hands the manager plain pointers, so they have to stay
    // alive until TearDown has terminated the manager.
    std::unique_ptr<CTestFactory> m_pFirst;
    std::unique_ptr<CTestFactory> m_pSecond;
};

TEST_F(DUIManagerPaneTest, PanesAndDialogsHaveMapsOfTheirOwnAndTheFirstNameWins)
{
    CDUIPane* pPane = m_Manager.GetPane("Main");
    CDUIPane* pDialog = m_Manager.GetDialog("Main");
    ASSERT_NE(pPane, nullptr);
    ASSERT_NE(pDialog, nullptr);
    EXPECT_NE(pPane, pDialog);
    EXPECT_NE(pPane->GetNode("Edit"), nullptr);
    EXPECT_NE(pDialog->GetNode("Ok"), nullptr);
    // "Extra" exists as a pane, and a dialog lookup must not fall back to the panes.
    EXPECT_EQ(m_Manager.GetDialog("Extra"), nullptr);
}

TEST_F(DUIManagerPaneTest, ANullFactoryIsRefusedAndNothingIsAdded)
{
    TQDExceptionHolder refused = Caught([&] { m_Manager.AddFactory(nullptr); });
    ASSERT_NE(refused, nullptr);
    EXPECT_NE(dynamic_cast<EQDInvalidParamException*>(refused.get()), nullptr);
    EXPECT_EQ(std::string(refused->GetModule().GetBuffer()), "QDDUIFW");
    EXPECT_EQ(std::string(refused->GetFile().GetBuffer()), "DUIManager");
    // The line number carried by the exception is compared exactly, like the module and file, so
    // raising it with another number fails here.
    EXPECT_EQ(refused->GetLine(), 250);
    // The two factories of the fixture are still the only ones asked.
    m_pFirst->m_bHandleDialogs = false;
    m_pSecond->m_bHandleDialogs = false;
    // When every factory declines, the result is 0. The log then has one entry for each factory; a
    // null entry in the list would have been reached here as well.
    EXPECT_EQ(m_Manager.ShowDialog(nullptr, "Main"), 0);
    EXPECT_EQ(*m_pLog, (std::vector<std::string>{"first.CreateDialog Main", "second.CreateDialog Main"}));
}

TEST_F(DUIManagerPaneTest, DialogsGoToTheFactoriesInOrder)
{
    m_pFirst->m_bHandleDialogs = false;
    m_pSecond->m_nDialogResult = 5;
    EXPECT_EQ(m_Manager.ShowDialog(nullptr, "Main"), 5);
    EXPECT_EQ(*m_pLog, (std::vector<std::string>{"first.CreateDialog Main", "second.CreateDialog Main"}));
    m_pLog->clear();
    // Once the first factory takes the dialog, the second is not asked, so the log has a single
    // entry.
    m_pFirst->m_bHandleDialogs = true;
    m_pFirst->m_nDialogResult = 2;
    EXPECT_EQ(m_Manager.ShowDialog(nullptr, "Main"), 2);
    EXPECT_EQ(*m_pLog, (std::vector<std::string>{"first.CreateDialog Main"}));
    m_pLog->clear();
    // "Extra" is no dialog, so the result is 0 without a factory being asked. The log stays empty,
    // and the two entries counted at the end come from the last call alone.
    EXPECT_EQ(m_Manager.ShowDialog(nullptr, "Extra"), 0);
    m_pSecond->m_bHandleDialogs = false;
    m_pFirst->m_bHandleDialogs = false;
    EXPECT_EQ(m_Manager.ShowDialog(nullptr, "Main"), 0);
    EXPECT_EQ(m_pLog->size(), 2u);
}

TEST_F(DUIManagerPaneTest, ControlsComeFromTheFirstFactoryThatMakesOne)
{
    // The first factory is still asked for each control but makes none, so each request appears
    // twice in the log, first and then second.
    m_pFirst->m_bMakeControls = false;
    // The last argument selects the map: false generates the pane "Main", true would generate the
    // dialog of the same name.
    m_Manager.GeneratePane(nullptr, "Main", false);
    CDUIPane* pPane = m_Manager.GetPane("Main");
    // The pane's event thread delivers "Initialize" to the front factory; the log is read after it.
    ASSERT_NE(pPane->GetEventThread(), nullptr);
    ASSERT_TRUE(pPane->GetEventThread()->WaitEventLeave(10000));
    ASSERT_NE(pPane->GetControl(), nullptr);
    EXPECT_NE(pPane->GetNode("Edit")->GetControl(), nullptr);
    // The pane's thread has handled its "Initialize" (the event hook goes to the first factory).
    ASSERT_TRUE(pPane->GetEventThread()->WaitEventLeave(5000));
    // The second "Main" of the layout added its node to the first.
    EXPECT_EQ(*m_pLog, (std::vector<std::string>{"first.CreateControlForNode Main", "second.CreateControlForNode Main",
                                                 "first.CreateControl Edit", "second.CreateControl Edit",
                                                 "first.CreateControl Second", "second.CreateControl Second",
                                                 "first.ProcessEvents Initialize"}));
    // A sub-node under a node whose control is no container gets no control, and no factory is asked.
    m_pLog->clear();
    CDUINode* pEdit = pPane->GetNode("Edit");
    EXPECT_EQ(m_Manager.CreateControl(nullptr, pPane, pEdit, pEdit), nullptr);
    EXPECT_TRUE(m_pLog->empty());
    // Events are not offered in turn like controls: the front factory alone gets them, even though
    // it made none of the controls here.
    m_Manager.ProcessEvents(0, "Click", nullptr);
    EXPECT_EQ(*m_pLog, (std::vector<std::string>{"first.ProcessEvents Click"}));
}

TEST_F(DUIManagerPaneTest, GroupsGenerateByNameOrFromTheRoot)
{
    m_Manager.GeneratePaneGroup(nullptr, "Nope");
    EXPECT_TRUE(m_pLog->empty());
    // With true the name is searched among the dialogs. "Extra" is not there, so nothing is
    // generated; "Main" then gives the dialog and leaves the pane of that name without a control.
    m_Manager.GeneratePane(nullptr, "Extra", true);
    m_Manager.GeneratePane(nullptr, "Main", true);
    EXPECT_EQ(m_Manager.GetDialog("Main")->GetControl() != nullptr, true);
    EXPECT_EQ(m_Manager.GetPane("Main")->GetControl(), nullptr);
    // The dialog's event thread writes to the log as well, so it must be done before the log is
    // cleared from this thread.
    ASSERT_TRUE(m_Manager.GetDialog("Main")->GetEventThread()->WaitEventLeave(5000));
    m_pLog->clear();
    // The empty name starts at the root of the layout and so reaches "Main" inside the group as
    // well as "Extra" beside it.
    m_Manager.GeneratePaneGroup(nullptr, "");
    EXPECT_NE(m_Manager.GetPane("Main")->GetControl(), nullptr);
    EXPECT_NE(m_Manager.GetPane("Extra")->GetControl(), nullptr);
}

// ---- script runners -----------------------------------------------------------------------------

class DUIManagerRunnerTest : public DUIManagerCoreTest
{
protected:
    void SetUp() override
    {
        DUIManagerCoreTest::SetUp();
        DUIAddSetDocument(m_Set, "DataTypes",
                          "<DataTypeList><DataType name='Code' base='String'>"
                          "<CheckAction value='IsFive' error='not five'/></DataType></DataTypeList>");
        // The three events cover the outcomes of a runner: "Five" gives a value, "Throws" fails
        // while running, and "Missing" names a script that is not defined.
        DUIAddSetDocument(m_Set, "SettingItems",
                          "<SettingItemList><IOData name='Five'><Action event='GetValue' name='Five'/>"
                          "<Action event='Checked' name='Throws'/><Action event='Checking' name='Missing'/></IOData>"
                          "<IOData name='Code' dataType='Code'/></SettingItemList>");
        DUIAddSetDocument(m_Set, "UILayout",
                          "<UILayout><Pane name='Main'><UICtrl name='Ok'><UIActionInfo>"
                          "<UIAction event='Click' name='True'/><UIAction event='Changed' name='Nothing'/>"
                          "<UIAction event='Sorted' name='Throws'/><UIAction event='Focus' name='Missing'/>"
                          "<UIAction event='Args' name='Second'/><UIAction event='Stop' name='StopAll'/></UIActionInfo></UICtrl></Pane></UILayout>");
        // A script named Throws is defined here and again among the setting item actions, because
        // node events run the first set and item events the second.
        DUIAddUIActions(m_Set, "bool True() { return true; }\nvoid Nothing() { }\n"
                               "bool Throws() { return Nobody.Knows(); }\nbool Second(int a, int b) { return b; }\n"
                               "void StopAll() { Outer.Terminate(); Outer.Analyzes(); }\n");
        // OnlySettings is missing from the UI actions on purpose; it shows which runners fall back
        // to this set and which do not.
        DUIAddSettingItemActions(m_Set, "int Five() { return 5; }\nbool Throws() { return Nobody.Knows(); }\n"
                                        "bool IsFive() { return CheckValue == \"5\"; }\n"
                                        "bool OnlySettings(int a) { Rec(\"settings\"); return true; }\n");
        Analyze();
        m_pOk = m_Manager.GetPane("Main")->GetNode("Ok");
        ASSERT_NE(m_pOk, nullptr);
    }
    // Borrowed from the analyzed pane, so it is valid only until the manager is analyzed again or
    // terminated.
    CDUINode* m_pOk = nullptr;
};

TEST_F(DUIManagerRunnerTest, NodeActionsReportTheScriptsVerdict)
{
    // False means that a script ran and did not approve: "Nothing" returns no value and "Throws"
    // fails. Where nothing can run, because the script is undefined or the event has no entry, the
    // action counts as approved.
    struct Case
    {
        const char* szEvent;
        bool bResult;
    } cases[] = {{"Click", true}, {"Changed", false}, {"Sorted", false}, {"Focus", true}, {"NoEntry", true}};
    for (const Case& c : cases)
        EXPECT_EQ(m_Manager.ExecuteNodeAction(m_pOk, c.szEvent, nullptr), c.bResult) << c.szEvent;
    CQDScriptParams params;
    // Second returns its second argument, so the values 0 and 1 give true only if both are passed
    // in their order. Changing position 1 to 0 then turns the result to false.
    params.AddNew()->SetLong(0);
    params.AddNew()->SetLong(1);
    EXPECT_TRUE(m_Manager.ExecuteNodeAction(m_pOk, "Args", &params));
    params.GetAt(1)->SetLong(0);
    EXPECT_FALSE(m_Manager.ExecuteNodeAction(m_pOk, "Args", &params));
    EXPECT_TRUE(m_Manager.ExecuteNodeAction(nullptr, "Click", nullptr));
}

TEST_F(DUIManagerRunnerTest, ItemActionsGiveTheirResultAsText)
{
    // The integer 5 comes back as the text "5". A failing script, an undefined one and a null item
    // all give the empty text, so the caller cannot tell these cases apart.
    CDUIIOData* pFive = m_Manager.GetIODatas()->Find("Five");
    EXPECT_EQ(std::string(m_Manager.ExecuteIODataAction(pFive, "GetValue").GetBuffer()), "5");
    EXPECT_EQ(std::string(m_Manager.ExecuteIODataAction(pFive, "Checked").GetBuffer()), "");
    EXPECT_EQ(std::string(m_Manager.ExecuteIODataAction(pFive, "Checking").GetBuffer()), "");
    EXPECT_EQ(std::string(m_Manager.ExecuteIODataAction(nullptr, "GetValue").GetBuffer()), "");
}

TEST_F(DUIManagerRunnerTest, PaneActionsFallBackToSettingItemActions)
{
    CQDScriptParams params;
    params.AddNew()->SetLong(1);
    // The name is not among the UI actions, so the setting item script runs; the recorded
    // "settings" proves it.
    EXPECT_TRUE(m_Manager.ExecutePaneAction(m_Manager.GetPane("Main"), "OnlySettings", &params));
    EXPECT_EQ(m_Recorder.m_Record, (std::vector<std::string>{"settings"}));
    // The script's own result is left in the parameter list, separate from the returned flag.
    EXPECT_TRUE(params.GetReturnValue().ToBool(false));
    // Here an undefined script gives false, whereas the node runner and ExecuteUIAction give true
    // for one.
    EXPECT_FALSE(m_Manager.ExecutePaneAction(nullptr, "NoSuchScript", &params));
    EXPECT_FALSE(m_Manager.ExecutePaneAction(nullptr, "True", nullptr));
    EXPECT_TRUE(m_Manager.ExecuteUIAction("True"));
    EXPECT_TRUE(m_Manager.ExecuteUIAction("OnlySettings")); // not a UIAction: nothing runs
    EXPECT_EQ(m_Recorder.m_Record.size(), 1u);
    EXPECT_TRUE(m_Manager.ExecuteUIAction("NoSuchScript"));
}

TEST_F(DUIManagerRunnerTest, ACheckActionRuleIsDecidedByARealScript)
{
    CDUIIOData* pCode = m_Manager.GetIODatas()->Find("Code");
    CDUIDataType* pType = pCode->GetDataType();
    ASSERT_NE(pType, nullptr);
    CQDString strError;
    // The rule runs IsFive, which compares CheckValue with "5". The value "6" is rejected, and the
    // error text of the rule is then handed out.
    EXPECT_TRUE(pType->Check(DUIText("5"), strError, -1));
    EXPECT_FALSE(pType->Check(DUIText("6"), strError, -1));
    EXPECT_EQ(std::string(strError.GetBuffer()), "not five");
    CQDVariant value = DUIText("5");
    EXPECT_TRUE(m_Manager.ExecuteActionWithValue(pType, "IsFive", &value));
    // The type may be null; the script needs only the value. A script that fails, as in the next
    // check, counts as a rejection.
    EXPECT_TRUE(m_Manager.ExecuteActionWithValue(nullptr, "IsFive", &value));
    EXPECT_FALSE(m_Manager.ExecuteActionWithValue(pType, "Throws", &value));
}

TEST_F(DUIManagerRunnerTest, AnalysisFromTheManagersOwnEventThreadIsRefused)
{
    CDUIPane* pMain = m_Manager.GetPane("Main");
    auto* pThread = new CDUIEventThread();
    // This reference is the test's own and is given back by TerminateAndRelease at the end.
    pThread->AddRef();
    pThread->Start(&m_Manager);
    pThread->PostDUIEvent(pMain, "Initialize", nullptr, 0);
    // Runs StopAll on the event thread, so both "Outer." calls reach the manager from one of the
    // threads working for it, the situation that has to be refused.
    pThread->PostDUIEvent(m_pOk, "Stop", nullptr, 0);
    // The record is written on the event thread, so it must not be read before that thread has
    // handled both events.
    ASSERT_TRUE(pThread->WaitEventLeave(-1));
    EXPECT_EQ(m_Recorder.m_Record,
              (std::vector<std::string>{"Outer.Terminate EQDInvalidCallException QDDUIFW DUIManager",
                                        "Outer.Analyzes EQDInvalidCallException QDDUIFW DUIManager"}));
    // The refusal must come before anything is torn down: the same pane object and the same set
    // are still in place.
    EXPECT_EQ(m_Manager.GetPane("Main"), pMain);
    EXPECT_EQ(m_Manager.GetInfoSet(), &m_Set);
    // Ends the thread while the manager it was started with is still analyzed; TearDown terminates
    // the manager only afterwards.
    CDUIEventThread::TerminateAndRelease(pThread);
}
} // namespace
