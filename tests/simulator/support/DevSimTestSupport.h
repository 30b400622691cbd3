// simulator tests - support
// CDevSimEngine: the module engine started from the built qdres200.dat with the protocol modules,
// and the simulator on the test's own block 127.<a>.<b>.0/24 (from the process id), ephemeral
// ports moved into the engine through the three user constants. Routes of the search that the
// test does not name are not created, so nothing leaves loopback.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DevSimConfig.h"
#include "DevSimModel.h"
#include "DevSimulator.h"
#include "QDCMApi.h"
#include "QDFunctionListener.h"

class CQDTarget;
class CQDTargetList;

// The test's block prefix, "127.a.b." from the process id.
std::string DevSimBlockPrefix();
// A device file text with the block and ephemeral ports around the given Device elements.
std::string DevSimConfigText(const std::string& strDevices);
// The same on 127.77.0.0/24 at the archive's ports.
std::string DevSimStandardConfigText(const std::string& strDevices);
std::string DevSimModelPath();

// Records the callbacks of a request.
class CDevSimListener : public IQDFunctionListener
{
public:
    void OnProbe(CQDCMApi*, CQDModuleInstance*, CQDTarget* pTarget, CQDCallbackInfo*) override;
    void OnFunctionEnd(CQDCMApi*, CQDModuleInstance*, CQDTarget*, CQDCallbackInfo*) override;
    void OnFunctionException(CQDCMApi*, CQDModuleInstance*, CQDTarget*, CQDCallbackInfo* pRecord) override;
    int m_nProbes = 0;
    bool m_bEnded = false;
    std::string m_strException;  // class name and message of an exception callback
    std::vector<CQDTarget*> m_vecProbed;
};

class CDevSimEngine
{
public:
    // strDevices: Device elements. vecRoutes: the search and polling routes to create (e.g.
    // "Probe.QDPC_for_UDP_Unicast"); every other route is left out.
    // bStandard: the archive unchanged (its ports, no user constants), the simulator on
    // 127.77.0.0/24 with broadcast and multicast, for a private loopback namespace.
    CDevSimEngine(const std::string& strDevices, const std::vector<std::string>& vecRoutes, bool bStandard = false);
    ~CDevSimEngine();

    CQDCMApi& Api() { return m_Api; }
    CDevSimulator& Simulator() { return *m_spSimulator; }
    CDevSimDevice& Device(size_t n) { return m_spSimulator->Device(n); }
    // Runs a device command on a target until it ends; "" or the exception's text. A to-address
    // sends it there whatever the target's address says.
    std::string Command(CQDTarget* pTarget, const char* szInstance, const char* szList, int nWaitMs = 15000,
                        const std::string& strToAddress = std::string());
    // A target that knows the device's address and MAC address, as a search leaves it.
    CQDTarget* TargetOf(size_t nDevice);
    // Runs the search for nWaitMs, or until it holds nEnough targets (0: the whole time); with
    // pPolled reboot polling (szInstance "RebootPolling") on that target, until it answers.
    std::vector<std::string> Search(const char* szInstance, int nWaitMs, CQDTarget* pPolled = nullptr, int nEnough = 0);
    // Runs the search until bDone (the number of targets so far) says so or nWaitMs have passed,
    // then stops it; the listener gets the callbacks. The MAC addresses of the targets; the time
    // the stop took through pStopMs.
    std::vector<std::string> SearchUntil(const char* szInstance, int nWaitMs, const std::function<bool(int)>& bDone,
                                         CDevSimListener& listener, double* pStopMs = nullptr);

    std::string Value(CQDTarget* pTarget, const char* szPath);
    void SetValue(CQDTarget* pTarget, const char* szPath, const std::string& strValue);

private:
    CDevSimModel m_Model;
    std::unique_ptr<CDevSimulator> m_spSimulator;
    CQDCMApi m_Api;
    std::vector<CQDTarget*> m_vecTargets;
};
