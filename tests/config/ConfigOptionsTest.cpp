// Tests of CQDConfigOptions: the start-up merge against golden files, bounds, the typed accessors,
// the option lists, broken files, the private settings folder and crash-safe saving.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../QDStdShare/support/FamilyExceptionCapture.h"
#include "../QDStdShare/support/FileTestSupport.h"
#include "KillTestSupport.h"
#include "QDConfigOptionKeys.h"
#include "QDConfigOptions.h"
#include "QDMyDeviceGroupInfoList.h"
#include "QDNIFListColumnList.h"
#include "QDStringStream.h"
#include "QDSubnetInfoList.h"
#include "QDUnicastInfoList.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"

namespace
{
// Ends with a slash because the tests append bare file names to it, as in kGolden +
// "defaults.xml".
const std::string kGolden = std::string(QD_TEST_SOURCE_DIR) + "/tests/config/golden/options/";
// Handed to every Load as the log path. The tests expect it back wherever the option file has no
// path, or an empty one.
const char* const kLogPath = "/var/lib/quindara/Operate.log";

// Fixture that gives each test its own temporary folder and one CQDConfigOptions. gtest builds a
// new fixture object per test, so no settings carry over from one test to the next. Table tests
// that need a fresh start per row declare a local options object and point m_strFolder elsewhere.
class ConfigOptionsTest : public ::testing::Test
{
protected:
    // Only composes the path and leaves the folder uncreated, so that a test can watch Load create
    // it and check the mode it gets.
    void SetUp() override { m_strFolder = m_Temp.Join("settings"); }
    // Computed on each call from m_strFolder, so a test that reassigns the folder for a table row
    // redirects LoadWith and CompareWithGolden as well.
    std::string FilePath() const { return m_strFolder + "/OptionSettings.xml"; }
    // Places the text as the option file (folder made 0700) when it is not null, then loads.
    void LoadWith(const char* optionText, const std::string& defaults = kGolden + "defaults.xml")
    {
        // Null means a first start with no option file. An empty string is a different case: it
        // places an empty file, which Load treats as broken.
        if (optionText != nullptr)
        {
            // The result is ignored because the folder may already exist. The mode matters: Load
            // refuses a settings folder that is group-writable.
            mkdir(m_strFolder.c_str(), 0700);
            // A failed ASSERT returns from this helper only. Load is then skipped, but the calling
            // test carries on with options that were not loaded.
            ASSERT_TRUE(WriteFileText(FilePath(), optionText));
        }
        // The closing flags false, true go with a full folder path. PortableBaseIsPrivatePerUser
        // passes true, false with a bare folder name, which ends up under the portable base
        // folder.
        m_Options.Load(defaults.c_str(), m_strFolder.c_str(), "OptionSettings.xml", kLogPath, false, true);
    }
    // Compares the file that Load or Save left on disk, not the document in memory, so formatting
    // and attribute order count too.
    void CompareWithGolden(const std::string& name)
    {
        const std::string saved = ReadFileText(FilePath());
        // With the variable set to any value, the golden file is rewritten from the current output
        // first. The comparison below then reads back what was just written and passes, so such a
        // run checks nothing and its changes have to be read by a person.
        if (std::getenv("QD_UPDATE_GOLDEN") != nullptr)
            WriteFileText(kGolden + name, saved);
        EXPECT_EQ(saved, ReadFileText(kGolden + name)) << name;
    }
    CQDString Attribute(const char* path, const char* attribute)
    {
        CQDXmlElement* element = m_Options.GetOptionElement(path, false);
        return element != nullptr ? element->GetAttribute(attribute) : CQDString("<missing>");
    }

