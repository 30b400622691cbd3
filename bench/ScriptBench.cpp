// QDScript benchmarks
// ScriptBench: three programs (an arithmetic loop, function calls, string concatenation and
// comparisons) run by our interpreter and, side by side in the same process, by Lua 5.4. Then the
// string and byte work of dialog scripts, written as they write it, beside the same in Lua: dotted
// addresses built and scanned one character at a time with Mid (and with MidB), a text scanned for
// a word with Mid at every position as an InStr would, and a checksum over a binary's bytes taken
// one at a time with SubBinary and BinaryToByte. The text and the binary are the bytes of the
// shipped options dialog's layout script (resources/app/Default/UIAction.scr).
//
// Compare the pairs with interleaved repetitions and medians, e.g.
//   ScriptBench --benchmark_repetitions=60 --benchmark_enable_random_interleaving=true
//               --benchmark_report_aggregates_only=true
// Without Lua 5.4 (liblua5.4-dev) at build time the Lua rows are skipped with a message.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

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
const int kAddresses = 1000;

// The same three programs in both languages. Our language groups a * b % c as (a * b) % c, as
// Lua does, so both compute the same results (checked through the "result" counters).
const char kSource[] =
    "int loop(int n) { int i; int s; s = 0; for (i = 0; i < n; i++) { s = s + i * 3 % 7; } return s; }\n"
    "int add(int a, int b) { return a + b; }\n"
    "int calls(int n) { int i; int s; s = 0; for (i = 0; i < n; i++) { s = add(s, i); } return s; }\n"
    "int strings(int n) { int i; int c; string s; string t; c = 0; t = \"item\";\n"
    "  for (i = 0; i < n; i++) { s = t + i; if (s == \"item7\") { c = c + 1; }\n"
    "    if (s < \"item5\") { c = c + 1; } if (s != t) { c = c + 1; } } return c; }\n"
    // Dots counted and digits summed over n dotted addresses.
    "int dotted(int n) { int i; int j; int c; int d; string a; string ch; c = 0;\n"
    "  for (i = 0; i < n; i++) { a = \"192.168.\" + i % 256 + \".\" + (i % 200 + 1);\n"
    "    for (j = 0; j < Len(a); j++) { ch = Mid(a, j, 1); if (ch == \".\") { c = c + 1; } else { d = ch; c = c + d; } } }\n"
    "  return c; }\n"
    "int dottedB(int n) { int i; int j; int c; int d; string a; string ch; c = 0;\n"
    "  for (i = 0; i < n; i++) { a = \"192.168.\" + i % 256 + \".\" + (i % 200 + 1);\n"
    "    for (j = 0; j < LenB(a); j++) { ch = MidB(a, j, 1); if (ch == \".\") { c = c + 1; } else { d = ch; c = c + d; } } }\n"
    "  return c; }\n"
    // Where the word stands in the text: the number of places and the sum of their positions.
    "int find(string t, string w) { int j; int c; int n; n = Len(w); c = 0;\n"
    "  for (j = 0; j + n <= Len(t); j++) { if (Mid(t, j, n) == w) { c = c + 1000000 + j; } }\n"
    "  return c; }\n"
    "int checksum(binary b) { int j; int s; s = 0;\n"
    "  for (j = 0; j < DataLength(b); j++) { s = (s + BinaryToByte(SubBinary(b, j, 1))) % 65536; }\n"
    "  return s; }\n";

[[maybe_unused]] const char kLuaSource[] =
    "function loop(n) local s = 0 for i = 0, n - 1 do s = s + i * 3 % 7 end return s end\n"
    "function add(a, b) return a + b end\n"
    "function calls(n) local s = 0 for i = 0, n - 1 do s = add(s, i) end return s end\n"
    "function strings(n) local c = 0 local t = \"item\"\n"
    "  for i = 0, n - 1 do local s = t .. i if s == \"item7\" then c = c + 1 end\n"
    "    if s < \"item5\" then c = c + 1 end if s ~= t then c = c + 1 end end return c end\n"
    "function dotted(n) local c = 0\n"
    "  for i = 0, n - 1 do local a = \"192.168.\" .. i % 256 .. \".\" .. (i % 200 + 1)\n"
    "    for j = 1, #a do local ch = string.sub(a, j, j) if ch == \".\" then c = c + 1 else c = c + tonumber(ch) end end end\n"
    "  return c end\n"
    "function find(t, w) local c = 0 local n = #w\n"
    "  for j = 1, #t - n + 1 do if string.sub(t, j, j + n - 1) == w then c = c + 1000000 + j - 1 end end\n"
    "  return c end\n"
    "function checksum(b) local s = 0\n"
    "  for j = 1, #b do s = (s + string.byte(b, j)) % 65536 end\n"
    "  return s end\n";

