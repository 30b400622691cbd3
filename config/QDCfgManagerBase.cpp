// config - configuration manager
// QDCfgManagerBase: CQDCfgManagerBase, construction, start-up, shut-down, strings and paths.
#include "QDCfgManagerBase.h"

#include <cerrno>

#include "DUIBasicFactory.h"
#include "DUIXmlGenerator.h"
#include "QDCMWrapper.h"
#include "QDCfgNIFInfo.h"
#include "QDCfgSplashIF.h"
#include "QDCfgWindowIF.h"
#include "QDConfigOptionKeys.h"
#include "QDConfigOptions.h"
#include "QDFileStream.h"
#include "QDFileUtility.h"
#include "QDOperateLog.h"
#include "QDPathUtility.h"
#include "QDScriptCompiler.h"
#include "QDStopWatch.h"
#include "QDThreadLock.h"
#include "QDTrace.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"

namespace
{
// Starts and stops the configuration application and holds the state shared on the way: paths,
// options, the definition set, the record list and the engine wrapper. Initialize runs in a fixed
// order because later steps read what earlier ones set: paths, portable mode, options, language,
// dialog definitions, then wrapper and probe. A failure closes a splash that is showing and leaves
// through RethrowStartupFailure. Terminate shuts out callbacks and waits for running ones before
// devices, records and wrapper go. m_bFullMode decides whether options, log and engine take part
// at all.
const char* const kModule = "QDConfig";
const char* const kFile = "QDCfgManagerBase";

const char* const kDefaultFolder = "Default";
const char* const kPortableMarker = "QuindaraConfig_Portable";
const char* const kOptionDefaultsFile = "qdres101.dat";
const char* const kSettingsFolderName = "Quindara Config V4";
const char* const kOptionFileName = "OptionSettings.xml";
const char* const kRightToLeftLanguage = "ar";
// The seven files of the dialog definition set: prefix + number + ".dat".
const char* const kInfoSetFileNumbers[] = {"01", "02", "03", "04", "05", "06", "07"};

// The language code without its region ("ar-SA" gives "ar").
CQDString WithoutRegion(const CQDString& code)
{
    // The cut is made at the dash and drops everything after it; a code without a dash is returned
    // whole.
    int dash = code.Find('-');
    return dash < 0 ? code : code.Mid(0, dash);
}
} // namespace

CQDCfgManagerBase::CQDCfgManagerBase()
    : IQDScriptExtendIF(nullptr, nullptr)
    , m_bFullMode(true)
    , m_bPortable(false)
    , m_pCMWrapper(nullptr)
    , m_pPlatformIF(nullptr)
    , m_pOptions(nullptr)
    , m_bStopThread(false)
    , m_pMainWindowIF(nullptr)
    , m_eExecMode(0)
    , m_bSortAscending(false)
    , m_bColumnListChanged(false)
    , m_bResetColumnWidth(false)
    , m_bLogNotWritable(false)
    , m_bDeviceFilesReset(false)
    , m_nRecoveryPointID(0)
    , m_lProbeInterval(0)
    , m_bCallbacksClosed(false)
    , m_nDispatching(0)
    , m_bCMApiInitialized(false)
{
    QD_TRACE_SCOPE(kModule, kFile, "CQDCfgManagerBase::CQDCfgManagerBase()");
    // Scripts reach these handlers by the registered names, so renaming one breaks the scripts
    // that call it. SetupDUIManager later hands this object to the dialog manager as the script
    // extension.
    AddFunction("ExtendRefreshData", &CQDCfgManagerBase::ExtendRefreshData);
    AddFunction("ExtendGetConfigValue", &CQDCfgManagerBase::ExtendGetConfigValue);
    AddFunction("ExtendIsProxyEnable", &CQDCfgManagerBase::ExtendIsProxyEnable);
    AddFunction("ExtendGetProxyAddress", &CQDCfgManagerBase::ExtendGetProxyAddress);
    AddFunction("ExtendGetProxyPort", &CQDCfgManagerBase::ExtendGetProxyPort);
    AddFunction("ExtendGetVerInfoValue", &CQDCfgManagerBase::ExtendGetVerInfoValue);
    AddFunction("ExtendGetVerInfoCount", &CQDCfgManagerBase::ExtendGetVerInfoCount);
    AddFunction("ExtendExecOperation", &CQDCfgManagerBase::ExtendExecOperation);
    AddFunction("ExtendOutputData", &CQDCfgManagerBase::ExtendOutputData);
    AddFunction("ExtendExecCommand", &CQDCfgManagerBase::ExtendExecCommand);
    AddFunction("ExtendGetAppName", &CQDCfgManagerBase::ExtendGetAppName);
}

