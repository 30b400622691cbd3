// QDDevices - device records
// QDCMNIFInfoDetail: the detail commands: GetDetail reads the device's settings and generates
// the detail definition set, RefreshData reads one data set again (the address book also over
// the device's web server), SetDetail writes the dialog's values inside the device's exclusive
// lock and reports once, after the unlock.
#include <algorithm>
#include <memory>

#include "DUIXmlGenerator.h"
#include "QDCMNIFInfo.h"
#include "QDCMNIFInfoSupport.h"
#include "QDCMWrapper.h"
#include "QDException.h"
#include "QDProperty.h"
#include "QDTargetLock.h"
#include "QDThread.h"
#include "QDTrace.h"
#include "QDWebCfgClientIF.h"

using namespace QDNIFInfoSupport;

namespace
{
const char* const kIOData = "IOData_QDPC";
// The same list is sent to take the lock and to give it back; the "QDPC.LockMode" property set
// just before each request tells the two apart.
const char* const kExclusive = "Exclusive";
// The suffixes are appended to a list's name, and their order is part of the name: "GetDetail"
// becomes "GetDetail_v1Sec" and then "GetDetail_v1Sec_PasswordEnabled".
const char* const kV1Sec = "_v1Sec";
const char* const kPasswordEnabled = "_PasswordEnabled";
const char* const kGetContacts = "Exec_GetContacts";
const char* const kSetContacts = "Exec_SetContacts";
const char* const kExceptUserData = "_ExceptUserData";
// "QDPC.LockMode" of the unlock after a setting: plain, or ending an enciphered exchange.
constexpr unsigned char kUnlockPlain = 1;
constexpr unsigned char kUnlockEncrypted = 129;
// Packets announced besides the setting list: the lock and the unlock.
constexpr long kLockPackets = 2;
// Packets announced for each security list besides its own.
constexpr long kSecurityExtraPackets = 2;
// Time-out of a setting request whose priority item the dialog changed.
constexpr long kPrioriTimeoutMs = 60000;
// The device's web server: HTTPS on its own address.
constexpr int kWebCfgPort = 443;
constexpr int kWebCfgTimeoutMs = 60000;
// Pause after a progress mark that the exchange had not reached yet.
constexpr int kProgressPauseMs = 500;
} // namespace

// Works on a copy, so the caller's list name stays usable for the next request or count.
CQDString CQDCMNIFInfo::Concat(const CQDString& a, const char* b)
{
    CQDString text = a;
    text += b;
    return text;
}

// The variant is set as a byte, so the property receives the type as well as the value;
// SetPropertyUShort does the same for 16-bit values.
void CQDCMNIFInfo::SetPropertyByte(const char* path, unsigned char value)
{
    CQDVariant v;
    v.SetByte(value);
    SetPropertyValue(path, v, true);
}

void CQDCMNIFInfo::SetPropertyUShort(const char* path, unsigned short value)
{
    CQDVariant v;
    v.SetUShort(value);
    SetPropertyValue(path, v, true);
}

// The time-out grows with the number of packets: 30 packets at 4000 ms each give 120 seconds. The
// product is formed in 64 bits before the division, and a record without a wrapper gets 0.
unsigned short CQDCMNIFInfo::LockTimeoutSeconds(long packets, int timeoutIndex)
{
    const long long seconds =
        static_cast<long long>(packets) * (m_pQDCMWrapper != nullptr ? m_pQDCMWrapper->GetTimeout(timeoutIndex) : 0) /
        1000;
    // A device value never wraps the 16-bit lock time-out: it is held at its longest.
    return static_cast<unsigned short>(std::clamp<long long>(seconds, 0, 0xFFFF));
}

void CQDCMNIFInfo::PauseProgress(int ms) { CQDThread::Sleep(ms); }

// Moves the bar up to a checkpoint and never back: when the packets already counted have reached
// the position, there is neither a mark nor a pause.
void CQDCMNIFInfo::AdvanceProgress(long position)
{
    if (m_ProgressPos >= position)
        return;
    OnProgress(kEventDoneOnePacket, static_cast<int>(position));
    PauseProgress(kProgressPauseMs);
}

void CQDCMNIFInfo::ResetModifiedFlags()
{
    // The reset goes through the whole property tree, so it runs under the target lock.
    CQDTargetLock lock(this);
    ResetModifyProperties();
}

