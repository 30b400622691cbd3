// QDApp - window side
// QDConfigManagerMac: CQDConfigManagerMac, the configuration manager of this platform.
#pragma once

#include <memory>

#include "QDConfigManager.h"

struct SQDWindowStrings;

// CQDConfigManagerMac: the configuration operations with the few steps that need the window
// system: the My Devices menus cleared while no device is selected, the defined device-list
// columns for the device table model, and two alerts that need no window, no resources and no core
// (the start-up checks use them). The core owner makes exactly one.
class CQDConfigManagerMac : public CQDConfigManager
{
public:
    CQDConfigManagerMac();
    ~CQDConfigManagerMac() override;

    // The base's menu states; then, with a window whose device list has no selection, an empty
    // group list, so that the My Devices menus show only their placeholders. Any thread.
    void UpdateMenus() override;
    // The text of the id from the window strings ("qdres501.dat" of the language: menus, toolbar,
    // status bar, filters, list texts), else from the dialog definition set's string table.
    CQDString GetString(const char* szID, CQDString* pShortcut = nullptr) override;
    // Every column the layout defines, before the user's column options apply.
    virtual CQDNIFListColumnList* GetAllNIFListColumns();
    // The window's filter menu rebuilt from the fixed filters and one entry per My Devices group,
    // unless it shows them already.
    virtual void RefreshFilterMenus();

    // Application-modal alerts titled with the message, with one "OK" button, run on the main
    // thread while the caller waits until it is pressed; a null message shows nothing. Any thread.
    static void ShowNativeWarningMessageDialog(const char* szMessage);
    static void ShowNativeErrorMessageDialog(const char* szMessage);

protected:
    // The start-up check's error alert of the message id, over the manager's resource root (the
    // window side has no window yet when the core's initialisation needs it).
    void ShowStartupAlert(const char* szMessageID) override;

private:
    // The window strings, read on the first look-up and again when the language's file changes.
    std::unique_ptr<SQDWindowStrings> m_pWindowStrings;
};
