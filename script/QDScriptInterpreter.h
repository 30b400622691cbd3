// QDScript - script engine
// QDScriptInterpreter: CQDScriptInterpreter, one run of a compiled function on a stack of CQDVariant values.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "QDScriptDebugListener.h"
#include "QDScriptParamsStack.h"
#include "QDVariant.h"

class CQDScript;
class CQDScriptCollection;
class CQDScriptParams;
class IQDScriptExtendIF;
class EQDScriptException;

// CQDScriptInterpreter: the whole state of one run (value stack, locals, parameters, call frames);
// CQDScript::Run makes one per call, so a script keeps nothing between runs and several threads may
// run one script at once. Every instruction is decoded in one place, which checks that its operand
// lies inside the code and every jump target inside the code before anything is read; opcodes the
// compiler never writes, running off the end of the code and too deep nesting are script errors.
class CQDScriptInterpreter
{
public:
    // Nested runs on one thread (a script calling scripts, also through a provider) beyond this
    // depth fail with STACK_ERROR instead of exhausting the machine stack.
    static constexpr int kMaxCallDepth = 256;

    CQDScriptInterpreter(const CQDScript& script, CQDScriptParams& args, CQDScriptCollection* scripts,
                         IQDScriptExtendIF* provider, void* user);
    CQDScriptInterpreter(const CQDScriptInterpreter&) = delete;
    CQDScriptInterpreter& operator=(const CQDScriptInterpreter&) = delete;
    ~CQDScriptInterpreter();

    // Binds the arguments and executes the code; the result is left in the arguments' return value.
    void Run();

    // Limits the instructions that one outermost run on the calling thread (nested runs included)
    // may execute; beyond it the run fails with UNEXPECTED_ERROR. 0 (the default) is no limit. For
    // running untrusted text under a fuzzer or a watchdog.
    static void SetStepLimit(uint64_t steps);
    // Limits the size in bytes of every value that an operator or a call gives on the calling
    // thread (a string doubled in a loop); beyond it the run fails with UNEXPECTED_ERROR. 0 (the
    // default) is no limit.
    static void SetValueSizeLimit(int bytes);

    // Throws EQDScriptException (module "QDScript", file "QDScript") with the script's source name and
    // the line of the instruction (0 for null).
    [[noreturn]] static void Fail(const CQDScript& script, const unsigned char* instruction, int errorCode, int line);

private:
    void BindParameters();
    void Execute();
    [[noreturn]] void Fail(int errorCode, int line) const;
    // STACK_ERROR unless the value stack holds at least count values.
    void Need(size_t count) const;
    void Push(const CQDVariant& value) { m_vecStack.push_back(value); }
    // Push of a computed value, held to the value size limit.
    void PushResult(const CQDVariant& value);
    // Pops b and a, pushes a op b.
    template <class TOp>
    void Binary(TOp op);
    void Declare(const unsigned char* operand);
    void PushName(const unsigned char* operand);
    void Call(const unsigned char* operand);
    void Stamp(EQDScriptException* exception) const;

    const CQDScript& m_Script;
    CQDScriptParams& m_Args;
    CQDScriptCollection* m_pScripts;
    IQDScriptExtendIF* m_pProvider;
    void* m_pUser;

    std::vector<CQDVariant> m_vecStack;
    QDScriptVariableMap m_mapLocals;
    QDScriptVariableMap m_mapParams;
    CQDScriptParamsStack m_Frames;
    // Names already resolved to a local or a parameter, by pool offset (locals and parameters stay
    // where they are for the whole run).
    std::vector<std::pair<uint32_t, CQDVariant*>> m_vecNames;
    const unsigned char* m_pCurrent;
    std::unique_ptr<QDScriptDebugRecord> m_pDebug;
};
