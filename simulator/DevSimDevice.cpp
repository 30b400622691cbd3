// simulator - loopback device simulator
// CDevSimDevice: the behaviour of one simulated generic NIF.
#include "DevSimDevice.h"

#include <cstdio>
#include <cstdlib>

#include "DevSimQDPCCoder.h"
#include "DevSimSLPResponder.h"
#include "QDBuiltInDefinitionSettings.h"
#include "VLProtocol/SecureSNMPSettings.h"

namespace
{
// Property paths the device reads or keeps itself.
const char* const kPathMAC = "MACAddress";
// Gets the same address as kPathMAC when the device is built, so both paths start out with one
// MAC.
const char* const kPathIfMAC = "MIB.ifPhysAddress";
const char* const kPathIP = "IPAddress";
// The address setting of the TCP/IP group: a device answers it with its own address, and a
// committed one becomes its address when it restarts.
const char* const kPathIPSetting = "QDPC.01_0010.IPAddress";
const char* const kPathDeviceName = "QDPC.01_0020.DeviceName";
const char* const kPathEncryptionMode = "EncryptionMode";
const char* const kPathEncryptionType = "EncryptionType";
const char* const kPathCipherType = "CipherType";
const char* const kPathPasswordAuth = "QDPC.00_0100.SupportPasswordAuthType";
const char* const kPathPasswordFlag = "MIB.kvsAdminNicPasswordFlag";
const char* const kPathLockMode = "QDPC.LockMode";
// In seconds; a value of 0 or less makes a lock that does not expire.
const char* const kPathLockTimeout = "QDPC.LockTimeout";
const char* const kPathLockStatus = "QDPC.00_0201.LockStatus";
const char* const kPathPowerState = "QDPC.00_0110.CurrentPowerState";
const char* const kPathPowerCommand = "QDPC.00_0111.PowerMgmtCommand";
const char* const kPathPowerReply = "QDPC.00_0111.PowerMgmtCommandReply";
const char* const kPathUpTime = "MIB.sysUpTime";
const char* const kPathSNMPEnable = "QDPC.00_0019.EnableSNMPv1v2";
const char* const kPathReadCommunity = "QDPC.00_0019.ReadCommunity";
const char* const kPathWriteCommunity = "QDPC.00_0019.WriteCommunity";
const char* const kPathPublicCommunity = "QDPC.03_0140.PublicCommunityEnable";
const char* const kPathOperation = "MIB.kvsOperation";
const char* const kPathAdminPassword = "MIB.kvsAdminPassword";
const char* const kPublicCommunity = "public";
const char* const kGroupTCPIP = "tcpip";
// Together with the function number below this names the probe, which Mode0Mask leaves
// unenciphered.
constexpr uint8_t kProbeDeviceType = 0x00;
constexpr uint16_t kProbeFunction = 0x0000;
constexpr uint8_t kReplyDeviceNumber = 0x00;
// The value that both the encryption mode and the encryption type must have before data is
// enciphered.
constexpr int kModeMode0 = 1;
constexpr int kSecureLogout = 2;

// Base 0 lets the text choose its base: "0x10" is 16 and "010" is 8. Text without digits gives 0,
// so an absent value counts as 0.
long Number(const std::string& strText) { return std::strtol(strText.c_str(), nullptr, 0); }

// Where the device keeps the value of a path.
std::string StoredPath(const std::string& strPath) { return strPath == kPathIPSetting ? std::string(kPathIP) : strPath; }

// The key for the request counters, such as "QDPC 01/0010 Q" for device type 1, function 0x10,
// letter Q. RequestCount and LastRequest need exactly this form.
std::string FunctionKey(const SDevSimQDPCMessage& message)
{
    char aKey[32];
    std::snprintf(aKey, sizeof aKey, "QDPC %02X/%04X %c", message.m_nDeviceType, message.m_nFunction, message.m_cLetter);
    return aKey;
}
} // namespace

