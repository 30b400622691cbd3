// QDDevices - device records
// QDCMNIFInfoLock: the commands on the device's administrator lock: Login takes and releases
// the exclusive lock, ChangePassword releases it with the new password, FactReset releases it
// with a reset mode and keeps only the record's identity. A failure after the lock was taken
// releases the device before the command reports.
#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "QDCMNIFInfo.h"
#include "QDCMNIFInfoSupport.h"
#include "QDCMWrapper.h"
#include "QDException.h"
#include "QDProperty.h"
#include "QDTargetLock.h"
#include "QDThreadLock.h"
#include "QDTrace.h"

using namespace QDNIFInfoSupport;

namespace
{
// Base name that BuildRouteName turns into the instance name for the route in use.
const char* const kIOData = "IOData_QDPC";
const char* const kExclusive = "Exclusive";
// "QDPC.LockMode" of a password change's release when the exchange is enciphered.
constexpr unsigned char kReleaseEncrypted = 128;
// "QDPC.LockMode" of the two factory resets.
constexpr unsigned char kResetMode1 = 254;
// Chosen for each reset mode other than 1.
constexpr unsigned char kResetMode2 = 253;
// Packets announced by a factory reset: the lock and the reset.
constexpr long kResetPackets = 2;
// What a factory reset keeps of the record (besides "MACAddress", always written).
const char* const kKeptByReset[] = {"Device", "ProbedLAN", "ProbedUSB", "ProbedCOM", "COM",
                                    "QDPC.00_0100.SupportPasswordAuthType"};
} // namespace

// Used on failure paths, where another error is already to be reported: the result of the release
// is dropped so that it cannot replace that error. The time-out of 0 and the release mode are
// properties the packet is built from, so both are written before the request.
void CQDCMNIFInfo::ReleaseLock(const CQDString& io)
{
    SetPropertyUShort("QDPC.LockTimeout", 0);
    SetPropertyByte("QDPC.LockMode", kLockModeRelease);
    TryRequestByRoute(io.GetBuffer(), kExclusive, QD_CMW_LOCK_PACKET, false, false, nullptr);
}

// Takes over the exception: a stop deletes it here, any other failure passes it on with the
// completion, so callers must not touch it afterwards. A stop also leaves without the release
// request.
void CQDCMNIFInfo::EndAfterLockFailure(const CQDString& io, int failType, EQDException* pException,
                                       const char* methodName)
{
    if (dynamic_cast<EQDStopFunctionException*>(pException) != nullptr)
    {
        pException->Delete();
        return EndStopped(methodName);
    }
    // The device is not left locked until its own time-out.
    ReleaseLock(io);
    m_bCommandResult = false;
    PostCompletion(failType, pException);
}

