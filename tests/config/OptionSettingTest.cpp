// Tests of the options dialog of the configuration manager: its value bindings to the options, the
// lists and tables its scripts fill from the options, what OK writes back to the options file and
// the core, and what Cancel leaves alone. The dialog is the application's own, shown through the
// dialog framework on the window-less platform.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DUIIOData.h"
#include "DUIIODataCollection.h"
#include "DUIManager.h"
#include "DUINode.h"
#include "DUIPane.h"
#include "QDConfigOptions.h"
#include "QDMyDeviceGroupInfoList.h"
#include "QDNIFListColumnList.h"
#include "QDScriptException.h"
#include "QDScriptParams.h"
#include "QDSubnetInfoList.h"
#include "QDUnicastInfoList.h"
#include "QDXmlElement.h"
#include "support/OptionSettingFixture.h"

namespace
{
using Texts = std::vector<std::string>;

// Drives the options dialog through a fixture that supplies the manager, the options, a recording
// window and a test platform. A typical test calls Start, with stored XML where it needs some,
// opens the dialog, selects a pane, edits its table or list and ends the dialog by OK or Cancel.
// The outcome is then read from the options object, the options file, the recorded window calls
// and the manager's change flags. The Stored helpers flatten the lists of the options into plain
// strings or pairs, so one comparison covers both content and order.
CQDVariant Text(const char* szText)
{
    CQDVariant value;
    value.SetString(szText, QD_CHARSET_UTF8);
    return value;
}

CQDVariant Flag(bool bFlag)
{
    CQDVariant value;
    value.SetBool(bFlag);
    return value;
}

std::string Str(const CQDString& text) { return std::string(text.GetBuffer(), text.GetLength()); }

// Two networks, two unicast entries of which the second has an empty mdID, three ranges and two
// groups. The tests rely on these positions: row 2 of the unicast and group tables and row 3 of
// the range table are the first ones without stored data.
const char* const kStoredLists = R"(<Probe>
  <AddressList>
    <Address networkAddress="192.0.2.0" subnetMask="255.255.255.0"/>
    <Address networkAddress="198.51.100.0" subnetMask="255.255.255.128"/>
  </AddressList>
  <UnicastAddrList>
    <UnicastAddr addr="192.0.2.10" mdID="7"/>
    <UnicastAddr addr="192.0.2.11" mdID=""/>
  </UnicastAddrList>
  <IPRangeList>
    <IPAddrRange startAddr="10.0.0.1" endAddr="10.0.0.9"/>
    <IPAddrRange startAddr="10.0.1.1" endAddr="10.0.1.9"/>
    <IPAddrRange startAddr="10.0.2.1" endAddr="10.0.2.9"/>
  </IPRangeList>
</Probe>
<MyDevice>
  <DeviceGroup id="1" name="Lab"/>
  <DeviceGroup id="2" name="Office"/>
</MyDevice>)";

