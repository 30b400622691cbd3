// QDConfig - configuration
// QDConfigManagerScriptFunctions: the script functions that the device dialogs reach by name:
// properties of the device being set, the new password, the factory reset, the built-in command,
// the end of the settings dialog, the peculiar operation and the scan-folder reset, the
// certificate import.
#include <algorithm>
#include <vector>

#include "QDByteArray.h"
#include "QDCfgNIFInfo.h"
#include "QDCfgScriptArgs.h"
#include "QDConfigManager.h"
#include "QDException.h"
#include "QDProperty.h"
#include "QDScriptParams.h"
#include "QDTargetLock.h"
#include "QDTrace.h"

namespace
{
// Implements the functions that device dialog scripts call by name. They are static: each checks
// its argument count first, and those that need the manager or the record being set get them
// through ScriptConfigManager and RequireSettingRecord, which throw when there is none. Properties
// of the record are read and written under its target lock. Long-running actions such as the
// factory reset or the peculiar operation only store their parameters in the manager and post a
// request, so their outcome arrives later. The certificate import, in contrast, finishes within
// the call and returns its result to the script.
const char* const kModule = "QDConfig";
const char* const kFile = "QDConfigManager";
// The result of a property function that found no property.
constexpr int kNoProperty = -1;

void ReturnBool(CQDScriptParams& args, bool bValue)
{
    CQDVariant value;
    value.SetBool(bValue);
    args.SetReturnValue(value);
}

// Whether pNode is pAncestor or lies below it.
bool IsSelfOrBelow(const CQDProperty* pNode, const CQDProperty* pAncestor)
{
    // Walks up the parents, starting with the node itself, so a node counts as below itself; a
    // null node gives false.
    for (const CQDProperty* p = pNode; p != nullptr; p = p->GetParent())
    {
        if (p == pAncestor)
            return true;
    }
    return false;
}

// The property of the record at the path (created with bCreate), under the record's lock, given
// to the body; nothing happens when it can be neither found nor created.
template <class TBody>
void WithProperty(CQDCfgNIFInfo* pRecord, const CQDString& strPath, bool bCreate, TBody body)
{
    // The lock is held until the body has returned. The body should therefore be short and copy
    // out what it needs, and must not keep the property pointer.
    CQDTargetLock lock(pRecord);
    if (CQDProperty* pProperty = pRecord->FindProperty(strPath.GetBuffer(), bCreate))
        body(pProperty);
}
} // namespace

// The cast yields null both for a null provider and for one that is not a config manager, so both
// end in the same exception. nLine is the caller's line, which makes the exception point to the
// script function instead of this helper.
CQDConfigManager* CQDConfigManager::ScriptConfigManager(IQDScriptExtendIF* pProvider, int nLine)
{
    CQDConfigManager* pManager = dynamic_cast<CQDConfigManager*>(pProvider);
    if (pManager == nullptr)
        throw new EQDNullObjectException(kModule, kFile, nLine);
    return pManager;
}

// For functions that make no sense without an open device setting: callers get a record that is
// not null, or the exception ends the script function before anything is changed.
CQDCfgNIFInfo* CQDConfigManager::RequireSettingRecord(int nLine)
{
    CQDCfgNIFInfo* pRecord = m_pSettingNIFInfo;
    if (pRecord == nullptr)
        throw new EQDNullObjectException(kModule, kFile, nLine);
    return pRecord;
}

void CQDConfigManager::ExtendFactReset(IQDScriptExtendIF* pProvider, const CQDString& /*strObject*/,
                                       CQDScriptParams& args, void* /*pUser*/)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::ExtendFactReset(...)");
    QD_WRAP_BEGIN
        QDCfgCheckArgCount(args, 0, 1, kFile, __LINE__);
        // Without an argument the command is 1; a script calling with 2 posts command 2.
        const int command = args.GetCount() == 1 ? args.GetAt(0)->ToInt(0) : 1;
        ScriptConfigManager(pProvider, __LINE__)->PostStartExtendFactReset(command);
    QD_WRAP_END(kModule, kFile)
}