// Derives values from what the device has just returned, so it must run after the reading and
// before the modified flags are reset.
void CQDCMNIFInfo::ApplyDetailRules()
{
    if (HasProperty("MIB.kvsLdapEnable"))
        SetPropertyLong("LDAPServerIndex", 1);
    if (HasProperty("MIB.kvFaxFaxToFolderCurrentConnectionTestExecute"))
        SetPropertyLong("FAXFolderIndex", 1);
    // A device that lacks the property counts as enabled; one that has it must report 1.
    m_bSNMPv1v2_RWFlag =
        !HasProperty("QDPC.00_0019.EnableSNMPv1v2") || GetPropertyValue("QDPC.00_0019.EnableSNMPv1v2").ToLong(0) == 1;
    // The address book holds as many entries as its smallest positive limit allows.
    long limit = 0;
    // Zero stands for "no limit found yet" and is also what a missing or unreadable value gives,
    // so such values are skipped. Limits of 0, 200 and 100 leave 100; if none is positive,
    // Contacts_MaxEntry is not touched.
    for (const char* path :
         {"MIB.kvHrMailAddrMaxAddrsAndGroups", "MIB.kvHrFolderMaxAddresses", "MIB.kvFaxMaxSpeedAndGroupDialNum"})
    {
        const long value = GetPropertyValue(path).ToLong(0);
        if (value > 0)
            limit = limit == 0 ? value : std::min(limit, value);
    }
    if (limit > 0)
        SetPropertyLong("Contacts_MaxEntry", limit);
}

// Depends on the modified flags, so it must run before ResetModifiedFlags. Without a changed
// priority item both members go back to "off", which clears what an earlier setting left in them.
void CQDCMNIFInfo::ApplyPrioriTimeoutRule()
{
    m_lPrioriTimeout = 0;
    {
        // The lock is held for as long as the found property pointer is in use.
        CQDTargetLock lock(this);
        CQDProperty* pPriority = FindProperty("QDPC.03_0163", false);
        if (pPriority != nullptr && pPriority->IsModifyTree())
            m_lPrioriTimeout = kPrioriTimeoutMs;
    }
    m_bUsePrioriTimeout = m_lPrioriTimeout > 0;
}

// An empty data set name is passed for the whole detail definition, a name for the refresh of one
// set. The lookup tables are rebuilt afterwards because the generator has changed the set they
// describe.
void CQDCMNIFInfo::GenerateDetailSet(const char* dataSetName, bool bProgress)
{
    CDUIXmlGenerator* pGenerator = m_pQDCMWrapper->GetXmlGenerator();
    pGenerator->Generate(this, m_strTemplateSetName.GetBuffer(), &m_DUIInfoSetForDetail, m_strPeculiarFile.GetBuffer(),
                         m_strUIActionFile.GetBuffer(), m_strSettingItemActionFile.GetBuffer(), dataSetName, 0,
                         bProgress);
    m_pQDCMWrapper->ReleaseXmlGenerator();
    m_DUIInfoSetForDetail.RebuildTables();
}

// Export brings the address book from the device into the property tree, import sends the tree's
// contents to the device. On false the failure has already been posted with failType, so the
// caller must simply return; on true nothing has been posted and the command goes on.
bool CQDCMNIFInfo::ExchangeWebAddressBook(const CQDString& path, bool bExport, int failType)
{
    QD_TRACE_SCOPE(kModule, kFile, "bool CQDCMNIFInfo::ExchangeWebAddressBook(const CQDString& path, bool bExport, int failType)");
    m_bCommandResult = false;
    // The path comes from the device: it may only name a place on the device's own server.
    if (!QDIsWebCfgPath(path))
    {
        PostCompletion(failType, new EQDInvalidParamException(kModule, kFile, __LINE__));
        return false;
    }
    if (!HasProperty("IPAddress"))
    {
        PostCompletion(failType, new EQDException(kModule, kFile, __LINE__));
        return false;
    }
    std::unique_ptr<IQDWebCfgClientIF> pClient(m_pQDCMWrapper->NewWebCfgClient());
    if (!pClient)
    {
        PostCompletion(failType, new EQDUnsupportedException(kModule, kFile, __LINE__, "ExchangeWebAddressBook"));
        return false;
    }
    const CQDString host = GetPropertyValue("IPAddress").ToString("");
    const CQDString password = GetPassword();
    pClient->SetServer(host.GetBuffer(), kWebCfgPort, password.GetBuffer(), kWebCfgTimeoutMs, true);
    // Only the URI of the requested direction is filled in; the other one is left empty.
    pClient->SetURI(bExport ? path.GetBuffer() : "", bExport ? "" : path.GetBuffer());
    // The exchange works on a copy of the tree, so no lock is held while the server answers.
    CQDProperty copy(nullptr, nullptr);
    {
        CQDTargetLock lock(this);
        copy.CopyFrom(*GetRootProperty());
    }
    const int result = bExport ? pClient->ExportSetting(&copy) : pClient->ImportSetting(&copy);
    if (result != 0)
    {
        PostCompletion(failType, new EQDException(kModule, kFile, __LINE__));
        return false;
    }
    // Only an export has new data in the copy. It is merged into the tree under a fresh lock,
    // since the first one was released before the exchange; after an import the copy is just
    // dropped.
    if (bExport)
    {
        CQDTargetLock lock(this);
        GetRootProperty()->MergeFrom(copy);
    }
    m_bCommandResult = true;
    return true;
}