    // Declared first and therefore destroyed last, so the folder outlives m_Options.
    CScopedTempFolder m_Temp;
    std::string m_strFolder;
    CQDConfigOptions m_Options;
};

TEST_F(ConfigOptionsTest, GoldenFilesOfTheFourStarts)
{
    struct Row
    {
        const char* name;
        // Null for the start without a file; otherwise a golden input copied into the settings
        // folder before Load.
        const char* input;
        const char* expected;
    } rows[] = {
        {"no file", nullptr, "no-file.out.xml"},
        {"same version", "same-version.in.xml", "same-version.out.xml"},
        {"new version", "new-version.in.xml", "new-version.out.xml"},
        {"old format", "old-format.in.xml", "old-format.out.xml"},
    };
    for (const Row& row : rows)
    {
        CScopedTempFolder temp;
        // Moves FilePath() to this row's folder. Without it, every row would read and compare the
        // file of the row before.
        m_strFolder = temp.Join("settings");
        CQDConfigOptions options;
        if (row.input != nullptr)
        {
            mkdir(m_strFolder.c_str(), 0700);
            ASSERT_TRUE(WriteFileText(FilePath(), ReadFileText(kGolden + row.input)));
        }
        options.Load((kGolden + "defaults.xml").c_str(), m_strFolder.c_str(), "OptionSettings.xml", kLogPath, false,
                     true);
        // Names the row in failures reported from inside CompareWithGolden, whose own message
        // shows only the golden file's name.
        SCOPED_TRACE(row.name);
        CompareWithGolden(row.expected);
        // Expected in all four rows, so it also holds where the test placed the file itself and
        // Load had to rewrite it.
        EXPECT_EQ(ModeOf(FilePath()), 0600);
        EXPECT_FALSE(options.IsRecoveredFromBrokenFile());
    }
}

// A value out of bounds is replaced by the default 2000, not moved to the nearest bound: 50
// becomes 2000 and not the minimum. The same happens to text that is no number. For "1,500" the
// number ends at the comma, which leaves 1, and that is below the minimum.
TEST_F(ConfigOptionsTest, StartUpHoldsValuesToTheirBounds)
{
    struct Row
    {
        const char* name;
        const char* value;
        const char* expected;
    } rows[] = {
        {"below min", "50", "2000"},  {"above max", "70000", "2000"}, {"letters", "abc", "2000"},
        {"inside", "150", "150"},     {"empty", "", "2000"},          {"comma ends the number", "1,500", "2000"},
    };
    for (const Row& row : rows)
    {
        CScopedTempFolder temp;
        m_strFolder = temp.Join("settings");
        CQDConfigOptions options;
        mkdir(m_strFolder.c_str(), 0700);
        // The file holds just this one option. Everything else in the loaded document comes from
        // the merge with the defaults.
        WriteFileText(FilePath(), std::string("<Options xmlns=\"urn:quindara:options:4.1\"><Probe><Interval value=\"") +
                                      row.value + "\"/></Probe></Options>");
        options.Load((kGolden + "defaults.xml").c_str(), m_strFolder.c_str(), "OptionSettings.xml", kLogPath, false,
                     true);
        // Passing false keeps the lookup from creating the element, so an interval lost in the
        // merge fails the assertion below instead of showing up as an empty value.
        CQDXmlElement* interval = options.GetOptionElement("Options/Probe/Interval", false);
        ASSERT_NE(interval, nullptr) << row.name;
        EXPECT_EQ(interval->GetAttribute("value"), row.expected) << row.name;
    }
}

TEST_F(ConfigOptionsTest, TypedAccessors)
{
    // T gives the accessors a parent that the defaults know nothing about, so no bounds or default
    // values interfere with the rows below.
    LoadWith("<Options xmlns=\"urn:quindara:options:4.1\"><T/></Options>");
    // Each row is read with -1 as the fallback, so -1 means that the text was rejected. Leading
    // zeros stay decimal ("0012" is 12), a comma ends the number ("1,5" is 1), any other trailing
    // character rejects it ("12a"), and a number too large stops at INT32_MAX.
    struct IntRow
    {
        const char* value;
        int expected;
    } ints[] = {{"0012", 12}, {"1,5", 1}, {"", -1}, {"12a", -1}, {"-7", -7}, {"+3", 3}, {"x", -1}, {"99999999999", INT32_MAX}};
    for (const IntRow& row : ints)
    {
        m_Options.SetString("Options/T/I", row.value);
        EXPECT_EQ(m_Options.GetInt("Options/T/I", -1), row.expected) << row.value;
    }
    // The words are matched without regard to case, and a number is true when it is not zero, so
    // "2" gives true. Anything else yields the caller's default; "maybe" appears with both
    // defaults to show that the result follows the argument.
    struct BoolRow
    {
        const char* value;
        bool def;
        bool expected;
    } bools[] = {{"TRUE", false, true}, {"False", true, false}, {"0", true, false}, {"2", false, true},
                 {"maybe", true, true}, {"maybe", false, false}, {"", true, true}};
    for (const BoolRow& row : bools)
    {
        // Creates the element on the first pass and overwrites it on later ones.
        m_Options.SetString("Options/T/B", row.value);
        EXPECT_EQ(m_Options.GetBool("Options/T/B", row.def), row.expected) << row.value;
    }
    EXPECT_EQ(m_Options.GetInt("Options/Missing/I", 5), 5);
    EXPECT_EQ(m_Options.GetString("Options/Missing/S"), "");

    // SetInt never creates; SetBool and SetString do.
    m_Options.SetInt("Options/T/New", 4);
    EXPECT_EQ(m_Options.GetOptionElement("Options/T/New", false), nullptr);
    // Succeeds where the call above did not, because the rows of the integer table already created
    // Options/T/I.
    m_Options.SetInt("Options/T/I", 42);
    EXPECT_EQ(m_Options.GetString("Options/T/I"), "42");
    m_Options.SetBool("Options/T/NewBool", true);
    EXPECT_EQ(m_Options.GetString("Options/T/NewBool"), "true");
    m_Options.SetText("Options/T/Text", "hello");
    EXPECT_EQ(m_Options.GetText("Options/T/Text"), "hello");
    m_Options.SetText("Options/T/Text", "");
    EXPECT_EQ(m_Options.GetText("Options/T/Text"), "");
    // A path whose root is not the document's finds nothing and creates nothing.
    EXPECT_EQ(m_Options.GetOptionElement("Other/T", true), nullptr);

    // The defaults are a document of their own with the root Configs, so these paths differ from
    // the Options paths used above.
    EXPECT_EQ(m_Options.GetDefaultInt("Configs/Probe/Interval", 0), 2000);
    // The fallback is true, so a false result can only have come from the defaults document.
    EXPECT_FALSE(m_Options.GetDefaultBool("Configs/Probe/UnicastSearch", true));
    EXPECT_EQ(m_Options.GetDefaultString("Configs/Log/FilePath"), kLogPath);

    int width = 0, height = 0, x = 0, y = 0;
    // No size is stored yet, so the caller's 1 and 2 come back. The next line folds both into one
    // number: 1 * 10 + 2 = 12.
    m_Options.GetWindowMinSize("Options/MainWindow/", &width, &height, 1, 2);
    EXPECT_EQ(width * 10 + height, 12);
    m_Options.SetWindowSize("Options/MainWindow/", 1024, 768);
    m_Options.GetWindowSize("Options/MainWindow/", &width, &height, 0, 0);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    // The position still falls back to 7 and 9 although a size was stored above: the two are kept
    // apart, and setting one must not invent the other.
    m_Options.GetWindowPosition("Options/MainWindow/", &x, &y, 7, 9);
    EXPECT_EQ(x * 10 + y, 79);
    m_Options.SetWindowPosition("Options/MainWindow/", 30, 40);
    m_Options.GetWindowPosition("Options/MainWindow/", &x, &y, 7, 9);
    EXPECT_EQ(x * 100 + y, 3040);
}

TEST_F(ConfigOptionsTest, TheLogPathTheUserSetSurvivesAndAnEmptyOneIsFilled)
{
    LoadWith("<Options xmlns=\"urn:quindara:options:4.1\"><Log><FilePath value=\"\"/></Log></Options>");
    EXPECT_EQ(m_Options.GetString(QDCFG_KEY_LOG_FILE_PATH), kLogPath);
    m_Options.SetString(QDCFG_KEY_LOG_FILE_PATH, "/home/user/elsewhere.log");
    // The second object below reads from disk, so the changed path has to be written before that.
    m_Options.Save();
    // Stands for the next program start. It gets the same kLogPath, which must not replace the
    // path the user chose.
    CQDConfigOptions again;
    again.Load((kGolden + "defaults.xml").c_str(), m_strFolder.c_str(), "OptionSettings.xml", kLogPath, false, true);
    EXPECT_EQ(again.GetString(QDCFG_KEY_LOG_FILE_PATH), "/home/user/elsewhere.log");
}

TEST_F(ConfigOptionsTest, UnicastListKeepsStoredGroupsUnlessTheFlagIsSet)
{
    LoadWith("<Options xmlns=\"urn:quindara:options:4.1\"><Probe><UnicastAddrList>"
             "<UnicastAddr addr=\"192.0.2.1\" mdID=\"G1\"/><UnicastAddr addr=\"192.0.2.2\" mdID=\"G2\"/>"
             "<UnicastAddr addr=\"192.0.2.1\" mdID=\"G3\"/></UnicastAddrList></Probe></Options>");
    CQDUnicastInfoList stored;
    m_Options.GetUnicastList(&stored);
    // One entry per address; the later element's group wins.
    ASSERT_EQ(stored.GetCount(), 2);
    EXPECT_EQ(stored.Find("192.0.2.1")->GetGroupID(), "G3");

    CQDSubnetInfoList raw;
    // Returns one entry per stored element without merging equal addresses, hence 3 here against 2
    // above.
    m_Options.GetUnicastAddresses(&raw);
    EXPECT_EQ(raw.GetCount(), 3);

    CQDUnicastInfoList edited;
    struct Row
    {
        const char* address;
        const char* group;
        bool flag;
    } rows[] = {{"192.0.2.1", "mine", false}, {"192.0.2.2", "", true}, {"192.0.2.9", "N", false}};
    for (const Row& row : rows)
    {
        CQDUnicastInfo* entry = edited.AddNew(row.address);
        entry->SetAddress(row.address);
        entry->SetGroupID(row.group);
        entry->SetFlag(row.flag);
    }
    m_Options.SetUnicastList(&edited);
    m_Options.GetUnicastList(&stored);
    ASSERT_EQ(stored.GetCount(), 3);
    EXPECT_EQ(stored.Find("192.0.2.1")->GetGroupID(), "G3");
    EXPECT_EQ(stored.Find("192.0.2.2")->GetGroupID(), "");
    EXPECT_EQ(stored.Find("192.0.2.9")->GetGroupID(), "N");

    m_Options.ClearUnicastMdID("192.0.2.9");
    m_Options.GetUnicastList(&stored);
    EXPECT_EQ(stored.Find("192.0.2.9")->GetGroupID(), "");
    EXPECT_EQ(stored.Find("192.0.2.1")->GetGroupID(), "G3");
}

TEST_F(ConfigOptionsTest, ClearUnicastMdIDClearsOnlyTheFirstMatch)
{
    LoadWith("<Options xmlns=\"urn:quindara:options:4.1\"><Probe><UnicastAddrList>"
             "<UnicastAddr addr=\"192.0.2.1\" mdID=\"A\"/><UnicastAddr addr=\"192.0.2.1\" mdID=\"B\"/>"
             "</UnicastAddrList></Probe></Options>");
    m_Options.ClearUnicastMdID("192.0.2.1");
    CQDXmlElement* list = m_Options.GetOptionElement(QDCFG_KEY_PROBE_UNICAST_LIST, false);
    ASSERT_NE(list, nullptr);
    // The XML text is examined because GetUnicastList would fold both elements into one entry and
    // hide which of them was cleared. The search also shows that the cleared attribute stays in
    // place, empty, instead of being removed.
    CQDStringStream text;
    list->Save(&text, false);
    EXPECT_NE(std::string(text.GetString().GetBuffer()).find("addr=\"192.0.2.1\" mdID=\"\""), std::string::npos);
    EXPECT_NE(std::string(text.GetString().GetBuffer()).find("mdID=\"B\""), std::string::npos);
}

TEST_F(ConfigOptionsTest, IPRangesExpandWithinTheCap)
{
    // Two of the six ranges are usable. The first crosses an octet border and gives 6 + 3 = 9
    // addresses. The next three are skipped for a zero start, a reversed order and an octet above
    // 255. The fifth spans 65,537 addresses, one over the cap, and is dropped whole. The last ends
    // at the highest IPv4 address, where a 32-bit counter would wrap if the loop only tested for
    // less than or equal.
    LoadWith("<Options xmlns=\"urn:quindara:options:4.1\"><Probe><UnicastSearch value=\"true\"/><IPRangeList>"
             "<IPAddrRange startAddr=\"192.168.0.250\" endAddr=\"192.168.1.2\"/>"
             "<IPAddrRange startAddr=\"0.0.0.0\" endAddr=\"10.0.0.5\"/>"
             "<IPAddrRange startAddr=\"10.0.0.9\" endAddr=\"10.0.0.3\"/>"
             "<IPAddrRange startAddr=\"10.0.0.300\" endAddr=\"10.0.0.301\"/>"
             "<IPAddrRange startAddr=\"10.0.0.0\" endAddr=\"10.1.0.0\"/>"
             "<IPAddrRange startAddr=\"255.255.255.254\" endAddr=\"255.255.255.255\"/>"
             "</IPRangeList></Probe></Options>");
    CQDSubnetInfoList list;
    // An address already in the list. It must survive and stay in front because the unicast search
    // is on.
    list.AddNew()->SetAddress("192.0.2.7");
    // The return value counts the ranges that were expanded, not the addresses: 2 ranges here,
    // although the list grows by 9 + 2 = 11.
    EXPECT_EQ(m_Options.ExpandIPRangeList(&list), 2);
    std::vector<std::string> addresses;
    for (CQDSubnetInfoIterator it = list.Begin(); !it.IsEnd(); it.Next())
        addresses.push_back(it.Get()->GetAddress().GetBuffer());
    const std::vector<std::string> expected = {
        "192.0.2.7",   "192.168.0.250", "192.168.0.251", "192.168.0.252", "192.168.0.253",   "192.168.0.254",
        "192.168.0.255", "192.168.1.0", "192.168.1.1",   "192.168.1.2",   "255.255.255.254", "255.255.255.255"};
    EXPECT_EQ(addresses, expected);

    // With the unicast search off the list starts empty.
    m_Options.SetBool(QDCFG_KEY_PROBE_UNICAST_SEARCH, false);
    // The list still holds 12 entries from the first call. They are discarded, and only the 11
    // expanded addresses remain.
    m_Options.ExpandIPRangeList(&list);
    EXPECT_EQ(list.GetCount(), 11);
    EXPECT_EQ(std::string(list.GetAt(0)->GetAddress().GetBuffer()), "192.168.0.250");

    // The cap counts every range: 65,536 in one range fit, one more address does not.
    CQDUnicastInfoList starts, ends;
    for (auto pair : {std::make_pair("10.0.0.0", "10.0.255.255"), std::make_pair("10.1.0.0", "10.1.0.0")})
    {
        starts.AddNew(pair.first)->SetAddress(pair.first);
        ends.AddNew(pair.second)->SetAddress(pair.second);
    }
    // Replaces the six ranges loaded above. The unicast search is still off, so the old list
    // contents are dropped first and do not use up the cap.
    m_Options.SetIPRangeList(&starts, &ends);
    EXPECT_EQ(m_Options.ExpandIPRangeList(&list), 1);
    EXPECT_EQ(list.GetCount(), CQDConfigOptions::QDCFG_MAX_EXPANDED_ADDRESSES);
}

TEST_F(ConfigOptionsTest, IPRangeListsWriteWholePairs)
{
    LoadWith(nullptr);
    CQDUnicastInfoList starts, ends;
    // Three starts against two ends. Entries are paired by position, so the third start has no
    // partner and is not written at all, instead of being stored as half a range.
    for (const char* start : {"192.0.2.1", "192.0.2.10", "192.0.2.20"})
        starts.AddNew(start)->SetAddress(start);
    for (const char* end : {"192.0.2.5", "192.0.2.15"})
        ends.AddNew(end)->SetAddress(end);
    m_Options.SetIPRangeList(&starts, &ends);
    CQDUnicastInfoList readStarts, readEnds;
    m_Options.GetIPRangeList(&readStarts, &readEnds);
    EXPECT_EQ(readStarts.GetCount(), 2);
    ASSERT_NE(readEnds.Find("192.0.2.15"), nullptr);
    EXPECT_EQ(readStarts.Find("192.0.2.20"), nullptr);
}

TEST_F(ConfigOptionsTest, ColumnListsSelectCopyAndRewrite)
{
    // Covers three cases: a known column, a column missing from the definitions that also has a
    // negative width, and a known column switched off.
    LoadWith("<Options xmlns=\"urn:quindara:options:4.1\"><ColumnList>"
             "<Column dataName=\"TCPIP_IPAddress\" width=\"90\" value=\"1\"/>"
             "<Column dataName=\"Custom_Field\" value=\"1\" width=\"-4\"/>"
             "<Column dataName=\"Info_ModelName\" value=\"0\"/></ColumnList></Options>");
    CQDNIFListColumnList all;
    // The definitions supply the captions and say which columns are fixed. The fixed ones,
    // Info_ModelName and Info_Status, matter only at the end of this test, when no column is
    // selected.
    for (const char* name : {"Info_ModelName", "TCPIP_IPAddress", "Info_MACAddress", "Info_Location", "Info_Status"})
    {
        CQDNIFListColumn* column = all.AddNew(name);
        column->SetCaption((std::string("Caption of ") + name).c_str());
        column->SetFix(std::string(name) == "Info_ModelName" || std::string(name) == "Info_Status");
    }
    CQDNIFListColumnList shown;
    m_Options.GetColumnList(QDCFG_KEY_COLUMN_LIST, &all, &shown);
    // The two the file shows, then "Info_Status", which the merge added shown by default.
    ASSERT_EQ(shown.GetCount(), 3);
    EXPECT_EQ(shown.GetAt(2)->GetDataName(), "Info_Status");
    EXPECT_EQ(shown.GetAt(0)->GetCaption(), "Caption of TCPIP_IPAddress");
    EXPECT_EQ(shown.GetAt(0)->GetWidth(), 90);
    // Without a definition there is no caption to copy, so the data name serves as the caption.
    // The stored width of -4 is read as 0.
    EXPECT_EQ(shown.GetAt(1)->GetCaption(), "Custom_Field");
    EXPECT_EQ(shown.GetAt(1)->GetWidth(), 0);

    CQDNIFListColumnList defaults;
    // Reads the defaults document, so the user's choices loaded above, such as the hidden
    // Info_ModelName, have no influence on it.
    m_Options.GetDefaultColumnList(QDCFG_DEFAULTS_KEY_COLUMN_LIST, &all, &defaults);
    ASSERT_EQ(defaults.GetCount(), 3);
    EXPECT_EQ(defaults.GetAt(2)->GetDataName(), "Info_Status");
    EXPECT_EQ(defaults.GetAt(2)->GetWidth(), 120);

    // Two shown over a defaults list of five: the two, then the three others hidden; a shown
    // column the defaults lack has no "default".
    auto written = [this] {
        // Returns the column list as one line. Line breaks and tabs are removed so that the
        // expected strings below do not depend on the writer's indentation.
        CQDStringStream text;
        m_Options.GetOptionElement(QDCFG_KEY_COLUMN_LIST, false)->Save(&text, false);
        std::string flat;
        for (char c : std::string(text.GetString().GetBuffer()))
            if (c != '\r' && c != '\n' && c != '\t')
                flat += c;
        return flat;
    };
    CQDNIFListColumnList two;
    // The order differs from that of the defaults on purpose: the shown columns must be written in
    // the caller's order, while the hidden ones follow in the order of the defaults. The hidden
    // columns take their widths from the defaults, 150 and 120, not from the 90 in the loaded
    // file.
    two.AddNew("Info_Status")->SetWidth(70);
    two.AddNew("Info_MACAddress")->SetWidth(80);
    m_Options.SetColumnList(QDCFG_KEY_COLUMN_LIST, &two);
    EXPECT_EQ(written(), "<ColumnList><Column dataName=\"Info_Status\" width=\"70\" value=\"1\" default=\"1\"/>"
                         "<Column dataName=\"Info_MACAddress\" width=\"80\" value=\"1\" default=\"0\"/>"
                         "<Column dataName=\"Info_ModelName\" value=\"0\" width=\"150\" default=\"1\"/>"
                         "<Column dataName=\"TCPIP_IPAddress\" value=\"0\" width=\"120\" default=\"1\"/>"
                         "<Column dataName=\"Info_Location\" value=\"0\" default=\"0\"/></ColumnList>");
    CQDNIFListColumnList custom;
    custom.AddNew("Custom_Field")->SetWidth(60);
    m_Options.SetColumnList(QDCFG_KEY_COLUMN_LIST, &custom);
    // The opening tag <ColumnList> is 12 characters long, so position 12 means that the custom
    // column is the first child. The "/>" directly after value shows that no default attribute was
    // written.
    EXPECT_EQ(written().find("<Column dataName=\"Custom_Field\" width=\"60\" value=\"1\"/>"), 12u);

    // Nothing selected: the fixed columns of the definitions.
    CQDNIFListColumnList none;
    // One column is needed here because the list passed to SetColumnList is written as shown. The
    // call to SetString below then switches it off.
    none.AddNew("Info_Location");
    m_Options.SetColumnList(QDCFG_KEY_COLUMN_LIST, &none);
    // The path leads to the first Column element, which is Info_Location, as shown columns are
    // written first. With its value at "0", no column in the list is selected any more.
    m_Options.SetString("Options/ColumnList/Column", "0");
    m_Options.GetColumnList(QDCFG_KEY_COLUMN_LIST, &all, &shown);
    ASSERT_EQ(shown.GetCount(), 2);
    EXPECT_EQ(shown.GetAt(0)->GetDataName(), "Info_ModelName");
    EXPECT_EQ(shown.GetAt(1)->GetDataName(), "Info_Status");
}

TEST_F(ConfigOptionsTest, KeyListsGroupsAndTheFilter)
{
    LoadWith(nullptr);
    EXPECT_EQ(m_Options.GetFilter(), "");
    m_Options.SetFilter("{00000000-0000-0000-0000-00000000000a}");
    EXPECT_EQ(m_Options.GetFilter(), "{00000000-0000-0000-0000-00000000000a}");

    // The empty key in the middle is dropped, so "b" is expected at index 1.
    m_Options.SetKeyList("Options/Recent", {CQDString("a"), CQDString(""), CQDString("b")});
    std::vector<CQDString> keys;
    m_Options.GetKeyList("Options/Recent", keys);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[1], "b");
    m_Options.SetKeyList("Options/Recent", {});
    // The vector still holds two keys from the read above, so an empty result shows that
    // GetKeyList clears it first.
    m_Options.GetKeyList("Options/Recent", keys);
    EXPECT_TRUE(keys.empty());