class OptionSettingTest : public COptionSettingFixture
{
protected:
    std::string Option(const char* szPath) { return Str(m_pOptions->GetString(szPath)); }
    // OK of the options dialog, and the operation that showed it returned.
    void PressOK()
    {
        Options().OnOK();
        // A failed ASSERT_TRUE returns from this helper alone; the calling test carries on with
        // its next line.
        ASSERT_TRUE(WaitOperation()) << "the options dialog did not end";
    }
    // The options give starts and ends as two parallel lists, paired here by index. The loop stops
    // at the shorter list, so an address without a partner would not show up in the result.
    std::vector<std::pair<std::string, std::string>> StoredRanges()
    {
        CQDUnicastInfoList starts;
        CQDUnicastInfoList ends;
        m_pOptions->GetIPRangeList(&starts, &ends);
        std::vector<std::pair<std::string, std::string>> ranges;
        for (int i = 0; i < starts.GetCount() && i < ends.GetCount(); ++i)
            ranges.emplace_back(Str(starts.GetAt(i)->GetAddress()), Str(ends.GetAt(i)->GetAddress()));
        return ranges;
    }
    Texts StoredUnicast()
    {
        CQDUnicastInfoList list;
        m_pOptions->GetUnicastList(&list);
        Texts rows;
        for (int i = 0; i < list.GetCount(); ++i)
            rows.push_back(Str(list.GetAt(i)->GetAddress()) + "/" + Str(list.GetAt(i)->GetGroupID()));
        return rows;
    }
    // Gives each network as address/mask in stored order, so that two networks that merely swapped
    // places compare as different.
    Texts StoredSubnets()
    {
        CQDSubnetInfoList list;
        m_pOptions->GetAddressList(&list);
        Texts rows;
        for (int i = 0; i < list.GetCount(); ++i)
            rows.push_back(Str(list.GetAt(i)->GetAddress()) + "/" + Str(list.GetAt(i)->GetMask()));
        return rows;
    }
    // Takes the fixed columns too, unlike Captions, so a comparison of before and after covers the
    // complete column list.
    Texts ShownDataNames()
    {
        Texts names;
        for (auto it = m_pManager->ShownColumns().Begin(); !it.IsEnd(); it.Next())
            names.push_back(Str(it.Get()->GetDataName()));
        return names;
    }
    // The captions of the columns a list can show, in the list's order.
    Texts Captions(CQDNIFListColumnList& columns)
    {
        Texts captions;
        for (auto it = columns.Begin(); !it.IsEnd(); it.Next())
        {
            // Fixed columns are left out because the results are compared with the rows of the
            // dialog's two lists, which do not offer them.
            if (!it.Get()->IsFix())
                captions.push_back(Str(it.Get()->GetCaption()));
        }
        return captions;
    }
    // Stands in for a user's typing: fills columns 0 and 1, then marks the row as modified. Column
    // 2 is left alone.
    void SetRow(CDUITable* pTable, int nRow, const char* szFirst, const char* szSecond)
    {
        pTable->SetCellValue(nRow, 0, Text(szFirst));
        pTable->SetCellValue(nRow, 1, Text(szSecond));
        pTable->SetRowModify(nRow, 0, true);
    }
    // Looks at the modified mark of the dialog's data item, not at the value that the item holds.
    bool IsModifyFlagMarked() { return m_pManager->GetDUIManager()->GetIODatas()->Find("ModifyFlag")->IsModify(); }
};

// ---- value bindings ---------------------------------------------------------------------------

TEST_F(OptionSettingTest, DialogValuesReadAndWriteTheOptionElements)
{
    Start();
    // bChange is passed on to SetData as its change argument; bProbeChanged is the state of the
    // manager's flag expected afterwards.
    struct Case
    {
        const char* szName;
        CQDVariant value;
        bool bChange;
        const char* szStored;
        bool bProbeChanged;
    };
    // The flag needs both a search option and bChange. Timeout 7000 with false is stored but
    // leaves the flag down, 8000 with true raises it, and the log options do not raise it even
    // with true.
    const Case cases[] = {
        {"optLogEnable", Flag(true), true, "1", false},
        {"optLogEnable", Text("false"), true, "0", false},
        {"optLogFilePath", Text("/var/tmp/ops.log"), true, "/var/tmp/ops.log", false},
        {"optLogFileSize", Text("8"), true, "8", false},
        {"optGetDataTimeout", Text("7000"), false, "7000", false},
        {"optGetDataTimeout", Text("8000"), true, "8000", true},
        {"optProbeMulticast", Flag(false), true, "0", true},
    };
    for (const Case& c : cases)
    {
        // The flag stays up once it is set, so without this reset a case would inherit the result
        // of the one before it.
        m_pManager->SetProbeChanged(false);
        m_pManager->SetData(c.szName, c.value, 0, c.bChange);
        // The same text has to come back by three routes: the manager, the value attribute of the
        // XML element, and GetData. Booleans are stored as "1" or "0", even when they arrive as
        // the text "false".
        EXPECT_EQ(c.szStored, Str(m_pManager->GetOptionText(c.szName))) << c.szName;
        EXPECT_EQ(c.szStored, Str(m_pManager->FindOption(c.szName)->pElement->GetAttribute("value"))) << c.szName;
        CQDVariant read;
        m_pManager->GetData(c.szName, read, nullptr);
        EXPECT_EQ(c.szStored, Str(read.ToString("-"))) << c.szName;
        EXPECT_EQ(c.bProbeChanged, m_pManager->IsProbeChanged()) << c.szName;
    }
    // A set flag is never cleared by a later write.
    m_pManager->SetData("optGetDataTimeout", Text("9000"), 0, true);
    m_pManager->SetData("optGetDataTimeout", Text("9500"), 0, false);
    EXPECT_TRUE(m_pManager->IsProbeChanged());
    EXPECT_TRUE(m_pManager->IsInDataSet("any", "optGetDataTimeout"));

    // Names outside the map are neither stored nor answered.
    m_pManager->SetData("optNoSuchValue", Text("x"), 0, true);
    EXPECT_EQ(nullptr, m_pManager->FindOption("optNoSuchValue"));
    // Filled beforehand, so that the empty result shows GetData clearing the variable and not just
    // leaving it untouched.
    CQDVariant unknown = Text("left");
    m_pManager->GetData("optNoSuchValue", unknown, nullptr);
    EXPECT_EQ("", Str(unknown.ToString("-")));
    EXPECT_EQ("", Str(m_pManager->GetOptionText("optNoSuchValue")));
}

