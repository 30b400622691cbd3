// CoreModule - core communication library
// CVLPortCreator: the registry of port types; makes ports from "TYPE:rest" port descriptions.
#include "VLPort/VLPortCreator.h"

#include <new>

#include <Poco/Net/NetException.h>

#include "VLLog/VLLog.h"
#include "VLSDK/StaticRegistration.h"
#include "VLSDK/VLResultCode.h"

namespace vlq
{

// Maps port type names to creators and routes each request to the creator its text names. Creating
// ports and reading or setting parameters go through FindCreator, which splits "TYPE:rest" and
// searches the map; EnumeratePorts searches it by bare type name. Look-ups reach the map through
// Creators, which first has the built-in types registered, while Register writes to it directly.
// The registry keeps plain pointers, so a creator must outlive every later call. No lock is taken
// here.
CVLPortCreator& CVLPortCreator::GetInstance()
{
    static CVLPortCreator s_instance;
    return s_instance;
}

CVLPortCreator::ParameterTable CVLPortCreator::MakeParameterTable(std::initializer_list<PortParameter> defaults)
{
    ParameterTable table;
    // The record's own name becomes the key; of two records with the same name, the later one
    // wins. Defaults are not checked against their bounds.
    for (const PortParameter& param : defaults)
        table[param.strName] = param;
    return table;
}

std::map<std::string, CVLPortCreator::IPortCreate*>& CVLPortCreator::Creators()
{
    // Runs before every look-up, so callers need no set-up call first.
    RegisterBuiltInComponents();
    return m_mapCreators;
}

uint32_t CVLPortCreator::Register(const std::string& strType, IPortCreate* pCreator)
{
    if (pCreator == nullptr)
        return VL_E_INVALID_ARG;
    // Uses the member and not Creators(), since a registration made from within
    // RegisterBuiltInComponents would otherwise enter it again. emplace leaves an existing entry
    // untouched.
    return m_mapCreators.emplace(strType, pCreator).second ? VL_OK : VL_E_INVALID_ARG;
}

uint32_t CVLPortCreator::FindCreator(const std::string& strSpec, char cSeparator, IPortCreate*& pCreator,
                                     std::string& strRest)
{
    // Only the first separator counts, so the rest may hold more of them: "UDP:[fe80::1]" gives
    // "UDP" and "[fe80::1]". "UDP:" is accepted with an empty rest. Both outputs stay unchanged on
    // failure.
    const size_t nPos = strSpec.find(cSeparator);
    if (nPos == std::string::npos)
        return VL_E_INVALID_ARG;
    const auto it = Creators().find(strSpec.substr(0, nPos));
    if (it == Creators().end())
        return VL_E_INVALID_ARG;
    pCreator = it->second;
    strRest = strSpec.substr(nPos + 1);
    return VL_OK;
}

uint32_t CVLPortCreator::Create(const std::string& strSpec, VLPortList& listPorts, bool bUnicast,
                                const std::string& strLocalAddress)
{
    IPortCreate* pCreator = nullptr;
    std::string strRest;
    // A description that fails here leaves listPorts as the caller passed it; only a throwing
    // creator empties it.
    const uint32_t nResult = FindCreator(strSpec, kVLPortSpecSeparator, pCreator, strRest);
    if (nResult != VL_OK)
        return nResult;
    try
    {
        listPorts = pCreator->Create(strRest, bUnicast, strLocalAddress);
        return VL_OK;
    }
    catch (const Poco::Exception& e)
    {
        // Network-layer failures (unparsable or unresolvable host, bind, socket options).
        CVLLog::Exception(e, __FILE__, __LINE__);
        // The creator threw before the assignment took place, so the list may still hold the
        // caller's earlier ports; clearing it releases those references.
        listPorts.clear();
        return VL_E_INVALID_ARG;
    }
    catch (const std::bad_alloc& e)
    {
        CVLLog::Error("%s:%x %s", "Create", VL_E_OUT_OF_MEMORY, e.what());
        listPorts.clear();
        return VL_E_OUT_OF_MEMORY;
    }
    catch (...)
    {
        CVLLog::Error("%s:%x %s", "Create", VL_E_INVALID_ARG, "FAILED TO NEW Ports!");
        listPorts.clear();
        return VL_E_INVALID_ARG;
    }
}

CVLPortCreator::PortParameter* CVLPortCreator::FindParameter(const std::string& strSpec)
{
    IPortCreate* pCreator = nullptr;
    std::string strName;
    if (FindCreator(strSpec, kVLPortSpecSeparator, pCreator, strName) != VL_OK)
        return nullptr;
    ParameterTable& table = pCreator->GetParameters();
    const auto it = table.find(strName);
    // Points into the creator's own table, so a write through it in SetParameter changes the value
    // for the whole process.
    return it != table.end() ? &it->second : nullptr;
}

uint32_t CVLPortCreator::GetParameter(const std::string& strSpec, int& nValue)
{
    const PortParameter* pParam = FindParameter(strSpec);
    if (pParam == nullptr)
        return VL_E_INVALID_ARG;
    nValue = pParam->nValue;
    return VL_OK;
}

uint32_t CVLPortCreator::SetParameter(const std::string& strSpec, int nValue)
{
    PortParameter* pParam = FindParameter(strSpec);
    // The null test must come first, as the bounds are read through the pointer.
    if (pParam == nullptr || nValue < pParam->nMinimum || nValue > pParam->nMaximum)
        return VL_E_INVALID_ARG;
    pParam->nValue = nValue;
    return VL_OK;
}

uint32_t CVLPortCreator::EnumeratePorts(const std::string& strType, std::vector<std::string>& vecNames)
{
    // The whole text is the key here: "UDP" is found, "UDP:" is not.
    const auto it = Creators().find(strType);
    if (it == Creators().end())
        return VL_E_INVALID_ARG;
    return it->second->EnumeratePorts(vecNames);
}

uint32_t CVLPortCreator::CallEveryCreator(uint32_t (IPortCreate::*pfnStep)())
{
    uint32_t nFirst = VL_OK;
    for (auto& entry : Creators())
    {
        const uint32_t nResult = (entry.second->*pfnStep)();
        // Later results are dropped once a failure is held: 0, 0x80000003, 0x80000005 answers
        // 0x80000003. The loop still goes on, so one failing type does not keep the others from
        // being initialised or terminated.
        if (nFirst == VL_OK)
            nFirst = nResult;
    }
    return nFirst;
}

uint32_t CVLPortCreator::InitializeCreators()
{
    return CallEveryCreator(&IPortCreate::Initialize);
}

uint32_t CVLPortCreator::TerminateCreators()
{
    return CallEveryCreator(&IPortCreate::Terminate);
}

} // namespace vlq