CQDCfgManagerBase::~CQDCfgManagerBase()
{
    QD_TRACE_SCOPE(kModule, kFile, "CQDCfgManagerBase::~CQDCfgManagerBase()");
}

// ---- start-up

void CQDCfgManagerBase::Initialize(const char* szRootPath, CQDCMWrapper* pQDCMWrapper, CQDConfigOptions* pOptions,
                                   IDUIPlatformIF* pPlatformIF, IQDCfgWindowIF* pMainWindowIF,
                                   IQDCfgSplashIF* pSplashIF)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::Initialize(...)");
    TraceLog(kModule, kFile, __LINE__, 0, "szRootPath=%s, pPlatformIF=0x%08lx, pMainWindowIF=0x%08lx, pSplashIF=0x%08lx",
             szRootPath != nullptr ? szRootPath : "", reinterpret_cast<unsigned long>(pPlatformIF),
             reinterpret_cast<unsigned long>(pMainWindowIF), reinterpret_cast<unsigned long>(pSplashIF));
    // Tells the handler below whether a splash is still up, so that it is closed on failure but
    // not closed twice.
    bool bSplashShown = false;
    try
    {
        // The window is the one argument required in both modes, since ApplyLanguage and
        // ShowStartupWarnings call it without a check.
        if (pMainWindowIF == nullptr)
            QD_THROW(EQDNullObjectException, kModule, kFile);
        m_pCMWrapper = pQDCMWrapper;
        m_pOptions = pOptions;
        m_pPlatformIF = pPlatformIF;
        InitColumnListKeys();
        m_pMainWindowIF = pMainWindowIF;

        SetupPaths(szRootPath);
        // Needs the resource path from SetupPaths, and has to come before LoadOptions, which
        // passes the result on to the options.
        m_bPortable = DetectPortableMode();
        if (m_bFullMode)
            LoadOptions();
        // The language comes from the options and decides which localized files are found, so this
        // stands between LoadOptions and LoadInfoSet.
        ApplyLanguage();

        CQDStopWatch splashWatch(kSplashMinimumMs);
        if (pSplashIF != nullptr)
        {
            pSplashIF->ShowSplash();
            bSplashShown = true;
            // The time starts once the splash is visible, so the loading below counts towards its
            // minimum display time.
            splashWatch.Start();
        }

        // Must come before anything that wants a real text: until the string table is filled,
        // GetString returns the ID itself.
        LoadInfoSet();
        SetupDUIManager();
        if (m_bFullMode)
        {
            if (m_pCMWrapper == nullptr)
                QD_THROW(EQDNullObjectException, kModule, kFile);
            CQDCMWrapper::InisializeAPI(&m_ResourcePathInfo, &m_TempSetPathInfo);
            // Set between the two calls on purpose: if the wrapper's own start fails, Terminate
            // still knows that the API has to be taken down.
            m_bCMApiInitialized = true;
            // The wrapper gets both factory functions, so the records it asks for are
            // CQDCfgNIFInfo objects and are deleted by the matching function.
            m_pCMWrapper->Inisialize(&CQDCfgManagerBase::NewTarget, &CQDCfgManagerBase::DeleteTarget, this);
        }
        m_ProbeInstance.Inisialize(m_pCMWrapper, this);
        // Depends on both the portable mode and the loaded string table.
        m_strAppCaption = GetString(m_bPortable ? "APP_CAPTION_PORTABLE" : "APP_CAPTION");
        RegisterDebugSources();

        LoadTimeoutOptions();
        if (m_bFullMode)
            ApplyLogOptions(true);
        // Without options, as is possible outside full mode, the same default of 2000 applies as
        // for a missing key.
        m_lProbeInterval = m_pOptions != nullptr ? m_pOptions->GetInt(QDCFG_KEY_PROBE_INTERVAL, 2000) : 2000;
        LoadNIFListColumns();
        InitializeDialogs();
        m_DUIManager.SetDialogTitle(m_strAppCaption.GetBuffer());

        if (bSplashShown)
        {
            // Cleared before the close, so a failure inside CloseSplashAfterBudget does not make
            // the handler close the splash again.
            bSplashShown = false;
            CloseSplashAfterBudget(pSplashIF, splashWatch);
        }
        // Warnings wait until the splash is gone, so they do not compete with it on the screen.
        ShowStartupWarnings();
    }
    catch (...)
    {
        if (bSplashShown)
        {
            // This runs while the start-up exception is still being handled. A failure to close
            // the splash must not take its place, because RethrowStartupFailure passes that
            // exception on.
            QD_SILENT_BEGIN
                pSplashIF->CloseSplash();
            QD_SILENT_END
        }
        RethrowStartupFailure();
    }
}

