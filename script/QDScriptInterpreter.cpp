// QDScript - script engine
// QDScriptInterpreter: CQDScriptInterpreter, one run of a compiled function on a stack of CQDVariant values.
#include "QDScriptInterpreter.h"

#include <algorithm>
#include <typeinfo>
#include <vector>

#include "QDByteOrder.h"
#include "QDException.h"
#include "QDScript.h"
#include "QDScriptBuiltins.h"
#include "QDScriptCollection.h"
#include "QDScriptDebug.h"
#include "QDScriptException.h"
#include "QDScriptExtendIF.h"
#include "QDScriptImage.h"
#include "QDScriptParams.h"
#include "QDVariantFastPath.h"

namespace
{
// Runs compiled script code as a stack machine. BindAndExecute converts the arguments into
// parameter variables, lets RunShort try a tiny body at once and leaves the rest to Execute, which
// moves through the step table by code offset. Instructions go by fast forms, alone or several
// together, and fall back to Generic, Push, PushName or Call where a fast form declines.
// Variables, stack and pending arguments live in a state kept per thread and nesting depth, which
// EndRun has to empty before the next run takes it. Errors leave as thrown EQDScriptException
// pointers.
const char* const kModule = "QDScript";
const char* const kFile = "QDScript";

// Nesting and the step budget are per thread: nested runs always run on their caller's thread.
thread_local int t_nDepth = 0;
// Instructions allowed to an outermost run; 0 means no budget. Run resets the count in t_nSteps at
// depth 1 only, so a script called by another draws on its caller's budget.
thread_local uint64_t t_nStepLimit = 0;
thread_local uint64_t t_nSteps = 0;
// Largest GetSize that CheckSize lets pass; 0 or less means no limit.
thread_local int t_nValueSizeLimit = 0;

// Values an expression of a compiled script rarely exceeds; the stack grows beyond when needed.
const size_t kInitialStack = 16;
// The slots a run starts with in use (of the kept stack); GrowStack adds more.
const size_t kFirstSlots = 4;
// The most instructions a fused run carries out (five and a jump), and the largest number value.
const uint64_t kLongestRun = 6;
// Fused runs make no size check of their own, so they are used only when the limit lets every
// number pass: a limit of 7 switches them off, a limit of 8 keeps them.
const int kLargestNumber = 8;
// A stack grown beyond this is given back at the end of the run.
const size_t kKeptStack = 256;

// Counts a run into the nesting depth and takes it back when an exception unwinds the run, too. In
// Run it has to come before BeginRun, which picks the state by the raised depth; the outermost run
// therefore works at depth 1.
class CDepthGuard
{
public:
    CDepthGuard() { ++t_nDepth; }
    ~CDepthGuard() { --t_nDepth; }
    CDepthGuard(const CDepthGuard&) = delete;
    CDepthGuard& operator=(const CDepthGuard&) = delete;
};

CQDVariant IntValue(int value)
{
    CQDVariant v;
    v.SetInt(value);
    return v;
}

// An argument of a call: a new variant, given a copy of the value.
void CopyArgument(CQDVariant& argument, const CQDVariant& value)
{
    if (!CQDVariantFastPath::CopyFresh(argument, value))
        argument = value;
}

// A fresh copy of the value, made in a slot that may hold anything.
void CopyFresh(CQDVariant& slot, const CQDVariant& value)
{
    // The old value and its secret mark go first, so the copy is made in an empty, unmarked slot.
    slot.Clear();
    slot.SetSecret(false);
    slot = value;
}
}  // namespace

namespace
{
CQDVariant::EOperator ArithmeticOperator(const SQDScriptStep& step)
{
    // An arithmetic step keeps its operator in byKind. The same field is the variable's type in a
    // DECLARE step and a flag in an ARGS_BEGIN step, so the cast holds for arithmetic steps only.
    return static_cast<CQDVariant::EOperator>(step.byKind);
}

// a op b for the comparison opcodes, by the fast path.
bool FastComparison(uint8_t opcode, const CQDVariant& a, const CQDVariant& b, bool& result)
{
    using EOp = CQDVariant::EOperator;
    using Fast = CQDVariantFastPath;
    // False means there is no fast comparison for these operands, and result must not be read
    // then. The default branch stands for QD_OP_NOT_EQUAL, the inverse of IsEqual, so callers may
    // pass comparison opcodes only.
    switch (opcode)
    {
    case QD_OP_LESS: return Fast::Compare(EOp::Less, a, b, result);
    case QD_OP_GREATER: return Fast::Compare(EOp::Greater, a, b, result);
    case QD_OP_LESS_EQUAL: return Fast::Compare(EOp::LessEqual, a, b, result);
    case QD_OP_GREATER_EQUAL: return Fast::Compare(EOp::GreaterEqual, a, b, result);
    case QD_OP_EQUAL: return Fast::IsEqual(a, b, result);
    default:
        if (!Fast::IsEqual(a, b, result))
            return false;
        result = !result;
        return true;
    }
}

bool GenericComparison(uint8_t opcode, const CQDVariant& a, const CQDVariant& b)
{
    switch (opcode)
    {
    case QD_OP_LESS: return a < b;
    case QD_OP_GREATER: return a > b;
    case QD_OP_LESS_EQUAL: return a <= b;
    case QD_OP_GREATER_EQUAL: return a >= b;
    case QD_OP_EQUAL: return a == b;
    default: return a != b;
    }
}

CQDVariant GenericArithmetic(uint8_t opcode, const CQDVariant& a, const CQDVariant& b)
{
    // The default branch stands for QD_OP_SHIFT_RIGHT, so an opcode that is no binary operator
    // must not get here.
    switch (opcode)
    {
    case QD_OP_MUL: return a * b;
    case QD_OP_DIV: return a / b;
    case QD_OP_MOD: return a % b;
    case QD_OP_ADD: return a + b;
    case QD_OP_SUB: return a - b;
    case QD_OP_BIT_AND: return a & b;
    case QD_OP_BIT_XOR: return a ^ b;
    case QD_OP_BIT_OR: return a | b;
    case QD_OP_SHIFT_LEFT: return a << b;
    default: return a >> b;
    }
}
}  // namespace

void CQDScript::Run(CQDScriptParams* args, CQDScriptCollection* scripts, IQDScriptExtendIF* provider, void* user) const
{
    // Without a list the script runs on an empty one: a script with parameters then fails with
    // QD_SCRIPT_PARAMS_COUNT_ERROR, and a returned value is dropped together with the local list.
    if (args == nullptr)
    {
        CQDScriptParams none;
        CQDScriptInterpreter(*this, none, scripts, provider, user).Run();
        return;
    }
    CQDScriptInterpreter(*this, *args, scripts, provider, user).Run();
}

// The result is written straight into the list's return value. The other constructor starts with
// no list and a count of 0; setting m_pArgs afterwards makes BindParameters take both values and
// count from the list.
CQDScriptInterpreter::CQDScriptInterpreter(const CQDScript& script, CQDScriptParams& args, CQDScriptCollection* scripts,
                                           IQDScriptExtendIF* provider, void* user)
    : CQDScriptInterpreter(script, nullptr, 0, args.GetReturnValue(), scripts, provider, user)
{
    m_pArgs = &args;
}

// args and result are only pointed at and have to outlast the run. A count of kBound says that the
// parameters stand in the run state already. m_bOwnBuiltins is true only for an object that is
// exactly a CQDScript; for a derived class the direct built-in shortcuts are off and its calls go
// through CallBuiltin.
CQDScriptInterpreter::CQDScriptInterpreter(const CQDScript& script, const CQDVariant* args, int count, CQDVariant& result,
                                           CQDScriptCollection* scripts, IQDScriptExtendIF* provider, void* user)
    : m_Script(script),
      m_Code(script.GetCodeTable()),
      m_bOwnBuiltins(typeid(script) == typeid(CQDScript)),
      m_pArgs(nullptr),
      m_pArgValues(args),
      m_nArgCount(count),
      m_pResult(&result),
      m_pScripts(scripts),
      m_pProvider(provider),
      m_pUser(user),
      m_pState(nullptr),
      m_pStack(nullptr),
      m_nCapacity(0),
      m_nTop(0),
      m_pLocals(nullptr),
      m_pDeclared(nullptr),
      m_pParams(nullptr),
      m_pCurrent(nullptr),
      m_pCode(nullptr),
      m_pSteps(nullptr),
      m_nCodeSize(0)
{
}

CQDScriptInterpreter::~CQDScriptInterpreter() = default;

// Holds for the calling thread and stays until it is set again; the steps already counted are left
// as they are.
void CQDScriptInterpreter::SetStepLimit(uint64_t steps) { t_nStepLimit = steps; }

void CQDScriptInterpreter::SetValueSizeLimit(int bytes) { t_nValueSizeLimit = bytes; }

void CQDScriptInterpreter::GrowStack(size_t count)
{
    // The slots in use grow within the kept vector first, so that the end of the run looks at no
    // more slots than the run may have written.
    std::vector<CQDVariant>& stack = m_pState->vecStack;
    // Doubling what is needed keeps growth rare. A run starts with 4 slots; the fifth push asks
    // for (4 + 1) * 2 = 10, which the kept 16 slots cover, so only the capacity changes. The
    // eleventh asks for 22 and resizes the vector, which may move it: m_pStack is taken again, and
    // references to slots from before no longer hold.
    const size_t wanted = (m_nTop + count) * 2;
    if (wanted > stack.size())
    {
        stack.resize(wanted);
        m_pStack = stack.data();
    }
    m_nCapacity = wanted;
}

