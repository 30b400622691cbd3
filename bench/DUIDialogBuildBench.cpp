// bench - benchmarks
// DUIDialogBuildBench: a generated definition set of N setting items (20 data types with
// enumerations and ranges; N / 100 panes of 100 labelled controls: Edit, DropDownList, CheckBox,
// RadioButtonSet) packed as "QDDU" containers. Measured in the same run:
//   BM_ParseTexts      CQDXmlDocument::Parse of the same XML texts;
//   BM_BuildDialogs    CDUIInfoSet::Load + RebuildTables + CDUIManager::Analyzes + GeneratePaneGroup
//                      with the basic factory on the test platform (calls only counted) + Terminate.
// Arguments: the item count (2000 and 4000).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "DUIBasicFactory.h"
#include "DUIDefineLoader.h"
#include "DUIInfoSet.h"
#include "DUIManager.h"
#include "QDFileStream.h"
#include "QDLocalizeUtility.h"
#include "QDStringStream.h"
#include "QDXmlDocument.h"
#include "TestPlatform.h"
#include "TestRootLayout.h"

namespace
{
// Compares building dialogs from packed definition files with merely parsing the same definitions
// as XML text. Texts() generates four documents that refer to one another: controls name items,
// items name data types, and captions and error messages name strings, so a name changed in one
// must change in the others. CSetFolder packs them into files in a temporary folder, which each
// timed pass of BM_BuildDialogs loads, analyses, turns into controls and tears down. BM_ParseTexts
// keeps the texts in memory streams instead. Both do their setup before the timed loop.
constexpr int kDataTypes = 20;
constexpr int kEnumerations = 10; // data types 0 to 9 enumerate, 10 to 19 are ranges
constexpr int kControlsPerPane = 100;
const char* const kControlTypes[] = {"Edit", "DropDownList", "CheckBox", "RadioButtonSet"};

// The four documents of a set of nItems items, by file name.
std::map<std::string, std::string> Texts(int nItems)
{
    std::map<std::string, std::string> texts;
    std::string strStrings = "<StringInfo>";
    std::string strTypes = "<DataTypeList>";
    for (int t = 0; t < kDataTypes; ++t)
    {
        const std::string n = std::to_string(t);
        // T0 to T9 get four enumerations each, with captions that point to strings added in the
        // same pass, such as ENUM_3_0 to ENUM_3_3 for T3. T10 to T19 get a range from 0 to 100 *
        // t, so T12 allows 0 to 1200.
        if (t < kEnumerations)
        {
            strTypes += "<DataType name='T" + n + "' base='String'><EnumerationList>";
            for (int e = 0; e < 4; ++e)
                strTypes += "<Enumeration value='" + std::to_string(e) + "' caption='s:ENUM_" + n + "_" +
                            std::to_string(e) + "'/>";
            strTypes += "</EnumerationList></DataType>";
            for (int e = 0; e < 4; ++e)
                strStrings += "<s id='ENUM_" + n + "_" + std::to_string(e) + "'>Choice " + std::to_string(e) + "</s>";
        }
        else
            strTypes += "<DataType name='T" + n + "' base='SInt32'><MinValue value='0' error='s:RANGE'/>"
                        "<MaxValue value='" + std::to_string(100 * t) + "' error='s:RANGE'/></DataType>";
    }
    strTypes += "</DataTypeList>";
    std::string strItems = "<SettingItemList>";
    std::string strLayout = "<UILayout>";
    for (int i = 0; i < nItems; ++i)
    {
        const std::string n = std::to_string(i);
        const int nKind = i % 4;
        // Drop-down lists and radio sets enumerate; edits and check boxes have ranges.
        const bool bEnumerates = nKind == 1 || nKind == 3;
        // Keeps the data type in line with the control kind: item 7 is kind 3, a radio set, and
        // gets the enumeration T7; item 22 is kind 2, a check box, and gets the range 10 + 22 %
        // 10, T12.
        const int nType = bEnumerates ? i % kEnumerations : kEnumerations + i % (kDataTypes - kEnumerations);
        strItems += "<IOData name='Item" + n + "' dataType='T" + std::to_string(nType) + "'/>";
        strStrings += "<s id='CAP_" + n + "'>Setting " + n + "</s>";
        // Each multiple of 100 closes the pane before it and opens the next: item 200 closes Pane1
        // and opens Pane2. Item 0 has nothing to close, and the last pane is closed after the
        // loop. The divisor 100 in the name has to follow kControlsPerPane.
        if (i % kControlsPerPane == 0)
            strLayout += (i == 0 ? "" : "</Pane>") + std::string("<Pane name='Pane") + std::to_string(i / 100) + "'>";
        strLayout += std::string("<UICtrl name='C") + n + "' type='" + kControlTypes[nKind] + "' iodata='Item" + n +
                     "' caption='s:CAP_" + n + "'" + (nKind == 0 ? " suffix='f:units'" : "") + "/>";
    }
    // One text serves the error attributes of all ten range types, which refer to it as s:RANGE.
    strStrings += "<s id='RANGE'>Enter $(MINVALUE) to $(MAXVALUE).</s></StringInfo>";
    // The file names share the prefix "qdres3", which BM_BuildDialogs passes to CDUIInfoSet::Load;
    // a document named otherwise would not fit that prefix.
    texts["qdres301.dat"] = strStrings;
    texts["qdres302.dat"] = strLayout + "</Pane></UILayout>";
    texts["qdres304.dat"] = strTypes;
    texts["qdres305.dat"] = strItems + "</SettingItemList>";
    return texts;
}

// Leaves the stream closed after writing, so that the reader can open it itself. The length goes
// through an int, so a text must stay below 2 GiB.
void FillStream(IQDStream& stream, const std::string& text)
{
    stream.Open(QD_STREAM_MODE_WRITE);
    stream.Write(text.data(), static_cast<int>(text.size()));
    stream.Close();
}

// A folder holding the set's documents as containers, removed with the object.
class CSetFolder
{
public:
    explicit CSetFolder(int nItems)
    {
        // mkdtemp replaces the X characters in place, so the template has to be a writable array
        // and not a pointer to a literal.
        char szTemplate[] = "/tmp/qd_dialog_bench_XXXXXX";
        m_strPath = mkdtemp(szTemplate);
        for (const auto& entry : Texts(nItems))
        {
            CQDStringStream source;
            FillStream(source, entry.second);
            CDUIDefineLoader loader;
            loader.GetDocument("d", true)->Parse(&source);
            CQDFileStream out;
            const std::string strFile = m_strPath + "/" + entry.first;
            out.SetName(strFile.c_str());
            loader.SaveBinary(&out, "d");
            // Recorded for the destructor, which deletes just the files written here.
            m_Files.push_back(strFile);
        }
        m_Paths.SetRootPath(m_strPath.c_str());
        m_Paths.SetLanguageList("", false);
    }
    ~CSetFolder()
    {
        // The files go first, because rmdir removes only an empty directory.
        for (const std::string& strFile : m_Files)
            std::remove(strFile.c_str());
        rmdir(m_strPath.c_str());
    }
    CQDLocalizeUtility& Paths() { return m_Paths; }

private:
    std::string m_strPath;
    std::vector<std::string> m_Files;
    CQDLocalizeUtility m_Paths;
};

void BM_ParseTexts(benchmark::State& state)
{
    // One stream for each of the four documents Texts() returns; a fifth document would need a
    // larger vector, as the index below is not checked.
    std::vector<CQDStringStream> sources(4);
    size_t nBytes = 0;
    size_t i = 0;
    for (const auto& entry : Texts(static_cast<int>(state.range(0))))
    {
        FillStream(sources[i++], entry.second);
        nBytes += entry.second.size();
    }
    for (auto _ : state)
        for (CQDStringStream& source : sources)
        {
            CQDXmlDocument document;
            document.Parse(&source);
            benchmark::DoNotOptimize(document.GetDocumentElement());
        }
    // One iteration parses all four texts, so nBytes is their summed size.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * nBytes));
}
BENCHMARK(BM_ParseTexts)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_BuildDialogs(benchmark::State& state)
{
    // Google Benchmark may call this function several times while it settles the iteration count,
    // and each call writes and removes a folder of its own. The folder, platform and root are
    // declared before the manager, so they are still alive when it is destroyed.
    CSetFolder folder(static_cast<int>(state.range(0)));
    CTestPlatform platform;
    platform.SetRecordCalls(false);
    CDUIBasicFactory::SetPlatform(&platform);
    CTestRootLayout root;
    CDUIManager manager;
    // Registered once, outside the loop: the passes rely on the manager keeping its factory across
    // Terminate().
    manager.AddFactory(CDUIBasicFactory::GetInstance());
    for (auto _ : state)
    {
        CDUIInfoSet set;
        set.Load(folder.Paths(), CQDString("qdres3"));
        set.RebuildTables();
        manager.Analyzes(&set, nullptr);
        manager.GeneratePaneGroup(&root, nullptr);
        // Ends the pass while the set is still alive, since the manager was handed a pointer to it
        // and the set is destroyed at the end of the loop body.
        manager.Terminate();
    }
    // The platform's count runs on over all passes, so dividing by the iterations gives the
    // controls created per build.
    state.counters["controls"] = static_cast<double>(platform.CountOf("CreatePlatformControl")) /
                                 static_cast<double>(state.iterations());
    // The platform is a local object, so the factory's pointer to it is cleared before it goes out
    // of scope.
    CDUIBasicFactory::SetPlatform(nullptr);
}
BENCHMARK(BM_BuildDialogs)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