// Must be called from inside a catch block, since it works on the exception being handled there.
// Communication failures are shown to the user and thrown anew with their system error code; other
// family exceptions go on unchanged.
void CQDCfgManagerBase::RethrowStartupFailure()
{
    try
    {
        ::QDRethrowAsFamily(kModule, kFile, __LINE__);
    }
    catch (EQDException* pException)
    {
        auto* pCommunication = dynamic_cast<EQDCommunicationException*>(pException);
        if (pCommunication == nullptr)
            throw;
        // A network that cannot be used: told here, passed on as the manager's own.
        TQDExceptionHolder holder(pException);
        // The failure may come before the definition set is loaded; GetString then gives "ID_176"
        // itself as the text.
        if (m_pMainWindowIF != nullptr)
            m_pMainWindowIF->ShowErrorMessage("", GetString("ID_176").GetBuffer(), true);
        // The code is read from the old exception while the holder still keeps it.
        QD_THROW_ARGS(EQDCommunicationException, kModule, kFile, pCommunication->GetSystemErrorCode(), "");
    }
}

void CQDCfgManagerBase::SetupPaths(const char* szRootPath)
{
    // A null root becomes an empty one, so the paths below are then built from the folder names
    // alone.
    m_strRootPath = szRootPath != nullptr ? szRootPath : "";
    m_strResourcePath = AppendPath(m_strRootPath.GetBuffer(), GetResourceFolderName().GetBuffer());
    m_strTemplateSetPath = AppendPath(m_strRootPath.GetBuffer(), "TemplateSet");
    m_strHelpPath = AppendPath(m_strRootPath.GetBuffer(), "HELP");
    // Pairs each localizer with its root so that all three get the same default folder. The
    // references point at members and are used only within this function.
    struct
    {
        CQDLocalizeUtility& localizer;
        const CQDString& path;
    } const localizers[] = {{m_HelpPathInfo, m_strHelpPath},
                            {m_ResourcePathInfo, m_strResourcePath},
                            {m_TempSetPathInfo, m_strTemplateSetPath}};
    for (const auto& entry : localizers)
    {
        entry.localizer.SetRootPath(entry.path.GetBuffer());
        entry.localizer.SetDefaultFolder(kDefaultFolder);
    }
}

void CQDCfgManagerBase::LoadOptions()
{
    // Full mode cannot run without options, whereas the other uses of m_pOptions in start-up
    // accept null.
    if (m_pOptions == nullptr)
        QD_THROW(EQDNullObjectException, kModule, kFile);
    try
    {
        m_pOptions->Load(m_ResourcePathInfo.GetLocalizedPath(kOptionDefaultsFile).GetBuffer(), kSettingsFolderName,
                         kOptionFileName, GetOperateLogPath().GetBuffer(), m_bPortable, false);
    }
    catch (...)
    {
        // The alert gets its message ID first; then the original exception goes on and ends the
        // start-up.
        ShowStartupAlert("ERROR_ACCESS_OPTIONFILE");
        throw;
    }
}

