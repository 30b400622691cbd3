// QDScript - script engine
// QDScriptCodeTable: CQDScriptCodeTable, the code of one loaded image decoded once: steps, names and literals.
#include "QDScriptCodeTable.h"

#include "QDByteOrder.h"
#include "QDScriptBuiltins.h"
#include "QDScript.h"
#include "QDScriptImage.h"

namespace
{
// The literal as the compiler stored it has every byte inverted.
CQDVariant StringLiteral(const CQDString& stored)
{
    // The length comes from the stored string and the loop runs over exactly that many bytes, so
    // the text keeps its size. Inverting again restores it: a stored 0xBE becomes 0x41, the letter
    // A.
    const int length = stored.GetLength();
    std::vector<char> bytes(stored.GetBuffer(), stored.GetBuffer() + length);
    for (char& byte : bytes)
        byte = static_cast<char>(~static_cast<unsigned char>(byte));
    CQDVariant v;
    v.SetString(CQDString(bytes.data(), length, QD_CHARSET_UTF8));
    return v;
}
// Call this only for an opcode that IsArithmetic accepts. The default branch stands for the one
// accepted opcode without a case, shift right, so any other opcode would silently become Shr too.
CQDVariant::EOperator ArithmeticOperator(uint8_t opcode)
{
    using EOp = CQDVariant::EOperator;
    switch (opcode)
    {
    case QD_OP_MUL: return EOp::Mul;
    case QD_OP_DIV: return EOp::Div;
    case QD_OP_MOD: return EOp::Mod;
    case QD_OP_ADD: return EOp::Add;
    case QD_OP_SUB: return EOp::Sub;
    case QD_OP_BIT_AND: return EOp::And;
    case QD_OP_BIT_XOR: return EOp::Xor;
    case QD_OP_BIT_OR: return EOp::Or;
    case QD_OP_SHIFT_LEFT: return EOp::Shl;
    default: return EOp::Shr;
    }
}
}  // namespace

bool CQDScriptCodeTable::IsOperandPush(uint8_t opcode)
{
    switch (opcode)
    {
    case QD_OP_PUSH_NAME:
    case QD_OP_PUSH_LONG:
    case QD_OP_PUSH_ULONG:
    case QD_OP_PUSH_DOUBLE:
    case QD_OP_PUSH_STRING:
    case QD_OP_PUSH_TRUE:
    case QD_OP_PUSH_FALSE:
    case QD_OP_PUSH_NULL:
        return true;
    default:
        return false;
    }
}

// Both tests here, and the one in IsComparison, are ranges over opcode numbers. Renumbering
// opcodes or inserting one inside a range changes what counts as arithmetic or comparison, and
// with it the fusions and trace starts chosen below.
bool CQDScriptCodeTable::IsArithmetic(uint8_t opcode)
{
    return (opcode >= QD_OP_MUL && opcode <= QD_OP_SUB) || (opcode >= QD_OP_BIT_AND && opcode <= QD_OP_SHIFT_RIGHT);
}

bool CQDScriptCodeTable::IsComparison(uint8_t opcode) { return opcode >= QD_OP_LESS && opcode <= QD_OP_NOT_EQUAL; }

// Steps refer to names, literals, constants and traces by index, so all of these are emptied
// together. Build starts here, which lets it run again on a table already filled.
void CQDScriptCodeTable::Clear()
{
    m_vecSteps.clear();
    m_vecNames.clear();
    m_vecIsParam.clear();
    m_vecBuiltin.clear();
    m_vecParamNames.clear();
    m_vecDeclaredNames.clear();
    m_vecParamKinds.clear();
    m_nCodeSize = 0;
    m_vecLiterals.clear();
    m_vecConstants.clear();
    m_vecTraces.clear();
    m_mapIndex.clear();
}

// Needs nArg already decoded. Opcodes outside the switch return early and keep the default nConst;
// a string push is among them, because Build adds its constant once the literals exist. A null
// push breaks instead, so the untouched variant is stored for it.
void CQDScriptCodeTable::AddConstant(SQDScriptStep& step, const unsigned char* operand)
{
    // What the push makes of its operand, as a new variant: exactly what the interpreter pushes.
    CQDVariant value;
    switch (step.byOpcode)
    {
    // The cast restores the sign: an operand of 0xFFFFFFFF is pushed as -1, where the ULONG case
    // keeps 4294967295.
    case QD_OP_PUSH_LONG: value.SetLong(static_cast<int32_t>(step.nArg)); break;
    case QD_OP_PUSH_ULONG: value.SetULong(step.nArg); break;
    // A double takes 8 bytes and nArg holds only the first 4, so the value is read from the
    // operand itself.
    case QD_OP_PUSH_DOUBLE: value.SetDouble(CQDByteOrder::GetDouble(QD_BYTEORDER_BIG_ENDIAN, operand)); break;
    case QD_OP_PUSH_TRUE: value.SetBool(true); break;
    case QD_OP_PUSH_FALSE: value.SetBool(false); break;
    case QD_OP_PUSH_NULL: break;
    default: return;
    }
    step.nConst = static_cast<uint32_t>(m_vecConstants.size());
    m_vecConstants.push_back(value);
}