CQDVariant& CQDScriptInterpreter::PushSlot()
{
    if (m_nTop == m_nCapacity)
        GrowStack(1);
    // The slot may still hold what an earlier push left in it, so the caller has to overwrite it
    // completely. The reference is good until the stack grows again.
    return m_pStack[m_nTop++];
}

SQDScriptRunState& CQDScriptInterpreter::StateAt(int depth, const CQDScriptCodeTable& code)
{
    // One state per nesting depth: runs on one thread at one depth follow one another. The
    // vector owns them; the plain array finds them without the vector's thread-exit guard.
    thread_local SQDScriptRunState* t_apStates[kMaxCallDepth] = {};
    // Depth counts from 1, so depth 1 uses entry 0. It must not exceed kMaxCallDepth, the size of
    // the array; Run and CallInPlace test that before they get here.
    const size_t at = static_cast<size_t>(depth - 1);
    if (t_apStates[at] == nullptr)
    {
        thread_local std::vector<std::unique_ptr<SQDScriptRunState>> t_vecStates;
        if (t_vecStates.size() <= at)
            t_vecStates.resize(at + 1);
        // The vector holds pointers, so its growth leaves the states where they are and the
        // addresses in t_apStates stay valid.
        t_vecStates[at] = std::make_unique<SQDScriptRunState>();
        t_apStates[at] = t_vecStates[at].get();
    }
    SQDScriptRunState& state = *t_apStates[at];
    const size_t names = code.GetNameCount();
    if (state.vecStack.size() < kInitialStack)
        state.vecStack.resize(kInitialStack);
    // The variable vectors only grow. After a script with 10 names, one with 3 finds 10 entries
    // and uses the first 3.
    if (state.vecLocals.size() < names)
    {
        state.vecLocals.resize(names);
        state.vecParams.resize(names);
        // No local is declared between runs (EndRun takes the marks back).
        state.vecDeclared.resize(names, 0);
    }
    return state;
}

void CQDScriptInterpreter::BeginRun() { UseState(StateAt(t_nDepth, m_Code)); }

void CQDScriptInterpreter::UseState(SQDScriptRunState& state)
{
    // The run works on plain pointers into the state's vectors. The stack pointer is renewed by
    // GrowStack; the vectors of locals and parameters must keep their size while a run uses them,
    // because references on the stack point into them too.
    m_pState = &state;
    m_pStack = state.vecStack.data();
    // The capacity starts below the real vector size on purpose: EndRun then looks at 4 slots
    // after a small run instead of 16 or more.
    m_nCapacity = kFirstSlots;
    m_pLocals = state.vecLocals.data();
    m_pDeclared = state.vecDeclared.data();
    m_pParams = state.vecParams.data();
}

// Brings the state back to what StateAt and BeginCall expect: no open call, no pending argument,
// no declared local. Run and RunBound reach it through SEndRun, also while an exception passes
// through. The depth guard is older than SEndRun, so the run still counts as nested while its
// values are released.
void CQDScriptInterpreter::EndRun()
{
    // Everything of the run is released now, as if its variables ended with it.
    SQDScriptRunState& state = *m_pState;
    if (!state.vecFrames.empty() || state.nArgs != 0)
    {
        // A run that ended inside a call (an error).
        state.frames.Clear();
        // A call made in place puts arguments here without opening a frame, which is why the test
        // above looks at nArgs as well as at the frames.
        for (size_t i = 0; i < state.nArgs; ++i)
            CQDVariantFastPath::SetEmpty(state.vecArgs[i]);
        state.nArgs = 0;
        state.vecFrames.clear();
    }
    CQDVariantFastPath::SetEmpty(state.varReturn);
    // The callee cache is indexed by the names of this script. The next run at this depth may
    // belong to another script, so FindCallee has to start with an empty cache.
    state.bCallees = false;
    // Only declared locals and parameters were written (everything else reads and writes through
    // Resolve).
    for (const uint32_t index : m_Code.GetDeclaredNames())
    {
        if (m_pDeclared[index] != 0)
        {
            CQDVariantFastPath::SetEmpty(m_pLocals[index]);
            // StateAt does not clear marks. One left set would make the next script at this depth
            // find a local before it has declared it.
            m_pDeclared[index] = 0;
        }
    }
    const uint32_t* const names = m_Code.GetParameterNames();
    CQDVariant* const parameters = m_pParams;
    for (int i = 0, count = m_Code.GetParameterCount(); i < count; ++i)
        CQDVariantFastPath::SetEmpty(parameters[names[i]]);
    // Capacity 258, for example, is cut to 256 slots: the resize destroys the last two, and the
    // loop below covers the other 256, since the smaller of capacity and size counts.
    if (state.vecStack.size() > kKeptStack)
    {
        state.vecStack.resize(kKeptStack);
        state.vecStack.shrink_to_fit();
    }
    // Only the slots in use may hold anything: the others were emptied by the run that used them.
    const size_t used = std::min(m_nCapacity, state.vecStack.size());
    for (size_t i = 0; i < used; ++i)
        if (!CQDVariantFastPath::HoldsNoObject(state.vecStack[i]))
            CQDVariantFastPath::SetEmpty(state.vecStack[i]);
    m_pState = nullptr;
}

void CQDScriptInterpreter::Push(const CQDVariant& value) { CopyFresh(PushSlot(), value); }

// Swaps instead of copying, so value comes back holding whatever the slot held before. A caller
// that keeps value for later has to empty it afterwards.
void CQDScriptInterpreter::PushTaken(CQDVariant& value) { CQDVariantFastPath::Exchange(PushSlot(), value); }

void CQDScriptInterpreter::CheckSize(const CQDVariant& value) const
{
    // The limit itself still passes: with a limit of 100 a value of 100 is accepted and one of 101
    // fails.
    if (t_nValueSizeLimit > 0 && value.GetSize() > t_nValueSizeLimit)
        Fail(QD_SCRIPT_UNEXPECTED_ERROR, __LINE__);
}

void CQDScriptInterpreter::Fail(const CQDScript& script, const unsigned char* instruction, int errorCode, int line)
{
    throw new EQDScriptException(kModule, kFile, line, errorCode, script.GetSourceName().GetBuffer(),
                                 instruction != nullptr ? script.GetLine(instruction) : 0);
}

void CQDScriptInterpreter::Fail(int errorCode, int line) const { Fail(m_Script, m_pCurrent, errorCode, line); }

// Used for script exceptions that come out of the provider, which does not know the calling
// script. Name and line are replaced by those of the instruction being run.
void CQDScriptInterpreter::Stamp(EQDScriptException* exception) const
{
    exception->SetScriptName(m_Script.GetSourceName().GetBuffer());
    exception->SetScriptLine(m_Script.GetLine(m_pCurrent));
}

void CQDScriptInterpreter::Run()
{
    // Both tests come before the guard and the state, so a refused run changes neither. They also
    // lie outside the try block of BindAndExecute, so this run reports nothing to the debugger for
    // them.
    if (m_Script.GetCode() == nullptr)
        Fail(QD_SCRIPT_NO_CODE, __LINE__);
    if (t_nDepth >= kMaxCallDepth)
        Fail(QD_SCRIPT_STACK_ERROR, __LINE__);
    CDepthGuard depth;
    BeginRun();
    // The run state is emptied however the run ends.
    SEndRun end{this};
    // Only the outermost run starts a new count; a nested one goes on from its caller's steps.
    if (t_nDepth == 1)
        t_nSteps = 0;
    m_pResult->Clear();
    BindAndExecute();
}

// Entry for a call whose parameters BindInPlace has already converted into the state of the next
// depth. The caller has tested code, parameter count and depth, so none of this is tested again.
// The interpreter has to be built with kBound, or BindAndExecute would bind the parameters a
// second time.
void CQDScriptInterpreter::RunBound(SQDScriptRunState& state)
{
    CDepthGuard depth;
    UseState(state);
    SEndRun end{this};
    // The result is the caller's run state's return variant, which is empty between calls.
    BindAndExecute();
}

void CQDScriptInterpreter::BindAndExecute()
{
    // Only script exceptions leave this block's handlers. The one for EQDScriptException has to
    // stand first, as the class derives from EQDException. Any other EQDException is reported,
    // deleted and replaced by QD_SCRIPT_UNEXPECTED_ERROR with the current script line; whatever
    // else is thrown is replaced in the same way, without a report.
    try
    {
        if (m_nArgCount != kBound)
            BindParameters();
        if (IsScriptDebugEnabled())
        {
            m_pDebug = std::make_unique<SDebug>();
            QDScriptDebugRecord& record = m_pDebug->record;
            record.pScript = &m_Script;
            record.pFileInfo = FindScriptDebugFileInfo(m_Script.GetSourceName().GetBuffer());
            record.pProvider = m_pProvider;
            record.pLocals = &m_pDebug->mapLocals;
            record.pParams = &m_pDebug->mapParams;
        }
        // RunShort may carry out some instructions and still return false. pc and fuse then tell
        // Execute where to go on, with the stack as RunShort left it.
        uint32_t pc = 0;
        bool fuse = true;
        if (!RunShort(pc, fuse))
            Execute(pc, fuse);
    }
    catch (EQDScriptException* ex)
    {
        NotifyScriptException(ex);
        throw;
    }
    catch (EQDException* ex)
    {
        NotifyScriptException(ex);
        ex->Delete();
        Fail(QD_SCRIPT_UNEXPECTED_ERROR, __LINE__);
    }
    catch (...)
    {
        Fail(QD_SCRIPT_UNEXPECTED_ERROR, __LINE__);
    }
}