// The device's values as the SNMP agent sees them; called with the device's lock held.
class CDevSimDevice::CStore : public IDevSimSNMPStore
{
public:
    // The methods use the device's members and Read directly. GetValue and SetValue would lock
    // m_Sync a second time on the same thread, which std::mutex does not allow.
    explicit CStore(CDevSimDevice& device) : m_Device(device) {}
    bool AllowsCommunity(const std::string& strCommunity, bool bWrite) override
    {
        const std::string strWrite = m_Device.Read(kPathWriteCommunity);
        // With SNMPv1/v2 read-write access off the device answers reads only.
        if (bWrite)
            return !strWrite.empty() && strCommunity == strWrite && Number(m_Device.Read(kPathSNMPEnable)) == 1;
        // Reading is open to the write community, the read community and, while its setting is 1,
        // "public".
        return strCommunity == strWrite || strCommunity == m_Device.Read(kPathReadCommunity) ||
               (Number(m_Device.Read(kPathPublicCommunity)) == 1 && strCommunity == kPublicCommunity);
    }
    bool ReadValue(const std::string& strPath, std::string& strValue, std::string& strType) override
    {
        // The map decides whether the path exists and which type it has, because Read gives an
        // empty text for an unknown path. The value still comes from Read, which computes some
        // paths from the device's state.
        auto it = m_Device.m_mapValues.find(strPath);
        if (it == m_Device.m_mapValues.end())
            return false;
        // The administrator password can be written, never read.
        strValue = strPath == kPathAdminPassword ? std::string() : m_Device.Read(strPath);
        strType = it->second.m_strType;
        return true;
    }
    void WriteValue(const std::string& strPath, const std::string& strValue) override
    {
        // The password lives in its own member and not in the value map, so a new one counts at
        // once for locks and for the secure key.
        if (strPath == kPathAdminPassword)
        {
            m_Device.m_strPassword = strValue;
            return;
        }
        // An SNMP write takes effect at once, without the lock, staging and restart that QDPC
        // settings go through.
        m_Device.m_mapValues[strPath].m_strValue = strValue;
        // Must follow the store, as an operation that runs sets its trigger back to 0, which the
        // store would overwrite.
        m_Device.RunOperations(strPath, strValue);
    }
    int TableRows(const std::string& strPath) override { return m_Device.m_Model.TableRows(strPath); }
    bool RefusesSet(int& nStatus, int& nIndex) override
    {
        // Status 0 means that sets are not refused; RefuseSets stores both numbers.
        nStatus = m_Device.m_nRefuseStatus;
        nIndex = m_Device.m_nRefuseIndex;
        return nStatus != 0;
    }
    std::string SecureKey() override
    {
        // The key follows the current password: its MD5 digest, or the library's default key while
        // no password is set.
        return m_Device.m_strPassword.empty() ? vlq::CSecureSNMPSettings::GetDefaultKey()
                                              : CDevSimSecureEnvelope::MD5(m_Device.m_strPassword);
    }
    bool LoginNeedsPassword() override { return !m_Device.m_strPassword.empty(); }
    bool AllowsSecureCommunity(const std::string& strCommunity) override
    {
        // The built-in community is accepted as well as the one that may write.
        return strCommunity == CQDBuiltInDefinitionSettings::GetCommunity() || AllowsCommunity(strCommunity, true);
    }
    void OnSecureCommand(int nCommand) override
    {
        // Every command other than a logout is counted as a login. This comes on top of the "SNMP"
        // count that HandleSNMP makes for the datagram.
        m_Device.Count(nCommand == kSecureLogout ? "SNMP Logout" : "SNMP Login", TClock::now());
    }
    SDevSimSecureReplyOptions SecureReplyOptions() override { return m_Device.m_SecureReplyOptions; }

private:
    CDevSimDevice& m_Device;
};