// Equal names share one index wherever they occur, so a parameter and its later uses meet in the
// same slot. The three vectors grow in step and must stay the same length.
uint32_t CQDScriptCodeTable::AddName(const CQDString& name)
{
    const auto found = m_mapIndex.find(name);
    if (found != m_mapIndex.end())
        return found->second;
    const uint32_t index = static_cast<uint32_t>(m_vecNames.size());
    m_vecNames.push_back(name);
    m_vecIsParam.push_back(0);
    // Built-in numbers run from 0 to 26, with -1 for none, so they fit an int8_t; a table of more
    // than 128 built-ins would not.
    m_vecBuiltin.push_back(static_cast<int8_t>(CQDScriptBuiltins::Find(name)));
    m_mapIndex.emplace(name, index);
    return index;
}

void CQDScriptCodeTable::Build(const CQDScript& script)
{
    Clear();
    const int count = script.GetParamCount();
    const unsigned char* entry = script.GetParamTable();
    for (int i = 0; i < count; ++i, entry += QD_SCRIPT_PARAM_ENTRY_SIZE)
    {
        // A parameter entry is one kind byte followed by the 4-byte pool offset of its name.
        // ReadString advances this local cursor, while entry moves on by the whole entry size.
        const unsigned char* cursor = entry + 1;
        const uint32_t index = AddName(script.ReadString(cursor));
        m_vecIsParam[index] = 1;
        m_vecParamNames.push_back(index);
        m_vecParamKinds.push_back(entry[0]);
    }
    const unsigned char* code = script.GetCode();
    const uint32_t size = static_cast<uint32_t>(script.GetCodeSize());
    m_nCodeSize = size;
    // The extra step at index size is a sentinel. The last instruction's nNext points to it, so
    // following nNext stays inside the vector and ends there.
    m_vecSteps.assign(static_cast<size_t>(size) + 1, SQDScriptStep());
    m_vecSteps[size].byCheck = kStepNoCode;
    std::map<uint32_t, uint32_t> literalsByOffset;
    // Every byte offset is decoded, including those inside an operand, so a step can be found
    // directly by its address. Names, literals and constants may therefore include entries that no
    // instruction reached in sequence uses.
    for (uint32_t at = 0; at < size; ++at)
    {
        SQDScriptStep& step = m_vecSteps[at];
        const uint8_t opcode = code[at];
        const uint32_t operandSize = static_cast<uint32_t>(QDScriptOperandSize(opcode));
        step.byOpcode = opcode;
        // Compares with the bytes left after the opcode. With size 10 and at 7, two bytes remain,
        // so a 4-byte operand is marked bad and its nNext is never worked out.
        if (operandSize > size - at - 1)
        {
            step.byCheck = kStepBadOperand;
            continue;
        }
        step.nNext = at + 1 + operandSize;
        if (operandSize >= 4)
            step.nArg = CQDByteOrder::GetUInt32(QD_BYTEORDER_BIG_ENDIAN, code + at + 1);
        // byKind depends on the opcode: the byte after the 4-byte name offset for a declaration,
        // the variant operator for arithmetic. PairCalls also uses it, as a flag on ARGS_BEGIN.
        if (opcode == QD_OP_DECLARE)
            step.byKind = code[at + 5];
        else if (IsArithmetic(opcode))
            step.byKind = static_cast<uint8_t>(ArithmeticOperator(opcode));
        AddConstant(step, code + at + 1);
        if (!QDScriptOperandIsPoolOffset(opcode))
            continue;
        const uint32_t offset = step.nArg;
        if (opcode != QD_OP_PUSH_STRING)
        {
            // From here on nArg is an index into the names and no longer a pool offset. Two
            // offsets holding the same text get the same index.
            step.nArg = AddName(script.GetPoolString(offset));
            continue;
        }
        // Literals are shared by pool offset, not by text: two pushes of one offset use one
        // literal.
        const auto found = literalsByOffset.find(offset);
        if (found != literalsByOffset.end())
        {
            step.nArg = found->second;
            continue;
        }
        m_vecLiterals.push_back(StringLiteral(script.GetPoolString(offset)));
        step.nArg = static_cast<uint32_t>(m_vecLiterals.size() - 1);
        literalsByOffset.emplace(offset, step.nArg);
    }
    // A second pass, since it copies finished literals. Each string push gets a constant of its
    // own, even where several share a literal.
    for (uint32_t at = 0; at < size; ++at)
        if (m_vecSteps[at].byCheck == kStepOk && m_vecSteps[at].byOpcode == QD_OP_PUSH_STRING)
        {
            m_vecSteps[at].nConst = static_cast<uint32_t>(m_vecConstants.size());
            m_vecConstants.push_back(m_vecLiterals[m_vecSteps[at].nArg]);
        }
    // Sized once all names are known. Each declared name is listed once, in the order of its first
    // offset, however often it is declared.
    std::vector<uint8_t> declared(m_vecNames.size(), 0);
    for (uint32_t at = 0; at < size; ++at)
    {
        const SQDScriptStep& step = m_vecSteps[at];
        if (step.byCheck == kStepOk && step.byOpcode == QD_OP_DECLARE && declared[step.nArg] == 0)
        {
            declared[step.nArg] = 1;
            m_vecDeclaredNames.push_back(step.nArg);
        }
    }
    // FusionAt looks ahead through later steps, so all of them must be decoded first. PairCalls
    // must follow, because it overwrites byFusion with kFuseCall on some steps.
    for (uint32_t at = 0; at < size; ++at)
        m_vecSteps[at].byFusion = FusionAt(at);
    PairCalls(size);
    AddTraces(size);
    // Only needed while building.
    m_mapIndex.clear();
}

