// QDScript fuzz target
// fuzz_script_image: arbitrary bytes as a "QDSCRIPT" image: every load either fails cleanly or
// gives sections that can be walked without reading outside the image.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "QDException.h"
#include "QDScript.h"
#include "QDScriptImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so that any read past the image is caught.
    std::unique_ptr<unsigned char[]> image(new unsigned char[size == 0 ? 1 : size]);
    if (size != 0)
        std::memcpy(image.get(), data, size);
    CQDScript script;
    try
    {
        script.Load(image.get(), static_cast<unsigned>(size), true);
    }
    catch (EQDException* ex)
    {
        ex->Delete();
        return 0;
    }
    volatile unsigned sink = static_cast<unsigned>(script.GetName().GetLength() + script.GetSourceName().GetLength());
    const unsigned char* code = script.GetCode();
    const int codeSize = script.GetCodeSize();
    for (int at = 0; at < codeSize; at += 1 + QDScriptOperandSize(code[at]))
    {
        sink = sink + static_cast<unsigned>(script.GetLine(code + at));
        if (QDScriptOperandIsPoolOffset(code[at]))
        {
            const unsigned char* cursor = code + at + 1;
            sink = sink + static_cast<unsigned>(script.ReadString(cursor).GetLength());
        }
    }
    const unsigned char* entry = script.GetParamTable();
    for (int i = 0; i < script.GetParamCount(); ++i, entry += QD_SCRIPT_PARAM_ENTRY_SIZE)
    {
        const unsigned char* cursor = entry + 1;
        sink = sink + static_cast<unsigned>(script.ReadString(cursor).GetLength());
    }
    CQDScript copy;
    try
    {
        script.SetAttached(false);
        copy.Copy(script);
        script.SetAttached(true);
    }
    catch (EQDException* ex)
    {
        ex->Delete();
        script.SetAttached(true);
    }
    (void)sink;
    return 0;
}