// Proves the password by taking the exclusive lock and then gives the lock back, so a successful
// login leaves the device unlocked. m_bCommandResult is cleared first and set only at the end,
// which lets each early return count as a failure. Those returns post nothing themselves, because
// RequestByRoute was given the failure code.
void CQDCMNIFInfo::execLoginQDPC()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMNIFInfo::execLoginQDPC()");
    if (m_pQDCMWrapper == nullptr)
        QD_THROW(EQDNullObjectException, kModule, kFile);
    m_bCommandResult = false;
    int route = QD_REQUEST_ROUTE_UNKNOWN;
    const CQDString io = BuildRouteName(kIOData, &route);
    // The security values are fetched only if one of them is absent. Otherwise the members set by
    // an earlier ApplySNMPSecurityRules are used as they stand.
    if (!HasProperty("MIB.kvsAdminNicPasswordFlag") || !HasProperty("MIB.kvsAdminMibAccessSupport"))
    {
        if (!RequestByRoute(io.GetBuffer(), "GetSecRelativeInfo", QD_CMW_GET_DETAIL_PACKET, QD_NIF_FAIL_LOGIN, false,
                            true, false))
            return;
        ApplySNMPSecurityRules();
    }
    if (!RequestByRoute(io.GetBuffer(), "GetLockStatus", QD_CMW_UNLOCK_PACKET, QD_NIF_FAIL_LOGIN, false, true, false))
        return;
    SetPropertyByte("QDPC.LockMode", kLockModeExclusive);
    SetPropertyUShort("QDPC.LockTimeout", LockTimeoutSeconds(1, QD_CMW_UNLOCK_BASE));
    // A wrong password fails here.
    if (!RequestByRoute(io.GetBuffer(), kExclusive, QD_CMW_UNLOCK_PACKET, QD_NIF_FAIL_LOGIN, false, true, false))
        return;
    // From here the device is locked, so a failure has to go through EndAfterLockFailure instead
    // of a plain return.
    if (m_bSNMPv1Security && m_eNIFInfoType == 0)
    {
        EQDException* pFailure = nullptr;
        if (!TryRequestByRoute(io.GetBuffer(), "Login_v1Sec", QD_CMW_LOCK_PACKET, false, false, &pFailure))
            return EndAfterLockFailure(io, QD_NIF_FAIL_LOGIN, pFailure, "execLoginQDPC");
    }
    SetPropertyUShort("QDPC.LockTimeout", 0);
    SetPropertyByte("QDPC.LockMode", kLockModeRelease);
    // A failed release fails the whole login, even though the password was accepted.
    if (!RequestByRoute(io.GetBuffer(), kExclusive, QD_CMW_LOCK_PACKET, QD_NIF_FAIL_LOGIN, false, true, false))
        return;
    m_bCommandResult = true;
    PostCompletion(QD_NIF_DONE_LOGIN, nullptr);
}

// The lock is taken with the current password, and the request that releases it carries the new
// one. Changing the password before the lock is held would make the device check the lock request
// against a password it does not know yet.
void CQDCMNIFInfo::execChangePasswordQDPC()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMNIFInfo::execChangePasswordQDPC()");
    if (m_pQDCMWrapper == nullptr)
        QD_THROW(EQDNullObjectException, kModule, kFile);
    int route = QD_REQUEST_ROUTE_UNKNOWN;
    const CQDString io = BuildRouteName(kIOData, &route);
    if (!RequestByRoute(io.GetBuffer(), "GetLockStatus", QD_CMW_UNLOCK_PACKET, QD_NIF_FAIL_CHANGE_PASSWORD, false,
                        true, false))
        return;
    SetPropertyByte("QDPC.LockMode", kLockModeExclusive);
    SetPropertyUShort("QDPC.LockTimeout", LockTimeoutSeconds(1, QD_CMW_UNLOCK_BASE));
    if (!RequestByRoute(io.GetBuffer(), kExclusive, QD_CMW_UNLOCK_PACKET, QD_NIF_FAIL_CHANGE_PASSWORD, false, true,
                        false))
        return;
    SetPropertyUShort("QDPC.LockTimeout", 0);
    // A copy is kept because SetPassword replaces the current password, and a failed release needs
    // the old one again.
    const CQDString oldPassword = GetPassword();
    SetPassword(CQDString(GetNewPassword()).GetBuffer());
    const bool bEncrypted = GetPropertyValue("EncryptionMode").ToBool(false);
    // The enciphered release uses mode 128. If it fails, ReleaseLock writes the plain release mode
    // over it.
    SetPropertyByte("QDPC.LockMode", bEncrypted ? kReleaseEncrypted : kLockModeRelease);
    EQDException* pFailure = nullptr;
    if (!TryRequestByRoute(io.GetBuffer(), kExclusive, QD_CMW_LOCK_PACKET, false, false, &pFailure))
    {
        // The device kept the old password: the release authenticates with it.
        SetPassword(oldPassword.GetBuffer());
        return EndAfterLockFailure(io, QD_NIF_FAIL_CHANGE_PASSWORD, pFailure, "execChangePasswordQDPC");
    }
    PostCompletion(QD_NIF_DONE_CHANGE_PASSWORD, nullptr);
}