void CQDCMNIFInfo::DebugDoneLine(int line, const char* message, bool bDataSet)
{
    CQDString text(message);
    text += " : Template set=";
    text += m_strTemplateSetName;
    text += ", Peculiar file=";
    text += m_strPeculiarFile;
    // GetDetail covers the whole definition and passes false, as it has no data set to name.
    if (bDataSet)
    {
        text += ", Data set=";
        text += m_strDataSetName;
    }
    DebugLine(line, text.GetBuffer());
}

// Reads the plain list and then, depending on the security flags, the longer named ones; the first
// request that fails ends the sequence. The list name is taken by value because the suffixes are
// appended to it here. Failures go out under failType through RequestByRoute, so callers return on
// false without posting.
bool CQDCMNIFInfo::ReadWithSecureLists(const CQDString& io, CQDString packetList, int failType, bool bDetail,
                                       long count)
{
    if (!RequestByRoute(io.GetBuffer(), packetList.GetBuffer(), QD_CMW_GET_DETAIL_PACKET, failType, bDetail, true,
                        false))
        return false;
    // Progress marks and security rules belong to GetDetail alone, which is why RefreshData can
    // pass a count of 0. The rules run between the plain list and the test of m_bSNMPv1Security
    // below.
    if (bDetail)
    {
        AdvanceProgress(count * 80 / 100);
        ApplySNMPSecurityRules();
    }
    if (!m_bSNMPv1Security || m_eNIFInfoType != 0)
        return true;
    packetList += kV1Sec;
    if (!RequestByRoute(io.GetBuffer(), packetList.GetBuffer(), QD_CMW_GET_DETAIL_PACKET, failType, bDetail, true,
                        false))
        return false;
    if (bDetail)
        AdvanceProgress(count * 90 / 100);
    // The password list is requested only after the secure list was read, and its name carries
    // both suffixes.
    if (!m_bAdminPasswordEnableFromSNMP)
        return true;
    packetList += kPasswordEnabled;
    return RequestByRoute(io.GetBuffer(), packetList.GetBuffer(), QD_CMW_GET_DETAIL_PACKET, failType, bDetail, true,
                          false);
}

