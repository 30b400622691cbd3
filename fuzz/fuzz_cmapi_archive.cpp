// QDCMApi fuzz target
// fuzz_cmapi_archive: arbitrary bytes as a definition archive. Every load either succeeds or fails
// with a family exception; whatever it loaded saves, and the saved archive loads back equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "QDDefineLoader.h"
#include "QDDefineSnapshot.h"
#include "QDException.h"
#include "QDMemoryStream.h"

namespace
{

// Loads data into loader; a family exception is a refusal, the records read before it stay.
void Load(CQDDefineLoader& loader, const unsigned char* data, size_t size)
{
    try
    {
        loader.LoadBinary(data, static_cast<int>(size));
    }
    catch (EQDException* ex)
    {
        ex->Delete();
    }
}

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "round trip failed: %s\n", what.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    CQDDefineLoader first;
    Load(first, data, size);
    CQDMemoryStream saved;
    try
    {
        first.SaveBinary(&saved);
    }
    catch (EQDException* ex)
    {
        Fail(std::string("saving what loaded raised ") + ex->GetName().GetBuffer());
    }
    CQDDefineSnapshot expected;
    expected.Take(first);
    first.Clear();

    std::string bytes(static_cast<size_t>(saved.GetSize()), '\0');
    saved.Open(QD_STREAM_MODE_READ);
    saved.Read(&bytes[0], static_cast<int>(bytes.size()));
    saved.Close();
    CQDDefineLoader second;
    try
    {
        second.LoadBinary(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    }
    catch (EQDException* ex)
    {
        Fail(std::string("reloading raised ") + ex->GetName().GetBuffer());
    }
    CQDDefineSnapshot actual;
    actual.Take(second);
    const std::string difference = expected.Compare(actual);
    if (!difference.empty())
        Fail(difference);
    return 0;
}
