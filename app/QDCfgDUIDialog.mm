// QDApp - window side
// QDCfgDUIDialog: the platform dialog of one configuration dialog of the configuration manager.
#import "QDCfgDUIDialog.h"

#include <algorithm>
#include <cstdint>

#import "DUIBasicPlatformMac.h"
#include "DUIControlIF.h"
#include "DUILayoutIF.h"
#include "DUIManager.h"
#include "DUIPane.h"
#include "DUIPaneGroup.h"
#import "QDCfgDUIDialogController.h"
#include "QDCfgDUIDialogLogicsBase.h"
#import "QDCfgDUITreeDialogController.h"
#import "QDConfigHandle.h"
#include "QDConfigManagerMac.h"
#include "QDCoreCall.h"
#import "QDDUIControlMap.h"
#import "QDDUIControlEventIF.h"
#import "QDDUIPaneViewController.h"
#import "QDDUIView.h"
#import "QDNotificationNames.h"
#include "QDObjectMonitor.h"
#import "QDStringBridge.h"

namespace
{
constexpr const char* kModule = "QDConfig";
constexpr const char* kFile = "QDCfgDUIDialog";

NSString* const kSendProgressDialog = @"DLG_SEND_PROGRESS";
NSString* const kShowStateDialog = @"DLG_SHOW_STATE";
// The style of the settings windows: titled and closable.
constexpr NSUInteger kDialogStyleMask = NSTitledWindowMask | NSClosableWindowMask;
// A window without buttons is this much lower: its button row goes.
constexpr CGFloat kButtonRowHeight = 40;

// A caption resolved as a text reference by the manager, as it stands without one.
NSString* ResolvedCaption(CDUIManager* pManager, const CQDString& strCaption)
{
    if (pManager == nullptr)
        return ToNSString(strCaption);
    return ToNSString(pManager->GetText(strCaption.GetBuffer(), nullptr, nullptr));
}

NSMutableDictionary* PaneEntry(CDUIManager* pManager, CDUIPane* pPane)
{
    IDUIControlIF* pControl = pPane->GetControl();
    const DUI_PLATFORM_CONTROL hControl = pControl != nullptr ? pControl->GetPlatformControl() : 0;
    NSMutableDictionary* entry = [NSMutableDictionary dictionary];
    [entry setObject:ToNSString(pPane->GetName()) forKey:DUIName];
    [entry setObject:ResolvedCaption(pManager, pPane->GetCaption()) forKey:DUICaption];
    [entry setObject:[NSNumber numberWithBool:NO] forKey:DUIGroupFlag];
    [entry setObject:[QDDUIControlMap KeyForHandle:reinterpret_cast<const void*>(hControl)] forKey:DUIPlatformControl];
    return entry;
}
} // namespace

@implementation QDCfgDUIDialog

- (id)InitWithDialogLogics:(CQDCfgDUIDialogLogicsBase*)pDialogLogics
              configHandle:(QDConfigHandle*)configHandle
                  paneName:(NSString*)paneName
                   isGroup:(BOOL)bIsGroup
         defaultButtonName:(NSString*)defaultButtonName
          hasDefaultButton:(BOOL)bHasDefaultButton
           hasCancelButton:(BOOL)bHasCancelButton
             hasHelpButton:(BOOL)bHasHelpButton
      hasProgressIndicator:(BOOL)bHasProgressIndicator
              isMainWindow:(BOOL)bIsMainWindow
{
    QDDUIControlEventIF* events = [[[QDDUIControlEventIF alloc] InitWithEventIF:nullptr] autorelease];
    self = [super InitWithParent:nil eventIF:events];
    if (self == nil)
        return nil;
    m_objPaneGroupList = [[NSMutableArray alloc] init];
    m_objPaneProperty = [[NSMutableDictionary alloc] init];
    m_poDialogLogics = pDialogLogics;
    m_objConfigHandle = [configHandle retain];
    m_objPaneName = [(paneName != nil ? paneName : @"") copy];
    m_objDefaultButtonName = [defaultButtonName copy];
    m_bIsGroup = bIsGroup;
    m_bHasDefaultButton = bHasDefaultButton;
    m_bHasCancelButton = bHasCancelButton;
    m_bHasHelpButton = bHasHelpButton;
    m_bHasProgressIndicator = bHasProgressIndicator;
    m_bIsMainWindow = bIsMainWindow;
    return self;
}

- (void)dealloc
{
    [m_objConfigHandle release];
    [m_objPaneName release];
    [m_objPaneGroupList release];
    [m_objPaneProperty release];
    [m_objDefaultButtonName release];
    [super dealloc];
}

