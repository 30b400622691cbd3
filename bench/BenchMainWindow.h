// bench - benchmarks
// BenchMainWindow: the main window over the real core owner, as the program opens it, with devices
// of the loopback simulator and the demo profile's search options, on the window tests' private
// Xvfb display.
#pragma once

#import <AppKit/AppKit.h>

#include <memory>
#include <string>

#import "QDConfigHandle.h"
#import "QDMainWindowController.h"
#include "QDRegisterBuiltInModules.h"
#import "SimulatedDevices.h"
#import "WindowTestSupport.h"

// The simulated devices, the core owner and its main window, shown.
struct SBenchMainWindow
{
    std::unique_ptr<CSimulatedDevices> pDevices;
    QDConfigHandle* handle = nil;
    QDMainWindowController* controller = nil;
    NSMenu* menu = nil;
};

// Opens the main window over the devices of the simulator text (the root "DeviceSimulator"); the
// simulator's exception passes. Once per program: the window lives until the process ends.
inline SBenchMainWindow* QDBenchOpenMainWindow(const std::string& strDevices)
{
    auto* pWindow = new SBenchMainWindow();
    StartTestApplication();
    QDRegisterBuiltInModules();
    pWindow->pDevices = std::make_unique<CSimulatedDevices>(strDevices);
    SeedDemoProfile();
    pWindow->handle = [[QDConfigHandle alloc] init];
    pWindow->menu = [[NSMenu alloc] initWithTitle:@"Device"];
    pWindow->controller = [[QDMainWindowController alloc] initWithWindowNibName:@"MainWindow"];
    [pWindow->controller SetupWithConfigHandle:pWindow->handle contextMenu:pWindow->menu options:[NSDictionary dictionary]];
    [pWindow->controller showWindow:nil];
    return pWindow;
}