void CQDScriptInterpreter::BindParameters()
{
    if (m_pArgs == nullptr)
    {
        BindFrom(m_nArgCount, [this](int i) -> const CQDVariant& { return m_pArgValues[i]; });
        return;
    }
    // The arguments in order, without counting through the list for each.
    auto next = m_pArgs->Begin();
    // The lambda ignores the index and moves on by one with each call, so BindFrom has to ask for
    // each argument exactly once and in order.
    BindFrom(m_pArgs->GetCount(), [&next](int) -> const CQDVariant& {
        const CQDVariant* argument = next.Get();
        next.Next();
        return *argument;
    });
}

template <class FArgument>
void CQDScriptInterpreter::BindFrom(int given, FArgument argument)
{
    const int count = m_Code.GetParameterCount();
    for (int i = 0; i < count; ++i)
    {
        const int kind = m_Code.GetParameterKind(i);
        // The count is tested per parameter, so earlier arguments are converted before a missing
        // one is noticed. With two parameters, one argument binds the first and fails at index 1;
        // three arguments bind both and fail after the loop.
        if (i >= given)
            Fail(QD_SCRIPT_PARAMS_COUNT_ERROR, __LINE__);
        // Parameters of one name share one variable; the last binding holds.
        CQDVariant& parameter = m_pParams[m_Code.GetParameterName(i)];
        const CQDVariant& value = argument(i);
        if (!CQDVariantFastPath::ChangeType(parameter, kind, value))
            parameter.ChangeType(kind, value);
    }
    if (given > count)
        Fail(QD_SCRIPT_PARAMS_COUNT_ERROR, __LINE__);
}

void CQDScriptInterpreter::DebugHook()
{
    // The hook and GetLine work from the instruction about to run, so this has to be current
    // before either is used.
    m_pDebug->record.pInstruction = m_pCurrent;
    // The debugger sees the variables by name only when the hook may stop at a new line; what it
    // changes there is written back.
    if (m_Script.GetLine(m_pCurrent) == m_pDebug->record.nLastLine)
    {
        ScriptDebugLineHook(&m_pDebug->record);
        return;
    }
    QDScriptVariableMap& locals = m_pDebug->mapLocals;
    QDScriptVariableMap& params = m_pDebug->mapParams;
    // Both maps are filled anew, so variables of an earlier stop do not linger. A local that hides
    // a parameter of the same name appears in both, each with its own value.
    locals.clear();
    params.clear();
    for (uint32_t i = 0; i < m_Code.GetNameCount(); ++i)
    {
        if (m_pDeclared[i] != 0)
            locals[m_Code.GetName(i)] = m_pLocals[i];
        if (m_Code.IsParameter(i))
            params[m_Code.GetName(i)] = m_pParams[i];
    }
    ScriptDebugLineHook(&m_pDebug->record);
    for (uint32_t i = 0; i < m_Code.GetNameCount(); ++i)
    {
        if (m_pDeclared[i] != 0)
        {
            const auto found = locals.find(m_Code.GetName(i));
            // A name that is gone from the map keeps its value; only entries that are still there
            // are written back.
            if (found != locals.end())
                m_pLocals[i] = found->second;
        }
        if (m_Code.IsParameter(i))
        {
            const auto found = params.find(m_Code.GetName(i));
            if (found != params.end())
                m_pParams[i] = found->second;
        }
    }
}

const CQDVariant& CQDScriptInterpreter::MinusOne()
{
    static const CQDVariant s_minusOne = IntValue(-1);
    return s_minusOne;
}

// Carries out an operator with the full variant operators after its fast form has declined. The
// operands must be on the stack, as Need has checked. A binary operator leaves its result in the
// left operand's slot and drops the right one; a unary operator replaces the top.
void CQDScriptInterpreter::Generic(uint8_t opcode)
{
    using Fast = CQDVariantFastPath;
    CQDVariant& top = Top();
    if (CQDScriptCodeTable::IsComparison(opcode))
    {
        CQDVariant& a = m_pStack[m_nTop - 2];
        Fast::SetNumber(a, QD_VT_BOOL, GenericComparison(opcode, a, top));
        --m_nTop;
        return;
    }
    switch (opcode)
    {
    case QD_OP_ASSIGN:
    {
        CQDVariant& target = m_pStack[m_nTop - 2];
        CQDVariant converted;
        // The value is converted to the target's value type first, so an assignment does not
        // change the type of the variable. SetValue then writes through the reference, which stays
        // on the stack as the value of the expression.
        converted.ChangeType(target.GetValueType(), top);
        target.SetValue(converted);
        --m_nTop;
        break;
    }
    case QD_OP_MINUS:
    {
        // The product is finished in a variant of its own before top is replaced, because top is
        // also an operand.
        CQDVariant result = top * MinusOne();
        Fast::Exchange(top, result);
        break;
    }
    case QD_OP_COMPLEMENT:
    {
        CQDVariant result = ~top;
        Fast::Exchange(top, result);
        break;
    }
    case QD_OP_POST_INCREMENT:
    case QD_OP_POST_DECREMENT:
    case QD_OP_PRE_INCREMENT:
    case QD_OP_PRE_DECREMENT:
    {
        const bool increment = opcode == QD_OP_POST_INCREMENT || opcode == QD_OP_PRE_INCREMENT;
        // A copy of a reference shares the variable, so SetValue writes into it.
        CQDVariant operand = top;
        const CQDVariant changed = increment ? operand + IntValue(1) : operand - IntValue(1);
        if (opcode == QD_OP_POST_INCREMENT || opcode == QD_OP_POST_DECREMENT)
        {
            // The old value is taken before the variable changes. With x = 5, x++ leaves the
            // number 5 on the stack and x at 6, while ++x leaves the reference to x, which then
            // reads 6.
            CQDVariant old;
            old.SetValue(operand);
            Fast::Exchange(top, old);
            operand.SetValue(changed);
        }
        else
        {
            operand.SetValue(changed);
            Fast::Exchange(top, operand);
        }
        break;
    }
    default:
    {
        // The arithmetic operators.
        CQDVariant& a = m_pStack[m_nTop - 2];
        CQDVariant result = GenericArithmetic(opcode, a, top);
        Fast::Exchange(a, result);
        --m_nTop;
        break;
    }
    }
}

bool CQDScriptInterpreter::ToBool(const CQDVariant& value) const
{
    bool result;
    if (!CQDVariantFastPath::ToBool(value, result))
        result = value.ToBool(false);
    return result;
}

// The height goes up only once the slot is filled. When this returns false the stack is as high as
// before, and the caller can push the same operand by the generic way.
QD_FAST_PATH_INLINE bool CQDScriptInterpreter::FastPush(const SQDScriptStep& step)
{
    if (m_nTop == m_nCapacity)
        GrowStack(1);
    if (!MakeOperand(m_pStack[m_nTop], step))
        return false;
    ++m_nTop;
    return true;
}

// Fills a stack slot or an argument with what a push instruction stands for. A name becomes a
// reference to its variable, not a copy, so that assignments and increments can write through it.
// False means that the caller has to make the operand some other way.
QD_FAST_PATH_INLINE bool CQDScriptInterpreter::MakeOperand(CQDVariant& slot, const SQDScriptStep& step)
{
    using Fast = CQDVariantFastPath;
    switch (step.byOpcode)
    {
    case QD_OP_PUSH_NAME:
    {
        // Names the provider answers for are pushed by PushName.
        CQDVariant* variable = Resolve(step.nArg);
        if (variable == nullptr || !Fast::SetReference(slot, variable))
            return false;
        break;
    }
    case QD_OP_PUSH_LONG:
        Fast::SetNumber(slot, QD_VT_LONG, static_cast<int32_t>(step.nArg));
        break;
    case QD_OP_PUSH_ULONG:
        Fast::SetNumber(slot, QD_VT_ULONG, step.nArg);
        break;
    case QD_OP_PUSH_DOUBLE:
        // A double does not fit into the 32-bit nArg, so it is read from the code. The step table
        // has one entry per code byte, so a step's index is its offset: the step at index 20 has
        // its operand in bytes 21 to 28.
        Fast::SetNumber(slot, QD_VT_DOUBLE, CQDByteOrder::GetDouble(QD_BYTEORDER_BIG_ENDIAN, m_pCode + (&step - m_pSteps) + 1));
        break;
    case QD_OP_PUSH_STRING:
        if (!Fast::CopyFresh(slot, m_Code.GetLiteral(step.nArg)))
            return false;
        break;
    case QD_OP_PUSH_TRUE:
    case QD_OP_PUSH_FALSE:
        Fast::SetNumber(slot, QD_VT_BOOL, step.byOpcode == QD_OP_PUSH_TRUE);
        break;
    case QD_OP_PUSH_NULL:
        Fast::SetEmpty(slot);
        break;
    default:
        return false;
    }
    return true;
}