- (void)BuildDUIDialogControllerWithControlMap:(QDDUIControlMap*)controlMap
{
    QDDUIDialogController* controller = [[self MakeDialogController] retain];
    {
        CQDObjectMonitor monitor(self);
        [m_objDUIDialogController autorelease];
        m_objDUIDialogController = controller;
    }
    CQDCfgDUIDialogLogicsBase* pLogics = m_poDialogLogics;
    if (pLogics != nullptr && ([m_objPaneName isEqualToString:kSendProgressDialog] || [m_objPaneName isEqualToString:kShowStateDialog]))
        QDCallCore(kModule, kFile, __LINE__, [pLogics] { pLogics->EnableButton(false); });
    if (m_bIsMainWindow)
        CDUIBasicPlatformMac::SetMainWindowDialogController(controller);
}

- (id)MakeDialogController
{
    CQDConfigManagerMac* pManager = [m_objConfigHandle GetConfigManager];
    QDCfgDUIDialogController* controller = nil;
    if (m_bIsGroup)
        controller = [[QDCfgDUITreeDialogController alloc] InitWithWindowNibName:@"CfgDUITreeDialog"
                                                                     configHandle:m_objConfigHandle
                                                                     dialogLogics:m_poDialogLogics];
    else
        controller = [[QDCfgDUIDialogController alloc] InitWithWindowNibName:@"CfgDUIDialog"
                                                                configHandle:m_objConfigHandle
                                                                dialogLogics:m_poDialogLogics];
    [controller autorelease];
    NSWindow* window = [controller window];
    if (window == nil)
        return controller;
    const NSSize contentSize = [[controller GetContentView] frame].size;

    [controller SetOKButtonName:m_objDefaultButtonName != nil ? m_objDefaultButtonName
                                                              : [m_objConfigHandle GetStringResourceWithName:"BUTTON_OK"]];
    NSString* cancel = [m_objConfigHandle GetStringResourceWithName:"BUTTON_CANCEL"];
    [controller SetCancelButtonName:cancel];
    if ([m_objPaneName isEqualToString:kShowStateDialog])
        [controller SetOKButtonName:cancel];
    [controller SetOKButtonHidden:!m_bHasDefaultButton];
    [controller SetCancelButtonHidden:!m_bHasCancelButton];
    [controller SetHelpButtonHidden:!m_bHasHelpButton];
    [controller SetProgressIndicatorHidden:!m_bHasProgressIndicator];

    // The logic's controls, made in this dialog; their platform controls are in the bridge's map
    // from here on.
    CQDCfgDUIDialogLogicsBase* pLogics = m_poDialogLogics;
    CDUIManager* pDUIManager = nullptr;
    CDUIPaneGroup* pRootGroup = nullptr;
    CDUIPaneGroup* pShownGroup = nullptr;
    const CQDString strPaneName = FromNSString(m_objPaneName);
    // Lambdas here capture locals only: g++ fails on an implicit self.
    QDCfgDUIDialog* dialog = self;
    NSString* paneName = m_objPaneName;
    NSMutableArray* paneGroupList = m_objPaneGroupList;
    const DUI_PLATFORM_CONTROL hDialog = reinterpret_cast<DUI_PLATFORM_CONTROL>(dialog);
    QDCallCore(kModule, kFile, __LINE__, [&] {
        if (pLogics == nullptr)
            return;
        DUI_CTRL_BASIC_LAYOUT_INFO layoutInfo;
        InitDUICtrlBasicLayoutInfo(layoutInfo);
        pLogics->SetupInfos(hDialog, layoutInfo);
        pLogics->GenerateDUI();
        pDUIManager = pLogics->GetDUIManager();
        pRootGroup = pDUIManager != nullptr ? pDUIManager->GetRootPaneGroup() : nullptr;
        pShownGroup = pRootGroup != nullptr ? pRootGroup->FindPaneGroup(strPaneName.GetBuffer()) : nullptr;
        if (pShownGroup == nullptr)
            pShownGroup = pRootGroup;
    });
    NSString* caption = [self GetDialogCaption];
    if (caption != nil)
        [window setTitle:caption];

    CDUIBasicPlatformMac* pPlatform = pManager != nullptr ? dynamic_cast<CDUIBasicPlatformMac*>(pManager->GetPlatformIF()) : nullptr;
    QDDUIControlMap* controlMap = pPlatform != nullptr ? pPlatform->GetControlMap() : nil;
    if (m_bIsGroup)
    {
        [m_objPaneGroupList removeAllObjects];
        QDCallCore(kModule, kFile, __LINE__,
                   [&] { [dialog UpdatePaneGroupList:paneGroupList manager:pDUIManager paneGroup:pShownGroup]; });
        [(QDCfgDUITreeDialogController*)controller BuildWithRootPaneGroup:m_objPaneGroupList controlMap:controlMap];
        return controller;
    }

    [m_objPaneProperty removeAllObjects];
    NSDictionary* property = nil;
    QDCallCore(kModule, kFile, __LINE__, [&] {
        property = [dialog MakePanePropertyWithDUIManager:pDUIManager paneGroup:pRootGroup paneName:paneName];
    });
    if (property != nil)
        [m_objPaneProperty setDictionary:property];
    NSValue* paneKey = [m_objPaneProperty objectForKey:DUIPlatformControl];
    [controller BuildWithControlMap:controlMap paneControlKey:paneKey];
    QDDUIPaneViewController* pane = paneKey != nil ? [[controller GetPaneViewControllerMap] objectForKey:paneKey] : nil;
    if (pane == nil)
        return controller;
    const NSSize paneSize = [[pane GetContentView] frame].size;
    NSRect content = [window contentRectForFrameRect:[window frame]];
    content.size.width += paneSize.width - contentSize.width;
    content.size.height += paneSize.height - contentSize.height;
    NSRect frame = [NSWindow frameRectForContentRect:content styleMask:kDialogStyleMask];
    const BOOL bNoButtons = !m_bHasDefaultButton && !m_bHasCancelButton && !m_bHasHelpButton;
    if (bNoButtons)
        frame.size.height -= kButtonRowHeight;
    [window setFrame:frame display:NO];
    if (bNoButtons)
    {
        // The pane area takes the place of the button row, so that the whole pane still shows.
        QDDUIView* area = [controller GetContentView];
        NSRect areaFrame = [area frame];
        const CGFloat drop = std::min(areaFrame.origin.y, kButtonRowHeight);
        areaFrame.origin.y -= drop;
        areaFrame.size.height += drop;
        [area setFrame:areaFrame];
    }
    [controller ChangeDUIPaneWithControlKey:paneKey];
    return controller;
}

