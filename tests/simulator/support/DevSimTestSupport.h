// simulator tests - support
// CDevSimEngine: the module engine started from the built qdres200.dat with the protocol modules,
// and the simulator on the test's own block 127.<a>.<b>.0/24 (from the process id), ephemeral
// ports moved into the engine through the three user constants. Routes of the search that the
// test does not name are not created, so nothing leaves loopback.
#pragma once

#include <cstdint>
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
std::string DevSimModelPath();

// One UDP socket of the machine (of the network namespace) as /proc/net/udp lists it.
struct SDevSimUdpSocket
{
    uint32_t m_nAddress = 0;  // local address, host byte order
    int m_nPort = 0;          // local port
    uint64_t m_nQueued = 0;   // bytes waiting in its receive queue
    uint64_t m_nDrops = 0;    // datagrams the kernel dropped for it
};
std::vector<SDevSimUdpSocket> DevSimUdpSockets();
// The datagrams the kernel dropped at the searcher's sockets: in a loopback namespace, where the
// simulator binds its own addresses, they alone are bound to 0.0.0.0.
uint64_t DevSimSearcherDrops();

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

// How a CDevSimEngine is set up beyond its devices and routes.
struct SDevSimEngineOptions
{
    // The archive's own ports (no port constants) and the simulator with broadcast and multicast,
    // for a private loopback namespace.
    bool m_bStandard = false;
    // The archive's probe repetitions and time-outs as shipped; otherwise shortened for tests
    // (one repetition after 300 ms, 1.5 s protocol time-outs).
    bool m_bShippedTimings = false;
    // The simulator's block and the search's subnet, e.g. "127.77.0.0/22"; empty: the test's own
    // /24 block, or 127.77.0.0/24 with m_bStandard.
    std::string m_strBlock;
    // Further attributes of the device file's root, e.g. " shuffleReplies=\"true\"".
    std::string m_strRootAttributes;
};

class CDevSimEngine
{
public:
    // strDevices: Device elements. vecRoutes: the search and polling routes to create (e.g.
    // "Probe.QDPC_for_UDP_Unicast"); every other route is left out.
    // bStandard: the archive unchanged (its ports, no user constants), the simulator on
    // 127.77.0.0/24 with broadcast and multicast, for a private loopback namespace.
    CDevSimEngine(const std::string& strDevices, const std::vector<std::string>& vecRoutes, bool bStandard = false);
    CDevSimEngine(const std::string& strDevices, const std::vector<std::string>& vecRoutes,
                  const SDevSimEngineOptions& options);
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
    // the stop took through pStopMs; onFound sees each target before the search's list goes.
    std::vector<std::string> SearchUntil(const char* szInstance, int nWaitMs, const std::function<bool(int)>& bDone,
                                         CDevSimListener& listener, double* pStopMs = nullptr,
                                         const std::function<void(CQDTarget*)>& onFound = {});

    std::string Value(CQDTarget* pTarget, const char* szPath);
    void SetValue(CQDTarget* pTarget, const char* szPath, const std::string& strValue);

private:
    CDevSimModel m_Model;
    std::unique_ptr<CDevSimulator> m_spSimulator;
    CQDCMApi m_Api;
    std::vector<CQDTarget*> m_vecTargets;
};
