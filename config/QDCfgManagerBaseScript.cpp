// QDConfig - configuration
// QDCfgManagerBaseScript: the eleven functions of CQDCfgManagerBase that the dialog scripts reach
// by name: the application name, the defaults, proxy settings, the record's version information,
// and the record's commands that report back to a script of the calling pane.
#include "DUIIODataCollection.h"
#include "DUIManager.h"
#include "DUIScriptExtend.h"
#include "QDCMVersionInfoCategory.h"
#include "QDCfgManagerBase.h"
#include "QDCfgNIFInfo.h"
#include "QDConfigOptions.h"
#include "QDProperty.h"
#include "QDScriptException.h"
#include "QDScriptParams.h"
#include "QDTargetLock.h"
#include "QDTrace.h"
#include "QDXmlElement.h"

namespace
{
const char* const kModule = "QDConfig";
const char* const kFile = "QDCfgManagerBaseScript";
// The wireless networks of an earlier scan: "MIB.kvsWlanESSList.<n>.ESSID", n from 1.
const char* const kSSIDRefreshMark = "RefreshSSID";
constexpr int kMaxESSIDIndex = 50;

// The argument count of a call lies in min..max, else the script stops with 3001.
void CheckCount(const CQDScriptParams& args, int min, int max, int line)
{
    const int count = args.GetCount();
    if (count < min || count > max)
        throw new EQDScriptException(kModule, kFile, line, QD_SCRIPT_PARAMS_COUNT_ERROR, "", 0);
}

// The record that the calling dialog manager handed over; a call without one raises
// EQDNullObjectException.
CQDCfgNIFInfo* RequireRecord(void* pUser, int line)
{
    if (pUser == nullptr)
        throw new EQDNullObjectException(kModule, kFile, line);
    return static_cast<CQDCfgNIFInfo*>(pUser);
}

CQDString TextArg(const CQDScriptParams& args, int index) { return args.GetAt(index)->ToString(""); }

// The pane for which the calling script runs, found by the call's context; null without one.
CDUIPane* CallingPane(const CQDScriptParams& args)
{
    if (args.GetContext() == 0)
        return nullptr;
    CDUIScriptExtend* pForm = CDUIScriptExtend::FromContext(args.GetContext());
    return pForm != nullptr ? pForm->GetPane() : nullptr;
}

void ReturnText(CQDScriptParams& args, const CQDString& text)
{
    CQDVariant value;
    value.SetString(text);
    args.SetReturnValue(value);
}

// Empties the names of the wireless networks of an earlier scan, up to the first index the record
// does not have.
void ClearScannedSSIDs(CQDCfgNIFInfo* pRecord)
{
    CQDTargetLock lock(pRecord);
    for (int index = 1; index <= kMaxESSIDIndex; ++index)
    {
        CQDString path("MIB.kvsWlanESSList.");
        CQDString number;
        number.SetLong(index);
        path += number;
        path += ".ESSID";
        CQDProperty* pProperty = pRecord->FindProperty(path.GetBuffer(), false);
        if (pProperty == nullptr)
            break;
        pProperty->SetString("", QD_CHARSET_UTF8);
    }
}
} // namespace

CQDCfgManagerBase* CQDCfgManagerBase::ScriptManager(IQDScriptExtendIF* pProvider, int line)
{
    CQDCfgManagerBase* pManager = dynamic_cast<CQDCfgManagerBase*>(pProvider);
    if (pManager == nullptr)
        throw new EQDNullObjectException(kModule, kFile, line);
    return pManager;
}

