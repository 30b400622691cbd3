// QDApp - window side
// QDCfgMainFrameMac: CQDCfgMainFrame, the main window and start-up panel as the core calls them.
#import <AppKit/AppKit.h>

#include "QDCfgMainFrameMac.h"

#import "DUIBasicPlatformMac.h"
#import "QDCfgDUIDialog.h"
#include "QDCfgDUIDialogLogicsBase.h"
#import "QDConfigHandle.h"
#include "QDConfigManagerMac.h"
#import "QDConfigNIFList.h"
#include "QDException.h"
#include "QDNIFListColumnList.h"
#import "QDNotificationNames.h"
#import "QDStringBridge.h"
#include "QDThreadLock.h"
#include "QDTrace.h"

namespace
{
constexpr const char* kModule = "QDConfig";
constexpr const char* kFile = "QDCfgMainFrameMac";

// The My Devices menu ids (the add-to-group and remove-from-group menus).
constexpr int kMenuAddToNewGroup = 2031;
constexpr int kMenuAddPlaceholder = 2032;
constexpr int kMenuRemoveFromAllGroups = 2041;
constexpr int kMenuRemovePlaceholder = 2042;
// The add menu holds at most this many items while a new group may still be added.
constexpr NSUInteger kMaxGroupMenuItems = 19;
// The placeholder entry of the group menus.
constexpr const char* kGroupPlaceholderID = "OPT_PROBE_COM.val_NONE.Text";

// An exception's alert is showing (one at a time in the process; it may outlive the frame).
std::atomic<bool> g_bExceptionShowing{false};

// Runs the body inside an autorelease pool of its own; what it throws is discarded (an EQDException
// released through Delete) and the fallback is the result.
template <class TResult, class TBody>
TResult Guarded(TResult fallback, TBody body)
{
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    TResult result = fallback;
    try
    {
        result = body();
    }
    catch (EQDException* pException)
    {
        if (pException != nullptr)
            pException->Delete();
    }
    catch (...)
    {
    }
    [pool release];
    return result;
}

template <class TBody>
void Guarded(TBody body)
{
    Guarded(0, [&] {
        body();
        return 0;
    });
}

void Post(NSString* name, NSDictionary* userInfo = nil)
{
    [[NSNotificationCenter defaultCenter] postNotificationName:name object:nil userInfo:userInfo];
}

// A UTF-8 text as an NSString; null and invalid text become the empty string.
NSString* Text(const char* szText)
{
    NSString* text = szText != nullptr ? [NSString stringWithUTF8String:szText] : nil;
    return text != nil ? text : @"";
}

// How the window of a configuration dialog is made, by the dialog's name.
struct SDialogOptions
{
    const char* szDialogName;
    // The string of the OK button's title; null: the "BUTTON_OK" string.
    const char* szDefaultButtonID;
    BOOL bIsGroup;
    BOOL bHasDefaultButton;
    BOOL bHasCancelButton;
    BOOL bHasHelpButton;
    BOOL bHasProgressIndicator;
    BOOL bIsMainWindow;
};

const SDialogOptions kDialogOptions[] = {
    {"DLG_DEVICE_SETTING", "BUTTON_SEND", YES, YES, YES, YES, NO, YES},
    {"DLG_OPTION_SETTING", nullptr, YES, YES, YES, YES, NO, YES},
    {"DLG_INPUT_PASSWORD", nullptr, NO, YES, YES, NO, NO, YES},
    {"DLG_MODIFY_PASSWORD", nullptr, NO, YES, YES, NO, NO, YES},
};
// Every other dialog (the device state, the send progress ...): one OK button.
const SDialogOptions kOtherDialogOptions = {nullptr, nullptr, NO, YES, NO, NO, NO, NO};

const SDialogOptions& DialogOptionsFor(NSString* name)
{
    for (const SDialogOptions& options : kDialogOptions)
    {
        if ([name isEqualToString:[NSString stringWithUTF8String:options.szDialogName]])
            return options;
    }
    return kOtherDialogOptions;
}

// The main window controller of the application delegate, or nil.
id MainWindowController()
{
    id delegate = [NSApp delegate];
    if (delegate != nil && [delegate respondsToSelector:@selector(MainWindowController)])
        return [delegate performSelector:@selector(MainWindowController)];
    return nil;
}

// Sends message:titile: with (message, title) to the main window controller, or without one to
// the application delegate; false when neither answers it.
bool SendMessageToWindows(SEL selector, NSString* message, NSString* title)
{
    id target = MainWindowController();
    if (target == nil || ![target respondsToSelector:selector])
        target = [NSApp delegate];
    if (target == nil || ![target respondsToSelector:selector])
        return false;
    [target performSelector:selector withObject:message withObject:title];
    return true;
}
} // namespace