void CQDCMNIFInfo::execGetDetailQDPC()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMNIFInfo::execGetDetailQDPC()");
    if (m_pQDCMWrapper == nullptr)
        QD_THROW(EQDNullObjectException, kModule, kFile);
    // Preset with the command's own name, then handed by pointer to GetPeculiarPacketList, which
    // can put a model's own list in its place.
    CQDString packetList("GetDetail");
    GetPeculiarPacketList("GetDetail", &packetList, nullptr);
    int route = QD_REQUEST_ROUTE_UNKNOWN;
    const CQDString io = BuildRouteName(kIOData, &route);
    // The packets of the lists that will be sent (a batch record sends no secure lists).
    long count = PacketCountByRoute(io, packetList);
    // Repeats the condition of ReadWithSecureLists, with the flags as they stand before the
    // reading; the two must be changed together, or the announced range no longer fits the packets
    // sent.
    const bool bSecure = m_bSNMPv1Security && m_eNIFInfoType == 0;
    if (bSecure)
        count += PacketCountByRoute(io, Concat(packetList, kV1Sec)) + kSecurityExtraPackets;
    if (bSecure && m_bAdminPasswordEnableFromSNMP)
        count += PacketCountByRoute(io, Concat(Concat(packetList, kV1Sec), kPasswordEnabled)) + kSecurityExtraPackets;
    // The range must be set before it is announced. With 30, 8 and 4 packets in the three lists it
    // is 30 + 10 + 6 = 46, and the checkpoints at 80, 90 and 95 percent fall on 36, 41 and 43.
    m_ProgressRange = count;
    m_ProgressPos = 0;
    PostCompletion(QD_NIF_RANGE_GET_DETAIL, nullptr);

    if (!ReadWithSecureLists(io, packetList, QD_NIF_FAIL_GET_DETAIL, true, count))
        return;
    AdvanceProgress(count * 95 / 100);
    ApplyDetailRules();
    // Comes after the rules, so that neither the values read nor those the rules set count as
    // changes made in the dialog.
    ResetModifiedFlags();
    // A stop is looked for here and again after the generation. Both times the command ends with
    // the fail completion but without an exception, and the done completion is not posted.
    if (m_bStop)
    {
        m_bCommandResult = false;
        PostCompletion(QD_NIF_FAIL_GET_DETAIL, nullptr);
        return;
    }
    PostCompletion(QD_NIF_END_GET_DETAIL, nullptr);
    PostCompletion(QD_NIF_GET_DETAIL_MADE, nullptr);
    GenerateDetailSet("", true);
    DebugDoneLine(__LINE__, "CQDCMNIFInfo::execGetDetailQDPC() : GetDetail done.", false);
    if (m_bStop)
    {
        // The generation was cancelled.
        m_bCommandResult = false;
        PostCompletion(QD_NIF_FAIL_GET_DETAIL, nullptr);
        return;
    }
    PostCompletion(QD_NIF_DONE_GET_DETAIL, nullptr);
}

void CQDCMNIFInfo::execRefreshDataQDPC()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMNIFInfo::execRefreshDataQDPC()");
    if (m_pQDCMWrapper == nullptr)
        QD_THROW(EQDNullObjectException, kModule, kFile);
    // A copy of the data set name: the list may be replaced or get suffixes, while the generation
    // below still needs the original name.
    CQDString packetList = m_strDataSetName;
    GetPeculiarPacketList(m_strDataSetName.GetBuffer(), &packetList, nullptr);
    DebugLine(__LINE__, "CQDCMNIFInfo::execRefreshDataQDPC() : Start.");
    int route = QD_REQUEST_ROUTE_UNKNOWN;
    const CQDString io = BuildRouteName(kIOData, &route);

    // The address book of a device with a web export comes from its web server; the rest of the
    // data set through the device protocol.
    const CQDString exportURI = GetPropertyValue("MIB.kvHrAddrBookMngWebConfigExportURI").ToString("");
    // The test is on the list after the peculiar lookup, so a model with its own contacts list
    // stays with the device protocol, as does a device whose export URI is missing or empty.
    if (packetList.Compare(kGetContacts) == 0 && exportURI.GetLength() != 0)
    {
        if (!ExchangeWebAddressBook(exportURI, true, QD_NIF_FAIL_REFRESH_DATA))
            return;
        // The web server has delivered the user data, so the protocol is asked for
        // "Exec_GetContacts_ExceptUserData"; a secure list then adds its suffix behind that.
        packetList += kExceptUserData;
    }

    if (!ReadWithSecureLists(io, packetList, QD_NIF_FAIL_REFRESH_DATA, false, 0))
        return;
    ResetModifiedFlags();
    GenerateDetailSet(m_strDataSetName.GetBuffer(), false);
    DebugDoneLine(__LINE__, "CQDCMNIFInfo::execRefreshDataQDPC() : RefreshData done.", true);
    PostCompletion(QD_NIF_DONE_REFRESH_DATA, nullptr);
}

// Takes ownership of the exception. A stop is only remembered as a flag, the first other failure
// is kept, and later ones are deleted. The result is false in each case, so a caller can return it
// directly as its own failure.
bool CQDCMNIFInfo::SCommandFailure::Keep(EQDException* pException)
{
    if (dynamic_cast<EQDStopFunctionException*>(pException) != nullptr)
    {
        bStopped = true;
        pException->Delete();
    }
    else if (!pFirst)
        pFirst.reset(pException);
    else
        pException->Delete();
    return false;
}

