// Window tests
// SimulatedDevices: simulated devices of the loopback simulator for the core owner's searches, and
// the demo profile of the user's options that finds them.
#pragma once

#include <memory>
#include <string>

class CDevSimModel;
class CDevSimulator;

// The devices of a simulator file (the root "DeviceSimulator"), of the generic model, bound with
// broadcast and answering over the built archive's definitions until destroyed. Throws the
// simulator's exception when it cannot start.
class CSimulatedDevices
{
public:
    explicit CSimulatedDevices(const std::string& strConfigText);
    ~CSimulatedDevices();
    CDevSimulator& Simulator() { return *m_pSimulator; }

    // The text of the demo devices of run.sh (five devices at the archive's ports).
    static std::string DemoDevicesText();
    // The demo devices started; null, with the simulator's message in strError, when they cannot
    // start.
    static std::unique_ptr<CSimulatedDevices> StartDemo(std::string& strError);

private:
    std::unique_ptr<CDevSimModel> m_pModel;
    std::unique_ptr<CDevSimulator> m_pSimulator;
};

// A MAC address as the records keep it: twelve hexadecimal digits in lower case, no separators.
std::string RecordMAC(const std::string& strMAC);

// The demo profile of run.sh (the search over the demo devices' range and subnet) as the user's
// options, in the test's private home.
void SeedDemoProfile();
