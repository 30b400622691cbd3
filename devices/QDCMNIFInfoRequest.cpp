// QDDevices - device records
// QDCMNIFInfoRequest: the request operations that every QDPC command of the record uses: the
// per-module time-outs and retries, the route and delivery suffixes of instance and packet-list
// names, requests by route and the packet lists that the peculiar file maps.
#include <string>

#include "QDCMNIFInfo.h"
#include "QDCMNIFInfoSupport.h"
#include "QDCMWrapper.h"
#include "QDException.h"
#include "QDModuleParamCollection.h"
#include "QDTrace.h"
#include "QDXmlAttribute.h"
#include "QDXmlElement.h"

using namespace QDNIFInfoSupport;

namespace
{
// The device's result code that "SupportInformation" answers when it has nothing to report.
constexpr int kNoSupportInformation = 0x1000;
const char* const kSupportInformation = "SupportInformation";
} // namespace

// A SOAP record gets no entries. Without priority only the QDPC and SNMP modules are set, with 0
// as the mark for the table's own time-out. With priority m_lPrioriTimeout replaces it for four
// modules; if that is 0 they use the table too, as SetTimeoutRetry reads 0 as no override.
void CQDCMNIFInfo::SetTimeouts(int index, CQDModuleParamCollection& params, bool bPriority)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCMNIFInfo::SetTimeouts(int index, CQDModuleParamCollection& params, bool bPriority)");
    QD_WRAP_BEGIN
        if (IsSupportSOAP())
            return;
        if (!bPriority)
        {
            SetTimeoutRetry(index, params, "QDMDQDPC", 0);
            SetTimeoutRetry(index, params, "QDMDSNMP", 0);
            return;
        }
        SetTimeoutRetry(index, params, "QDMDQDPC", m_lPrioriTimeout);
        SetTimeoutRetry(index, params, "QDMDSNMP", m_lPrioriTimeout);
        // The serial and USB links answer a little sooner than the network gives up.
        const long serial = static_cast<long>(m_lPrioriTimeout * 0.9);
        // A priority time-out of 5000 ms gives 4500 for these two modules.
        SetTimeoutRetry(index, params, "QDMDBSUSB", serial);
        SetTimeoutRetry(index, params, "QDMDBSCOM", serial);
    QD_WRAP_END(kModule, kFile)
}

// A nonzero override replaces the time-out but not the retry, which still comes from the row of
// index. The stored retry is one more than the table's, so 2 becomes 3. The entries are named by
// module, such as "QDMDQDPC.timeout" and "QDMDQDPC.retry".
void CQDCMNIFInfo::SetTimeoutRetry(int index, CQDModuleParamCollection& params, const char* moduleName,
                                   long overrideTimeout)
{
    QD_WRAP_BEGIN
        if (m_pQDCMWrapper == nullptr)
            QD_THROW(EQDNullObjectException, kModule, kFile);
        const std::string module = moduleName != nullptr ? moduleName : "";
        CQDModuleParam* pTimeout = params.FindOrCreate((module + ".timeout").c_str(), true);
        const long timeout = overrideTimeout != 0 ? overrideTimeout : m_pQDCMWrapper->GetTimeout(index);
        pTimeout->SetLong(static_cast<int32_t>(timeout));
        CQDModuleParam* pRetry = params.FindOrCreate((module + ".retry").c_str(), true);
        pRetry->SetLong(m_pQDCMWrapper->GetRetry(index) + 1);
    QD_WRAP_END(kModule, kFile)
}

// A known route in *pRoute is used as it is. QD_REQUEST_ROUTE_UNKNOWN is resolved from
// "DefaultRoute" and written back, so a caller that passes the same variable again keeps one route
// for a series of names. "GetList" becomes "GetList_BSUSB" or "GetList_BSCOM"; other routes add
// nothing. An empty name returns before *pRoute is touched.
CQDString CQDCMNIFInfo::BuildRouteName(const char* baseName, int* pRoute)
{
    QD_WRAP_BEGIN
        CQDString name(baseName != nullptr ? baseName : "");
        if (name.GetLength() == 0)
            return name;
        int route = pRoute != nullptr ? *pRoute : QD_REQUEST_ROUTE_UNKNOWN;
        if (route == QD_REQUEST_ROUTE_UNKNOWN)
        {
            route = GetPropertyValue("DefaultRoute").ToInt(QD_REQUEST_ROUTE_UNKNOWN);
            if (pRoute != nullptr)
                *pRoute = route;
        }
        if (route == QD_REQUEST_ROUTE_BSUSB)
            name += "_BSUSB";
        else if (route == QD_REQUEST_ROUTE_BSCOM)
            name += "_BSCOM";
        return name;
    QD_WRAP_END(kModule, kFile)
}

// Appends to both names in place, so call it once per pair. Unicast wins over directed broadcast.
// Directed broadcast has its own instance but shares the broadcast packet list: "Get" and "List"
// become "Get_DirectedBroadcast" and "List_Broadcast".
void CQDCMNIFInfo::AddRouteSuffixes(CQDString& instance, CQDString& packetList)
{
    if (IsUnicast())
    {
        instance += "_Unicast";
        packetList += "_Unicast";
    }
    else if (m_bLocalNetworkDBCEnable)
    {
        instance += "_DirectedBroadcast";
        packetList += "_Broadcast";
    }
    else
    {
        instance += "_Broadcast";
        packetList += "_Broadcast";
    }
}

