// QDScript - script engine
// QDScriptCompiler: CQDScriptCompiler, the compiler of the script language into "QDSCRIPT" images.
#include "QDScriptCompiler.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "QDByteOrder.h"
#include "QDException.h"
#include "QDScript.h"
#include "QDScriptCollection.h"
#include "QDScriptCompileException.h"
#include "QDScriptImage.h"
#include "QDScriptLockHold.h"
#include "QDScriptToken.h"
#include "QDStream.h"

namespace
{
// Translates script source in a single pass into one binary image per function and loads each into
// the target collection. Characters are peeked from a buffer, gathered into tokens and classified;
// the statement methods consume tokens by recursive descent, and expressions are put into postfix
// order with an operator stack. Instructions collect in m_vCode while the sizes of pool,
// parameters, code and line table are summed up, since BuildImage allocates by those sums. Forward
// jumps are written with target 0 and patched later. Reading state lasts for one source, function
// state for one function.
const char* const kModule = "QDScript";
const char* const kFile = "QDScriptCompiler";

// Blocks nest at most this deep: each level is a recursion of CompileBlock.
const int kMaxBlockDepth = 256;

// These end a token without whitespace. The point is not among them, so 1.5 stays one token; the
// double quote is handled by ReadToken itself.
const char kDelimiters[] = "(){}+-*/%&|!=<>:;~^,";
const char kWhitespace[] = " \t\n\r";
const char kDigits[] = "1234567890";
const char kHexDigits[] = "1234567890abcdefABCDEF";

// strchr also finds the terminating zero of the set, so without the first test a zero byte in the
// source would belong to every set.
bool IsIn(const char* set, char ch) { return ch != '\0' && std::strchr(set, ch) != nullptr; }

// A token-sequence rule: the token with id nId is refused after a token of the given class or id.
struct SEQUENCE_RULE
{
    int nId;
    int nPrevClass;   // QD_TC_NONE: not compared
    int nPrevId;      // QD_TID_END: not compared (except for the start rule below)
};

// The rows refuse "5(" and ")(", and a comma that has no operand before it, as at the start of an
// expression or right after "(". A row compares either the class or the id; the other column holds
// -1.
const SEQUENCE_RULE kSequenceRules[] = {
    {QD_TID_PER_OPEN, QD_TC_LITERAL, -1},
    {QD_TID_PER_OPEN, -1, QD_TID_PER_CLOSE},
    {QD_TID_COMMA, QD_TC_SEPARATOR, -1},
    {QD_TID_COMMA, QD_TC_UNARY, -1},
    {QD_TID_COMMA, QD_TC_BINARY, -1},
    {QD_TID_COMMA, QD_TC_ASSIGNMENT, -1},
    {QD_TID_COMMA, -1, QD_TID_END},
    {QD_TID_COMMA, -1, QD_TID_INCREMENT},
    {QD_TID_COMMA, -1, QD_TID_DECREMENT},
    {QD_TID_COMMA, -1, QD_TID_PER_OPEN},
};

// Closes the source stream on the way out when Compile opened it.
class CStreamCloser
{
public:
    explicit CStreamCloser(IQDStream* stream) : m_pStream(stream) {}
    // A destructor that lets an exception out ends the program, and this one also runs while a
    // compile error is passing, so Close is wrapped in the silent guard.
    ~CStreamCloser()
    {
        if (m_pStream != nullptr)
        {
            QD_SILENT_BEGIN
            m_pStream->Close();
            QD_SILENT_END
        }
    }
    // A copy would close the same stream a second time.
    CStreamCloser(const CStreamCloser&) = delete;
    CStreamCloser& operator=(const CStreamCloser&) = delete;

private:
    IQDStream* m_pStream;
};
}  // namespace

CQDScriptCompiler::CQDScriptCompiler() : m_pStream(nullptr), m_pTarget(nullptr)
{
    ResetReading();
    ClearFunction();
    BuildTables();
}

CQDScriptCompiler::~CQDScriptCompiler() = default;

void CQDScriptCompiler::BuildTables()
{
    m_mapTokens.clear();
    // Maps each fixed text to its row in g_aQDScriptTokens. Strings, numbers and names have no
    // fixed text; ClassifyToken tells them by their shape.
    for (int row = 0; row <= QD_ROW_LAST_TEXT; ++row)
        m_mapTokens[g_aQDScriptTokens[row].pszText] = row;
}

void CQDScriptCompiler::ResetReading()
{
    // The column starts at 0 because PeekChar counts a character when it first sees it, which
    // makes the first one column 1. m_nLastCounted at -1 means that no buffer position has been
    // counted yet.
    m_bPushBack = false;
    m_nLine = 1;
    m_nColumn = 0;
    m_nTokenLine = 1;
    m_nTokenColumn = 0;
    m_nFill = 0;
    m_nPos = 0;
    m_nLastCounted = -1;
    m_bEof = false;
    m_cPrev = 0;
    m_strToken.clear();
    m_nRow = QD_ROW_END;
    m_nLastLine = 0;
}

void CQDScriptCompiler::ClearFunction()
{
    // Pool and code offsets are relative to one image, so they start again with each function. The
    // reading position is left alone, as the next function follows in the same source. The line
    // table is never smaller than its head, which holds the source name's offset.
    m_strFunctionName.clear();
    m_byReturnKind = 0;
    m_nSourceNameOffset = 0;
    m_vParams.clear();
    m_nParamSize = 0;
    m_setNames.clear();
    m_vCode.clear();
    m_nCodeSize = 0;
    m_mapPool.clear();
    m_nPoolSize = 0;
    m_nLineTableSize = QD_SCRIPT_LINE_HEAD_SIZE;
    m_nLastLine = 0;
    m_bLineRecorded = false;
    m_nBlockDepth = 0;
}