TEST_F(OptionSettingTest, TypedPasswordsStayWithTheManagerOnlyUntilCleared)
{
    Start();
    const char* const names[] = {"Password", "OldPassword", "NewPassword", "ConfirmPassword"};
    for (const char* szName : names)
    {
        ASSERT_NE(nullptr, m_pManager->FindOption(szName));
        // No element means that the entry has no place in the options XML: the typed text is held
        // by the manager alone.
        EXPECT_EQ(nullptr, m_pManager->FindOption(szName)->pElement) << szName;
        m_pManager->SetData(szName, Text("s3cret"), 0, true);
        EXPECT_EQ("s3cret", Str(m_pManager->GetOptionText(szName))) << szName;
        // A dialog never gets a typed password back.
        CQDVariant read;
        m_pManager->GetData(szName, read, nullptr);
        EXPECT_EQ("", Str(read.ToString("-"))) << szName;
    }
    // Set before the clearing to show that ClearPasswordEntries leaves other entries as they are.
    m_pManager->SetData("ModifyFlag", Flag(true), 0, true);
    m_pManager->ClearPasswordEntries();
    for (const char* szName : names)
        EXPECT_EQ("", Str(m_pManager->GetOptionText(szName))) << szName;
    // This entry reads back as "true", not as the "1" that the option elements hold for a set
    // flag.
    EXPECT_EQ("true", Str(m_pManager->GetOptionText("ModifyFlag")));
}

TEST_F(OptionSettingTest, ScriptFunctionTakesExactlyOneCommand)
{
    Start();
    // One argument too few and one too many, on either side of the single count that is accepted.
    for (int nCount : {0, 2})
    {
        CQDScriptParams params;
        for (int i = 0; i < nCount; ++i)
            params.AddNew()->SetString("InitProbeUnicastList", QD_CHARSET_UTF8);
        // Stays 0 if nothing is thrown or if the exception is of another type, so the one
        // comparison with 3001 checks the throw, the type and the code.
        int nCode = 0;
        try
        {
            m_pManager->CallFunction("ExtendOptionSetting", params, 0, nullptr);
        }
        catch (EQDException* pException)
        {
            if (auto* pScript = dynamic_cast<EQDScriptException*>(pException))
                nCode = pScript->GetErrorCode();
            // These exceptions are thrown as pointers and the catcher releases them, so the error
            // code has to be read before this call.
            pException->Delete();
        }
        EXPECT_EQ(3001, nCode) << nCount << " arguments";
    }
    // An unknown command, or one whose table is not showing, does nothing.
    CQDScriptParams params;
    params.AddNew()->SetString("NoSuchCommand", QD_CHARSET_UTF8);
    EXPECT_NO_THROW(m_pManager->CallFunction("ExtendOptionSetting", params, 0, nullptr));
}

// ---- opening ----------------------------------------------------------------------------------

TEST_F(OptionSettingTest, OpeningResetsTheBookkeepingAndTakesTheWindowsSortColumn)
{
    Start();
    // Plants leftovers of an earlier showing before the dialog opens; the cleared values below
    // then have to come from the opening itself.
    m_pManager->SetProbeChanged(true);
    m_pOptions->SetInt("Options/Log/FilePathChanged", 1);
    m_Window.SetColumnSort(1, false);
    OpenOptions();
    EXPECT_FALSE(m_pManager->IsProbeChanged());
    EXPECT_FALSE(m_pManager->IsColumnListChanged());
    EXPECT_FALSE(m_pManager->IsResetColumnWidth());
    // A path change of an earlier showing does not count for this one.
    EXPECT_EQ(0, m_pOptions->GetInt("Options/Log/FilePathChanged", -1));
    // GetAt(1) on the next line needs at least two shown columns.
    ASSERT_GT(m_pManager->ShownColumns().GetCount(), 1);
    EXPECT_EQ(Str(m_pManager->ShownColumns().GetAt(1)->GetDataName()), m_pManager->SortColumn());
    EXPECT_EQ(1, m_Window.CountOf("GetColumnListWidth"));
    Options().EndDialog(0);
    ASSERT_TRUE(WaitOperation());

    // Both indexes lie outside the column list. The sort column must then become empty and not
    // keep the name taken at the previous opening.
    for (int nSort : {-1, 999})
    {
        m_Window.SetColumnSort(nSort, true);
        OpenOptions();
        EXPECT_EQ("", m_pManager->SortColumn()) << nSort;
        Options().EndDialog(0);
        ASSERT_TRUE(WaitOperation());
    }
}

