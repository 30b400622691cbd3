// QDDevices - device records
// QDCMNIFInfoListInfo: the list-information command: the device's peculiar information by
// unicast, else by broadcast, the support, SNMP, power-management and SNMP-security rules, the
// subnet check, the template set, the list information and the list definition set.
#include <memory>
#include <string>

#include "DUIXmlGenerator.h"
#include "QDCMNIFInfo.h"
#include "QDCMNIFInfoSupport.h"
#include "QDCMWrapper.h"
#include "QDException.h"
#include "QDModuleParamCollection.h"
#include "QDProperty.h"
#include "QDSocketAddress.h"
#include "QDStopWatch.h"
#include "QDSubnetInfoList.h"
#include "QDTargetLock.h"
#include "QDTrace.h"
#include "QDXmlElement.h"

using namespace QDNIFInfoSupport;

namespace
{
const char* const kSignature = "bool CQDCMNIFInfo::execGetListInfoQDPC(bool bPost, bool bRetryForGenericError)";
const char* const kLogStop = "CQDCMNIFInfo::execGetListInfoQDPC() : Catch EQDStopFunctionException!!";
const char* const kLogException = "CQDCMNIFInfo::execGetListInfoQDPC() : Catch EQDException!!";
const char* const kLogError = "CQDCMNIFInfo::execGetListInfoQDPC() : Error!!";
const char* const kLogUnsupported = "CQDCMNIFInfo::execGetListInfoQDPC() : GetListInfo done.(Unsupported the NIF.)";
const char* const kLogSupported = "CQDCMNIFInfo::execGetListInfoQDPC() : GetListInfo done.(Supported the NIF.)";
// "QDPC.LockMode" while the list information is read.
constexpr unsigned char kListLockMode = 80;
// Hardware types and the model prefix of the bulk-serial devices.
constexpr long kBulkHardwareTypes[] = {0xA2, 0xAC, 0x112};
// The value serves both as a bit to test and as a whole SupportDevice value to write: a
// SupportDevice of 5 (binary 101) holds the bit, 3 (binary 011) does not.
constexpr long kSupportBulkSerial = 4;
// "QDPC.00_0000" of a repaired ZK-L interface.
constexpr long kZKLFunctions = 0xE000;
// Wait between unicast rounds after an error result.
constexpr int kRetryPauseMs = 1000;

// Find returns the position of the first match, so a match further on does not count: "ZK-L" sits
// at 3 in "QD ZK-L" and the test fails.
bool StartsWith(const CQDString& text, const char* prefix) { return text.Find(prefix) == 0; }
} // namespace

// Tells a property that is absent from one that holds 0 or an empty text, which GetPropertyValue
// with a conversion default cannot do. The pointer found under the lock is only compared with null
// and is not handed out, because the tree may change once the lock ends.
bool CQDCMNIFInfo::HasProperty(const char* path)
{
    CQDTargetLock lock(this);
    return FindProperty(path, false) != nullptr;
}

void CQDCMNIFInfo::SetPropertyBool(const char* path, bool value)
{
    CQDVariant v;
    v.SetBool(value);
    SetPropertyValue(path, v, true);
}

// The value is stored with 32 bits; where long is wider, the upper half is dropped, so pass only
// values that fit int32_t.
void CQDCMNIFInfo::SetPropertyLong(const char* path, long value)
{
    CQDVariant v;
    v.SetLong(static_cast<int32_t>(value));
    SetPropertyValue(path, v, true);
}

// Sends one request without listener or progress. A null and an empty packet list are treated
// alike, both reaching Request as null. Nothing is caught here: a failure travels to the caller as
// an exception, and the phases of execGetListInfoQDPC depend on that to change their way of
// asking.
void CQDCMNIFInfo::RequestPlain(const char* instanceName, const char* packetList, CQDModuleParamCollection& params)
{
    const bool bNamed = packetList != nullptr && *packetList != '\0';
    Request(instanceName, bNamed ? packetList : nullptr, nullptr, nullptr, nullptr, &params, 0, nullptr);
}

