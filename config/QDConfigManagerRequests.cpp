// QDConfig - configuration
// QDConfigManagerRequests: the request dispatch, the menus, the device-list order and states, the
// search, the device web page, help, version and home page, the settings files and the
// diagnostic text of the script functions.
#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "DUIIOData.h"
#include "DUIIODataCollection.h"
#include "QDCfgNIFInfo.h"
#include "QDCfgWindowIF.h"
#include "QDConfigManager.h"
#include "QDConfigOptionKeys.h"
#include "QDConfigOptions.h"
#include "QDDeviceInfo.h"
#include "QDException.h"
#include "QDNIFListColumn.h"
#include "QDOperateLog.h"
#include "QDPathUtility.h"
#include "QDProperty.h"
#include "QDTargetLock.h"
#include "QDThreadLock.h"
#include "QDTrace.h"

namespace
{
const char* const kModule = "QDConfig";
const char* const kFile = "QDConfigManager";

const char* const kOperateLogName = "Operate.log";
// The files of the settings folder that a portable run leaves behind, beside the log.
const char* const kSettingFileNames[] = {"MyDevices.xml", "DeviceCaches.xml", "OptionSettings.xml"};
const char* const kHelpStartPage = "INDEX.HTM";
// What the search guard's timer waits before it may end (it ends after its first poll span).
const int kProbeGuardMs = 500;

// Menu ids of the entries UpdateMenus sets.
enum : int
{
    kMenuDeviceSetting = 2010,
    kMenuWebBrowser = 2020,
    kMenuAddToNewGroup = 2030,
    kMenuRemoveFromAllGroups = 2040,
    kMenuStatusList = 2050,
    kMenuReprobe = 3010,
    kMenuOptions = 4010,
    kMenuOptions2 = 4020,
    kMenuHelp = 5010,
    kMenuHomePage = 5020,
    kMenuVersion = 5040,
    kMenuOther = 9999,
    kMenuFile = 1050,
    kMenuDeviceSetting2 = 8010,
    kMenuWebBrowser2 = 8020,
    kMenuAddToNewGroup2 = 8030,
    kMenuRemoveFromAllGroups2 = 8040,
    kMenuStatusList2 = 8050,
};

// The enabled states UpdateMenus derives from the record it judges.
struct SMenuStates
{
    bool bN = true;  // no operation edits the record
    bool bA = false; // the record may be set up
    bool bB = false; // its web page may be opened
    bool bC = false; // it is not rebooting
    bool bP = false; // a device is selected
};

// Runs fn(record) with the record behind a row of the device list, which a new search cannot
// delete meanwhile; false (fn not run) for no row or a device known only from its cache.
template <class TFn>
bool WithRowRecord(IQDNIFInfoIF* pRow, TFn fn)
{
    bool bFound = false;
    if (auto* pDevice = dynamic_cast<CQDDeviceInfo*>(pRow))
    {
        pDevice->WithNIFInfo([&](CQDCfgNIFInfo* pRecord) {
            bFound = true;
            fn(pRecord);
        });
    }
    else if (auto* pRecord = dynamic_cast<CQDCfgNIFInfo*>(pRow))
    {
        bFound = true;
        fn(pRecord);
    }
    return bFound;
}

// The menu states of a record: editable, not rebooting, its page reachable by unicast.
SMenuStates JudgeRecord(CQDCfgNIFInfo* pRecord)
{
    SMenuStates states;
    states.bN = !pRecord->IsEditMode();
    states.bC = !pRecord->IsRebooting() && !pRecord->IsRebootingError();
    states.bA = states.bN && states.bC;
    states.bB = states.bA && pRecord->IsUnicast() && pRecord->IsUnicastForUDP() && !pRecord->IsDoubling();
    states.bP = true;
    return states;
}

// The timer of the search guard has nothing to do when it fires.
void ProbeGuardCallBack(void*) {}

// The numeric address in the text, IPv4 or IPv6; its byte count (0 for text that is neither).
int ParseNumericAddress(const char* szText, unsigned char* pBytes, int* pFamily)
{
    if (szText == nullptr)
        return 0;
    if (inet_pton(AF_INET, szText, pBytes) == 1)
    {
        *pFamily = AF_INET;
        return 4;
    }
    if (inet_pton(AF_INET6, szText, pBytes) == 1)
    {
        *pFamily = AF_INET6;
        return 16;
    }
    return 0;
}

// Shorter addresses first (text that is no address has none), then by the address bytes.
int CompareAddressTexts(const CQDString& text1, const CQDString& text2)
{
    unsigned char bytes1[16] = {};
    unsigned char bytes2[16] = {};
    int family = 0;
    const int length1 = ParseNumericAddress(text1.GetBuffer(), bytes1, &family);
    const int length2 = ParseNumericAddress(text2.GetBuffer(), bytes2, &family);
    if (length1 != length2)
        return length1 - length2;
    return std::memcmp(bytes1, bytes2, static_cast<size_t>(length1));
}

// Removes the name from the folder when it is a regular file of this user; nothing else.
void RemoveOwnFile(int folder, const char* szName)
{
    struct stat info {};
    if (szName == nullptr || *szName == '\0' || std::strchr(szName, '/') != nullptr)
        return;
    if (fstatat(folder, szName, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (!S_ISREG(info.st_mode) || info.st_uid != geteuid())
        return;
    if (unlinkat(folder, szName, 0) != 0)
        TraceLog(kModule, kFile, __LINE__, 0, "DeleteSettingFiles: %s not removed", szName);
}

// The name of the path's file when the path names an entry of the open folder, else empty.
CQDString NameInFolder(int folder, const CQDString& path)
{
    if (path.GetLength() == 0)
        return CQDString();
    CQDString parent;
    CQDString name;
    SplitPath(path.GetBuffer(), parent, name);
    if (name.GetLength() == 0 || name == "." || name == ".." || parent.GetLength() == 0)
        return CQDString();
    struct stat folderInfo {};
    struct stat parentInfo {};
    if (fstat(folder, &folderInfo) != 0 || stat(parent.GetBuffer(), &parentInfo) != 0)
        return CQDString();
    if (folderInfo.st_dev != parentInfo.st_dev || folderInfo.st_ino != parentInfo.st_ino)
        return CQDString();
    return name;
}

// One line per node below the record's root, as the property dump lays them out; a secret value
// is shown as "#NULL#".
void DumpPropertyLines(CQDCfgNIFInfo* pRecord, CDUIIODataCollection* pIODatas, const CQDProperty* pNode, int nLevel,
                       CQDString& text)
{
    for (auto it = pNode->GetChildConstIterator(); !it.IsEnd(); it.Next())
    {
        const CQDProperty* pChild = it.Get();
        for (int i = 0; i < nLevel; ++i)
            text += '\t';
        text += pChild->GetName();
        text += '=';
        bool bSecret = pChild->IsSecret();
        if (!bSecret && pIODatas != nullptr)
        {
            const CQDString path = pChild->GetPath().Mid(1);
            CDUIIOData* pIOData = pIODatas->FindByCommonName(path.GetBuffer());
            bSecret = pIOData != nullptr && pRecord->IsSecretItem(pIOData);
        }
        text += bSecret ? CQDString("#NULL#") : pChild->Dump();
        text += '\n';
        DumpPropertyLines(pRecord, pIODatas, pChild, nLevel + 1, text);
    }
}
} // namespace

// ---- requests ---------------------------------------------------------------------------------

void CQDConfigManager::DispatchRequest(int nRequestCode)
{
    QD_WRAP_BEGIN
    switch (nRequestCode)
    {
    case 0: StartSendDetailSequence(); break;
    case 1: EndDialogDeviceSetting(); break;
    case 2: m_SendProgressLogics.EndDialog(0); break;
    case 3: LoginForSettingNIF(); break;
    case 4: CheckViewRefresh(); break;
    case 5: ChoiceExecCommand(); break;
    case 6: CheckDeviceState(); break;
    case 7: StartGetDetailSequence(); break;
    case 8: ShowDeviceSetting(); break;
    case 9: StartExtendFactReset(1); break;
    case 10: StartExtendExecBuiltinCommand(); break;
    case 11: StartGetStatusListInfoSequence(); break;
    case 12: ShowDeviceStatusList(); break;
    case 13: StartExtendFactReset(2); break;
    case 14: StartExtendResetScanFolder(); break;
    case 15: StartExtendExecPeculiarOperation(); break;
    default: break;
    }
    QD_WRAP_END(kModule, kFile)
}

// ---- menus ------------------------------------------------------------------------------------

void CQDConfigManager::UpdateMenus()
{
    QD_WRAP_BEGIN
    IQDCfgWindowIF* pWindow = m_pMainWindowIF;
    if (pWindow == nullptr)
        return;
    IQDNIFInfoIF* pSelected = pWindow->GetSelectedNIFInfo();
    // The record of the operation in progress goes before the selection.
    SMenuStates states;
    if (CQDCfgNIFInfo* pSetting = m_pSettingNIFInfo.load())
        states = JudgeRecord(pSetting);
    else if (!WithRowRecord(pSelected, [&](CQDCfgNIFInfo* pRecord) { states = JudgeRecord(pRecord); }))
        states.bP = pSelected != nullptr;

    const struct
    {
        int nMenuID;
        bool bEnabled;
        bool bFlag;
    } entries[] = {
        {kMenuDeviceSetting, states.bA, false},      {kMenuWebBrowser, states.bB, false},
        {kMenuReprobe, states.bN, false},            {kMenuOptions, states.bN, false},
        {kMenuOptions2, states.bN, false},           {kMenuHelp, true, false},
        {kMenuHomePage, true, false},                {kMenuVersion, states.bN, false},
        {kMenuOther, states.bN, false},              {kMenuAddToNewGroup, states.bP, true},
        {kMenuRemoveFromAllGroups, states.bP, true}, {kMenuFile, states.bN, false},
        {kMenuStatusList, states.bC, false},         {kMenuDeviceSetting2, states.bA, false},
        {kMenuWebBrowser2, states.bB, false},        {kMenuAddToNewGroup2, states.bP, true},
        {kMenuRemoveFromAllGroups2, states.bP, true}, {kMenuStatusList2, states.bC, false},
    };
    for (const auto& entry : entries)
        pWindow->SetMenuEnabled(entry.nMenuID, entry.bEnabled, entry.bFlag);
    m_DeviceManager.UpdateGroupMenus(pSelected);
    QD_WRAP_END(kModule, kFile)
}

// ---- device list ------------------------------------------------------------------------------

int CQDConfigManager::CompareNIFListItems(IQDNIFInfoIF* pItem1, IQDNIFInfoIF* pItem2, int nColumn, bool bAscending)
{
    QD_WRAP_BEGIN
    if (pItem1 == nullptr || pItem2 == nullptr || nColumn < 0 || nColumn >= m_ColumnList.GetCount())
        return 0;
    CQDNIFListColumn* pColumn = m_ColumnList.GetAt(nColumn);
    if (pColumn == nullptr)
        return 0;
    const CQDString& dataName = pColumn->GetDataName();
    const CQDString text1 = pItem1->GetValueString(dataName.GetBuffer(), false);
    const CQDString text2 = pItem2->GetValueString(dataName.GetBuffer(), false);
    int result = 0;
    if (pColumn->GetType() == "IPv4Address")
    {
        const CQDString none = GetString("NIFLIST_ITEM_NONE");
        if (text1 == none)
            result = text2 == none ? 0 : -1;
        else if (text2 == none)
            result = 1;
        else
            result = CompareAddressTexts(text1, text2);
    }
    else
    {
        result = text1.Compare(text2);
    }
    return bAscending ? result : -result;
    QD_WRAP_END(kModule, kFile)
}

int CQDConfigManager::GetRecordState(CQDCMNIFInfo* pNIFInfo)
{
    QD_WRAP_BEGIN
    if (pNIFInfo == nullptr)
        return 0;
    if (pNIFInfo->IsRebootingError())
        return 4;
    if (pNIFInfo->IsRebooting())
        return 3;
    if (!pNIFInfo->IsUnicast())
        return 1;
    auto* pRecord = dynamic_cast<CQDCfgNIFInfo*>(pNIFInfo);
    if (pRecord != nullptr && pRecord->IsDoubling())
        return 2;
    return 0;
    QD_WRAP_END(kModule, kFile)
}

void CQDConfigManager::SaveNIFListColumns() { CQDCfgManagerBase::SaveNIFListColumns(); }

// ---- search -----------------------------------------------------------------------------------

void CQDConfigManager::Reprobe()
{
    RunOperation(__LINE__, [this] {
        IQDCfgWindowIF* pWindow = m_pMainWindowIF;
        if (pWindow != nullptr)
            pWindow->GetColumnListWidth(m_ColumnList);
        // A search started within the last interval is left to run.
        if (m_ProbeTimer.IsRunning())
        {
            if (pWindow != nullptr)
                UpdateMenus();
            return;
        }
        if (pWindow != nullptr)
            pWindow->SetStatusBarProbeStatus(false);
        CQDThreadLock lock(&m_ThreadSync);
        if (!lock.Lock())
            return;
        m_ProbeInstance.StopProbe();
        if (pWindow != nullptr)
            pWindow->ResetColumnList(m_ColumnList, -1, true);
        m_DeviceManager.ClearFoundDevices();
        UpdateMenus();
        m_ProbeInstance.StartProbe();
        m_ProbeTimer.Start(ProbeGuardCallBack, this, kProbeGuardMs,
                           static_cast<int>(std::max<long>(m_lProbeInterval, 1)));
    });
}

void CQDConfigManager::PostCheckViewRefresh()
{
    QD_WRAP_BEGIN
    PostRequest(4, &CQDCfgManagerBase::RequestDispatcher, this);
    QD_WRAP_END(kModule, kFile)
}

void CQDConfigManager::CheckViewRefresh()
{
    QD_WRAP_BEGIN
    IQDCfgWindowIF* pWindow = m_pMainWindowIF;
    if (!IsProbeOptionChanged() || pWindow == nullptr)
        return;
    if (!pWindow->ShowQuestionMessage(m_strAppCaption.GetBuffer(), GetString("QUESTION_VIEW_REFRESH").GetBuffer()))
        return;
    if (m_ProbeTimer.IsRunning())
        m_ProbeTimer.Stop();
    Reprobe();
    QD_WRAP_END(kModule, kFile)
}

// ---- web page, home page, help, version -------------------------------------------------------

CQDString CQDConfigManager::DeviceWebAddress(const CQDString& strAddress)
{
    unsigned char bytes[16] = {};
    int family = 0;
    if (ParseNumericAddress(strAddress.GetBuffer(), bytes, &family) == 0)
        return CQDString();
    char text[INET6_ADDRSTRLEN] = {};
    if (inet_ntop(family, bytes, text, sizeof(text)) == nullptr)
        return CQDString();
    CQDString url("http://");
    if (family == AF_INET6)
    {
        url += '[';
        url += text;
        url += ']';
    }
    else
    {
        url += text;
    }
    url += '/';
    return url;
}

void CQDConfigManager::StartDeviceWebBrowserSetting()
{
    RunOperation(__LINE__, [this] {
        IQDCfgWindowIF* pWindow = m_pMainWindowIF;
        if (pWindow == nullptr)
            return;
        IQDNIFInfoIF* pSelected = pWindow->GetSelectedNIFInfo();
        if (!WithRowRecord(pSelected, [](CQDCfgNIFInfo*) {}))
            return;
        if (!pWindow->ShowQuestionMessage(m_strAppCaption.GetBuffer(), GetString("QUESTION_START_BROWSER").GetBuffer()))
            return;
        // The device's address as the record reached it (the list's own values name it by their
        // column). It comes from the device's reply: only a numeric address, rebuilt from its
        // bytes, becomes part of the page's address.
        CQDString address;
        WithRowRecord(pSelected,
                      [&](CQDCfgNIFInfo* pRecord) { address = pRecord->GetPropertyValue("IPAddress").ToString(""); });
        const CQDString url = DeviceWebAddress(address);
        if (url.GetLength() == 0 || !m_WebLauncher.OpenURL(url.GetBuffer()))
            pWindow->ShowErrorMessage(m_strAppCaption.GetBuffer(), GetString("ERROR_FAILED_START_BROWSER").GetBuffer(),
                                      false);
    });
}

void CQDConfigManager::ShowKAVROHomePage()
{
    RunOperation(__LINE__, [this] {
        const CQDString url = GetString("KAVRO_URL");
        if (!m_WebLauncher.OpenURL(url.GetBuffer()) && m_pMainWindowIF != nullptr)
            m_pMainWindowIF->ShowErrorMessage(m_strAppCaption.GetBuffer(),
                                              GetString("ERROR_FAILED_SHOW_HOMEPAGE").GetBuffer(), false);
    });
}

void CQDConfigManager::ShowHelp()
{
    RunOperation(__LINE__, [this] {
        CQDString url("file://");
        url += m_HelpPathInfo.GetLocalizedPath(kHelpStartPage);
        if (!m_WebLauncher.OpenURL(url.GetBuffer()) && m_pMainWindowIF != nullptr)
            m_pMainWindowIF->ShowErrorMessage(m_strAppCaption.GetBuffer(), GetString("ERROR_FAILED_SHOW_HELP").GetBuffer(),
                                              false);
    });
}

void CQDConfigManager::ShowVersion()
{
    RunOperation(__LINE__, [this] {
        if (m_pMainWindowIF != nullptr)
            m_pMainWindowIF->ShowDialog(&m_ShowVersionLogics);
    });
}

// ---- settings files ---------------------------------------------------------------------------

CQDString CQDConfigManager::GetSettingsFolder()
{
    const CQDString base = IsPortable() ? CQDConfigOptions::GetPortableBaseFolder() : GetUserSettingsFolder();
    return AppendPath(base.GetBuffer(), QDCFG_OPTION_FOLDER_NAME);
}

CQDString CQDConfigManager::GetOperateLogPath()
{
    QD_WRAP_BEGIN
    return AppendPath(GetSettingsFolder().GetBuffer(), kOperateLogName);
    QD_WRAP_END(kModule, kFile)
}

void CQDConfigManager::DeleteSettingFiles()
{
    QD_WRAP_BEGIN
    const CQDString folderPath = GetSettingsFolder();
    CQDString parentPath;
    CQDString folderName;
    SplitPath(folderPath.GetBuffer(), parentPath, folderName);
    // Everything is removed through a handle of the folder itself: a folder that is a symbolic
    // link is not opened, and no name below it is followed.
    const int folder = open(folderPath.GetBuffer(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return;
    struct stat folderInfo {};
    if (fstat(folder, &folderInfo) != 0 || folderInfo.st_uid != geteuid())
    {
        close(folder);
        return;
    }
    // The log the user chose is removed only when it lies in the folder.
    RemoveOwnFile(folder, NameInFolder(folder, CQDOperateLog::GetInstance().GetFilePath()).GetBuffer());
    RemoveOwnFile(folder, kOperateLogName);
    for (const char* szName : kSettingFileNames)
        RemoveOwnFile(folder, szName);
    close(folder);
    // The folder itself only when this run made it; a folder that still holds files stays.
    if (m_pOptions != nullptr && m_pOptions->IsFolderCreatedByLoad())
    {
        const int parent = open(parentPath.GetLength() != 0 ? parentPath.GetBuffer() : "/",
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (parent >= 0)
        {
            struct stat entryInfo {};
            if (fstatat(parent, folderName.GetBuffer(), &entryInfo, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISDIR(entryInfo.st_mode) && entryInfo.st_dev == folderInfo.st_dev &&
                entryInfo.st_ino == folderInfo.st_ino)
                unlinkat(parent, folderName.GetBuffer(), AT_REMOVEDIR);
            close(parent);
        }
    }
    QD_WRAP_END(kModule, kFile)
}

// ---- script extension -------------------------------------------------------------------------

CQDString CQDConfigManager::GetDebugText()
{
    QD_WRAP_BEGIN
    CQDCfgNIFInfo* pRecord = m_pSettingNIFInfo.load();
    if (pRecord == nullptr)
        return CQDString();
    CQDString text("\n<NIF info>\n");
    CDUIManager* pDUIManager = pRecord->GetDUIManager();
    CDUIIODataCollection* pIODatas = pDUIManager != nullptr ? pDUIManager->GetIODatas() : nullptr;
    CQDTargetLock lock(pRecord);
    if (const CQDProperty* pRoot = pRecord->FindRootProperty())
    {
        text += "Properties\n";
        DumpPropertyLines(pRecord, pIODatas, pRoot, 1, text);
    }
    return text;
    QD_WRAP_END(kModule, kFile)
}

// ---- search callbacks -------------------------------------------------------------------------

void CQDConfigManager::OnProbeException(CQDCMNIFInfo*, EQDException*, CQDModuleInstance*, CQDCallbackInfo*) {}