    CQDMyDeviceGroupInfoList groups;
    groups.Add(new CQDMyDeviceGroupInfo("{1}", "Office"));
    // The comma in the name checks that a name is stored whole and not split at separators.
    groups.Add(new CQDMyDeviceGroupInfo("{2}", "Lab, 2nd floor"));
    m_Options.SetMyDeviceGroups(&groups);
    CQDMyDeviceGroupInfoList read;
    m_Options.GetMyDeviceGroups(&read);
    ASSERT_EQ(read.GetCount(), 2);
    EXPECT_EQ(read.GetAt(1)->GetName(), "Lab, 2nd floor");
    EXPECT_EQ(read.GetAt(0)->GetID(), "{1}");

    CQDSubnetInfoList subnets;
    CQDSubnetInfo* subnet = subnets.AddNew();
    subnet->SetAddress("192.0.2.0");
    subnet->SetMask("255.255.255.0");
    m_Options.SetAddressList(&subnets);
    CQDSubnetInfoList back;
    m_Options.GetAddressList(&back);
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_EQ(back.GetAt(0)->GetMask(), "255.255.255.0");
}

// All rows share one folder on purpose. Each broken file gets its own copy name (.broken,
// .broken.1, .broken.2), so a later failure does not overwrite the evidence of an earlier one.
TEST_F(ConfigOptionsTest, BrokenFilesAreKeptAndTheDefaultsUsed)
{
    struct Row
    {
        const char* name;
        const char* bytes;
        const char* copy;
    } rows[] = {
        {"malformed", "<Options><Probe></Options", "OptionSettings.xml.broken"},
        {"foreign root", "<Settings><Probe/></Settings>", "OptionSettings.xml.broken.1"},
        {"empty", "", "OptionSettings.xml.broken.2"},
    };
    for (const Row& row : rows)
    {
        CQDConfigOptions options;
        mkdir(m_strFolder.c_str(), 0700);
        // Overwrites the good file that the previous row's Load left behind. The mkdir above fails
        // from the second row on, which does no harm.
        WriteFileText(FilePath(), row.bytes);
        options.Load((kGolden + "defaults.xml").c_str(), m_strFolder.c_str(), "OptionSettings.xml", kLogPath, false,
                     true);
        EXPECT_TRUE(options.IsRecoveredFromBrokenFile()) << row.name;
        EXPECT_EQ(options.GetBrokenFileCopy(), (m_strFolder + "/" + row.copy).c_str()) << row.name;
        EXPECT_EQ(ReadFileText(m_strFolder + "/" + row.copy), row.bytes) << row.name;
        // After the copy is made, the start continues as if there had been no file, so the result
        // equals the golden file of a first start.
        EXPECT_EQ(ReadFileText(FilePath()), ReadFileText(kGolden + "no-file.out.xml")) << row.name;
    }
}