void CQDConfigManager::ExtendSetNewPassword(IQDScriptExtendIF* pProvider, const CQDString& /*strObject*/,
                                            CQDScriptParams& args, void* /*pUser*/)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::ExtendSetNewPassword(...)");
    QD_WRAP_BEGIN
        QDCfgCheckArgCount(args, 1, 1, kFile, __LINE__);
        CQDConfigManager* pManager = ScriptConfigManager(pProvider, __LINE__);
        pManager->m_strNewPassword = QDCfgTextArg(args, 0);
        // The separate flag records that a password was given, so an empty new password can be
        // told from none at all. Nothing is sent to the device here.
        pManager->m_bNewPassword = true;
    QD_WRAP_END(kModule, kFile)
}

void CQDConfigManager::ExtendEndDeviceSetting(IQDScriptExtendIF* pProvider, const CQDString& /*strObject*/,
                                              CQDScriptParams& args, void* /*pUser*/)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::ExtendEndDeviceSetting(...)");
    QD_WRAP_BEGIN
        QDCfgCheckArgCount(args, 0, 0, kFile, __LINE__);
        CQDConfigManager* pManager = ScriptConfigManager(pProvider, __LINE__);
        // The dialog is ended with result 1 before the manager does its own closing work.
        pManager->m_DeviceSettingLogics.EndDialog(1);
        pManager->OnEndDeviceSetting(false);
    QD_WRAP_END(kModule, kFile)
}

// Takes four arguments: command, command parameter, flag and callback name. They are kept in the
// manager until ChoiceExecCommand and EndBuiltinCommand use them, so a second call before the
// result arrives replaces the first call's values.
void CQDConfigManager::ExtendExecBuiltinCommand(IQDScriptExtendIF* pProvider, const CQDString& /*strObject*/,
                                                CQDScriptParams& args, void* pUser)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::ExtendExecBuiltinCommand(...)");
    QD_WRAP_BEGIN
        QDCfgCheckArgCount(args, 4, 4, kFile, __LINE__);
        CQDConfigManager* pManager = ScriptConfigManager(pProvider, __LINE__);
        pManager->m_strBuiltinCommand = QDCfgTextArg(args, 0);
        pManager->m_strBuiltinCommandParam = QDCfgTextArg(args, 1);
        pManager->m_bBuiltinCommandFlag = args.GetAt(2)->ToBool(false);
        QDCFG_SCRIPT_COMPLETION& callback = pManager->m_BuiltinCommandCallback;
        // Starting from an empty completion keeps fields that are not set below, such as the error
        // callback name, from surviving from an earlier command.
        callback = QDCFG_SCRIPT_COMPLETION();
        callback.pPane = QDCfgCallingPane(args);
        callback.strCallbackName = QDCfgTextArg(args, 3);
        // The last check before the post: if it raises, no request goes out. The record comes from
        // pUser here, not from m_pSettingNIFInfo as in the other functions.
        QDCfgRequireRecord(pUser, kFile, __LINE__);
        pManager->PostStartExtendExecBuiltinCommand();
    QD_WRAP_END(kModule, kFile)
}

