// config - configuration manager
// QDCfgManagerBaseOptions: CQDCfgManagerBase, the options applied to the core (time-outs, retries,
// search routes and address lists, the operation log), the recovery points of the operation log
// and the device-list columns.
#include <sys/stat.h>

#include "QDCMApi.h"
#include "QDCMNIFInfo.h"
#include "QDCMWrapper.h"
#include "QDCfgManagerBase.h"
#include "QDCfgWindowIF.h"
#include "QDConfigOptionKeys.h"
#include "QDConfigOptions.h"
#include "QDFileUtility.h"
#include "QDNIFListColumn.h"
#include "QDOperateLog.h"
#include "QDSubnetInfoList.h"
#include "QDTrace.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"

namespace
{
const char* const kModule = "QDConfig";
const char* const kFile = "QDCfgManagerBaseOptions";

const char* const kColumnsHeader = "qdcfg:NIFListColumns";
const char* const kColumnElement = "qdcfg:Column";
constexpr int kDefaultColumnWidth = 120;
const char* const kRecoveryPoint = "RECOVERYPOINT";
// The log's size options are in MiB.
constexpr int kMiBShift = 20;

// Joins prefix and name, so "a." and "b" give "a.b". At the callers the result is a temporary,
// whose GetBuffer pointer lasts until the end of the full expression it is used in.
CQDString Key(const char* szPrefix, const char* szName)
{
    CQDString key = szPrefix;
    key += szName;
    return key;
}
} // namespace

// ---- time-outs, retries and the search

void CQDCfgManagerBase::SetTimeoutOption(const char* szName, int nIndex)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::SetTimeoutOption(const char* szName, int nIndex)");
    QD_WRAP_BEGIN
        if (nIndex < 0 || nIndex >= QD_CMW_ROW_COUNT)
            QD_THROW(EQDInvalidParamException, kModule, kFile);
        if (m_pCMWrapper == nullptr)
            return;
        // The engine's own defaults serve as fallbacks: an option that is not stored, or no
        // options at all, puts the row at its default and not at an earlier setting.
        int timeout = m_pCMWrapper->GetDefaultTimeout(nIndex);
        int retry = m_pCMWrapper->GetDefaultRetry(nIndex);
        if (m_pOptions != nullptr)
        {
            timeout = m_pOptions->GetInt(Key(QDCFG_KEY_TIMEOUT_PREFIX, szName).GetBuffer(), timeout);
            retry = m_pOptions->GetInt(Key(QDCFG_KEY_RETRY_PREFIX, szName).GetBuffer(), retry);
        }
        m_pCMWrapper->SetTimeout(nIndex, timeout);
        m_pCMWrapper->SetRetry(nIndex, retry);
    QD_WRAP_END(kModule, kFile)
}