void CQDCfgManagerBase::StartDataSetCommand(IQDScriptExtendIF* pProvider, CQDScriptParams& args, void* pUser,
                                            int kind)
{
    CheckCount(args, 1, 3, __LINE__);
    CQDCfgManagerBase* pManager = ScriptManager(pProvider, __LINE__);
    QDCFG_SCRIPT_COMPLETION& latest =
        kind == QDCFG_SCRIPT_REFRESH_DATA ? pManager->m_RefreshDataCompletion : pManager->m_ExecCommandCompletion;
    latest = QDCFG_SCRIPT_COMPLETION();
    latest.pPane = CallingPane(args);
    if (args.GetCount() >= 2)
        latest.strCallbackName = TextArg(args, 1);
    if (args.GetCount() >= 3)
        latest.strErrorCallbackName = TextArg(args, 2);
    const bool bReport = latest.strCallbackName.GetLength() > 0 || latest.strErrorCallbackName.GetLength() > 0;
    CQDCfgNIFInfo* pRecord = RequireRecord(pUser, __LINE__);
    const CQDString dataSet = TextArg(args, 0);
    if (bReport)
        pManager->m_ScriptCompletions.Put(pRecord, kind, dataSet.GetBuffer(), latest);
    IQDCMCallbackIF* pCallback = bReport ? pManager : nullptr;
    if (kind == QDCFG_SCRIPT_REFRESH_DATA)
    {
        if (dataSet.Find(kSSIDRefreshMark) >= 0)
            ClearScannedSSIDs(pRecord);
        pRecord->RefreshData(dataSet.GetBuffer(), pCallback);
    }
    else
        pRecord->ExecCommand(dataSet.GetBuffer(), pCallback);
}

