// CoreModule tests
// A fake USB plug-in: the five plug-in functions over a simulated device that the tests steer.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "RQInterface.h"

namespace
{

// RQWrite compares a whole message with this text, so a mode switch is recognised only when it is
// written alone in a single call.
const std::string kModeSwitch("\x1C\x7C\x4D\xF0MODEIN", 10);
// Messages shorter than this carry no complete header, and the fake does not answer them.
constexpr size_t kHeaderSize = 20;
constexpr uint16_t kTftpPort = 69;
// Upper bound for the wait of a read that finds nothing: a time-out of 1000 ms still returns after
// about 5 ms, which keeps the tests quick.
constexpr int kIdleReadMs = 5;

// One transfer on the shared device, kept in the order it happened. Traffic on the handles of
// named devices is not recorded.
struct SEvent
{
    bool m_bWrite;
    std::string m_strBytes;
    std::chrono::steady_clock::time_point m_time;
};

// The shared device. A write puts its answer into m_dequePending, and reads take it out from there
// piece by piece. FakeRQ_Reset assigns a new SDevice, so the defaults given here are also the
// state after a reset, except for the handle counter and the open handles.
struct SDevice
{
    std::vector<std::string> m_vecNames;
    // Starts at 1 because RQOpen returns 0 for failure.
    uint32_t m_nNextHandle = 1;
    // Holds the handles of named devices as well as those of the shared one.
    std::vector<uint32_t> m_vecOpen;
    // Pieces the next reads deliver, one piece per read.
    std::deque<std::string> m_dequePending;
    // Replies to the messages written after a mode switch, each a list of pieces.
    std::deque<std::vector<std::string>> m_dequeReplies;
    // The length is given because the last byte is zero and would otherwise end the string after
    // two bytes. Named devices acknowledge with it too.
    std::string m_strAck = std::string("\x31\x81\x00", 3);
    // Number of mode switches still to be answered wrongly; RQWrite counts it down to zero.
    int m_nWrongAcks = 0;
    // Fails writes on named handles as well, whereas m_bFailReads affects the shared device only.
    bool m_bFailWrites = false;
    bool m_bFailReads = false;
    bool m_bShortCommand = false;
    std::vector<SEvent> m_vecEvents;
    // The TFTP device: answers write requests and data blocks with acknowledgements.
    bool m_bTftp = false;
    // Zero accepts write requests; another value is sent back as the TFTP error code.
    uint16_t m_nTftpErrorOnWrq = 0;
    std::string m_strTftpFile;
    std::vector<size_t> m_vecTftpBlockSizes;
};

// Behaviours of a named simulated device.
enum ENamedMode : int
{
    kNamedAnswers = 0,   // answers every request with its reply
    kNamedSilent = 1,    // acknowledges the mode switch, never answers
    kNamedCutShort = 2,  // answers with a message shorter than its header announces
    kNamedRefuses = 3    // cannot be opened
};

// A named simulated device with behaviour of its own (the module tests' several devices). Its
// handles have their own input, so two of them can be used at once without touching the shared
// device.
struct SNamedDevice
{
    // Payload only; the header is added when a request is answered, because it repeats the port of
    // that request.
    std::string m_strReply;
    int m_nMode = kNamedAnswers;
    // Counts messages long enough to hold a header. Mode switches are not counted.
    uint32_t m_nRequests = 0;
    uint16_t m_nLastPort = 0;
    // The time-out of every read of its handles, in order.
    std::vector<uint32_t> m_vecReadTimeouts;
};

// Guards the globals below. The exported functions take it; AnswerTftp and IsOpen expect it to be
// held already and must not lock it, as the mutex is not recursive.
std::mutex g_mutex;
SDevice g_device;
std::map<std::string, SNamedDevice> g_named;
// Leads from a handle to its device name. A handle missing here belongs to the shared device,
// which is how RQRead and RQWrite choose their branch.
std::map<uint32_t, std::string> g_namedHandles;
// Input per handle, not per device, so two handles on the same named device do not take each
// other's replies.
std::map<uint32_t, std::deque<std::string>> g_namedPending;

// Builds a message header with its numbers in big-endian order. For port 69 and a payload of 4,
// bytes 2-3 are 00 45, bytes 6-7 are 00 04 and bytes 18-19 are 00 18, the total of 24. The total
// has 16 bits, so it holds payloads up to 65515 bytes.
std::string Header(uint16_t nPort, size_t nPayload)
{
    std::string str(kHeaderSize, '\0');
    str[1] = 1;
    str[2] = static_cast<char>(nPort >> 8);
    str[3] = static_cast<char>(nPort & 0xFF);
    str[6] = static_cast<char>(nPayload >> 8);
    str[7] = static_cast<char>(nPayload & 0xFF);
    str.replace(12, 5, "KAVRO");
    const size_t nTotal = kHeaderSize + nPayload;
    str[18] = static_cast<char>(nTotal >> 8);
    str[19] = static_cast<char>(nTotal & 0xFF);
    return str;
}

uint16_t Number(const std::string& str, size_t nOffset)
{
    // The casts to unsigned char prevent sign extension: 01 F0 must give 496, but a signed F0
    // would be negative and overwrite the high byte. The caller makes sure that both bytes exist.
    return static_cast<uint16_t>((static_cast<unsigned char>(str[nOffset]) << 8) | static_cast<unsigned char>(str[nOffset + 1]));
}

// Plays the receiving side of a TFTP write: opcode 2 is a write request and opcode 3 a data block.
// Other opcodes get no answer. Runs with g_mutex held.
void AnswerTftp(const std::string& strMessage)
{
    // Four bytes after the header cover the opcode and the block number, which the substr calls
    // below rely on.
    if (strMessage.size() < kHeaderSize + 4)
        return;
    const std::string strTftp = strMessage.substr(kHeaderSize);
    const uint16_t nOpcode = Number(strTftp, 0);
    std::string strReply;
    if (nOpcode == 2 && g_device.m_nTftpErrorOnWrq != 0)
    {
        // A TFTP error packet: opcode 5, the code in two bytes, a text and its closing zero. The
        // explicit length keeps the leading zero byte of the literal.
        strReply = std::string("\x00\x05", 2) + static_cast<char>(g_device.m_nTftpErrorOnWrq >> 8) +
                   static_cast<char>(g_device.m_nTftpErrorOnWrq & 0xFF) + "refused" + std::string(1, '\0');
    }
    else if (nOpcode == 2)
    {
        // A new write request starts a new file, so what an earlier transfer left is dropped. The
        // request is acknowledged as block 0.
        g_device.m_strTftpFile.clear();
        g_device.m_vecTftpBlockSizes.clear();
        strReply = std::string("\x00\x04\x00\x00", 4);
    }
    else if (nOpcode == 3)
    {
        // Data is appended in order of arrival; the block number is not checked, only echoed in
        // the acknowledgement. A final block without data still adds a size of 0.
        g_device.m_strTftpFile += strTftp.substr(4);
        g_device.m_vecTftpBlockSizes.push_back(strTftp.size() - 4);
        strReply = std::string("\x00\x04", 2) + strTftp.substr(2, 2);
    }
    else
        return;
    g_device.m_dequePending.push_back(Header(kTftpPort, strReply.size()) + strReply);
}

// Call with g_mutex held.
bool IsOpen(uint32_t nHandle)
{
    return std::find(g_device.m_vecOpen.begin(), g_device.m_vecOpen.end(), nHandle) != g_device.m_vecOpen.end();
}

} // namespace

