// bench - benchmarks
// PaneLayoutBench: the row layout of dialog containers (QDLayoutRows), without views.
//   BM_LayoutShippedPanes  every container of the application's own dialogs (the built
//                          Resources/Settings, English), with the rectangles the dialog framework
//                          gives their controls on the dialog tests' window-less platform: one
//                          layout per container, as the pane views do when they are built;
//   BM_LayoutRows          a scale check: 300 views in 100 rows (label, edit field, suffix label).
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "DUIBasicFactory.h"
#include "DUIInfoSet.h"
#include "DUIManager.h"
#include "QDLayoutRows.h"
#include "QDLocalizeUtility.h"
#include "TestPlatform.h"
#include "TestRootLayout.h"

namespace
{

// What the layout makes of a control type's view.
EQDLayoutKind KindOfType(const std::string& strType)
{
    if (strType.compare(0, 6, "Static") == 0 || strType == "MultiLineStatic")
        return EQDLayoutKind::Label;
    if (strType.find("Button") != std::string::npos || strType == "CheckBox")
        return EQDLayoutKind::Button;
    if (strType == "Progress")
        return EQDLayoutKind::Progress;
    return EQDLayoutKind::Other;
}

struct SContainer
{
    SQDLayoutRect bounds;
    bool bInBox = false;
    std::vector<SQDLayoutView> views;
};

// The window-less platform, keeping the handles of the controls in the order they are made.
class CCollectingPlatform : public CTestPlatform
{
public:
    DUI_PLATFORM_CONTROL CreatePlatformControl(const char* szControlType, DUI_PLATFORM_CONTROL hParent, int eAlign,
                                               int nX, int nY, int nWidth, int nHeight,
                                               IDUICtrlEventIF* pEventIF) override
    {
        const DUI_PLATFORM_CONTROL hControl =
            CTestPlatform::CreatePlatformControl(szControlType, hParent, eAlign, nX, nY, nWidth, nHeight, pEventIF);
        m_Made.push_back(hControl);
        return hControl;
    }

    std::vector<DUI_PLATFORM_CONTROL> m_Made;
};

// The containers of the application's dialogs, each with its controls where the framework left
// them: the panes 600 points wide, the control groups their own size and without margins.
std::vector<SContainer> ShippedContainers()
{
    CQDLocalizeUtility paths;
    paths.SetRootPath(QD_BENCH_BINARY_DIR "/Resources/Settings/Resources");
    paths.SetDefaultFolder("Default");
    paths.SetLanguageList("", false);
    CDUIInfoSet set;
    set.Load(paths, CQDString("qdres3"));
    set.RebuildTables();
    CCollectingPlatform platform;
    platform.SetRecordCalls(false);
    CDUIBasicFactory::SetPlatform(&platform);
    CTestRootLayout root;
    root.m_nWidth = 600;
    root.m_nHeight = 600;
    CDUIManager manager;
    manager.AddFactory(CDUIBasicFactory::GetInstance());
    manager.Analyzes(&set, nullptr);
    manager.GeneratePaneGroup(&root, nullptr);

    std::map<DUI_PLATFORM_CONTROL, SContainer> containers;
    for (DUI_PLATFORM_CONTROL hControl : platform.m_Made)
    {
        CTestPlatform::Control control;
        if (!platform.GetControl(hControl, control))
            continue;
        SContainer& container = containers[control.hParent];
        container.views.push_back(SQDLayoutView{
            SQDLayoutRect{double(control.nX), double(control.nY), double(control.nWidth), double(control.nHeight)},
            KindOfType(control.strType)});
    }
    std::vector<SContainer> result;
    for (auto& entry : containers)
    {
        // The panes themselves lie in no view of the framework's.
        if (entry.first == 0)
            continue;
        SContainer& container = entry.second;
        container.bounds = SQDLayoutRect{0, 0, 600, 600};
        CTestPlatform::Control parent;
        if (platform.GetControl(entry.first, parent) && parent.strType == "Panel_CtrlGroup")
        {
            container.bounds = SQDLayoutRect{0, 0, double(parent.nWidth), double(parent.nHeight)};
            container.bInBox = true;
        }
        result.push_back(container);
    }
    manager.Terminate();
    CDUIBasicFactory::SetPlatform(nullptr);
    return result;
}

void BM_LayoutShippedPanes(benchmark::State& state)
{
    const std::vector<SContainer> containers = ShippedContainers();
    size_t nViews = 0;
    for (const SContainer& container : containers)
        nViews += container.views.size();
    for (auto _ : state)
    {
        for (const SContainer& container : containers)
            benchmark::DoNotOptimize(QDLayoutRows(container.views, container.bounds, container.bInBox));
    }
    state.counters["containers"] = static_cast<double>(containers.size());
    state.counters["views"] = static_cast<double>(nViews);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * nViews));
}
BENCHMARK(BM_LayoutShippedPanes)->Unit(benchmark::kMicrosecond);

void BM_LayoutRows(benchmark::State& state)
{
    std::vector<SQDLayoutView> views;
    for (int row = 0; row < 100; ++row)
    {
        const double y = 10 + 30.0 * row;
        views.push_back({{10, y, 150, 17}, EQDLayoutKind::Label});
        views.push_back({{170, y, 200, 22}, EQDLayoutKind::Other});
        views.push_back({{380, y, 120, 17}, EQDLayoutKind::Label});
    }
    const SQDLayoutRect bounds{0, 0, 600, 3100};
    for (auto _ : state)
        benchmark::DoNotOptimize(QDLayoutRows(views, bounds, false));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * views.size()));
}
BENCHMARK(BM_LayoutRows)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