int CQDConfigManager::ReplacePropertyInfo(CQDCfgNIFInfo* pRecord, const CQDString& strSource,
                                          const CQDString& strDestination, int nOrder)
{
    bool bFailed = false;
    int written = 0;
    {
        // The lock covers finding, sorting and copying. The block ends before the diagnostic dump,
        // which therefore runs without this lock.
        CQDTargetLock lock(pRecord);
        CQDProperty* pSource = pRecord->FindProperty(strSource.GetBuffer(), false);
        // A missing source leaves the list empty, so the steps below do nothing and the method
        // ends in the dump. A source that exists without children is no failure and gives 0.
        if (pSource == nullptr)
            bFailed = true;
        std::vector<CQDProperty*> children;
        if (pSource != nullptr)
        {
            // The children are collected before anything is written, because creating destination
            // entries may change the same tree while it is being iterated.
            for (CQDPropertyIterator it = pSource->GetChildIterator(); !it.IsEnd(); it.Next())
                children.push_back(it.Get());
        }
        if (nOrder == 1 || nOrder == 2)
        {
            // An exchange sort: equal keys keep their order.
            const size_t count = children.size();
            for (size_t i = 0; i < count; ++i)
            {
                for (size_t j = i + 1; j < count; ++j)
                {
                    // The names are compared as numbers, so 9 comes before 10, which a text
                    // comparison would reverse.
                    const int keyI = children[i]->GetName().ToInt(0);
                    const int keyJ = children[j]->GetName().ToInt(0);
                    if ((nOrder == 1 && keyI > keyJ) || (nOrder == 2 && keyI < keyJ))
                        std::swap(children[i], children[j]);
                }
            }
        }
        // Rows copied before a failure stay in the destination; the caller then gets -1 instead of
        // their count.
        for (size_t n = 0; n < children.size() && !bFailed; ++n)
        {
            CQDProperty* pChild = children[n];
            CQDString number;
            // The row number is the position after sorting, not the source name: n = 0 gives
            // destination.1.
            number.SetLong(static_cast<int32_t>(n + 1));
            CQDString entryPath = strDestination;
            entryPath += ".";
            entryPath += number;
            CQDProperty* pEntry = pRecord->FindProperty(entryPath.GetBuffer(), true);
            // An entry inside the row it is copied from, or the other way round, would copy a
            // subtree over itself.
            if (pEntry == nullptr || IsSelfOrBelow(pEntry, pChild) || IsSelfOrBelow(pChild, pEntry))
            {
                bFailed = true;
                break;
            }
            CQDString indexPath = entryPath;
            indexPath += ".Index";
            CQDProperty* pIndex = pRecord->FindProperty(indexPath.GetBuffer(), true);
            if (pIndex == nullptr)
            {
                bFailed = true;
                break;
            }
            // After renumbering this is the only link from a row back to its source child, so a
            // script can still tell which entry it is working on.
            pIndex->SetULong(pChild->GetName().ToULong(0));
            // The index is written by this method and not by the user, so its modify state is
            // reset straight after the value is set.
            pIndex->ResetModifyTree();
            // A child without children needs no copy and still counts as a row. A failed copy
            // returns at once and, unlike the other failures, writes no dump.
            if (pChild->GetChildCount() != 0 && !pRecord->CopyPropertyChildren(pChild, pEntry))
                return kNoProperty;
            ++written;
        }
    }
    if (!bFailed)
        return written;
    // The diagnostic dump of the device being set, secret values left out.
    CQDString text("CQDConfigManager::execExtendReplacePropertyInfo() : Property NULL Error");
    text += GetDebugText();
    // The text goes in as an argument, not as the format, because property values in it may
    // contain percent signs.
    TraceLog(kModule, kFile, __LINE__, 0, "%s", text.GetBuffer());
    return kNoProperty;
}

void CQDConfigManager::ExtendReplacePropertyInfo(IQDScriptExtendIF* pProvider, const CQDString& /*strObject*/,
                                                 CQDScriptParams& args, void* /*pUser*/)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::ExtendReplacePropertyInfo(...)");
    QD_WRAP_BEGIN
        QDCfgCheckArgCount(args, 2, 3, kFile, __LINE__);
        CQDConfigManager* pManager = ScriptConfigManager(pProvider, __LINE__);
        CQDCfgNIFInfo* pRecord = pManager->RequireSettingRecord(__LINE__);
        // The third argument is optional; 0 keeps the order of the source's children.
        const int order = args.GetCount() == 3 ? args.GetAt(2)->ToInt(0) : 0;
        CQDVariant value;
        value.SetInt(pManager->ReplacePropertyInfo(pRecord, QDCfgTextArg(args, 0), QDCfgTextArg(args, 1), order));
        args.SetReturnValue(value);
    QD_WRAP_END(kModule, kFile)
}

void CQDConfigManager::ExtendGetDeviceProperty(IQDScriptExtendIF* pProvider, const CQDString& /*strObject*/,
                                               CQDScriptParams& args, void* /*pUser*/)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::ExtendGetDeviceProperty(...)");
    QD_WRAP_BEGIN
        QDCfgCheckArgCount(args, 1, 1, kFile, __LINE__);
        CQDCfgNIFInfo* pRecord = ScriptConfigManager(pProvider, __LINE__)->RequireSettingRecord(__LINE__);
        CQDVariant value;
        bool bFound = false;
        // The value is copied out under the lock, so the conversion below no longer touches the
        // property.
        WithProperty(pRecord, QDCfgTextArg(args, 0), false, [&](CQDProperty* pProperty) {
            pProperty->GetValue(value);
            bFound = true;
        });
        // A property that is missing and one with an empty value look the same to the script: both
        // give -1.
        if (!bFound || value.GetSize() == 0)
            value.SetInt(kNoProperty);
        CQDVariant result;
        // The result is binary on both paths, the -1 included, so the script has one kind of value
        // to handle.
        result.SetBinary(value.ToBinary(nullptr, 0));
        args.SetReturnValue(result);
    QD_WRAP_END(kModule, kFile)
}