// Locks the device and sends the reset mode in place of a release. The local record is cleared
// only after the device has accepted the reset, so a failure leaves its properties in place.
void CQDCMNIFInfo::execFactResetQDPC(int mode)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMNIFInfo::execFactResetQDPC(int nCommand)");
    if (m_pQDCMWrapper == nullptr)
        QD_THROW(EQDNullObjectException, kModule, kFile);
    int route = QD_REQUEST_ROUTE_UNKNOWN;
    const CQDString io = BuildRouteName(kIOData, &route);
    const unsigned short lockTimeout = LockTimeoutSeconds(1, QD_CMW_FACT_RESET_UNLOCK);
    // Range and position are set before the completion that announces them, since a listener may
    // read them when it is called.
    m_ProgressRange = kResetPackets;
    m_ProgressPos = 0;
    PostCompletion(QD_NIF_RANGE_FACT_RESET, nullptr);
    SetPropertyUShort("QDPC.LockTimeout", lockTimeout);
    SetPropertyByte("QDPC.LockMode", kLockModeExclusive);
    if (!RequestByRoute(io.GetBuffer(), kExclusive, QD_CMW_UNLOCK_PACKET, QD_NIF_FAIL_FACT_RESET, true, true, false))
        return;
    SetPropertyUShort("QDPC.LockTimeout", lockTimeout);
    // Mode 1 sends 254; each other value, 0 included, sends 253.
    SetPropertyByte("QDPC.LockMode", mode == 1 ? kResetMode1 : kResetMode2);
    EQDException* pFailure = nullptr;
    if (!TryRequestByRoute(io.GetBuffer(), kExclusive, QD_CMW_FACT_RESET_PACKET, true, false, &pFailure))
        return EndAfterLockFailure(io, QD_NIF_FAIL_FACT_RESET, pFailure, "execFactResetQDPC");
    PostCompletion(QD_NIF_END_FACT_RESET, nullptr);
    // The route goes along because the tree is about to be emptied and "DefaultRoute" is not among
    // the kept paths.
    KeepIdentityOnly(route);
    ResetModifiedFlags();
    PostCompletion(QD_NIF_DONE_FACT_RESET, nullptr);
}

// Works in three steps: copy the values to keep, empty the tree, write the copies back. A path
// that is absent beforehand stays absent, whereas "MACAddress" is written even if the record had
// none, then as an empty text. Only the pointers of the paths are stored, so the strings must
// outlive the call.
void CQDCMNIFInfo::ClearTreeKeeping(const std::vector<const char*>& paths)
{
    const CQDString macAddress = GetPropertyValue("MACAddress").ToString("");
    std::vector<std::pair<const char*, CQDVariant>> kept;
    for (const char* path : paths)
    {
        if (HasProperty(path))
            kept.emplace_back(path, GetPropertyValue(path));
    }
    {
        // The detail lock is taken before the target lock; code that needs both should keep this
        // order, as the reverse could deadlock.
        CQDThreadLock detail(&m_RemoveDetailInfo);
        detail.Lock();
        CQDTargetLock lock(this);
        if (CQDProperty* pRoot = FindRootProperty())
            pRoot->RemoveAllChildren();
    }
    CQDVariant mac;
    mac.SetString(macAddress);
    SetPropertyValue("MACAddress", mac, true);
    for (const auto& entry : kept)
        SetPropertyValue(entry.first, entry.second, true);
}

void CQDCMNIFInfo::KeepIdentityOnly(int route)
{
    // The path array is turned into a vector from its own bounds, so a new entry in kReset's list
    // needs no change here.
    ClearTreeKeeping(std::vector<const char*>(std::begin(kKeptByReset), std::end(kKeptByReset)));
    SetPropertyLong("DefaultRoute", route);
}