// Left operand and result share a slot: for 7 - 2 the 7 lies below the 2, becomes 5, and the 2 is
// dropped. On false nothing is dropped, so Generic finds both operands.
QD_FAST_PATH_INLINE bool CQDScriptInterpreter::FastArithmetic(const SQDScriptStep& step)
{
    if (m_nTop < 2)
        return false;
    CQDVariant& a = m_pStack[m_nTop - 2];
    if (!CQDVariantFastPath::Arithmetic(ArithmeticOperator(step), a, m_pStack[m_nTop - 1], a))
        return false;
    --m_nTop;
    return true;
}

QD_FAST_PATH_INLINE bool CQDScriptInterpreter::FastCompare(uint8_t opcode)
{
    if (m_nTop < 2)
        return false;
    CQDVariant& a = m_pStack[m_nTop - 2];
    bool result;
    if (!FastComparison(opcode, a, m_pStack[m_nTop - 1], result))
        return false;
    // The comparison is complete before its left operand's slot is overwritten with the boolean.
    CQDVariantFastPath::SetNumber(a, QD_VT_BOOL, result);
    --m_nTop;
    return true;
}

QD_FAST_PATH_INLINE bool CQDScriptInterpreter::FastAssign()
{
    // The right value is dropped and the target reference stays, as after an assignment done by
    // Generic.
    if (m_nTop < 2 || !CQDVariantFastPath::AssignConverted(m_pStack[m_nTop - 2], m_pStack[m_nTop - 1]))
        return false;
    --m_nTop;
    return true;
}

QD_FAST_PATH_INLINE bool CQDScriptInterpreter::FastStep(uint8_t opcode)
{
    // The two flags are direction and whether the old value is the result: x++ gives true and
    // true, --x gives false and false.
    return m_nTop >= 1 && CQDVariantFastPath::Step(Top(), opcode == QD_OP_POST_INCREMENT || opcode == QD_OP_PRE_INCREMENT,
                                                   opcode == QD_OP_POST_INCREMENT || opcode == QD_OP_POST_DECREMENT);
}

// Gives the value of a push instruction without pushing it. Null means that a name is no variable
// of this run, or that its variable does not hold a value of its own; nothing has changed then,
// and the caller has to use the real push. Only push steps may be passed.
QD_FAST_PATH_INLINE const CQDVariant* CQDScriptInterpreter::Operand(const SQDScriptStep& step)
{
    if (step.byOpcode != QD_OP_PUSH_NAME)
        return &m_Code.GetConstant(step.nConst);
    // A variable is read in place where that reads what a reference to it reads.
    const CQDVariant* variable = Resolve(step.nArg);
    return variable != nullptr && CQDVariantFastPath::HoldsOwnValue(*variable) ? variable : nullptr;
}

// Makes room and returns the first free slot without raising the height, so a failed operation
// leaves nothing to take back. With 3 of 4 slots used, Reserve(2) needs 5 and grows the capacity
// to 10.
QD_FAST_PATH_INLINE CQDVariant& CQDScriptInterpreter::Reserve(size_t count)
{
    if (m_nTop + count > m_nCapacity)
        GrowStack(count);
    return m_pStack[m_nTop];
}

// Carries out several instructions that the code table marked as one pattern and returns how many
// were done, for the step budget. pc ends at the next instruction to run. When a part declines, pc
// points at that part and fuse becomes false, so that Execute runs it alone; without this the same
// pattern would be tried there for ever.
QD_FAST_PATH_INLINE int CQDScriptInterpreter::RunFused(const SQDScriptStep* steps, uint32_t& pc, bool& fuse)
{
    using Code = CQDScriptCodeTable;
    using Fast = CQDVariantFastPath;
    const SQDScriptStep* step = &steps[pc];
    // The instructions of the run carried out before the step.
    int done = 0;
    // Where an instruction of the run has no fast form the run stops before it; what ran before it
    // stays done.
    bool stopped = false;
    switch (step->byFusion)
    {
    case Code::kFuseOperandsArithmetic:
    {
        // The operands are read where they are; the result lands where the first one would be.
        const CQDVariant* a = Operand(*step);
        const CQDVariant* b = Operand(steps[step->nNext]);
        if (a == nullptr || b == nullptr)
            break;
        const SQDScriptStep& op = steps[steps[step->nNext].nNext];
        if (!Fast::Arithmetic(ArithmeticOperator(op), *a, *b, Reserve(1)))
            break;
        // Only now does the result count as pushed; the operands were never on the stack.
        ++m_nTop;
        step = &op;
        done = 2;
        break;
    }
    case Code::kFuseOperandArithmetic:
    {
        const CQDVariant* b = Operand(*step);
        if (b == nullptr || m_nTop < 1)
            break;
        const SQDScriptStep& op = steps[step->nNext];
        if (!Fast::Arithmetic(ArithmeticOperator(op), Top(), *b, Top()))
            break;
        step = &op;
        done = 1;
        break;
    }
    case Code::kFuseAssignArithmetic:
    case Code::kFuseAssignOperand:
    {
        // a = b op c, or a = b: the reference to a stays on the stack as the statement's value.
        const bool plain = step->byFusion == Code::kFuseAssignOperand;
        // For a = b + c the steps are push a, push b, push c, ADD, ASSIGN. Full success returns 5,
        // or 6 with a jump behind it, which is where kLongestRun comes from.
        if (!FastPush(*step))
        {
            stopped = true;
            break;
        }
        step = &steps[step->nNext];
        done = 1;
        const CQDVariant* b = Operand(*step);
        if (b == nullptr)
        {
            stopped = true;
            break;
        }
        if (plain)
        {
            if (!Fast::AssignConverted(Top(), *b))
            {
                stopped = true;
                break;
            }
            step = &steps[step->nNext];
            done = 2;
            break;
        }
        // From here until the arithmetic succeeds step stays at the push of b. Neither b nor c has
        // been pushed, so falling back at c has to start again with b.
        const CQDVariant* c = Operand(steps[step->nNext]);
        if (c == nullptr)
        {
            stopped = true;
            break;
        }
        const SQDScriptStep& op = steps[steps[step->nNext].nNext];
        CQDVariant& value = Reserve(1);
        if (!Fast::Arithmetic(ArithmeticOperator(op), *b, *c, value))
        {
            stopped = true;
            break;
        }
        ++m_nTop;
        // The sum is on the stack now. If the assignment declines, four instructions are done and
        // ASSIGN alone is left to run with the reference and the value in place.
        step = &steps[op.nNext];
        done = 4;
        if (!FastAssign())
        {
            stopped = true;
            break;
        }
        break;
    }
    case Code::kFuseArithmeticAssign:
        if (!FastArithmetic(*step))
            break;
        step = &steps[step->nNext];
        done = 1;
        if (!FastAssign())
            stopped = true;
        break;
    case Code::kFuseCompareBranch:
    {
        const CQDVariant* a = Operand(*step);
        const CQDVariant* b = Operand(steps[step->nNext]);
        const SQDScriptStep& compare = steps[steps[step->nNext].nNext];
        const uint32_t branchAt = compare.nNext;
        const SQDScriptStep& branch = steps[branchAt];
        // The jump target is checked before the comparison, which then always completes the run.
        bool condition;
        // A target equal to the code size passes, as in Execute: the step table has to have an
        // entry there, because the next turn reads it.
        if (a == nullptr || b == nullptr || branch.nArg > m_nCodeSize ||
            !FastComparison(compare.byOpcode, *a, *b, condition))
            break;
        // The boolean never reaches the stack. For i < 10 with i = 10, push, push, LESS and the
        // branch are done together: pc becomes the target and 4 is returned. A true condition goes
        // on behind the branch, where a further jump may be taken as well.
        if (!condition)
        {
            if (branch.nArg <= branchAt)
                m_nTop = 0;
            pc = branch.nArg;
            return 4;
        }
        step = &branch;
        done = 3;
        break;
    }
    case Code::kFuseNameStep:
        if (!FastPush(*step))
            break;
        step = &steps[step->nNext];
        done = 1;
        if (!FastStep(step->byOpcode))
            stopped = true;
        break;
    case Code::kFuseOperandArg:
    {
        // Without an open call the run is left untouched, so that QD_OP_ARG reports the error
        // itself.
        if (m_pState->vecFrames.empty() || !FastPush(*step))
            break;
        step = &steps[step->nNext];
        done = 1;
        CopyArgument(*NewArgument(), Top());
        --m_nTop;
        break;
    }
    case Code::kFuseTwoOperands:
        if (!FastPush(*step))
            break;
        step = &steps[step->nNext];
        done = 1;
        if (!FastPush(*step))
            stopped = true;
        break;
    default:
        break;
    }
    if (stopped || done == 0)
    {
        // The instruction at the step runs alone (when nothing of the run applied, the first one).
        pc = static_cast<uint32_t>(step - steps);
        fuse = false;
        return done;
    }
    const int count = done + 1;
    pc = step->nNext;
    // A jump that follows is taken at once.
    const SQDScriptStep& jump = steps[pc];
    // The jump is only taken along if it is well formed; otherwise pc stays on it and Execute
    // reports the error. As in Execute, a jump backwards or to itself empties the stack.
    if (jump.byOpcode == QD_OP_JUMP && jump.byCheck == Code::kStepOk && jump.nArg <= m_nCodeSize)
    {
        if (jump.nArg <= pc)
            m_nTop = 0;
        pc = jump.nArg;
        return count + 1;
    }
    return count;
}