// The model's values are overlaid with this device's identity in the factory map first, and the
// live map is copied from it afterwards. A later factory reset therefore restores the configured
// address, name and MAC and not the model's.
CDevSimDevice::CDevSimDevice(const CDevSimModel& model, const SDevSimDeviceConfig& config, uint32_t nBlock, uint32_t nMask)
    : m_Model(model), m_Config(config), m_nBlock(nBlock), m_nMask(nMask)
{
    m_mapFactory = model.Values();
    m_mapFactory[kPathMAC].m_strValue = config.m_strMAC;
    m_mapFactory[kPathIfMAC].m_strValue = config.m_strMAC;
    m_mapFactory[kPathIP].m_strValue = config.m_strAddress;
    m_mapFactory[kPathDeviceName].m_strValue = config.m_strName;
    m_mapFactory[kPathEncryptionMode].m_strValue = config.m_bMode0 ? "1" : "0";
    m_mapFactory[kPathEncryptionType].m_strValue = config.m_bMode0 ? "1" : "0";
    m_mapFactory[kPathPasswordFlag].m_strValue = config.m_bV1Security ? "1" : "0";
    m_mapValues = m_mapFactory;
    m_strFactoryPassword = config.m_strAdminPassword;
    m_strPassword = config.m_strAdminPassword;
    m_nRefuseLogins = config.m_nRefuseLogins;
    m_bAsleep = config.m_bAsleep;
    m_bNeverReturns = config.m_bNeverReturns;
    m_tBoot = TClock::now();
}

// Lock status, power state and up time are computed from the device's state, whatever the map
// holds for them; other paths come from the map, and an unknown one gives an empty text. The
// caller must hold m_Sync.
std::string CDevSimDevice::Read(const std::string& strPath) const
{
    if (strPath == kPathLockStatus)
        return m_bLocked ? "1" : "0";
    if (strPath == kPathPowerState)
        return m_bAsleep ? "1" : "0";
    // Up time in hundredths of a second since the last start: 12345 ms gives 1234.
    if (strPath == kPathUpTime)
        return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - m_tBoot).count() / 10);
    auto it = m_mapValues.find(StoredPath(strPath));
    return it != m_mapValues.end() ? it->second.m_strValue : std::string();
}

bool CDevSimDevice::IsInBlock(const std::string& strAddress) const
{
    uint32_t nAddress = 0;
    if (!CDevSimConfig::ParseIPv4(strAddress, nAddress) || (nAddress & m_nMask) != m_nBlock)
        return false;
    const uint32_t nHost = nAddress & ~m_nMask;
    return nHost != 0 && nHost != ~m_nMask;
}

// Compares the time itself instead of relying on m_bRebooting alone, so the device answers as soon
// as its delay is over, even before Tick clears the flag.
bool CDevSimDevice::Quiet(TClock::time_point now) const { return m_bSilent || m_bGone || (m_bRebooting && now < m_tRebootEnd); }

// The handlers call this before they test Quiet, so requests that a silent or restarting device
// leaves unanswered are counted too.
void CDevSimDevice::Count(const std::string& strKey, TClock::time_point now)
{
    auto& entry = m_mapRequests[strKey];
    ++entry.first;
    entry.second = now;
    m_vecRequestLog.push_back(strKey);
}

// Nothing ends a lock at the exact moment; it lapses when a QDPC request, Tick or IsLocked next
// comes here. Settings staged under it are lost, since they belong to a lock that was never
// committed.
void CDevSimDevice::ExpireLock(TClock::time_point now)
{
    if (m_bLocked && m_bLockExpires && now >= m_tLockEnd)
    {
        m_bLocked = false;
        m_mapStaged.clear();
    }
}

// Drops the lock and whatever is still staged, then keeps the device quiet for the configured
// delay. Committed values must already be in the value map by now. Tick ends the restart.
void CDevSimDevice::Reboot(TClock::time_point now)
{
    m_bLocked = false;
    m_mapStaged.clear();
    m_bRebooting = true;
    m_tRebootEnd = now + std::chrono::milliseconds(m_Config.m_nRebootDelayMs);
    ++m_nReboots;
    // Tick skips a device that is gone, so its restart never ends.
    if (m_bNeverReturns)
        m_bGone = true;
}

void CDevSimDevice::ResetToFactory(bool bKeepTCPIP)
{
    // Only paths in the factory map are restored; a path added since keeps its value. With
    // bKeepTCPIP the entries of the "tcpip" group stay as they are, but the password below is
    // reset in both cases.
    for (const auto& entry : m_mapFactory)
        if (!bKeepTCPIP || entry.second.m_strGroup != kGroupTCPIP)
            m_mapValues[entry.first] = entry.second;
    m_strPassword = m_strFactoryPassword;
}