// ---- tables and lists -------------------------------------------------------------------------

TEST_F(OptionSettingTest, UnicastTableFromTheOptionsAndBack)
{
    Start(kStoredLists);
    OpenOptions();
    SelectPane("OPT_PROBE_UNICAST");
    CDUITable* pTable = m_pManager->Table("UnicastList");
    ASSERT_NE(nullptr, pTable);
    EXPECT_EQ("192.0.2.10", Cell(pTable, 0, 0));
    EXPECT_EQ("7", Cell(pTable, 0, 1));
    EXPECT_EQ("false", Cell(pTable, 0, 2));
    EXPECT_EQ("192.0.2.11", Cell(pTable, 1, 0));
    // Row 2 is the first one past the two stored entries; row 99 is the last one that the loop
    // further down fills.
    EXPECT_EQ("", Cell(pTable, 2, 1));
    EXPECT_EQ("", Cell(pTable, 99, 1));
    // Loading the table from the options must not pass for an edit by the user.
    EXPECT_FALSE(pTable->IsModify());

    // Unused rows and cells that hold no address make no entry.
    SetRow(pTable, 0, "0.0.0.0", "7");
    // Rows 0 to 2 are dropped for an unused address, a number above 255 and a text that is no
    // address. The id "7" does not save row 0. Row 3 remains and becomes the first stored entry.
    SetRow(pTable, 1, "999.1.1.1", "");
    SetRow(pTable, 2, "abc", "");
    SetRow(pTable, 3, "192.0.2.20", "3");
    PressOK();
    EXPECT_EQ((Texts{"192.0.2.20/3"}), StoredUnicast());
    EXPECT_TRUE(m_pManager->IsProbeChanged());

    // A table of nothing but unused rows stores an empty list, and still counts as a change.
    OpenOptions();
    SelectPane("OPT_PROBE_UNICAST");
    // Overwrites all 100 rows, since the entry saved by the first OK would otherwise be stored
    // again.
    for (int nRow = 0; nRow < 100; ++nRow)
        SetRow(pTable, nRow, "0.0.0.0", "");
    PressOK();
    EXPECT_EQ(Texts{}, StoredUnicast());
    EXPECT_TRUE(m_pManager->IsProbeChanged());
    // The blank after the name matters: it matches a single entry but not the enclosing
    // UnicastAddrList element, which may remain in the file.
    EXPECT_EQ(std::string::npos, ReadFileText(OptionsFile()).find("UnicastAddr "));
}