extern "C" {

char** RQCreatePrinterList_impl()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_device.m_vecNames.empty())
        return nullptr;
    // One entry more than there are names: calloc zeroes it, and it becomes the null pointer that
    // ends the list. The array and the strings come from the C allocator, and the receiver owns
    // them.
    char** ppList = static_cast<char**>(calloc(g_device.m_vecNames.size() + 1, sizeof(char*)));
    for (size_t i = 0; i < g_device.m_vecNames.size(); ++i)
        ppList[i] = strdup(g_device.m_vecNames[i].c_str());
    return ppList;
}

#ifndef FAKE_RQ_WITHOUT_LIST
// Building with FAKE_RQ_WITHOUT_LIST leaves this export out, which gives a plug-in that lacks the
// list function.
__attribute__((visibility("default"))) char** RQCreatePrinterList(void)
{
    return RQCreatePrinterList_impl();
}
#endif

__attribute__((visibility("default"))) uint32_t RQOpen(const char* szName)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (szName == nullptr)
        return 0;
    // Named devices are looked up first, so one that is not in the device list can still be
    // opened.
    const auto named = g_named.find(szName);
    if (named != g_named.end())
    {
        if (named->second.m_nMode == kNamedRefuses)
            return 0;
        const uint32_t nHandle = g_device.m_nNextHandle++;
        g_device.m_vecOpen.push_back(nHandle);
        // Ties the handle to the name; without this entry, reads and writes would go to the shared
        // device.
        g_namedHandles[nHandle] = szName;
        return nHandle;
    }
    if (std::find(g_device.m_vecNames.begin(), g_device.m_vecNames.end(), szName) == g_device.m_vecNames.end())
        return 0;
    // Opening the same name again is allowed and gives another handle.
    const uint32_t nHandle = g_device.m_nNextHandle++;
    g_device.m_vecOpen.push_back(nHandle);
    return nHandle;
}