void CQDCfgManagerBase::ApplyLanguage()
{
    CQDString option = m_pOptions != nullptr ? m_pOptions->GetString(QDCFG_KEY_ACCEPT_LANGUAGE) : CQDString();
    // With an empty option the localizers keep their own language list; a chosen language replaces
    // it in all three, so help, resources and templates agree.
    if (!(option.GetLength() == 0))
    {
        for (CQDLocalizeUtility* pLocalizer : {&m_HelpPathInfo, &m_ResourcePathInfo, &m_TempSetPathInfo})
            pLocalizer->SetLanguageList(option.GetBuffer(), false);
    }
    // Only the system's code has its region removed: a system language of "ar-SA" becomes "ar" and
    // turns the main window to right-to-left.
    CQDString language = (option.GetLength() == 0) ? WithoutRegion(CQDLocalizeUtility::GetSystemLanguage()) : option;
    if (language.CompareNoCase(kRightToLeftLanguage) == 0)
        m_pMainWindowIF->SetRightToLeft(true);
}

void CQDCfgManagerBase::LoadInfoSet()
{
    // The application's set is complete or unusable: a missing file is named here, where the
    // set's own load would pass over it.
    for (const char* szNumber : kInfoSetFileNumbers)
    {
        // With a prefix of "abc", the first round looks for "abc01.dat" and the last for
        // "abc07.dat".
        CQDString name = m_strInfoSetPrefix;
        name += szNumber;
        name += ".dat";
        CQDString path = m_ResourcePathInfo.GetLocalizedPath(name.GetBuffer());
        if (!IsFileExists(path.GetBuffer(), QD_FILE_KIND_FILE))
            QD_THROW_ARGS(EQDOpenException, kModule, kFile, path.GetBuffer(), ENOENT);
    }
    // GetString takes the same lock, so no caller reads the string table between the clearing and
    // the rebuilding.
    CQDThreadLock lock(&m_InfoSetSync);
    if (!lock.Lock())
        QD_THROW(EQDLockException, kModule, kFile);
    // Loading keeps a document it holds already, so a reload starts from an empty set.
    m_InfoSet.Clear();
    m_InfoSet.Load(m_ResourcePathInfo, m_strInfoSetPrefix);
    // GetString reads its texts from these tables, so they are rebuilt before the lock is let go.
    m_InfoSet.RebuildTables();
}

void CQDCfgManagerBase::SetupDUIManager()
{
    // The platform is set before the factory is registered, so the dialog manager does not get a
    // factory that has none.
    CDUIBasicFactory::SetPlatform(m_pPlatformIF);
    m_DUIManager.AddFactory(CDUIBasicFactory::GetInstance());
    m_DUIManager.SetPathInfo(m_ResourcePathInfo);
    m_DUIManager.SetScriptExtendIF(this);
    // Comes last because the analysis should find factory, paths and script extension in place. It
    // needs the set filled by LoadInfoSet.
    m_DUIManager.Analyzes(&m_InfoSet, this);
}

void CQDCfgManagerBase::RegisterDebugSources()
{
    // Outside script debugging nothing is registered. The API flag is tested as well, since the
    // wrapper may be present without having been started.
    if (!CQDScriptCompiler::IsDebugInfoEnabled() || m_pCMWrapper == nullptr || !m_bCMApiInitialized)
        return;
    // While scripts are debugged, the template set's script files are their debug sources.
    CDUIXmlGenerator* pGenerator = m_pCMWrapper->GetXmlGenerator();
    if (pGenerator == nullptr)
        return;
    for (CQDXmlNodeIterator it = pGenerator->GetTemplateList().Begin(); !it.IsEnd(); it.Next())
    {
        auto* pTemplate = dynamic_cast<CQDXmlElement*>(it.Get());
        if (pTemplate == nullptr)
            continue;
        const CQDString name = pTemplate->GetAttribute("name");
        // Only named templates of the script kind count as sources; the other template files are
        // passed over.
        if (name.GetLength() == 0 ||
            CDUIInfoSet::GetFileKind(pTemplate->GetAttribute("type").GetBuffer()) != DUI_FILE_KIND_SCRIPT)
            continue;
        const CQDString path = m_TempSetPathInfo.GetLocalizedPath(name.GetBuffer());
        // A listed script without a file is skipped, so a gap in the template set does not stop
        // the start-up.
        if (!IsFileExists(path.GetBuffer(), QD_FILE_KIND_FILE))
            continue;
        CQDFileStream source;
        source.SetPath(path.GetBuffer());
        source.Open(QD_STREAM_MODE_READ);
        CQDScriptCompiler::RegisterDebugFileInfo(name.GetBuffer(), &source);
    }
    // Gives back the generator fetched above, once the loop over its template list is finished.
    m_pCMWrapper->ReleaseXmlGenerator();
}