// Returns the prepared state, or null when the callee has no code, the argument count differs or
// some argument cannot be converted from its place. The caller then goes through RunOnArguments,
// whose normal Run raises the proper error. The depth must be below kMaxCallDepth, as StateAt is
// asked for the next one.
SQDScriptRunState* CQDScriptInterpreter::BindInPlace(const CQDScript& callee, const SQDScriptStep& begin, size_t arguments)
{
    using Fast = CQDVariantFastPath;
    // The callee's parameters at the next depth bound straight from the values the pushes would
    // refer to, where the conversion reads the same through a reference as from the variable.
    const CQDScriptCodeTable& code = callee.GetCodeTable();
    if (callee.GetCode() == nullptr || static_cast<size_t>(code.GetParameterCount()) != arguments)
        return nullptr;
    SQDScriptRunState& next = StateAt(t_nDepth + 1, code);
    // Read once: the stores into the variants below would make the compiler read them again.
    const SQDScriptStep* const steps = m_pSteps;
    const uint32_t* const names = code.GetParameterNames();
    const uint8_t* const kinds = code.GetParameterKinds();
    CQDVariant* const parameters = next.vecParams.data();
    int bound = 0;
    // begin.nConst is the offset of the CALL. From each push the inner nNext gives its ARG and the
    // outer one the next push or the CALL; f(a, b) makes two turns.
    for (uint32_t at = begin.nNext; at != begin.nConst; at = steps[steps[at].nNext].nNext, ++bound)
    {
        const CQDVariant* value = Operand(steps[at]);
        if (value == nullptr || !Fast::ChangeType(parameters[names[bound]], kinds[bound], *value))
        {
            // The parameters already converted are released, so the state is as empty as between
            // two runs when it is used again.
            for (int i = 0; i < bound; ++i)
                Fast::SetEmpty(parameters[names[i]]);
            return nullptr;
        }
    }
    return &next;
}

// Builds the arguments behind those already pending and runs the callee through the ordinary Run.
// When one cannot be made, those added here are released and false is returned with nothing
// counted or run. If the callee throws, EndRun of this run releases them.
bool CQDScriptInterpreter::RunOnArguments(const CQDScript& callee, const SQDScriptStep& begin, size_t arguments,
                                          uint64_t count)
{
    using Fast = CQDVariantFastPath;
    SQDScriptRunState& state = *m_pState;
    const SQDScriptStep* const steps = m_pSteps;
    const size_t first = state.nArgs;
    // All room is made before the first argument, so the pointer handed to the callee stays good.
    // Runs nested below use the argument vectors of their own depths.
    if (first + arguments > state.vecArgs.size())
        state.vecArgs.resize(std::max<size_t>(8, (first + arguments) * 2));
    // Each argument as the push and its ARG make it.
    for (uint32_t at = begin.nNext; at != begin.nConst; at = steps[steps[at].nNext].nNext)
    {
        const SQDScriptStep& push = steps[at];
        CQDVariant& argument = state.vecArgs[state.nArgs];
        if (push.byOpcode == QD_OP_PUSH_STRING)
            CopyFresh(argument, m_Code.GetLiteral(push.nArg));
        else if (!MakeOperand(argument, push))
        {
            for (size_t i = first; i < state.nArgs; ++i)
                Fast::SetEmpty(state.vecArgs[i]);
            state.nArgs = first;
            return false;
        }
        ++state.nArgs;
    }
    // Charged before the callee starts, because its own instructions count on from there.
    if (t_nStepLimit != 0)
        t_nSteps += count;
    // Points at the CALL instead of ARGS_BEGIN, so that an error gets the line of the call itself.
    m_pCurrent = m_pCode + begin.nConst;
    CQDScriptInterpreter(callee, state.vecArgs.data() + first, static_cast<int>(arguments), state.varReturn, m_pScripts,
                         m_pProvider, m_pUser)
        .Run();
    for (size_t i = first; i < state.nArgs; ++i)
        Fast::SetEmpty(state.vecArgs[i]);
    state.nArgs = first;
    return true;
}

// Calls a built-in on pointers to variables and constants, without pushes or an argument list. On
// false no step has been counted, and the caller can go through the single instructions instead.
// The result is left in varReturn.
bool CQDScriptInterpreter::BuiltinInPlace(const SQDScriptStep& begin, int builtin)
{
    const SQDScriptStep* const steps = m_pSteps;
    const CQDVariant* values[CQDScriptCodeTable::kMaxFusedArguments];
    int count = 0;
    for (uint32_t at = begin.nNext; at != begin.nConst; at = steps[steps[at].nNext].nNext)
    {
        const CQDVariant* value = Operand(steps[at]);
        if (value == nullptr)
            return false;
        values[count++] = value;
    }
    // ARGS_BEGIN, a push and an ARG per argument, the CALL.
    const uint64_t instructions = 2 + 2 * static_cast<uint64_t>(count);
    const uint64_t stepLimit = t_nStepLimit;
    // Three arguments make 2 + 2 * 3 = 8 instructions. With fewer left in the budget the call is
    // declined, so that single steps fail at the exact instruction where the budget ends.
    if (stepLimit != 0 && stepLimit - t_nSteps < instructions)
        return false;
    m_pCurrent = m_pCode + begin.nConst;
    CQDVariant& result = m_pState->varReturn;
    if (!CQDScriptBuiltins::RunInPlace(builtin, m_Script, values, count, result, m_pCurrent))
        return false;
    if (stepLimit != 0)
        t_nSteps += instructions;
    if (t_nValueSizeLimit > 0)
        CheckSize(result);
    return true;
}

// True means that the call has run, its steps are counted and its result lies in varReturn, from
// where the caller must take it. False means that the callee has not run. At the greatest depth it
// declines as well, so that Call can report the error with the caller's line.
bool CQDScriptInterpreter::CallInPlace(const SQDScriptStep& begin)
{
    // Built-ins come first, and only a script of the collection runs on its arguments in place.
    if (m_Code.IsBuiltin(begin.nArg))
        return m_bOwnBuiltins && BuiltinInPlace(begin, m_Code.GetBuiltin(begin.nArg));
    if (m_pScripts == nullptr || t_nDepth >= kMaxCallDepth)
        return false;
    const SQDScriptStep* const steps = m_pSteps;
    const uint32_t callAt = begin.nConst;
    // ARGS_BEGIN, a push and an ARG per argument, the CALL: all counted before the callee runs.
    uint64_t count = 2;
    for (uint32_t at = begin.nNext; at != callAt; at = steps[steps[at].nNext].nNext)
        count += 2;
    const uint64_t stepLimit = t_nStepLimit;
    if (stepLimit != 0 && stepLimit - t_nSteps < count)
        return false;
    CQDScript* callee = FindCallee(begin.nArg);
    if (callee == nullptr)
        return false;
    // The inverse of the sum above: two arguments give a count of 6, and 6 / 2 - 1 = 2.
    const size_t arguments = static_cast<size_t>(count / 2 - 1);
    if (SQDScriptRunState* next = BindInPlace(*callee, begin, arguments))
    {
        if (stepLimit != 0)
            t_nSteps += count;
        m_pCurrent = m_pCode + callAt;
        CQDScriptInterpreter(*callee, nullptr, kBound, m_pState->varReturn, m_pScripts, m_pProvider, m_pUser)
            .RunBound(*next);
    }
    else if (!RunOnArguments(*callee, begin, arguments, count))
    {
        return false;
    }
    if (t_nValueSizeLimit > 0)
        CheckSize(m_pState->varReturn);
    return true;
}

// Returns false, with pc unchanged, only if the call itself was declined. Once the call has run it
// returns true, whatever becomes of the instructions behind it, as the call must not be repeated.
bool CQDScriptInterpreter::RunCall(const SQDScriptStep& begin, uint32_t& pc)
{
    using Fast = CQDVariantFastPath;
    if (!CallInPlace(begin))
        return false;
    const SQDScriptStep* const steps = m_pSteps;
    const uint64_t stepLimit = t_nStepLimit;
    CQDVariant& result = m_pState->varReturn;
    PushTaken(result);
    // The swap left the slot's old content in varReturn, which has to be empty before the next
    // call.
    Fast::SetEmpty(result);
    pc = steps[begin.nConst].nNext;
    // An assignment of the result and a jump that follow go at once.
    const SQDScriptStep* next = &steps[pc];
    if (next->byOpcode == QD_OP_ASSIGN && next->byCheck == CQDScriptCodeTable::kStepOk &&
        (stepLimit == 0 || stepLimit - t_nSteps >= 1))
    {
        m_pCurrent = m_pCode + pc;
        // If the assignment declines, pc is on ASSIGN and the result is on the stack, so Execute
        // carries on there.
        if (!FastAssign())
            return true;
        if (stepLimit != 0)
            ++t_nSteps;
        pc = next->nNext;
        next = &steps[pc];
    }
    if (next->byOpcode == QD_OP_JUMP && next->byCheck == CQDScriptCodeTable::kStepOk && next->nArg <= m_nCodeSize &&
        (stepLimit == 0 || stepLimit - t_nSteps >= 1))
    {
        if (stepLimit != 0)
            ++t_nSteps;
        if (next->nArg <= pc)
            m_nTop = 0;
        pc = next->nArg;
    }
    return true;
}