// Carries the stored options into the engine: the time-outs, the address lists and the probe
// routes, some of which depend on what those lists hold. ApplyOptions calls it again after a
// change, so it has to work on an engine that is already configured.
void CQDCfgManagerBase::LoadTimeoutOptions()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::LoadTimeoutOptions()");
    QD_WRAP_BEGIN
        if (m_pCMWrapper == nullptr || m_pOptions == nullptr)
            return;
        for (const QDCFG_TIMEOUT_ROW& row : QDCFG_TIMEOUT_ROWS)
            SetTimeoutOption(row.szName, row.nIndex);
        // The stored number is multiplied by 1000 for the engine, so 300 is passed as 300000. This
        // index gets no retry count here.
        m_pCMWrapper->SetTimeout(QDCFG_TIMEOUT_INDEX_REBOOT_MAX,
                                 m_pOptions->GetInt(QDCFG_KEY_TIMEOUT_REBOOT_MAX, QDCFG_FALLBACK_TIMEOUT_REBOOT_MAX) *
                                     1000);

        CQDCMApi* pApi = m_pCMWrapper->GetApi();
        const bool bExtended =
            m_pOptions->GetInt(QDCFG_KEY_PROBE_EXTEND_SEARCH, QDCFG_FALLBACK_PROBE_EXTEND_SEARCH) != 0;
        // The engine's own list, changed in place. It is emptied even when the extended search is
        // off, so subnets of an earlier setting do not stay behind.
        CQDSubnetInfoList* pSubnets = pApi->GetSubnetInfoList();
        pSubnets->RemoveAll();
        if (bExtended)
            m_pOptions->GetAddressList(pSubnets);

        // SNMP has no option of its own: it follows QDPC, with or without the subnets.
        const bool bQDPC = m_pOptions->GetInt(QDCFG_KEY_PROBE_QDPC, QDCFG_FALLBACK_PROBE_QDPC) != 0;
        m_pCMWrapper->EnableProbeRoute(bExtended ? QD_PROBE_TYPE_QDPC_SUBNET : QD_PROBE_TYPE_QDPC, bQDPC);
        m_pCMWrapper->EnableProbeRoute(bExtended ? QD_PROBE_TYPE_SNMP_SUBNET : QD_PROBE_TYPE_SNMP, bQDPC);

        CQDSubnetInfoList* pToAddresses = pApi->GetToAddrInfoList();
        // Starts as the wish and ends as the fact: bUnicast stays true only if the option is set,
        // QDPC is on and the list then holds at least one address.
        bool bUnicast = m_pOptions->GetBool(QDCFG_KEY_PROBE_UNICAST_SEARCH, QDCFG_FALLBACK_PROBE_UNICAST_SEARCH);
        if (bUnicast && bQDPC)
        {
            m_pOptions->GetUnicastAddresses(pToAddresses);
            bUnicast = pToAddresses->GetCount() > 0;
        }
        else
        {
            bUnicast = false;
        }

        const bool bSLP = m_pOptions->GetInt(QDCFG_KEY_PROBE_SLP, QDCFG_FALLBACK_PROBE_SLP) != 0;
        m_pCMWrapper->EnableProbeRoute(QD_PROBE_TYPE_SLP, bSLP);

        // The stored TTL counts only when the extended search and SLP are both on and a subnet is
        // listed. A stored 4 with two subnets stays 4; with no subnet it becomes 1, which keeps
        // multicast packets from passing a router.
        int ttl = m_pOptions->GetInt(QDCFG_KEY_PROBE_TTL, QDCFG_FALLBACK_PROBE_TTL);
        if (!(bExtended && bSLP && pSubnets->GetCount() > 0))
            ttl = 1;
        m_pCMWrapper->SetMulticastTTL(ttl);

        bool bIPRange = m_pOptions->GetBool(QDCFG_KEY_PROBE_IPRANGE_SEARCH, QDCFG_FALLBACK_PROBE_IPRANGE_SEARCH);
        if (bIPRange && bQDPC)
        {
            m_pOptions->ExpandIPRangeList(pToAddresses);
            bIPRange = pToAddresses->GetCount() > 0;
        }
        else
        {
            bIPRange = false;
        }
        // Both searches fill the same address list and share this route, so it is set once both
        // results are known. With QDPC off both are false and the route is switched off.
        m_pCMWrapper->EnableProbeRoute(QD_PROBE_TYPE_UNICAST, bUnicast || bIPRange);
    QD_WRAP_END(kModule, kFile)
}

// ---- the operation log