// A value of any length saves and reads back at the next start, clipped at a character boundary to
// what one start tag holds; the user's other options stay.
TEST_F(ConfigOptionsTest, ALongValueSavesAndTheNextStartKeepsTheOptions)
{
    LoadWith(nullptr);
    std::string text;
    // Ends at 8000 bytes, which is 4000 characters of two bytes each, well beyond what one start
    // tag holds.
    while (text.size() < 8000)
        text += "\xC3\xA9";  // U+00E9, two bytes
    m_Options.SetString("Options/T/I", text.c_str());
    m_Options.SetString("Options/T/J", "kept");
    m_Options.Save();

    CQDConfigOptions options;
    options.Load((kGolden + "defaults.xml").c_str(), m_strFolder.c_str(), "OptionSettings.xml", kLogPath, false, true);
    EXPECT_FALSE(options.IsRecoveredFromBrokenFile());
    EXPECT_STREQ(options.GetString("Options/T/J").GetBuffer(), "kept");
    const std::string value = options.GetString("Options/T/I").GetBuffer();
    // The bounds leave room for the rest of the tag within 4096 bytes. An odd size would mean that
    // the cut went through a character, and the last check requires the value to be an unchanged
    // beginning of the text.
    EXPECT_GT(value.size(), 4000u);
    EXPECT_LT(value.size(), 4096u);
    EXPECT_EQ(value.size() % 2, 0u) << "whole characters";
    EXPECT_EQ(text.compare(0, value.size(), value), 0);
}

