// QDApp - window side
// QDCfgProcessCheckBase: CQDCfgProcessCheckBase, what every start-up check of the application shares.
#pragma once

#include "QDLocalizeUtility.h"
#include "QDString.h"

// CQDCfgProcessCheckBase: the checks made before the core exists, over the resource root (the folder
// "Settings" of the application's resources): the operating system's version, the language's own
// dialog set, and the native alerts that report a failed check with a text of the dialog set's
// string table ("qdres301.dat" of the language, else of "Default"), or with a built-in English text
// when that table cannot be read. Short-lived: one object per use.
class CQDCfgProcessCheckBase
{
public:
    CQDCfgProcessCheckBase();
    CQDCfgProcessCheckBase(const CQDCfgProcessCheckBase&) = delete;
    CQDCfgProcessCheckBase& operator=(const CQDCfgProcessCheckBase&) = delete;
    virtual ~CQDCfgProcessCheckBase();

    // Stores the resource root.
    virtual void SetResourcePath(const char* szPath);
    // The whole start-up check; shows the first failure's alert and answers false.
    virtual bool Check(const char* szPath) = 0;
    // Stores the root when none is stored; "OSVER_ERROR" and false for a system that is too old.
    virtual bool CheckOSVersion(const char* szPath);
    // The running kernel is at least the oldest one supported, and its version could be read.
    virtual bool IsSupportedOSVersion();
    // The required resource files are present; true here.
    virtual bool CheckDefaultFiles();
    // The user's language has a folder of its own that lacks the dialog strings ("qdres301.dat")
    // or the window strings ("qdres501.dat"), so the English ones would be used.
    virtual bool IsLocalizedSetMissing();
    // The localizer finds the name in the default folder although the language has a folder of its
    // own; false when the language has none (nothing falls back then).
    virtual bool IsFallingBackToDefault(const char* szDefaultFolder, const char* szFileName,
                                        const CQDLocalizeUtility& localizer);

    // A critical (error) or informational (warning) application-modal alert with the message of the
    // id; an empty id or an unreadable string table shows the built-in English text, an id the
    // table does not hold shows nothing. Waits until the user has answered.
    void ShowErrorMessageBox(const char* szMessageID);
    void ShowWarningMessageBox(const char* szMessageID);
    // The text those alerts show: "\n" in it (the escape of the string table, or a line break)
    // made a line break of the alert; empty when nothing is shown.
    CQDString GetMessageBoxText(const char* szMessageID) const;

    const CQDString& GetResourcePath() const { return m_strResourcePath; }

    // The text shown when the resources cannot tell what failed.
    static const char* const kBuiltInMessage;

protected:
    // The localizer of the resource folders: root <root>/Resources, default folder "Default", the
    // system language first.
    CQDLocalizeUtility MakeLocalizer() const;
    // <root>/Resources/Default, without a trailing "/".
    CQDString GetDefaultFolder() const;

    CQDString m_strResourcePath;
};