// Unlike the reading requests, this posts no completion: the failure is collected, so that the
// command can still unlock the device before it reports.
bool CQDCMNIFInfo::RequestKeepingFailure(const CQDString& io, const char* packetList, int timeoutIndex,
                                         bool bListener, bool bPriority, SCommandFailure& failure)
{
    EQDException* pException = nullptr;
    if (TryRequestByRoute(io.GetBuffer(), packetList, timeoutIndex, bListener, bPriority, &pException))
        return true;
    return failure.Keep(pException);
}

// A stopped command ends with a cleared result and a debug line only; no completion is posted from
// here.
void CQDCMNIFInfo::EndStopped(const char* methodName)
{
    m_bCommandResult = false;
    CQDString line("CQDCMNIFInfo::");
    line += methodName;
    line += "() : Catch EQDStopFunctionException!!";
    DebugLine(__LINE__, line.GetBuffer());
}

// False means only that the command was stopped. Another failure stays in the failure record and
// true is returned, so the lock and the settings still follow and the failure is reported at the
// end. The secure contacts are sent only if the plain ones went through.
bool CQDCMNIFInfo::SendContactsByProtocol(const CQDString& io, SCommandFailure& failure)
{
    ApplyPrioriTimeoutRule();
    if (RequestKeepingFailure(io, kSetContacts, QD_CMW_SET_DETAIL_PACKET, true, m_bUsePrioriTimeout, failure) &&
        m_bSNMPv1Security && m_eNIFInfoType == 0)
        RequestKeepingFailure(io, Concat(CQDString(kSetContacts), kV1Sec).GetBuffer(), QD_CMW_SET_DETAIL_PACKET, false,
                              false, failure);
    return !failure.bStopped;
}

void CQDCMNIFInfo::execSetDetailQDPC()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMNIFInfo::execSetDetailQDPC()");
    if (m_pQDCMWrapper == nullptr)
        QD_THROW(EQDNullObjectException, kModule, kFile);
    // The dialog's values become property values with modified flags.
    WriteBackDetailSet();
    DebugDoneLine(__LINE__, "CQDCMNIFInfo::execSetDetailQDPC() : Regenerate done.", true);

    CQDString command("SetDetail");
    if (m_strSpecifiedPacketList.GetLength() != 0)
    {
        command = m_strSpecifiedPacketList;
        // A specified list holds for one command; once emptied, the next setting uses "SetDetail"
        // again.
        m_strSpecifiedPacketList.Empty();
    }
    CQDString packetList = command;
    GetPeculiarPacketList(command.GetBuffer(), &packetList, nullptr);
    SendSettingsInLock(packetList, true, QD_NIF_RANGE_SET_DETAIL, QD_NIF_END_SET_DETAIL, QD_NIF_DONE_SET_DETAIL,
                       QD_NIF_FAIL_SET_DETAIL, "execSetDetailQDPC");
}