TEST_F(ConfigOptionsTest, UnwritableFolderFailsAfterTheDocumentsAreComplete)
{
    // A plain file stands where the parent folder should be, so creating the settings folder fails
    // even for root, whom permission bits would not stop.
    ASSERT_TRUE(WriteFileText(m_Temp.Join("plain"), "x"));
    m_strFolder = m_Temp.Join("plain/settings");
    EXPECT_EQ(ThrownName([&] { LoadWith(nullptr); }), "EQDOpenException");
    // The exception comes from the disk work, after the merge. A caller that catches it can
    // therefore go on with full defaults, including the log path.
    EXPECT_EQ(m_Options.GetInt(QDCFG_KEY_PROBE_INTERVAL, 0), 2000);
    EXPECT_EQ(m_Options.GetString(QDCFG_KEY_LOG_FILE_PATH), kLogPath);
    EXPECT_FALSE(m_Options.IsFolderCreatedByLoad());
}

TEST_F(ConfigOptionsTest, StaleTempFilesGoAndTheFolderIsMadePrivate)
{
    LoadWith(nullptr);
    EXPECT_TRUE(m_Options.IsFolderCreatedByLoad());
    EXPECT_EQ(ModeOf(m_strFolder), 0700);
    EXPECT_EQ(m_Options.GetFolderPath(), m_strFolder.c_str());
    // Named like a temporary file left by an interrupted save of this option file. The second file
    // below belongs to another name and must stay, so the cleanup has to match the whole file name
    // and not just ".tmp-".
    WriteFileText(FilePath() + ".tmp-abc123", "half");
    WriteFileText(m_strFolder + "/Other.xml.tmp-abc123", "not ours");
    CQDConfigOptions again;
    again.Load((kGolden + "defaults.xml").c_str(), m_strFolder.c_str(), "OptionSettings.xml", kLogPath, false, true);
    EXPECT_FALSE(again.IsFolderCreatedByLoad());
    EXPECT_FALSE(PathExists(FilePath() + ".tmp-abc123"));
    EXPECT_TRUE(PathExists(m_strFolder + "/Other.xml.tmp-abc123"));
}

