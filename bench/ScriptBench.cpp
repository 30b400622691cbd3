// QDScript benchmarks
// ScriptBench: three programs (an arithmetic loop, function calls, string concatenation and
// comparisons) run by our interpreter and, side by side in the same process, by Lua 5.4.
//
// Compare the pairs with interleaved repetitions and medians, e.g.
//   ScriptBench --benchmark_repetitions=60 --benchmark_enable_random_interleaving=true
//               --benchmark_report_aggregates_only=true
// Without Lua 5.4 (liblua5.4-dev) at build time the Lua rows are skipped with a message.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "QDException.h"
#include "QDScript.h"
#include "QDScriptCollection.h"
#include "QDScriptCompiler.h"
#include "QDScriptParams.h"
#include "QDStringStream.h"

#ifdef QD_BENCH_HAVE_LUA
extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#endif

namespace
{
const int kLoopTurns = 10000;
const int kCalls = 1000;
const int kStringTurns = 1000;

// The same three programs in both languages. Our language groups a * b % c as (a * b) % c, as
// Lua does, so both compute the same results (checked through the "result" counters).
const char kSource[] =
    "int loop(int n) { int i; int s; s = 0; for (i = 0; i < n; i++) { s = s + i * 3 % 7; } return s; }\n"
    "int add(int a, int b) { return a + b; }\n"
    "int calls(int n) { int i; int s; s = 0; for (i = 0; i < n; i++) { s = add(s, i); } return s; }\n"
    "int strings(int n) { int i; int c; string s; string t; c = 0; t = \"item\";\n"
    "  for (i = 0; i < n; i++) { s = t + i; if (s == \"item7\") { c = c + 1; }\n"
    "    if (s < \"item5\") { c = c + 1; } if (s != t) { c = c + 1; } } return c; }\n";

[[maybe_unused]] const char kLuaSource[] =
    "function loop(n) local s = 0 for i = 0, n - 1 do s = s + i * 3 % 7 end return s end\n"
    "function add(a, b) return a + b end\n"
    "function calls(n) local s = 0 for i = 0, n - 1 do s = add(s, i) end return s end\n"
    "function strings(n) local c = 0 local t = \"item\"\n"
    "  for i = 0, n - 1 do local s = t .. i if s == \"item7\" then c = c + 1 end\n"
    "    if s < \"item5\" then c = c + 1 end if s ~= t then c = c + 1 end end return c end\n";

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

#ifdef QD_BENCH_HAVE_LUA
lua_State* LuaState()
{
    static lua_State* s_pLua = [] {
        lua_State* lua = luaL_newstate();
        luaL_openlibs(lua);
        if (luaL_dostring(lua, kLuaSource) != LUA_OK)
        {
            lua_close(lua);
            return static_cast<lua_State*>(nullptr);
        }
        return lua;
    }();
    return s_pLua;
}

void RunLua(benchmark::State& state, const char* function, int n)
{
    lua_State* lua = LuaState();
    if (lua == nullptr)
    {
        state.SkipWithError("the Lua programs did not load");
        return;
    }
    int64_t result = 0;
    for (auto _ : state)
    {
        lua_getglobal(lua, function);
        lua_pushinteger(lua, n);
        if (lua_pcall(lua, 1, 1, 0) != LUA_OK)
        {
            state.SkipWithError(lua_tostring(lua, -1));
            lua_pop(lua, 1);
            return;
        }
        result = lua_tointeger(lua, -1);
        lua_pop(lua, 1);
    }
    state.counters["result"] = static_cast<double>(result);
}
#else
void RunLua(benchmark::State& state, const char*, int)
{
    state.SkipWithError("Lua 5.4 not found at build time (install liblua5.4-dev): Lua side skipped");
}
#endif

void BM_ScriptLoop(benchmark::State& state) { RunScript(state, "loop", kLoopTurns); }
void BM_LuaLoop(benchmark::State& state) { RunLua(state, "loop", kLoopTurns); }
void BM_ScriptCalls(benchmark::State& state) { RunScript(state, "calls", kCalls); }
void BM_LuaCalls(benchmark::State& state) { RunLua(state, "calls", kCalls); }
void BM_ScriptStrings(benchmark::State& state) { RunScript(state, "strings", kStringTurns); }
void BM_LuaStrings(benchmark::State& state) { RunLua(state, "strings", kStringTurns); }
}  // namespace

BENCHMARK(BM_ScriptLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LuaLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptCalls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LuaCalls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptStrings)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LuaStrings)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