- (NSMutableDictionary*)MakePanePropertyWithDUIManager:(CDUIManager*)pManager
                                             paneGroup:(CDUIPaneGroup*)pPaneGroup
                                              paneName:(NSString*)paneName
{
    if (pPaneGroup == nullptr)
        return nil;
    for (const DUI_PANEGROUP_ITEM& item : pPaneGroup->GetItemList())
    {
        if (item.eType != DUI_PANEGROUP_ITEM_PANE || item.pPane == nullptr)
            continue;
        if ([ToNSString(item.pPane->GetName()) isEqualToString:paneName])
            return PaneEntry(pManager, item.pPane);
    }
    return nil;
}

- (void)UpdatePaneGroupList:(NSMutableArray*)list manager:(CDUIManager*)pManager paneGroup:(CDUIPaneGroup*)pPaneGroup
{
    if (pPaneGroup == nullptr)
        return;
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    try
    {
        for (const DUI_PANEGROUP_ITEM& item : pPaneGroup->GetItemList())
        {
            if (item.eType == DUI_PANEGROUP_ITEM_GROUP && item.pPaneGroup != nullptr)
            {
                NSMutableArray* children = [NSMutableArray array];
                NSMutableDictionary* entry = [NSMutableDictionary dictionary];
                NSString* caption = ResolvedCaption(pManager, item.pPaneGroup->GetCaption());
                [entry setObject:ToNSString(item.pPaneGroup->GetName()) forKey:DUIName];
                [entry setObject:caption forKey:DUICaption];
                [entry setObject:[NSNumber numberWithBool:YES] forKey:DUIGroupFlag];
                [entry setObject:children forKey:DUIPaneGroup];
                [list addObject:entry];
                [self UpdatePaneGroupList:children manager:pManager paneGroup:item.pPaneGroup];
            }
            else if (item.eType == DUI_PANEGROUP_ITEM_PANE && item.pPane != nullptr)
            {
                [list addObject:PaneEntry(pManager, item.pPane)];
            }
        }
    }
    catch (...)
    {
        [pool release];
        throw;
    }
    [pool release];
}

- (void)OnActive
{
    if (m_bFirstActiveFlag)
        return;
    m_bFirstActiveFlag = YES;
    CQDCfgDUIDialogLogicsBase* pLogics = m_poDialogLogics;
    if (pLogics != nullptr)
        QDCallCore(kModule, kFile, __LINE__, [pLogics] { pLogics->OnActive(); });
}

- (void)CleanupWhenClosed
{
    [super CleanupWhenClosed];
    if (m_bIsMainWindow)
        CDUIBasicPlatformMac::SetMainWindowDialogController(nil);
}

- (CQDCfgDUIDialogLogicsBase*)GetDialogLogics
{
    return m_poDialogLogics;
}

- (NSString*)GetPaneName
{
    return m_objPaneName;
}

- (NSArray*)GetPaneGroupList
{
    return m_objPaneGroupList;
}

- (NSDictionary*)GetPaneProperty
{
    return m_objPaneProperty;
}

@end