void CQDConfigManager::ExtendResetScanFolder(IQDScriptExtendIF* pProvider, const CQDString& /*strObject*/,
                                             CQDScriptParams& args, void* /*pUser*/)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::ExtendResetScanFolder(...)");
    QD_WRAP_BEGIN
        QDCfgCheckArgCount(args, 0, 0, kFile, __LINE__);
        CQDConfigManager* pManager = ScriptConfigManager(pProvider, __LINE__);
        // The dialog's data transfer is stopped and its data put out before the request is posted,
        // so the reset does not start in the middle of it.
        pManager->m_DeviceSettingLogics.StopAndOutputIOData();
        pManager->PostExtendResetScanFolder();
    QD_WRAP_END(kModule, kFile)
}

void CQDConfigManager::ExtendSetOperatingIndex(IQDScriptExtendIF* pProvider, const CQDString& /*strObject*/,
                                               CQDScriptParams& args, void* /*pUser*/)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::ExtendSetOperatingIndex(...)");
    QD_WRAP_BEGIN
        QDCfgCheckArgCount(args, 2, 2, kFile, __LINE__);
        CQDCfgNIFInfo* pRecord = ScriptConfigManager(pProvider, __LINE__)->RequireSettingRecord(__LINE__);
        const int index = args.GetAt(1)->ToInt(0);
        // The property is created when the path does not exist yet, so a script can set an index
        // that the device never reported.
        WithProperty(pRecord, QDCfgTextArg(args, 0), true, [&](CQDProperty* pProperty) { pProperty->SetInt(index); });
    QD_WRAP_END(kModule, kFile)
}

// With one argument only the operation's name is given. With three, the second is a property path
// and the third the value written there before the operation starts. With two, the path is not
// used, since there is no value for it.
void CQDConfigManager::ExtendExecPeculiarOperation(IQDScriptExtendIF* pProvider, const CQDString& /*strObject*/,
                                                   CQDScriptParams& args, void* /*pUser*/)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::ExtendExecPeculiarOperation(...)");
    QD_WRAP_BEGIN
        QDCfgCheckArgCount(args, 1, 3, kFile, __LINE__);
        CQDConfigManager* pManager = ScriptConfigManager(pProvider, __LINE__);
        // The property of the third form lives in the device being set: nothing changes without it.
        CQDCfgNIFInfo* pRecord = args.GetCount() == 3 ? pManager->RequireSettingRecord(__LINE__) : nullptr;
        pManager->m_DeviceSettingLogics.StopAndOutputIOData();
        // A script's operation that the commit stopped reports nothing any more: the result that
        // comes next is the peculiar operation's.
        if (CQDCfgNIFInfo* pSetting = pManager->m_pSettingNIFInfo)
        {
            // The completion is taken only to be discarded. OnExecOperation looks for a waiting
            // script first, so an entry left behind would catch the peculiar operation's result,
            // and EndPeculiarOperation would not run.
            QDCFG_SCRIPT_COMPLETION stopped;
            pManager->m_ScriptCompletions.Take(pSetting, QDCFG_SCRIPT_EXEC_OPERATION, nullptr, stopped);
        }
        pManager->m_strPeculiarOperation = QDCfgTextArg(args, 0);
        if (pRecord != nullptr)
        {
            const int32_t value = args.GetAt(2)->ToLong(0);
            // Written after the dialog's data has been put out and before the post, so the value
            // is in place when the operation starts.
            WithProperty(pRecord, QDCfgTextArg(args, 1), true, [&](CQDProperty* pProperty) { pProperty->SetLong(value); });
        }
        pManager->PostExtendExecPeculiarOperation();
    QD_WRAP_END(kModule, kFile)
}

