// config tests
// CfgManagerOptionsTest: the options a started manager hands to the core: the CM wrapper's
// time-out and retry rows, the search routes, TTL and address lists, the operation log, the
// recovery-point records, and the device-list columns from the definitions and the options.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../QDStdShare/support/FamilyExceptionCapture.h"
#include "../QDStdShare/support/FileTestSupport.h"
#include "QDCMNIFInfo.h"
#include "QDConfigOptionKeys.h"
#include "QDFileUtility.h"
#include "QDNIFListColumn.h"
#include "QDOperateLog.h"
#include "QDSubnetInfo.h"
#include "QDSubnetInfoList.h"
#include "support/CfgManagerFixture.h"

namespace
{
// The wrapper with the route switches and the TTL it was given.
class CRecordingWrapper : public CQDCMWrapper
{
public:
    // Notes the last setting of each route, then passes it on so the real wrapper behaves as
    // usual.
    void EnableProbeRoute(int route, bool enable) override
    {
        m_Routes[route] = enable;
        CQDCMWrapper::EnableProbeRoute(route, enable);
    }
    void SetMulticastTTL(int ttl) override
    {
        m_nTTL = ttl;
        CQDCMWrapper::SetMulticastTTL(ttl);
    }
    std::map<int, bool> m_Routes;
    // Stays -1 until a TTL is set, so a start that sets none is told apart from one that sets 1.
    int m_nTTL = -1;
};

std::vector<std::string> Addresses(CQDSubnetInfoList* pList)
{
    std::vector<std::string> addresses;
    for (CQDSubnetInfoIterator it = pList->Begin(); !it.IsEnd(); it.Next())
        addresses.push_back(it.Get()->GetAddress().GetBuffer());
    return addresses;
}

std::vector<std::string> DataNames(CQDNIFListColumnList& columns)
{
    std::vector<std::string> names;
    for (CQDNIFListColumnIterator it = columns.Begin(); !it.IsEnd(); it.Next())
        names.push_back(it.Get()->GetDataName().GetBuffer());
    return names;
}

// Binary mode keeps line ends as they are on disk, which the byte-exact log check relies on. A
// file that cannot be opened reads as empty text.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The generic layout source with its column declarations replaced.
std::string LayoutWithColumns(const std::string& strColumns)
{
    // Cuts from the opening tag through the closing one, so an empty argument removes the whole
    // header. Both tags must occur in the source, since the positions are used unchecked.
    const std::string source = ReadFile(std::string(QD_TEST_SOURCE_DIR) + "/resources/app/Default/UILayout.xml");
    const size_t first = source.find("<qdcfg:NIFListColumns>");
    const std::string end = "</qdcfg:NIFListColumns>";
    const size_t last = source.find(end);
    return source.substr(0, first) + strColumns + source.substr(last + end.size());
}

// Puts a recording wrapper in place of the fixture's own before any start, so the route and TTL
// calls of the start are seen.
class CfgManagerOptions : public CCfgManagerFixture
{
protected:
    CfgManagerOptions()
    {
        auto pWrapper = std::make_unique<CRecordingWrapper>();
        // Taken before the move, which empties the local pointer; ownership goes to m_pWrapper and
        // this one only observes.
        m_pRecording = pWrapper.get();
        m_pWrapper = std::move(pWrapper);
    }
    // Starts over a root whose layout is the given text.
    void StartWithLayout(const std::string& strLayout)
    {
        const std::string root = LinkedResourceRoot(m_Layouts.Path(), false, {"qdres302.dat"});
        // The temporary stream closes at the end of this statement, so the layout is fully on disk
        // before Start reads it.
        std::ofstream(root + "/Resources/Default/qdres302.dat") << strLayout;
        Start(root);
    }

    CRecordingWrapper* m_pRecording = nullptr;
    CScopedTempFolder m_Layouts;
};

// The first three parts of a block reserved for documentation, so no real host is named; a host
// number such as "10" is appended.
const char* const kBlock = "192.0.2.";
} // namespace