TEST_F(ConfigOptionsTest, SettingsFoldersOthersCouldChangeAreRefused)
{
    struct Row
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; both paths are
        // passed in.
        void (*prepare)(const std::string& folder, const std::string& target);
    } rows[] = {
        {"symlink", [](const std::string& folder, const std::string& target) {
             // The target is itself a private folder, so the link is the only reason left for the
             // refusal.
             mkdir(target.c_str(), 0700);
             symlink(target.c_str(), folder.c_str());
         }},
        {"another user's", [](const std::string& folder, const std::string&) {
             mkdir(folder.c_str(), 0700);
             // Giving a folder away needs root, so this row depends on the tests running as root.
             // Root could write to the folder regardless of its mode, so the refusal must come
             // from comparing the owner.
             chown(folder.c_str(), 65534, 65534);
         }},
        {"group-writable", [](const std::string& folder, const std::string&) {
             mkdir(folder.c_str(), 0700);
             // A separate chmod, because the umask could strip the group-write bit from the mode
             // passed to mkdir.
             chmod(folder.c_str(), 0770);
         }},
    };
    for (const Row& row : rows)
    {
        CScopedTempFolder temp;
        const std::string folder = temp.Join("settings");
        row.prepare(folder, temp.Join("target"));
        CQDConfigOptions options;
        const SPathError error = CatchPathError([&] {
            options.Load((kGolden + "defaults.xml").c_str(), folder.c_str(), "OptionSettings.xml", kLogPath, false, true);
        });
        EXPECT_EQ(error.strName, "EQDOpenException") << row.name;
        // The refusal must come before anything is written, neither in the folder itself nor, for
        // the symlink row, in the folder behind it.
        EXPECT_FALSE(PathExists(folder + "/OptionSettings.xml")) << row.name;
        EXPECT_FALSE(PathExists(temp.Join("target/OptionSettings.xml"))) << row.name;
    }
}

