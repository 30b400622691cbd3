// bench - benchmarks
// BenchPrivateNamespace: the main of a benchmark of the window side over simulated devices. The
// program runs itself again inside its own private /tmp and loopback-only network namespace
// (tools/private-tmp.sh, tools/loopback-netns.sh), runs its benchmarks there and ends the process
// with the core's threads and the display still running.
#pragma once

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DevSimulator.h"

// The whole main: returns only when the program cannot run itself again.
inline int QDBenchMainInPrivateNamespace(int argc, char** argv)
{
    if (!CDevSimulator::IsLoopbackOnly() && getenv("QD_BENCH_INSIDE") == nullptr)
    {
        setenv("QD_BENCH_INSIDE", "1", 1);
        static std::string strTmp = std::string(QD_BENCH_SOURCE_DIR) + "/tools/private-tmp.sh";
        static std::string strNetns = std::string(QD_BENCH_SOURCE_DIR) + "/tools/loopback-netns.sh";
        char self[4096] = {0};
        const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
        static std::string strProgram = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string(argv[0]);
        std::vector<char*> args = {strTmp.data(), strNetns.data(), strProgram.data()};
        for (int i = 1; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        execv(strTmp.c_str(), args.data());
        std::perror("private-tmp.sh");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The core, its threads and the display end with the process.
    std::fflush(stdout);
    _exit(0);
}
