// QDScript - script engine
// QDScriptInterpreter: CQDScriptInterpreter, one run of a compiled function on a stack of CQDVariant values.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "QDCompiler.h"
#include "QDScriptDebugListener.h"
#include "QDScriptParamsStack.h"
#include "QDScriptException.h"
#include "QDScriptCodeTable.h"
#include "QDVariant.h"

class CQDScript;
class CQDScriptCollection;
class CQDScriptParams;
class IQDScriptExtendIF;

// What one nesting depth of runs on one thread keeps from run to run (the value stack, the
// variables and the argument lists, each emptied at the end of a run), so that a run allocates
// nothing once its thread has run scripts of that size at that depth.
struct SQDScriptRunState
{
    std::vector<CQDVariant> vecStack;
    std::vector<CQDVariant> vecLocals;
    std::vector<uint8_t> vecDeclared;
    std::vector<CQDVariant> vecParams;
    CQDScriptParamsStack frames;
    // The scripts that the run's calls found by name index, while the collection's generation is
    // nGeneration (set up by the run's first call).
    std::vector<CQDScript*> vecCallees;
    uint64_t nGeneration = 0;
    bool bCallees = false;
    // The calls being prepared, innermost last. A call of a script of the collection or of a
    // built-in keeps its arguments in vecArgs (from nFirst on) and runs on them directly; any
    // other call builds an argument list on frames.
    struct SFrame
    {
        CQDScript* pCallee;
        uint32_t nName;
        uint32_t nFirst;
        // The built-in's number, or -1.
        int nBuiltin;
        bool InArgs() const { return pCallee != nullptr || nBuiltin >= 0; }
    };
    std::vector<SFrame> vecFrames;
    std::vector<CQDVariant> vecArgs;
    size_t nArgs = 0;
    // The return value of a direct call until it is pushed.
    CQDVariant varReturn;
};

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
    // The argument count of a run whose parameters were bound before it started.
    static constexpr int kBound = -1;

    CQDScriptInterpreter(const CQDScript& script, CQDScriptParams& args, CQDScriptCollection* scripts,
                         IQDScriptExtendIF* provider, void* user);
    // A run on count arguments in place (a call from another run), its return value left in result.
    CQDScriptInterpreter(const CQDScript& script, const CQDVariant* args, int count, CQDVariant& result,
                         CQDScriptCollection* scripts, IQDScriptExtendIF* provider, void* user);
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
    // Executes the code from pc (fuse as the loop keeps it).
    void Execute(uint32_t pc, bool fuse);
    // A function that begins with a fused run and then returns its value (a short function, often
    // called), run without the execution loop: true when it has returned. Otherwise pc and fuse
    // tell where Execute goes on.
    bool RunShort(uint32_t& pc, bool& fuse);
    [[noreturn]] void Fail(int errorCode, int line) const;
    // STACK_ERROR unless the value stack holds at least count values.
    void Need(size_t count) const
    {
        if (m_nTop < count)
            Fail(QD_SCRIPT_STACK_ERROR, __LINE__);
    }
    // The value stack keeps its variants in place: popping lowers the top, pushing overwrites the
    // next slot as a new variant would be.
    CQDVariant& Top() { return m_pStack[m_nTop - 1]; }
    // Room for count more values above the top.
    void GrowStack(size_t count);
    // The calls being prepared (kept by the run state): ARGS_BEGIN, the variant an ARG fills (null
    // without a call being prepared), the end of the innermost call.
    void BeginCall(const SQDScriptStep& step);
    CQDVariant* NewArgument();
    void EndCall();
    // The innermost call's arguments moved into an argument list (its callee is not the script it
    // was prepared for).
    CQDScriptParams* ToList(SQDScriptRunState::SFrame& frame);
    template <class FArgument>
    void BindFrom(int given, FArgument argument);
    // Takes this depth's run state for the run; EndRun empties it again.
    void BeginRun();
    void UseState(SQDScriptRunState& state);
    void EndRun();
    CQDVariant& PushSlot();
    // Pushes a copy of the value.
    void Push(const CQDVariant& value);
    // Pushes the value itself (value takes what the slot held).
    void PushTaken(CQDVariant& value);
    // The value size limit on a computed value.
    void CheckSize(const CQDVariant& value) const;
    bool ToBool(const CQDVariant& value) const;
    // The operators without their fast paths (out of the hot loop, which keeps its frame small
    // for deep nesting).
    QD_NOINLINE
    void Generic(uint8_t opcode);
    static const CQDVariant& MinusOne();
    void Declare(const SQDScriptStep& step);
    void PushName(const SQDScriptStep& step);
    void Call(const SQDScriptStep& step);
    // The built-in call at begin (kFuseCall) on its operands read in place, the result left in the
    // run state's return variant; false (nothing done) where an operand or the built-in needs the
    // call's own path.
    bool BuiltinInPlace(const SQDScriptStep& begin, int builtin);
    // The script of m_pScripts that a call of the name index runs, or null.
    CQDScript* FindCallee(uint32_t index);
    // The fast forms of single instructions: each either does exactly what the instruction does
    // (when no limit, debugger or outside code is involved) or changes nothing and answers false.
    bool FastPush(const SQDScriptStep& step);
    // The value a push of a name or literal makes, made in slot (a new variant, a stack slot or
    // an argument); false (slot unchanged) where only the push itself will do.
    bool MakeOperand(CQDVariant& slot, const SQDScriptStep& step);
    bool FastArithmetic(const SQDScriptStep& step);
    bool FastCompare(uint8_t opcode);
    bool FastAssign();
    bool FastStep(uint8_t opcode);
    // A run of instructions from pc (its fusion) by their fast forms; pc moves past what ran. Where
    // an instruction of the run has no fast form, pc stops at it and fuse turns false, so that it
    // runs alone. Answers the number of instructions carried out.
    int RunFused(const SQDScriptStep* steps, uint32_t& pc, bool& fuse);
    // A call of a script of the collection on single pushes (kFuseCall at begin) carried out as
    // its instructions would, with an assignment and a jump that follow; it counts its steps
    // itself. False (nothing done) where one of its instructions needs its own path.
    bool RunCall(const SQDScriptStep& begin, uint32_t& pc);
    // The call of RunCall up to its result, left in the run state's return variant (also for a
    // trace); false (nothing done) where its instructions need their own path.
    bool CallInPlace(const SQDScriptStep& begin);
    // The callee's parameters bound from the call's pushes ahead of its run: the next depth's run
    // state they are bound in, or null with nothing bound.
    SQDScriptRunState* BindInPlace(const CQDScript& callee, const SQDScriptStep& begin, size_t arguments);
    // Run for a callee whose parameters BindInPlace bound in state (no checks left to make).
    void RunBound(SQDScriptRunState& state);
    // The binding and the execution, with the exceptions turned into script errors.
    void BindAndExecute();
    // Empties the run state however the run ends.
    struct SEndRun
    {
        CQDScriptInterpreter* pRun;
        ~SEndRun() { pRun->EndRun(); }
    };
    // The callee run on the arguments the pushes make, kept in the run state; false (nothing done)
    // where a push needs its own path. count: the call's instructions, counted before the run.
    QD_NOINLINE
    bool RunOnArguments(const CQDScript& callee, const SQDScriptStep& begin, size_t arguments, uint64_t count);
    // The run state of a nesting depth (1 for an outermost run), sized for the code.
    static SQDScriptRunState& StateAt(int depth, const CQDScriptCodeTable& code);
    // Runs the trace that starts at pc when every variable it names is a plain 32-bit integer
    // local or parameter and the step budget covers a round; pc then moves to where it left.
    // False (nothing done) otherwise. Out of the hot loop: its value arrays live only while it runs.
    QD_NOINLINE
    bool RunTrace(const SQDScriptTrace& trace, uint32_t& pc);
    // The value a push of a name or literal would make, read in place: the literal, or the
    // variable when it holds a value of its own; null when only the push itself will do.
    const CQDVariant* Operand(const SQDScriptStep& step);
    // Room for count more values; the slot at the top.
    CQDVariant& Reserve(size_t count);
    void Stamp(EQDScriptException* exception) const;
    // The variable a name index stands for now: a declared local, else a parameter, else null.
    CQDVariant* Resolve(uint32_t index)
    {
        if (m_pDeclared[index] != 0)
            return &m_pLocals[index];
        return m_Code.IsParameter(index) ? &m_pParams[index] : nullptr;
    }
    // While debugging: the line hook, with the variables shown to the debugger by name.
    void DebugHook();

    const CQDScript& m_Script;
    const CQDScriptCodeTable& m_Code;
    // Whether the script's built-ins are the engine's own (its class does not override
    // CallBuiltin): the interpreter then calls them by number, without an argument list.
    bool m_bOwnBuiltins;
    // The argument list, or the arguments in place (m_pArgValues, m_nArgCount); the return value.
    CQDScriptParams* m_pArgs;
    const CQDVariant* m_pArgValues;
    int m_nArgCount;
    CQDVariant* m_pResult;
    CQDScriptCollection* m_pScripts;
    IQDScriptExtendIF* m_pProvider;
    void* m_pUser;

    SQDScriptRunState* m_pState;
    // The run state's vectors as the hot loop reads them.
    CQDVariant* m_pStack;
    size_t m_nCapacity;
    size_t m_nTop;
    // One local and one parameter variable per name index; a local exists once declared.
    CQDVariant* m_pLocals;
    uint8_t* m_pDeclared;
    CQDVariant* m_pParams;
    const unsigned char* m_pCurrent;
    const unsigned char* m_pCode;
    const SQDScriptStep* m_pSteps;
    uint32_t m_nCodeSize;
    // While debugging: the record handed to the debugger, with the variables by name.
    struct SDebug
    {
        QDScriptDebugRecord record;
        QDScriptVariableMap mapLocals;
        QDScriptVariableMap mapParams;
    };
    std::unique_ptr<SDebug> m_pDebug;
};
