// bench - benchmarks
// ShippedDialogBench: the dialogs the application ships, from the built Resources/Settings, built
// as the program builds them, on the dialog tests' window-less platform (calls only counted):
//   BM_AppSetStart    the application's set (qdres3): Load, RebuildTables, Analyzes, Terminate, as
//                     the configuration manager starts;
//   BM_AppDialogs     every dialog of that set, analysed once: the option pane group and each
//                     dialog pane generated and torn down, as a dialog logic opens and closes them;
//   BM_DeviceDialog   the generic NIF's settings dialog: the template set generated into a detail
//                     set for a device holding the model's factory values, RebuildTables,
//                     Analyzes, the pane group generated and torn down, Terminate, the set dropped;
//   BM_DeviceStatus   the same for the status list's pane (template set "GetStatusListInfo").
// Argument: 0 English, 1 Japanese.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "DUIBasicFactory.h"
#include "DUIInfoSet.h"
#include "DUIManager.h"
#include "DUIPane.h"
#include "DUIPaneGroup.h"
#include "DUIXmlGenerator.h"
#include "QDCMNIFInfo.h"
#include "QDCMWrapper.h"
#include "QDLocalizeUtility.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "ResourceTestSupport.h"
#include "TestPlatform.h"
#include "TestRootLayout.h"

namespace
{

const char* Language(const benchmark::State& state) { return state.range(0) == 0 ? "" : "ja"; }

// The window-less platform and the basic factory for the run of one benchmark.
class CDialogRun
{
public:
    CDialogRun()
    {
        m_Platform.SetRecordCalls(false);
        CDUIBasicFactory::SetPlatform(&m_Platform);
        m_Root.m_nWidth = 600;
        m_Root.m_nHeight = 600;
    }
    ~CDialogRun() { CDUIBasicFactory::SetPlatform(nullptr); }
    CDialogRun(const CDialogRun&) = delete;
    CDialogRun& operator=(const CDialogRun&) = delete;

    void AddFactory(CDUIManager& manager) { manager.AddFactory(CDUIBasicFactory::GetInstance()); }
    CTestRootLayout& Root() { return m_Root; }
    void Report(benchmark::State& state)
    {
        state.counters["controls"] = static_cast<double>(m_Platform.CountOf("CreatePlatformControl")) /
                                     static_cast<double>(state.iterations());
    }

private:
    CTestPlatform m_Platform;
    CTestRootLayout m_Root;
};

// The application's set as the configuration manager loads it.
void LoadAppSet(CDUIInfoSet& set, const char* szLanguage)
{
    CQDLocalizeUtility paths = Localizer(BuiltResourceRoot() + "/Resources", szLanguage);
    set.Load(paths, CQDString("qdres3"));
    set.RebuildTables();
}

// The names of the top-level pane groups and panes of the set's layout, in document order.
void TopLevelDialogs(CDUIInfoSet& set, std::vector<std::string>& groups, std::vector<std::string>& panes)
{
    for (int i = 0; i < set.GetLength(); ++i)
    {
        auto* document = static_cast<CQDXmlDocument*>(set.Item(i));
        if (document->GetFileType() != "UILayout")
            continue;
        for (CQDXmlElement* element : ChildElements(document->GetDocumentElement(), "PaneGroup"))
            groups.push_back(Attribute(element, "name"));
        for (CQDXmlElement* element : ChildElements(document->GetDocumentElement(), "Pane"))
            panes.push_back(Attribute(element, "name"));
    }
}

void BM_AppSetStart(benchmark::State& state)
{
    CDialogRun run;
    for (auto _ : state)
    {
        CDUIInfoSet set;
        LoadAppSet(set, Language(state));
        CDUIManager manager;
        run.AddFactory(manager);
        manager.Analyzes(&set, nullptr);
        manager.Terminate();
    }
}
BENCHMARK(BM_AppSetStart)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_AppDialogs(benchmark::State& state)
{
    CDialogRun run;
    CDUIInfoSet set;
    LoadAppSet(set, Language(state));
    std::vector<std::string> groups, panes;
    TopLevelDialogs(set, groups, panes);
    CDUIManager manager;
    run.AddFactory(manager);
    manager.Analyzes(&set, nullptr);
    for (auto _ : state)
    {
        for (const std::string& group : groups)
        {
            manager.GeneratePaneGroup(&run.Root(), group.c_str());
            manager.GetRootPaneGroup()->FindPaneGroup(group.c_str())->Terminate();
        }
        for (const std::string& pane : panes)
        {
            manager.GeneratePane(&run.Root(), pane.c_str(), false);
            manager.SetPaneVisible(pane.c_str(), true);
            manager.GetPane(pane.c_str())->DestroyControls();
        }
    }
    run.Report(state);
    state.counters["dialogs"] = static_cast<double>(groups.size() + panes.size());
    manager.Terminate();
}
BENCHMARK(BM_AppDialogs)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A device record whose property tree holds the generic NIF model's factory values, and the
// template set loaded into the shared generator as the CM wrapper loads it.
class CModelDevice
{
public:
    explicit CModelDevice(const char* szLanguage)
        : m_Resources(Localizer(BuiltResourceRoot() + "/Resources", szLanguage)),
          m_Templates(Localizer(BuiltResourceRoot() + "/TemplateSet", szLanguage))
    {
        for (const auto& entry : ModelValues())
            m_Record.SetPropertyValue(entry.first.c_str(), ModelVariant(entry.second), true);
        CQDCMWrapper::RemoveTemplateFileCache();
        CQDCMWrapper::InisializeAPI(&m_Resources, &m_Templates);
    }
    ~CModelDevice() { CQDCMWrapper::RemoveTemplateFileCache(); }
    CModelDevice(const CModelDevice&) = delete;
    CModelDevice& operator=(const CModelDevice&) = delete;