void CQDCfgManagerBase::ApplyLogOptions(bool bStartup)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::ApplyLogOptions(bool bStartup)");
    QD_WRAP_BEGIN
        if (m_pOptions == nullptr)
            return;
        const bool bEnable = m_pOptions->GetInt(QDCFG_KEY_LOG_ENABLE, QDCFG_FALLBACK_LOG_ENABLE) != 0;
        const CQDString path = m_pOptions->GetString(QDCFG_KEY_LOG_FILE_PATH);
        const bool bPathChanged =
            m_pOptions->GetInt(QDCFG_KEY_LOG_FILE_PATH_CHANGED, QDCFG_FALLBACK_LOG_BOOKKEEPING) != 0;
        const bool bSizeChanged =
            m_pOptions->GetInt(QDCFG_KEY_LOG_FILE_SIZE_CHANGED, QDCFG_FALLBACK_LOG_BOOKKEEPING) != 0;
        // While a size change is pending the old limit is used: with 2 stored as old, 5 as new and
        // the flag set, the log keeps 2 until a startup call with a writable log switches to 5.
        const long size = m_pOptions->GetInt(bSizeChanged ? QDCFG_KEY_LOG_FILE_SIZE_OLD : QDCFG_KEY_LOG_FILE_SIZE,
                                             bSizeChanged ? QDCFG_FALLBACK_LOG_BOOKKEEPING : QDCFG_FALLBACK_LOG_FILE_SIZE);
        // Only an enabled log is tested: the test creates a missing file (with the log's own
        // mode), and a log that is off creates nothing. A link at the path, which another user
        // may have planted in a folder others can write, is never written through.
        struct stat info {};
        const bool bLink = lstat(path.GetBuffer(), &info) == 0 && S_ISLNK(info.st_mode);
        // Includes bEnable, so it is also false for a log that is merely off; the startup branch
        // below has to ask for bEnable again before it sets m_bLogNotWritable.
        const bool bWritable = bEnable && !bLink && CheckFileAccess(path.GetBuffer(), "W", CQDOperateLog::kFileMode);

        CQDOperateLog& log = CQDOperateLog::GetInstance();
        log.SetEnable(bEnable && bWritable);
        // Closed before path and size change, so that the file opened next is the one the new
        // settings describe.
        log.Close();
        log.SetFilePath(path.GetBuffer());
        // 2 becomes 2 << 20 = 2097152 bytes. size is a long so that the shift is done in long; in
        // a 32-bit int, 2048 << 20 would already overflow.
        log.SetMaxFileSize(size << kMiBShift);
        if (bStartup)
        {
            // Decided anew at startup only; a call from ApplyOptions leaves the flag as it was.
            m_bLogNotWritable = false;
            if (bWritable && bSizeChanged)
            {
                // The new limit takes effect with a new file.
                m_pOptions->SetInt(QDCFG_KEY_LOG_FILE_SIZE_CHANGED, 0);
                m_pOptions->SetInt(QDCFG_KEY_LOG_FILE_SIZE_OLD, 0);
                log.SetMaxFileSize(static_cast<long>(m_pOptions->GetInt(QDCFG_KEY_LOG_FILE_SIZE,
                                                                        QDCFG_FALLBACK_LOG_FILE_SIZE))
                                   << kMiBShift);
                // Opened with true and closed again at once. The open at the end then passes
                // false, because at startup its argument is false whatever the path flag says.
                log.Open(true);
                log.Close();
            }
            else if (!bWritable && bEnable)
            {
                m_bLogNotWritable = true;
            }
        }
        if (log.IsEnable())
            log.Open(bPathChanged && !bStartup);
    QD_WRAP_END(kModule, kFile)
}

// Starts a recovery point under the given ID, or under the log's next one when ulID is 0, and
// remembers it. After a start under 7, EndRecoveryPoint(true, 0) writes "Done" under 7 too. One ID
// is kept, so a second start replaces the first.
void CQDCfgManagerBase::RecordRecoveryPoint(long lValue, const char* szInfo, unsigned long ulID)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::RecordRecoveryPoint(long lValue, const char* szInfo, unsigned long ulID)");
    QD_WRAP_BEGIN
        CQDOperateLog& log = CQDOperateLog::GetInstance();
        if (ulID == 0)
            ulID = log.NextID();
        m_nRecoveryPointID = ulID;
        CQDString detail = "\tInfo=";
        detail += szInfo != nullptr ? szInfo : "";
        log.Write(kRecoveryPoint, "Start", lValue, "", "", "", m_nRecoveryPointID, &detail);
    QD_WRAP_END(kModule, kFile)
}

// A non-zero ulID ends that point instead and becomes the remembered one.
void CQDCfgManagerBase::EndRecoveryPoint(bool bSuccess, unsigned long ulID)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::EndRecoveryPoint(bool bSuccess, unsigned long ulID)");
    QD_WRAP_BEGIN
        if (ulID != 0)
            m_nRecoveryPointID = ulID;
        CQDOperateLog::GetInstance().Write(kRecoveryPoint, bSuccess ? "Done" : "Failed", 0, "", "", "",
                                           m_nRecoveryPointID, nullptr);
    QD_WRAP_END(kModule, kFile)
}

// ---- after the option dialog