TEST_F(OptionSettingTest, RangeTableKeepsOrDropsWholeRows)
{
    Start(kStoredLists);
    CDUITable* pTable = m_pManager->Table("IPRangeList");
    ASSERT_NE(nullptr, pTable);
    // Filled before the dialog opens, to show that loading the three stored ranges does not touch
    // row 3.
    SetRow(pTable, 3, "172.16.0.1", "172.16.0.2");
    OpenOptions();
    SelectPane("OPT_PROBE_IPRANGE");
    EXPECT_EQ("10.0.0.1", Cell(pTable, 0, 0));
    EXPECT_EQ("10.0.1.9", Cell(pTable, 1, 1));
    EXPECT_EQ("10.0.2.1", Cell(pTable, 2, 0));
    // Rows past the stored ranges keep what they held.
    EXPECT_EQ("172.16.0.1", Cell(pTable, 3, 0));
    // The mark that SetRow left on row 3 before the opening must be gone as well.
    EXPECT_FALSE(pTable->IsModify());

    SetRow(pTable, 0, "10.0.0.1", "10.0.0.9");
    SetRow(pTable, 1, "10.0.1.1", "0.0.0.0");
    SetRow(pTable, 2, "0.0.0.0", "10.0.2.9");
    SetRow(pTable, 3, "10.0.3.9", "10.0.3.1");
    SetRow(pTable, 4, "999.1.1.1", "10.0.4.9");
    SetRow(pTable, 5, "10.0.5.1", "abc");
    SetRow(pTable, 6, "10.0.6.1", "10.0.6.5");
    // Lies inside the range of row 6. Overlapping ranges are stored side by side, neither merged
    // nor dropped.
    SetRow(pTable, 7, "10.0.6.3", "10.0.6.5");
    PressOK();
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{
                  {"10.0.0.1", "10.0.0.9"}, {"10.0.6.1", "10.0.6.5"}, {"10.0.6.3", "10.0.6.5"}}),
              StoredRanges());
    EXPECT_TRUE(m_pManager->IsProbeChanged());
    // The largest of the kept ranges has nine addresses, too few for the warning.
    EXPECT_EQ(0, m_Window.CountOf("ShowWarningMessage"));

    // A range larger than a search takes is saved as typed, with a warning.
    OpenOptions();
    SelectPane("OPT_PROBE_IPRANGE");
    // Spans 256 * 256 * 256 = 16777216 addresses. The row replaces the first stored range, which
    // is why the check below looks at index 0.
    SetRow(pTable, 0, "10.0.0.0", "10.255.255.255");
    PressOK();
    ASSERT_FALSE(StoredRanges().empty());
    EXPECT_EQ((std::pair<std::string, std::string>{"10.0.0.0", "10.255.255.255"}), StoredRanges()[0]);
    ASSERT_EQ(1, m_Window.CountOf("ShowWarningMessage"));
    const std::string warning = Str(m_pManager->GetString("WARNING_IPRANGE_TOO_LARGE"));
    // Makes sure that a real text was found; if the lookup answered with the key itself, the
    // search through the calls would prove little.
    EXPECT_NE("WARNING_IPRANGE_TOO_LARGE", warning);
    bool bFound = false;
    for (const std::string& call : m_Window.GetCallTexts())
        bFound = bFound || call.find(warning) != std::string::npos;
    EXPECT_TRUE(bFound);
}

TEST_F(OptionSettingTest, SearchNetworksAreWrittenOnlyWhenTheyDiffer)
{
    Start(kStoredLists);
    OpenOptions();
    SelectPane("OPT_PROBE_NETWORKADDRESS");
    IDUIControlIF* pList = m_pManager->Control("OPT_PROBE_NETWORKADDRESS", "lst_Address");
    ASSERT_NE(nullptr, pList);
    EXPECT_EQ((Texts{"192.0.2.0", "198.51.100.0"}), Rows(pList));
    CQDVariant mask;
    // The numbers are row and then column, as in SetValue below: row 1 is the second network,
    // column 1 its mask.
    pList->GetValue(&mask, 1, 1);
    EXPECT_EQ("255.255.255.128", Str(mask.ToString("")));
    PressOK();
    EXPECT_FALSE(m_pManager->IsProbeChanged());
    // Callbacks run on threads of their own. Joining them first keeps a question that is still on
    // its way from being missed by the count.
    m_Window.JoinCallbackThreads();
    EXPECT_EQ(0, m_Window.CountOf("ShowQuestionMessage"));

    // The same networks in another order are a change.
    OpenOptions();
    SelectPane("OPT_PROBE_NETWORKADDRESS");
    // The control is looked up anew for each showing; a pointer from the showing before is not
    // used again.
    pList = m_pManager->Control("OPT_PROBE_NETWORKADDRESS", "lst_Address");
    ASSERT_NE(nullptr, pList);
    pList->RemoveAll();
    const std::pair<const char*, const char*> rows[] = {{"198.51.100.0", "255.255.255.128"},
                                                        {"192.0.2.0", "255.255.255.0"}};
    for (const auto& row : rows)
    {
        // The count before AddItem is the index of the row about to be added, and SetValue needs
        // it to put the mask beside its address. Taken after AddItem it would be one too high.
        const int nRow = pList->GetCount();
        CQDVariant address = Text(row.first);
        pList->AddItem(&address);
        CQDVariant rowMask = Text(row.second);
        pList->SetValue(&rowMask, nRow, 1);
    }
    PressOK();
    EXPECT_TRUE(m_pManager->IsProbeChanged());
    EXPECT_EQ((Texts{"198.51.100.0/255.255.255.128", "192.0.2.0/255.255.255.0"}), StoredSubnets());
}