// Runs a stretch of integer code on plain int32 copies instead of variants. The entries of values
// are first the variables, then the literals; operations may use further ones for intermediate
// results. False means that nothing was done. True means that pc and the stack are as single
// instructions would have left them.
bool CQDScriptInterpreter::RunTrace(const SQDScriptTrace& trace, uint32_t& pc)
{
    using Fast = CQDVariantFastPath;
    using EOp = CQDVariant::EOperator;
    using Op = SQDScriptTraceOp;
    CQDVariant* variables[SQDScriptTrace::kMaxValues];
    int32_t values[SQDScriptTrace::kMaxValues];
    const size_t count = trace.vecNames.size();
    // A call's steps are not known ahead: under a step budget its instructions go one by one.
    if (!trace.vecCalls.empty() && t_nStepLimit != 0)
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        CQDVariant* variable = Resolve(trace.vecNames[i]);
        // One variable that is not a plain 32-bit integer rules out the whole trace, as its
        // operations test no types.
        if (variable == nullptr || !Fast::IsPlainInt32(*variable))
            return false;
        variables[i] = variable;
        values[i] = Fast::Int32(*variable);
    }
    // With two variables and one literal, values[0] and values[1] are the variables and values[2]
    // is the literal.
    for (size_t i = 0; i < trace.vecLiterals.size(); ++i)
        values[count + i] = trace.vecLiterals[i];
    const uint64_t stepLimit = t_nStepLimit;
    uint64_t& stepCount = t_nSteps;
    const SQDScriptTraceOp* const ops = trace.vecOps.data();
    bool first = true;
    for (;;)
    {
        // Tested once per round instead of per instruction. With 5 steps left and a round of 8 the
        // trace gives up: in the first round with false, later with pc at the trace's start, since
        // the rounds before have already changed variables.
        if (stepLimit != 0 && stepLimit - stepCount < trace.nSteps)
        {
            // The budget ends within this round: the instructions go one by one from here.
            if (first)
                return false;
            pc = trace.nStart;
            return true;
        }
        first = false;
        const SQDScriptTraceExit* exit = nullptr;
        // There is no test for the end of the list: it has to lead to an operation that sets exit,
        // such as the one handled by the default branch.
        for (const SQDScriptTraceOp* op = ops; exit == nullptr; ++op)
        {
            const int32_t a = values[op->nA];
            const int32_t b = values[op->nB];
            int32_t& dst = values[op->nDst];
            switch (op->byCode)
            {
            case Op::Mul: dst = Fast::Compute<int32_t>(EOp::Mul, a, b); break;
            case Op::Div: dst = Fast::Compute<int32_t>(EOp::Div, a, b); break;
            case Op::Mod: dst = Fast::Compute<int32_t>(EOp::Mod, a, b); break;
            case Op::Add: dst = Fast::Compute<int32_t>(EOp::Add, a, b); break;
            case Op::Sub: dst = Fast::Compute<int32_t>(EOp::Sub, a, b); break;
            case Op::And: dst = Fast::Compute<int32_t>(EOp::And, a, b); break;
            case Op::Xor: dst = Fast::Compute<int32_t>(EOp::Xor, a, b); break;
            case Op::Or: dst = Fast::Compute<int32_t>(EOp::Or, a, b); break;
            case Op::Shl: dst = Fast::Compute<int32_t>(EOp::Shl, a, b); break;
            case Op::Shr: dst = Fast::Compute<int32_t>(EOp::Shr, a, b); break;
            case Op::Less: dst = Fast::Ordered(EOp::Less, a, b); break;
            case Op::Greater: dst = Fast::Ordered(EOp::Greater, a, b); break;
            case Op::LessEqual: dst = Fast::Ordered(EOp::LessEqual, a, b); break;
            case Op::GreaterEqual: dst = Fast::Ordered(EOp::GreaterEqual, a, b); break;
            case Op::Equal: dst = a == b; break;
            case Op::NotEqual: dst = a != b; break;
            case Op::Assign:
                // The variable is written at once together with its copy. References elsewhere see
                // the new value, and leaving the trace needs no writing back.
                Fast::ChangeInt32(*variables[op->nA], b);
                values[op->nA] = b;
                break;
            case Op::PreIncrement:
            case Op::PreDecrement:
            case Op::PostIncrement:
            case Op::PostDecrement:
            {
                const bool up = op->byCode == Op::PreIncrement || op->byCode == Op::PostIncrement;
                const int32_t changed = Fast::Compute<int32_t>(up ? EOp::Add : EOp::Sub, a, 1);
                Fast::StepInt32(*variables[op->nA], changed);
                values[op->nA] = changed;
                // Only the post forms need a result of their own. With i = 4, i++ makes variable
                // and copy 5 and puts 4 into dst; after ++i the copy itself is the result.
                if (op->byCode == Op::PostIncrement || op->byCode == Op::PostDecrement)
                    dst = a;
                break;
            }
            case Op::Branch:
                // Leaves on zero only, like QD_OP_JUMP_IF_FALSE; any other value goes on with the
                // next operation.
                if (a == 0)
                    exit = &trace.vecExits[op->nB];
                break;
            case Op::Call:
            {
                const SQDScriptTraceCall& call = trace.vecCalls[op->nA];
                // A declined call has not run, so this exit has to lead back to the start of its
                // instructions.
                if (!CallInPlace(m_pSteps[call.nBegin]))
                {
                    exit = &trace.vecExits[call.nBefore];
                    break;
                }
                // The variables are read again: nothing of the trace is assumed across a call.
                const CQDVariant& result = m_pState->varReturn;
                bool plain = Fast::IsPlainInt32(result);
                for (size_t i = 0; i < count && plain; ++i)
                {
                    plain = Fast::IsPlainInt32(*variables[i]);
                    values[i] = Fast::Int32(*variables[i]);
                }
                // The call has run and must not run again, so this exit differs from the one for a
                // declined call. The result stays in varReturn here.
                if (!plain)
                {
                    exit = &trace.vecExits[call.nAfter];
                    break;
                }
                dst = Fast::Int32(result);
                Fast::SetEmpty(m_pState->varReturn);
                break;
            }
            default:
                exit = &trace.vecExits[op->nA];
                break;
            }
        }
        // Counts the steps of the way this round took, which the exit knows, not the nSteps of the
        // trace used for the test above.
        if (stepLimit != 0)
            stepCount += exit->nSteps;
        if (exit->bClear)
            m_nTop = 0;
        if (exit->bLoop)
            continue;
        pc = exit->nPc;
        if (exit->nEntries == 0)
            return true;
        // The room for all entries is made first, so the loop can raise the height without testing
        // it.
        Reserve(exit->nEntries);
        for (uint16_t i = 0; i < exit->nEntries; ++i)
        {
            const SQDScriptTraceEntry& entry = trace.vecEntries[exit->nFirstEntry + i];
            CQDVariant& slot = m_pStack[m_nTop++];
            switch (entry.byWhat)
            {
            case SQDScriptTraceEntry::Variable:
                Fast::SetReference(slot, variables[entry.nIndex]);
                break;
            case SQDScriptTraceEntry::Bool:
                Fast::SetNumber(slot, QD_VT_BOOL, values[entry.nIndex] != 0);
                break;
            default:
                // A kind of 0 says that the number has the type of a variable, known only now;
                // nKindOf names that variable.
                Fast::SetNumber(slot, entry.byKind != 0 ? entry.byKind : Fast::Kind(*variables[entry.nKindOf]),
                                values[entry.nIndex]);
                break;
            }
        }
        if (exit->bResult)
        {
            PushTaken(m_pState->varReturn);
            Fast::SetEmpty(m_pState->varReturn);
        }
        return true;
    }
}

// Handles bodies that are one fused run and a return, such as return a + b: two pushes, ADD,
// RETURN_VALUE. It spares them the loop of Execute. False may come after the fused run was carried
// out; pc, fuse and the stack then describe the point reached.
bool CQDScriptInterpreter::RunShort(uint32_t& pc, bool& fuse)
{
    using Code = CQDScriptCodeTable;
    const SQDScriptStep* const steps = m_Code.GetSteps();
    m_pCode = m_Script.GetCode();
    m_pSteps = steps;
    m_nCodeSize = m_Code.GetCodeSize();
    const SQDScriptStep& first = steps[0];
    // Nothing here counts steps, calls the debug hook or checks sizes, so each of these needs
    // rules the short way out. Traces and calls are left to Execute as well.
    if (first.byCheck != Code::kStepOk || first.nTrace != 0 || first.byFusion == Code::kFuseNone ||
        first.byFusion == Code::kFuseCall || m_pDebug != nullptr || t_nStepLimit != 0 ||
        (t_nValueSizeLimit > 0 && t_nValueSizeLimit < kLargestNumber))
        return false;
    m_pCurrent = m_pCode;
    RunFused(steps, pc, fuse);
    const SQDScriptStep& after = steps[pc];
    // SetValue comes last, so the result is written only when the return really applies.
    if (!fuse || after.byOpcode != QD_OP_RETURN_VALUE || after.byCheck != Code::kStepOk || m_nTop < 1 ||
        !CQDVariantFastPath::SetValue(*m_pResult, Top()))
        return false;
    m_pCurrent = m_pCode + pc;
    return true;
}