void CQDCfgManagerBase::ApplyOptions()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::ApplyOptions()");
    RunReported(__LINE__, [this] {
        if (m_pMainWindowIF != nullptr)
        {
            // Widths are set before the list goes to the window and to SaveNIFListColumns, so both
            // get the new ones.
            if (m_bResetColumnWidth)
            {
                for (CQDNIFListColumnIterator it = m_ColumnList.Begin(); !it.IsEnd(); it.Next())
                    it.Get()->SetWidth(kDefaultColumnWidth);
            }
            if (m_bColumnListChanged || m_bResetColumnWidth)
            {
                // Index of the sort column in the current list, or -1 when it is not there; with
                // columns A, B, C and C as sort column it is 2. The loop stops at the first match.
                int position = -1;
                for (int i = 0; i < m_ColumnList.GetCount() && position < 0; ++i)
                {
                    if (m_ColumnList.GetAt(i)->GetDataName() == m_strSortColumn)
                        position = i;
                }
                if (position < 0)
                    m_bSortAscending = true;
                m_pMainWindowIF->ResetColumnList(m_ColumnList, position, m_bSortAscending);
                // Puts the columns into the options before Save below stores them.
                SaveNIFListColumns();
            }
        }
        m_bResetColumnWidth = false;
        m_bColumnListChanged = false;
        if (m_pOptions != nullptr)
            m_pOptions->Save();
        if (IsProbeOptionChanged())
        {
            // Stopped first, because LoadTimeoutOptions rewrites the address lists and routes that
            // a search works from.
            StopProbe();
            LoadTimeoutOptions();
        }
        ApplyLogOptions(false);
        ApplyDeviceOptions();
    });
}

// ---- device-list columns

void CQDCfgManagerBase::LoadNIFListColumns()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::LoadNIFListColumns()");
    QD_WRAP_BEGIN
        m_AllColumnList.RemoveAll();
        // All three lists are emptied before the header is looked up: a reload then meets no data
        // name from the last load, and a missing header leaves them empty.
        m_ColumnList.RemoveAll();
        m_DefaultColumnList.RemoveAll();
        IQDXmlNode* pHeader = m_DUIManager.GetUIInfoHeader(kColumnsHeader);
        CQDXmlNodeList* pChildren = pHeader != nullptr ? pHeader->GetChildNodes() : nullptr;
        if (pChildren == nullptr)
            return;
        for (CQDXmlNodeIterator it = pChildren->Begin(); !it.IsEnd(); it.Next())
        {
            // Nodes that are not elements, such as text, fail the cast and are skipped, as are
            // elements of another name.
            auto* pDeclaration = dynamic_cast<CQDXmlElement*>(it.Get());
            if (pDeclaration == nullptr || pDeclaration->GetNodeName() != kColumnElement)
                continue;
            // A data name declared twice raises EQDInvalidParamException.
            CQDNIFListColumn* pColumn = m_AllColumnList.AddNew(pDeclaration->GetAttribute("dataName").GetBuffer());
            if (pColumn == nullptr)
                QD_THROW(EQDMemoryAllocException, kModule, kFile);
            pColumn->SetCaption(GetString(pDeclaration->GetAttribute("caption").GetBuffer()).GetBuffer());
            pColumn->SetWidth(pDeclaration->GetAttributeInt("defaultWidth", kDefaultColumnWidth));
            pColumn->SetFix(pDeclaration->GetAttributeBool("fix", false));
            pColumn->SetType(pDeclaration->GetAttribute("type").GetBuffer());
        }
        if (m_pOptions == nullptr)
            return;
        // Both calls get m_AllColumnList as the set of declared columns, so it has to be complete
        // by now. Without options only that list is filled.
        m_pOptions->GetColumnList(m_strColumnListKey.GetBuffer(), &m_AllColumnList, &m_ColumnList);
        m_pOptions->GetDefaultColumnList(m_strDefaultColumnListKey.GetBuffer(), &m_AllColumnList, &m_DefaultColumnList);
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgManagerBase::SaveNIFListColumns()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::SaveNIFListColumns()");
    QD_WRAP_BEGIN
        if (m_pOptions != nullptr)
            m_pOptions->SetColumnList(m_strColumnListKey.GetBuffer(), &m_ColumnList);
    QD_WRAP_END(kModule, kFile)
}
