// fuzz - fuzz targets
// fuzz_qddu_container: bytes to CDUIDefineLoader::Load; whatever document was filed must be written
// again (SaveBinary never refuses a document the reader built) and read back equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "DUIDefineLoader.h"
#include "QDException.h"
#include "QDMemoryStream.h"
#include "QDScriptCollection.h"
#include "QDXmlDocument.h"

namespace
{
// A refused container is an ordinary outcome for fuzz input, so the exception is released and
// dropped here. The reload of written bytes does not use this helper, because there a refusal is a
// failure.
void LoadQuietly(CDUIDefineLoader& loader, const uint8_t* data, size_t size)
{
    try
    {
        loader.Load(data, size);
    }
    catch (EQDException* e)
    {
        e->Delete();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CQDScriptCollection scripts;
    CDUIDefineLoader first;
    first.SetCurrentCollection(&scripts);
    // This copy, compared after the load, shows whether Load wrote into the caller's buffer.
    const std::vector<uint8_t> original(data, data + size);
    LoadQuietly(first, data, size);
    if (std::vector<uint8_t>(data, data + size) != original)
        std::abort();
    // The test is for a filed document, not for a load without exception: a document filed before
    // a refusal still goes through the round trip.
    CQDXmlDocument* document = first.GetDocument("", false);
    if (document == nullptr)
        return 0;

    CQDMemoryStream out;
    try
    {
        first.SaveBinary(&out, "");
    }
    catch (EQDException* e)
    {
        e->Delete();
        std::abort();
    }
    std::vector<uint8_t> written(static_cast<size_t>(out.GetSize()));
    out.Open(QD_STREAM_MODE_READ);
    out.Read(written.data(), static_cast<int>(written.size()));
    out.Close();

    CDUIDefineLoader second;
    second.SetCurrentCollection(&scripts);
    try
    {
        second.Load(written.data(), written.size());
    }
    catch (EQDException* e)
    {
        e->Delete();
        std::abort();
    }
    CQDXmlDocument* again = second.GetDocument("", false);
    // The trees are compared, not the bytes, so the written container may be encoded differently
    // from the input.
    if (again == nullptr || !again->IsEqualNode(document))
        std::abort();
    return 0;
}