// Begins with the built-in value of every table row and changes only the expectations the options
// touch, so a value landing in a wrong row fails too.
TEST_F(CfgManagerOptions, TimeoutsAndRetriesOfEveryRowComeFromTheOptionsOrTheBuiltInValues)
{
    // Mixes accepted values with one too small, one too large and one that is not a number.
    WriteOptions("<Timeout><UnlockBase value=\"15000\"/><GetDetailPacket value=\"400\"/><RebootMax value=\"90\"/>"
                 "<FactResetPacket value=\"999999999\"/></Timeout>"
                 "<Retry><RebootUnder30 value=\"3\"/><LockPacket value=\"x\"/><OperationPacket value=\"4\"/></Retry>");
    Start();
    std::map<int, std::pair<int, int>> expected;
    // Copies the table's defaults by row index, not by position in the table.
    for (const QDCFG_TIMEOUT_ROW& row : QDCFG_TIMEOUT_ROWS)
        expected[row.nIndex] = {row.nTimeout, row.nRetry};
    expected[0].first = 15000;        // given
    // A refused value gives way to the row's default and is not clamped to the nearest bound: 400
    // becomes 6000, and 999999999 becomes 27000.
    expected[4].first = 6000;         // 400 is below the bound: the default
    expected[8].first = 27000;        // above the bound: the default
    expected[12].second = 3;          // given
    expected[6].second = 1;           // not a number: the default
    expected[16].second = 4;          // given
    // This option is given in seconds and the wrapper holds milliseconds: 90 * 1000 = 90000.
    expected[15] = {90000, m_pWrapper->GetDefaultRetry(15)};  // seconds; its retry untouched
    for (const auto& [index, values] : expected)
    {
        // Names the row in a failure message, as the same two checks serve all rows.
        SCOPED_TRACE(QDCMWrapperRowName(index));
        EXPECT_EQ(m_pWrapper->GetTimeout(index), values.first);
        EXPECT_EQ(m_pWrapper->GetRetry(index), values.second);
    }
}

// Runs one complete start and stop per table row and compares what reached the wrapper: route
// switches, TTL, unicast addresses and subnets.
TEST_F(CfgManagerOptions, SearchOptionsSwitchTheRoutesTheTTLAndTheAddressLists)
{
    const std::string subnets = "<AddressList><Address networkAddress=\"192.0.2.0\" subnetMask=\"255.255.255.0\"/>"
                                "</AddressList>";
    const std::string unicast = std::string("<UnicastAddrList><UnicastAddr addr=\"") + kBlock +
                                "10\" mdID=\"\"/><UnicastAddr addr=\"" + kBlock + "11\" mdID=\"\"/></UnicastAddrList>";
    const std::string range = std::string("<IPRangeList><IPAddrRange startAddr=\"") + kBlock + "20\" endAddr=\"" +
                              kBlock + "22\"/></IPRangeList>";
    const std::string b(kBlock);
    // One set of probe options with the outcome expected from it.
    struct Row
    {
        const char* szName;
        std::string strProbe;
        // Lists only the routes a row cares about; a route left out is not checked.
        std::map<int, bool> routes;  // 1 SLP, 2/3 SNMP with/without subnets, 4/6 QDPC, 7 unicast
        int nTTL;
        std::vector<std::string> toAddresses;
        int nSubnets;
    };
    // TTL 4 gets through only with extended search, SLP on and a subnet list; lacking one of these
    // it stays 1. Subnets count only with extended search. Route 7 needs QDPC on and at least one
    // address, so the switch alone does not turn it on. A range includes both ends: 20 to 22 gives
    // three addresses, and together with the two unicast ones, which come first, five.
    const Row rows[] = {
        {"defaults", "", {{6, true}, {3, true}, {1, true}, {7, false}}, 1, {}, 0},
        {"extended search", "<ExtendSearch value=\"1\"/><TTL value=\"4\"/>" + subnets,
         {{4, true}, {2, true}, {1, true}, {7, false}}, 4, {}, 1},
        {"extended search, SLP off", "<ExtendSearch value=\"1\"/><TTL value=\"4\"/><SLP value=\"0\"/>" + subnets,
         {{4, true}, {2, true}, {1, false}, {7, false}}, 1, {}, 1},
        {"extended search without subnets", "<ExtendSearch value=\"1\"/><TTL value=\"4\"/>",
         {{4, true}, {2, true}, {1, true}, {7, false}}, 1, {}, 0},
        {"TTL without extended search", "<TTL value=\"4\"/>" + subnets, {{6, true}, {3, true}, {7, false}}, 1, {}, 0},
        {"unicast with QDPC off", "<QDPC value=\"0\"/><UnicastSearch value=\"true\"/>" + unicast,
         {{6, false}, {3, false}, {7, false}}, 1, {}, 0},
        {"unicast with an empty list", "<UnicastSearch value=\"true\"/>", {{7, false}}, 1, {}, 0},
        {"unicast", "<UnicastSearch value=\"true\"/>" + unicast, {{7, true}}, 1, {b + "10", b + "11"}, 0},
        {"IP range", "<IPRangeSearch value=\"true\"/>" + range, {{7, true}}, 1, {b + "20", b + "21", b + "22"}, 0},
        {"unicast and IP range", "<UnicastSearch value=\"true\"/><IPRangeSearch value=\"true\"/>" + unicast + range,
         {{7, true}}, 1, {b + "10", b + "11", b + "20", b + "21", b + "22"}, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.szName);
        // Wrapper, options and manager are made anew for each row, so no switch or address carries
        // over from the row before.
        auto pWrapper = std::make_unique<CRecordingWrapper>();
        CRecordingWrapper* pRecording = pWrapper.get();
        m_pWrapper = std::move(pWrapper);
        m_pOptions = std::make_unique<CQDConfigOptions>();
        m_pManager = std::make_unique<CTestCfgManager>(m_Home.Join("Operate.log"));
        // The assignment above destroyed the former manager, so the window has to be pointed at
        // the new one before the start.
        m_Window.SetManager(m_pManager.get());
        // Must come before Start, which takes its settings from the written file.
        WriteOptions("<Probe>" + row.strProbe + "</Probe>");
        Start();
        for (const auto& [route, enabled] : row.routes)
        {
            SCOPED_TRACE(route);
            // Checked first because operator[] below would insert false for a route never
            // switched, and an expected false would then pass without a call.
            ASSERT_EQ(pRecording->m_Routes.count(route), 1u);
            EXPECT_EQ(pRecording->m_Routes[route], enabled);
        }
        EXPECT_EQ(pRecording->m_nTTL, row.nTTL);
        EXPECT_EQ(Addresses(m_pWrapper->GetApi()->GetToAddrInfoList()), row.toAddresses);
        EXPECT_EQ(m_pWrapper->GetApi()->GetSubnetInfoList()->GetCount(), row.nSubnets);
        // Ends the run before the next pass replaces the objects this manager works with.
        Stop();
    }
}