// Returns true with *pnRead at 0 when nothing is waiting, so a time-out is not an error. False
// means a closed handle, bad arguments or, on the shared device, failing reads.
__attribute__((visibility("default"))) bool RQRead(uint32_t nHandle, uint8_t* pBuffer, uint32_t nCapacity,
                                                   uint32_t* pnRead, uint32_t nTimeoutMs)
{
    if (pnRead != nullptr)
        *pnRead = 0;
    {
        // The lock lives in this inner block so that it is released before the sleep at the end;
        // otherwise an idle read would hold up writes from other threads.
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!IsOpen(nHandle) || pBuffer == nullptr || nCapacity == 0 || pnRead == nullptr)
            return false;
        const auto named = g_namedHandles.find(nHandle);
        if (named != g_namedHandles.end())
        {
            // Recorded before looking for input, so reads that deliver data count as well as those
            // that come back empty.
            g_named[named->second].m_vecReadTimeouts.push_back(nTimeoutMs);
            std::deque<std::string>& pending = g_namedPending[nHandle];
            if (!pending.empty())
            {
                // A read takes from one piece only and leaves the rest for the next: a piece of 30
                // bytes read with a capacity of 20 gives 20, then 10. Two pieces are not joined
                // even if both would fit.
                const size_t nCount = std::min<size_t>(nCapacity, pending.front().size());
                std::memcpy(pBuffer, pending.front().data(), nCount);
                pending.front().erase(0, nCount);
                if (pending.front().empty())
                    pending.pop_front();
                *pnRead = static_cast<uint32_t>(nCount);
                return true;
            }
        }
        else if (g_device.m_bFailReads)
            return false;
        else if (!g_device.m_dequePending.empty())
        {
            std::string& strPiece = g_device.m_dequePending.front();
            const size_t nCount = std::min<size_t>(nCapacity, strPiece.size());
            std::memcpy(pBuffer, strPiece.data(), nCount);
            // Recorded before the bytes are erased from the piece, and only for reads that find a
            // piece; idle reads leave no event.
            g_device.m_vecEvents.push_back({false, strPiece.substr(0, nCount), std::chrono::steady_clock::now()});
            strPiece.erase(0, nCount);
            if (strPiece.empty())
                g_device.m_dequePending.pop_front();
            *pnRead = static_cast<uint32_t>(nCount);
            return true;
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<uint32_t>(nTimeoutMs, kIdleReadMs)));
    return true;
}