TEST_F(OptionSettingTest, GroupTableFromTheOptionsAndBack)
{
    Start(kStoredLists);
    OpenOptions();
    SelectPane("OPT_MYDEVICE");
    CDUITable* pTable = m_pManager->Table("GroupList");
    ASSERT_NE(nullptr, pTable);
    EXPECT_EQ("Lab", Cell(pTable, 0, 0));
    EXPECT_EQ("2", Cell(pTable, 1, 1));
    EXPECT_EQ("", Cell(pTable, 2, 0));
    EXPECT_EQ("false", Cell(pTable, 2, 2));
    // OK straight after opening: loading the groups must not count as changing them.
    PressOK();
    EXPECT_FALSE(m_pManager->IsGroupChanged());

    OpenOptions();
    SelectPane("OPT_MYDEVICE");
    // An empty name removes the group although its id is still there. Row 5 leaves rows 2 to 4
    // unused; the stored list closes that gap, and the ids stay as given in the table: Office/2,
    // Stores/6.
    SetRow(pTable, 0, "", "1");
    SetRow(pTable, 5, "Stores", "6");
    PressOK();
    EXPECT_TRUE(m_pManager->IsGroupChanged());
    CQDMyDeviceGroupInfoList groups;
    m_pOptions->GetMyDeviceGroups(&groups);
    Texts stored;
    for (int i = 0; i < groups.GetCount(); ++i)
        stored.push_back(Str(groups.GetAt(i)->GetName()) + "/" + Str(groups.GetAt(i)->GetID()));
    EXPECT_EQ((Texts{"Office/2", "Stores/6"}), stored);
}

TEST_F(OptionSettingTest, ColumnListsAndTheirDefaults)
{
    Start();
    OpenOptions();
    SelectPane("OPT_VIEW");
    IDUIControlIF* pItems = m_pManager->Control("OPT_VIEW", "lst_Item");
    IDUIControlIF* pView = m_pManager->Control("OPT_VIEW", "lst_View");
    ASSERT_NE(nullptr, pItems);
    ASSERT_NE(nullptr, pView);
    const Texts shown = Captions(m_pManager->ShownColumns());
    // Moving the second column up, further down, needs at least two of them.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown, Rows(pView));
    // Every other column that can be shown is offered.
    Texts offered = Rows(pItems);
    // Compares sizes: a column found in neither list would make the sum too small, one found in
    // both too large.
    EXPECT_EQ(Captions(m_pManager->AllColumns()).size(), shown.size() + offered.size());

    // Back to the defaults while they are showing already is no change.
    ASSERT_EQ(Captions(m_pManager->DefaultColumns()), shown);
    Click("OPT_VIEW", "btn_Default");
    EXPECT_FALSE(IsModifyFlagMarked());
    // The button asks for a reset of the widths even when the columns themselves stay the same.
    EXPECT_TRUE(m_pManager->IsResetColumnWidth());
    ASSERT_FALSE(offered.empty());
    // An additional caption makes the list differ from the defaults, so that the second click has
    // something to undo.
    CQDVariant extra = Text(offered[0].c_str());
    pView->AddItem(&extra);
    Click("OPT_VIEW", "btn_Default");
    EXPECT_TRUE(IsModifyFlagMarked());
    EXPECT_EQ(shown, Rows(pView));
    Options().EndDialog(0);
    ASSERT_TRUE(WaitOperation());

    // Moving a column up is a change of the list although no column was added.
    const Texts before = ShownDataNames();
    OpenOptions();
    SelectPane("OPT_VIEW");
    pView = m_pManager->Control("OPT_VIEW", "lst_View");
    ASSERT_NE(nullptr, pView);
    // Index 1 is the second row. Moving it up turns A, B, C into B, A, C, so the old second
    // caption has to be on top.
    pView->SelectItem(1);
    Click("OPT_VIEW", "btn_Up");
    EXPECT_EQ(shown[1], Rows(pView)[0]);
    PressOK();
    Texts after = ShownDataNames();
    ASSERT_EQ(before.size(), after.size());
    // With equal sizes, the difference has to lie in which columns are shown or in their order.
    EXPECT_NE(before, after);
    // The count covers both showings, of which the second alone ended with OK.
    EXPECT_EQ(1, m_Window.CountOf("ResetColumnList"));
}

