// QDScript tests - shared helpers
// ScriptTestSupport: compiling text in tests, reading compiled code back as text.
#pragma once

#include <string>

class CQDScript;
class CQDScriptCollection;

// Compiles the bytes as one source named sourceName into scripts (exceptions pass through).
void CompileText(CQDScriptCollection& scripts, const std::string& source, const char* sourceName = "S");

// The code of a compiled script as text: "103 x, 96 1, 19, 32"; jumps as "2 @12", declarations as
// "1 name:kind", string literals unscrambled in quotes.
std::string Disassemble(const CQDScript& script);

// The compile error that the source raises, or code 0 when it compiles.
struct ScriptCompileError
{
    int nCode = 0;
    int nLine = 0;
    int nColumn = 0;
    std::string strMessage;
};
ScriptCompileError CompileError(const std::string& source, const char* sourceName = "S");

// Big-endian field of an image.
unsigned ReadImageField(const unsigned char* at);