// Takes a message and queues its answer in the same call, so the answer is ready before the write
// returns. Failed writes change nothing and are not recorded.
__attribute__((visibility("default"))) bool RQWrite(uint32_t nHandle, const uint8_t* pBytes, uint32_t nLength,
                                                    uint32_t* pnWritten, uint32_t /*nTimeoutMs*/)
{
    if (pnWritten != nullptr)
        *pnWritten = 0;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!IsOpen(nHandle) || pBytes == nullptr || pnWritten == nullptr || g_device.m_bFailWrites)
        return false;
    const std::string strMessage(reinterpret_cast<const char*>(pBytes), nLength);
    const auto named = g_namedHandles.find(nHandle);
    if (named != g_namedHandles.end())
    {
        *pnWritten = nLength;
        SNamedDevice& device = g_named[named->second];
        std::deque<std::string>& pending = g_namedPending[nHandle];
        // Mode switches are acknowledged in the same way in the various modes, including
        // kNamedSilent, which keeps quiet only about requests.
        if (strMessage == kModeSwitch)
            pending.push_back(g_device.m_strAck);
        else if (strMessage.size() >= kHeaderSize)
        {
            ++device.m_nRequests;
            // Bytes 2-3 hold the port, where Header() puts it as well.
            device.m_nLastPort = Number(strMessage, 2);
            std::string strReply = Header(device.m_nLastPort, device.m_strReply.size()) + device.m_strReply;
            // Only the header remains, still announcing the full length: for a payload of 8 it
            // says 28 bytes while 20 arrive.
            if (device.m_nMode == kNamedCutShort)
                strReply.resize(kHeaderSize);
            if (device.m_nMode != kNamedSilent)
                pending.push_back(strReply);
        }
        return true;
    }
    // Recorded before the message is examined, so mode switches appear among the events too.
    g_device.m_vecEvents.push_back({true, strMessage, std::chrono::steady_clock::now()});
    *pnWritten = nLength;
    if (strMessage == kModeSwitch)
    {
        // Reports one byte less than was given, 9 of 10, and queues no acknowledgement, but the
        // call itself succeeds.
        if (g_device.m_bShortCommand)
            *pnWritten = nLength - 1;
        else if (g_device.m_nWrongAcks > 0)
        {
            // With a count of 2, two mode switches get the wrong last byte and the third gets
            // m_strAck.
            --g_device.m_nWrongAcks;
            g_device.m_dequePending.push_back(std::string("\x31\x81\x01", 3));
        }
        else
            g_device.m_dequePending.push_back(g_device.m_strAck);
        return true;
    }
    // The TFTP device takes precedence; replies queued by the tests stay in their queue while it
    // is on.
    if (g_device.m_bTftp)
        AnswerTftp(strMessage);
    else if (!g_device.m_dequeReplies.empty())
    {
        // One write uses up one whole reply. Its pieces go behind input that is still unread, so
        // an acknowledgement not yet fetched comes first.
        for (const std::string& strPiece : g_device.m_dequeReplies.front())
            g_device.m_dequePending.push_back(strPiece);
        g_device.m_dequeReplies.pop_front();
    }
    return true;
}

__attribute__((visibility("default"))) bool RQClose(uint32_t nHandle)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const auto it = std::find(g_device.m_vecOpen.begin(), g_device.m_vecOpen.end(), nHandle);
    if (it == g_device.m_vecOpen.end())
        return false;
    // Closing a handle twice returns false the second time. Unread input goes with a named handle,
    // while that of the shared device stays for the next reader.
    g_device.m_vecOpen.erase(it);
    g_namedHandles.erase(nHandle);
    g_namedPending.erase(nHandle);
    return true;
}

