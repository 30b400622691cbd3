// QDConfig - configuration
// QDConfigManagerOptionSetting: the options dialog's value bindings and its opening, the password
// entries of the password dialogs, and the template check.
#include "QDConfigManager.h"

#include "DUIIODataIF.h"
#include "QDCMWrapper.h"
#include "QDCfgWindowIF.h"
#include "QDConfigOptionKeys.h"
#include "QDConfigOptions.h"
#include "QDException.h"
#include "QDTrace.h"
#include "QDXmlElement.h"

namespace
{
// Both names go to the trace, wrap and throw macros. The second names the manager, so log entries
// from here appear under it and not under this source file.
const char* const kModule = "QDConfig";
const char* const kFile = "QDConfigManager";

// One binding of the option map: the dialog value, the option path (null: dialog-only) and
// whether a change counts as a change of the search options.
struct OptionBinding
{
    // The key in m_OptionMap, and the name a dialog passes to GetData and SetData.
    const char* szName;
    const char* szPath;
    bool bProbeOption;
};

// InitOptionMap makes one map entry per row, so a new dialog value needs a row here; names without
// one read as empty and are ignored when set. A name used twice would keep only the later row.
// Language and log rows do not count as search options, whereas timeout, probe and COM rows do.
constexpr OptionBinding kOptionBindings[] = {
    {"optAcceptLanguage", "Options/AcceptLanguage", false},
    {"optGetDataTimeout", "Options/Timeout/GetData", true},
    {"optGetPeculiarPacket", "Options/Timeout/GePeculiar", true},
    {"optGetlistinfoPacket", "Options/Timeout/GetListInfo", true},
    {"optGetDetailPacket", "Options/Timeout/GetDetailPacket", true},
    {"optSetDataTimeout", "Options/Timeout/SetData", true},
    {"optSetDetailPacket", "Options/Timeout/SetDetailPacket", true},
    {"optUnlockBase", "Options/Timeout/UnlockBase", true},
    {"optOperationTimeout", "Options/Timeout/Operation", true},
    {"optOperationPacket", "Options/Timeout/OperationPacket", true},
    {"optUnlockPacket", "Options/Timeout/UnlockPacket", true},
    {"optLockPacket", "Options/Timeout/LockPacket", true},
    {"optFactResetUnlock", "Options/Timeout/FactResetUnlock", true},
    {"optFactResetPacket", "Options/Timeout/FactResetPacket", true},
    {"optRebootTimeout", "Options/Timeout/RebootMax", true},
    {"optExtendSearch", "Options/Probe/ExtendSearch", true},
    {"optProbeMulticast", "Options/Probe/SLP", true},
    {"optMulticastTTL", "Options/Probe/TTL", true},
    {"optUnicastSearch", "Options/Probe/UnicastSearch", true},
    {"optIPRangeSearch", "Options/Probe/IPRangeSearch", true},
    {"optProbeCom", "Options/COM/Use", true},
    {"optComPortNum", "Options/COM/No", true},
    {"optComBaudRate", "Options/COM/Rate", true},
    {"optComParity", "Options/COM/Parity", true},
    {"optComFlowControl", "Options/COM/Flow", true},
    {"optLogEnable", "Options/Log/Enable", false},
    {"optLogFilePath", "Options/Log/FilePath", false},
    {"optLogFileSize", "Options/Log/FileSize", false},
    {"Password", nullptr, false},
    {"OldPassword", nullptr, false},
    {"NewPassword", nullptr, false},
    {"ConfirmPassword", nullptr, false},
    {"ModifyFlag", nullptr, false},
};

// The values typed into the password dialogs: the manager reads them, the dialogs never get them
// back, and they are forgotten once used.
constexpr const char* kPasswordEntries[] = {"Password", "OldPassword", "NewPassword", "ConfirmPassword"};

// Compares the text, not the pointers. GetData calls it only for known names, so null does not get
// this far.
bool IsPasswordEntry(const char* szName)
{
    for (const char* szEntry : kPasswordEntries)
    {
        if (CQDString(szEntry) == szName)
            return true;
    }
    return false;
}

// Gives the entry a real empty UTF-8 string instead of leaving the variant unset.
CQDVariant EmptyText()
{
    CQDVariant value;
    value.SetString("", QD_CHARSET_UTF8);
    return value;
}
} // namespace

// ---- the option map and the value provider ---------------------------------------------------