// Returns the import's code to the script: 0 for imported, 1 to 5 for an error class of the
// device, 99 for any other failure.
void CQDConfigManager::ExtendTftpImportCertificate(IQDScriptExtendIF* pProvider, const CQDString& /*strObject*/,
                                                   CQDScriptParams& args, void* /*pUser*/)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::ExtendTftpImportCertificate(...)");
    QD_WRAP_BEGIN
        QDCfgCheckArgCount(args, 3, 3, kFile, __LINE__);
        CQDCfgNIFInfo* pRecord = ScriptConfigManager(pProvider, __LINE__)->RequireSettingRecord(__LINE__);
        const CQDString path = QDCfgTextArg(args, 0);
        const int kind = args.GetAt(1)->ToInt(0);
        const CQDString password = QDCfgTextArg(args, 2);
        CQDString device;
        // Only this read is under the lock. If the record has no Device property, the name stays
        // empty and the import is still attempted.
        WithProperty(pRecord, "Device", false, [&](CQDProperty* pProperty) { device = pProperty->ToString(""); });
        CQDVariant value;
        // The transfer runs after the lock is released: with a timeout of 15 s per block it could
        // otherwise block other users of the record for a long time. The script waits until it is
        // finished.
        value.SetInt(ImportCertificate(path, kind, password, device));
        args.SetReturnValue(value);
    QD_WRAP_END(kModule, kFile)
}

void CQDConfigManager::ExtendIsSNMPv1v2Enable_RW(IQDScriptExtendIF* pProvider, const CQDString& /*strObject*/,
                                                 CQDScriptParams& args, void* /*pUser*/)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::ExtendIsSNMPv1v2Enable_RW(...)");
    QD_WRAP_BEGIN
        QDCfgCheckArgCount(args, 0, 0, kFile, __LINE__);
        CQDCfgNIFInfo* pRecord = ScriptConfigManager(pProvider, __LINE__)->RequireSettingRecord(__LINE__);
        // False unless SNMPFlag exists and is set. With the flag set, a missing EnableSNMPv1v2
        // counts as enabled, while an existing one must be exactly 1: a value of 0 or 2 gives
        // false.
        bool bEnabled = false;
        {
            // Both properties are read under one lock, so the answer comes from a single state of
            // the record.
            CQDTargetLock lock(pRecord);
            CQDProperty* pFlag = pRecord->FindProperty("SNMPFlag", false);
            // A flag of another kind than bool raises EQDInvalidCallException.
            if (pFlag != nullptr && pFlag->GetBool())
            {
                CQDProperty* pEnable = pRecord->FindProperty("QDPC.00_0019.EnableSNMPv1v2", false);
                bEnabled = pEnable == nullptr || pEnable->ToInt(0) == 1;
            }
        }
        ReturnBool(args, bEnabled);
    QD_WRAP_END(kModule, kFile)
}

void CQDConfigManager::ExtendGetLinkModeFlag(IQDScriptExtendIF* /*pProvider*/, const CQDString& /*strObject*/,
                                             CQDScriptParams& args, void* /*pUser*/)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::ExtendGetLinkModeFlag(...)");
    QD_WRAP_BEGIN
        QDCfgCheckArgCount(args, 0, 0, kFile, __LINE__);
        // The answer is fixed and needs neither manager nor record, but a call with arguments is
        // still checked like the others.
        ReturnBool(args, false);
    QD_WRAP_END(kModule, kFile)
}

void CQDConfigManager::ExtendAddProperty(IQDScriptExtendIF* pProvider, const CQDString& /*strObject*/,
                                         CQDScriptParams& args, void* /*pUser*/)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDConfigManager::ExtendAddProperty(...)");
    QD_WRAP_BEGIN
        QDCfgCheckArgCount(args, 2, 2, kFile, __LINE__);
        CQDCfgNIFInfo* pRecord = ScriptConfigManager(pProvider, __LINE__)->RequireSettingRecord(__LINE__);
        const bool bValue = args.GetAt(1)->ToBool(false);
        // An existing property at the path is overwritten, not duplicated; a missing one is
        // created. The value is stored as a bool, the kind that GetBool requires for a flag such
        // as SNMPFlag.
        WithProperty(pRecord, QDCfgTextArg(args, 0), true, [&](CQDProperty* pProperty) { pProperty->SetBool(bValue); });
    QD_WRAP_END(kModule, kFile)
}