// Each function enters the collection as soon as it is complete, so when a later one fails, the
// earlier ones stay there. The source and target pointers are kept just for the call and cleared
// on both ways out, and one compiler object can work on one source at a time.
void CQDScriptCompiler::Compile(const char* sourceName, IQDStream* source, CQDScriptCollection* target)
{
    QD_WRAP_BEGIN
    if (source == nullptr || target == nullptr)
        QD_THROW(EQDNullObjectException, kModule, kFile);
    m_strSourceName = sourceName != nullptr ? sourceName : "";
    m_pStream = source;
    m_pTarget = target;
    ResetReading();

    RegisterDebugFileInfo(m_strSourceName.GetBuffer(), source);

    IQDStream* opened = nullptr;
    if (!source->IsOpen())
    {
        source->Open(QD_STREAM_MODE_READ);
        opened = source;
    }
    // opened stays null for a stream that came in open, and such a stream is left open.
    CStreamCloser closer(opened);
    try
    {
        SkipBOM();
        while (CompileFunction())
        {
        }
    }
    catch (...)
    {
        ClearFunction();
        m_pStream = nullptr;
        m_pTarget = nullptr;
        throw;
    }
    ClearFunction();
    m_pStream = nullptr;
    m_pTarget = nullptr;
    QD_WRAP_END(kModule, kFile)
}

// ---- reading ------------------------------------------------------------------------------------

void CQDScriptCompiler::SkipBOM()
{
    // Reads from the stream directly, past m_aBuffer, so it has to run before the first PeekChar.
    // Without the three mark bytes, or in a source shorter than that, reading goes back to the
    // start.
    static const unsigned char kBOM[3] = {0xEF, 0xBB, 0xBF};
    unsigned char head[3] = {0, 0, 0};
    const int got = m_pStream->Read(head, 3);
    if (got != 3 || std::memcmp(head, kBOM, 3) != 0)
        m_pStream->Seek(0);
}

// Gives the character at m_nPos without consuming it; the caller moves m_nPos on. Line and column
// are advanced the first time a position is seen, so peeking again at the same character does not
// count it twice. Columns count bytes: a tab is one column, a two-byte UTF-8 character two.
bool CQDScriptCompiler::PeekChar(char& ch)
{
    if (m_nPos >= m_nFill)
    {
        if (m_bEof)
            return false;
        const int got = m_pStream->Read(m_aBuffer, static_cast<int>(sizeof m_aBuffer));
        if (got <= 0)
        {
            m_bEof = true;
            return false;
        }
        // Limits the fill to the buffer, whatever count Read reports.
        m_nFill = got < static_cast<int>(sizeof m_aBuffer) ? got : static_cast<int>(sizeof m_aBuffer);
        m_nPos = 0;
        // Positions start at 0 again in the new fill, so position 0 must count as unseen. m_cPrev
        // is kept, so a "\r\n" split between two fills is still one line break.
        m_nLastCounted = -1;
    }
    ch = static_cast<char>(m_aBuffer[m_nPos]);
    if (m_nPos != m_nLastCounted)
    {
        m_nLastCounted = m_nPos;
        // "\r", "\n" and "\r\n" each count as one break: in the pair the "\r" advances the line
        // and the "\n" changes neither line nor column.
        if (ch == '\r' || (ch == '\n' && m_cPrev != '\r'))
        {
            ++m_nLine;
            m_nColumn = 0;
        }
        else if (ch != '\n')
        {
            ++m_nColumn;
        }
        m_cPrev = ch;
    }
    return true;
}

// Consumes the character just peeked, so PeekChar must have succeeded at this position.
void CQDScriptCompiler::AppendChar(char ch)
{
    m_strToken += ch;
    ++m_nPos;
}

bool CQDScriptCompiler::SkipWhitespace()
{
    // On true the next character is already counted but not consumed, which lets ReadToken take
    // the current line and column as the token's start.
    char ch = 0;
    while (PeekChar(ch))
    {
        if (!IsIn(kWhitespace, ch))
            return true;
        ++m_nPos;
    }
    return false;
}

void CQDScriptCompiler::SkipLine()
{
    // Stops in front of the line break, which SkipWhitespace then consumes. Quotes in a comment
    // have no meaning here, as the characters are not split into tokens.
    char ch = 0;
    while (PeekChar(ch) && ch != '\r' && ch != '\n')
        ++m_nPos;
}

void CQDScriptCompiler::ReadOperatorTail(char first)
{
    // Adds at most one character: "<<=" is read as "<<" and "=", and "+++" as "++" and "+". "+="
    // is not joined, since "+" takes just a second "+".
    char next = 0;
    switch (first)
    {
    case '!':
    case '=':
        if (PeekChar(next) && next == '=')
            AppendChar(next);
        break;
    case '&':
    case '+':
    case '-':
    case '|':
    case '/':
        if (PeekChar(next) && next == first)
            AppendChar(next);
        break;
    case '<':
    case '>':
        if (PeekChar(next) && (next == first || next == '='))
            AppendChar(next);
        break;
    default:
        break;
    }
}

