// QDScript - script engine
// QDScriptTrace: SQDScriptTrace, a straight path through the code over 32-bit integers, translated once at load.
#include "QDScriptTrace.h"

#include "QDScriptCodeTable.h"
#include "QDScriptImage.h"
#include "QDVariant.h"

namespace
{
// A value on the stack while translating.
struct SSlot
{
    SQDScriptTraceEntry::EWhat what;
    // For a variable this is its number in vecNames; for a number or bool it is a tagged value
    // index until Build places the values.
    uint16_t index;
    // Numbers: the fixed kind, or 0 for the kind of variable kindOf.
    uint8_t kind;
    uint16_t kindOf;
};

// Doubles as the test for an arithmetic opcode: on false, code is left untouched and the caller
// goes on to try comparisons.
bool ArithmeticCode(uint8_t opcode, SQDScriptTraceOp::ECode& code)
{
    switch (opcode)
    {
    case QD_OP_MUL: code = SQDScriptTraceOp::Mul; return true;
    case QD_OP_DIV: code = SQDScriptTraceOp::Div; return true;
    case QD_OP_MOD: code = SQDScriptTraceOp::Mod; return true;
    case QD_OP_ADD: code = SQDScriptTraceOp::Add; return true;
    case QD_OP_SUB: code = SQDScriptTraceOp::Sub; return true;
    case QD_OP_BIT_AND: code = SQDScriptTraceOp::And; return true;
    case QD_OP_BIT_XOR: code = SQDScriptTraceOp::Xor; return true;
    case QD_OP_BIT_OR: code = SQDScriptTraceOp::Or; return true;
    case QD_OP_SHIFT_LEFT: code = SQDScriptTraceOp::Shl; return true;
    case QD_OP_SHIFT_RIGHT: code = SQDScriptTraceOp::Shr; return true;
    default: return false;
    }
}

SQDScriptTraceOp::ECode ComparisonCode(uint8_t opcode)
{
    // Relies on the comparison opcodes from QD_OP_LESS on and the trace codes from Less on
    // standing in the same order without gaps; the caller checks IsComparison first.
    return static_cast<SQDScriptTraceOp::ECode>(SQDScriptTraceOp::Less + (opcode - QD_OP_LESS));
}

SQDScriptTraceOp::ECode StepCode(uint8_t opcode)
{
    switch (opcode)
    {
    case QD_OP_PRE_INCREMENT: return SQDScriptTraceOp::PreIncrement;
    case QD_OP_PRE_DECREMENT: return SQDScriptTraceOp::PreDecrement;
    case QD_OP_POST_INCREMENT: return SQDScriptTraceOp::PostIncrement;
    // Post-decrement falls to the default, so the caller must pass one of the four step opcodes.
    default: return SQDScriptTraceOp::PostDecrement;
    }
}

// Translation state of one trace.
class CTranslator
{
public:
    CTranslator(SQDScriptTrace& trace) : m_Trace(trace) {}

    // One name gets one number however often it occurs, so all its reads and writes in the trace
    // meet in the same value. Numbers follow first appearance.
    uint16_t Variable(uint32_t name)
    {
        for (size_t i = 0; i < m_Trace.vecNames.size(); ++i)
            if (m_Trace.vecNames[i] == name)
                return static_cast<uint16_t>(i);
        m_Trace.vecNames.push_back(name);
        return static_cast<uint16_t>(m_Trace.vecNames.size() - 1);
    }
    // Equal literals share one entry; their numbers start from 0 independently of the variables,
    // which is why Build has to tag them.
    uint16_t Literal(int32_t value)
    {
        for (size_t i = 0; i < m_Trace.vecLiterals.size(); ++i)
            if (m_Trace.vecLiterals[i] == value)
                return static_cast<uint16_t>(i);
        m_Trace.vecLiterals.push_back(value);
        return static_cast<uint16_t>(m_Trace.vecLiterals.size() - 1);
    }
    // Results are numbered from 0 here and placed after the variables and literals at the end.
    uint16_t Result() { return m_nResults++; }
    uint16_t Results() const { return m_nResults; }

