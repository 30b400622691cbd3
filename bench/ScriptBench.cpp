// QDScript benchmarks
// ScriptBench: a loop-and-arithmetic script and a function-call script, run by the interpreter and,
// in the same run, the same two programs in Lua 5.4 (the lua5.4 program) for comparison.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "QDException.h"
#include "QDScript.h"
#include "QDScriptCollection.h"
#include "QDScriptCompiler.h"
#include "QDScriptParams.h"
#include "QDStringStream.h"

namespace
{
const int kLoopTurns = 10000;
const int kCalls = 1000;

const char kSource[] =
    "int loop(int n) { int i; int s; s = 0; for (i = 0; i < n; i++) { s = s + i * 3 % 7; } return s; }\n"
    "int add(int a, int b) { return a + b; }\n"
    "int calls(int n) { int i; int s; s = 0; for (i = 0; i < n; i++) { s = add(s, i); } return s; }\n";

// The same work in Lua; arg[1] repetitions, prints the seconds of CPU time they took and the last result.
const char kLuaLoop[] =
    "local function loop(n) local s = 0 for i = 0, n - 1 do s = s + (i * 3) % 7 end return s end\n";
const char kLuaCalls[] =
    "local function add(a, b) return a + b end\n"
    "local function calls(n) local s = 0 for i = 0, n - 1 do s = add(s, i) end return s end\n";

CQDScriptCollection& Scripts()
{
    static CQDScriptCollection s_scripts;
    static const bool s_bCompiled = [] {
        CQDStringStream stream;
        stream.GetString() = CQDString(kSource);
        CQDScriptCompiler compiler;
        compiler.Compile("Bench", &stream, &s_scripts);
        return true;
    }();
    (void)s_bCompiled;
    return s_scripts;
}

void RunScript(benchmark::State& state, const char* function, int n)
{
    CQDScriptCollection& scripts = Scripts();
    const CQDScript* script = scripts.Find(function);
    int64_t result = 0;
    for (auto _ : state)
    {
        CQDScriptParams args;
        args.AddNew()->SetInt(n);
        try
        {
            script->Run(&args, &scripts, nullptr, nullptr);
        }
        catch (EQDException* ex)
        {
            state.SkipWithError(ex->GetMessage().GetBuffer());
            ex->Delete();
            return;
        }
        result = args.GetReturnValue().ToInt64(0);
    }
    state.counters["result"] = static_cast<double>(result);
}

// Runs the Lua functions once per benchmark iteration inside one lua5.4 process and reports their
// own CPU time per iteration, so that the process start is not counted.
void RunLua(benchmark::State& state, const char* functions, const char* call)
{
    const int64_t repetitions = static_cast<int64_t>(state.max_iterations);
    char path[] = "/tmp/qd_script_bench_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
    {
        state.SkipWithError("no temporary file");
        return;
    }
    std::string program = functions;
    program += "local r = tonumber(arg[1]) local result = 0 local t0 = os.clock()\n"
               "for k = 1, r do result = ";
    program += call;
    program += " end\nio.write(string.format('%.9f %d', os.clock() - t0, result))\n";
    const bool written = write(fd, program.data(), program.size()) == static_cast<ssize_t>(program.size());
    close(fd);
    double seconds = -1;
    long long result = 0;
    if (written)
    {
        const std::string command = "lua5.4 " + std::string(path) + " " + std::to_string(repetitions) + " 2>/dev/null";
        if (FILE* pipe = popen(command.c_str(), "r"))
        {
            if (std::fscanf(pipe, "%lf %lld", &seconds, &result) != 2)
                seconds = -1;
            pclose(pipe);
        }
    }
    unlink(path);
    if (seconds < 0)
    {
        state.SkipWithError("lua5.4 is not installed");
        return;
    }
    for (auto _ : state)
        state.SetIterationTime(seconds / static_cast<double>(repetitions));
    state.counters["result"] = static_cast<double>(result);
}

void BM_ScriptLoop(benchmark::State& state) { RunScript(state, "loop", kLoopTurns); }
void BM_ScriptCalls(benchmark::State& state) { RunScript(state, "calls", kCalls); }
void BM_LuaLoop(benchmark::State& state) { RunLua(state, kLuaLoop, ("loop(" + std::to_string(kLoopTurns) + ")").c_str()); }
void BM_LuaCalls(benchmark::State& state) { RunLua(state, kLuaCalls, ("calls(" + std::to_string(kCalls) + ")").c_str()); }
}  // namespace

BENCHMARK(BM_ScriptLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LuaLoop)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_ScriptCalls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LuaCalls)->Unit(benchmark::kMicrosecond)->UseManualTime();

BENCHMARK_MAIN();