// Collects one token and leaves its text in m_strToken, its row in m_nRow and its start in
// m_nTokenLine and m_nTokenColumn. These stay as they are until the next read, which is what the
// push-back flag relies on.
bool CQDScriptCompiler::ReadToken()
{
    if (!SkipWhitespace())
        return false;
    m_strToken.clear();
    m_nTokenLine = m_nLine;
    m_nTokenColumn = m_nColumn;

    bool inString = false;
    bool closed = false;
    char prev = 0;
    char ch = 0;
    while (PeekChar(ch))
    {
        // Inside a string, blanks and delimiters are plain content; a line break ends the token
        // unclosed, which raises the error below.
        if (inString)
        {
            if (ch == '\r' || ch == '\n')
                break;
            AppendChar(ch);
            // A quote after a backslash does not close the string. The backslash is kept in the
            // text, so "a\"b" gives the four characters a, \, " and b.
            if (ch == '"' && prev != '\\')
            {
                closed = true;
                break;
            }
        }
        else if (ch == '"')
        {
            // A quote after other characters starts the next token: ab"c" is read as ab and then
            // "c".
            if (!m_strToken.empty())
                break;
            AppendChar(ch);
            inString = true;
        }
        else if (IsIn(kWhitespace, ch))
        {
            break;
        }
        else if (IsIn(kDelimiters, ch))
        {
            // A delimiter is a token of its own only at the start. Otherwise it ends the current
            // token and stays unread, so a+b gives three tokens.
            if (m_strToken.empty())
            {
                AppendChar(ch);
                ReadOperatorTail(ch);
            }
            break;
        }
        else
        {
            AppendChar(ch);
        }
        prev = ch;
    }
    if (m_strToken.empty())
        return false;
    // The error position is that of the opening quote, as the token's start was stored before
    // reading.
    if (inString && !closed)
        Raise(QD_SCRIPT_NOT_DOUBLE_QUOTATION_ERROR, __LINE__);
    m_nRow = ClassifyToken(m_strToken);
    return true;
}

int CQDScriptCompiler::ClassifyToken(std::string& text) const
{
    // Fixed texts come first, so a keyword cannot become a name. A string still has its quotes at
    // this point, so "if" in quotes does not match the keyword.
    const auto found = m_mapTokens.find(text);
    if (found != m_mapTokens.end())
        return found->second;
    if (text.size() > 1 && text[0] == '"')
    {
        // The characters between the outer quotes.
        text = text.substr(1, text.size() - 2);
        return QD_ROW_STRING;
    }
    // Needs a lower-case x and at least one digit after it. 0x alone or 0xZZ falls through and
    // ends up as a name.
    if (text.size() > 2 && text[0] == '0' && text[1] == 'x')
    {
        bool hex = true;
        for (size_t i = 2; i < text.size() && hex; ++i)
            hex = IsIn(kHexDigits, text[i]);
        if (hex)
            return QD_ROW_HEX;
    }
    // Digits with one point are a real, so 1. and .5 both are; without a point they are an
    // integer. 1.2.3, a lone point and whatever has another character in it are names. Signs do
    // not occur, being delimiters.
    int points = 0;
    int digits = 0;
    for (char ch : text)
    {
        if (ch == '.')
            ++points;
        else if (IsIn(kDigits, ch))
            ++digits;
        else
            return QD_ROW_NAME;
    }
    if (digits == 0 || points > 1)
        return QD_ROW_NAME;
    return points == 1 ? QD_ROW_REAL : QD_ROW_INTEGER;
}

// Makes the next token that is not a comment the current one. A pushed-back token is simply the
// current one delivered again, so just one can be pushed back, and nothing may be read in between.
bool CQDScriptCompiler::NextToken(bool must, int errorCode)
{
    if (m_bPushBack)
    {
        m_bPushBack = false;
        return true;
    }
    while (ReadToken())
    {
        if (TokenId() != QD_TID_COMMENT)
            return true;
        SkipLine();
    }
    if (must)
    {
        // Input ended: the error points at the end of the text.
        m_nTokenLine = m_nLine;
        // One column behind the last character that was read.
        m_nTokenColumn = m_nColumn + 1;
        Raise(errorCode, __LINE__);
    }
    return false;
}

// Accepts a token by its id or by its class; QD_TID_END and QD_TC_NONE switch the respective test
// off. False means that the input ended and must was false; a wrong token raises the error.
bool CQDScriptCompiler::ExpectToken(int tokenClass, int id, int errorCode, bool must)
{
    if (!NextToken(must, errorCode))
        return false;
    if ((id != QD_TID_END && id == TokenId()) || (tokenClass != QD_TC_NONE && tokenClass == TokenClass()))
        return true;
    Raise(errorCode, __LINE__);
}

int CQDScriptCompiler::TokenId() const { return g_aQDScriptTokens[m_nRow].nId; }

int CQDScriptCompiler::TokenClass() const { return g_aQDScriptTokens[m_nRow].nClass; }

// The exception is thrown as a pointer, so a handler has to catch a pointer. The position is that
// of the token read last, which after a look-ahead is the one behind the token being handled.
void CQDScriptCompiler::Raise(int errorCode, int sourceLine) const
{
    throw new EQDScriptCompileException(kModule, kFile, sourceLine, m_strSourceName.GetBuffer(), m_nTokenLine,
                                        m_nTokenColumn, errorCode);
}

// ---- statements ---------------------------------------------------------------------------------