TEST_F(ConfigOptionsTest, PortableBaseIsPrivatePerUser)
{
    CScopedTempFolder runtime;
    {
        CScopedEnv env("XDG_RUNTIME_DIR", runtime.Path().c_str());
        EXPECT_EQ(CQDConfigOptions::GetPortableBaseFolder(), runtime.Path().c_str());
    }
    CScopedTempFolder temp;
    CScopedEnv tmpdir("TMPDIR", temp.Path().c_str());
    // The fallback name carries the effective user ID, so users who share a temporary folder each
    // get their own base.
    const std::string expected = temp.Join("quindara-" + std::to_string(geteuid()));
    {
        // Others can now read the runtime folder, so it no longer counts as private and the base
        // moves to the folder under TMPDIR.
        chmod(runtime.Path().c_str(), 0755);
        CScopedEnv env("XDG_RUNTIME_DIR", runtime.Path().c_str());
        EXPECT_EQ(CQDConfigOptions::GetPortableBaseFolder(), expected.c_str());
        EXPECT_EQ(ModeOf(expected), 0700);
        CQDConfigOptions options;
        options.Load((kGolden + "defaults.xml").c_str(), "Quindara Config V4", "OptionSettings.xml", kLogPath, true,
                     false);
        EXPECT_TRUE(PathExists(expected + "/Quindara Config V4/OptionSettings.xml"));
    }
    CScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    rmdir((expected + "/Quindara Config V4").c_str());
    std::remove((expected + "/Quindara Config V4/OptionSettings.xml").c_str());
    rmdir((expected + "/Quindara Config V4").c_str());
    // The fallback folder has to be gone before the link can take its name. If any removal above
    // failed, symlink would fail as well and the assertion below would stop the test.
    rmdir(expected.c_str());
    ASSERT_EQ(symlink(runtime.Path().c_str(), expected.c_str()), 0);
    // An existing link at the expected name is refused with an exception and not followed, even
    // though it leads to a real folder.
    EXPECT_EQ(ThrownName([] { CQDConfigOptions::GetPortableBaseFolder(); }), "EQDOpenException");
}