TEST_F(OptionSettingTest, TwiceTheSameCaptionLeavesTheColumnsAsTheyWere)
{
    Start(kStoredLists);
    const Texts before = ShownDataNames();
    OpenOptions();
    SelectPane("OPT_VIEW");
    SelectPane("OPT_MYDEVICE");
    // A valid edit in another pane, made so that the test can tell which part of OK took effect
    // before the columns failed.
    SetRow(m_pManager->Table("GroupList"), 4, "Stores", "5");
    IDUIControlIF* pView = m_pManager->Control("OPT_VIEW", "lst_View");
    ASSERT_NE(nullptr, pView);
    // Repeats the first caption already in the list. at(0) throws on an empty list, where an index
    // operator would read out of bounds.
    CQDVariant twice = Text(Rows(pView).at(0).c_str());
    pView->AddItem(&twice);
    PressOK();
    EXPECT_EQ(before, ShownDataNames());
    // The failure reaches the window as a recorded call, while PressOK still sees the operation
    // end.
    EXPECT_EQ(1, m_Window.CountOf("OnException"));
    // The steps before the columns stay done.
    EXPECT_TRUE(m_pManager->IsGroupChanged());
    EXPECT_NE(std::string::npos, ReadFileText(OptionsFile()).find("Stores"));
}

// ---- OK and Cancel ----------------------------------------------------------------------------

TEST_F(OptionSettingTest, CancelWritesNothing)
{
    Start(kStoredLists);
    // The file and the columns are captured before the dialog opens, so the comparisons at the end
    // cover their complete content and not just the edited parts.
    const std::string file = ReadFileText(OptionsFile());
    const Texts columns = ShownDataNames();
    OpenOptions();
    SelectPane("OPT_PROBE_UNICAST");
    SetRow(m_pManager->Table("UnicastList"), 0, "192.0.2.99", "");
    SelectPane("OPT_VIEW");
    m_pManager->Control("OPT_VIEW", "lst_View")->RemoveAll();
    // Queued before OnCancel, so that an answer is ready when cancelling with edits asks for
    // confirmation.
    m_Platform.QueueConfirmAnswer(true);
    EXPECT_TRUE(Options().OnCancel());
    ASSERT_TRUE(WaitOperation());
    EXPECT_EQ(file, ReadFileText(OptionsFile()));
    EXPECT_EQ(columns, ShownDataNames());
    EXPECT_EQ((Texts{"192.0.2.10/7", "192.0.2.11/"}), StoredUnicast());
}

TEST_F(OptionSettingTest, OKSavesTheFileAndTheTimeoutsReachTheCore)
{
    Start();
    OpenOptions();
    SelectPane("OPT_TIMEOUT");
    CDUIPane* pPane = m_pManager->GetDUIManager()->GetPane("OPT_TIMEOUT");
    CDUINode* pNode = pPane->GetNode("txt_GetDetailPacket");
    ASSERT_NE(nullptr, pNode);
    ASSERT_NE(nullptr, pNode->GetControl());
    // Puts the text into the platform's edit control and not into the manager, so the way from the
    // control to the option is tested too.
    m_Platform.SetValueString("Edit", pNode->GetControl()->GetPlatformControl(), "7500", 0, 0);
    PressOK();
    EXPECT_TRUE(m_pManager->IsProbeChanged());
    // The typed 7500 has to arrive in three places: the option, the core behind the wrapper, and
    // the saved file.
    EXPECT_EQ("7500", Option("Options/Timeout/GetDetailPacket"));
    EXPECT_EQ(7500, m_pWrapper->GetTimeout(4));
    EXPECT_NE(std::string::npos, ReadFileText(OptionsFile()).find("7500"));
    // A changed search option offers a new search.
    ASSERT_TRUE(m_Window.WaitForCount("ShowQuestionMessage", 1, 10000));
    bool bAsked = false;
    // A find result of 0 picks the records that begin with the call's name. The question text has
    // to be in that same record, so a match in some other call does not count.
    for (const std::string& call : m_Window.GetCallTexts())
        bAsked = bAsked || (call.find("ShowQuestionMessage") == 0 &&
                            call.find(Str(m_pManager->GetString("QUESTION_VIEW_REFRESH"))) != std::string::npos);
    EXPECT_TRUE(bAsked);
}
} // namespace
