// QDScript - script engine
// QDScriptTrace: SQDScriptTrace, a straight path through the code over 32-bit integers, translated once at load.
#pragma once

#include <cstdint>
#include <vector>

struct SQDScriptStep;

// One operation of a trace on its array of 32-bit values: the values of the variables it uses
// (first), its literals, then one value per result.
struct SQDScriptTraceOp
{
    enum ECode : uint8_t
    {
        // nDst = nA op nB (the arithmetic operators).
        Mul, Div, Mod, Add, Sub, And, Xor, Or, Shl, Shr,
        // nDst = nA cmp nB (0 or 1).
        Less, Greater, LessEqual, GreaterEqual, Equal, NotEqual,
        // Variable nA = value nB.
        Assign,
        // Variable nA stepped by one; the post forms keep the old value in nDst.
        PreIncrement, PreDecrement, PostIncrement, PostDecrement,
        // Leaves by exit nB when value nA is 0.
        Branch,
        // nDst = the 32-bit result of call nA (vecCalls).
        Call,
        // Leaves by exit nA.
        Exit
    };
    uint8_t byCode = Exit;
    uint16_t nDst = 0;
    uint16_t nA = 0;
    uint16_t nB = 0;
};

// A value the stack holds where a trace leaves, made there as the instructions would have made it.
struct SQDScriptTraceEntry
{
    enum EWhat : uint8_t
    {
        // A reference to variable nIndex.
        Variable,
        // The number value nIndex, of the kind byKind (or of variable nKindOf's kind when byKind is 0).
        Number,
        // The bool value nIndex.
        Bool
    };
    uint8_t byWhat = Variable;
    uint8_t byKind = 0;
    uint16_t nIndex = 0;
    uint16_t nKindOf = 0;
};

// Where a trace leaves: the next instruction, the instructions carried out up to there, and the
// stack as the instructions leave it: with bClear emptied first (a backward jump on the way or at
// the exit), then the entries. A jump to the trace's own start over an empty stack runs the trace
// again.
struct SQDScriptTraceExit
{
    uint32_t nPc = 0;
    uint32_t nSteps = 0;
    uint16_t nFirstEntry = 0;
    uint16_t nEntries = 0;
    bool bClear = false;
    bool bLoop = false;
    // After the entries, the result of the call just made (which is no 32-bit number).
    bool bResult = false;
};

// A call of a script of the collection on single pushes (ARGS_BEGIN at nBegin, a kFuseCall) whose
// result the next instruction assigns to a variable; the stack below it holds only references to
// variables. Exit nBefore leaves where the call begins (when the call cannot go in place), exit
// nAfter where the assignment is, with the result pushed (when it is no 32-bit number or a variable
// of the trace changed its kind during the call).
struct SQDScriptTraceCall
{
    uint32_t nBegin = 0;
    uint16_t nBefore = 0;
    uint16_t nAfter = 0;
};

// SQDScriptTrace: from one instruction on, the pushes of names and 32-bit literals, the arithmetic,
// comparisons, assignments, ++ and -- and the jumps that follow one another (jumps followed, the
// conditional ones leaving the trace where they jump), as long as every value involved is a 32-bit
// integer. The interpreter runs it when every variable it names is a declared local or a parameter
// holding an int or a long without the secret mark; then no operation of it can fail (division and
// remainder only by a literal other than 0) and each gives what the instruction gives.
struct SQDScriptTrace
{
    // The largest trace: instructions and values.
    static constexpr uint32_t kMaxInstructions = 64;
    static constexpr uint32_t kMaxValues = 96;

    uint32_t nStart = 0;
    // Every instruction of the longest round (for the step budget).
    uint32_t nSteps = 0;
    uint16_t nValues = 0;
    // The name indexes of the variables: values 0 to their count - 1.
    std::vector<uint32_t> vecNames;
    // The literals: the values that follow the variables.
    std::vector<int32_t> vecLiterals;
    std::vector<SQDScriptTraceOp> vecOps;
    std::vector<SQDScriptTraceExit> vecExits;
    std::vector<SQDScriptTraceEntry> vecEntries;
    std::vector<SQDScriptTraceCall> vecCalls;

    // Translates the code from start (steps as CQDScriptCodeTable decodes them, size the code
    // size); false when nothing from there is worth a trace.
    bool Build(const SQDScriptStep* steps, uint32_t size, uint32_t start);
};