// A saver killed at each step of a save, from the temporary file's creation to the folder's sync,
// leaves the file whole: the version before that save until the rename, the new one from then on.
TEST_F(ConfigOptionsTest, KilledSavesAlwaysLeaveOneCompleteVersion)
{
    LoadWith(nullptr);
    // 400 items of 100 bytes: a save that takes its time.
    for (int i = 0; i < 400; ++i)
        m_Options.SetString(("Options/Bulk/Item" + std::to_string(i)).c_str(), std::string(100, 'v').c_str());
    m_Options.SetString("Options/Bulk/Version", "0");
    // Stores the number of the save in the file, so the version found on disk tells which save it
    // came from.
    const auto writer = [this](int saves) {
        for (int n = 1; n <= saves; ++n)
        {
            m_Options.SetString("Options/Bulk/Version", std::to_string(n).c_str());
            m_Options.Save();
        }
    };
    const auto check = [this](const SKillPoint& point) {
        SCOPED_TRACE("save " + std::to_string(point.nSave) + ", step " + std::to_string(point.nStep));
        CQDXmlDocument document;
        CQDStringStream text;
        text.GetString() = ReadFileText(FilePath()).c_str();
        TQDExceptionHolder ex = CatchFamily([&] { document.Parse(&text); });
        EXPECT_FALSE(ex) << "the file does not parse";
        // Item399 was the last bulk item added, so finding it shows that the file was not cut
        // short.
        CQDXmlElement* last = document.GetElementByPath("Options/Bulk/Item399", false);
        CQDXmlElement* version = document.GetElementByPath("Options/Bulk/Version", false);
        EXPECT_NE(last, nullptr);
        // The rename is the moment of change. A kill in save 2 before it leaves version 1, from it
        // onwards version 2; in save 1 before it, the 0 written by setup remains.
        const int expected = point.nStep >= QD_SAVE_STEP_RENAMED ? point.nSave : point.nSave - 1;
        const std::string value = version != nullptr ? version->GetAttribute("value").GetBuffer() : "<none>";
        EXPECT_EQ(value, std::to_string(expected));
        return !ex && last != nullptr && value == std::to_string(expected);
    };
    // Each round starts from version 0 on disk, whatever the round before left.
    const auto setup = [this] { m_Options.Save(); };
    // One round for each step of each of the two saves. Comparing the count makes the test fail if
    // rounds were left out or their check returned false.
    EXPECT_EQ(RunSaveKillRounds(FilePath(), 2, setup, writer, check), 2 * QD_SAVE_STEP_COUNT);
}
} // namespace