// Runs in a fixed order: address book, lock, settings, secure settings, password, unlock, report.
// With bDialog false the address book, the Wi-Fi reset and the priority time-out are left out. The
// caller supplies the completion types and the method name used in the debug line.
void CQDCMNIFInfo::SendSettingsInLock(const CQDString& packetList, bool bDialog, int rangeType, int endType,
                                      int doneType, int failType, const char* methodName)
{
    int route = QD_REQUEST_ROUTE_UNKNOWN;
    const CQDString io = BuildRouteName(kIOData, &route);
    const long count = PacketCountByRoute(io, packetList);
    // Cleared before the first request, so the settings go out with 0 instead of 1.
    if (bDialog && GetPropertyValue("QDPC.00_0097.WifiAutoConnect").ToLong(0) == 1)
        SetPropertyByte("QDPC.00_0097.WifiAutoConnect", 0);
    const unsigned short lockTimeout = LockTimeoutSeconds(count, QD_CMW_UNLOCK_BASE);
    m_ProgressRange = count + kLockPackets;
    m_ProgressPos = 0;
    PostCompletion(rangeType, nullptr);

    // Every failure is kept and the first reported once, after the device is unlocked.
    SCommandFailure failure;
    if (bDialog && HasProperty("MIB.kvHrAddrBookMngIntegrateSupport"))
    {
        // The web server is used only if the device offers an import URI and the contacts are not
        // locked. A URI that is present but empty sends no address book at all.
        const bool bByProtocol = !HasProperty("MIB.kvHrAddrBookMngWebConfigImportURI") ||
                                 GetPropertyValue("Contacts_IsState_Locked").ToBool(false);
        if (bByProtocol)
        {
            if (!SendContactsByProtocol(io, failure))
                return EndStopped(methodName);
        }
        else
        {
            const CQDString importURI = GetPropertyValue("MIB.kvHrAddrBookMngWebConfigImportURI").ToString("");
            // The exchange has posted its own failure and the device is not locked yet, so there
            // is nothing to undo before returning.
            if (importURI.GetLength() != 0 && !ExchangeWebAddressBook(importURI, false, failType))
                return;
        }
    }

    SetPropertyUShort("QDPC.LockTimeout", lockTimeout);
    SetPropertyByte("QDPC.LockMode", kLockModeExclusive);
    // Without the lock no setting is sent and no unlock is needed. The failure reported is the
    // first one kept, which can come from the address book step before it.
    if (!RequestKeepingFailure(io, kExclusive, QD_CMW_UNLOCK_PACKET, true, false, failure))
    {
        if (failure.bStopped)
            return EndStopped(methodName);
        m_bCommandResult = false;
        PostCompletion(failType, failure.pFirst.release());
        return;
    }

    if (bDialog)
        ApplyPrioriTimeoutRule();
    // An ordinary failure does not return here: it only clears ok, which skips the steps that
    // depend on it and lets control reach the unlock.
    bool ok = RequestKeepingFailure(io, packetList.GetBuffer(), QD_CMW_SET_DETAIL_PACKET, true,
                                    bDialog && m_bUsePrioriTimeout, failure);
    const CQDString oldPassword = GetPassword();
    const CQDString newPassword = GetNewPassword();
    const bool bNewPassword = oldPassword.Compare(newPassword) != 0;
    if (ok && m_bSNMPv1Security)
    {
        // A batch record skips the secure list but can still reach the password step with the
        // result of the plain list.
        if (m_eNIFInfoType == 0)
            ok = RequestKeepingFailure(io, Concat(packetList, kV1Sec).GetBuffer(), QD_CMW_SET_DETAIL_PACKET, false,
                                       false, failure);
        // The administrator password goes only after the secure settings were taken.
        if (ok && bNewPassword && GetPropertyValue("QDPC.00_0100.SupportPasswordAuthType").ToLong(0) == 1)
            ok = RequestKeepingFailure(io, "SetAdminPassword_v1Sec", QD_CMW_SET_DETAIL_PACKET, false, false, failure);
    }
    if (failure.bStopped)
        return EndStopped(methodName);
    // The record's password changes only once the device accepted the new one, so that the
    // unlock authenticates with what the device holds.
    if (ok && bNewPassword)
        SetPassword(newPassword.GetBuffer());

    SetPropertyUShort("QDPC.LockTimeout", lockTimeout);
    // Read before the unlock and kept in a local, since it chooses the lock mode now and decides
    // after success whether the property must be cleared.
    const bool bEncrypted = GetPropertyValue("EncryptionMode").ToBool(false);
    SetPropertyByte("QDPC.LockMode", bEncrypted ? kUnlockEncrypted : kUnlockPlain);
    if (!RequestKeepingFailure(io, kExclusive, QD_CMW_LOCK_PACKET, true, false, failure))
    {
        // Undoes the password change made above; if the password was not changed, this sets the
        // same value again.
        SetPassword(oldPassword.GetBuffer());
        if (failure.bStopped)
            return EndStopped(methodName);
        m_bCommandResult = false;
        PostCompletion(failType, failure.pFirst.release());
        return;
    }
    // The unlock worked but an earlier step failed. If only the address book was refused, for
    // instance, the settings have been taken by the device and the command still ends with
    // failType and that first exception.
    if (failure.pFirst)
    {
        m_bCommandResult = false;
        PostCompletion(failType, failure.pFirst.release());
        return;
    }
    if (bEncrypted)
        SetPropertyBool("EncryptionMode", false);
    PostCompletion(endType, nullptr);
    // Reached only on full success: after a failure the flags stay set, so the dialog's changes
    // still count as modified. The reset is finished before the done completion is posted.
    ResetModifiedFlags();
    PostCompletion(doneType, nullptr);
}
