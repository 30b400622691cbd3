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
#include "QDCfgScriptArgs.h"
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

// Empties the names of the wireless networks of an earlier scan, up to the first index the record
// does not have.
void ClearScannedSSIDs(CQDCfgNIFInfo* pRecord)
{
    // Held over the whole loop, so that no other holder of the record's lock meets a half-emptied
    // list.
    CQDTargetLock lock(pRecord);
    // Stops at the first gap: with three networks on record, indexes 1 to 3 are emptied and 4 ends
    // the loop. At most 50 are visited.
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

// Finds the manager behind the script interface. The cast gives null for a null provider and for
// one of another class, and both throw. line is the caller's __LINE__, so the exception points to
// the place that needed the manager.
CQDCfgManagerBase* CQDCfgManagerBase::ScriptManager(IQDScriptExtendIF* pProvider, int line)
{
    CQDCfgManagerBase* pManager = dynamic_cast<CQDCfgManagerBase*>(pProvider);
    if (pManager == nullptr)
        throw new EQDNullObjectException(kModule, kFile, line);
    return pManager;
}

// Common body of ExtendRefreshData and ExtendExecCommand. Argument 0 is the data set, 1 the
// callback and 2 the error callback, the last two optional. Exceptions pass through to those
// callers, which do the wrapping.
void CQDCfgManagerBase::StartDataSetCommand(IQDScriptExtendIF* pProvider, CQDScriptParams& args, void* pUser,
                                            int kind)
{
    QDCfgCheckArgCount(args, 1, 3, kFile, __LINE__);
    CQDCfgManagerBase* pManager = ScriptManager(pProvider, __LINE__);
    // A reference into the manager: each of the two kinds has one slot, which holds its latest
    // call. The entry made in m_ScriptCompletions below goes by record, kind and data set instead.
    QDCFG_SCRIPT_COMPLETION& latest =
        kind == QDCFG_SCRIPT_REFRESH_DATA ? pManager->m_RefreshDataCompletion : pManager->m_ExecCommandCompletion;
    // Reset first, so a call with fewer arguments does not inherit callback names from the one
    // before.
    latest = QDCFG_SCRIPT_COMPLETION();
    latest.pPane = QDCfgCallingPane(args);
    if (args.GetCount() >= 2)
        latest.strCallbackName = QDCfgTextArg(args, 1);
    if (args.GetCount() >= 3)
        latest.strErrorCallbackName = QDCfgTextArg(args, 2);
    // One name is enough. A call with only the data set, or with empty names, stores no completion
    // and hands the record a null callback.
    const bool bReport = latest.strCallbackName.GetLength() > 0 || latest.strErrorCallbackName.GetLength() > 0;
    CQDCfgNIFInfo* pRecord = QDCfgRequireRecord(pUser, kFile, __LINE__);
    const CQDString dataSet = QDCfgTextArg(args, 0);
    // Stored before the command starts, so that a completion that comes at once already finds its
    // entry.
    if (bReport)
        pManager->m_ScriptCompletions.Put(pRecord, kind, dataSet.GetBuffer(), latest);
    IQDCMCallbackIF* pCallback = bReport ? pManager : nullptr;
    if (kind == QDCFG_SCRIPT_REFRESH_DATA)
    {
        // Find matches the mark anywhere in the data set name. The clearing comes before the
        // refresh is started, so it cannot wipe what the refresh brings in.
        if (dataSet.Find(kSSIDRefreshMark) >= 0)
            ClearScannedSSIDs(pRecord);
        pRecord->RefreshData(dataSet.GetBuffer(), pCallback);
    }
    else
        pRecord->ExecCommand(dataSet.GetBuffer(), pCallback);
}

// Only the kind differs from ExtendExecCommand; it selects the completion slot, the clearing of
// scanned names and the record's method.
void CQDCfgManagerBase::ExtendRefreshData(IQDScriptExtendIF* pProvider, const CQDString& /*strObject*/,
                                          CQDScriptParams& args, void* pUser)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::ExtendRefreshData(...)");
    QD_WRAP_BEGIN
        StartDataSetCommand(pProvider, args, pUser, QDCFG_SCRIPT_REFRESH_DATA);
    QD_WRAP_END(kModule, kFile)
}