// Tests the longest patterns first, since short ones are prefixes of them. For x = a + 1 the
// opcodes are PUSH_NAME, PUSH_NAME, PUSH_LONG, ADD, ASSIGN, which give kFuseAssignArithmetic;
// tested earlier, kFuseTwoOperands would have claimed them.
uint8_t CQDScriptCodeTable::FusionAt(uint32_t at) const
{
    // The opcodes of up to five instructions that follow one another from here, each whole.
    uint8_t ops[5] = {};
    int count = 0;
    for (uint32_t pc = at; count < 5 && m_vecSteps[pc].byCheck == kStepOk; pc = m_vecSteps[pc].nNext)
        ops[count++] = m_vecSteps[pc].byOpcode;
    // The bound on i keeps the zero-filled slots past count from being read as opcodes.
    auto push = [&](int i) { return i < count && IsOperandPush(ops[i]); };
    auto arithmetic = [&](int i) { return i < count && IsArithmetic(ops[i]); };
    auto comparison = [&](int i) { return i < count && IsComparison(ops[i]); };
    auto is = [&](int i, uint8_t opcode) { return i < count && ops[i] == opcode; };

    if (is(0, QD_OP_PUSH_NAME) && push(1) && push(2) && arithmetic(3) && is(4, QD_OP_ASSIGN))
        return kFuseAssignArithmetic;
    if (push(0) && push(1) && comparison(2) && is(3, QD_OP_JUMP_IF_FALSE))
        return kFuseCompareBranch;
    if (push(0) && push(1) && arithmetic(2))
        return kFuseOperandsArithmetic;
    if (is(0, QD_OP_PUSH_NAME) && push(1) && is(2, QD_OP_ASSIGN))
        return kFuseAssignOperand;
    if (is(0, QD_OP_PUSH_NAME) && count > 1 && ops[1] >= QD_OP_POST_INCREMENT && ops[1] <= QD_OP_PRE_DECREMENT)
        return kFuseNameStep;
    if (push(0) && arithmetic(1))
        return kFuseOperandArithmetic;
    if (arithmetic(0) && is(1, QD_OP_ASSIGN))
        return kFuseArithmeticAssign;
    if (push(0) && is(1, QD_OP_ARG))
        return kFuseOperandArg;
    if (push(0) && push(1))
        return kFuseTwoOperands;
    return kFuseNone;
}