// The alert of an exception, shown on the main thread: on the main window through its controller,
// application-modal without one. Clears the frame's showing flag once the user has answered.
@interface QDExceptionAlert : NSObject
{
    NSString* m_objMessage;
}
- (id)initWithMessage:(NSString*)message;
- (void)Show;
@end

@implementation QDExceptionAlert
- (id)initWithMessage:(NSString*)message
{
    self = [super init];
    m_objMessage = [message retain];
    return self;
}
- (void)dealloc
{
    [m_objMessage release];
    [super dealloc];
}
- (void)Show
{
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    try
    {
        if (!SendMessageToWindows(@selector(ShowErrorMessage:titile:), m_objMessage, @""))
            CQDConfigManagerMac::ShowNativeErrorMessageDialog([m_objMessage UTF8String]);
    }
    catch (...)
    {
    }
    g_bExceptionShowing = false;
    [pool release];
}
@end

CQDCfgMainFrame::CQDCfgMainFrame()
    : m_pNIFList(nullptr)
    , m_bRecvProgressShowing(false)
{
}

CQDCfgMainFrame::~CQDCfgMainFrame() { Terminate(); }

#define QD_FRAME_MODEL(list) QDConfigNIFList* list = (QDConfigNIFList*)m_pNIFList.load()

void CQDCfgMainFrame::ShowSplash()
{
    Guarded([] { Post(QDShowStartUpPanelRequestNotification); });
}

void CQDCfgMainFrame::CloseSplash()
{
    Guarded([] { Post(QDHideStartUpPanelRequestNotification); });
}

void CQDCfgMainFrame::ClearNIFList()
{
    Guarded([this] {
        QD_FRAME_MODEL(list);
        [list ClearNIFList];
        Post(QDNIFListUpdatedNotification);
    });
}

IQDNIFInfoIF* CQDCfgMainFrame::GetSelectedNIFInfo()
{
    return Guarded(static_cast<IQDNIFInfoIF*>(nullptr), [this] {
        QD_FRAME_MODEL(list);
        return list != nil ? [list GetSelectedNIFInfo] : static_cast<IQDNIFInfoIF*>(nullptr);
    });
}

void CQDCfgMainFrame::GetSelectedNIFInfoList(std::vector<IQDNIFInfoIF*>& rows) { (void)rows; }

void CQDCfgMainFrame::SetCursorWait() {}

void CQDCfgMainFrame::SetCursorNormal() {}

void CQDCfgMainFrame::PostCallback()
{
    Guarded([] { Post(QDPostCallbackRequestNotification); });
}

void CQDCfgMainFrame::CloseMainWindow()
{
    Guarded([] { Post(QDMainWindowCloseRequestNotification); });
}

bool CQDCfgMainFrame::ShowQuestionMessage(const char* szTitle, const char* szMessage)
{
    return Guarded(false, [&] {
        id controller = MainWindowController();
        SEL selector = @selector(ShowConfirmInformationMessage:titile:);
        if (controller == nil || ![controller respondsToSelector:selector])
            return false;
        typedef BOOL (*TConfirm)(id, SEL, NSString*, NSString*);
        TConfirm confirm = reinterpret_cast<TConfirm>(reinterpret_cast<void*>([controller methodForSelector:selector]));
        return confirm(controller, selector, Text(szMessage), Text(szTitle)) == YES;
    });
}

void CQDCfgMainFrame::ShowWarningMessage(const char* szTitle, const char* szMessage, bool bShowForce)
{
    (void)bShowForce;
    Guarded([&] { SendMessageToWindows(@selector(ShowWarningMessage:titile:), Text(szMessage), Text(szTitle)); });
}