    // An exit with the stack as it stands: with clear, the stack below the trace's own values is
    // dropped first (a backward jump on the way or at the exit).
    uint16_t Exit(uint32_t pc, uint32_t steps, bool clear, bool loop, const std::vector<SSlot>& stack,
                  bool result = false)
    {
        // The stack is written to vecEntries as one contiguous range, bottom first, which the exit
        // names by nFirstEntry and nEntries. The indexes copied here are still tagged; the end of
        // Build places them.
        SQDScriptTraceExit exit;
        exit.nPc = pc;
        exit.nSteps = steps;
        exit.bClear = clear;
        exit.bLoop = loop;
        exit.bResult = result;
        exit.nFirstEntry = static_cast<uint16_t>(m_Trace.vecEntries.size());
        for (const SSlot& slot : stack)
        {
            SQDScriptTraceEntry entry;
            entry.byWhat = slot.what;
            entry.byKind = slot.kind;
            entry.nIndex = slot.index;
            entry.nKindOf = slot.kindOf;
            m_Trace.vecEntries.push_back(entry);
        }
        exit.nEntries = static_cast<uint16_t>(m_Trace.vecEntries.size() - exit.nFirstEntry);
        m_Trace.vecExits.push_back(exit);
        return static_cast<uint16_t>(m_Trace.vecExits.size() - 1);
    }

    // What a and b mean depends on the code: Exit has an exit number in a, Branch an exit number
    // in b and Call a call number in a. The placing pass in Build must leave those alone.
    void Emit(SQDScriptTraceOp::ECode code, uint16_t dst, uint16_t a, uint16_t b)
    {
        SQDScriptTraceOp op;
        op.byCode = code;
        op.nDst = dst;
        op.nA = a;
        op.nB = b;
        m_Trace.vecOps.push_back(op);
    }

private:
    SQDScriptTrace& m_Trace;
    uint16_t m_nResults = 0;
};

// Value kinds of the translator's slots, before the values are placed.
enum : uint8_t
{
    kInVariables = 0,
    kInLiterals = 1,
    kInResults = 2
};
}  // namespace