// Steering of the simulated device by the tests.

__attribute__((visibility("default"))) void FakeRQ_Reset(const char* szDevices)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Handles survive a reset: the counter continues so that an old number is not given out again,
    // and handles left open still show in FakeRQ_OpenHandles.
    const uint32_t nNextHandle = g_device.m_nNextHandle;
    const std::vector<uint32_t> vecOpen = g_device.m_vecOpen;
    g_device = SDevice();
    g_named.clear();
    g_device.m_nNextHandle = nNextHandle;
    g_device.m_vecOpen = vecOpen;
    // Names separated by '\n'.
    std::string strAll = szDevices != nullptr ? szDevices : "";
    size_t nPos = 0;
    // For "A\nB" the passes take 0-1 and 2-3, then nPos is 4, past the size of 3, and the loop
    // ends. Empty names, as in "A\n\nB", are skipped.
    while (!strAll.empty() && nPos <= strAll.size())
    {
        // find gives npos after the last separator; the minimum turns that into the end of the
        // text.
        const size_t nEnd = std::min(strAll.find('\n', nPos), strAll.size());
        if (nEnd > nPos)
            g_device.m_vecNames.push_back(strAll.substr(nPos, nEnd - nPos));
        nPos = nEnd + 1;
    }
}

// The reply to the next message written after a mode switch: pieces separated by nPieceSizes.
__attribute__((visibility("default"))) void FakeRQ_QueueReply(const uint8_t* pBytes, const uint32_t* pnPieceSizes,
                                                              uint32_t nPieces)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<std::string> vecPieces;
    size_t nOffset = 0;
    // Sizes of 20 and 5 give bytes 0-19 and 20-24. The sizes must add up to no more than the
    // caller's buffer, whose length is not passed. With no pieces, an empty reply is queued, and
    // the write that takes it gets no answer.
    for (uint32_t i = 0; i < nPieces; ++i)
    {
        vecPieces.emplace_back(reinterpret_cast<const char*>(pBytes) + nOffset, pnPieceSizes[i]);
        nOffset += pnPieceSizes[i];
    }
    g_device.m_dequeReplies.push_back(vecPieces);
}

// Bytes waiting to be read before anything else happens (stale input for the drain).
__attribute__((visibility("default"))) void FakeRQ_QueuePending(const uint8_t* pBytes, uint32_t nLength)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Goes straight into the read queue as a single piece, without waiting for a write.
    g_device.m_dequePending.emplace_back(reinterpret_cast<const char*>(pBytes), nLength);
}

// Sets the four values together, so a call also switches off the behaviours it does not ask for.
__attribute__((visibility("default"))) void FakeRQ_SetBehaviour(int nWrongAcks, bool bFailWrites, bool bFailReads,
                                                                bool bShortCommand)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_device.m_nWrongAcks = nWrongAcks;
    g_device.m_bFailWrites = bFailWrites;
    g_device.m_bFailReads = bFailReads;
    g_device.m_bShortCommand = bShortCommand;
}

__attribute__((visibility("default"))) void FakeRQ_SetTftpDevice(bool bOn, uint16_t nErrorOnWrq)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Only the switch and the error code change; a file already received can still be fetched.
    g_device.m_bTftp = bOn;
    g_device.m_nTftpErrorOnWrq = nErrorOnWrq;
}

// Copies event i (write or read, its bytes, its time in microseconds): false past the last event.
__attribute__((visibility("default"))) bool FakeRQ_GetEvent(uint32_t nIndex, bool* pbWrite, uint8_t* pBuffer,
                                                            uint32_t nCapacity, uint32_t* pnLength, int64_t* pnMicros)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (nIndex >= g_device.m_vecEvents.size())
        return false;
    // The reference stays valid only under the lock, since another transfer could make the vector
    // move its elements.
    const SEvent& event = g_device.m_vecEvents[nIndex];
    *pbWrite = event.m_bWrite;
    *pnLength = static_cast<uint32_t>(std::min<size_t>(nCapacity, event.m_strBytes.size()));
    // Bytes beyond nCapacity are cut off, and *pnLength gives the number copied, not the full
    // size. The time comes from the steady clock, so only differences between events mean
    // something.
    std::memcpy(pBuffer, event.m_strBytes.data(), *pnLength);
    *pnMicros = std::chrono::duration_cast<std::chrono::microseconds>(event.m_time.time_since_epoch()).count();
    return true;
}