bool CQDScriptCompiler::CompileFunction()
{
    // False when the input ends before a return type, which ends the loop in Compile. With other
    // text in that place the error is raised.
    ClearFunction();
    if (!ExpectToken(QD_TC_TYPE, QD_TID_VOID, QD_SCRIPT_NOT_VARIABLE_ERROR, false))
        return false;
    m_byReturnKind = static_cast<uint8_t>(TokenId());
    ExpectToken(QD_TC_NONE, QD_TID_NAME, QD_SCRIPT_NOT_FUNCTION_NAME_ERROR);
    m_strFunctionName = m_strToken;
    // The pool is empty here, so the function name gets offset 0. For a function main the source
    // name follows at offset 5, unless both texts are equal and share the entry.
    AddString(m_strFunctionName);
    m_nSourceNameOffset = AddString(std::string(m_strSourceName.GetBuffer(), m_strSourceName.GetLength()));

    ExpectToken(QD_TC_NONE, QD_TID_PER_OPEN, QD_SCRIPT_NOT_START_PER_ERROR);
    bool first = true;
    while (CompileParameter(first))
        first = false;
    ExpectToken(QD_TC_NONE, QD_TID_PER_CLOSE, QD_SCRIPT_NOT_END_PER_ERROR);
    ExpectToken(QD_TC_NONE, QD_TID_BLOCK_OPEN, QD_SCRIPT_NOT_START_BLOCK_ERROR);
    CompileBlock(nullptr);

    // A function of kind 0 gets a closing RETURN even after an explicit one. For other kinds the
    // last instruction must be RETURN_VALUE: a body ending in if and else blocks that both return
    // is refused, because each block is followed by a JUMP.
    if (m_byReturnKind == 0)
        Emit(QD_OP_RETURN);
    else if (m_vCode.empty() || m_vCode.back().byOpcode != QD_OP_RETURN_VALUE)
        Raise(QD_SCRIPT_NOT_RETURN_ERROR, __LINE__);

    // The image is complete before the collection is touched.
    CQDScript built;
    BuildImage(&built);
    // Find takes no lock of its own, so the lock is held from the look-up until the script is
    // loaded. Otherwise another thread could add or delete the name in between.
    CQDScriptLockHold hold(*m_pTarget);
    CQDScript* script = m_pTarget->Find(m_strFunctionName.c_str());
    if (script == nullptr)
        script = m_pTarget->AddNew(m_strFunctionName.c_str());
    // The collection's script takes the bytes over.
    built.SetAttached(true);
    // A name already in the collection keeps its script object and gets new code. Had built not
    // been marked attached before, both scripts would own the same bytes.
    script->Load(built.GetData(), static_cast<unsigned>(built.GetSize()), false);
    return true;
}

void CQDScriptCompiler::DeclareName(const std::string& name)
{
    // Parameters and locals share one set for the whole function and blocks open no scope of their
    // own, so the same name in two separate blocks is an error as well.
    if (!m_setNames.insert(name).second)
        Raise(QD_SCRIPT_DOUBLE_NAME_ERROR, __LINE__);
}

// Compiles one parameter and returns false when the list is over. The ")" is pushed back for the
// caller to check; at the end of the input the caller's own ExpectToken raises the error.
bool CQDScriptCompiler::CompileParameter(bool first)
{
    if (!NextToken(false, 0))
        return false;
    if (TokenId() == QD_TID_PER_CLOSE)
    {
        m_bPushBack = true;
        return false;
    }
    if (!first)
    {
        if (TokenId() != QD_TID_COMMA)
            Raise(QD_SCRIPT_NOT_CONMA_ERROR, __LINE__);
        if (!NextToken(false, 0))
            return false;
    }
    // Also catches a comma with nothing behind it, as in (int a,).
    if (TokenClass() != QD_TC_TYPE)
        Raise(QD_SCRIPT_NOT_VARIABLE_ERROR, __LINE__);
    const uint8_t kind = static_cast<uint8_t>(TokenId());
    ExpectToken(QD_TC_NONE, QD_TID_NAME, QD_SCRIPT_NOT_PARAM_NAME_ERROR);
    DeclareName(m_strToken);
    m_vParams.push_back({kind, m_strToken, AddString(m_strToken)});
    // Must grow with m_vParams, since BuildImage writes one entry of this size per parameter.
    m_nParamSize += QD_SCRIPT_PARAM_ENTRY_SIZE;
    return true;
}

// Expects the "{" to be read already and consumes the matching "}". breakList belongs to the
// innermost loop around the block and is null outside loops; plain blocks and if clauses pass it
// on unchanged.
void CQDScriptCompiler::CompileBlock(BREAK_LIST* breakList)
{
    // The function body is level 1, so the 257th level raises the error before the recursion can
    // use up the stack.
    if (m_nBlockDepth >= kMaxBlockDepth)
        Raise(QD_SCRIPT_SYNTAX_ERROR, __LINE__);
    ++m_nBlockDepth;
    // Takes the level back on return and when an exception passes.
    struct CDepth
    {
        int& nDepth;
        ~CDepth() { --nDepth; }
    } depth{m_nBlockDepth};
    for (;;)
    {
        NextToken(true, QD_SCRIPT_NOT_END_BLOCK_ERROR);
        switch (TokenId())
        {
        case QD_TID_IF:
            CompileIf(breakList);
            break;
        case QD_TID_FOR:
            CompileFor();
            break;
        case QD_TID_BREAK:
            CompileBreak(breakList);
            break;
        case QD_TID_RETURN:
            CompileReturn();
            break;
        case QD_TID_BLOCK_OPEN:
            CompileBlock(breakList);
            break;
        case QD_TID_BLOCK_CLOSE:
            return;
        default:
            if (TokenClass() == QD_TC_TYPE)
            {
                CompileDeclaration();
            }
            else
            {
                // CompileExpression reads its own first token, so this one has to be delivered
                // again. A lone ";" ends at once and emits nothing.
                m_bPushBack = true;
                CompileExpression(QD_TID_SEMICOLON);
            }
            break;
        }
    }
}

