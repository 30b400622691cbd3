// QDApp - window side
// QDCfgProcessCheck: CQDCfgProcessCheck, the application's start-up check and single-instance lock.
#include "QDCfgProcessCheck.h"

#include <algorithm>

#include "QDFileUtility.h"
#include "QDPathUtility.h"
#include "QDProcessUtility.h"
#include "QDTrace.h"

namespace
{
// Start-up gate of the application: Check runs the file test, the system version test and the
// instance lock in turn, stopping at the first failure. The file test keeps its state in the
// bFound flags of two tables, which CheckDefaultFiles clears, FindFilesInFolder sets folder by
// folder and AreAllFilesFound judges. ReleaseInstanceLock undoes the lock that a successful Check
// may have taken.
const char* const kModule = "QDConfig";
const char* const kFile = "QDCfgProcessCheck";
}  // namespace

const char* const CQDCfgProcessCheck::kInstanceLockName = "M-KAVRO_G-Quindara_A-Config_V4";

// Positions in the archive table matter: AreAllFilesFound takes entry 0 as the whole archive and
// the entries after it as its parts. The array sizes stand in the header, so a new name needs a
// larger size there; a size larger than the list leaves entries with a null name.
CQDCfgProcessCheck::CQDCfgProcessCheck()
    : m_RequiredFiles{{{"qdres001.dat", false}, {"qdres002.dat", false}, {"qdres003.dat", false},
                       {"qdres004.dat", false}, {"qdres011.dat", false}, {"qdres012.dat", false},
                       {"qdres014.dat", false}, {"qdres021.dat", false}, {"qdres022.dat", false},
                       {"qdres023.dat", false}, {"qdres024.dat", false}, {"qdres025.dat", false},
                       {"qdres301.dat", false}, {"qdres302.dat", false}, {"qdres303.dat", false},
                       {"qdres304.dat", false}, {"qdres305.dat", false}, {"qdres307.dat", false},
                       {"qdres101.dat", false}, {"qdres026.dat", false}, {"qdres027.dat", false},
                       {"qdres028.dat", false}}}
    , m_ArchiveFiles{{{"qdres200.dat", false}, {"qdres201.dat", false}, {"qdres202.dat", false},
                      {"qdres203.dat", false}, {"qdres204.dat", false}, {"qdres205.dat", false},
                      {"qdres206.dat", false}}}
{
}

CQDCfgProcessCheck::~CQDCfgProcessCheck() = default;

bool CQDCfgProcessCheck::Check(const char* szPath)
{
    // A resource path that is already set wins, and szPath is then ignored.
    if (m_strResourcePath.GetLength() == 0)
        SetResourcePath(szPath);
    if (!CheckDefaultFiles())
    {
        ShowErrorMessageBox("");
        return false;
    }
    if (!IsSupportedOSVersion())
    {
        ShowErrorMessageBox("OSVER_ERROR");
        return false;
    }
    // Last, so that a run refused for its files or system version never takes the lock.
    if (IsInstanceCheckEnabled() && !TakeInstanceLock())
    {
        ShowErrorMessageBox("DOUBLE_ERROR");
        return false;
    }
    return true;
}

bool CQDCfgProcessCheck::TakeInstanceLock()
{
    if (CreatePidFile(kInstanceLockName, true))
        return true;
    // A failed creation alone does not say why it failed; only a living holder refuses the start.
    if (IsPidFileAlive(kInstanceLockName))
        return false;
    // No other run holds it, but the private run folder cannot take it: the user is not kept from
    // his program for that.
    TraceWarning(kModule, kFile, __LINE__, "the single-instance lock cannot be made in %s",
                 GetPidFilePath(kInstanceLockName).GetBuffer());
    return true;
}

bool CQDCfgProcessCheck::CheckDefaultFiles()
{
    // Cleared first, so that a repeated check does not count files found by an earlier one.
    for (SRequiredFile& file : m_RequiredFiles)
        file.bFound = false;
    for (SRequiredFile& file : m_ArchiveFiles)
        file.bFound = false;
    const CQDString strDefault = AppendPath(GetDefaultFolder().GetBuffer(), "");
    const CQDString strLocalized = MakeLocalizer().GetLocalizedPath("");
    // When both paths are the same folder, one search is enough.
    if (strLocalized.CompareNoCase(strDefault) != 0)
        FindFilesInFolder(strLocalized);
    FindFilesInFolder(strDefault);
    return AreAllFilesFound();
}

bool CQDCfgProcessCheck::IsInstanceCheckEnabled() { return true; }

void CQDCfgProcessCheck::ReleaseInstanceLock() { RemovePidFile(kInstanceLockName); }

void CQDCfgProcessCheck::FindFilesInFolder(const CQDString& strFolder)
{
    const auto findIn = [&strFolder](auto& files) {
        for (SRequiredFile& file : files)
        {
            // A file found in the localized folder is not looked up again in the default one.
            if (file.bFound)
                continue;
            CQDString strPath = strFolder;
            strPath += file.szName;
            file.bFound = IsFileExists(strPath.GetBuffer(), QD_FILE_KIND_ANY);
        }
    };
    findIn(m_RequiredFiles);
    findIn(m_ArchiveFiles);
}

bool CQDCfgProcessCheck::AreAllFilesFound()
{
    const auto found = [](const SRequiredFile& file) { return file.bFound; };
    if (!std::all_of(m_RequiredFiles.begin(), m_RequiredFiles.end(), found))
        return false;
    // With entry 0 missing, 201 to 205 found and 206 missing, the answer is false.
    return m_ArchiveFiles[0].bFound || std::all_of(m_ArchiveFiles.begin() + 1, m_ArchiveFiles.end(), found);
}