// Records one successful and one failed recovery point and matches the log text as a single run of
// four records.
TEST_F(CfgManagerOptions, RecoveryPointsAreWrittenByteExactUnderOneIdPerPair)
{
    const std::string log = m_Home.Join("logs/Operate.log");
    WriteOptions("<Log><Enable value=\"1\"/><FilePath value=\"" + log + "\"/></Log>");
    Start();
    // Each Record call opens a pair, and the End call after it closes that pair with its outcome:
    // true writes Done, false writes Failed.
    m_pManager->RecordRecoveryPoint(0, "02:00:00:59:00:01", 0);
    m_pManager->EndRecoveryPoint(true, 0);
    m_pManager->RecordRecoveryPoint(0, "02:00:00:59:00:02", 0);
    m_pManager->EndRecoveryPoint(false, 0);
    Stop();
    // Kept in a named string because the match results point into it and are read further down.
    const std::string text = ReadFile(log);
    const std::string stamp = "\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}";
    // The pattern wants a line of 16 hex digits, then the records with nothing between them. A
    // Start record ends in 1 and adds an indented Info line and a blank one; Done and Failed end
    // in 0. Only the time stamps and the four captured ids may vary.
    const std::regex records("[0-9A-F]{16}\\n" + stamp + ",(\\d+),RECOVERYPOINT,Start,0,,,,1\\n\\tInfo=02:00:00:59:00:01\\n\\n" +
                             stamp + ",(\\d+),RECOVERYPOINT,Done,0,,,,0\\n" + stamp +
                             ",(\\d+),RECOVERYPOINT,Start,0,,,,1\\n\\tInfo=02:00:00:59:00:02\\n\\n" + stamp +
                             ",(\\d+),RECOVERYPOINT,Failed,0,,,,0\\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(text, match, records)) << text;
    // Groups 1 and 2 are the ids of the first pair, 3 and 4 those of the second: equal within a
    // pair, different between pairs.
    EXPECT_EQ(match[1], match[2]);
    EXPECT_EQ(match[3], match[4]);
    EXPECT_NE(match[1], match[3]);
}

// Walks one log through unchanged options, a new size, a new path and a restart, using the file
// size to tell whether the file was continued or begun again.
TEST_F(CfgManagerOptions, ALogPathChangeStartsANewFileAtOnceASizeChangeAtTheNextStart)
{
    const std::string first = m_Home.Join("first.log");
    const std::string second = m_Home.Join("second.log");
    WriteOptions("<Log><Enable value=\"1\"/><FilePath value=\"" + first + "\"/><FileSize value=\"2\"/></Log>");
    Start();
    // The log is one instance for the whole process, so this reference still holds after the
    // manager is replaced below.
    CQDOperateLog& log = CQDOperateLog::GetInstance();
    EXPECT_TRUE(log.IsEnable());
    m_pManager->RecordRecoveryPoint(0, "A", 0);
    // More than the header, so a file begun anew would show up as a smaller size.
    const long written = log.GetFileSize();
    EXPECT_GT(written, CQDOperateLog::kHeaderSize);

    // Unchanged options: the same file goes on.
    m_pManager->ApplyOptions();
    EXPECT_EQ(log.GetFileSize(), written);

    // The size alone: the old limit stays until the next start.
    m_pOptions->SetInt(QDCFG_KEY_LOG_FILE_SIZE, 5);
    m_pOptions->SetInt(QDCFG_KEY_LOG_FILE_SIZE_OLD, 2);
    m_pOptions->SetInt(QDCFG_KEY_LOG_FILE_SIZE_CHANGED, 1);
    m_pManager->ApplyOptions();
    // Sizes are given in units of 1048576 bytes: 2L << 20 is 2097152.
    EXPECT_EQ(log.GetMaxFileSize(), 2L << 20);
    EXPECT_EQ(log.GetFileSize(), written);

    // The path: a new file at once.
    m_pOptions->SetString(QDCFG_KEY_LOG_FILE_PATH, second.c_str());
    m_pOptions->SetInt(QDCFG_KEY_LOG_FILE_PATH_CHANGED, 1);
    m_pManager->ApplyOptions();
    EXPECT_STREQ(log.GetFilePath().GetBuffer(), second.c_str());
    // Only the header is there, which shows that nothing was copied over from the first file.
    EXPECT_EQ(log.GetFileSize(), CQDOperateLog::kHeaderSize);
    // Makes the second file longer than its header; without this the size check after the restart
    // could not tell a recreated file from a continued one.
    m_pManager->RecordRecoveryPoint(0, "B", 0);
    // With the path flag cleared, the pending size change is the only one left for the next start
    // to act on.
    m_pOptions->SetInt(QDCFG_KEY_LOG_FILE_PATH_CHANGED, 0);
    // The restart uses a new options object, so the pending size must be on disk before then.
    m_pOptions->Save();
    Stop();

    // The next start recreates the file with the new limit.
    m_pManager = std::make_unique<CTestCfgManager>(m_Home.Join("Operate.log"));
    m_pOptions = std::make_unique<CQDConfigOptions>();
    m_Window.SetManager(m_pManager.get());
    Start();
    // The wanted size now counts: 5L << 20 is 5242880 bytes.
    EXPECT_EQ(log.GetMaxFileSize(), 5L << 20);
    EXPECT_EQ(log.GetFileSize(), CQDOperateLog::kHeaderSize);
    // The start clears the flag, so the change is applied once. The fallback of -1 would reveal a
    // missing key, which a fallback of 0 would hide.
    EXPECT_EQ(m_pOptions->GetInt(QDCFG_KEY_LOG_FILE_SIZE_CHANGED, -1), 0);
}

// The file the log test makes is the log's own (0600); a link planted at a new log path is not
// written through: the log is off and the link's target stays as it was.
TEST_F(CfgManagerOptions, TheLogFileIsPrivateAndALinkAtANewPathIsNeverWrittenThrough)
{
    const std::string first = m_Home.Join("first.log");
    const std::string target = m_Home.Join("precious");
    const std::string planted = m_Home.Join("planted.log");
    WriteOptions("<Log><Enable value=\"1\"/><FilePath value=\"" + first + "\"/></Log>");
    Start();
    CQDOperateLog& log = CQDOperateLog::GetInstance();
    EXPECT_TRUE(log.IsEnable());
    // Read and write for the owner, nothing for group and others.
    EXPECT_EQ(ModeOf(first), 0600);

    // The target gets known content before the link is made, so any write through the link would
    // show as a difference.
    ASSERT_TRUE(WriteFileText(target, "kept"));
    ASSERT_EQ(symlink(target.c_str(), planted.c_str()), 0);
    m_pOptions->SetString(QDCFG_KEY_LOG_FILE_PATH, planted.c_str());
    // Without this flag ApplyOptions would not take the new path as a change to act on at once.
    m_pOptions->SetInt(QDCFG_KEY_LOG_FILE_PATH_CHANGED, 1);
    m_pManager->ApplyOptions();
    EXPECT_FALSE(log.IsEnable());
    // With no file open the size is -1, which differs from the size of an empty file.
    EXPECT_EQ(log.GetFileSize(), -1);
    EXPECT_EQ(ReadFileText(target), "kept");
}

// The pending size change would have an enabled log recreate its file at the start; here it must
// not even bring the parent folder into being.
TEST_F(CfgManagerOptions, ADisabledLogCreatesNothing)
{
    const std::string log = m_Home.Join("never/Operate.log");
    WriteOptions("<Log><Enable value=\"0\"/><FilePath value=\"" + log + "\"/><FileSizeChanged value=\"1\"/></Log>");
    Start();
    EXPECT_FALSE(CQDOperateLog::GetInstance().IsEnable());
    // Looks for an entry of any kind under the folder's name, not just a regular file.
    EXPECT_FALSE(IsFileExists(m_Home.Join("never").c_str(), QD_FILE_KIND_ANY));
}

// Compares three lists: all columns as the layout declares them, the shown ones as the options
// order them, and the defaults.
TEST_F(CfgManagerOptions, TheThreeColumnListsComeFromTheLayoutHeaderAndTheOptions)
{
    // Gives the address before the model and a model width of 170, both unlike the layout, so the
    // source of each list can be told.
    WriteOptions("<ColumnList><Column dataName=\"TCPIP_IPAddress\" width=\"90\" value=\"1\"/>"
                 "<Column dataName=\"Info_ModelName\" width=\"170\" value=\"1\"/></ColumnList>");
    Start();
    CQDNIFListColumnList& all = m_pManager->GetAllColumns();
    // The order is that of the layout header and is not affected by the options.
    EXPECT_EQ(DataNames(all), (std::vector<std::string>{"Info_ModelName", "Info_NICName", "TCPIP_IPAddress",
                                                        "Info_MACAddress", "General_DeviceName",
                                                        "General_SysLocation", "ProbedRoute"}));
    CQDNIFListColumn* pModel = all.Find("Info_ModelName");
    // Stops the test here on null, since the pointer is dereferenced next.
    ASSERT_NE(pModel, nullptr);
    EXPECT_STREQ(pModel->GetCaption().GetBuffer(), "Model");
    // The layout's own width: the 170 from the options does not reach the full list.
    EXPECT_EQ(pModel->GetWidth(), 160);
    EXPECT_TRUE(pModel->IsFix());
    EXPECT_STREQ(all.Find("TCPIP_IPAddress")->GetType().GetBuffer(), "IPv4Address");
    EXPECT_FALSE(all.Find("ProbedRoute")->IsFix());

    // The shown list follows the options; the defaults list the defaults resource.
    CQDNIFListColumnList shown;
    m_pOptions->GetColumnList(QDCFG_KEY_COLUMN_LIST, &all, &shown);
    EXPECT_EQ(DataNames(*m_pManager->GetNIFListColumns()), DataNames(shown));
    // The address leads because the options name it first, though it is third in the full list.
    EXPECT_EQ(DataNames(shown).front(), "TCPIP_IPAddress");
    CQDNIFListColumnList defaults;
    m_pOptions->GetDefaultColumnList(QDCFG_DEFAULTS_KEY_COLUMN_LIST, &all, &defaults);
    EXPECT_EQ(DataNames(m_pManager->GetDefaultColumns()), DataNames(defaults));
    // Without this, two empty lists would pass the comparison above.
    EXPECT_FALSE(DataNames(defaults).empty());
}

// Element names are matched by case, so B, declared with a small "column", is dropped, and the XML
// comment between the entries is skipped.
TEST_F(CfgManagerOptions, DeclarationsOfOtherCaseAreIgnoredAndWidthsDefaultTo120)
{
    StartWithLayout(LayoutWithColumns("<qdcfg:NIFListColumns><qdcfg:Column dataName=\"A\" caption=\"COLUMN_ROUTE\"/>"
                                      "<qdcfg:column dataName=\"B\"/><!-- note --><qdcfg:Column dataName=\"C\" "
                                      "fix=\"true\" defaultWidth=\"77\"/></qdcfg:NIFListColumns>"));
    CQDNIFListColumnList& all = m_pManager->GetAllColumns();
    EXPECT_EQ(DataNames(all), (std::vector<std::string>{"A", "C"}));
    // A declares no width and gets 120, while C keeps its own 77.
    EXPECT_EQ(all.Find("A")->GetWidth(), 120);
    // The caption attribute is a key that is turned into display text, not shown as written.
    EXPECT_STREQ(all.Find("A")->GetCaption().GetBuffer(), "Found By");
    EXPECT_EQ(all.Find("C")->GetWidth(), 77);
    EXPECT_TRUE(all.Find("C")->IsFix());
}

// Contrasts a layout without the header, which still starts, with one that declares the same name
// twice, which must fail.
TEST_F(CfgManagerOptions, AMissingHeaderGivesThreeEmptyListsATwiceDeclaredNameFailsTheStart)
{
    StartWithLayout(LayoutWithColumns(""));
    EXPECT_EQ(m_pManager->GetAllColumns().GetCount(), 0);
    EXPECT_EQ(m_pManager->GetNIFListColumns()->GetCount(), 0);
    EXPECT_EQ(m_pManager->GetDefaultColumns().GetCount(), 0);
    Stop();

    // Counted after the stop, so it is the baseline for showing that a failed start leaves no
    // thread behind.
    const int threads = ThreadCount();
    m_pManager = std::make_unique<CTestCfgManager>(m_Home.Join("Operate.log"));
    m_pOptions = std::make_unique<CQDConfigOptions>();
    m_Window.SetManager(m_pManager.get());
    EXPECT_EQ(ThrownName([&] {
                  StartWithLayout(LayoutWithColumns("<qdcfg:NIFListColumns><qdcfg:Column dataName=\"A\"/>"
                                                    "<qdcfg:Column dataName=\"A\"/></qdcfg:NIFListColumns>"));
              }),
              "EQDInvalidParamException");
    // Stopping has to work after a start that threw, and the thread count is compared only after
    // it.
    Stop();
    EXPECT_EQ(ThreadCount(), threads);
}

// Applies the options twice, first with a sort column that is not shown and then with one that is,
// and reads the outcome from the calls the window recorded.
TEST_F(CfgManagerOptions, ApplyOptionsResetsWidthsAndHandsAnUnshownSortColumnOverAsNone)
{
    Start();
    CQDNIFListColumnList* pShown = m_pManager->GetNIFListColumns();
    // Position 1 is used further down, so at least two shown columns are required.
    ASSERT_GT(pShown->GetCount(), 1);
    // An odd width stands for a column resized by hand; the reset has to bring it back to 120.
    pShown->GetAt(0)->SetWidth(33);
    m_pManager->SetColumnChanges(false, true);
    // The name is in no shown column, so the window receives -1 as the sort position.
    m_pManager->SetSort("NoLongerShown", false);
    m_pManager->ApplyOptions();
    for (CQDNIFListColumnIterator it = pShown->Begin(); !it.IsEnd(); it.Next())
        EXPECT_EQ(it.Get()->GetWidth(), 120);
    const std::vector<std::string> texts = m_Window.GetCallTexts();
    // Searched among all recorded calls, because the start and the apply make other calls too. The
    // last argument follows the second flag given to SetColumnChanges: true here, false in the
    // second round.
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "ResetColumnList(" + std::to_string(pShown->GetCount()) + ", -1, true)"),
              texts.end());

    // A shown sort column is handed over by its position, and the columns reach the options.
    const std::string second = pShown->GetAt(1)->GetDataName().GetBuffer();
    m_pManager->SetColumnChanges(true, false);
    m_pManager->SetSort(second.c_str(), false);
    m_pManager->ApplyOptions();
    const std::vector<std::string> after = m_Window.GetCallTexts();
    // Positions count from 0, so the second shown column is handed over as 1.
    EXPECT_NE(std::find(after.begin(), after.end(),
                        "ResetColumnList(" + std::to_string(pShown->GetCount()) + ", 1, false)"),
              after.end());
    const std::string saved = ReadFile(SettingsFolder() + "/OptionSettings.xml");
    EXPECT_NE(saved.find("width=\"120\""), std::string::npos);
    // Errors are reported to the window and not thrown to the test, so their absence is checked
    // there.
    EXPECT_EQ(m_Window.CountOf("OnException"), 0);
}