// The bytes of a shipped dialog script, the text and binary of the scans.
const std::string& ShippedScript()
{
    static const std::string s_text = [] {
        std::ifstream file(QD_BENCH_SOURCE_DIR "/resources/app/Default/UIAction.scr", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }();
    return s_text;
}

// The word the scan looks for in the shipped script: every list change marks the dialog modified.
const char kWord[] = "SetModify";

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

// Runs the function with the arguments that fill gives it, every round anew.
template <class TFill>
void RunScriptWith(benchmark::State& state, const char* function, TFill fill)
{
    CQDScriptCollection& scripts = Scripts();
    const CQDScript* script = scripts.Find(function);
    int64_t result = 0;
    for (auto _ : state)
    {
        CQDScriptParams args;
        fill(args);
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

void RunScript(benchmark::State& state, const char* function, int n)
{
    RunScriptWith(state, function, [n](CQDScriptParams& args) { args.AddNew()->SetInt(n); });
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

// Runs the function with the arguments that push puts on the stack (it returns their number).
template <class TPush>
void RunLuaWith(benchmark::State& state, const char* function, TPush push)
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
        const int nArgs = push(lua);
        if (lua_pcall(lua, nArgs, 1, 0) != LUA_OK)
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

void RunLua(benchmark::State& state, const char* function, int n)
{
    RunLuaWith(state, function, [n](lua_State* lua) {
        lua_pushinteger(lua, n);
        return 1;
    });
}

int PushFindArguments(lua_State* lua)
{
    lua_pushlstring(lua, ShippedScript().data(), ShippedScript().size());
    lua_pushstring(lua, kWord);
    return 2;
}

int PushChecksumArgument(lua_State* lua)
{
    lua_pushlstring(lua, ShippedScript().data(), ShippedScript().size());
    return 1;
}
#else
void RunLua(benchmark::State& state, const char*, int)
{
    state.SkipWithError("Lua 5.4 not found at build time (install liblua5.4-dev): Lua side skipped");
}
#endif

void FillFindArguments(CQDScriptParams& args)
{
    args.AddNew()->SetString(ShippedScript().c_str(), QD_CHARSET_UTF8);
    args.AddNew()->SetString(kWord, QD_CHARSET_UTF8);
}

void FillChecksumArgument(CQDScriptParams& args)
{
    args.AddNew()->SetBinary(ShippedScript().data(), static_cast<int>(ShippedScript().size()));
}

void BM_ScriptLoop(benchmark::State& state) { RunScript(state, "loop", kLoopTurns); }
void BM_LuaLoop(benchmark::State& state) { RunLua(state, "loop", kLoopTurns); }
void BM_ScriptCalls(benchmark::State& state) { RunScript(state, "calls", kCalls); }
void BM_LuaCalls(benchmark::State& state) { RunLua(state, "calls", kCalls); }
void BM_ScriptStrings(benchmark::State& state) { RunScript(state, "strings", kStringTurns); }
void BM_LuaStrings(benchmark::State& state) { RunLua(state, "strings", kStringTurns); }
void BM_ScriptDottedMid(benchmark::State& state) { RunScript(state, "dotted", kAddresses); }
void BM_ScriptDottedMidB(benchmark::State& state) { RunScript(state, "dottedB", kAddresses); }
// Lua has one kind of string: its byte scan is the same program.
void BM_LuaDotted(benchmark::State& state) { RunLua(state, "dotted", kAddresses); }
void BM_ScriptFindMid(benchmark::State& state) { RunScriptWith(state, "find", FillFindArguments); }
void BM_ScriptChecksum(benchmark::State& state) { RunScriptWith(state, "checksum", FillChecksumArgument); }
#ifdef QD_BENCH_HAVE_LUA
void BM_LuaFind(benchmark::State& state) { RunLuaWith(state, "find", PushFindArguments); }
void BM_LuaChecksum(benchmark::State& state) { RunLuaWith(state, "checksum", PushChecksumArgument); }
#else
void BM_LuaFind(benchmark::State& state) { RunLua(state, "find", 0); }
void BM_LuaChecksum(benchmark::State& state) { RunLua(state, "checksum", 0); }
#endif
}  // namespace

BENCHMARK(BM_ScriptLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LuaLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptCalls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LuaCalls)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptStrings)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LuaStrings)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptDottedMid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptDottedMidB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LuaDotted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptFindMid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LuaFind)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScriptChecksum)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LuaChecksum)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