void CQDConfigManager::InitOptionMap()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::InitOptionMap()");
    QD_WRAP_BEGIN
    for (const OptionBinding& binding : kOptionBindings)
    {
        // A fresh entry for each row, so nothing carries over from the row before. An entry has
        // either an option element or a value of its own.
        QDCFG_OPTION_VALUE entry;
        if (binding.szPath != nullptr)
            entry.pElement = m_pOptions != nullptr ? m_pOptions->GetOptionElement(binding.szPath, false) : nullptr;
        else
            entry.value = EmptyText();
        // Rows that count as search options all share the one flag, so it tells that something
        // changed but not which option.
        entry.pbChanged = binding.bProbeOption ? &m_bProbeOptionChanged : nullptr;
        // Assignment replaces an existing entry: a second call binds the names to the current
        // options again and empties the dialog-only values.
        m_OptionMap[CQDString(binding.szName)] = entry;
    }
    QD_WRAP_END(kModule, kFile)
}

// Hands out a pointer into the map, not a copy, so SetData changes the stored entry through it. A
// null name is looked up as an empty one.
QDCFG_OPTION_VALUE* CQDConfigManager::FindOption(const char* szName)
{
    auto it = m_OptionMap.find(CQDString(szName != nullptr ? szName : ""));
    return it != m_OptionMap.end() ? &it->second : nullptr;
}

// An option element takes precedence over the entry's own value: optRebootTimeout reads the
// "value" attribute at Options/Timeout/RebootMax, while Password reads what the map holds. Unlike
// GetData this does return typed passwords, which the login needs.
CQDString CQDConfigManager::GetOptionText(const char* szName)
{
    QD_WRAP_BEGIN
    QDCFG_OPTION_VALUE* pOption = FindOption(szName);
    if (pOption == nullptr)
        return CQDString("");
    if (pOption->pElement != nullptr)
        return pOption->pElement->GetAttribute("value");
    return pOption->value.ToString("");
    QD_WRAP_END(kModule, kFile)
}

void CQDConfigManager::GetData(const char* szName, CQDVariant& value, int* pStatus)
{
    QD_WRAP_BEGIN
    const bool bKnown = FindOption(szName) != nullptr;
    // A typed password is never handed back to a dialog.
    value.SetString(bKnown && !IsPasswordEntry(szName) ? GetOptionText(szName) : CQDString(""));
    // An unknown name leaves the status untouched. A password entry counts as known: its text is
    // empty, but the status still says there is a value.
    if (bKnown && pStatus != nullptr)
        *pStatus = DUI_IODATA_STATUS_VALUE;
    QD_WRAP_END(kModule, kFile)
}

// Writes straight into the option element, or into the map for dialog-only names. An unknown name
// is ignored without an error.
void CQDConfigManager::SetData(const char* szName, const CQDVariant& value, int /*nKind*/, bool bModify)
{
    QD_WRAP_BEGIN
    QDCFG_OPTION_VALUE* pOption = FindOption(szName);
    if (pOption == nullptr)
        return;
    if (pOption->pElement != nullptr)
    {
        // Option elements hold text, and booleans are stored as digits: a checked optLogEnable
        // arriving as "true" is written as "1".
        CQDString text = value.ToString("");
        if (text == "true")
            text = "1";
        else if (text == "false")
            text = "0";
        pOption->pElement->SetAttribute("value", text.GetBuffer());
    }
    else
    {
        // Dialog-only values keep the variant as given, so "true" is not turned into "1" here.
        pOption->value.SetValue(value);
    }
    // The flag is only raised, and without comparing old and new values: setting the same value
    // again counts as a change. Passing bModify as false fills in a value without marking it.
    if (pOption->pbChanged != nullptr && bModify)
        *pOption->pbChanged = true;
    QD_WRAP_END(kModule, kFile)
}

// Claims every name, even one missing from the map; GetData then answers it with an empty text.
bool CQDConfigManager::IsInDataSet(const char*, const char*) { return true; }

// Called through ForgetPasswords when a device operation ends. The entries stay in the map and
// only their values are replaced, so the password dialogs can use them again.
void CQDConfigManager::ClearPasswordEntries()
{
    QD_WRAP_BEGIN
    for (const char* szEntry : kPasswordEntries)
    {
        if (QDCFG_OPTION_VALUE* pOption = FindOption(szEntry))
            pOption->value = EmptyText();
    }
    QD_WRAP_END(kModule, kFile)
}

// ---- the options dialog ----------------------------------------------------------------------