// Derives the bulk-serial state from what the device has reported so far, so it must run after the
// packets with the NIC name, hardware type and model name. ApplySNMPRule reads the BSFlag written
// here.
void CQDCMNIFInfo::ApplySupportDeviceRule()
{
    // The reported value is copied first because the rule below may replace SupportDevice
    // altogether.
    SetPropertyLong("SupportDevice_Original", GetPropertyValue("SupportDevice").ToLong(0));
    const CQDString nicName = GetPropertyValue("NICName").ToString("");
    const long hardwareType = GetPropertyValue("QDPC.00_0005_07.HardwareType").ToLong(-1);
    bool bBulk = StartsWith(nicName, "ZK-L");
    for (long type : kBulkHardwareTypes)
        bBulk = bBulk || hardwareType == type;
    // This overwrites rather than adds a bit: with hardware type 0xA2 a reported 3 becomes 4, and
    // the 3 survives only in SupportDevice_Original.
    if (bBulk)
        SetPropertyLong("SupportDevice", kSupportBulkSerial);
    // SupportDevice is read again so that a value just forced above counts too. A reported 6
    // (binary 110) sets the flag without any forcing.
    bool bs = (GetPropertyValue("SupportDevice").ToLong(0) & kSupportBulkSerial) != 0;
    if (HasProperty("QDPC.02_0000_01.ModelName"))
    {
        const CQDString model = GetPropertyValue("QDPC.02_0000_01.ModelName").ToString("");
        // An "RQ-" model sets the flag even if SupportDevice lacks the bit, with "RQ-K7100" as the
        // exception. The exception only keeps this test from setting the flag; a true from the
        // support bit stays.
        if (model.CompareNoCase("RQ-K7100") != 0 && StartsWith(model, "RQ-"))
            bs = true;
    }
    SetPropertyBool("BSFlag", bs);
}

// Needs BSFlag, so ApplySupportDeviceRule has to run first. The flag starts as false and is
// written on each path, so a true from an earlier reading does not outlive a device that no longer
// qualifies.
void CQDCMNIFInfo::ApplySNMPRule()
{
    bool flag = false;
    if (IsUnicastForUDP() && GetPropertyValue("NICName").ToString("").Find("QDSN") >= 0)
    {
        // A device with BSFlag must have bit value 8 of PSServiceEnableH set and its public
        // community enabled: 0x0C passes the bit test, 0x04 does not. Without BSFlag the unicast
        // state and the name are enough.
        if (GetPropertyValue("BSFlag").ToBool(false))
            flag = (GetPropertyValue("QDPC.03_0131.PSServiceEnableH").ToLong(0) & 8) != 0 &&
                   GetPropertyValue("QDPC.03_0140.PublicCommunityEnable").ToBool(false);
        else
            flag = true;
    }
    SetPropertyBool("SNMPFlag", flag);
}

// Sets the member that lets the power state and recovery commands talk to the device at all. Both
// conditions must hold: support 3 with command 0x0002 qualifies, while command 0x10000 does not,
// since its low 16 bits are 0. The rule only raises the member and does not clear it.
void CQDCMNIFInfo::ApplyPowerManagementRule()
{
    const long support = GetPropertyValue("QDPC.00_0100.SupportPowerMgmtFunction").ToLong(0);
    const long command = GetPropertyValue("QDPC.00_0110.PowerMgmtCommandSupport").ToLong(0) & 0xFFFF;
    if ((support & 1) != 0 && command != 0)
        m_bSupportRecoveryPowerSavingCommand = true;
}

