// QDApp - window side
// QDCfgProcessCheck: CQDCfgProcessCheck, the application's start-up check and single-instance lock.
#pragma once

#include <array>

#include "QDCfgProcessCheckBase.h"

// CQDCfgProcessCheck: before the core is built, checks that the resource files are installed (each
// in the language's folder or in "Default"), that the system is recent enough and that this user
// runs no other instance, and then holds the single-instance lock for the rest of the process (a
// per-user pid file under flock, so a crashed run never blocks the next start and another user's
// run never blocks this one). ReleaseInstanceLock gives the lock up at the end of the run.
class CQDCfgProcessCheck : public CQDCfgProcessCheckBase
{
public:
    // The name of the single-instance lock.
    static const char* const kInstanceLockName;

    CQDCfgProcessCheck();
    ~CQDCfgProcessCheck() override;

    // The resource files, the system's version, the single-instance lock, in this order; the first
    // failure shows its alert (the built-in text, "OSVER_ERROR", "DOUBLE_ERROR") and answers false.
    bool Check(const char* szPath) override;
    // Every required file is in the language's folder or in the default one.
    bool CheckDefaultFiles() override;

    // Whether the single-instance check is made: always.
    virtual bool IsInstanceCheckEnabled();
    // Gives the single-instance lock up when this process holds it.
    virtual void ReleaseInstanceLock();
    // Marks the required files not yet found that the folder (ending in "/") holds.
    virtual void FindFilesInFolder(const CQDString& strFolder);
    // Every file of the required set was found, and the definition archive: "qdres200.dat", or
    // all six of "qdres201.dat" to "qdres206.dat".
    virtual bool AreAllFilesFound();

private:
    struct SRequiredFile
    {
        const char* szName;
        bool bFound;
    };
    // Takes the lock; false when another living process of this user holds it.
    bool TakeInstanceLock();

    std::array<SRequiredFile, 22> m_RequiredFiles;
    // "qdres200.dat", then its six parts "qdres201.dat" to "qdres206.dat".
    std::array<SRequiredFile, 7> m_ArchiveFiles;
};
