// QDApp - window side
// QDNotificationNames: the names of the window side's notifications and the keys of their user-info
// dictionaries, one constant string each, whose text is its own name.
#pragma once

#import <Foundation/NSString.h>

// Notification names. All are posted on the default centre; a request name that an action posts on
// the main thread is queued again by its observer on the observer's own notification task, and the
// observer acts on that copy only (QDNotificationTask).
extern NSString* const QDPostCallbackRequestNotification;
extern NSString* const QDDispatchCallbackRequestNotification;
extern NSString* const QDSwitchPaneRequestNotification;
extern NSString* const QDSwitchPaneCompletedNotification;
extern NSString* const QDReprobeRequestNotification;
extern NSString* const QDReceiveProgressRequestNotification;
extern NSString* const QDReceiveProgressCompletedNotification;
extern NSString* const QDDeviceSettingRequestNotification;
extern NSString* const QDLaunchBrowserRequestNotification;
extern NSString* const QDShowStatusRequestNotification;
extern NSString* const QDOptionSettingRequestNotification;
extern NSString* const QDPaneSheetWillCloseNotification;
extern NSString* const QDShowHelpRequestNotification;
extern NSString* const QDShowHomepageRequestNotification;
extern NSString* const QDShowVersionRequestNotification;
extern NSString* const QDNIFListRefreshActionRequestNotification;
extern NSString* const QDNIFListColumnUpdatedNotification;
extern NSString* const QDNIFListSelectionChangedNotification;
extern NSString* const QDNIFListUpdatedNotification;
extern NSString* const QDNIFListControlUpdatedNotification;
extern NSString* const QDNIFListProbeStatusUpdatedNotification;
extern NSString* const QDNIFListFilterUpdatedNotification;
extern NSString* const QDNIFListFilterSelectionChangedNotification;
extern NSString* const QDMyDeviceMenuUpdatedNotification;
extern NSString* const QDMyAddNewGroupRequestNotification;
extern NSString* const QDMyAddGroupRequestNotification;
extern NSString* const QDMyDeleteAllGroupsRequestNotification;
extern NSString* const QDMyDeleteGroupRequestNotification;
extern NSString* const QDShowStartUpPanelRequestNotification;
extern NSString* const QDHideStartUpPanelRequestNotification;
extern NSString* const QDMainWindowSetupCompletedNotification;
extern NSString* const QDMainWindowCloseRequestNotification;
extern NSString* const QDOKButtonActionNotification;
extern NSString* const QDCancelButtonActionNotification;
extern NSString* const QDHelpButtonActionNotification;
extern NSString* const QDOperationHelpUpdatedNotification;
extern NSString* const QDInputNameRequestNotification;
extern NSString* const QDInputNameCompletedNotification;
extern NSString* const QDCheckNameRequestNotification;
extern NSString* const QDCheckNameCompletedNotification;
extern NSString* const QDDUIChangeNotification;
extern NSString* const QDDUIShowDialogRequestNotification;
extern NSString* const QDDUICloseDialogRequestNotification;

// User-info keys of those notifications, and of the column, row, filter, group, pane, alert and
// panel dictionaries that the window classes hand each other.
extern NSString* const PropertyName;
extern NSString* const Caption;
extern NSString* const Width;
extern NSString* const SortTag;
extern NSString* const FixedFlag;
extern NSString* const NIFListSelectionIndex;
extern NSString* const NIFStateIcon;
extern NSString* const NIFInfoObject;
extern NSString* const NIFListItemID;
extern NSString* const FilterName;
extern NSString* const FilterID;
extern NSString* const MyDeviceMenuInfo;
extern NSString* const MyDeviceGroupName;
extern NSString* const MyDeviceMenuID;
extern NSString* const MyDeviceRegisterdFlag;
extern NSString* const DUIName;
extern NSString* const DUICaption;
extern NSString* const DUIGroupFlag;
extern NSString* const DUIPlatformControl;
extern NSString* const DUIPaneGroup;
extern NSString* const Result;
extern NSString* const TaskObject;
extern NSString* const StringValue;
extern NSString* const StringID;
extern NSString* const DUIDialog;
extern NSString* const DUITitle;
extern NSString* const DUIMessage;
extern NSString* const DUIWindowController;
extern NSString* const DUIDirectoryPath;
extern NSString* const DUIFileTypeList;
extern NSString* const DUIControlKey;