// Needs the two MIB values from a request made before. An access support of 2 or more raises
// m_bSNMPv1Security, which execLoginQDPC reads to decide on its extra request; a lower or absent
// value leaves it as it was. The password member, by contrast, is assigned on each call and
// becomes false when its property is absent.
void CQDCMNIFInfo::ApplySNMPSecurityRules()
{
    if (HasProperty("MIB.kvsAdminMibAccessSupport") && GetPropertyValue("MIB.kvsAdminMibAccessSupport").ToLong(0) > 1)
        m_bSNMPv1Security = true;
    m_bAdminPasswordEnableFromSNMP =
        HasProperty("MIB.kvsAdminNicPasswordFlag") && GetPropertyValue("MIB.kvsAdminNicPasswordFlag").ToLong(0) == 1;
}

// Fills in the basic values of a ZK-L interface whose function word is not the expected one. It
// does nothing for other names or when "QDPC.00_0000" already equals 0xE000, so a repeated call
// after a repair costs no request.
void CQDCMNIFInfo::execSpecialProcessForZK_LDevice()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMNIFInfo::execSpecialProcessForZK_LDevice()");
    if (GetPropertyValue("NICName").ToString("").Find("ZK-L") < 0)
        return;
    if (HasProperty("QDPC.00_0000") && GetPropertyValue("QDPC.00_0000").ToLong(0) == kZKLFunctions)
        return;
    int route = QD_REQUEST_ROUTE_UNKNOWN;
    // The result is not looked at; whether QDPCType is present afterwards decides if the fixed
    // values may be written.
    RequestByRoute(BuildRouteName("GetPeculiar_QDPC", &route).GetBuffer(), "SupportInformation_force",
                   QD_CMW_GET_LIST_INFO, 0, false, false, false);
    if (!HasProperty("QDPC.00_0100.QDPCType"))
        return;
    SetPropertyLong("QDPC.00_0000", kZKLFunctions);
    SetPropertyLong("QDPCVersion", 57);
    SetPropertyLong("NICPhysicalType", 0);
    SetPropertyLong("EncryptionMode", 0);
    SetPropertyLong("EncryptionType", 1);
    SetPropertyLong("SupportDevice", kSupportBulkSerial);
}

// Reads the parts 2 to 4 that follow the first peculiar packet list: a base of "P_Broadcast" gives
// "P_Broadcast2", "P_Broadcast3" and "P_Broadcast4". The order matters, since the support rule
// after part 2 writes the BSFlag that the SNMP rule after part 3 reads. An exception in one part
// skips the later parts and rules.
void CQDCMNIFInfo::ReadPeculiarParts(const CQDString& io, const CQDString& base, CQDModuleParamCollection& params)
{
    CQDString list = base;
    list += "2";
    RequestPlain(io.GetBuffer(), list.GetBuffer(), params);
    ApplySupportDeviceRule();
    // Start again from the base; appending to the old list would give "P23" instead of "P3".
    list = base;
    list += "3";
    RequestPlain(io.GetBuffer(), list.GetBuffer(), params);
    ApplySNMPRule();
    list = base;
    list += "4";
    RequestPlain(io.GetBuffer(), list.GetBuffer(), params);
}

// Lets a device through when there is nothing to judge it by: no address in the record, no
// wrapper, or no subnets listed. Otherwise one matching subnet is enough.
bool CQDCMNIFInfo::IsInListedSubnet()
{
    if (!HasProperty("IPAddress"))
        return true;
    CQDSubnetInfoList* pList = m_pQDCMWrapper != nullptr ? m_pQDCMWrapper->GetApi()->GetSubnetInfoList() : nullptr;
    if (pList == nullptr || pList->GetCount() == 0)
        return true;
    CQDSocketAddress address = GetPropertyValue("IPAddress").ToSocketAddress("0.0.0.0");
    const CQDString host = address.GetHost();
    for (CQDSubnetInfoIterator it = pList->Begin(); !it.IsEnd(); it.Next())
    {
        CQDSocketAddress device(QD_SOCKADDR_PROTOCOL_UDP, host.GetBuffer(), 0, false);
        device.OrNotMask(it.Get()->GetMask().GetBuffer());
        if (device.GetNumericHost().Compare(it.Get()->GetMaskedAddress()) == 0)
            return true;
    }
    CQDString line("CQDCMNIFInfo::execGetListInfoQDPC() : Probe type=Subnet Broadcast UDP, search is off the subject=");
    line += host;
    DebugLine(__LINE__, line.GetBuffer());
    return false;
}