void CQDCfgMainFrame::ShowErrorMessage(const char* szTitle, const char* szMessage, bool bShowForce)
{
    (void)bShowForce;
    Guarded([&] { SendMessageToWindows(@selector(ShowErrorMessage:titile:), Text(szMessage), Text(szTitle)); });
}

int CQDCfgMainFrame::Show3StateQuestionMessage(const char* szTitle, const char* szMessage)
{
    (void)szTitle;
    (void)szMessage;
    return 2;
}

int CQDCfgMainFrame::ShowOpenFileDialog(const char* szTitle, CQDString& strPath)
{
    (void)szTitle;
    (void)strPath;
    return 0;
}

int CQDCfgMainFrame::ShowSaveFileDialog(const char* szTitle, CQDString& strPath)
{
    (void)szTitle;
    (void)strPath;
    return 0;
}

int CQDCfgMainFrame::ShowOpenFolderDialog(const char* szTitle, CQDString& strPath)
{
    (void)szTitle;
    (void)strPath;
    return 0;
}

int CQDCfgMainFrame::ShowDialog(CQDCfgDUIDialogLogicsBase* pDialogLogics)
{
    return Guarded(-1, [&] {
        if (pDialogLogics == nullptr)
            return -1;
        // The dialog's window comes up on the main thread while the caller waits for its end: asked
        // on the main thread itself it could never come up.
        if ([NSThread isMainThread])
        {
            TraceWarning(kModule, kFile, __LINE__, "ShowDialog on the main thread: not shown");
            return -1;
        }
        QDConfigHandle* handle = [static_cast<QDConfigNIFList*>(m_pNIFList.load()) GetConfigHandle];
        CQDConfigManagerMac* pManager = [handle GetConfigManager];
        CDUIBasicPlatformMac* pPlatform =
            pManager != nullptr ? dynamic_cast<CDUIBasicPlatformMac*>(pManager->GetPlatformIF()) : nullptr;
        NSString* name = ToNSString(pDialogLogics->GetPaneName());
        const SDialogOptions options = DialogOptionsFor(name);
        NSString* defaultButtonName =
            options.szDefaultButtonID != nullptr ? [handle GetStringResourceWithName:options.szDefaultButtonID] : nil;
        QDCfgDUIDialog* dialog = [[[QDCfgDUIDialog alloc] InitWithDialogLogics:pDialogLogics configHandle:handle
                                                                       paneName:name
                                                                        isGroup:options.bIsGroup
                                                              defaultButtonName:defaultButtonName
                                                               hasDefaultButton:options.bHasDefaultButton
                                                                hasCancelButton:options.bHasCancelButton
                                                                  hasHelpButton:options.bHasHelpButton
                                                           hasProgressIndicator:options.bHasProgressIndicator
                                                                   isMainWindow:options.bIsMainWindow] autorelease];
        if (dialog == nil || pPlatform == nullptr)
            return -1;
        return pPlatform->ShowPlatformDialog(dialog);
    });
}

int CQDCfgMainFrame::ShowPacDialog() { return 0; }

void CQDCfgMainFrame::ShowRecvProgressDialog()
{
    Guarded([this] {
        if (!m_bRecvProgressShowing.exchange(true))
            Post(QDReceiveProgressRequestNotification);
    });
}

void CQDCfgMainFrame::HideRecvProgressDialog()
{
    Guarded([this] {
        if (m_bRecvProgressShowing.exchange(false))
            Post(QDReceiveProgressCompletedNotification);
    });
}

void CQDCfgMainFrame::OnException(EQDException* pException)
{
    if (pException == nullptr)
        return;
    Guarded([&] {
        TraceObject(kModule, kFile, __LINE__, pException);
        const CQDString strMessage = pException->GetMessage();
        if (g_bExceptionShowing.exchange(true))
            return;
        // The caller does not wait for the user: it may be a callback that the main thread, ending
        // the core, waits for.
        QDExceptionAlert* alert = [[QDExceptionAlert alloc] initWithMessage:ToNSString(strMessage)];
        [alert performSelectorOnMainThread:@selector(Show) withObject:nil waitUntilDone:NO];
        [alert release];
    });
}

void CQDCfgMainFrame::SetTitleText(const char* szText) { (void)szText; }