void CQDScriptCodeTable::AddTraces(uint32_t size)
{
    // The instructions as decoding from the first one meets them.
    std::vector<uint8_t> leader(static_cast<size_t>(size) + 1, 0);
    // A jump target is marked as leader without knowing whether an instruction starts there.
    // boundary records the real starts, and only an offset marked in both may begin a trace.
    std::vector<uint8_t> boundary(static_cast<size_t>(size) + 1, 0);
    bool after = true;
    for (uint32_t pc = 0; pc < size && m_vecSteps[pc].byCheck == kStepOk; pc = m_vecSteps[pc].nNext)
    {
        boundary[pc] = 1;
        if (after)
            leader[pc] = 1;
        const uint8_t opcode = m_vecSteps[pc].byOpcode;
        if ((opcode == QD_OP_JUMP || opcode == QD_OP_JUMP_IF_FALSE) && m_vecSteps[pc].nArg < size)
            leader[m_vecSteps[pc].nArg] = 1;
        // An instruction outside this set makes the one after it a leader. After a DIV, for
        // example, the next push may start a trace, while a push after an ADD does so only as a
        // jump target.
        const bool takes = opcode == QD_OP_PUSH_NAME || opcode == QD_OP_PUSH_LONG || opcode == QD_OP_ASSIGN ||
                           IsComparison(opcode) || (IsArithmetic(opcode) && opcode != QD_OP_DIV && opcode != QD_OP_MOD) ||
                           (opcode >= QD_OP_POST_INCREMENT && opcode <= QD_OP_PRE_DECREMENT);
        after = !takes;
    }
    for (uint32_t pc = 0; pc < size; ++pc)
    {
        if (leader[pc] == 0 || boundary[pc] == 0)
            continue;
        SQDScriptTrace trace;
        if (!trace.Build(m_vecSteps.data(), size, pc))
            continue;
        m_vecTraces.push_back(std::move(trace));
        // Taken after the push_back, so it counts from 1: the trace at index 0 is stored as 1.
        m_vecSteps[pc].nTrace = static_cast<uint32_t>(m_vecTraces.size());
    }
}

// For f(a, 1) the steps are ARGS_BEGIN, push, ARG, push, ARG, CALL, and the call is fused. In f(a
// + 1) a second push follows the first instead of ARG, so the function returns with nothing
// changed. A call without arguments is fused too.
void CQDScriptCodeTable::MarkFusedCall(uint32_t begin, uint32_t call)
{
    // Only pushes of a name or literal, each followed by its ARG, lie between the two.
    int arguments = 0;
    uint32_t pc = m_vecSteps[begin].nNext;
    while (pc != call)
    {
        const SQDScriptStep& push = m_vecSteps[pc];
        if (!IsOperandPush(push.byOpcode) || arguments == kMaxFusedArguments)
            return;
        const SQDScriptStep& arg = m_vecSteps[push.nNext];
        if (arg.byCheck != kStepOk || arg.byOpcode != QD_OP_ARG)
            return;
        ++arguments;
        pc = arg.nNext;
    }
    m_vecSteps[begin].byFusion = kFuseCall;
    // On a fused ARGS_BEGIN nConst is the code offset of the CALL, not an index into the
    // constants.
    m_vecSteps[begin].nConst = call;
}

void CQDScriptCodeTable::PairCalls(uint32_t size)
{
    // Arguments are expressions: between ARGS_BEGIN and its CALL only nested calls open and close.
    const uint32_t kLongestScan = 4096;
    // Unlike Build, this walks from instruction to instruction, so bytes inside operands are not
    // taken for calls.
    for (uint32_t at = 0; at < size && m_vecSteps[at].byCheck == kStepOk; at = m_vecSteps[at].nNext)
    {
        SQDScriptStep& begin = m_vecSteps[at];
        if (begin.byOpcode != QD_OP_ARGS_BEGIN)
            continue;
        int open = 0;
        uint32_t scanned = 0;
        // Starts at the ARGS_BEGIN itself, so open is 1 after the first round. In f(g(x)) it rises
        // to 2, the CALL of g lowers it to 1 and the CALL of f to 0, which is the match. A jump, a
        // return or 4096 steps without a match leave the step unpaired.
        for (uint32_t pc = at; pc < size && m_vecSteps[pc].byCheck == kStepOk && scanned < kLongestScan;
             pc = m_vecSteps[pc].nNext, ++scanned)
        {
            const uint8_t opcode = m_vecSteps[pc].byOpcode;
            if (opcode == QD_OP_ARGS_BEGIN)
                ++open;
            else if (opcode == QD_OP_CALL && --open == 0)
            {
                // Marks the step as paired and copies the CALL's nArg, so the callee is known
                // before the arguments are evaluated.
                begin.byKind = 1;
                begin.nArg = m_vecSteps[pc].nArg;
                MarkFusedCall(at, pc);
                break;
            }
            else if (opcode == QD_OP_JUMP || opcode == QD_OP_JUMP_IF_FALSE || opcode == QD_OP_RETURN ||
                     opcode == QD_OP_RETURN_VALUE)
                break;
        }
    }
}
