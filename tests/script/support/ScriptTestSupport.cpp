// QDScript tests - shared helpers
// ScriptTestSupport: compiling text in tests, reading compiled code back as text.
#include "ScriptTestSupport.h"

#include <cstdio>
#include <cstring>

#include "QDByteOrder.h"
#include "QDScript.h"
#include "QDScriptCollection.h"
#include "QDScriptCompileException.h"
#include "QDScriptCompiler.h"
#include "QDScriptImage.h"
#include "QDStringStream.h"

// Compiles source text into a script collection, captures the error of a source that does not
// compile, and decodes compiled code into a readable listing. CompileError calls CompileText with
// a collection of its own that is dropped on return. Disassemble reads operands through
// ReadImageField and resolves names and literals in the script's string pool.
void CompileText(CQDScriptCollection& scripts, const std::string& source, const char* sourceName)
{
    CQDStringStream stream;
    // The length is passed explicitly, so the text is not measured up to its first zero byte.
    stream.GetString() = CQDString(source.data(), static_cast<int>(source.size()), QD_CHARSET_UTF8);
    CQDScriptCompiler compiler;
    compiler.Compile(sourceName, &stream, &scripts);
}

unsigned ReadImageField(const unsigned char* at) { return CQDByteOrder::GetUInt32(QD_BYTEORDER_BIG_ENDIAN, at); }

std::string Disassemble(const CQDScript& script)
{
    std::string text;
    const unsigned char* code = script.GetCode();
    const int size = script.GetCodeSize();
    char buf[64];
    // Instructions differ in length, so the step is taken at the end of the body; at must point to
    // an opcode whenever the loop starts again.
    for (int at = 0; at < size;)
    {
        const uint8_t opcode = code[at];
        const unsigned char* operand = code + at + 1;
        if (!text.empty())
            text += ", ";
        std::snprintf(buf, sizeof buf, "%u", opcode);
        text += buf;
        switch (opcode)
        {
        case QD_OP_DECLARE:
            // The operand is a four-byte pool index followed by one byte for the kind, hence
            // operand[4]. It is formatted first but appended after the name.
            std::snprintf(buf, sizeof buf, ":%u", operand[4]);
            text += " ";
            text += script.GetPoolString(ReadImageField(operand)).GetBuffer();
            text += buf;
            break;
        case QD_OP_JUMP:
        case QD_OP_JUMP_IF_FALSE:
            std::snprintf(buf, sizeof buf, " @%u", ReadImageField(operand));
            text += buf;
            break;
        case QD_OP_PUSH_LONG:
            // The cast restores the sign: the field 0xFFFFFFFF prints as -1.
            std::snprintf(buf, sizeof buf, " %d", static_cast<int>(ReadImageField(operand)));
            text += buf;
            break;
        case QD_OP_PUSH_ULONG:
            std::snprintf(buf, sizeof buf, " %u", ReadImageField(operand));
            text += buf;
            break;
        case QD_OP_PUSH_DOUBLE:
            // %g keeps six significant digits, so 0.1234567 prints as 0.123457.
            std::snprintf(buf, sizeof buf, " %g", CQDByteOrder::GetDouble(QD_BYTEORDER_BIG_ENDIAN, operand));
            text += buf;
            break;
        case QD_OP_PUSH_STRING:
        {
            const CQDString pooled = script.GetPoolString(ReadImageField(operand));
            // The length comes from the pool string because a literal's byte 0xFF is stored as 0,
            // where a null-terminated copy would stop.
            std::string literal(pooled.GetBuffer(), static_cast<size_t>(pooled.GetLength()));
            // Each byte is stored as 0xFF minus itself: 0xBE in the pool becomes 0x41, "A".
            for (char& ch : literal)
                ch = static_cast<char>(0xFF - static_cast<unsigned char>(ch));
            text += " \"" + literal + "\"";
            break;
        }
        case QD_OP_PUSH_NAME:
        case QD_OP_CALL:
            text += " ";
            text += script.GetPoolString(ReadImageField(operand)).GetBuffer();
            break;
        default:
            break;
        }
        // One byte for the opcode plus its operands; a wrong operand size would make everything
        // after it read as garbage.
        at += 1 + QDScriptOperandSize(opcode);
    }
    return text;
}

ScriptCompileError CompileError(const std::string& source, const char* sourceName)
{
    ScriptCompileError error;
    CQDScriptCollection scripts;
    try
    {
        CompileText(scripts, source, sourceName);
    }
    catch (EQDScriptCompileException* ex)
    {
        // Copied before Delete ends the exception's life; exceptions of other types pass through
        // to the test.
        error.nCode = ex->GetErrorCode();
        error.nLine = ex->GetScriptLine();
        error.nColumn = ex->GetPosition();
        error.strMessage = ex->GetMessage().GetBuffer();
        ex->Delete();
    }
    return error;
}