void CQDCfgMainFrame::SetMenuEnabled(int nMenuID, bool bEnabled, bool bFlag)
{
    (void)bFlag;
    Guarded([&] {
        QD_FRAME_MODEL(list);
        [[list GetConfigHandle] SetMenuEnabled:(bEnabled ? YES : NO) menuID:nMenuID];
        Post(QDNIFListControlUpdatedNotification);
    });
}

void CQDCfgMainFrame::CheckRadioMenuItem(int nFirstID, int nLastID, int nCheckID)
{
    (void)nFirstID;
    (void)nLastID;
    (void)nCheckID;
}

void CQDCfgMainFrame::CheckToolbarButton(int nButtonID, bool bChecked)
{
    (void)nButtonID;
    (void)bChecked;
}

void CQDCfgMainFrame::GetColumnListWidth(CQDNIFListColumnList& columns)
{
    Guarded([&] {
        QD_FRAME_MODEL(list);
        NSArray* shown = [list GetColumnList];
        for (CQDNIFListColumnIterator it = columns.Begin(); !it.IsEnd(); it.Next())
        {
            CQDNIFListColumn* pColumn = it.Get();
            NSString* name = ToNSString(pColumn->GetDataName());
            NSEnumerator* walk = [shown objectEnumerator];
            NSDictionary* entry = nil;
            while ((entry = [walk nextObject]) != nil)
            {
                NSNumber* width = [entry objectForKey:Width];
                if (width != nil && [[entry objectForKey:PropertyName] isEqualToString:name])
                    pColumn->SetWidth([width intValue]);
            }
        }
    });
}

void CQDCfgMainFrame::GetColumnSortInfo(int& nColumn, bool& bAscending)
{
    nColumn = -1;
    bAscending = true;
    Guarded([&] {
        QD_FRAME_MODEL(list);
        NSArray* shown = [list GetColumnList];
        for (NSUInteger i = 0; i < [shown count]; ++i)
        {
            NSNumber* tag = [[shown objectAtIndex:i] objectForKey:SortTag];
            if (tag == nil || [tag intValue] == 0)
                continue;
            bAscending = [tag intValue] == -1;
            nColumn = static_cast<int>(i);
            return;
        }
    });
}

void CQDCfgMainFrame::ResetColumnList(CQDNIFListColumnList& columns, int nSortColumn, bool bAscending)
{
    (void)nSortColumn;
    (void)bAscending;
    Guarded([&] {
        QD_FRAME_MODEL(list);
        [list ClearColumnList];
        for (CQDNIFListColumnIterator it = columns.Begin(); !it.IsEnd(); it.Next())
            [list AddColumn:it.Get()];
        Post(QDNIFListColumnUpdatedNotification);
    });
}

void CQDCfgMainFrame::InsertNIFInfo(int nIndex, IQDNIFInfoIF* pNIFInfo, bool bProbeStatus)
{
    Guarded([&] {
        QD_FRAME_MODEL(list);
        [list InsertAtIndex:nIndex nifInfo:pNIFInfo];
        Post(QDNIFListUpdatedNotification);
    });
    if (bProbeStatus)
        SetStatusBarProbeStatus(true);
}

void CQDCfgMainFrame::RefreshNIFInfo(IQDNIFInfoIF* pNIFInfo)
{
    Guarded([&] {
        QD_FRAME_MODEL(list);
        CQDConfigManagerMac* pManager = [[list GetConfigHandle] GetConfigManager];
        if (pManager != nullptr)
            pManager->UpdateMenus();
        [list RefreshNIFInfo:pNIFInfo];
        Post(QDNIFListUpdatedNotification);
    });
}

void CQDCfgMainFrame::RemoveNIFInfo(IQDNIFInfoIF* pNIFInfo)
{
    Guarded([&] {
        QD_FRAME_MODEL(list);
        [list RemoveNIFInfo:pNIFInfo];
        Post(QDNIFListUpdatedNotification);
    });
}

void CQDCfgMainFrame::SetNIFIcon(IQDNIFInfoIF* pNIFInfo, int nState)
{
    Guarded([&] {
        QD_FRAME_MODEL(list);
        [list SetNIFIcon:nState nifInfo:pNIFInfo];
        Post(QDNIFListUpdatedNotification);
    });
}

