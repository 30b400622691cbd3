// QDApp - window side
// QDConfigManagerMac: CQDConfigManagerMac, the configuration manager of this platform.
#import <AppKit/AppKit.h>

#include "QDConfigManagerMac.h"

#import "QDAlertWindow.h"
#include <mutex>

#include "DUIDefineLoader.h"
#include "DUIStringTable.h"
#include "QDCfgProcessCheck.h"
#include "QDCfgWindowIF.h"
#import "QDPerformOnMainThread.h"
#import "QDStringBridge.h"

// The window strings' table and the container it refers to, read from one file.
struct SQDWindowStrings
{
    std::mutex mutex;
    CQDString strPath;
    std::unique_ptr<CDUIDefineLoader> pLoader;
    CDUIStringTable table;
};

namespace
{
// The window strings of the application, beside the dialog definition set.
const char* const kWindowStringsFile = "qdres501.dat";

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
            // The application's own alert: GNUstep's alert panel cuts a long title off.
            QDAlertWindow* alert = [[QDAlertWindow alloc] InitWithMessage:message critical:(bCritical ? YES : NO)
                                                                okCaption:@"OK" cancelCaption:nil];
            [alert RunModal];
            [alert release];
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

CQDConfigManagerMac::CQDConfigManagerMac()
    : m_pWindowStrings(std::make_unique<SQDWindowStrings>())
{
}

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

CQDString CQDConfigManagerMac::GetString(const char* szID, CQDString* pShortcut)
{
    const CQDString strPath = GetResourceFilePath(kWindowStringsFile);
    {
        std::lock_guard<std::mutex> hold(m_pWindowStrings->mutex);
        SQDWindowStrings& strings = *m_pWindowStrings;
        if (strings.strPath.Compare(strPath) != 0)
        {
            strings.table.Clear();
            strings.pLoader = std::make_unique<CDUIDefineLoader>();
            strings.strPath = strPath;
            try
            {
                if (strings.pLoader->LoadExisting(strPath.GetBuffer()))
                    strings.table.Load(strings.pLoader->GetDocument(strPath.GetBuffer(), false));
            }
            catch (...)
            {
                // Without them the dialog set's table answers alone.
                QDDropException();
            }
        }
        const CDUIStringTable::SText* pText = szID != nullptr ? strings.table.FindText(szID) : nullptr;
        if (pText != nullptr)
        {
            CQDString strText = CDUIStringTable::MakeString(*pText, pShortcut);
            strText.Replace("\\n", "\n");
            return strText;
        }
    }
    return CQDConfigManager::GetString(szID, pShortcut);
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
