// fuzz - fuzz targets
// fuzz_dummy_property: bytes as a dummy-property file, then Load and a merge of the default and one
// hardware-type set into a property tree. Nothing may crash; a rejected file leaves the loader cleared.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzFiles.h"
#include "QDCfgDummyPropertyXMLFileLoader.h"
#include "QDProperty.h"

namespace
{
const std::string& FilePath()
{
    static const std::string path = FuzzScratchFolder("qd_fuzz_dummy_property") + "/dummy.xml";
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::ofstream(FilePath(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    CQDCfgDummyPropertyXMLFileLoader loader;
    const bool loaded = loader.Load(FilePath().c_str());
    if (loaded != loader.IsLoaded())
        __builtin_trap();
    CQDProperty root(nullptr, nullptr);
    const bool merged = loader.MergeDummyProperty(&root, "LX-100");
    if (!loaded && (merged || loader.GetFilePath().GetLength() != 0))
        __builtin_trap();
    return 0;
}