// Does not clear scanned names, even if the data set contains the mark, because that step belongs
// to the refresh kind.
void CQDCfgManagerBase::ExtendExecCommand(IQDScriptExtendIF* pProvider, const CQDString& /*strObject*/,
                                          CQDScriptParams& args, void* pUser)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::ExtendExecCommand(...)");
    QD_WRAP_BEGIN
        StartDataSetCommand(pProvider, args, pUser, QDCFG_SCRIPT_EXEC_COMMAND);
    QD_WRAP_END(kModule, kFile)
}

// Takes exactly an operation and a callback name, with no error callback. Unlike
// StartDataSetCommand it stores the completion and passes the manager as callback even when the
// name is empty.
void CQDCfgManagerBase::ExtendExecOperation(IQDScriptExtendIF* pProvider, const CQDString& /*strObject*/,
                                            CQDScriptParams& args, void* pUser)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::ExtendExecOperation(...)");
    QD_WRAP_BEGIN
        QDCfgCheckArgCount(args, 2, 2, kFile, __LINE__);
        CQDCfgManagerBase* pManager = ScriptManager(pProvider, __LINE__);
        QDCFG_SCRIPT_COMPLETION& latest = pManager->m_ExecOperationCompletion;
        latest = QDCFG_SCRIPT_COMPLETION();
        latest.pPane = QDCfgCallingPane(args);
        latest.strCallbackName = QDCfgTextArg(args, 1);
        CQDCfgNIFInfo* pRecord = QDCfgRequireRecord(pUser, kFile, __LINE__);
        const CQDString operation = QDCfgTextArg(args, 0);
        // Filed by record, kind and operation, and stored before ExecOperation for the same reason
        // as in StartDataSetCommand.
        pManager->m_ScriptCompletions.Put(pRecord, QDCFG_SCRIPT_EXEC_OPERATION, operation.GetBuffer(), latest);
        pRecord->ExecOperation(operation.GetBuffer(), pManager, false, 0);
    QD_WRAP_END(kModule, kFile)
}

// Needs no record, so pUser is ignored; the caption goes back as the script's return value.
void CQDCfgManagerBase::ExtendGetAppName(IQDScriptExtendIF* pProvider, const CQDString& /*strObject*/,
                                         CQDScriptParams& args, void* /*pUser*/)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::ExtendGetAppName(...)");
    QD_WRAP_BEGIN
        QDCfgCheckArgCount(args, 0, 0, kFile, __LINE__);
        QDCfgReturnText(args, ScriptManager(pProvider, __LINE__)->GetAppCaption());
    QD_WRAP_END(kModule, kFile)
}

// Gives the "default" attribute of the option's declaration, not its current value. Missing
// options and a key without an element both give an empty text.
void CQDCfgManagerBase::ExtendGetConfigValue(IQDScriptExtendIF* pProvider, const CQDString& /*strObject*/,
                                             CQDScriptParams& args, void* /*pUser*/)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::ExtendGetConfigValue(...)");
    QD_WRAP_BEGIN
        QDCfgCheckArgCount(args, 1, 1, kFile, __LINE__);
        CQDConfigOptions* pOptions = ScriptManager(pProvider, __LINE__)->GetOptions();
        CQDXmlElement* pElement =
            pOptions != nullptr ? pOptions->GetDefaultElement(QDCfgTextArg(args, 0).GetBuffer(), false) : nullptr;
        QDCfgReturnText(args, pElement != nullptr ? pElement->GetAttribute("default") : CQDString());
    QD_WRAP_END(kModule, kFile)
}

// Needs neither provider nor record, but a call with arguments still fails the count check.
void CQDCfgManagerBase::ExtendIsProxyEnable(IQDScriptExtendIF* /*pProvider*/, const CQDString& /*strObject*/,
                                            CQDScriptParams& args, void* /*pUser*/)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::ExtendIsProxyEnable(...)");
    QD_WRAP_BEGIN
        QDCfgCheckArgCount(args, 0, 0, kFile, __LINE__);
        // This platform has no proxy switch of its own.
        CQDVariant value;
        value.SetBool(false);
        args.SetReturnValue(value);
    QD_WRAP_END(kModule, kFile)
}

