// QDConfig - configuration
// QDCfgNIFInfoOperateLog: the operation-log records that the record's send, reset and operation
// commands write: the changed items with their old and new values, and the results.
#include <cstring>

#include "DUIDataType.h"
#include "DUIIOData.h"
#include "DUIIODataCollection.h"
#include "QDCfgNIFInfo.h"
#include "QDException.h"
#include "QDOperateLog.h"
#include "QDProperty.h"
#include "QDTargetLock.h"
#include "QDTrace.h"
#include "QDXmlElement.h"

namespace
{
// Writes start and end records for commands to the operation log, and writes nothing when that log
// is disabled. A start record carries the device's identity and either the changed settings or the
// command's own line; an end record carries the result, 1 for failure and 0 for success, with the
// device columns empty. Old values come from the detail snapshot and new ones from the dialog
// items, so the snapshot must still hold the values from before the change when a start record is
// built. IsSecretItem decides for both kinds of listing which values are replaced by the
// placeholder.
const char* const kModule = "QDConfig";
const char* const kFile = "QDCfgNIFInfoOperateLog";
// What a detail line shows in place of a value that is not written.
const char* const kHidden = "#NULL#";
// The factory reset command: its record lists the values the reset discards.
const char* const kResetCommand = "NICResetCmd";
const char* const kStartState = "Start";
// Data-type kinds whose values are secrets whatever the definition says (compared ignoring case,
// as part of the data type's name or base).
const char* const kSecretKinds[] = {"password", "cipherkey", "wepkey"};

// Only text is lowered, so lowerPart must already be in lower case or it cannot match.
bool ContainsNoCase(const CQDString& text, const char* lowerPart)
{
    return text.ToLower().Find(lowerPart) >= 0;
}

// Matches anywhere in the name: "AdminPassword" becomes "adminpassword" and is caught by
// "password".
bool IsSecretKindName(const CQDString& name)
{
    for (const char* kind : kSecretKinds)
    {
        if (ContainsNoCase(name, kind))
            return true;
    }
    return false;
}

bool IsEmpty(const char* text) { return text == nullptr || *text == '\0'; }
} // namespace

// Goes through three sources in turn: the item's logging flag, the name and base name of its data
// type, and the property found under its common name. The first one that says secret ends the
// search.
bool CQDCfgNIFInfo::IsSecretItem(CDUIIOData* pIOData)
{
    if (!pIOData->IsLogging())
        return true;
    if (CDUIDataType* pType = pIOData->GetDataType())
    {
        if (IsSecretKindName(pType->GetName()) || IsSecretKindName(pType->GetBaseName()))
            return true;
    }
    const CQDString& path = pIOData->GetCommonName();
    if (path.GetLength() == 0)
        return false;
    // Held until the return, so that the property found is also queried under the lock.
    CQDTargetLock lock(this);
    CQDProperty* pProperty = FindProperty(path.GetBuffer(), false);
    return pProperty != nullptr && pProperty->IsSecret();
}

void CQDCfgNIFInfo::WriteOperateLogRecord(const char* operation, const char* state, long result, bool bWithDevice,
                                          unsigned int logID, const CQDString& detail)
{
    CQDOperateLog& log = CQDOperateLog::GetInstance();
    CQDString mac;
    CQDString model;
    CQDString address;
    if (bWithDevice)
    {
        // The texts are those of the list columns without force, so a record that is not unicast
        // or is flagged as doubling logs the list's placeholder instead of its address.
        mac = GetValueString("MACAddress", false);
        model = GetValueString("ModelName", false);
        address = GetValueString("IPAddress", false);
    }
    log.Write(IsEmpty(operation) ? "" : operation, IsEmpty(state) ? "" : state, result, mac.GetBuffer(),
              model.GetBuffer(), address.GetBuffer(), logID, &detail);
}

