// CoreModule tests
// CLoopManyPortCreator: port type "LOOPMANY", one non-unicast UDP port bound to 127.0.0.1.
#pragma once

#include "VLPort/VLPortCreator.h"

namespace vlqtest
{

// A request through this port type collects replies from every loopback peer as a broadcast does,
// without leaving the loopback interface. Its one parameter is "TIMEOUT" (default 300 ms).
class CLoopManyPortCreator : public vlq::CVLPortCreator::IPortCreate
{
public:
    uint32_t Initialize() override;
    uint32_t Terminate() override;
    vlq::VLPortList Create(const std::string& strRest, bool bUnicast, const std::string& strLocalAddress) override;
    uint32_t EnumeratePorts(std::vector<std::string>& vecNames) override;
    vlq::CVLPortCreator::ParameterTable& GetParameters() override;

private:
    vlq::CVLPortCreator::ParameterTable m_table;
};

// Registers "LOOPMANY" once per process.
void RegisterLoopManyPorts();

} // namespace vlqtest