// Empty text, in line with the false from ExtendIsProxyEnable.
void CQDCfgManagerBase::ExtendGetProxyAddress(IQDScriptExtendIF* /*pProvider*/, const CQDString& /*strObject*/,
                                              CQDScriptParams& args, void* /*pUser*/)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::ExtendGetProxyAddress(...)");
    QD_WRAP_BEGIN
        QDCfgCheckArgCount(args, 0, 0, kFile, __LINE__);
        QDCfgReturnText(args, CQDString());
    QD_WRAP_END(kModule, kFile)
}

// The port is returned as text as well, so a script gets an empty string and not 0.
void CQDCfgManagerBase::ExtendGetProxyPort(IQDScriptExtendIF* /*pProvider*/, const CQDString& /*strObject*/,
                                           CQDScriptParams& args, void* /*pUser*/)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::ExtendGetProxyPort(...)");
    QD_WRAP_BEGIN
        QDCfgCheckArgCount(args, 0, 0, kFile, __LINE__);
        QDCfgReturnText(args, CQDString());
    QD_WRAP_END(kModule, kFile)
}

// Arguments 0 and 1 are the texts that select the entry and 2 is its index, with -1 as the
// fallback of the conversion. A record without version information gives an empty text.
void CQDCfgManagerBase::ExtendGetVerInfoValue(IQDScriptExtendIF* /*pProvider*/, const CQDString& /*strObject*/,
                                              CQDScriptParams& args, void* pUser)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::ExtendGetVerInfoValue(...)");
    QD_WRAP_BEGIN
        QDCfgCheckArgCount(args, 3, 3, kFile, __LINE__);
        CQDCfgNIFInfo* pRecord = QDCfgRequireRecord(pUser, kFile, __LINE__);
        CQDCMVersionInfoCategory* pVersion = pRecord->GetVersionInfo();
        const int index = args.GetAt(2)->ToInt(-1);
        QDCfgReturnText(args, pVersion != nullptr ? pVersion->GetEntryValue(QDCfgTextArg(args, 0).GetBuffer(),
                                                                      QDCfgTextArg(args, 1).GetBuffer(), index)
                                             : CQDString());
    QD_WRAP_END(kModule, kFile)
}

// Returns a number, not text. A record without version information counts as 0 entries, so a
// script that loops up to the count asks for none.
void CQDCfgManagerBase::ExtendGetVerInfoCount(IQDScriptExtendIF* /*pProvider*/, const CQDString& /*strObject*/,
                                              CQDScriptParams& args, void* pUser)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::ExtendGetVerInfoCount(...)");
    QD_WRAP_BEGIN
        QDCfgCheckArgCount(args, 1, 1, kFile, __LINE__);
        CQDCfgNIFInfo* pRecord = QDCfgRequireRecord(pUser, kFile, __LINE__);
        CQDCMVersionInfoCategory* pVersion = pRecord->GetVersionInfo();
        CQDVariant value;
        value.SetLong(pVersion != nullptr ? pVersion->GetEntryCount(QDCfgTextArg(args, 0).GetBuffer()) : 0);
        args.SetReturnValue(value);
    QD_WRAP_END(kModule, kFile)
}

// Looks the item up in the record's own dialog manager and calls its WriteToDevice. A name that is
// not found does nothing and raises no exception.
void CQDCfgManagerBase::ExtendOutputData(IQDScriptExtendIF* /*pProvider*/, const CQDString& /*strObject*/,
                                         CQDScriptParams& args, void* pUser)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgManagerBase::ExtendOutputData(...)");
    QD_WRAP_BEGIN
        QDCfgCheckArgCount(args, 1, 1, kFile, __LINE__);
        CQDCfgNIFInfo* pRecord = QDCfgRequireRecord(pUser, kFile, __LINE__);
        CDUIIOData* pIOData = pRecord->GetDUIManager()->GetIODatas()->Find(QDCfgTextArg(args, 0).GetBuffer());
        if (pIOData != nullptr)
            pIOData->WriteToDevice();
    QD_WRAP_END(kModule, kFile)
}