void CQDScriptCompiler::CompileDeclaration()
{
    // Taken before ExpectToken replaces the current token with the name. The ";" must follow the
    // name directly, so a declaration cannot carry an initial value.
    const uint8_t kind = static_cast<uint8_t>(TokenId());
    ExpectToken(QD_TC_NONE, QD_TID_NAME, QD_SCRIPT_NOT_VARIABLE_NAME_ERROR);
    DeclareName(m_strToken);
    EmitDeclare(kind, AddString(m_strToken));
    ExpectToken(QD_TC_NONE, QD_TID_SEMICOLON, QD_SCRIPT_NOT_SEMICOLON_ERROR);
}

// Compiles "(condition) { block }" and adds the jump to the end of the whole chain to pending. In
// a function starting with if (a) { b; }, a is at 0, JUMP_IF_FALSE at 5, b at 10 and JUMP at 15,
// so the false branch is patched to 20, the start of the next clause.
void CQDScriptCompiler::CompileIfClause(BREAK_LIST* breakList, std::vector<size_t>& pending)
{
    ExpectToken(QD_TC_NONE, QD_TID_PER_OPEN, QD_SCRIPT_NOT_START_PER_ERROR);
    CompileExpression(QD_TID_PER_CLOSE);
    const size_t skip = EmitWithOperand(QD_OP_JUMP_IF_FALSE, 0);
    ExpectToken(QD_TC_NONE, QD_TID_BLOCK_OPEN, QD_SCRIPT_NOT_START_BLOCK_ERROR);
    CompileBlock(breakList);
    pending.push_back(EmitWithOperand(QD_OP_JUMP, 0));
    PatchOperand(skip, m_nCodeSize);
}

void CQDScriptCompiler::CompileIf(BREAK_LIST* breakList)
{
    std::vector<size_t> pending;
    bool plainElse = false;
    CompileIfClause(breakList, pending);
    for (;;)
    {
        // An if stands inside a block, so another token must follow, if just the "}". The one that
        // is not else is pushed back below for CompileBlock.
        NextToken(true, QD_SCRIPT_NOT_END_BLOCK_ERROR);
        if (TokenId() != QD_TID_ELSE)
            break;
        NextToken(true, QD_SCRIPT_NOT_END_BLOCK_ERROR);
        if (TokenId() == QD_TID_IF)
        {
            CompileIfClause(breakList, pending);
        }
        else if (TokenId() == QD_TID_BLOCK_OPEN)
        {
            if (plainElse)
                Raise(QD_SCRIPT_DOUBLE_ELSE_ERROR, __LINE__);
            plainElse = true;
            CompileBlock(breakList);
            pending.push_back(EmitWithOperand(QD_OP_JUMP, 0));
        }
        else
        {
            Raise(QD_SCRIPT_SYNTAX_ERROR, __LINE__);
        }
    }
    m_bPushBack = true;
    // The end of the chain is known only now. The jump of the last clause then leads to the
    // instruction right behind it.
    for (size_t item : pending)
        PatchOperand(item, m_nCodeSize);
}

// The step is written before the body in the source and is emitted there too, so jumps put the
// order right: start, condition, JUMP_IF_FALSE to the exit, JUMP to the body, step, JUMP to the
// condition, body, JUMP to the step, exit.
void CQDScriptCompiler::CompileFor()
{
    ExpectToken(QD_TC_NONE, QD_TID_PER_OPEN, QD_SCRIPT_NOT_START_PER_ERROR);
    CompileExpression(QD_TID_SEMICOLON);

    const uint32_t condition = m_nCodeSize;
    bool hasExit = false;
    size_t exitJump = 0;
    // An empty condition emits no code and gets no exit jump; such a loop ends by break or return.
    if (CompileExpression(QD_TID_SEMICOLON))
    {
        exitJump = EmitWithOperand(QD_OP_JUMP_IF_FALSE, 0);
        hasExit = true;
    }
    const size_t toBody = EmitWithOperand(QD_OP_JUMP, 0);

    const uint32_t step = m_nCodeSize;
    CompileExpression(QD_TID_PER_CLOSE);
    EmitWithOperand(QD_OP_JUMP, condition);

    ExpectToken(QD_TC_NONE, QD_TID_BLOCK_OPEN, QD_SCRIPT_NOT_START_BLOCK_ERROR);
    PatchOperand(toBody, m_nCodeSize);
    // A list of its own, so a break leaves just this loop and not one around it.
    BREAK_LIST breaks;
    CompileBlock(&breaks);
    EmitWithOperand(QD_OP_JUMP, step);

    if (hasExit)
        PatchOperand(exitJump, m_nCodeSize);
    for (size_t item : breaks)
        PatchOperand(item, m_nCodeSize);
}

void CQDScriptCompiler::CompileBreak(BREAK_LIST* breakList)
{
    if (breakList == nullptr)
        Raise(QD_SCRIPT_BAD_BREAK_ERROR, __LINE__);
    ExpectToken(QD_TC_NONE, QD_TID_SEMICOLON, QD_SCRIPT_SYNTAX_ERROR);
    // The target is unknown until the body is finished; CompileFor patches it through the stored
    // item index.
    breakList->push_back(EmitWithOperand(QD_OP_JUMP, 0));
}

void CQDScriptCompiler::CompileReturn()
{
    if (m_byReturnKind != 0)
    {
        if (!CompileExpression(QD_TID_SEMICOLON))
            Raise(QD_SCRIPT_NOT_RETURN_VALUE_ERROR, __LINE__);
        Emit(QD_OP_RETURN_VALUE);
    }
    else
    {
        ExpectToken(QD_TC_NONE, QD_TID_SEMICOLON, QD_SCRIPT_SYNTAX_ERROR);
        Emit(QD_OP_RETURN);
    }
}

