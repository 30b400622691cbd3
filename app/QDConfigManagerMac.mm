// QDApp - window side
// QDConfigManagerMac: CQDConfigManagerMac, the configuration manager of this platform.
#import <AppKit/AppKit.h>

#include "QDConfigManagerMac.h"

#include "QDCfgProcessCheck.h"
#include "QDCfgWindowIF.h"
#import "QDPerformOnMainThread.h"
#import "QDStringBridge.h"

namespace
{
// The alert with the message as its title, on the main thread; nothing for a null message.
void ShowNativeAlert(const char* szMessage, bool bCritical)
{
    if (szMessage == nullptr)
        return;
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    try
    {
        NSString* message = [NSString stringWithUTF8String:szMessage];
        if (message == nil)
            message = @"";
        [message retain];
        QDPerformOnMainThread([=] {
            NSAutoreleasePool* mainPool = [[NSAutoreleasePool alloc] init];
            if (bCritical)
                NSRunCriticalAlertPanel(message, @"", @"OK", nil, nil);
            else
                NSRunInformationalAlertPanel(message, @"", @"OK", nil, nil);
            [mainPool release];
        });
        [message release];
    }
    catch (...)
    {
    }
    [pool release];
}
} // namespace

CQDConfigManagerMac::CQDConfigManagerMac() = default;

CQDConfigManagerMac::~CQDConfigManagerMac() = default;

void CQDConfigManagerMac::UpdateMenus()
{
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    CQDConfigManager::UpdateMenus();
    IQDCfgWindowIF* pWindow = GetMainWindow();
    if (pWindow != nullptr && pWindow->GetSelectedNIFInfo() == nullptr)
        pWindow->SetGroupList(QDCFG_GROUP_MENU_MAP(), false);
    [pool release];
}

CQDNIFListColumnList* CQDConfigManagerMac::GetAllNIFListColumns() { return &m_AllColumnList; }

void CQDConfigManagerMac::RefreshFilterMenus() { m_DeviceManager.RebuildFilterMenus(false); }

void CQDConfigManagerMac::ShowNativeWarningMessageDialog(const char* szMessage) { ShowNativeAlert(szMessage, false); }

void CQDConfigManagerMac::ShowNativeErrorMessageDialog(const char* szMessage) { ShowNativeAlert(szMessage, true); }

void CQDConfigManagerMac::ShowStartupAlert(const char* szMessageID)
{
    CQDCfgProcessCheck check;
    check.SetResourcePath(GetRootPath().GetBuffer());
    check.ShowErrorMessageBox(szMessageID);
}