// Called after each SNMP write to find out whether it triggers an operation. For row 3 the trigger
// is "MIB.kvsOperation.3.Setting": writing 1 runs the operation if the row's "Type" value equals
// the operation's type. Other writes pass through without effect.
void CDevSimDevice::RunOperations(const std::string& strPath, const std::string& strValue)
{
    for (const SDevSimOperation& operation : m_Model.Operations())
    {
        const std::string strRow = std::string(kPathOperation) + "." + std::to_string(operation.m_nRow) + ".";
        if (strPath != strRow + "Setting" || Number(strValue) != 1 || Number(Read(strRow + "Type")) != operation.m_nType)
            continue;
        m_vecEvents.push_back(operation.m_strName);
        m_vecEvents.push_back(operation.m_strAcceptedEvent);
        // A result set with SetOperationResult replaces the model's result for every operation.
        m_mapValues[operation.m_strResultPath].m_strValue =
            std::to_string(m_bOperationResultSet ? m_nOperationResult : operation.m_nResult);
        // Clears the trigger, so a later read of it gives 0.
        m_mapValues[strPath].m_strValue = "0";
    }
}

// Returns null when the data is plain, otherwise a pointer to the caller's nMask, which must live
// as long as the pointer is used.
const uint16_t* CDevSimDevice::Mode0Mask(uint8_t nDeviceType, uint16_t nFunction, uint16_t& nMask) const
{
    if (Number(Read(kPathEncryptionMode)) != kModeMode0 || Number(Read(kPathEncryptionType)) != kModeMode0 ||
        (nDeviceType == kProbeDeviceType && nFunction == kProbeFunction))
        return nullptr;
    unsigned char aMAC[6] = {};
    CDevSimQDPCCoder::ParseMAC(Read(kPathMAC), aMAC);
    // The mask is the last two bytes of the MAC, high byte first: an address ending in 12:34 gives
    // 0x1234.
    nMask = static_cast<uint16_t>((aMAC[4] << 8) | aMAC[5]);
    return &nMask;
}

void CDevSimDevice::TakeCarriedPassword(const std::string& strPassword, bool bHasPassword, uint16_t nCipherType)
{
    std::string strNew;
    // The password stays as it is when the request carries none, carries an empty one, or carries
    // one that cannot be decoded.
    if (bHasPassword && !strPassword.empty() && CDevSimQDPCCoder::CarriedPassword(strPassword, nCipherType, strNew))
        m_strPassword = strNew;
}

