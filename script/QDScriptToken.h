// QDScript - script engine
// QDScriptToken: the token table of the script language, shared by the tokenizer and the code generator.
//
// Each row: the token text, the opcode the token emits (0: none), the token id and the token class.
// The id doubles as the operator precedence: a lower id binds tighter, equal ids group from the left.
// The ids of the type rows are the CQDVariant kinds of the declared types.
#pragma once

#include <cstdint>

struct QD_SCRIPT_TOKEN_ROW
{
    const char* pszText;   // null for the rows without text (56 to 61)
    int32_t nOpcode;
    int32_t nId;
    int32_t nClass;
};

// Token classes.
enum QD_SCRIPT_TOKEN_CLASS : int
{
    QD_TC_NONE = 1000,   // start or end; "not compared" in ExpectToken
    QD_TC_KEYWORD = 1001,
    QD_TC_TYPE = 1002,
    QD_TC_BRACE = 1003,
    QD_TC_PARENTHESIS = 1004,
    QD_TC_SEPARATOR = 1005,
    QD_TC_UNARY = 1006,
    QD_TC_BINARY = 1007,
    QD_TC_ASSIGNMENT = 1008,
    QD_TC_INCREMENT = 1009,
    QD_TC_LITERAL = 1100,
    QD_TC_NAME = 1101
};

// Token ids referred to by the compiler.
enum QD_SCRIPT_TOKEN_ID : int
{
    QD_TID_VOID = 0,
    QD_TID_IF = 100,
    QD_TID_ELSE = 101,
    QD_TID_FOR = 102,
    QD_TID_BREAK = 103,
    QD_TID_RETURN = 104,
    QD_TID_COMMENT = 105,
    QD_TID_BLOCK_OPEN = 200,
    QD_TID_BLOCK_CLOSE = 201,
    QD_TID_PER_OPEN = 202,
    QD_TID_OPERAND_FIRST = 300,
    QD_TID_NAME = 307,
    QD_TID_CALL = 308,
    QD_TID_POST_INCREMENT = 400,   // derived by the compiler, no row
    QD_TID_POST_DECREMENT = 401,   // derived by the compiler, no row
    QD_TID_INCREMENT = 402,
    QD_TID_DECREMENT = 403,
    QD_TID_UNARY_PLUS = 404,       // derived by the compiler, no row
    QD_TID_UNARY_MINUS = 405,      // derived by the compiler, no row
    QD_TID_PLUS = 503,
    QD_TID_MINUS = 504,
    QD_TID_PER_CLOSE = 800,
    QD_TID_COMMA = 900,
    QD_TID_SEMICOLON = 901,
    QD_TID_END = 1000
};

// Rows that the classifier assigns.
enum QD_SCRIPT_TOKEN_ROW_INDEX : int
{
    QD_ROW_LAST_TEXT = 54,
    QD_ROW_END = 55,
    QD_ROW_INTEGER = 56,
    QD_ROW_HEX = 57,
    QD_ROW_REAL = 58,
    QD_ROW_STRING = 59,
    QD_ROW_NAME = 60,
    QD_ROW_CALL = 61,
    QD_ROW_COUNT = 62
};

extern const QD_SCRIPT_TOKEN_ROW g_aQDScriptTokens[QD_ROW_COUNT];