void CQDCfgManagerBase::ExtendRefreshData(IQDScriptExtendIF* pProvider, const CQDString& /*strObject*/,
                                          CQDScriptParams& args, void* pUser)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::ExtendRefreshData(...)");
    QD_WRAP_BEGIN
        StartDataSetCommand(pProvider, args, pUser, QDCFG_SCRIPT_REFRESH_DATA);
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgManagerBase::ExtendExecCommand(IQDScriptExtendIF* pProvider, const CQDString& /*strObject*/,
                                          CQDScriptParams& args, void* pUser)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::ExtendExecCommand(...)");
    QD_WRAP_BEGIN
        StartDataSetCommand(pProvider, args, pUser, QDCFG_SCRIPT_EXEC_COMMAND);
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgManagerBase::ExtendExecOperation(IQDScriptExtendIF* pProvider, const CQDString& /*strObject*/,
                                            CQDScriptParams& args, void* pUser)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::ExtendExecOperation(...)");
    QD_WRAP_BEGIN
        CheckCount(args, 2, 2, __LINE__);
        CQDCfgManagerBase* pManager = ScriptManager(pProvider, __LINE__);
        QDCFG_SCRIPT_COMPLETION& latest = pManager->m_ExecOperationCompletion;
        latest = QDCFG_SCRIPT_COMPLETION();
        latest.pPane = CallingPane(args);
        latest.strCallbackName = TextArg(args, 1);
        CQDCfgNIFInfo* pRecord = RequireRecord(pUser, __LINE__);
        const CQDString operation = TextArg(args, 0);
        pManager->m_ScriptCompletions.Put(pRecord, QDCFG_SCRIPT_EXEC_OPERATION, operation.GetBuffer(), latest);
        pRecord->ExecOperation(operation.GetBuffer(), pManager, false, 0);
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgManagerBase::ExtendGetAppName(IQDScriptExtendIF* pProvider, const CQDString& /*strObject*/,
                                         CQDScriptParams& args, void* /*pUser*/)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::ExtendGetAppName(...)");
    QD_WRAP_BEGIN
        CheckCount(args, 0, 0, __LINE__);
        ReturnText(args, ScriptManager(pProvider, __LINE__)->GetAppCaption());
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgManagerBase::ExtendGetConfigValue(IQDScriptExtendIF* pProvider, const CQDString& /*strObject*/,
                                             CQDScriptParams& args, void* /*pUser*/)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::ExtendGetConfigValue(...)");
    QD_WRAP_BEGIN
        CheckCount(args, 1, 1, __LINE__);
        CQDConfigOptions* pOptions = ScriptManager(pProvider, __LINE__)->GetOptions();
        CQDXmlElement* pElement =
            pOptions != nullptr ? pOptions->GetDefaultElement(TextArg(args, 0).GetBuffer(), false) : nullptr;
        ReturnText(args, pElement != nullptr ? pElement->GetAttribute("default") : CQDString());
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgManagerBase::ExtendIsProxyEnable(IQDScriptExtendIF* /*pProvider*/, const CQDString& /*strObject*/,
                                            CQDScriptParams& args, void* /*pUser*/)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::ExtendIsProxyEnable(...)");
    QD_WRAP_BEGIN
        CheckCount(args, 0, 0, __LINE__);
        // This platform has no proxy switch of its own.
        CQDVariant value;
        value.SetBool(false);
        args.SetReturnValue(value);
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgManagerBase::ExtendGetProxyAddress(IQDScriptExtendIF* /*pProvider*/, const CQDString& /*strObject*/,
                                              CQDScriptParams& args, void* /*pUser*/)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::ExtendGetProxyAddress(...)");
    QD_WRAP_BEGIN
        CheckCount(args, 0, 0, __LINE__);
        ReturnText(args, CQDString());
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgManagerBase::ExtendGetProxyPort(IQDScriptExtendIF* /*pProvider*/, const CQDString& /*strObject*/,
                                           CQDScriptParams& args, void* /*pUser*/)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::ExtendGetProxyPort(...)");
    QD_WRAP_BEGIN
        CheckCount(args, 0, 0, __LINE__);
        ReturnText(args, CQDString());
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgManagerBase::ExtendGetVerInfoValue(IQDScriptExtendIF* /*pProvider*/, const CQDString& /*strObject*/,
                                              CQDScriptParams& args, void* pUser)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::ExtendGetVerInfoValue(...)");
    QD_WRAP_BEGIN
        CheckCount(args, 3, 3, __LINE__);
        CQDCfgNIFInfo* pRecord = RequireRecord(pUser, __LINE__);
        CQDCMVersionInfoCategory* pVersion = pRecord->GetVersionInfo();
        const int index = args.GetAt(2)->ToInt(-1);
        ReturnText(args, pVersion != nullptr ? pVersion->GetEntryValue(TextArg(args, 0).GetBuffer(),
                                                                      TextArg(args, 1).GetBuffer(), index)
                                             : CQDString());
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgManagerBase::ExtendGetVerInfoCount(IQDScriptExtendIF* /*pProvider*/, const CQDString& /*strObject*/,
                                              CQDScriptParams& args, void* pUser)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::ExtendGetVerInfoCount(...)");
    QD_WRAP_BEGIN
        CheckCount(args, 1, 1, __LINE__);
        CQDCfgNIFInfo* pRecord = RequireRecord(pUser, __LINE__);
        CQDCMVersionInfoCategory* pVersion = pRecord->GetVersionInfo();
        CQDVariant value;
        value.SetLong(pVersion != nullptr ? pVersion->GetEntryCount(TextArg(args, 0).GetBuffer()) : 0);
        args.SetReturnValue(value);
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgManagerBase::ExtendOutputData(IQDScriptExtendIF* /*pProvider*/, const CQDString& /*strObject*/,
                                         CQDScriptParams& args, void* pUser)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::ExtendOutputData(...)");
    QD_WRAP_BEGIN
        CheckCount(args, 1, 1, __LINE__);
        CQDCfgNIFInfo* pRecord = RequireRecord(pUser, __LINE__);
        CDUIIOData* pIOData = pRecord->GetDUIManager()->GetIODatas()->Find(TextArg(args, 0).GetBuffer());
        if (pIOData != nullptr)
            pIOData->WriteToDevice();
    QD_WRAP_END(kModule, kFile)
}