    // The detail set of the template set the device's model chooses, as its get-detail makes it.
    void GenerateDetail(CDUIInfoSet& set)
    {
        CDUIXmlGenerator* generator = m_Wrapper.GetXmlGenerator();
        CQDString templateSet, peculiar, uiActions, itemActions;
        IQDXmlNode* pPeculiar = nullptr;
        if (generator->FindTemplateSet(&m_Record, templateSet, peculiar, uiActions, itemActions, &pPeculiar))
            generator->Generate(&m_Record, templateSet.GetBuffer(), &set, peculiar.GetBuffer(), uiActions.GetBuffer(),
                                itemActions.GetBuffer(), "", 0, false);
        set.RebuildTables();
    }
    // A set generated from a template set of that name alone (no peculiar file, no scripts).
    void Generate(const char* szTemplateSet, CDUIInfoSet& set)
    {
        m_Wrapper.GetXmlGenerator()->Generate(&m_Record, szTemplateSet, &set, "", "", "", "", 0, false);
        set.RebuildTables();
    }

private:
    CQDLocalizeUtility m_Resources;
    CQDLocalizeUtility m_Templates;
    CQDCMNIFInfo m_Record;
    // The owner of the shared generator (not started: only its template set is used).
    CQDCMWrapper m_Wrapper;
};

void BM_DeviceDialog(benchmark::State& state)
{
    CDialogRun run;
    CModelDevice device(Language(state));
    for (auto _ : state)
    {
        CDUIInfoSet set;
        device.GenerateDetail(set);
        CDUIManager manager;
        run.AddFactory(manager);
        manager.Analyzes(&set, nullptr);
        manager.GeneratePaneGroup(&run.Root(), nullptr);
        manager.GetRootPaneGroup()->Terminate();
        manager.Terminate();
    }
    run.Report(state);
}
BENCHMARK(BM_DeviceDialog)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DeviceStatus(benchmark::State& state)
{
    CDialogRun run;
    CModelDevice device(Language(state));
    for (auto _ : state)
    {
        CDUIInfoSet set;
        device.Generate("GetStatusListInfo", set);
        CDUIManager manager;
        run.AddFactory(manager);
        manager.Analyzes(&set, nullptr);
        manager.GeneratePane(&run.Root(), "DLG_DEVICE_STATUSLIST", false);
        manager.SetPaneVisible("DLG_DEVICE_STATUSLIST", true);
        if (CDUIPane* pPane = manager.GetPane("DLG_DEVICE_STATUSLIST"))
            pPane->DestroyControls();
        manager.Terminate();
    }
    run.Report(state);
}
BENCHMARK(BM_DeviceStatus)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
