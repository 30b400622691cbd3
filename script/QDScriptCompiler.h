// QDScript - script engine
// QDScriptCompiler: CQDScriptCompiler, the compiler of the script language into "QDSCRIPT" images.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "QDString.h"

class IQDStream;
class CQDScript;
class CQDScriptCollection;
class CQDScrDbgFileInfo;

// One token on its way to the code.
struct _QD_SCRIPT_CODE_INFO
{
    int nId;
    int nClass;
    int nPrecedence;
    int nLine;
    int nColumn;
    uint8_t byOpcode;
    uint8_t aOperand[11];
    int nOperandLength;
};

// One open parenthesis of an expression.
struct _QD_SCRIPT_PER_INFO
{
    int nArgCount;
    bool bCall;   // the parenthesis follows a call name
};

// CQDScriptCompiler: compiles every function of a source into its own image, stored in a
// CQDScriptCollection under the function's name. Every error is an EQDScriptCompileException
// with the source name, the line and column of the offending token and the error code; nothing
// of a function that failed reaches the collection. One object serves one thread at a time and
// can compile any number of sources.
class CQDScriptCompiler
{
public:
    CQDScriptCompiler();
    CQDScriptCompiler(const CQDScriptCompiler&) = delete;
    CQDScriptCompiler& operator=(const CQDScriptCompiler&) = delete;
    virtual ~CQDScriptCompiler();

    // Compiles the whole source into target. A closed stream is opened for reading and closed
    // again; a leading UTF-8 byte order mark is skipped.
    virtual void Compile(const char* sourceName, IQDStream* source, CQDScriptCollection* target);

    // While script debugging is on: the debug file info of the source, refilled from the stream
    // and announced to the debug listener; otherwise null, and nothing is read.
    static CQDScrDbgFileInfo* RegisterDebugFileInfo(const char* sourceName, IQDStream* source);
    static bool IsDebugInfoEnabled();

protected:
    struct PARAM_INFO
    {
        uint8_t byKind;
        std::string strName;
        uint32_t nNameOffset;
    };
    using BREAK_LIST = std::vector<size_t>;

    virtual void BuildTables();
    virtual bool CompileFunction();
    virtual bool CompileParameter(bool first);
    virtual void CompileBlock(BREAK_LIST* breakList);
    virtual void CompileDeclaration();
    virtual void CompileIf(BREAK_LIST* breakList);
    virtual void CompileIfClause(BREAK_LIST* breakList, std::vector<size_t>& pending);
    virtual void CompileFor();
    virtual void CompileBreak(BREAK_LIST* breakList);
    virtual void CompileReturn();
    // Compiles up to the terminator token (id); true when code was emitted.
    virtual bool CompileExpression(int terminatorId);
    virtual void CheckSequence(int id, int prevId, int prevClass);
    // The next token must have the class or the id (1000: not compared).
    virtual bool ExpectToken(int tokenClass, int id, int errorCode, bool must = true);
    // The next token with comments skipped; at the end false, or errorCode when must is true.
    virtual bool NextToken(bool must, int errorCode);
    virtual bool ReadToken();
    virtual void SkipBOM();
    virtual bool SkipWhitespace();
    virtual void SkipLine();
    virtual bool PeekChar(char& ch);
    virtual void ReadOperatorTail(char first);
    virtual void AppendChar(char ch);
    virtual int ClassifyToken(std::string& text) const;
    virtual void FillCodeInfo(_QD_SCRIPT_CODE_INFO& info);
    virtual void EncodeOperand(_QD_SCRIPT_CODE_INFO& info);
    virtual uint32_t AddString(const std::string& text);
    virtual size_t EmitWithOperand(uint8_t opcode, uint32_t value);
    virtual void Emit(uint8_t opcode);
    virtual void EmitDeclare(uint8_t kind, uint32_t nameOffset);
    virtual void AppendCode(const _QD_SCRIPT_CODE_INFO& info);
    virtual void PatchOperand(size_t item, uint32_t value);
    virtual void BuildImage(CQDScript* target);

private:
    void ResetReading();
    void ClearFunction();
    // The current token's table row fields.
    int TokenId() const;
    int TokenClass() const;
    void DeclareName(const std::string& name);
    // A code item without operand bytes yet, on the current token's line.
    _QD_SCRIPT_CODE_INFO MakeItem(uint8_t opcode, int operandLength) const;
    [[noreturn]] void Raise(int errorCode, int sourceLine) const;

    // Reading.
    CQDString m_strSourceName;
    IQDStream* m_pStream;
    CQDScriptCollection* m_pTarget;
    int m_nLine;
    int m_nColumn;
    int m_nTokenLine;
    int m_nTokenColumn;
    unsigned char m_aBuffer[1024];
    int m_nFill;
    int m_nPos;
    int m_nLastCounted;
    bool m_bEof;
    char m_cPrev;
    std::string m_strToken;
    int m_nRow;
    bool m_bPushBack;

    // The function being compiled.
    std::string m_strFunctionName;
    uint8_t m_byReturnKind;
    uint32_t m_nSourceNameOffset;
    std::vector<PARAM_INFO> m_vParams;
    uint32_t m_nParamSize;
    std::set<std::string> m_setNames;
    std::vector<_QD_SCRIPT_CODE_INFO> m_vCode;
    uint32_t m_nCodeSize;
    std::map<std::string, uint32_t> m_mapPool;
    uint32_t m_nPoolSize;
    uint32_t m_nLineTableSize;
    int m_nLastLine;
    bool m_bLineRecorded;
    int m_nBlockDepth;

    // Built by the constructor.
    std::map<std::string, int> m_mapTokens;
};