void CQDConfigManager::ShowOptionSetting()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::ShowOptionSetting()");
    RunOperation(__LINE__, [&] {
        ReloadInfoSet();
        CQDVariant unmodified;
        unmodified.SetBool(false);
        // Clears the mark of an earlier showing; the last argument keeps this from counting as a
        // user change.
        SetData("ModifyFlag", unmodified, 0, false);
        m_strSortColumn = "";
        m_bSortAscending = true;
        m_bColumnListChanged = false;
        m_bResetColumnWidth = false;
        // Must be cleared before the dialog opens, because SetData raises it while the user edits.
        m_bProbeOptionChanged = false;
        m_bMyDeviceGroupChanged = false;
        // The flag tells the log options applied after this showing's OK whether this showing
        // changed the log path; one left from an earlier showing would start a new log file again.
        if (m_pOptions != nullptr)
            m_pOptions->SetInt(QDCFG_KEY_LOG_FILE_PATH_CHANGED, 0);
        if (m_pMainWindowIF == nullptr)
            return;

        // The columns are fetched first, since the sort index below is checked against this list.
        m_pMainWindowIF->GetColumnListWidth(m_ColumnList);
        int nSortColumn = -1;
        m_pMainWindowIF->GetColumnSortInfo(nSortColumn, m_bSortAscending);
        // The index starts at -1 and is used only if it lies inside the list: with 5 columns 0 to
        // 4 are taken, while 5 leaves the sort column empty. The data name is kept because an
        // index would point to another column once the list changes.
        if (nSortColumn >= 0 && nSortColumn < m_ColumnList.GetCount())
            m_strSortColumn = m_ColumnList.GetAt(nSortColumn)->GetDataName();
        m_pMainWindowIF->ShowDialog(&m_OptionSettingLogics);
    });
}

void CQDConfigManager::ShowOptionSettingHelp()
{
    QD_WRAP_BEGIN
    ShowHelp();
    QD_WRAP_END(kModule, kFile)
}

// ---- template check --------------------------------------------------------------------------

void CQDConfigManager::StartTemplateCheck(const char* szTemplateSetName, const char* szDummyPropertyPath,
                                          const char* szHardwareType)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::StartTemplateCheck(...)");
    // Loading and merging come before the claim, so a failure there has no record to release.
    RunOperation(__LINE__, [&] {
        // The check takes the place of a device operation; while one runs it is refused, and
        // its record (possibly this one, with its dialog open) is left alone.
        if (m_pSettingNIFInfo.load() != nullptr)
        {
            TraceLog(kModule, kFile, __LINE__, 0, "CQDConfigManager::StartTemplateCheck(): a device operation runs");
            return;
        }
        const char* szPath = szDummyPropertyPath != nullptr ? szDummyPropertyPath : "";
        if (!LoadDummyPropertyXMLFile(szPath))
            QD_THROW_ARGS(EQDOpenException, kModule, kFile, szPath, 0);

        CQDCfgDummyPropertyNIFInfo& record = m_DummyPropertyNIFInfo;
        // Wrapper and API are set only while missing, since the record is a member that is used
        // again by later checks.
        if (record.GetQDCMWrapper() == nullptr)
            record.SetQDCMWrapper(m_pCMWrapper);
        if (record.GetApi() == nullptr && m_pCMWrapper != nullptr)
            record.SetApi(m_pCMWrapper->GetApi());
        // The record may still hold the properties of an earlier check, which would mix with those
        // merged next.
        record.ClearProperties();
        if (!record.MergeByHardwareType(m_DummyPropertyXMLFileLoader, szHardwareType))
            return;

        if (m_pMainWindowIF != nullptr)
            m_pMainWindowIF->SetCursorWait();
        // This claim decides, not the test at the top: another operation may have taken the place
        // while the file was being loaded.
        if (!ClaimSettingNIFInfo(&record))
        {
            // Another operation started meanwhile.
            if (m_pMainWindowIF != nullptr)
                m_pMainWindowIF->SetCursorNormal();
            return;
        }
        // From here on the record is claimed, so a failure has to release it before it is passed
        // on.
        try
        {
            ReloadInfoSet();
            record.SetEditMode(true);
            record.SetDummyProperty(szTemplateSetName != nullptr ? szTemplateSetName : "");
            // The old dialog manager goes before the details are rebuilt, the same order as in
            // OnGetDetail.
            record.ResetDUIManager();
            record.RebuildDetail();
            if (m_pMainWindowIF != nullptr)
            {
                m_pMainWindowIF->SetCursorNormal();
                // The owner has to be set before the dialog opens, and it gets the same sending
                // mode as the settings dialog of a real device.
                m_DeviceSettingLogics.SetOwner(&record, QDCFG_EXEC_SEND_SETTING);
                m_pMainWindowIF->ShowDialog(&m_DeviceSettingLogics);
            }
        }
        catch (...)
        {
            // Nothing stays claimed or waiting: the cursor back, the record released.
            if (m_pMainWindowIF != nullptr)
                m_pMainWindowIF->SetCursorNormal();
            record.SetEditMode(false);
            CQDCfgNIFInfo* pClaimed = &record;
            // Clears the claim only if it is still this record, so a claim made by another
            // operation meanwhile survives. The exchange overwrites its expected value on a
            // mismatch, hence the separate variable.
            m_pSettingNIFInfo.compare_exchange_strong(pClaimed, nullptr);
            // Rethrown so that the surrounding RunOperation still learns of the failure.
            throw;
        }
    });
}
