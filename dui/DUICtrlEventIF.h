// dui - dialog framework
// DUICtrlEventIF: IDUICtrlEventIF, the events that the platform reports back for a control or a dialog.
#pragma once

#include "DUIPlatformIF.h"

// IDUICtrlEventIF: handed to the platform with CreatePlatformControl or ShowDialog. The defaults
// take nothing; the basic control overrides OnPlatformEvent and OnIODataChanged, the modal dialog
// OnCreated and OnFirstActive, the list views CompareItems.
class IDUICtrlEventIF
{
public:
    virtual ~IDUICtrlEventIF() = default;

    // A user action: "Changed", "SelectChanged", "Click", "DoubleClick", "LostFocus" or "Sorted".
    // True when the event was taken.
    virtual bool OnPlatformEvent(DUI_PLATFORM_CONTROL hControl, const char* szEventName)
    {
        (void)hControl;
        (void)szEventName;
        return false;
    }
    // The event handed back by IDUIPlatformIF::PostControlEvent; id 2 means the bound value changed.
    virtual void OnIODataChanged(DUI_PLATFORM_CONTROL hControl, int nEventId, void* pParam)
    {
        (void)hControl;
        (void)nEventId;
        (void)pParam;
    }
    // The platform has built the window of a dialog shown with ShowDialog.
    virtual void OnCreated(DUI_PLATFORM_CONTROL hDialog) { (void)hDialog; }
    // The dialog window became active for the first time.
    virtual void OnFirstActive(DUI_PLATFORM_CONTROL hDialog) { (void)hDialog; }
    // -1, 0 or 1: the order of two cell texts of a column when a list is sorted.
    virtual int CompareItems(int nColumn, bool bAscending, const char* szText1, const char* szText2)
    {
        (void)nColumn;
        (void)bAscending;
        (void)szText1;
        (void)szText2;
        return 0;
    }
};
