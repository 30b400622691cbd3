// bench - benchmarks
// DeviceListWindowBench: the main window over the real core owner searches a simulated block of
// 1,000 devices (the loopback simulator's most) inside a private loopback-only network namespace,
// on a private Xvfb display; one run is the time from the search request, as the Refresh button
// posts it, to the last of the 1,000 rows in the device table. The target is 5 s. Each run
// starts a new search, which empties the list first.
//
// It makes its own private /tmp and namespace (tools/private-tmp.sh, tools/loopback-netns.sh):
//   build-release/bin/DeviceListWindowBench
#import <AppKit/AppKit.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#import "BenchMainWindow.h"
#include "BenchPrivateNamespace.h"
#import "QDConfigNIFList.h"
#import "QDNIFListViewController.h"
#import "QDNotificationNames.h"

namespace
{

constexpr int kDevices = 1000;
// A run that has not listed every device by then counts as failed.
constexpr double kRunLimitSeconds = 120;

// The main window over the simulated block; made once.
SBenchMainWindow& Window()
{
    static SBenchMainWindow* s_pWindow = QDBenchOpenMainWindow(
        "<DeviceSimulator block=\"127.77.0.0/22\" qdpcPort=\"3289\" snmpPort=\"161\" slpPort=\"427\">"
        "<Device first=\"127.77.0.1\" count=\"" + std::to_string(kDevices) +
        "\" mac=\"02:00:00:79:00:01\" name=\"bench.quindara.invalid\"/></DeviceSimulator>");
    return *s_pWindow;
}

void BM_SearchToTheLastOf1000Rows(benchmark::State& state)
{
    if (!CDevSimulator::IsLoopbackOnly())
    {
        state.SkipWithError("needs a loopback-only namespace");
        return;
    }
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    SBenchMainWindow& window = Window();
    NSTableView* table = [[window.controller GetNIFListViewController] GetTableView];
    int nListed = 0;
    static bool bSearched = false;
    for (auto _ : state)
    {
        // As a user would: Refresh again only once the window has re-enabled it after the search
        // before (its guard outlasts the core's; before the first search the button stays off). A
        // request the core still refuses would leave the rows of the search before, which must
        // not count as a run.
        QDMainWindowController* controller = window.controller;
        if (bSearched)
            RunMainLoopUntil([controller] { return [controller IsRefreshActionEnabled] == YES; }, NSDefaultRunLoopMode,
                             kRunLimitSeconds);
        bSearched = true;
        const auto start = std::chrono::steady_clock::now();
        [[NSNotificationCenter defaultCenter] postNotificationName:QDNIFListRefreshActionRequestNotification object:nil];
        if (!RunMainLoopUntil([table] { return [table numberOfRows] == 0; }, NSDefaultRunLoopMode, kRunLimitSeconds))
        {
            state.SkipWithError("the search did not start: the rows of the search before stayed");
            break;
        }
        const bool bAll = RunMainLoopUntil([table] { return [table numberOfRows] >= kDevices; }, NSDefaultRunLoopMode, kRunLimitSeconds);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        nListed = static_cast<int>([table numberOfRows]);
        if (!bAll)
        {
            state.SkipWithError(("only " + std::to_string(nListed) + " rows").c_str());
            break;
        }
    }
    state.counters["rows"] = nListed;
    [pool release];
}
BENCHMARK(BM_SearchToTheLastOf1000Rows)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return QDBenchMainInPrivateNamespace(argc, argv); }