// Carries out one lock request: take, commit, release or reset. Every mode but taking needs the
// lock to be held by the same sender. It never restarts the device itself but sets bReboot, so
// that the caller can encode the reply first.
uint16_t CDevSimDevice::Exclusive(const std::map<std::string, std::string>& mapFields, const std::string& strPassword,
                                  bool bHasPassword, const std::string& strFrom, TClock::time_point now, bool& bReboot)
{
    // A field missing from the request counts as 0.
    auto field = [&](const char* szPath) {
        auto it = mapFields.find(szPath);
        return it != mapFields.end() ? Number(it->second) : 0;
    };
    const long nMode = field(kPathLockMode);
    // Logged before any check, so refused requests show up in LockModes too.
    m_vecLockModes.push_back(static_cast<int>(nMode));
    const uint16_t nCipherType = static_cast<uint16_t>(Number(Read(kPathCipherType)));
    if (nMode == kLockTake)
    {
        // A device without a password accepts whatever the request carries.
        const bool bRight = m_strPassword.empty() ||
                            CDevSimQDPCCoder::PasswordMatches(strPassword, m_strPassword, nCipherType,
                                                              Number(Read(kPathPasswordAuth)) == 1, Read(kPathMAC));
        // The configured refusals come before the real check and are used up by each attempt to
        // take the lock, even one with the right password. With 2 set, the third attempt is the
        // first to be judged.
        if (m_nRefuseLogins > 0)
        {
            --m_nRefuseLogins;
            return kResultWrongPassword;
        }
        if (!bRight)
            return kResultWrongPassword;
        if (m_bLocked && m_strHolder != strFrom)
            return kResultNotLocked;
        // Only a new lock starts with nothing staged; a holder who takes the lock again keeps the
        // settings sent so far and gets a fresh timeout.
        if (!m_bLocked)
            m_mapStaged.clear();
        m_bLocked = true;
        m_strHolder = strFrom;
        m_nLockTimeoutS = field(kPathLockTimeout);
        // With a timeout of 30 the lock ends 30 seconds from now; with 0 the end time is still
        // computed, but ExpireLock ignores it.
        m_bLockExpires = m_nLockTimeoutS > 0;
        m_tLockEnd = now + std::chrono::seconds(m_nLockTimeoutS);
        return kResultOK;
    }
    if (!m_bLocked || m_strHolder != strFrom)
        return kResultNotLocked;
    switch (nMode)
    {
    case kLockCommit:
    case kLockCommitAlso:
        // A send that changes the password ends its lock with the new one.
        TakeCarriedPassword(strPassword, bHasPassword, nCipherType);
        // Staged values are keyed by the path the request used; StoredPath sends the address
        // setting to the device's own address. The staged map is emptied later, by Reboot.
        for (const auto& staged : m_mapStaged)
            m_mapValues[StoredPath(staged.first)].m_strValue = staged.second;
        bReboot = true;
        return kResultOK;
    case kLockRelease:
    case kLockReleaseAlso:
    {
        // Releasing can change the password as well, but the staged settings are thrown away and
        // there is no restart.
        TakeCarriedPassword(strPassword, bHasPassword, nCipherType);
        m_bLocked = false;
        m_mapStaged.clear();
        return kResultOK;
    }
    case kResetAll:
    case kResetKeepTCPIP:
        // Works on the factory values alone; staged settings are not applied and go with the
        // restart.
        ResetToFactory(nMode == kResetKeepTCPIP);
        bReboot = true;
        return kResultOK;
    default:
        return kResultBadMode;
    }
}

std::string CDevSimDevice::HandleQDPC(const std::string& strDatagram, const std::string& strFrom, const CDevSimQDPCCoder& coder)
{
    // AnswerQDPC takes and releases m_Sync itself, so the lock here must come after it; holding it
    // across the call would lock the mutex twice.
    std::string strReply = AnswerQDPC(strDatagram, strFrom, coder);
    std::lock_guard<std::mutex> hold(m_Sync);
    // A malformed reply: it ends inside its header.
    if (m_bMalformedReplies && strReply.size() > CDevSimQDPCCoder::kHeaderSize / 2)
        strReply.resize(CDevSimQDPCCoder::kHeaderSize / 2);
    return strReply;
}