// The file the TFTP device received and the sizes of its blocks.
__attribute__((visibility("default"))) uint32_t FakeRQ_GetTftpFile(uint8_t* pBuffer, uint32_t nCapacity,
                                                                   uint32_t* pnBlockSizes, uint32_t nMaxBlocks,
                                                                   uint32_t* pnBlocks)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Returns the number of bytes copied, so a result equal to nCapacity can mean that the file is
    // longer. The list of block sizes is limited by nMaxBlocks in the same way.
    const uint32_t nCount = static_cast<uint32_t>(std::min<size_t>(nCapacity, g_device.m_strTftpFile.size()));
    std::memcpy(pBuffer, g_device.m_strTftpFile.data(), nCount);
    *pnBlocks = static_cast<uint32_t>(std::min<size_t>(nMaxBlocks, g_device.m_vecTftpBlockSizes.size()));
    for (uint32_t i = 0; i < *pnBlocks; ++i)
        pnBlockSizes[i] = static_cast<uint32_t>(g_device.m_vecTftpBlockSizes[i]);
    return nCount;
}

// A named device (after FakeRQ_Reset, which forgets them): the reply payload it answers every
// request with (framed for the request's port) and its mode (ENamedMode); listed: among the names
// the device list gives.
__attribute__((visibility("default"))) void FakeRQ_SetNamedDevice(const char* szName, const uint8_t* pReply,
                                                                  uint32_t nLength, int nMode, bool bListed)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Creates the device or changes an existing one; in that case its request count and recorded
    // time-outs are kept.
    SNamedDevice& device = g_named[szName];
    device.m_strReply.assign(reinterpret_cast<const char*>(pReply), nLength);
    device.m_nMode = nMode;
    // A name already in the list is not added twice. Passing bListed as false does not take a
    // listed name out.
    if (bListed && std::find(g_device.m_vecNames.begin(), g_device.m_vecNames.end(), szName) == g_device.m_vecNames.end())
        g_device.m_vecNames.push_back(szName);
}

// What a named device saw: requests, the port of the last, and the time-outs of its reads (up to
// nMax of them; their count is the answer). 0 and nothing written for an unknown name.
__attribute__((visibility("default"))) uint32_t FakeRQ_GetNamedDevice(const char* szName, uint32_t* pnRequests,
                                                                      uint16_t* pnLastPort, uint32_t* pnTimeouts,
                                                                      uint32_t nMax)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Uses find because the index operator would create a device for an unknown name, which RQOpen
    // would then accept.
    const auto it = g_named.find(szName);
    if (it == g_named.end())
        return 0;
    *pnRequests = it->second.m_nRequests;
    *pnLastPort = it->second.m_nLastPort;
    const std::vector<uint32_t>& timeouts = it->second.m_vecReadTimeouts;
    for (uint32_t i = 0; i < nMax && i < timeouts.size(); ++i)
        pnTimeouts[i] = timeouts[i];
    // The full count, even if fewer fitted: with 5 reads and nMax of 3, three values are written
    // and 5 is returned.
    return static_cast<uint32_t>(timeouts.size());
}

// Counts handles of named and shared devices together, so a test can check that its code closed
// what it opened.
__attribute__((visibility("default"))) uint32_t FakeRQ_OpenHandles()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return static_cast<uint32_t>(g_device.m_vecOpen.size());
}

} // extern "C"
