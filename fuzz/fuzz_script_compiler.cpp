// QDScript fuzz target
// fuzz_script_compiler: arbitrary text as script source: it compiles or raises a compile error,
// and every image it writes loads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "QDException.h"
#include "QDScript.h"
#include "QDScriptCollection.h"
#include "QDScriptCompileException.h"
#include "QDScriptCompiler.h"
#include "QDStringStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CQDStringStream stream;
    stream.GetString() = CQDString(data, static_cast<int>(size), QD_CHARSET_UTF8);
    CQDScriptCollection scripts;
    CQDScriptCompiler compiler;
    try
    {
        compiler.Compile("Fuzz", &stream, &scripts);
    }
    catch (EQDScriptCompileException* ex)
    {
        ex->Delete();
    }
    // Whatever was compiled (also before an error) must be a valid image.
    for (CQDScriptIterator it = scripts.Begin(); !it.IsEnd(); it.Next())
    {
        CQDScript reloaded;
        try
        {
            reloaded.Copy(*it.Get());
        }
        catch (EQDException* ex)
        {
            ex->Delete();
            std::abort();
        }
        if (reloaded.GetCode() == nullptr || reloaded.GetName().GetLength() == 0)
            std::abort();
    }
    return 0;
}