// Walks the code from start along one path, keeping a model of the value stack instead of values.
// Pushes change just the model, while operators, assignments and jumps out emit operations; a
// taken conditional jump leaves the trace, and the path goes on where the condition holds.
// Whatever cannot be translated ends the trace with an exit before that instruction, so the
// interpreter can resume there. At the end the tagged value indexes become positions in one array.
// Returns false with an emptied trace when the path is not worth running.
bool SQDScriptTrace::Build(const SQDScriptStep* steps, uint32_t size, uint32_t start)
{
    using Code = CQDScriptCodeTable;
    *this = SQDScriptTrace();
    nStart = start;
    CTranslator t(*this);
    // Slot indexes carry where the value lives in their two top bits until the values are placed.
    auto variableSlot = [&](uint16_t v) { return SSlot{SQDScriptTraceEntry::Variable, v, 0, v}; };
    // The low 14 bits hold the index, the top two the place: literal 3 becomes 0x4003 and result 2
    // becomes 0x8002. The tag for variables is 0, so a variable's number is its own tagged form.
    auto tag = [](uint8_t where, uint16_t index) { return static_cast<uint16_t>((where << 14) | index); };
    std::vector<SSlot> stack;
    // The instructions on the path so far; a jump to one of them ends the trace instead of being
    // followed again, which keeps the walk finite.
    std::vector<uint32_t> visited;
    uint32_t pc = start;
    // Instructions passed up to pc, jumps included, as the interpreter would count them; exits
    // store it in nSteps.
    uint32_t count = 0;
    // Operations carried out; a trace of one or two without a loop gains nothing over the fused runs.
    int work = 0;
    bool loops = false;
    // Ends the trace before the instruction at pc.
    // Whether a backward jump was followed: the stack below the trace's values is gone then.
    bool cleared = false;
    const std::vector<SSlot> none;
    // The instruction at pc is neither counted nor applied to the stack, so it can be carried out
    // from its beginning after the exit.
    auto leave = [&]() { t.Emit(SQDScriptTraceOp::Exit, 0, t.Exit(pc, count, cleared, false, stack), 0); };
    auto isNumber = [](const SSlot& s) { return s.what != SQDScriptTraceEntry::Bool; };
    // The value index of a slot's value.
    auto valueOf = [&](const SSlot& s) {
        return s.what == SQDScriptTraceEntry::Variable ? tag(kInVariables, s.index) : s.index;
    };
    for (;;)
    {
        const SQDScriptStep& step = steps[pc];
        // An instruction adds at most one variable, literal or result, so testing here with two to
        // spare keeps the total within kMaxValues without checks in the cases below.
        if (count >= kMaxInstructions || step.byCheck != Code::kStepOk ||
            vecNames.size() + vecLiterals.size() + t.Results() + 2 > kMaxValues)
        {
            leave();
            break;
        }
        visited.push_back(pc);
        const uint8_t opcode = step.byOpcode;
        SQDScriptTraceOp::ECode code;
        bool done = false;
        switch (opcode)
        {
        case QD_OP_PUSH_NAME:
            // Pushed as a reference, not as a number, because an assignment or increment that
            // follows needs to know which variable to change.
            stack.push_back(variableSlot(t.Variable(step.nArg)));
            break;
        case QD_OP_PUSH_LONG:
            stack.push_back(SSlot{SQDScriptTraceEntry::Number, tag(kInLiterals, t.Literal(static_cast<int32_t>(step.nArg))),
                                  static_cast<uint8_t>(QD_VT_LONG), 0});
            break;
        case QD_OP_ASSIGN:
        {
            if (stack.size() < 2 || !isNumber(stack.back()) || stack[stack.size() - 2].what != SQDScriptTraceEntry::Variable)
            {
                leave();
                done = true;
                break;
            }
            const SSlot value = stack.back();
            stack.pop_back();
            // The target reference stays on the stack as the value of the assignment. For a = b =
            // 5 the first assignment leaves a and b, and the second then assigns b to a.
            t.Emit(SQDScriptTraceOp::Assign, 0, stack.back().index, valueOf(value));
            ++work;
            break;
        }
        case QD_OP_PRE_INCREMENT:
        case QD_OP_PRE_DECREMENT:
        case QD_OP_POST_INCREMENT:
        case QD_OP_POST_DECREMENT:
        {
            if (stack.empty() || stack.back().what != SQDScriptTraceEntry::Variable)
            {
                leave();
                done = true;
                break;
            }
            // The prefix forms leave this reference on the stack, so the changed variable itself
            // is their value.
            const uint16_t variable = stack.back().index;
            uint16_t dst = 0;
            if (opcode == QD_OP_POST_INCREMENT || opcode == QD_OP_POST_DECREMENT)
            {
                // The old value, of the variable's kind, takes the reference's place.
                dst = tag(kInResults, t.Result());
                stack.back() = SSlot{SQDScriptTraceEntry::Number, dst, 0, variable};
            }
            t.Emit(StepCode(opcode), dst, variable, 0);
            ++work;
            break;
        }
        case QD_OP_ARGS_BEGIN:
        {
            // A call whose result is assigned, over references only (their kinds do not matter
            // where the trace leaves around the call).
            bool plain = step.byFusion == Code::kFuseCall && !stack.empty() && pc != start;
            for (const SSlot& slot : stack)
                plain = plain && slot.what == SQDScriptTraceEntry::Variable;
            uint32_t arguments = 0;
            // Steps over pairs of a push and its ARG until nConst, the call instruction. Any
            // argument that is not a plain name or integer push clears plain and stops the walk.
            for (uint32_t at = step.nNext; plain && at != step.nConst; at = steps[steps[at].nNext].nNext)
            {
                plain = steps[at].byOpcode == QD_OP_PUSH_NAME || steps[at].byOpcode == QD_OP_PUSH_LONG;
                ++arguments;
            }
            const uint32_t assignAt = plain ? steps[step.nConst].nNext : 0;
            if (!plain || steps[assignAt].byOpcode != QD_OP_ASSIGN || steps[assignAt].byCheck != Code::kStepOk)
            {
                leave();
                done = true;
                break;
            }
            for (uint32_t at = step.nNext; at != assignAt; at = steps[at].nNext)
                visited.push_back(at);
            // ARGS_BEGIN and the call, plus a push and an ARG per argument: f(a, 3) makes 2 + 2 *
            // 2 = 6.
            const uint32_t callSteps = 2 + 2 * arguments;
            SQDScriptTraceCall call;
            call.nBegin = pc;
            // nBefore resumes at ARGS_BEGIN with nothing of the call done; nAfter resumes at the
            // assignment with the result flagged. With count 3 and two arguments they store 3 and
            // 9 steps, and the path goes on at 10.
            call.nBefore = t.Exit(pc, count, cleared, false, stack);
            call.nAfter = t.Exit(assignAt, count + callSteps, cleared, false, stack, true);
            vecCalls.push_back(call);
            const uint16_t result = tag(kInResults, t.Result());
            t.Emit(SQDScriptTraceOp::Call, result, static_cast<uint16_t>(vecCalls.size() - 1), 0);
            // The assignment is translated together with the call, and the checks above guarantee
            // that the top slot is a variable. Its reference stays on the stack as after any other
            // assignment.
            t.Emit(SQDScriptTraceOp::Assign, 0, stack.back().index, result);
            work += 2;
            count += callSteps + 1;
            pc = steps[assignAt].nNext;
            continue;
        }
        case QD_OP_JUMP_IF_FALSE:
        {
            if (stack.empty() || step.nArg > size)
            {
                leave();
                done = true;
                break;
            }
            const SSlot condition = stack.back();
            stack.pop_back();
            // A jump to itself counts as backward too.
            const bool backward = step.nArg <= pc;
            // Taken when the condition is false. The condition is already popped and the jump is
            // counted, so the exit shows the state after the jump, with no entries if it goes
            // backward.
            const uint16_t exit = t.Exit(step.nArg, count + 1, backward || cleared, false, backward ? none : stack);
            t.Emit(SQDScriptTraceOp::Branch, 0, valueOf(condition), exit);
            ++work;
            break;
        }
        case QD_OP_JUMP:
        {
            const uint32_t target = step.nArg;
            // A target equal to size passes, so steps must have an entry at that index; the
            // byCheck test at the top of the loop then decides about it.
            if (target > size)
            {
                leave();
                done = true;
                break;
            }
            const bool backward = target <= pc;
            bool seen = false;
            for (uint32_t at : visited)
                seen = seen || at == target;
            if (!seen)
            {
                // Followed: a backward jump drops what finished statements left on the stack.
                if (backward)
                {
                    stack.clear();
                    cleared = true;
                }
                ++count;
                pc = target;
                continue;
            }
            // Just a return to start can repeat the trace, and only with no values left over. With
            // start 10, a jump from 30 to 10 loops; a jump to a visited 15 is an ordinary exit.
            const bool loop = target == start && (backward || stack.empty());
            loops = loops || loop;
            t.Emit(SQDScriptTraceOp::Exit, 0, t.Exit(target, count + 1, backward || cleared, loop, backward ? none : stack), 0);
            ++count;
            done = true;
            break;
        }
        default:
        {
            if (ArithmeticCode(opcode, code))
            {
                if (stack.size() < 2 || !isNumber(stack.back()) || !isNumber(stack[stack.size() - 2]))
                {
                    leave();
                    done = true;
                    break;
                }
                // The divisor must be tagged as a literal: x % 7 stays in the trace, while x % y
                // ends it even if y happens to hold 7.
                const SSlot b = stack.back();
                // Division and remainder only by a literal that is not 0: no operation of a trace fails.
                if ((code == SQDScriptTraceOp::Div || code == SQDScriptTraceOp::Mod) &&
                    !((b.index >> 14) == kInLiterals && vecLiterals[b.index & 0x3FFF] != 0))
                {
                    leave();
                    done = true;
                    break;
                }
                stack.pop_back();
                // The left slot is overwritten by the result and passes on its kind: x * 2 + 1
                // keeps the kind of x through both steps, while 5 - x is a QD_VT_LONG.
                const SSlot a = stack.back();
                const uint16_t dst = tag(kInResults, t.Result());
                t.Emit(code, dst, valueOf(a), valueOf(b));
                // The result has the left operand's kind.
                stack.back() = SSlot{SQDScriptTraceEntry::Number, dst, a.what == SQDScriptTraceEntry::Variable ? uint8_t(0) : a.kind,
                                     a.what == SQDScriptTraceEntry::Variable ? a.index : a.kindOf};
                ++work;
                break;
            }
            if (Code::IsComparison(opcode))
            {
                // Only as the condition of the jump that follows.
                const SQDScriptStep& next = steps[step.nNext];
                if (stack.size() < 2 || !isNumber(stack.back()) || !isNumber(stack[stack.size() - 2]) ||
                    next.byOpcode != QD_OP_JUMP_IF_FALSE || next.byCheck != Code::kStepOk)
                {
                    leave();
                    done = true;
                    break;
                }
                const SSlot b = stack.back();
                stack.pop_back();
                const SSlot a = stack.back();
                const uint16_t dst = tag(kInResults, t.Result());
                t.Emit(ComparisonCode(opcode), dst, valueOf(a), valueOf(b));
                // The fixed kind is needed because the limit check may still end the trace before
                // the jump, and the exit then lists this bool among its entries.
                stack.back() = SSlot{SQDScriptTraceEntry::Bool, dst, static_cast<uint8_t>(QD_VT_BOOL), 0};
                ++work;
                break;
            }
            leave();
            done = true;
            break;
        }
        }
        if (done)
            break;
        ++count;
        pc = step.nNext;
    }
    // Without a loop, x = a + 1 has two operations and is dropped; x = a + b * 2 has three and is
    // kept.
    if (!loops && work < 3)
    {
        *this = SQDScriptTrace();
        return false;
    }
    nSteps = count;
    // The values in place: variables, literals, results.
    const uint16_t variables = static_cast<uint16_t>(vecNames.size());
    // Literals and results can be placed only now that the number of variables and literals is
    // final. With 3 variables and 2 literals, literal 1 goes to 3 + 1 = 4 and result 0 to 3 + 2 +
    // 0 = 5.
    const uint16_t literals = static_cast<uint16_t>(vecLiterals.size());
    auto place = [&](uint16_t tagged) -> uint16_t {
        const uint16_t index = tagged & 0x3FFF;
        switch (tagged >> 14)
        {
        case kInVariables: return index;
        case kInLiterals: return static_cast<uint16_t>(variables + index);
        default: return static_cast<uint16_t>(variables + literals + index);
        }
    };
    for (SQDScriptTraceOp& op : vecOps)
    {
        switch (op.byCode)
        {
        case SQDScriptTraceOp::Assign:
            // nA is a variable's number, which is already its final position because variables
            // come first.
            op.nB = place(op.nB);
            break;
        case SQDScriptTraceOp::PreIncrement:
        case SQDScriptTraceOp::PreDecrement:
        case SQDScriptTraceOp::PostIncrement:
        case SQDScriptTraceOp::PostDecrement:
            // The prefix forms carry 0 here, which stays 0; the postfix forms name the result that
            // takes the old value.
            op.nDst = place(op.nDst);
            break;
        case SQDScriptTraceOp::Branch:
            // nB is the number of an exit, not a value, and must not be shifted.
            op.nA = place(op.nA);
            break;
        case SQDScriptTraceOp::Exit:
            break;
        case SQDScriptTraceOp::Call:
            // nA indexes vecCalls and stays as it is.
            op.nDst = place(op.nDst);
            break;
        default:
            op.nDst = place(op.nDst);
            op.nA = place(op.nA);
            op.nB = place(op.nB);
            break;
        }
    }
    // Variable entries already hold final positions, and so does nKindOf, which names a variable.
    for (SQDScriptTraceEntry& entry : vecEntries)
        if (entry.byWhat != SQDScriptTraceEntry::Variable)
            entry.nIndex = place(entry.nIndex);
    // The size of the array that the placed indexes point into.
    nValues = static_cast<uint16_t>(variables + literals + t.Results());
    return true;
}