// Gives one line per changed item as tab, path, old value, new value: path "A" going from 1 to 2
// gives "A,1,2" after the tab. The result is empty when no item qualifies.
CQDString CQDCfgNIFInfo::BuildChangedItemLines()
{
    CQDString lines;
    CDUIIODataCollection* pIODatas = m_DUIManager.GetIODatas();
    for (CDUIIODataIterator it = pIODatas->Begin(); !it.IsEnd(); it.Next())
    {
        CDUIIOData* pIOData = it.Get();
        if (pIOData == nullptr || pIOData->GetAccess() == DUI_ACCESS_READ_ONLY || !pIOData->IsSupported() ||
            pIOData->IsEmptyFlag() || !pIOData->IsModify())
            continue;
        CQDXmlElement* pElement = pIOData->GetElement();
        // The enableIgnore attribute lets a disabled item into the log; without it a disabled item
        // is passed over even if modified.
        const bool bEnableIgnore = pElement != nullptr && pElement->GetAttributeBool("enableIgnore", false);
        if (!pIOData->IsEnable() && !bEnableIgnore)
            continue;
        const CQDString& path = pIOData->GetCommonName();
        if (path.GetLength() == 0)
            continue;
        const QDCFG_GET_DETAIL_NIF_INFO* pSnapshot = FindGetDetailInfo(path.GetBuffer());
        // No snapshot entry means no old value to show, so the item gets no line.
        if (pSnapshot == nullptr)
            continue;
        const bool bSecret = IsSecretItem(pIOData);
        if (lines.GetLength() > 0)
            lines += "\n";
        lines += "\t";
        lines += path;
        lines += ",";
        // A write-only item hides just its old value; its new value is still written unless the
        // item is secret.
        if (bSecret || pIOData->GetAccess() == DUI_ACCESS_WRITE_ONLY)
            lines += kHidden;
        else
            lines += CQDOperateLog::EscapeValue(pSnapshot->strValue);
        lines += ",";
        if (bSecret)
            lines += kHidden;
        else
        {
            CQDVariant value;
            pIOData->GetValue(value);
            lines += CQDOperateLog::EscapeValue(ValueTextUTF8(value, nullptr));
        }
    }
    return lines;
}

CQDString CQDCfgNIFInfo::BuildCommandDetail(const char* command, const char* extra, bool bResetLines)
{
    CQDString detail;
    if (!IsEmpty(command))
    {
        detail += "\t";
        detail += command;
        detail += ",#NULL#,1";
    }
    // Only an item's start record asks for these lines, and only the exact, case-sensitive command
    // name gets them.
    if (bResetLines && !IsEmpty(command) && std::strcmp(command, kResetCommand) == 0)
    {
        CDUIIODataCollection* pIODatas = m_DUIManager.GetIODatas();
        for (const auto& entry : m_GetDetailNIFInfoMap)
        {
            // The snapshot gives the values, the dialog item their access and secrecy; an entry
            // whose item is gone or read-only is left out.
            CDUIIOData* pIOData = pIODatas->FindByCommonName(entry.first.GetBuffer());
            if (pIOData == nullptr || pIOData->GetAccess() == DUI_ACCESS_READ_ONLY)
                continue;
            const bool bShown = pIOData->GetAccess() == DUI_ACCESS_READ_WRITE && !pIOData->IsEmptyFlag() &&
                                !IsSecretItem(pIOData);
            detail += "\n\t";
            detail += entry.first;
            detail += ",";
            if (bShown)
                detail += CQDOperateLog::EscapeValue(entry.second.strValue);
            else
                detail += kHidden;
            detail += ",#NULL#";
        }
    }
    if (!IsEmpty(extra))
    {
        detail += "\t";
        detail += extra;
    }
    return detail;
}

void CQDCfgNIFInfo::OperateLogStart(const char* kind, unsigned int logID)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgNIFInfo::OperateLogStart(const char* kind, unsigned int logID)");
    QD_WRAP_BEGIN
        if (!CQDOperateLog::GetInstance().IsEnable())
            return;
        // Building the lines walks the whole item collection and may take the target lock, so it
        // comes after the enabled check.
        WriteOperateLogRecord(kind, kStartState, 0, true, logID, BuildChangedItemLines());
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgNIFInfo::OperateLogEnd(const char* kind, unsigned int logID, bool bFailed, const char* resultText,
                                  const char* detail)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgNIFInfo::OperateLogEnd(...)");
    QD_WRAP_BEGIN
        if (!CQDOperateLog::GetInstance().IsEnable())
            return;
        WriteOperateLogRecord(kind, resultText, bFailed ? 1 : 0, false, logID, CQDString(IsEmpty(detail) ? "" : detail));
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgNIFInfo::OperateLogItemStart(const char* item, const char* kind, unsigned int logID, int /*reserved*/)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgNIFInfo::OperateLogItemStart(...)");
    QD_WRAP_BEGIN
        if (!CQDOperateLog::GetInstance().IsEnable())
            return;
        WriteOperateLogRecord(kind, kStartState, 0, true, logID, BuildCommandDetail(item, nullptr, true));
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgNIFInfo::OperateLogItemEnd(const char* item, const char* kind, unsigned int logID, bool bFailed,
                                      const char* resultText, int /*reserved*/, const char* detail)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgNIFInfo::OperateLogItemEnd(...)");
    QD_WRAP_BEGIN
        if (!CQDOperateLog::GetInstance().IsEnable())
            return;
        WriteOperateLogRecord(kind, resultText, bFailed ? 1 : 0, false, logID, BuildCommandDetail(item, detail, false));
    QD_WRAP_END(kModule, kFile)
}
