// fuzz - fuzz targets
// fuzz_qdee_stream: bytes as a "QDEE" file opened for reading, then a sequence of seeks and reads.
// The input is a count n, n steps of three bytes (a kind and a 16-bit argument) and the file.
// A refused file or seek is EQDIOException with "QDEEFile" and 0, a read of nothing
// EQDInvalidParamException; every read of an open file returns the bytes that reading the whole
// file from the start gives at that place, into a buffer of exactly the length asked for.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzFiles.h"
#include "QDEasyEncryptionFileStream.h"
#include "QDException.h"

namespace
{
const std::string& FilePath()
{
    static const std::string path = FuzzScratchFolder("qd_fuzz_qdee_stream") + "/data.qdee";
    return path;
}

// Runs the call; true when it returned, false for the refusal of the given class that a QDEE
// stream raises. Anything else traps.
template <class TCall>
bool Refused(TCall call, const char* szClass)
{
    try
    {
        call();
        return false;
    }
    catch (EQDException* pEx)
    {
        TQDExceptionHolder holder(pEx);
        if (pEx->GetName().Compare(szClass) != 0)
            __builtin_trap();
        if (auto* pPath = dynamic_cast<EQDPathErrorException*>(pEx))
        {
            if (pPath->GetFilePath().Compare("QDEEFile") != 0 || pPath->GetSystemErrorCode() != 0)
                __builtin_trap();
        }
        return true;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t nSteps = std::min<size_t>(data[0], (size - 1) / 3);
    const uint8_t* pSteps = data + 1;
    const uint8_t* pFile = pSteps + 3 * nSteps;
    std::ofstream(FilePath(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(pFile), static_cast<std::streamsize>(data + size - pFile));

    CQDEasyEncryptionFileStream stream;
    stream.SetPath(FilePath().c_str());
    if (Refused([&] { stream.Open(QD_STREAM_MODE_READ); }, "EQDIOException"))
        return 0;
    const int nSize = stream.GetSize();
    std::vector<char> whole(static_cast<size_t>(nSize) + 1);
    if (stream.Read(whole.data(), static_cast<int>(whole.size())) != nSize || stream.Read(whole.data(), 1) != 0)
        __builtin_trap();
    whole.pop_back();

    int nPos = nSize;
    for (size_t i = 0; i < nSteps; ++i)
    {
        const uint8_t* pStep = pSteps + 3 * i;
        const int nArgument = pStep[1] | (pStep[2] << 8);
        if (pStep[0] % 2 == 0)
        {
            // Seek to -16 and beyond the end as well.
            const int nTarget = nArgument % (nSize + 40) - 16;
            const bool bRefused = Refused([&] { stream.Seek(nTarget); }, "EQDIOException");
            if (bRefused != (nTarget < 0 || nTarget > nSize))
                __builtin_trap();
            if (!bRefused)
                nPos = nTarget;
            continue;
        }
        const int nLength = nArgument % 4096;
        std::vector<char> buffer(static_cast<size_t>(nLength));
        int nRead = 0;
        const bool bRefused = Refused([&] { nRead = stream.Read(buffer.data(), nLength); }, "EQDInvalidParamException");
        if (bRefused != (nLength == 0))
            __builtin_trap();
        if (bRefused)
            continue;
        if (nRead != std::min(nLength, nSize - nPos) ||
            !std::equal(buffer.begin(), buffer.begin() + nRead, whole.begin() + nPos))
            __builtin_trap();
        nPos += nRead;
    }
    stream.Close();
    return 0;
}