// ---- expressions --------------------------------------------------------------------------------

void CQDScriptCompiler::CheckSequence(int id, int prevId, int prevClass)
{
    // One matching column is enough to refuse the token. prevId starts as QD_TID_END, so the row
    // with that id catches a comma at the start.
    for (const SEQUENCE_RULE& rule : kSequenceRules)
        if (rule.nId == id && (rule.nPrevClass == prevClass || rule.nPrevId == prevId))
            Raise(QD_SCRIPT_SYNTAX_ERROR, __LINE__);
}

// Turns the tokens up to the terminator into postfix code and consumes the terminator. Operands
// and operators wait on one stack until a token of equal or higher precedence number arrives; a
// smaller number binds tighter. Returns false when nothing was emitted, which callers use to
// detect an empty condition or a missing return value.
bool CQDScriptCompiler::CompileExpression(int terminatorId)
{
    std::vector<_QD_SCRIPT_CODE_INFO> operators;
    std::vector<_QD_SCRIPT_PER_INFO> pers;
    // Per open parenthesis: the code length when its current argument began.
    std::vector<size_t> argStart;
    const size_t codeAtStart = m_vCode.size();
    int prevId = QD_TID_END;
    int prevClass = QD_TC_NONE;

    for (;;)
    {
        NextToken(true, QD_SCRIPT_SYNTAX_ERROR);
        const int id = TokenId();
        if (id == QD_TID_PER_OPEN)
        {
            // prevId is CALL when a function name stood directly before, which tells an argument
            // list from a grouping parenthesis.
            pers.push_back({0, prevId == QD_TID_CALL});
        }
        else if (id == QD_TID_PER_CLOSE && pers.empty())
        {
            // With no parenthesis open, this ")" closes the if or for head. One that matches an
            // inner "(" continues below.
            if (terminatorId == QD_TID_PER_CLOSE)
                break;
            Raise(QD_SCRIPT_PER_COUNT_ERROR, __LINE__);
        }
        else if (id == QD_TID_COMMA && !pers.empty())
        {
            ++pers.back().nArgCount;
        }
        // ")" is left out because it may close an inner parenthesis. A ";" stops here even with
        // parentheses open, and the check after the loop then raises the error.
        if (id == terminatorId && id != QD_TID_PER_CLOSE)
            break;
        // Statement tokens never belong to an expression: a missing ";" or ")" shows here.
        const int tokenClass = TokenClass();
        if (tokenClass == QD_TC_KEYWORD || tokenClass == QD_TC_TYPE || tokenClass == QD_TC_BRACE ||
            id == QD_TID_SEMICOLON)
            Raise(QD_SCRIPT_SYNTAX_ERROR, __LINE__);

        _QD_SCRIPT_CODE_INFO item;
        // Copies row, position and operand out of the current token, so it must come before the
        // look-ahead below, which replaces that token.
        FillCodeInfo(item);

        if (item.nId == QD_TID_NAME)
        {
            NextToken(true, QD_SCRIPT_SYNTAX_ERROR);
            const bool call = TokenId() == QD_TID_PER_OPEN;
            m_bPushBack = true;
            if (call)
            {
                // A name followed by "(" is a call. The operand is the name's pool offset in both
                // cases, so just id, precedence and opcode change.
                item.nId = item.nPrecedence = QD_TID_CALL;
                item.byOpcode = static_cast<uint8_t>(g_aQDScriptTokens[QD_ROW_CALL].nOpcode);
            }
        }
        else if ((item.nId == QD_TID_PLUS || item.nId == QD_TID_MINUS) &&
                 (prevId == QD_TID_PER_OPEN || prevId == QD_TID_END || prevClass == QD_TC_SEPARATOR ||
                  prevClass == QD_TC_UNARY || prevClass == QD_TC_BINARY || prevClass == QD_TC_ASSIGNMENT))
        {
            // A sign is unary where an operand is still due: at the start, after "(", a separator
            // or another operator. In a - -b the first sign is binary and the second unary.
            const bool plus = item.nId == QD_TID_PLUS;
            item.nId = item.nPrecedence = plus ? QD_TID_UNARY_PLUS : QD_TID_UNARY_MINUS;
            item.byOpcode = plus ? QD_OP_PLUS : QD_OP_MINUS;
        }
        else if ((item.nId == QD_TID_INCREMENT || item.nId == QD_TID_DECREMENT) && prevClass == QD_TC_NAME)
        {
            const bool up = item.nId == QD_TID_INCREMENT;
            item.nId = item.nPrecedence = up ? QD_TID_POST_INCREMENT : QD_TID_POST_DECREMENT;
            item.byOpcode = up ? QD_OP_POST_INCREMENT : QD_OP_POST_DECREMENT;
        }

        CheckSequence(item.nId, prevId, prevClass);

        // Equal precedence is taken off too, so a - b - c is computed from the left. An open "("
        // stops the loop and shields the operators outside it.
        while (!operators.empty() && operators.back().nId != QD_TID_PER_OPEN &&
               operators.back().nPrecedence <= item.nPrecedence)
        {
            AppendCode(operators.back());
            operators.pop_back();
        }

        if (item.nId == QD_TID_PER_CLOSE)
        {
            // Relies on the loop above having removed everything down to the "(", so ")" needs a
            // precedence number no smaller than those of the operators.
            operators.pop_back();   // the "(" item
            const bool call = pers.back().bCall;
            // Nothing written since the "(" or the last comma means no argument, so f() gets no
            // ARG.
            const bool argument = m_vCode.size() > argStart.back();
            pers.pop_back();
            argStart.pop_back();
            // The last argument: code written since the call's "(" or its last ",".
            if (call && argument)
            {
                item.byOpcode = QD_OP_ARG;
                AppendCode(item);
            }
        }
        else if (item.nId == QD_TID_COMMA)
        {
            AppendCode(item);
            // The next argument begins here, behind the code of the comma itself.
            if (!argStart.empty())
                argStart.back() = m_vCode.size();
        }
        else
        {
            if (item.nId == QD_TID_PER_OPEN)
            {
                // ARGS_BEGIN comes before the start of the first argument is stored; the other way
                // round f() would seem to have an argument.
                if (pers.back().bCall)
                    Emit(QD_OP_ARGS_BEGIN);
                argStart.push_back(m_vCode.size());
            }
            operators.push_back(item);
        }
        prevId = item.nId;
        prevClass = item.nClass;
    }

    if (!pers.empty())
        Raise(QD_SCRIPT_PER_COUNT_ERROR, __LINE__);
    while (!operators.empty())
    {
        AppendCode(operators.back());
        operators.pop_back();
    }
    return m_vCode.size() != codeAtStart;
}

