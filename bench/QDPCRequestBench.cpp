// bench - benchmarks
// QDPCRequestBench: one QDPC unicast request as a device command sends it (the module engine
// started from the built archive, "IOData_QDPC_Unicast" with the packet list
// "SupportInformation_Unicast": function 00/0100, letter Q, one datagram each way) to a simulated
// device on loopback, beside the same request bytes sent and answered through a bare UDP socket.
// Time is wall time per request; "caller_cpu_us" is the CPU time per request of every thread of
// this process but the simulator's (the engine's workers included).
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <time.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "BenchQDPCSocket.h"
#include "DevSimTestSupport.h"
#include "QDException.h"
#include "QDTarget.h"

namespace
{
const char* const kDevice = "<Device address=\"%1\" mac=\"02:00:00:38:42:01\"/>";

std::string DeviceText()
{
    std::string text(kDevice);
    return text.replace(text.find("%1"), 2, DevSimBlockPrefix() + "1");
}

int64_t ProcessCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The CPU time of the simulator's thread so far (its scheduler statistics, in nanoseconds).
int64_t SimulatorCpuNs()
{
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return 0;
    int64_t nCpu = 0;
    while (dirent* entry = readdir(tasks))
    {
        const std::string folder = std::string("/proc/self/task/") + entry->d_name;
        std::string name;
        std::getline(std::ifstream(folder + "/comm"), name);
        if (name != CDevSimulator::kThreadName)
            continue;
        std::ifstream(folder + "/schedstat") >> nCpu;
        break;
    }
    closedir(tasks);
    return nCpu;
}

// Counts the caller's CPU time over the timed rounds.
class CCallerCpu
{
public:
    CCallerCpu() : m_nProcess(ProcessCpuNs()), m_nSimulator(SimulatorCpuNs()) {}
    void Report(benchmark::State& state) const
    {
        const double dCaller = static_cast<double>((ProcessCpuNs() - m_nProcess) - (SimulatorCpuNs() - m_nSimulator));
        state.counters["caller_cpu_us"] = dCaller / 1000.0 / static_cast<double>(state.iterations());
    }

private:
    int64_t m_nProcess;
    int64_t m_nSimulator;
};

void BM_QDPCUnicastRequest(benchmark::State& state)
{
    CDevSimEngine engine(DeviceText(), {});
    CQDTarget* pTarget = engine.TargetOf(0);
    int64_t nFailures = 0;
    CCallerCpu cpu;
    for (auto _ : state)
    {
        try
        {
            // No listener: the request runs on this thread and ends before it returns.
            pTarget->Request("IOData_QDPC_Unicast", "SupportInformation_Unicast", nullptr, nullptr, nullptr, nullptr, 0,
                             nullptr);
        }
        catch (EQDException* pEx)
        {
            ++nFailures;
            pEx->Delete();
        }
    }
    cpu.Report(state);
    state.counters["failures"] = static_cast<double>(nFailures);
}
BENCHMARK(BM_QDPCUnicastRequest)->UseRealTime()->MinTime(1.0)->Unit(benchmark::kMicrosecond);

void BM_BareSocketRequest(benchmark::State& state)
{
    CDevSimEngine engine(DeviceText(), {});
    CBareQDPCSocket client(DevSimBlockPrefix() + "1", engine.Simulator().Port(CDevSimulator::kQDPC));
    // The header of function 00/0100, letter Q, device number 0, no data: what the engine sends.
    const std::string strRequest("KAVROQ\x00\x00\x01\x00\x00\x00\x00\x00", 14);
    int64_t nFailures = 0;
    CCallerCpu cpu;
    for (auto _ : state)
        if (!client.Exchange(strRequest))
            ++nFailures;
    cpu.Report(state);
    state.counters["failures"] = static_cast<double>(nFailures);
}
BENCHMARK(BM_BareSocketRequest)->UseRealTime()->MinTime(1.0)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