void CQDCfgManagerBase::CloseSplashAfterBudget(IQDCfgSplashIF* pSplashIF, CQDStopWatch& watch)
{
    // Waits out what is left of the minimum display time in short sleeps. If loading has already
    // used it up, the loop is not entered and the splash closes at once.
    while (watch.Update() > 0)
        CQDThread::Sleep(kSplashPollMs);
    pSplashIF->CloseSplash();
}

void CQDCfgManagerBase::ShowStartupWarnings()
{
    // Tells the user that the options were recovered from a broken file, which concerns full mode
    // only, as only there are they loaded.
    if (m_bFullMode && m_pOptions != nullptr && m_pOptions->IsRecoveredFromBrokenFile())
        m_pMainWindowIF->ShowWarningMessage(m_strAppCaption.GetBuffer(), GetString("WARNING_OPTIONFILE_RESET").GetBuffer(),
                                            true);
    if (m_bDeviceFilesReset)
    {
        m_pMainWindowIF->ShowWarningMessage(m_strAppCaption.GetBuffer(), GetString("WARNING_DEVICEFILE_RESET").GetBuffer(),
                                            true);
        // Clearing the flag keeps a second call from repeating the warning; the log flag below is
        // treated the same way.
        m_bDeviceFilesReset = false;
    }
    if (m_bLogNotWritable)
    {
        m_pMainWindowIF->ShowWarningMessage(m_strAppCaption.GetBuffer(),
                                            GetString("WARNING_COULDNOT_WRITE_LOG").GetBuffer(), true);
        m_bLogNotWritable = false;
    }
}

void CQDCfgManagerBase::ShowStartupAlert(const char* szMessageID)
{
    // Here the alert is traced but not displayed, and the message ID goes unused.
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::ShowStartupAlert(const char* szMessageID)");
    (void)szMessageID;
}

void CQDCfgManagerBase::EndShowingDialogs()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::EndShowingDialogs()");
}

bool CQDCfgManagerBase::DetectPortableMode()
{
    QD_TRACE_SCOPE(kModule, kFile, "bool CQDCfgManagerBase::DetectPortableMode()");
    // Looks in the default folder directly, not through the localizer, so the language has no
    // influence on the mode.
    CQDString folder = AppendPath(m_strResourcePath.GetBuffer(), kDefaultFolder);
    // Any kind of entry with the marker's name will do, a folder as well as a file; its content is
    // not read.
    return IsFileExists(AppendPath(folder.GetBuffer(), kPortableMarker).GetBuffer(), QD_FILE_KIND_ANY);
}

// ---- shut-down