long CQDCMNIFInfo::PacketCountByRoute(const CQDString& instanceName, const CQDString& packetListName)
{
    QD_WRAP_BEGIN
        if (m_pQDCMWrapper == nullptr)
            return 0;
        // The copies take the suffixes and the caller's names stay plain. TryRequestByRoute adds
        // the same suffixes, so the count fits the request as long as the route does not change in
        // between.
        CQDString instance = instanceName;
        CQDString packetList = packetListName;
        AddRouteSuffixes(instance, packetList);
        return m_pQDCMWrapper->GetApi()->GetPacketCount(instance.GetBuffer(), packetList.GetBuffer());
    QD_WRAP_END(kModule, kFile)
}

// On false, *ppFailure holds the exception and the caller has to delete it or pass it on; with a
// null ppFailure it is deleted here. On true, *ppFailure is not written. Exceptions from
// SetTimeouts are raised before the try block and go straight to the caller.
bool CQDCMNIFInfo::TryRequestByRoute(const char* instanceName, const char* packetListName, int timeoutIndex,
                                     bool bListener, bool bPriority, EQDException** ppFailure)
{
    QD_TRACE_SCOPE(kModule, kFile,
                   "bool CQDCMNIFInfo::TryRequestByRoute(const char* instanceName, const char* packetListName, int "
                   "timeoutIndex, bool bListener, bool bPriority, EQDException** ppFailure)");
    CQDModuleParamCollection params;
    SetTimeouts(timeoutIndex, params, bPriority);
    CQDString instance(instanceName != nullptr ? instanceName : "");
    CQDString packetList(packetListName != nullptr ? packetListName : "");
    AddRouteSuffixes(instance, packetList);
    try
    {
        Request(instance.GetBuffer(), packetList.GetBuffer(), nullptr, bListener ? this : nullptr, nullptr, &params, 0,
                nullptr);
        return true;
    }
    catch (EQDException* pException)
    {
        auto* pResult = dynamic_cast<EQDErrorResultException*>(pException);
        // The comparison needs the plain name, because packetList already carries its route
        // suffix. The code counts as success for this one list; with another list it is a failure.
        if (pResult != nullptr && pResult->GetResultCode() == kNoSupportInformation &&
            CQDString(packetListName != nullptr ? packetListName : "").Compare(kSupportInformation) == 0)
        {
            pException->Delete();
            return true;
        }
        if (ppFailure != nullptr)
            *ppFailure = pException;
        else
            pException->Delete();
        return false;
    }
}

// A false return has three forms. A stop clears m_bCommandResult and posts nothing. With a
// failType and bPost the result is cleared and the exception handed to PostCompletion. Otherwise
// the exception is deleted and m_bCommandResult keeps its value, so the caller decides what the
// failure means.
bool CQDCMNIFInfo::RequestByRoute(const char* instanceName, const char* packetListName, int timeoutIndex,
                                  int failType, bool bListener, bool bPost, bool bPriority)
{
    QD_TRACE_SCOPE(kModule, kFile,
                   "bool CQDCMNIFInfo::RequestByRoute(const char* instanceName, const char* packetListName, int "
                   "timeoutIndex, int failType, bool bListener, bool bPost, bool bPriority)");
    EQDException* pFailure = nullptr;
    if (TryRequestByRoute(instanceName, packetListName, timeoutIndex, bListener, bPriority, &pFailure))
        return true;
    // A stopped command ends without a completion.
    if (dynamic_cast<EQDStopFunctionException*>(pFailure) != nullptr)
    {
        pFailure->Delete();
        m_bCommandResult = false;
        DebugLine(__LINE__, "CQDCMNIFInfo::RequestByRoute() : Catch EQDStopFunctionException!!");
        return false;
    }
    if (failType != 0 && bPost)
    {
        m_bCommandResult = false;
        PostCompletion(failType, pFailure);
        return false;
    }
    pFailure->Delete();
    return false;
}

// An output is written only when the command's element has the attribute, so callers fill in their
// defaults first. The node check tells an absent attribute, which keeps the default, from an empty
// one, which replaces it. Either output pointer may be null.
void CQDCMNIFInfo::GetPeculiarPacketList(const char* commandName, CQDString* pPacketList, CQDString* pTemplateSet)
{
    QD_WRAP_BEGIN
        if (m_pPeculiarFileElement == nullptr || commandName == nullptr)
            return;
        CQDString name("qdcmw:");
        name += commandName;
        CQDXmlElement* pElement = m_pPeculiarFileElement->GetChildElement(name.GetBuffer());
        if (pElement == nullptr)
            return;
        if (pPacketList != nullptr && pElement->GetAttributeNode("packetList") != nullptr)
            *pPacketList = pElement->GetAttribute("packetList");
        if (pTemplateSet != nullptr && pElement->GetAttributeNode("templateSet") != nullptr)
            *pTemplateSet = pElement->GetAttribute("templateSet");
    QD_WRAP_END(kModule, kFile)
}