void CQDScriptCompiler::FillCodeInfo(_QD_SCRIPT_CODE_INFO& info)
{
    // Precedence is the token id itself, so the order of the ids in the token table decides which
    // operator binds tighter.
    const QD_SCRIPT_TOKEN_ROW& row = g_aQDScriptTokens[m_nRow];
    info.nId = row.nId;
    info.nClass = row.nClass;
    info.nPrecedence = row.nId;
    info.nLine = m_nTokenLine;
    info.nColumn = m_nTokenColumn;
    info.byOpcode = static_cast<uint8_t>(row.nOpcode);
    std::memset(info.aOperand, 0, sizeof info.aOperand);
    info.nOperandLength = 0;
    EncodeOperand(info);
}

void CQDScriptCompiler::EncodeOperand(_QD_SCRIPT_CODE_INFO& info)
{
    // An operand is stored big-endian with a width fixed by the kind of token: 4 bytes, or 8 for a
    // real. Operators get none.
    const CQDString text(m_strToken.data(), static_cast<int>(m_strToken.size()), QD_CHARSET_UTF8);
    switch (m_nRow)
    {
    case QD_ROW_INTEGER:
        CQDByteOrder::SetInt32(text.ToLong(0), QD_BYTEORDER_BIG_ENDIAN, info.aOperand);
        info.nOperandLength = 4;
        break;
    case QD_ROW_HEX:
    {
        uint32_t value = 0;
        text.HexStringToULong(&value);
        CQDByteOrder::SetUInt32(value, QD_BYTEORDER_BIG_ENDIAN, info.aOperand);
        info.nOperandLength = 4;
        break;
    }
    case QD_ROW_REAL:
        CQDByteOrder::SetDouble(text.ToDouble(0.0), QD_BYTEORDER_BIG_ENDIAN, info.aOperand);
        info.nOperandLength = 8;
        break;
    case QD_ROW_STRING:
    {
        // The system's keyless scrambling of string literals: every byte inverted.
        std::string scrambled(m_strToken);
        // 'A' (0x41) becomes 0xBE. The scrambled text is what goes into the pool, so the literal
        // "abc" and a name abc have separate entries.
        for (char& ch : scrambled)
            ch = static_cast<char>(0xFF - static_cast<unsigned char>(ch));
        CQDByteOrder::SetUInt32(AddString(scrambled), QD_BYTEORDER_BIG_ENDIAN, info.aOperand);
        info.nOperandLength = 4;
        break;
    }
    case QD_ROW_NAME:
    case QD_ROW_CALL:
        CQDByteOrder::SetUInt32(AddString(m_strToken), QD_BYTEORDER_BIG_ENDIAN, info.aOperand);
        info.nOperandLength = 4;
        break;
    default:
        break;
    }
}

// ---- emitting -----------------------------------------------------------------------------------

uint32_t CQDScriptCompiler::AddString(const std::string& text)
{
    // Equal texts share one entry. The extra byte is the terminating zero: after "main" at offset
    // 0 the next text starts at 5.
    const auto found = m_mapPool.find(text);
    if (found != m_mapPool.end())
        return found->second;
    const uint32_t offset = m_nPoolSize;
    m_mapPool.emplace(text, offset);
    m_nPoolSize += static_cast<uint32_t>(text.size()) + 1;
    return offset;
}

void CQDScriptCompiler::AppendCode(const _QD_SCRIPT_CODE_INFO& info)
{
    m_vCode.push_back(info);
    m_nCodeSize += 1 + static_cast<uint32_t>(info.nOperandLength);
    if (!m_bLineRecorded || info.nLine != m_nLastLine)
    {
        m_bLineRecorded = true;
        m_nLastLine = info.nLine;
        m_nLineTableSize += QD_SCRIPT_LINE_ENTRY_SIZE;
    }
}

_QD_SCRIPT_CODE_INFO CQDScriptCompiler::MakeItem(uint8_t opcode, int operandLength) const
{
    _QD_SCRIPT_CODE_INFO info{};
    info.nLine = m_nTokenLine;
    info.nColumn = m_nTokenColumn;
    info.byOpcode = opcode;
    info.nOperandLength = operandLength;
    return info;
}

