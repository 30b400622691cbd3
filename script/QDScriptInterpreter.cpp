// QDScript - script engine
// QDScriptInterpreter: CQDScriptInterpreter, one run of a compiled function on a stack of CQDVariant values.
#include "QDScriptInterpreter.h"

#include <vector>

#include "QDByteOrder.h"
#include "QDException.h"
#include "QDScript.h"
#include "QDScriptCollection.h"
#include "QDScriptDebug.h"
#include "QDScriptException.h"
#include "QDScriptExtendIF.h"
#include "QDScriptImage.h"
#include "QDScriptParams.h"

namespace
{
const char* const kModule = "QDScript";
const char* const kFile = "QDScript";

// Nesting and the step budget are per thread: nested runs always run on their caller's thread.
thread_local int t_nDepth = 0;
thread_local uint64_t t_nStepLimit = 0;
thread_local uint64_t t_nSteps = 0;
thread_local int t_nValueSizeLimit = 0;

// Values an expression of a compiled script rarely exceeds; the stack grows beyond when needed.
const size_t kInitialStack = 16;

class CDepthGuard
{
public:
    CDepthGuard() { ++t_nDepth; }
    ~CDepthGuard() { --t_nDepth; }
    CDepthGuard(const CDepthGuard&) = delete;
    CDepthGuard& operator=(const CDepthGuard&) = delete;
};

// Operands are big-endian; read inline, this is the interpreter's innermost step.
inline uint32_t Operand32(const unsigned char* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

CQDVariant BoolValue(bool value)
{
    CQDVariant v;
    v.SetBool(value);
    return v;
}

CQDVariant IntValue(int value)
{
    CQDVariant v;
    v.SetInt(value);
    return v;
}

// The literal as the compiler stored it has every byte inverted.
CQDVariant StringLiteral(const CQDString& stored)
{
    const int length = stored.GetLength();
    std::vector<char> bytes(stored.GetBuffer(), stored.GetBuffer() + length);
    for (char& byte : bytes)
        byte = static_cast<char>(~static_cast<unsigned char>(byte));
    CQDVariant v;
    v.SetString(CQDString(bytes.data(), length, QD_CHARSET_UTF8));
    return v;
}
}  // namespace

void CQDScript::Run(CQDScriptParams* args, CQDScriptCollection* scripts, IQDScriptExtendIF* provider, void* user) const
{
    if (args == nullptr)
    {
        CQDScriptParams none;
        CQDScriptInterpreter(*this, none, scripts, provider, user).Run();
        return;
    }
    CQDScriptInterpreter(*this, *args, scripts, provider, user).Run();
}

CQDScriptInterpreter::CQDScriptInterpreter(const CQDScript& script, CQDScriptParams& args, CQDScriptCollection* scripts,
                                           IQDScriptExtendIF* provider, void* user)
    : m_Script(script), m_Args(args), m_pScripts(scripts), m_pProvider(provider), m_pUser(user), m_pCurrent(nullptr)
{
}

CQDScriptInterpreter::~CQDScriptInterpreter() = default;

void CQDScriptInterpreter::SetStepLimit(uint64_t steps) { t_nStepLimit = steps; }

void CQDScriptInterpreter::SetValueSizeLimit(int bytes) { t_nValueSizeLimit = bytes; }

void CQDScriptInterpreter::PushResult(const CQDVariant& value)
{
    if (t_nValueSizeLimit > 0 && value.GetSize() > t_nValueSizeLimit)
        Fail(QD_SCRIPT_UNEXPECTED_ERROR, __LINE__);
    Push(value);
}

void CQDScriptInterpreter::Fail(const CQDScript& script, const unsigned char* instruction, int errorCode, int line)
{
    throw new EQDScriptException(kModule, kFile, line, errorCode, script.GetSourceName().GetBuffer(),
                                 instruction != nullptr ? script.GetLine(instruction) : 0);
}

void CQDScriptInterpreter::Fail(int errorCode, int line) const { Fail(m_Script, m_pCurrent, errorCode, line); }

void CQDScriptInterpreter::Stamp(EQDScriptException* exception) const
{
    exception->SetScriptName(m_Script.GetSourceName().GetBuffer());
    exception->SetScriptLine(m_Script.GetLine(m_pCurrent));
}

void CQDScriptInterpreter::Run()
{
    if (m_Script.GetCode() == nullptr)
        Fail(QD_SCRIPT_NO_CODE, __LINE__);
    if (t_nDepth >= kMaxCallDepth)
        Fail(QD_SCRIPT_STACK_ERROR, __LINE__);
    CDepthGuard depth;
    m_vecStack.reserve(kInitialStack);
    if (t_nDepth == 1)
        t_nSteps = 0;
    m_Args.ClearReturnValue();
    try
    {
        BindParameters();
        if (IsScriptDebugEnabled())
        {
            m_pDebug = std::make_unique<QDScriptDebugRecord>();
            m_pDebug->pScript = &m_Script;
            m_pDebug->pFileInfo = FindScriptDebugFileInfo(m_Script.GetSourceName().GetBuffer());
            m_pDebug->pProvider = m_pProvider;
            m_pDebug->pLocals = &m_mapLocals;
            m_pDebug->pParams = &m_mapParams;
        }
        Execute();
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
    const int count = m_Script.GetParamCount();
    const int given = m_Args.GetCount();
    const unsigned char* entry = m_Script.GetParamTable();
    for (int i = 0; i < count; ++i, entry += QD_SCRIPT_PARAM_ENTRY_SIZE)
    {
        const int kind = entry[0];
        const unsigned char* cursor = entry + 1;
        const CQDString name = m_Script.ReadString(cursor);
        if (i >= given)
            Fail(QD_SCRIPT_PARAMS_COUNT_ERROR, __LINE__);
        m_mapParams[name].ChangeType(kind, *m_Args.GetAt(i));
    }
    if (given > count)
        Fail(QD_SCRIPT_PARAMS_COUNT_ERROR, __LINE__);
}

void CQDScriptInterpreter::Need(size_t count) const
{
    if (m_vecStack.size() < count)
        Fail(QD_SCRIPT_STACK_ERROR, __LINE__);
}

template <class TOp>
void CQDScriptInterpreter::Binary(TOp op)
{
    Need(2);
    const size_t n = m_vecStack.size();
    CQDVariant result = op(m_vecStack[n - 2], m_vecStack[n - 1]);
    m_vecStack.pop_back();
    m_vecStack.pop_back();
    PushResult(result);
}

void CQDScriptInterpreter::Execute()
{
    const unsigned char* const code = m_Script.GetCode();
    const uint32_t size = static_cast<uint32_t>(m_Script.GetCodeSize());
    uint32_t pc = 0;
    for (;;)
    {
        // Decode: the instruction and its whole operand lie inside the code, or nothing is read.
        if (pc >= size)
            Fail(QD_SCRIPT_NO_CODE, __LINE__);
        m_pCurrent = code + pc;
        const uint8_t opcode = code[pc];
        const uint32_t operandSize = static_cast<uint32_t>(QDScriptOperandSize(opcode));
        if (operandSize > size - pc - 1)
            Fail(QD_SCRIPT_INVALID_POINTER, __LINE__);
        const unsigned char* const operand = m_pCurrent + 1;
        pc += 1 + operandSize;
        if (t_nStepLimit != 0 && ++t_nSteps > t_nStepLimit)
            Fail(QD_SCRIPT_UNEXPECTED_ERROR, __LINE__);
        if (m_pDebug)
        {
            m_pDebug->pInstruction = m_pCurrent;
            ScriptDebugLineHook(m_pDebug.get());
        }

        switch (opcode)
        {
        case QD_OP_DECLARE:
            Declare(operand);
            break;
        case QD_OP_JUMP:
        case QD_OP_JUMP_IF_FALSE:
        {
            const uint32_t target = Operand32(operand);
            if (target > size)
                Fail(QD_SCRIPT_INVALID_POINTER, __LINE__);
            if (opcode == QD_OP_JUMP_IF_FALSE)
            {
                Need(1);
                const bool condition = m_vecStack.back().ToBool(false);
                m_vecStack.pop_back();
                if (condition)
                    break;
            }
            // Jumps stand between statements, so what is left on the stack then is the values of
            // finished expression statements, which nothing reads: a loop drops them on every turn
            // instead of growing the stack.
            if (target <= static_cast<uint32_t>(m_pCurrent - code))
                m_vecStack.clear();
            pc = target;
            break;
        }
        case QD_OP_ARGS_BEGIN:
            m_Frames.Push();
            break;
        case QD_OP_ARG:
        {
            CQDScriptParams* frame = m_Frames.GetTop();
            if (frame == nullptr)
                Fail(QD_SCRIPT_PARAMS_STACK_ERROR, __LINE__);
            Need(1);
            *frame->AddNew() = m_vecStack.back();
            m_vecStack.pop_back();
            break;
        }
        case QD_OP_RETURN_VALUE:
            Need(1);
            // SetValue reads through a reference or an object: the caller gets the value, never a
            // pointer into this run.
            m_Args.GetReturnValue().SetValue(m_vecStack.back());
            return;
        case QD_OP_RETURN:
            return;
        case QD_OP_MUL:
            Binary([](const CQDVariant& a, const CQDVariant& b) { return a * b; });
            break;
        case QD_OP_DIV:
            Binary([](const CQDVariant& a, const CQDVariant& b) { return a / b; });
            break;
        case QD_OP_MOD:
            Binary([](const CQDVariant& a, const CQDVariant& b) { return a % b; });
            break;
        case QD_OP_ADD:
            Binary([](const CQDVariant& a, const CQDVariant& b) { return a + b; });
            break;
        case QD_OP_SUB:
            Binary([](const CQDVariant& a, const CQDVariant& b) { return a - b; });
            break;
        case QD_OP_ASSIGN:
        {
            Need(2);
            const CQDVariant value = m_vecStack.back();
            m_vecStack.pop_back();
            CQDVariant& target = m_vecStack.back();
            CQDVariant converted;
            converted.ChangeType(target.GetValueType(), value);
            target.SetValue(converted);
            break;
        }
        case QD_OP_LESS:
            Binary([](const CQDVariant& a, const CQDVariant& b) { return BoolValue(a < b); });
            break;
        case QD_OP_GREATER:
            Binary([](const CQDVariant& a, const CQDVariant& b) { return BoolValue(a > b); });
            break;
        case QD_OP_LESS_EQUAL:
            Binary([](const CQDVariant& a, const CQDVariant& b) { return BoolValue(a <= b); });
            break;
        case QD_OP_GREATER_EQUAL:
            Binary([](const CQDVariant& a, const CQDVariant& b) { return BoolValue(a >= b); });
            break;
        case QD_OP_EQUAL:
            Binary([](const CQDVariant& a, const CQDVariant& b) { return BoolValue(a == b); });
            break;
        case QD_OP_NOT_EQUAL:
            Binary([](const CQDVariant& a, const CQDVariant& b) { return BoolValue(a != b); });
            break;
        case QD_OP_LOGICAL_AND:
            Binary([](const CQDVariant& a, const CQDVariant& b) { return BoolValue(a && b); });
            break;
        case QD_OP_LOGICAL_OR:
            Binary([](const CQDVariant& a, const CQDVariant& b) { return BoolValue(a || b); });
            break;
        case QD_OP_BIT_AND:
            Binary([](const CQDVariant& a, const CQDVariant& b) { return a & b; });
            break;
        case QD_OP_BIT_XOR:
            Binary([](const CQDVariant& a, const CQDVariant& b) { return a ^ b; });
            break;
        case QD_OP_BIT_OR:
            Binary([](const CQDVariant& a, const CQDVariant& b) { return a | b; });
            break;
        case QD_OP_SHIFT_LEFT:
            Binary([](const CQDVariant& a, const CQDVariant& b) { return a << b; });
            break;
        case QD_OP_SHIFT_RIGHT:
            Binary([](const CQDVariant& a, const CQDVariant& b) { return a >> b; });
            break;
        case QD_OP_PLUS:
            Need(1);
            break;
        case QD_OP_MINUS:
        {
            Need(1);
            const CQDVariant result = m_vecStack.back() * IntValue(-1);
            m_vecStack.pop_back();
            Push(result);
            break;
        }
        case QD_OP_POST_INCREMENT:
        case QD_OP_POST_DECREMENT:
        case QD_OP_PRE_INCREMENT:
        case QD_OP_PRE_DECREMENT:
        {
            Need(1);
            // A copy of a reference shares the variable, so SetValue writes into it.
            CQDVariant operand = m_vecStack.back();
            m_vecStack.pop_back();
            const bool increment = opcode == QD_OP_POST_INCREMENT || opcode == QD_OP_PRE_INCREMENT;
            const CQDVariant changed = increment ? operand + IntValue(1) : operand - IntValue(1);
            if (opcode == QD_OP_POST_INCREMENT || opcode == QD_OP_POST_DECREMENT)
            {
                CQDVariant old;
                old.SetValue(operand);
                Push(old);
                operand.SetValue(changed);
            }
            else
            {
                operand.SetValue(changed);
                Push(operand);
            }
            break;
        }
        case QD_OP_NOT:
        {
            Need(1);
            const bool value = m_vecStack.back().ToBool(false);
            m_vecStack.pop_back();
            Push(BoolValue(!value));
            break;
        }
        case QD_OP_COMPLEMENT:
        {
            Need(1);
            const CQDVariant result = ~m_vecStack.back();
            m_vecStack.pop_back();
            Push(result);
            break;
        }
        case QD_OP_PUSH_LONG:
        {
            CQDVariant v;
            v.SetLong(static_cast<int32_t>(Operand32(operand)));
            Push(v);
            break;
        }
        case QD_OP_PUSH_ULONG:
        {
            CQDVariant v;
            v.SetULong(Operand32(operand));
            Push(v);
            break;
        }
        case QD_OP_PUSH_DOUBLE:
        {
            CQDVariant v;
            v.SetDouble(CQDByteOrder::GetDouble(QD_BYTEORDER_BIG_ENDIAN, operand));
            Push(v);
            break;
        }
        case QD_OP_PUSH_STRING:
            Push(StringLiteral(m_Script.GetPoolString(Operand32(operand))));
            break;
        case QD_OP_PUSH_TRUE:
            Push(BoolValue(true));
            break;
        case QD_OP_PUSH_FALSE:
            Push(BoolValue(false));
            break;
        case QD_OP_PUSH_NULL:
            Push(CQDVariant());
            break;
        case QD_OP_PUSH_NAME:
            PushName(operand);
            break;
        case QD_OP_CALL:
            Call(operand);
            break;
        default:
            // Opcodes the compiler never writes.
            Fail(QD_SCRIPT_UNEXPECTED_ERROR, __LINE__);
        }
    }
}

void CQDScriptInterpreter::Declare(const unsigned char* operand)
{
    const CQDString name = m_Script.GetPoolString(Operand32(operand));
    const int kind = operand[4];
    const auto inserted = m_mapLocals.emplace(name, CQDVariant());
    // A new local hides a parameter of the same name from here on.
    if (inserted.second)
        m_vecNames.clear();
    CQDVariant& variable = inserted.first->second;
    variable.Clear();
    // A reference or an object needs something to point at: such a variable starts empty.
    if (kind != QD_VT_REFERENCE && kind != QD_VT_OBJECT)
        variable.SetType(kind);
}

void CQDScriptInterpreter::PushName(const unsigned char* operand)
{
    const uint32_t offset = Operand32(operand);
    for (const auto& entry : m_vecNames)
        if (entry.first == offset)
        {
            CQDVariant v;
            v.SetReference(entry.second);
            Push(v);
            return;
        }
    const CQDString name = m_Script.GetPoolString(offset);
    QDScriptVariableMap::iterator found = m_mapLocals.find(name);
    if (found == m_mapLocals.end())
    {
        found = m_mapParams.find(name);
        if (found == m_mapParams.end())
        {
            IQDVariantObjectIF* object = nullptr;
            if (m_pProvider != nullptr)
            {
                try
                {
                    object = m_pProvider->GetObject(name.GetBuffer());
                }
                catch (EQDScriptException* ex)
                {
                    Stamp(ex);
                    throw;
                }
            }
            if (object == nullptr)
                Fail(QD_SCRIPT_NO_VARIABLE_ERROR, __LINE__);
            CQDVariant v;
            v.SetObject(object);
            Push(v);
            return;
        }
    }
    m_vecNames.emplace_back(offset, &found->second);
    CQDVariant v;
    v.SetReference(&found->second);
    Push(v);
}

void CQDScriptInterpreter::Call(const unsigned char* operand)
{
    CQDScriptParams* frame = m_Frames.GetTop();
    if (frame == nullptr)
        Fail(QD_SCRIPT_PARAMS_STACK_ERROR, __LINE__);
    const CQDString name = m_Script.GetPoolString(Operand32(operand));
    if (!m_Script.CallBuiltin(name, *frame, m_pCurrent))
    {
        CQDScript* callee = m_pScripts != nullptr ? m_pScripts->Find(name.GetBuffer()) : nullptr;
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
            if (!done)
                Fail(QD_SCRIPT_NO_FUNCTION_ERROR, __LINE__);
        }
    }
    const CQDVariant result = frame->GetReturnValue();
    m_Frames.Pop();
    PushResult(result);
}