void CQDCfgMainFrame::SetStatusBarProbeStatus(bool bStatus)
{
    Guarded([&] {
        QD_FRAME_MODEL(list);
        [list SetProbeStatusFlag:bStatus];
        Post(QDNIFListProbeStatusUpdatedNotification);
    });
}

bool CQDCfgMainFrame::AddFilter(const char* szName, int nFilterID)
{
    return Guarded(false, [&] {
        QD_FRAME_MODEL(list);
        [list AddFilter:Text(szName) filterID:nFilterID];
        return true;
    });
}

bool CQDCfgMainFrame::InsertFilter(const char* szName, int nFilterID, int nInsertBeforeID)
{
    return Guarded(false, [&] {
        QD_FRAME_MODEL(list);
        [list InsertFilter:Text(szName) filterID:nFilterID atInsertFilterID:nInsertBeforeID];
        return true;
    });
}

bool CQDCfgMainFrame::DeleteFilter(int nFilterID)
{
    return Guarded(false, [&] {
        QD_FRAME_MODEL(list);
        [list DeleteFilterAtFilterID:nFilterID];
        return true;
    });
}

bool CQDCfgMainFrame::DeleteAllFilter()
{
    return Guarded(false, [&] {
        QD_FRAME_MODEL(list);
        [list DeleteAllFilter];
        return true;
    });
}

void CQDCfgMainFrame::SelectFilter(int nFilterID)
{
    Guarded([&] {
        QD_FRAME_MODEL(list);
        [list SelectFilterAtFilterID:nFilterID];
    });
}

void CQDCfgMainFrame::SetGroupList(const QDCFG_GROUP_MENU_MAP& groups, bool bFlag)
{
    (void)bFlag;
    Guarded([&] {
        CQDThreadLock lock(&m_ThreadSync);
        if (!lock.Lock())
            return;
        QD_FRAME_MODEL(list);
        NSMutableArray* items = [NSMutableArray array];
        NSString* placeholder = [[list GetConfigHandle] GetStringResourceWithName:kGroupPlaceholderID];
        if (placeholder == nil)
            placeholder = @"";
        int nRegistered = 0;
        for (const auto& entry : groups)
        {
            const QDCFG_GROUP_MENU_INFO& group = entry.second;
            [items addObject:[NSDictionary dictionaryWithObjectsAndKeys:ToNSString(group.strGroupName),
                                                                         MyDeviceGroupName,
                                                                         [NSNumber numberWithInt:group.nMenuID],
                                                                         MyDeviceMenuID,
                                                                         [NSNumber numberWithBool:group.bRegistered],
                                                                         MyDeviceRegisterdFlag, nil]];
            if (group.bRegistered)
                ++nRegistered;
        }
        auto addPlaceholder = [&](int nMenuID) {
            [items addObject:[NSDictionary dictionaryWithObjectsAndKeys:placeholder, MyDeviceGroupName,
                                                                         [NSNumber numberWithInt:nMenuID],
                                                                         MyDeviceMenuID, [NSNumber numberWithBool:NO],
                                                                         MyDeviceRegisterdFlag, nil]];
        };
        if (groups.empty())
            addPlaceholder(kMenuAddPlaceholder);
        if (groups.empty() || nRegistered == 0)
            addPlaceholder(kMenuRemovePlaceholder);
        Post(QDMyDeviceMenuUpdatedNotification, [NSDictionary dictionaryWithObject:items forKey:MyDeviceMenuInfo]);
        const bool bSelection = list != nil && [list HasSelection];
        SetMenuEnabled(kMenuAddToNewGroup, bSelection && [items count] <= kMaxGroupMenuItems, false);
        SetMenuEnabled(kMenuRemoveFromAllGroups, bSelection && [items count] > 0 && nRegistered > 0, false);
    });
}

void* CQDCfgMainFrame::GetNIFListObject() { return m_pNIFList.load(); }

bool CQDCfgMainFrame::Setup(void* pNIFList)
{
    if (pNIFList == nullptr)
        return false;
    [(QDConfigNIFList*)pNIFList retain];
    void* pOld = m_pNIFList.exchange(pNIFList);
    [(QDConfigNIFList*)pOld release];
    return true;
}

void CQDCfgMainFrame::Terminate()
{
    void* pOld = m_pNIFList.exchange(nullptr);
    [(QDConfigNIFList*)pOld release];
}