// Answers one request in a fixed order: lapse an old lock, decipher and parse, count, then decide
// by the role the model gives the function. An empty text means that nothing is sent back. m_Sync
// is held throughout, so requests to one device are handled one at a time.
std::string CDevSimDevice::AnswerQDPC(const std::string& strDatagram, const std::string& strFrom, const CDevSimQDPCCoder& coder)
{
    std::lock_guard<std::mutex> hold(m_Sync);
    const TClock::time_point now = TClock::now();
    // Comes first, so that a sender whose lock has run out cannot go on using it with this
    // request.
    ExpireLock(now);
    SDevSimQDPCMessage request;
    uint16_t nMask = 0;
    // The device type and function are read from the raw bytes, since the mask depends on them and
    // is needed before parsing. Ten bytes are required because byte 9 is the last one read; bytes
    // 01 10 give function 0x0110.
    const uint16_t* pMask = strDatagram.size() >= 10
                                ? Mode0Mask(static_cast<uint8_t>(strDatagram[6]),
                                            static_cast<uint16_t>((static_cast<unsigned char>(strDatagram[8]) << 8) |
                                                                  static_cast<unsigned char>(strDatagram[9])),
                                            nMask)
                                : nullptr;
    if (!CDevSimQDPCCoder::ParseRequest(strDatagram, pMask, request))
    {
        ++m_nDropped;
        return std::string();
    }
    Count(FunctionKey(request), now);
    if (Quiet(now))
        return std::string();
    // Values are read at the moment this is called, so state that the reply shall show must be
    // changed before. The mask was fixed on arrival: a request that commits new encryption
    // settings is still answered the way it was asked.
    auto reply = [&](uint16_t nResult, bool bWithData) {
        return coder.EncodeReply(request, nResult, kReplyDeviceNumber, bWithData,
                                 [this](const std::string& strPath) { return Read(strPath); }, pMask);
    };
    const SDevSimRole* pRole = m_Model.FindRole(request.m_nDeviceType, request.m_nFunction);
    // The function must be known to both the model and the coder. A sleeping device stays silent
    // about an unknown one instead of reporting it.
    if (pRole == nullptr || !coder.HasFunction(request.m_nDeviceType, request.m_nFunction))
        return m_bAsleep ? std::string() : reply(kResultUnknownFunction, false);
    const std::string& role = pRole->m_strRole;
    // Asleep, the network interface still answers the probe, reads and the power functions, so
    // the device is listed and can be woken; settings, commands and resets wait for the wake.
    const bool bRead = request.m_cLetter == 'Q' && (role == "Get" || role == "GetSet");
    if (m_bAsleep && !bRead && role != "Probe" && role != "PowerState" && role != "PowerCommand")
        return std::string();
    SDevSimQDPCFields fields;
    if (!coder.DecodeFields(request, fields))
    {
        ++m_nDropped;
        return std::string();
    }
    if (role == "GetSet" && request.m_cLetter == 'S')
    {
        // Settings are taken only from the sender who holds the lock.
        if (!m_bLocked || m_strHolder != strFrom)
            return reply(kResultNotLocked, false);
        // Checked before anything is staged, so a request with a bad address leaves none of its
        // settings behind.
        auto ip = fields.m_mapValues.find(kPathIPSetting);
        if (ip != fields.m_mapValues.end() && !IsInBlock(ip->second))
            return reply(kResultOutsideBlock, false);
        // The values only wait here; reads show the old ones until a commit moves them into the
        // live map.
        for (const auto& value : fields.m_mapValues)
            m_mapStaged[value.first] = value.second;
        // Each accepted setting restarts the lock's timeout, so a long series of settings does not
        // lose the lock halfway.
        m_tLockEnd = now + std::chrono::seconds(m_nLockTimeoutS);
        return reply(kResultOK, true);
    }
    if (role == "Exclusive")
    {
        bool bReboot = false;
        const uint16_t nResult = Exclusive(fields.m_mapValues, fields.m_strPassword, fields.m_bHasPassword, strFrom, now, bReboot);
        // Encoded after the command, to show its effect, and before Reboot, which drops the lock
        // and would change the reported lock status.
        const std::string strReply = reply(nResult, true);
        if (bReboot)
            Reboot(now);
        return strReply;
    }
    if (role == "PowerCommand")
    {
        const long nCommand = Number(fields.m_mapValues[kPathPowerCommand]);
        int nAnswer = kPowerAccepted;
        // A refused wake changes nothing but the answer. An accepted one is answered at once,
        // while the device stays asleep until Tick finds the wake delay over. Repeating the
        // command while waking does not put that moment off.
        if (nCommand == kPowerWake && m_Config.m_bWakeRefused)
            nAnswer = kPowerRefused;
        else if (nCommand == kPowerWake && m_bAsleep && !m_bWaking)
        {
            m_bWaking = true;
            m_tAwake = now + std::chrono::milliseconds(m_Config.m_nWakeDelayMs);
        }
        else if (nCommand == kPowerSleep)
            m_bAsleep = true;
        // Stored before the reply is built, because the reply reads the answer from the value map.
        m_mapValues[kPathPowerReply].m_strValue = std::to_string(nAnswer);
        return reply(kResultOK, true);
    }
    if (role == "Reset")
    {
        // This restart needs no lock and keeps the live values; it only loses what was staged.
        const std::string strReply = reply(kResultOK, true);
        Reboot(now);
        return strReply;
    }
    // What is left, such as reads and the probe, is answered with the current values.
    return reply(kResultOK, true);
}

