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

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "DevSimulator.h"
#import "QDConfigHandle.h"
#import "QDConfigNIFList.h"
#import "QDMainWindowController.h"
#import "QDNIFListViewController.h"
#import "QDNotificationNames.h"
#include "QDRegisterBuiltInModules.h"
#import "SimulatedDevices.h"
#import "WindowTestSupport.h"

namespace
{

constexpr int kDevices = 1000;
// A run that has not listed every device by then counts as failed.
constexpr double kRunLimitSeconds = 120;

// The main window over the core owner, with the simulated block; made once.
struct SDeviceListWindow
{
    std::unique_ptr<CSimulatedDevices> pDevices;
    QDConfigHandle* handle = nil;
    QDMainWindowController* controller = nil;
    NSMenu* menu = nil;
};

SDeviceListWindow& Window()
{
    static SDeviceListWindow* s_pWindow = [] {
        auto* pWindow = new SDeviceListWindow();
        StartTestApplication();
        QDRegisterBuiltInModules();
        pWindow->pDevices = std::make_unique<CSimulatedDevices>(
            "<DeviceSimulator block=\"127.77.0.0/22\" qdpcPort=\"3289\" snmpPort=\"161\" slpPort=\"427\">"
            "<Device first=\"127.77.0.1\" count=\"" + std::to_string(kDevices) +
            "\" mac=\"02:00:00:79:00:01\" name=\"bench.quindara.invalid\"/></DeviceSimulator>");
        SeedDemoProfile();
        pWindow->handle = [[QDConfigHandle alloc] init];
        pWindow->menu = [[NSMenu alloc] initWithTitle:@"Device"];
        pWindow->controller = [[QDMainWindowController alloc] initWithWindowNibName:@"MainWindow"];
        [pWindow->controller SetupWithConfigHandle:pWindow->handle contextMenu:pWindow->menu options:[NSDictionary dictionary]];
        [pWindow->controller showWindow:nil];
        return pWindow;
    }();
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
    SDeviceListWindow& window = Window();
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

int main(int argc, char** argv)
{
    // Its own private /tmp and network namespace, entered by running itself again inside them.
    if (!CDevSimulator::IsLoopbackOnly() && getenv("QD_BENCH_INSIDE") == nullptr)
    {
        setenv("QD_BENCH_INSIDE", "1", 1);
        std::vector<char*> args;
        static std::string strTmp = std::string(QD_BENCH_SOURCE_DIR) + "/tools/private-tmp.sh";
        static std::string strNetns = std::string(QD_BENCH_SOURCE_DIR) + "/tools/loopback-netns.sh";
        char self[4096] = {0};
        const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
        static std::string strProgram = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string(argv[0]);
        args.push_back(strTmp.data());
        args.push_back(strNetns.data());
        args.push_back(strProgram.data());
        for (int i = 1; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execv(strTmp.c_str(), args.data());
        std::perror("private-tmp.sh");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The core, its threads and the display end with the process.
    std::fflush(stdout);
    _exit(0);
}
