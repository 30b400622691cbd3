// devices tests - support
// SimulatorTestSupport: what the device tests that run against the loopback device simulator
// share: the test's own block, the simulator's ports in the engine, and the one search or
// polling route a test creates. Inline, so only the programs that link the simulator see it.
#pragma once

#include <unistd.h>

#include <string>

#include "DevSimXml.h"
#include "DevSimulator.h"
#include "QDCMApi.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"

// The test's block prefix "127.a.b." from the process id, apart from other test programs.
inline std::string SimulatorBlock()
{
    const int pid = static_cast<int>(getpid());
    return "127." + std::to_string(1 + pid % 250) + "." + std::to_string(1 + pid / 250 % 250) + ".";
}

// Every route of the engine moves to the simulator's ports (before the engine starts).
inline void UseSimulatorPorts(CQDCMApi* pApi, CDevSimulator& simulator)
{
    pApi->SetUserConst("QDPCPort", std::to_string(simulator.Port(CDevSimulator::kQDPC)).c_str(), nullptr, nullptr);
    pApi->SetUserConst("SNMPPort", std::to_string(simulator.Port(CDevSimulator::kSNMP)).c_str(), nullptr, nullptr);
    pApi->SetUserConst("SLPPort", std::to_string(simulator.Port(CDevSimulator::kSLP)).c_str(), nullptr, nullptr);
}

// Of the search and reboot-polling routes of the started engine's mapping only the named one
// ("Probe.QDPC_for_UDP_Unicast" ...) is created.
inline void CreateOnlyRoute(CQDCMApi* pApi, const std::string& route)
{
    CQDXmlDocument* pMapping = pApi->GetDefineDocument("ModuleMapping", false);
    for (CQDXmlElement* pTop : DevSimChildren(pMapping->GetDocumentElement(), "Instance"))
    {
        const std::string top = DevSimAttribute(pTop, "name");
        if (top != "Probe" && top != "RebootPolling")
            continue;
        for (CQDXmlElement* pRoute : DevSimChildren(pTop, "Instance"))
        {
            const std::string path = top + "." + DevSimAttribute(pRoute, "name");
            pApi->SetNotCreateInstance(path.c_str(), path == route);
        }
    }
}