std::string CDevSimDevice::HandleSNMP(const std::string& strDatagram, const CDevSimSNMPAgent& agent)
{
    std::lock_guard<std::mutex> hold(m_Sync);
    const TClock::time_point now = TClock::now();
    Count("SNMP", now);
    // Unlike QDPC, SNMP goes unanswered altogether while the device is asleep.
    if (Quiet(now) || m_bAsleep)
        return std::string();
    CStore store(*this);
    const std::string strReply = agent.Answer(strDatagram, store);
    // An empty answer from the agent counts as a dropped datagram; one left unanswered because the
    // device is quiet does not.
    if (strReply.empty())
        ++m_nDropped;
    return strReply;
}

std::string CDevSimDevice::HandleSLP(const std::string& strDatagram, const CDevSimSLPResponder& responder)
{
    std::lock_guard<std::mutex> hold(m_Sync);
    const TClock::time_point now = TClock::now();
    Count("SLP", now);
    // SLP is answered only while the device's own SLP setting is 1, so a committed change of it
    // switches the service.
    if (Quiet(now) || m_bAsleep || Number(Read("QDPC.01_0040.SLP")) != 1)
        return std::string();
    return responder.Answer(strDatagram, [this](const std::string& strPath) { return Read(strPath); }, m_Config.m_nSLPError);
}

// Moves the timed states on; it must be called repeatedly, as a restart or a wake is completed
// nowhere else but in SetAsleep, which can cancel a wake.
void CDevSimDevice::Tick()
{
    std::lock_guard<std::mutex> hold(m_Sync);
    const TClock::time_point now = TClock::now();
    ExpireLock(now);
    if (m_bRebooting && !m_bGone && now >= m_tRebootEnd)
    {
        m_bRebooting = false;
        // Up time starts again from the end of the restart.
        m_tBoot = now;
    }
    if (m_bWaking && now >= m_tAwake)
    {
        m_bWaking = false;
        m_bAsleep = false;
    }
}

std::string CDevSimDevice::Address()
{
    std::lock_guard<std::mutex> hold(m_Sync);
    return Read(kPathIP);
}

std::string CDevSimDevice::MAC()
{
    std::lock_guard<std::mutex> hold(m_Sync);
    return Read(kPathMAC);
}

std::string CDevSimDevice::GetValue(const std::string& strPath)
{
    std::lock_guard<std::mutex> hold(m_Sync);
    return Read(strPath);
}

void CDevSimDevice::SetValue(const std::string& strPath, const std::string& strValue)
{
    std::lock_guard<std::mutex> hold(m_Sync);
    // Writes the live value directly, without lock, staging or operations. For lock status, power
    // state and up time it has no visible effect, since Read computes those.
    m_mapValues[StoredPath(strPath)].m_strValue = strValue;
}

std::string CDevSimDevice::GetStagedValue(const std::string& strPath)
{
    std::lock_guard<std::mutex> hold(m_Sync);
    // Looked up by the path as the request named it, without the redirection that Read makes for
    // the address setting.
    auto it = m_mapStaged.find(strPath);
    return it != m_mapStaged.end() ? it->second : std::string();
}

std::string CDevSimDevice::GetPassword()
{
    std::lock_guard<std::mutex> hold(m_Sync);
    return m_strPassword;
}

void CDevSimDevice::SetPassword(const std::string& strPassword)
{
    std::lock_guard<std::mutex> hold(m_Sync);
    m_strPassword = strPassword;
}

bool CDevSimDevice::IsAsleep()
{
    std::lock_guard<std::mutex> hold(m_Sync);
    return m_bAsleep;
}

void CDevSimDevice::SetAsleep(bool bAsleep)
{
    std::lock_guard<std::mutex> hold(m_Sync);
    m_bAsleep = bAsleep;
    // Cancels a pending wake, which would otherwise undo the new state at the next Tick.
    m_bWaking = false;
}

std::string CDevSimDevice::GetFactoryValue(const std::string& strPath)
{
    std::lock_guard<std::mutex> hold(m_Sync);
    auto it = m_mapFactory.find(strPath);
    return it != m_mapFactory.end() ? it->second.m_strValue : std::string();
}

void CDevSimDevice::SetFactoryValue(const std::string& strPath, const std::string& strValue)
{
    std::lock_guard<std::mutex> hold(m_Sync);
    // The live value stays as it is until the next factory reset copies this one over it.
    m_mapFactory[strPath].m_strValue = strValue;
}

