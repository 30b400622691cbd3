// CoreModule tests
// CLoopManyPortCreator: port type "LOOPMANY", one non-unicast UDP port bound to 127.0.0.1.
#include "LoopManyPortCreator.h"

#include <Poco/Net/IPAddress.h>

#include "VLPort/DatagramSocketPort.h"
#include "VLSDK/VLResultCode.h"

namespace vlqtest
{

namespace
{

// Supplies a port creator whose requests go out through one socket bound to the loopback address,
// with the timeout read from a parameter table. Initialize and the first access to an empty table
// both fill it from the same defaults, so Create works even when Initialize has not run.
vlq::CVLPortCreator::ParameterTable Defaults()
{
    return vlq::CVLPortCreator::MakeParameterTable({{"TIMEOUT", 300, 1, 100000}});
}

} // namespace

uint32_t CLoopManyPortCreator::Initialize()
{
    GetParameters() = Defaults();
    return vlq::VL_OK;
}

uint32_t CLoopManyPortCreator::Terminate()
{
    return vlq::VL_OK;
}

vlq::VLPortList CLoopManyPortCreator::Create(const std::string& strRest, bool, const std::string&)
{
    auto* pPort = new vlq::CDatagramSocketPort(strRest, false, GetParameters().at("TIMEOUT").nValue);
    vlq::VLPortPtr spPort(pPort);
    pPort->Bind(Poco::Net::IPAddress("127.0.0.1"));
    return vlq::VLPortList{spPort};
}

uint32_t CLoopManyPortCreator::EnumeratePorts(std::vector<std::string>&)
{
    return vlq::VL_E_NOT_SUPPORTED;
}

vlq::CVLPortCreator::ParameterTable& CLoopManyPortCreator::GetParameters()
{
    // An empty table counts as not yet filled, so clearing it brings the defaults back at the next
    // access.
    if (m_table.empty())
        m_table = Defaults();
    return m_table;
}

void RegisterLoopManyPorts()
{
    static CLoopManyPortCreator s_creator;
    // The static initializer runs once however often this is called; the creator is static too,
    // because the registry is given its address.
    static const uint32_t s_nResult = vlq::CVLPortCreator::GetInstance().Register("LOOPMANY", &s_creator);
    (void)s_nResult;
}

} // namespace vlqtest