// Call it once the list request has succeeded, so that the values just read are not taken for
// modifications. The inner block ends the target lock before the version information is built.
void CQDCMNIFInfo::FinishListInformation()
{
    const int type = m_eProbeType;
    if (type == QD_PROBE_TYPE_SNMP || type == QD_PROBE_TYPE_QDPC || type == QD_PROBE_TYPE_BSUSB ||
        type == QD_PROBE_TYPE_BSCOM)
        m_bLocalNIF = true;
    {
        CQDTargetLock lock(this);
        ResetModifyProperties();
    }
    BuildVersionInfo();
}

// Returns false on each path so that a caller can report and leave in one statement. With bPost
// false nobody is notified and the return value is the only sign.
bool CQDCMNIFInfo::RemoveAsUnsupported(bool bPost)
{
    if (bPost)
        PostCompletion(QD_NIF_NOT_SUPPORTED, nullptr);
    return false;
}

// Phase 1 asks by unicast and may repeat, phase 2 checks the route or falls back to broadcast, and
// phase 3 reads the list information for the kind of record. True means that the information was
// read. False can come with a completion or without one: a stop and an unknown kind of record post
// nothing here, even with bPost true.
bool CQDCMNIFInfo::execGetListInfoQDPC(bool bPost, bool bRetryForGenericError)
{
    QD_TRACE_SCOPE(kModule, kFile, kSignature);
    if (m_pQDCMWrapper == nullptr)
        QD_THROW(EQDNullObjectException, kModule, kFile);
    // Set-up.
    m_bUnicast = false;
    CQDModuleParamCollection unicastParams;
    SetTimeouts(QD_CMW_GET_PECULIAR, unicastParams, false);
    int route = QD_REQUEST_ROUTE_UNKNOWN;
    std::unique_ptr<CQDStopWatch> pBudget = NewStopWatch(m_pQDCMWrapper->GetTimeout(QD_CMW_REBOOT_MAX));
    pBudget->Start();
    {
        CQDVariant lockMode;
        lockMode.SetByte(kListLockMode);
        SetPropertyValue("QDPC.LockMode", lockMode, true);
    }
    bool bRetry = bRetryForGenericError;

    // Phase 1: unicast.
    for (;;)
    {
        try
        {
            CQDString name = BuildRouteName("GetPeculiar_QDPC", &route);
            // The bulk routes count as unicast from the start of the round, but a failed round
            // still takes that back below.
            if (route == QD_REQUEST_ROUTE_BSUSB || route == QD_REQUEST_ROUTE_BSCOM)
                m_bUnicast = true;
            name += "_Unicast";
            RequestPlain(name.GetBuffer(), m_strPacketListPeculiar.GetBuffer(), unicastParams);
            // The flags are set as soon as the first answer arrives, before ReadPeculiarParts,
            // because its SNMP rule asks for the unicast state.
            m_bUnicast = true;
            SetPropertyBool("UnicastFlag", true);
            if (route == QD_DEFAULT_ROUTE_NETWORK)
                SetPropertyBool("UnicastFlagForUDP", m_bUnicast);
            CQDString io = BuildRouteName("IOData_QDPC", &route);
            io += "_Unicast";
            if (StartsWith(GetPropertyValue("NICName").ToString(""), "ZK-L"))
                execSpecialProcessForZK_LDevice();
            RequestByRoute(BuildRouteName("GetPeculiar_QDPC", &route).GetBuffer(), "SupportInformation",
                           QD_CMW_GET_LIST_INFO, 0, false, false, false);
            ReadPeculiarParts(io, m_strPacketListPeculiar, unicastParams);
            pBudget->Update();
            break;
        }
        catch (EQDStopFunctionException* pStop)
        {
            pStop->Delete();
            DebugLine(__LINE__, kLogStop);
            return false;
        }
        catch (EQDException* pException)
        {
            // The type must be determined before Delete ends the exception's life. Only an error
            // result keeps the retry going; any other failure makes this round the last.
            const bool bResult = dynamic_cast<EQDErrorResultException*>(pException) != nullptr;
            TraceObject(kModule, kFile, __LINE__, pException);
            pException->Delete();
            if (!bResult)
                bRetry = false;
            else if (bRetry && WaitCommandStop(kRetryPauseMs) == 0)
                return false;
        }
        // Reached only after a failed round. A round can fail after the flags were raised, for
        // example in part 3, so they are taken back here; otherwise phase 2 would skip the
        // broadcast.
        m_bUnicast = false;
        SetPropertyBool("UnicastFlag", false);
        if (route == QD_DEFAULT_ROUTE_NETWORK)
            SetPropertyBool("UnicastFlagForUDP", false);
        pBudget->Update();
        if (!bRetry)
            break;
        // The time budget is checked between rounds only, so a round already started runs to its
        // own end.
        bRetry = !pBudget->IsTimeout();
        pBudget->Start();
        if (!bRetry)
            break;
    }

    // Phase 2: route checks and broadcast.
    CQDModuleParamCollection params;
    SetTimeouts(QD_CMW_GET_LIST_INFO, params, false);
    if (route == QD_REQUEST_ROUTE_BSUSB)
    {
        // A bulk connection has no broadcast to fall back on, so a failed phase 1 settles it.
        if (!IsUnicast())
            return RemoveAsUnsupported(bPost);
        if (GetPropertyValue("ProbedLAN").ToBool(false))
        {
            try
            {
                // The instance name is fixed rather than built from the route, since this asks
                // whether a device reached over USB also answers on the LAN. A failure here only
                // clears the UDP flag and the command goes on.
                RequestPlain("GetPeculiar_QDPC_Unicast", m_strPacketListPeculiar.GetBuffer(), params);
                SetPropertyBool("UnicastFlagForUDP", true);
            }
            catch (EQDException* pException)
            {
                pException->Delete();
                SetPropertyBool("UnicastFlagForUDP", false);
            }
        }
    }
    else if (route == QD_REQUEST_ROUTE_BSCOM)
    {
        if (!IsUnicast())
            return RemoveAsUnsupported(bPost);
        SetPropertyBool("UnicastFlagForUDP", false);
    }
    else if (route == QD_DEFAULT_ROUTE_NETWORK)
    {
        if (m_eProbeType == QD_PROBE_TYPE_QDPC_SUBNET || m_eProbeType == QD_PROBE_TYPE_SNMP_SUBNET)
        {
            // A record probed by subnet must have answered by unicast and lie in a listed subnet.
            // The broadcast below is therefore not reached for these probe types.
            if (!IsUnicast() || !IsInListedSubnet())
                return RemoveAsUnsupported(bPost);
        }
        if (!IsUnicast())
        {
            try
            {
                const char* delivery = m_bLocalNetworkDBCEnable ? "_DirectedBroadcast" : "_Broadcast";
                CQDString name = BuildRouteName("GetPeculiar_QDPC", &route);
                name += delivery;
                CQDString broadcastList = m_strPacketListPeculiar;
                // The packet list gets "_Broadcast" for both ways of sending; only the instance
                // name tells directed from plain broadcast.
                broadcastList += "_Broadcast";
                RequestPlain(name.GetBuffer(), broadcastList.GetBuffer(), params);
                CQDString io = BuildRouteName("IOData_QDPC", &route);
                if (StartsWith(GetPropertyValue("NICName").ToString(""), "ZK-L"))
                    execSpecialProcessForZK_LDevice();
                RequestByRoute(io.GetBuffer(), "SupportInformation", QD_CMW_GET_LIST_INFO, 0, false, false, false);
                io += delivery;
                ReadPeculiarParts(io, broadcastList, params);
            }
            catch (EQDStopFunctionException* pStop)
            {
                pStop->Delete();
                DebugLine(__LINE__, kLogStop);
                return false;
            }
            catch (EQDException* pException)
            {
                pException->Delete();
                DebugLine(__LINE__, kLogException);
                return RemoveAsUnsupported(bPost);
            }
        }
    }

    // Phase 3: by the kind of record.
    CQDString io = BuildRouteName("IOData_QDPC", &route);
    if (m_eNIFInfoType == 0)
    {
        CDUIXmlGenerator* pGenerator = m_pQDCMWrapper->GetXmlGenerator();
        IQDXmlNode* pPeculiarNode = nullptr;
        // Without a matching template set the device counts as unsupported, although it answered.
        // The generator is released before the result is judged, so that the early return does not
        // keep it.
        const bool bFound = pGenerator->FindTemplateSet(this, m_strTemplateSetName, m_strPeculiarFile, m_strUIActionFile,
                                                        m_strSettingItemActionFile, &pPeculiarNode);
        m_pPeculiarFileElement = dynamic_cast<CQDXmlElement*>(pPeculiarNode);
        m_pQDCMWrapper->ReleaseXmlGenerator();
        if (!bFound)
        {
            DebugLine(__LINE__, kLogUnsupported);
            return RemoveAsUnsupported(bPost);
        }
        CQDString packetList("GetListInfo");
        CQDString templateSet("GetListInfo");
        // Both names start as "GetListInfo" and stay so unless the peculiar file supplies others.
        GetPeculiarPacketList("GetListInfo", &packetList, &templateSet);
        // The request itself receives the failure code and bPost, so the failure branch only logs
        // and returns.
        if (!RequestByRoute(io.GetBuffer(), packetList.GetBuffer(), QD_CMW_GET_LIST_INFO, QD_NIF_NOT_SUPPORTED, false,
                            bPost, false))
        {
            DebugLine(__LINE__, kLogError);
            return false;
        }
        ApplyPowerManagementRule();
        FinishListInformation();
        DebugDoneLine(__LINE__, kLogSupported, false);
        // The generator was given back during the device request and is fetched again, so it is
        // not held while waiting for the device.
        pGenerator = m_pQDCMWrapper->GetXmlGenerator();
        pGenerator->Generate(this, templateSet.GetBuffer(), &m_DUIInfoSetForListInfo, m_strPeculiarFile.GetBuffer(),
                             m_strUIActionFile.GetBuffer(), m_strSettingItemActionFile.GetBuffer(), "", 0, false);
        m_pQDCMWrapper->ReleaseXmlGenerator();
        m_DUIInfoSetForListInfo.RebuildTables();
    }
    else if (m_eNIFInfoType == 1)
    {
        // A record of this kind uses a fixed packet list, looks for no template set and generates
        // no list definition set. It applies the SNMP security rules here instead.
        if (!RequestByRoute(io.GetBuffer(), "GetListInfo_BatchSetting", QD_CMW_GET_LIST_INFO, QD_NIF_NOT_SUPPORTED,
                            false, bPost, false))
        {
            DebugLine(__LINE__, kLogError);
            return false;
        }
        ApplyPowerManagementRule();
        ApplySNMPSecurityRules();
        FinishListInformation();
        DebugLine(__LINE__, kLogSupported);
    }
    else
    {
        return false;
    }
    if (bPost)
        PostCompletion(QD_NIF_DONE_GET_LIST_INFO, nullptr);
    return true;
}