// Goes on from pc, which need not be the start. Each turn runs a trace, a call, a fused run or one
// instruction, in this order of preference. m_pCode, m_pSteps and m_nCodeSize are set here because
// the helpers read them.
void CQDScriptInterpreter::Execute(uint32_t pc, bool fuse)
{
    using EOp = CQDVariant::EOperator;
    using Fast = CQDVariantFastPath;
    using Code = CQDScriptCodeTable;
    const unsigned char* const code = m_Script.GetCode();
    const uint32_t size = m_Code.GetCodeSize();
    const SQDScriptStep* const steps = m_Code.GetSteps();
    m_pCode = code;
    m_pSteps = steps;
    m_nCodeSize = size;
    const uint64_t& stepLimit = t_nStepLimit;
    uint64_t& stepCount = t_nSteps;
    const int& sizeLimit = t_nValueSizeLimit;
    const bool debugging = m_pDebug != nullptr;
    // The fast forms apply while no debugger watches single steps and the value size limit covers
    // any number (both stay as they are for the whole run).
    const bool fast = !debugging && (sizeLimit <= 0 || sizeLimit >= kLargestNumber);
    for (;;)
    {
        const SQDScriptStep& step = steps[pc];
        // Decode: the instruction and its whole operand lie inside the code, or nothing is read.
        if (step.byCheck == Code::kStepNoCode)
            Fail(QD_SCRIPT_NO_CODE, __LINE__);
        // Set only after the test above: running off the end of the code without a return is thus
        // reported with the line of an earlier instruction, as there is none at pc.
        m_pCurrent = code + pc;
        if (step.byCheck != Code::kStepOk)
            Fail(QD_SCRIPT_INVALID_POINTER, __LINE__);
        if (fast)
        {
            // Traces go under the same conditions as the fused runs.
            if (step.nTrace != 0 && RunTrace(m_Code.GetTrace(step.nTrace), pc))
            {
                fuse = true;
                continue;
            }
            // Runs of instructions go by their fast forms while the step budget covers the
            // longest run.
            if (step.byFusion == Code::kFuseCall && fuse)
            {
                // A declined call leaves pc at ARGS_BEGIN. With fuse false the next turn runs that
                // instruction alone, and the pushes and the CALL follow singly.
                if (!RunCall(step, pc))
                    fuse = false;
                continue;
            }
            // With a limit of 1000 and 995 steps counted only 5 are left, fewer than the 6 a run
            // may take. From there the instructions go singly, and the error comes at the exact
            // step.
            if (step.byFusion != Code::kFuseNone && fuse && (stepLimit == 0 || stepLimit - stepCount >= kLongestRun))
            {
                const int ran = RunFused(steps, pc, fuse);
                if (stepLimit != 0)
                    stepCount += static_cast<uint64_t>(ran);
                // A return of the value the run left goes at once.
                const SQDScriptStep& after = steps[pc];
                // SetValue stands last in the condition because it writes the result. If it
                // declines, the next turn runs QD_OP_RETURN_VALUE with its generic form.
                if (fuse && after.byOpcode == QD_OP_RETURN_VALUE && after.byCheck == Code::kStepOk && m_nTop >= 1 &&
                    (stepLimit == 0 || stepLimit - stepCount >= 1) && Fast::SetValue(*m_pResult, Top()))
                {
                    if (stepLimit != 0)
                        ++stepCount;
                    m_pCurrent = code + pc;
                    return;
                }
                continue;
            }
        }
        fuse = true;
        // pc moves on before the instruction is carried out, so jumps need the instruction's own
        // offset to tell backwards from forwards.
        const uint32_t at = pc;
        pc = step.nNext;
        // A limit of 100 allows 100 instructions; the next one fails.
        if (stepLimit != 0 && ++stepCount > stepLimit)
            Fail(QD_SCRIPT_UNEXPECTED_ERROR, __LINE__);
        if (debugging)
            DebugHook();

        const uint8_t opcode = step.byOpcode;
        switch (opcode)
        {
        case QD_OP_DECLARE:
            Declare(step);
            break;
        case QD_OP_JUMP:
        case QD_OP_JUMP_IF_FALSE:
        {
            const uint32_t target = step.nArg;
            // Tested before the condition is read, so a bad target fails even where the jump would
            // not be taken.
            if (target > size)
                Fail(QD_SCRIPT_INVALID_POINTER, __LINE__);
            if (opcode == QD_OP_JUMP_IF_FALSE)
            {
                Need(1);
                const bool condition = ToBool(Top());
                --m_nTop;
                if (condition)
                    break;
            }
            // Jumps stand between statements, so what is left on the stack then is the values of
            // finished expression statements, which nothing reads: a loop drops them on every turn
            // instead of growing the stack.
            if (target <= at)
                m_nTop = 0;
            pc = target;
            break;
        }
        case QD_OP_ARGS_BEGIN:
            BeginCall(step);
            break;
        case QD_OP_ARG:
        {
            if (m_pState->vecFrames.empty())
                Fail(QD_SCRIPT_PARAMS_STACK_ERROR, __LINE__);
            Need(1);
            CQDVariant& argument = *NewArgument();
            CQDVariant& value = Top();
            // A value of its own (a call's result, say) moves into the argument: exactly what a
            // copy would make of it in a new variant.
            if (value.GetType() == QD_VT_STRING || value.GetType() == QD_VT_BINARY)
                CQDVariantFastPath::Exchange(argument, value);
            else
                CopyArgument(argument, value);
            --m_nTop;
            break;
        }
        case QD_OP_RETURN_VALUE:
        {
            Need(1);
            // SetValue reads through a reference or an object: the caller gets the value, never a
            // pointer into this run.
            CQDVariant& result = *m_pResult;
            if (!Fast::SetValue(result, Top()))
                result.SetValue(Top());
            return;
        }
        case QD_OP_RETURN:
            // The result stays as Run cleared it, or as the empty varReturn of the caller for a
            // bound call.
            return;
        case QD_OP_MUL:
        case QD_OP_DIV:
        case QD_OP_MOD:
        case QD_OP_ADD:
        case QD_OP_SUB:
        case QD_OP_BIT_AND:
        case QD_OP_BIT_XOR:
        case QD_OP_BIT_OR:
        case QD_OP_SHIFT_LEFT:
        case QD_OP_SHIFT_RIGHT:
        {
            Need(2);
            if (!FastArithmetic(step))
                Generic(opcode);
            if (sizeLimit > 0)
                CheckSize(Top());
            break;
        }
        case QD_OP_ASSIGN:
        {
            Need(2);
            if (!FastAssign())
                Generic(opcode);
            break;
        }
        case QD_OP_LESS:
        case QD_OP_GREATER:
        case QD_OP_LESS_EQUAL:
        case QD_OP_GREATER_EQUAL:
        case QD_OP_EQUAL:
        case QD_OP_NOT_EQUAL:
        {
            Need(2);
            if (!FastCompare(opcode))
                Generic(opcode);
            if (sizeLimit > 0)
                CheckSize(Top());
            break;
        }
        case QD_OP_LOGICAL_AND:
        case QD_OP_LOGICAL_OR:
        {
            Need(2);
            // Both operands are on the stack already; the right one is read only when the left
            // one does not decide (an object's value is read once, when needed).
            const bool a = ToBool(m_pStack[m_nTop - 2]);
            const bool result = opcode == QD_OP_LOGICAL_AND ? a && ToBool(m_pStack[m_nTop - 1])
                                                            : a || ToBool(m_pStack[m_nTop - 1]);
            --m_nTop;
            Fast::SetNumber(Top(), QD_VT_BOOL, result);
            if (sizeLimit > 0)
                CheckSize(Top());
            break;
        }
        case QD_OP_PLUS:
            // Only checks that there is an operand; a reference stays a reference.
            Need(1);
            break;
        case QD_OP_MINUS:
        {
            Need(1);
            if (!Fast::Arithmetic(EOp::Mul, Top(), MinusOne(), Top()))
                Generic(opcode);
            break;
        }
        case QD_OP_POST_INCREMENT:
        case QD_OP_POST_DECREMENT:
        case QD_OP_PRE_INCREMENT:
        case QD_OP_PRE_DECREMENT:
        {
            Need(1);
            if (!FastStep(opcode))
                Generic(opcode);
            break;
        }
        case QD_OP_NOT:
        {
            Need(1);
            CQDVariant& top = Top();
            // ToBool is evaluated before SetNumber overwrites the same slot.
            Fast::SetNumber(top, QD_VT_BOOL, !ToBool(top));
            break;
        }
        case QD_OP_COMPLEMENT:
        {
            Need(1);
            Generic(opcode);
            break;
        }
        case QD_OP_PUSH_STRING:
            if (!FastPush(step))
                Push(m_Code.GetLiteral(step.nArg));
            break;
        case QD_OP_PUSH_LONG:
        case QD_OP_PUSH_ULONG:
        case QD_OP_PUSH_DOUBLE:
        case QD_OP_PUSH_TRUE:
        case QD_OP_PUSH_FALSE:
        case QD_OP_PUSH_NULL:
            // The returned flag can be ignored, because MakeOperand has no failing branch for
            // these opcodes.
            FastPush(step);
            break;
        case QD_OP_PUSH_NAME:
            if (!FastPush(step))
                PushName(step);
            break;
        case QD_OP_CALL:
            Call(step);
            break;
        default:
            // Opcodes the compiler never writes.
            Fail(QD_SCRIPT_UNEXPECTED_ERROR, __LINE__);
        }
    }
}