bool CDevSimDevice::IsLocked()
{
    std::lock_guard<std::mutex> hold(m_Sync);
    // Lets an overdue lock lapse first, so the answer is right even if Tick has not run since.
    ExpireLock(TClock::now());
    return m_bLocked;
}

bool CDevSimDevice::IsRebooting()
{
    std::lock_guard<std::mutex> hold(m_Sync);
    // Stays true until Tick ends the restart, and for good once the device is gone.
    return m_bRebooting;
}

int CDevSimDevice::RebootCount()
{
    std::lock_guard<std::mutex> hold(m_Sync);
    return m_nReboots;
}

void CDevSimDevice::SetOperationResult(int nResult)
{
    std::lock_guard<std::mutex> hold(m_Sync);
    m_nOperationResult = nResult;
    m_bOperationResultSet = true;
}

std::vector<std::string> CDevSimDevice::Events()
{
    std::lock_guard<std::mutex> hold(m_Sync);
    return m_vecEvents;
}

int CDevSimDevice::RequestCount(const std::string& strKey)
{
    std::lock_guard<std::mutex> hold(m_Sync);
    auto it = m_mapRequests.find(strKey);
    return it != m_mapRequests.end() ? it->second.first : 0;
}

CDevSimDevice::TClock::time_point CDevSimDevice::LastRequest(const std::string& strKey)
{
    std::lock_guard<std::mutex> hold(m_Sync);
    auto it = m_mapRequests.find(strKey);
    // A key that was never counted gives the clock's epoch, which is earlier than any real
    // request.
    return it != m_mapRequests.end() ? it->second.second : TClock::time_point();
}

std::vector<std::string> CDevSimDevice::RequestLog()
{
    std::lock_guard<std::mutex> hold(m_Sync);
    return m_vecRequestLog;
}

std::vector<int> CDevSimDevice::LockModes()
{
    std::lock_guard<std::mutex> hold(m_Sync);
    return m_vecLockModes;
}

// Clears the counters and logs of requests; the events and the number of restarts are kept.
void CDevSimDevice::ClearRequests()
{
    std::lock_guard<std::mutex> hold(m_Sync);
    m_mapRequests.clear();
    m_vecRequestLog.clear();
    m_vecLockModes.clear();
    m_nDropped = 0;
}

int CDevSimDevice::DroppedCount()
{
    std::lock_guard<std::mutex> hold(m_Sync);
    return m_nDropped;
}

void CDevSimDevice::SetSilent(bool bSilent)
{
    std::lock_guard<std::mutex> hold(m_Sync);
    // Silences all three protocols, but requests are still counted.
    m_bSilent = bSilent;
}

void CDevSimDevice::SetMalformedReplies(bool bMalformed)
{
    std::lock_guard<std::mutex> hold(m_Sync);
    // Affects QDPC replies only; HandleQDPC cuts them after they are built, so the request itself
    // has its full effect.
    m_bMalformedReplies = bMalformed;
}

void CDevSimDevice::SetNeverReturns(bool bNeverReturns)
{
    std::lock_guard<std::mutex> hold(m_Sync);
    // Looked at when the next restart begins; a device already gone does not come back by clearing
    // it.
    m_bNeverReturns = bNeverReturns;
}

void CDevSimDevice::SetAnswerAddress(const std::string& strAddress)
{
    std::lock_guard<std::mutex> hold(m_Sync);
    m_strAnswerAddress = strAddress;
}

std::string CDevSimDevice::AnswerAddress()
{
    std::lock_guard<std::mutex> hold(m_Sync);
    return m_strAnswerAddress;
}

void CDevSimDevice::SetSecureReplyOptions(const SDevSimSecureReplyOptions& options)
{
    std::lock_guard<std::mutex> hold(m_Sync);
    m_SecureReplyOptions = options;
}

void CDevSimDevice::RefuseSets(int nStatus, int nIndex)
{
    std::lock_guard<std::mutex> hold(m_Sync);
    // The secure and plain handling both see these through the store; status 0 lets sets through
    // again.
    m_nRefuseStatus = nStatus;
    m_nRefuseIndex = nIndex;
}
