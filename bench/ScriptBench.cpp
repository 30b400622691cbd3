// QDScript benchmarks
// ScriptBench: a loop-and-arithmetic script and a function-call script, run by the interpreter.
#include <benchmark/benchmark.h>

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

void BM_ScriptLoop(benchmark::State& state) { RunScript(state, "loop", kLoopTurns); }
void BM_ScriptCalls(benchmark::State& state) { RunScript(state, "calls", kCalls); }
}  // namespace

BENCHMARK(BM_ScriptLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptCalls)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
