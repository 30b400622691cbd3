// QDScript - script engine
// QDScriptCodeTable: CQDScriptCodeTable, the code of one loaded image decoded once: steps, names and literals.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "QDScriptTrace.h"
#include "QDString.h"
#include "QDVariant.h"

class CQDScript;

// One decoded instruction, at every code offset (a hand-made jump may land inside another
// instruction's operand, and decoding from there must give what decoding the bytes gives).
struct SQDScriptStep
{
    // The image's opcode (any byte value).
    uint8_t byOpcode = 0;
    // kStepOk, or why the step cannot run: the end of the code, an operand beyond it.
    uint8_t byCheck = 0;
    // A run of instructions starting here that the interpreter may carry out as one, or kFuseNone.
    uint8_t byFusion = 0;
    // DECLARE: the kind byte. Arithmetic opcodes: the CQDVariant::EOperator. ARGS_BEGIN: 1 when
    // nArg is the name index of the CALL that ends the argument list.
    uint8_t byKind = 0;
    // The offset of the following instruction.
    uint32_t nNext = 0;
    // DECLARE, PUSH_NAME, CALL: the name index. PUSH_STRING: the literal index. PUSH_LONG, PUSH_ULONG,
    // JUMP, JUMP_IF_FALSE: the operand as written.
    uint32_t nArg = 0;
    // Pushes of a literal: the index of the value the push makes (GetConstant). ARGS_BEGIN of a
    // kFuseCall: the offset of its CALL.
    uint32_t nConst = 0;
    // The trace that starts here (GetTrace) plus one, or 0.
    uint32_t nTrace = 0;
};

// CQDScriptCodeTable: built by CQDScript::Load from the checked image and read-only afterwards, so
// runs on several threads share it. Every distinct name of the image (parameters, declared locals,
// used names and called functions, told apart as CQDString orders them) gets an index; the
// interpreter keeps one variable per index instead of looking names up by text. A name or literal
// operand outside the pool stands for the empty text, as the pool reads it.
class CQDScriptCodeTable
{
public:
    static constexpr uint8_t kStepOk = 0;
    static constexpr uint8_t kStepNoCode = 1;
    static constexpr uint8_t kStepBadOperand = 2;

    // Runs the interpreter may take as one step (each instruction of a run still decides by its own
    // fast path, and the run stops where one does not apply).
    static constexpr uint8_t kFuseNone = 0;
    // Two pushes of a name or a literal, then one arithmetic operator.
    static constexpr uint8_t kFuseOperandsArithmetic = 1;
    // One push, then one arithmetic operator on the value below it.
    static constexpr uint8_t kFuseOperandArithmetic = 2;
    // A name, two pushes, one arithmetic operator and the assignment (a = b op c).
    static constexpr uint8_t kFuseAssignArithmetic = 3;
    // A name, one push and the assignment (a = b).
    static constexpr uint8_t kFuseAssignOperand = 4;
    // An arithmetic operator and the assignment.
    static constexpr uint8_t kFuseArithmeticAssign = 5;
    // Two pushes, one comparison and the conditional jump.
    static constexpr uint8_t kFuseCompareBranch = 6;
    // A name and ++ or --.
    static constexpr uint8_t kFuseNameStep = 7;
    // Two pushes.
    static constexpr uint8_t kFuseTwoOperands = 8;
    // A push and ARG.
    static constexpr uint8_t kFuseOperandArg = 9;
    // ARGS_BEGIN, a push and ARG for each argument, and the CALL of the same name (nConst holds
    // the CALL's offset, nArg the name index).
    static constexpr uint8_t kFuseCall = 10;
    // The most arguments such a call has.
    static constexpr int kMaxFusedArguments = 16;

    CQDScriptCodeTable() = default;

    // Reads the script's pool, parameter table and code (already checked by its loader).
    void Build(const CQDScript& script);
    void Clear();

    // One step per code offset and one more at the end of the code (kStepNoCode); null when
    // nothing is loaded.
    const SQDScriptStep* GetSteps() const { return m_vecSteps.empty() ? nullptr : m_vecSteps.data(); }
    size_t GetNameCount() const { return m_vecNames.size(); }
    const CQDString& GetName(uint32_t index) const { return m_vecNames[index]; }
    // Whether a parameter has this name.
    bool IsParameter(uint32_t index) const { return m_vecIsParam[index] != 0; }
    // Whether the name is a built-in function's, and that built-in's number (-1 for none).
    bool IsBuiltin(uint32_t index) const { return m_vecBuiltin[index] >= 0; }
    int GetBuiltin(uint32_t index) const { return m_vecBuiltin[index]; }
    // The name indexes that a declaration at some offset of the code names, each once.
    const std::vector<uint32_t>& GetDeclaredNames() const { return m_vecDeclaredNames; }
    // The name index of the parameter entry.
    uint32_t GetParameterName(int entry) const { return m_vecParamNames[static_cast<size_t>(entry)]; }
    // The name indexes and the kind bytes of all entries, in order.
    const uint32_t* GetParameterNames() const { return m_vecParamNames.data(); }
    const uint8_t* GetParameterKinds() const { return m_vecParamKinds.data(); }
    // The parameter table's entries and the kind byte of one.
    int GetParameterCount() const { return static_cast<int>(m_vecParamNames.size()); }
    int GetParameterKind(int entry) const { return m_vecParamKinds[static_cast<size_t>(entry)]; }
    // The size of the code (the step at that offset ends it).
    uint32_t GetCodeSize() const { return m_nCodeSize; }
    // The literal as a new string variant holds it (the stored bytes inverted back).
    const CQDVariant& GetLiteral(uint32_t index) const { return m_vecLiterals[index]; }

    // The value a literal push makes, as a new variant holds it.
    const CQDVariant& GetConstant(uint32_t index) const { return m_vecConstants[index]; }

    // The trace of a step's nTrace.
    const SQDScriptTrace& GetTrace(uint32_t nTrace) const { return m_vecTraces[nTrace - 1]; }

    // Whether the opcode pushes a name or a literal.
    static bool IsOperandPush(uint8_t opcode);
    static bool IsArithmetic(uint8_t opcode);
    static bool IsComparison(uint8_t opcode);

private:
    uint32_t AddName(const CQDString& name);
    void AddConstant(SQDScriptStep& step, const unsigned char* operand);
    uint8_t FusionAt(uint32_t at) const;
    // Traces from the instructions where straight runs begin: the first one, jump targets, and the
    // instructions after jumps and after those a trace cannot take.
    void AddTraces(uint32_t size);
    // Each ARGS_BEGIN that decoding from the first instruction meets, with its CALL.
    void PairCalls(uint32_t size);
    // kFuseCall for the ARGS_BEGIN at begin when its arguments are all single pushes.
    void MarkFusedCall(uint32_t begin, uint32_t call);

    std::vector<SQDScriptStep> m_vecSteps;
    std::vector<CQDString> m_vecNames;
    std::vector<uint8_t> m_vecIsParam;
    std::vector<int8_t> m_vecBuiltin;
    std::vector<uint32_t> m_vecParamNames;
    std::vector<uint32_t> m_vecDeclaredNames;
    std::vector<uint8_t> m_vecParamKinds;
    uint32_t m_nCodeSize = 0;
    std::vector<CQDVariant> m_vecLiterals;
    std::vector<CQDVariant> m_vecConstants;
    std::vector<SQDScriptTrace> m_vecTraces;
    std::map<CQDString, uint32_t> m_mapIndex;
};