void CQDCfgManagerBase::Terminate()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::Terminate()");
    QD_WRAP_BEGIN
        m_bStopThread = true;
        // The stop flag is set before the thread is stopped, so a loop that tests it can end by
        // itself.
        CQDThread::Stop();
        {
            // The block frees this lock before the wait below; held any longer, it could block a
            // running callback that needs it in order to finish.
            CQDThreadLock lock(&m_CallbackSync);
            if (!lock.Lock())
                QD_THROW(EQDLockException, kModule, kFile);
            // Closing and emptying the list happen under one lock, so nobody sees the list empty
            // but still open.
            m_bCallbacksClosed = true;
            m_CallbackList.RemoveAll();
        }
        {
            // A callback may end the application from its own dispatch: it does not wait for itself.
            std::unique_lock<std::mutex> lock(m_DispatchMutex);
            // Calls made by this thread are subtracted from the wait. With one dispatch running
            // and this thread inside it, 1 <= 1 holds and shut-down goes on; with a second one on
            // another thread, 2 <= 1 fails and it waits.
            m_DispatchDone.wait(lock, [this] { return m_nDispatching <= DispatchDepthOfThisThread(); });
        }
        // From here on no foreign callback is running, so devices and records can be taken away
        // without one still using them.
        TerminateDevices();
        m_NIFList.RemoveAll();
        m_ProbeInstance.Terminate();
        m_DUIManager.Terminate();
        if (m_bFullMode && m_pCMWrapper != nullptr && m_bCMApiInitialized)
        {
            // Cleared before the calls, so a repeated Terminate does not take the engine down
            // twice, even if one of them throws.
            m_bCMApiInitialized = false;
            // The wrapper ends before the API on which it was started, the reverse of the order in
            // Initialize.
            m_pCMWrapper->Terminate();
            CQDCMWrapper::TerminateAPI();
        }
        if (m_bFullMode)
            CQDOperateLog::GetInstance().Close();
        // Portable mode leaves no settings behind; they are deleted last, when nothing above needs
        // them any more.
        if (m_bPortable)
            DeleteSettingFiles();
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgManagerBase::CloseAll()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::CloseAll()");
    RunReported(__LINE__, [this] {
        // The probe and its timer stop first, so no new search is begun while the dialogs and the
        // window close.
        m_ProbeInstance.StopProbe();
        m_ProbeTimer.Stop();
        m_bStopThread = true;
        EndShowingDialogs();
        if (m_pMainWindowIF != nullptr)
        {
            // The widths are read from the live window, so this and the saving of the columns must
            // come before CloseMainWindow.
            m_pMainWindowIF->GetColumnListWidth(m_ColumnList);
            SaveNIFListColumns();
            OnDeviceManagerSave();
            m_pMainWindowIF->CloseMainWindow();
        }
        if (m_pOptions != nullptr)
            m_pOptions->Save();
    });
}

void CQDCfgManagerBase::StopProbe()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::StopProbe()");
    RunReported(__LINE__, [this] {
        m_ProbeInstance.StopProbe();
        m_ProbeInstance.StopAllNIFInfo();
    });
}

void CQDCfgManagerBase::ReportException(EQDException* pException)
{
    // The holder is set up before the window check, so the exception is in its care even when
    // there is nobody to show it to.
    TQDExceptionHolder holder(pException);
    if (m_pMainWindowIF == nullptr)
        return;
    QD_SILENT_BEGIN
        m_pMainWindowIF->OnException(pException);
    QD_SILENT_END
}

// ---- strings and definitions

CQDString CQDCfgManagerBase::GetString(const char* szID, CQDString* pShortcut)
{
    QD_WRAP_BEGIN
        CQDThreadLock lock(&m_InfoSetSync);
        if (!lock.Lock())
            QD_THROW(EQDLockException, kModule, kFile);
        // The caller's shortcut is emptied at once, so no earlier value survives when the table is
        // empty.
        if (pShortcut != nullptr)
            *pShortcut = "";
        // The ID serves as its own text while no strings are loaded; a null ID gives an empty
        // text.
        CQDString text = szID != nullptr ? szID : "";
        CDUIStringTable& table = m_InfoSet.GetStringTable();
        if (table.GetCount() > 0)
            text = table.GetString(szID, pShortcut);
        // The table writes a line break as a backslash followed by n, two characters that become
        // one real line break here.
        text.Replace("\\n", "\n");
        return text;
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgManagerBase::ReloadInfoSet()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::ReloadInfoSet()");
    QD_WRAP_BEGIN
        if (!CQDScriptCompiler::IsDebugInfoEnabled())
            return;
        // Runs only when script debugging is on; otherwise the set from start-up stays. The dialog
        // manager has to analyze the set again, because the reload has replaced its content.
        LoadInfoSet();
        m_DUIManager.Analyzes(&m_InfoSet, this);
    QD_WRAP_END(kModule, kFile)
}

