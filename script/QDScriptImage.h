// QDScript - script engine
// QDScriptImage: the layout of the compiled image "QDSCRIPT" and its instruction set.
//
// All numbers are big-endian; offsets count from the first byte of the image.
//   0  8  magic "QDSCRIPT"          9  4  total size       14 4  string pool offset
//   8  1  format version           13 1  return kind      18 4  parameter table offset
//                                                          22 4  code offset
//                                                          26 4  line table offset
//   30 28 reserved (zero); the sections follow from 58 on in the order pool, parameters, code, lines.
#pragma once

#include <cstdint>

// Header fields.
constexpr char QD_SCRIPT_MAGIC[] = "QDSCRIPT";
constexpr int QD_SCRIPT_MAGIC_SIZE = 8;
constexpr uint8_t QD_SCRIPT_VERSION = 1;            // written
constexpr uint8_t QD_SCRIPT_VERSION_LIMIT = 2;      // accepted: below this
constexpr int QD_SCRIPT_OFS_VERSION = 8;
constexpr int QD_SCRIPT_OFS_TOTAL_SIZE = 9;
constexpr int QD_SCRIPT_OFS_RETURN_KIND = 13;
constexpr int QD_SCRIPT_OFS_POOL = 14;
constexpr int QD_SCRIPT_OFS_PARAMS = 18;
constexpr int QD_SCRIPT_OFS_CODE = 22;
constexpr int QD_SCRIPT_OFS_LINES = 26;
constexpr int QD_SCRIPT_HEADER_SIZE = 58;

// Parameter table: kind byte, pool offset of the name.
constexpr int QD_SCRIPT_PARAM_ENTRY_SIZE = 5;
// Line table: pool offset of the source name, then {code offset, line} entries.
constexpr int QD_SCRIPT_LINE_HEAD_SIZE = 4;
constexpr int QD_SCRIPT_LINE_ENTRY_SIZE = 8;

// Opcodes. Operand sizes: QDScriptOperandSize.
enum QD_SCRIPT_OPCODE : uint8_t
{
    QD_OP_DECLARE = 1,         // pool offset of the name, kind byte
    QD_OP_JUMP = 2,            // code offset
    QD_OP_JUMP_IF_FALSE = 3,   // code offset
    QD_OP_ARGS_BEGIN = 10,
    QD_OP_ARG = 11,
    QD_OP_RETURN_VALUE = 14,
    QD_OP_RETURN = 15,
    QD_OP_MUL = 16,
    QD_OP_DIV = 17,
    QD_OP_MOD = 18,
    QD_OP_ADD = 19,
    QD_OP_SUB = 20,
    QD_OP_ASSIGN = 32,
    QD_OP_LESS = 48,
    QD_OP_GREATER = 49,
    QD_OP_LESS_EQUAL = 50,
    QD_OP_GREATER_EQUAL = 51,
    QD_OP_EQUAL = 52,
    QD_OP_NOT_EQUAL = 53,
    QD_OP_LOGICAL_AND = 54,
    QD_OP_LOGICAL_OR = 55,
    QD_OP_BIT_AND = 64,
    QD_OP_BIT_XOR = 65,
    QD_OP_BIT_OR = 66,
    QD_OP_SHIFT_LEFT = 67,
    QD_OP_SHIFT_RIGHT = 68,
    QD_OP_PLUS = 80,
    QD_OP_MINUS = 81,
    QD_OP_POST_INCREMENT = 82,
    QD_OP_POST_DECREMENT = 83,
    QD_OP_PRE_INCREMENT = 84,
    QD_OP_PRE_DECREMENT = 85,
    QD_OP_NOT = 86,
    QD_OP_COMPLEMENT = 87,
    QD_OP_PUSH_LONG = 96,      // signed 32-bit
    QD_OP_PUSH_ULONG = 97,     // unsigned 32-bit
    QD_OP_PUSH_DOUBLE = 98,    // IEEE double
    QD_OP_PUSH_STRING = 99,    // pool offset of the scrambled literal
    QD_OP_PUSH_TRUE = 100,
    QD_OP_PUSH_FALSE = 101,
    QD_OP_PUSH_NULL = 102,
    QD_OP_PUSH_NAME = 103,     // pool offset of the name
    QD_OP_CALL = 104           // pool offset of the name
};

// Bytes of operand that follow the opcode (0 for every opcode without one, unknown ones included).
constexpr int QDScriptOperandSize(uint8_t opcode)
{
    switch (opcode)
    {
    case QD_OP_DECLARE:
        return 5;
    case QD_OP_JUMP:
    case QD_OP_JUMP_IF_FALSE:
    case QD_OP_PUSH_LONG:
    case QD_OP_PUSH_ULONG:
    case QD_OP_PUSH_STRING:
    case QD_OP_PUSH_NAME:
    case QD_OP_CALL:
        return 4;
    case QD_OP_PUSH_DOUBLE:
        return 8;
    default:
        return 0;
    }
}

// Whether the first four operand bytes of the opcode are a string-pool offset.
constexpr bool QDScriptOperandIsPoolOffset(uint8_t opcode)
{
    return opcode == QD_OP_DECLARE || opcode == QD_OP_PUSH_STRING || opcode == QD_OP_PUSH_NAME ||
           opcode == QD_OP_CALL;
}
