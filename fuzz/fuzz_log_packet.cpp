// fuzz - fuzz targets
// Log records: any bytes as the stream the log receiver reads from its pipe (4-byte frame lengths
// in host order, then the records), each frame read with CQDProcessCommunicator::Read and checked
// and read as a record; the whole input is also taken as one record directly.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "QDLogPacket.h"
#include "QDProcessCommunicator.h"
#include "QDString.h"

namespace
{

void ReadRecord(const CQDLogPacket& packet)
{
    (void)packet.GetType();
    (void)packet.GetTimeStamp();
    (void)packet.IsRaw();
    (void)packet.GetText1().GetLength();
    (void)packet.GetText2().GetLength();
    CQDString a, b, c, d;
    packet.ReadFourTexts(&a, &b, &c, &d);
    uint8_t nTag1 = 0, nTag2 = 0;
    packet.ReadTaggedTexts(&nTag1, &nTag2, &a, &b);
    packet.ReadTaggedText(&nTag1, &nTag2, &a);
    const unsigned char* pBytes = nullptr;
    int nLength = 0;
    if (packet.ReadTaggedData(&nTag1, &nTag2, &pBytes, &nLength) && nLength > 0)
    {
        volatile unsigned char nLast = pBytes[nLength - 1];
        (void)nLast;
    }
    packet.ReadTagBytes(&nTag1, &nTag2);
    uint16_t nWord = 0;
    packet.ReadWord(&nWord);
    packet.ReadText(&a);
    packet.ReadBareText(&a);
}

// Checks one received record as the receiver does, then through the other ways a record is taken.
void TakeRecord(int nLength, const unsigned char* pBytes)
{
    CQDLogPacket packet;
    if (!packet.CopyFrom(nLength, pBytes))
        return;
    ReadRecord(packet);
    CQDLogPacket copy(packet);
    ReadRecord(copy);
    copy.SetFlag(0, true);
    copy.SetFlag(31, true);
    unsigned char* pOwned = new unsigned char[nLength];
    std::memcpy(pOwned, pBytes, static_cast<size_t>(nLength));
    CQDLogPacket attached;
    if (attached.Attach(nLength, pOwned))
        ReadRecord(attached);
    else
        delete[] pOwned;
}

// The end of the frames that are complete in the stream: Read waits for the rest of a frame that
// is cut short, so only whole ones are sent. A length out of bounds ends the frames (Read drops
// what follows it). nFrames counts the reads the stream answers.
size_t CompleteFrames(const uint8_t* pData, size_t nSize, int& nFrames)
{
    size_t nPos = 0;
    nFrames = 0;
    while (nPos + sizeof(int32_t) <= nSize)
    {
        int32_t nLength = 0;
        std::memcpy(&nLength, pData + nPos, sizeof nLength);
        if (nLength < CQDProcessCommunicator::MIN_FRAME || nLength > CQDProcessCommunicator::MAX_FRAME)
        {
            ++nFrames;
            return nSize;
        }
        if (nSize - nPos - sizeof nLength < static_cast<size_t>(nLength))
            break;
        nPos += sizeof nLength + static_cast<size_t>(nLength);
        ++nFrames;
    }
    return nPos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static CQDProcessCommunicator s_reader;
    static int s_nWriter = [] {
        const std::string strName = "fuzz_log_" + std::to_string(getpid());
        if (!s_reader.Open(strName.c_str(), true))
            std::abort();
        const int nWriter = ::open(s_reader.GetPath().GetBuffer(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (nWriter < 0)
            std::abort();
        std::atexit([] { s_reader.Close(); });
        return nWriter;
    }();
    static const int s_nDrain = ::open(s_reader.GetPath().GetBuffer(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (nSize <= 0x7FFFFFFF)
        TakeRecord(static_cast<int>(nSize), pData);

    // The pipe holds 64 KiB; a longer stream is cut at its last complete frame below that.
    int nFrames = 0;
    const size_t nEnd = CompleteFrames(pData, nSize < 60000 ? nSize : 60000, nFrames);
    if (nEnd == 0 || ::write(s_nWriter, pData, nEnd) != static_cast<ssize_t>(nEnd))
        return 0;
    for (int i = 0; i < nFrames; ++i)
    {
        if (s_reader.Read() != CQDProcessCommunicator::RESULT_DONE)
            break;
        TakeRecord(s_reader.GetDataSize(), s_reader.GetData());
    }
    // Nothing of this input is left for the next one.
    unsigned char aScrap[4096];
    while (::read(s_nDrain, aScrap, sizeof aScrap) > 0)
    {
    }
    return 0;
}