CQDString CQDCfgManagerBase::GetResourceFilePath(const char* szFileName)
{
    QD_WRAP_BEGIN
        return m_ResourcePathInfo.GetLocalizedPath(szFileName);
    QD_WRAP_END(kModule, kFile)
}

// ---- record factory

CQDTarget* CQDCfgManagerBase::NewTarget(CQDCMApi* pApi)
{
    QD_TRACE_SCOPE(kModule, kFile, "CQDTarget* CQDCfgManagerBase::NewTarget(CQDCMApi* pApi)");
    (void)pApi;
    // Declared outside the wrapped block so that the result can be checked after it; a null
    // pointer becomes an exception and is never returned.
    CQDTarget* pTarget = nullptr;
    QD_WRAP_BEGIN
        pTarget = QD_NEW(kModule, kFile, CQDCfgNIFInfo, 0);
    QD_WRAP_END(kModule, kFile)
    if (pTarget == nullptr)
        QD_THROW(EQDMemoryAllocException, kModule, kFile);
    return pTarget;
}

void CQDCfgManagerBase::DeleteTarget(CQDCMApi* pApi, CQDTarget* pTarget)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::DeleteTarget(CQDCMApi* pApi, CQDTarget* pTarget)");
    (void)pApi;
    // Counterpart of NewTarget; a null record is harmless to delete.
    delete pTarget;
}

// ---- accessors

void CQDCfgManagerBase::SetMainWindow(IQDCfgWindowIF* pMainWindowIF) { m_pMainWindowIF = pMainWindowIF; }
// May be null until Initialize or SetMainWindow has supplied a window.
IQDCfgWindowIF* CQDCfgManagerBase::GetMainWindow() { return m_pMainWindowIF; }
IDUIPlatformIF* CQDCfgManagerBase::GetPlatformIF() { return m_pPlatformIF; }
CQDLocalizeUtility* CQDCfgManagerBase::GetTemplateLocalizer() { return &m_TempSetPathInfo; }
bool CQDCfgManagerBase::IsFullMode() { return m_bFullMode; }
// Initialize and Terminate both branch on this mode, so it is to be set before the first and left
// alone until after the second.
void CQDCfgManagerBase::SetFullMode(bool bFullMode) { m_bFullMode = bFullMode; }
// Initialize fills the caption once the string table is loaded.
CQDString CQDCfgManagerBase::GetAppCaption() { return m_strAppCaption; }
CQDString CQDCfgManagerBase::GetRootPath() { return m_strRootPath; }
CDUIManager* CQDCfgManagerBase::GetDUIManager() { return &m_DUIManager; }
void CQDCfgManagerBase::ApplyDeviceOptions() {}
bool CQDCfgManagerBase::IsProbeOptionChanged() { return false; }
CQDNIFListColumnList* CQDCfgManagerBase::GetNIFListColumns() { return &m_ColumnList; }
CQDConfigOptions* CQDCfgManagerBase::GetOptions() { return m_pOptions; }
// The list itself is handed out, not a copy; Terminate empties it.
CQDNIFList* CQDCfgManagerBase::GetNIFList() { return &m_NIFList; }
CQDCMWrapper* CQDCfgManagerBase::GetCMWrapper() { return m_pCMWrapper; }
void CQDCfgManagerBase::OnDeviceManagerReset() {}
void CQDCfgManagerBase::OnDeviceManagerSave() {}
bool CQDCfgManagerBase::IsPortable() { return m_bPortable; }
// Initialize overwrites this with the result of DetectPortableMode. The value also decides whether
// Terminate deletes the setting files.
void CQDCfgManagerBase::SetPortable(bool bPortable) { m_bPortable = bPortable; }
// SetupPaths appends this name to the root path, and the portable marker is looked for beneath it.
CQDString CQDCfgManagerBase::GetResourceFolderName() { return CQDString("Resources"); }