// Runs each time the declaration is reached, so a declaration inside a loop gives a cleared
// variable on every turn. The mark makes the local visible, and EndRun uses it to find what to
// release.
void CQDScriptInterpreter::Declare(const SQDScriptStep& step)
{
    const uint32_t index = step.nArg;
    const int kind = step.byKind;
    // A local, once declared, hides a parameter of the same name from here on.
    m_pDeclared[index] = 1;
    CQDVariant& variable = m_pLocals[index];
    variable.Clear();
    // A reference or an object needs something to point at: such a variable starts empty.
    if (kind != QD_VT_REFERENCE && kind != QD_VT_OBJECT)
        variable.SetType(kind);
}

void CQDScriptInterpreter::PushName(const SQDScriptStep& step)
{
    const uint32_t index = step.nArg;
    // Variables of the run come before the provider, which is asked only for names that are
    // neither a declared local nor a parameter. The provider is asked again on each push, as its
    // answer is not kept.
    if (CQDVariant* variable = Resolve(index))
    {
        CQDVariant& slot = PushSlot();
        if (!CQDVariantFastPath::SetReference(slot, variable))
        {
            CopyFresh(slot, CQDVariant());
            slot.SetReference(variable);
        }
        return;
    }
    IQDVariantObjectIF* object = nullptr;
    if (m_pProvider != nullptr)
    {
        try
        {
            object = m_pProvider->GetObject(m_Code.GetName(index).GetBuffer());
        }
        catch (EQDScriptException* ex)
        {
            Stamp(ex);
            throw;
        }
    }
    if (object == nullptr)
        Fail(QD_SCRIPT_NO_VARIABLE_ERROR, __LINE__);
    // The slot is taken only after an object was found, so an unknown name or an exception leaves
    // the stack height as it was.
    CQDVariant& slot = PushSlot();
    CopyFresh(slot, CQDVariant());
    slot.SetObject(object);
}

CQDScript* CQDScriptInterpreter::FindCallee(uint32_t index)
{
    SQDScriptRunState& state = *m_pState;
    const uint64_t generation = m_pScripts->GetGeneration();
    // The first lookup of a run and every change of the collection's generation clear the whole
    // cache, so pointers found before the change are not used again. m_pScripts must not be null.
    if (!state.bCallees || state.nGeneration != generation)
    {
        state.vecCallees.assign(m_Code.GetNameCount(), nullptr);
        state.nGeneration = generation;
        state.bCallees = true;
    }
    CQDScript*& callee = state.vecCallees[index];
    // A name without a script stays null in the cache and is looked up again the next time.
    if (callee == nullptr)
        callee = m_pScripts->FindByName(m_Code.GetName(index));
    return callee;
}

// Opens a frame for the arguments that follow. If the target is known, they are collected in
// vecArgs and the call can run on them in place; otherwise the frame gets an argument list of its
// own.
void CQDScriptInterpreter::BeginCall(const SQDScriptStep& step)
{
    SQDScriptRunState& state = *m_pState;
    // The function the call will name (found when the image was loaded) is looked up now; the
    // call itself checks again that it is still the one.
    CQDScript* callee = nullptr;
    const int builtin = step.byKind != 0 && m_bOwnBuiltins ? m_Code.GetBuiltin(step.nArg) : -1;
    if (step.byKind != 0 && m_pScripts != nullptr && !m_Code.IsBuiltin(step.nArg))
        callee = FindCallee(step.nArg);
    // nFirst separates nested calls in the one vector. In f(1, g(2)) the frame of f starts at 0
    // and that of g at 1; when g ends the count goes back to 1, and its result becomes the second
    // argument of f there.
    const SQDScriptRunState::SFrame frame{callee, step.nArg, static_cast<uint32_t>(state.nArgs), builtin};
    if (!frame.InArgs())
        state.frames.Push();
    state.vecFrames.push_back(frame);
}

// Returns the next argument variant of the innermost call, or null when no call is open. Growing
// vecArgs may move the variants, so the pointer is good only until the next argument is added.
CQDVariant* CQDScriptInterpreter::NewArgument()
{
    SQDScriptRunState& state = *m_pState;
    if (state.vecFrames.empty())
        return nullptr;
    if (!state.vecFrames.back().InArgs())
        return state.frames.GetTop()->AddReused();
    if (state.nArgs == state.vecArgs.size())
        state.vecArgs.resize(std::max<size_t>(8, state.vecArgs.size() * 2));
    return &state.vecArgs[state.nArgs++];
}

// Closes the innermost call. The result has to be taken before this, because a frame with a list
// gives the list back here, together with its return value.
void CQDScriptInterpreter::EndCall()
{
    SQDScriptRunState& state = *m_pState;
    const SQDScriptRunState::SFrame& frame = state.vecFrames.back();
    if (!frame.InArgs())
    {
        state.frames.Pop();
    }
    else
    {
        // As a recycled argument list: the values released, the variants kept.
        for (size_t i = frame.nFirst; i < state.nArgs; ++i)
            CQDVariantFastPath::SetEmpty(state.vecArgs[i]);
        state.nArgs = frame.nFirst;
    }
    state.vecFrames.pop_back();
}

// Moves the arguments of a frame into a list when the expected target turned out not to be the one
// to call. The frame has to be the innermost: everything from nFirst up to the end is taken as its
// own.
CQDScriptParams* CQDScriptInterpreter::ToList(SQDScriptRunState::SFrame& frame)
{
    SQDScriptRunState& state = *m_pState;
    state.frames.Push();
    CQDScriptParams* list = state.frames.GetTop();
    for (size_t i = frame.nFirst; i < state.nArgs; ++i)
    {
        CopyArgument(*list->AddReused(), state.vecArgs[i]);
        CQDVariantFastPath::SetEmpty(state.vecArgs[i]);
    }
    state.nArgs = frame.nFirst;
    // With neither a callee nor a built-in the frame counts as one with a list, so EndCall pops
    // the list just pushed.
    frame.pCallee = nullptr;
    frame.nBuiltin = -1;
    return list;
}

void CQDScriptInterpreter::Call(const SQDScriptStep& step)
{
    SQDScriptRunState& state = *m_pState;
    if (state.vecFrames.empty())
        Fail(QD_SCRIPT_PARAMS_STACK_ERROR, __LINE__);
    SQDScriptRunState::SFrame& top = state.vecFrames.back();
    // The name is compared because the frame was opened for the name ARGS_BEGIN foretold. The
    // callee is looked up again because evaluating the arguments may have changed the collection;
    // a different script found now goes by the list below.
    if (top.nName == step.nArg &&
        (top.nBuiltin >= 0 || (top.pCallee != nullptr && FindCallee(step.nArg) == top.pCallee)))
    {
        // The built-in or the script runs on the arguments where they are.
        CQDVariant* const args = state.vecArgs.data() + top.nFirst;
        const int count = static_cast<int>(state.nArgs - top.nFirst);
        CQDVariant& result = state.varReturn;
        if (top.nBuiltin >= 0)
        {
            CQDScriptBuiltins::Run(top.nBuiltin, m_Script, args, count, result, m_pCurrent);
        }
        else
        {
            if (t_nDepth >= kMaxCallDepth)
                Fail(QD_SCRIPT_STACK_ERROR, __LINE__);
            CQDScriptInterpreter(*top.pCallee, args, count, result, m_pScripts, m_pProvider, m_pUser).Run();
        }
        if (t_nValueSizeLimit > 0)
            CheckSize(result);
        PushTaken(result);
        CQDVariantFastPath::SetEmpty(result);
        EndCall();
        return;
    }
    CQDScriptParams* frame = top.InArgs() ? ToList(top) : state.frames.GetTop();
    const CQDString& name = m_Code.GetName(step.nArg);
    // Whether a name is a built-in's was decided when the image was loaded.
    if (!m_Code.IsBuiltin(step.nArg) || !m_Script.CallBuiltin(name, *frame, m_pCurrent))
    {
        CQDScript* callee = m_pScripts != nullptr ? FindCallee(step.nArg) : nullptr;
        if (callee != nullptr)
        {
            if (t_nDepth >= kMaxCallDepth)
                Fail(QD_SCRIPT_STACK_ERROR, __LINE__);
            callee->Run(frame, m_pScripts, m_pProvider, m_pUser);
        }
        else
        {
            bool done = false;
            if (m_pProvider != nullptr)
            {
                try
                {
                    done = m_pProvider->CallFunction(name.GetBuffer(), *frame, 0, m_pUser);
                }
                catch (EQDScriptException* ex)
                {
                    Stamp(ex);
                    throw;
                }
            }
            // Reached both without a provider and when the provider has no handler for the name.
            if (!done)
                Fail(QD_SCRIPT_NO_FUNCTION_ERROR, __LINE__);
        }
    }
    if (t_nValueSizeLimit > 0)
        CheckSize(frame->GetReturnValue());
    // The result is swapped out of the list before EndCall gives the list back.
    PushTaken(frame->GetReturnValue());
    EndCall();
}
