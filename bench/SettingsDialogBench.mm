// bench - benchmarks
// SettingsDialogBench: the device settings of a simulated device open as a person opens them. The
// main window over the real core owner lists the demo devices of run.sh inside a private
// loopback-only network namespace, on a private Xvfb display; the device without a password is
// selected once the search has found it and been stopped. One run is the time from the Device Settings request, as the menu posts it, to the
// settings window shown as the main window's sheet with its first pane: the state check, the
// details read from the device and the dialog built from them. The target is 3 s. After each run
// the window is cancelled and the cancellation confirmed, which ends the operation.
//
// It makes its own private /tmp and namespace (tools/private-tmp.sh, tools/loopback-netns.sh):
//   build-release/bin/SettingsDialogBench
#import <AppKit/AppKit.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#import "BenchMainWindow.h"
#include "BenchPrivateNamespace.h"
#import "DUIBasicPlatformMac.h"
#include "DUIControlIF.h"
#include "DUIManager.h"
#include "DUINode.h"
#include "DUIPane.h"
#import "QDAlertWindow.h"
#include "QDCfgDUIDialogLogicsBase.h"
#import "QDCfgDUITreeDialogController.h"
#include "QDConfigManagerMac.h"
#import "QDConfigNIFList.h"
#import "QDDUIControlMap.h"
#import "QDNotificationNames.h"
#import "QDSheetLayer.h"

namespace
{

// The demo's device without a password, as its record keeps its MAC address.
const char* const kOpenDeviceMAC = "020000770001";
// A step that has not happened by then counts as failed.
constexpr double kStepLimitSeconds = 120;

// The main window over the demo devices, the open device listed and selected; made once.
SBenchMainWindow& Window()
{
    static SBenchMainWindow* s_pWindow = QDBenchOpenMainWindow(CSimulatedDevices::DemoDevicesText());
    return *s_pWindow;
}

// The settings window of the device, shown with a pane; nil while there is none.
QDCfgDUITreeDialogController* ShownSettings(QDMainWindowController* main)
{
    NSEnumerator* controllers = [[main GetChildDialogControllerMap] objectEnumerator];
    for (id controller = [controllers nextObject]; controller != nil; controller = [controllers nextObject])
    {
        if ([controller isKindOfClass:[QDCfgDUITreeDialogController class]] && [[controller window] isVisible] &&
            [[controller window] isKeyWindow] && [controller GetSelectionPaneControlKey] != nil &&
            [controller GetDialogLogics]->GetPaneName() == CQDString("DLG_DEVICE_SETTING"))
            return controller;
    }
    return nil;
}

// A search lists the open device and is stopped, so that a run measures the settings alone; the
// device's row is selected.
bool SelectOpenDevice(SBenchMainWindow& window)
{
    QDConfigNIFList* list = [window.handle GetNIFList];
    NSString* mac = [NSString stringWithUTF8String:kOpenDeviceMAC];
    [[NSNotificationCenter defaultCenter] postNotificationName:QDNIFListRefreshActionRequestNotification object:nil];
    if (!RunMainLoopUntil([&] { return [list FindNIFIndexWithMACAddress:mac] != kQDNIFListNoSelection; },
                          NSDefaultRunLoopMode, kStepLimitSeconds))
        return false;
    CQDConfigManagerMac* pManager = [window.handle GetConfigManager];
    if (!RunOnWorkerWhileMainRuns([&] { pManager->StopProbe(); }, NSDefaultRunLoopMode, kStepLimitSeconds))
        return false;
    [list SetSelectionAtIndex:[list FindNIFIndexWithMACAddress:mac]];
    return [list HasSelection];
}

// The text the settings window shows for a field of a pane; "" when it shows none.
std::string FieldText(SBenchMainWindow& window, QDCfgDUITreeDialogController* settings, const char* szPane,
                      const char* szNode)
{
    CDUIPane* pPane = [settings GetDialogLogics]->GetDUIManager()->GetPane(szPane);
    CDUINode* pNode = pPane != nullptr ? pPane->GetNode(szNode) : nullptr;
    auto* pPlatform = dynamic_cast<CDUIBasicPlatformMac*>([window.handle GetConfigManager]->GetPlatformIF());
    if (pNode == nullptr || pNode->GetControl() == nullptr || pPlatform == nullptr)
        return "";
    const void* hControl = reinterpret_cast<const void*>(pNode->GetControl()->GetPlatformControl());
    NSView* view = [[pPlatform->GetControlMap() ControlForHandle:hControl] GetView];
    return [view isKindOfClass:[NSTextField class]] ? std::string([[(NSTextField*)view stringValue] UTF8String]) : "";
}

// The cancellation of the shown settings, confirmed; true once the operation has ended.
bool CancelSettings(SBenchMainWindow& window, QDCfgDUITreeDialogController* settings)
{
    [[settings GetCancelButton] performClick:nil];
    NSWindow* sheet = nil;
    RunMainLoopUntil(
        [&] {
            sheet = [QDSheetLayer AttachedSheetOfWindow:[settings window]];
            return [sheet isKindOfClass:[QDAlertWindow class]] && [sheet isKeyWindow];
        },
        NSDefaultRunLoopMode, kStepLimitSeconds);
    if (![sheet isKindOfClass:[QDAlertWindow class]])
        return false;
    [[(QDAlertWindow*)sheet GetOKButton] performClick:nil];
    CQDConfigManagerMac* pManager = [window.handle GetConfigManager];
    NSWindow* mainWindow = [window.controller window];
    return RunMainLoopUntil(
        [&] {
            return pManager->GetSettingNIFInfo() == nullptr && [QDSheetLayer AttachedSheetOfWindow:mainWindow] == nil;
        },
        NSDefaultRunLoopMode, kStepLimitSeconds);
}

void BM_DeviceSettingsRequestToTheSettingsWindow(benchmark::State& state)
{
    if (!CDevSimulator::IsLoopbackOnly())
    {
        state.SkipWithError("needs a loopback-only namespace");
        return;
    }
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    SBenchMainWindow& window = Window();
    static const bool s_bSelected = SelectOpenDevice(window);
    if (!s_bSelected)
    {
        state.SkipWithError("the open device was not listed");
        [pool release];
        return;
    }
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        [[NSNotificationCenter defaultCenter] postNotificationName:QDDeviceSettingRequestNotification object:nil];
        QDCfgDUITreeDialogController* settings = nil;
        RunMainLoopUntil(
            [&] {
                settings = ShownSettings(window.controller);
                return settings != nil;
            },
            NSDefaultRunLoopMode, kStepLimitSeconds);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (settings == nil)
        {
            state.SkipWithError("the settings window was not shown");
            break;
        }
        // The window holds what was read from the device.
        if (FieldText(window, settings, "Information", "txt_SysDescr").empty())
        {
            state.SkipWithError("the device's description is not shown");
            break;
        }
        if (!CancelSettings(window, settings))
        {
            state.SkipWithError("the cancelled settings did not end");
            break;
        }
    }
    [pool release];
}
BENCHMARK(BM_DeviceSettingsRequestToTheSettingsWindow)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(10)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return QDBenchMainInPrivateNamespace(argc, argv); }