size_t CQDScriptCompiler::EmitWithOperand(uint8_t opcode, uint32_t value)
{
    _QD_SCRIPT_CODE_INFO info = MakeItem(opcode, 4);
    CQDByteOrder::SetUInt32(value, QD_BYTEORDER_BIG_ENDIAN, info.aOperand);
    AppendCode(info);
    // Returns the index of the item, not its code offset. Items are just appended during a
    // function, so the index stays valid for PatchOperand.
    return m_vCode.size() - 1;
}

void CQDScriptCompiler::Emit(uint8_t opcode) { AppendCode(MakeItem(opcode, 0)); }

void CQDScriptCompiler::EmitDeclare(uint8_t kind, uint32_t nameOffset)
{
    // Six bytes of code: the opcode, four for the name's offset and one for the kind.
    _QD_SCRIPT_CODE_INFO info = MakeItem(QD_OP_DECLARE, 5);
    CQDByteOrder::SetUInt32(nameOffset, QD_BYTEORDER_BIG_ENDIAN, info.aOperand);
    info.aOperand[4] = kind;
    AppendCode(info);
}

void CQDScriptCompiler::PatchOperand(size_t item, uint32_t value)
{
    // Overwrites the four operand bytes in place, so no code offset shifts. The item must come
    // from EmitWithOperand.
    CQDByteOrder::SetUInt32(value, QD_BYTEORDER_BIG_ENDIAN, m_vCode[item].aOperand);
}

void CQDScriptCompiler::BuildImage(CQDScript* target)
{
    // Added in 64 bits, because the 32-bit sum could wrap and pass the limit check with too small
    // a buffer.
    const uint64_t total = uint64_t(QD_SCRIPT_HEADER_SIZE) + m_nPoolSize + m_nParamSize + m_nCodeSize +
                           m_nLineTableSize;
    if (total > uint64_t(std::numeric_limits<int32_t>::max()))
        QD_THROW(EQDMemoryAllocException, kModule, kFile);
    const uint32_t size = static_cast<uint32_t>(total);
    std::unique_ptr<unsigned char[]> image(new (std::nothrow) unsigned char[size]);
    if (!image)
        QD_THROW(EQDMemoryAllocException, kModule, kFile);
    unsigned char* p = image.get();
    // The zeros also end the pool's texts, as the copy below writes their characters without a
    // terminator.
    std::memset(p, 0, size);

    // The sections follow one another in the order header, pool, parameters, code, lines. The
    // header holds offsets from the start of the image, while name operands count from the start
    // of the pool and jump targets from the start of the code.
    const uint32_t pool = QD_SCRIPT_HEADER_SIZE;
    const uint32_t params = pool + m_nPoolSize;
    const uint32_t code = params + m_nParamSize;
    const uint32_t lines = code + m_nCodeSize;
    std::memcpy(p, QD_SCRIPT_MAGIC, QD_SCRIPT_MAGIC_SIZE);
    p[QD_SCRIPT_OFS_VERSION] = QD_SCRIPT_VERSION;
    CQDByteOrder::SetUInt32(size, QD_BYTEORDER_BIG_ENDIAN, p + QD_SCRIPT_OFS_TOTAL_SIZE);
    p[QD_SCRIPT_OFS_RETURN_KIND] = m_byReturnKind;
    CQDByteOrder::SetUInt32(pool, QD_BYTEORDER_BIG_ENDIAN, p + QD_SCRIPT_OFS_POOL);
    CQDByteOrder::SetUInt32(params, QD_BYTEORDER_BIG_ENDIAN, p + QD_SCRIPT_OFS_PARAMS);
    CQDByteOrder::SetUInt32(code, QD_BYTEORDER_BIG_ENDIAN, p + QD_SCRIPT_OFS_CODE);
    CQDByteOrder::SetUInt32(lines, QD_BYTEORDER_BIG_ENDIAN, p + QD_SCRIPT_OFS_LINES);

    // The map runs in text order, not in the order of adding, so each text goes to its stored
    // offset.
    for (const auto& entry : m_mapPool)
        std::memcpy(p + pool + entry.second, entry.first.data(), entry.first.size());

    unsigned char* at = p + params;
    for (const PARAM_INFO& param : m_vParams)
    {
        at[0] = param.byKind;
        CQDByteOrder::SetUInt32(param.nNameOffset, QD_BYTEORDER_BIG_ENDIAN, at + 1);
        at += QD_SCRIPT_PARAM_ENTRY_SIZE;
    }

    unsigned char* line = p + lines;
    CQDByteOrder::SetUInt32(m_nSourceNameOffset, QD_BYTEORDER_BIG_ENDIAN, line);
    line += QD_SCRIPT_LINE_HEAD_SIZE;
    at = p + code;
    bool first = true;
    int lastLine = 0;
    for (const _QD_SCRIPT_CODE_INFO& item : m_vCode)
    {
        // Starts an entry of code offset and source line where the line differs from that of the
        // item before. An entry thus covers the code up to the next one.
        if (first || item.nLine != lastLine)
        {
            CQDByteOrder::SetUInt32(static_cast<uint32_t>(at - (p + code)), QD_BYTEORDER_BIG_ENDIAN, line);
            CQDByteOrder::SetUInt32(static_cast<uint32_t>(item.nLine), QD_BYTEORDER_BIG_ENDIAN, line + 4);
            line += QD_SCRIPT_LINE_ENTRY_SIZE;
            first = false;
            lastLine = item.nLine;
        }
        *at++ = item.byOpcode;
        std::memcpy(at, item.aOperand, static_cast<size_t>(item.nOperandLength));
        at += item.nOperandLength;
    }

    // The buffer is given up to the target here; until then image frees it if something throws.
    target->Load(image.release(), size, false);
}
