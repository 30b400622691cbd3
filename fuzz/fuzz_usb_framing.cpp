// fuzz - fuzz targets
// USB framing: any bytes as what the device sends through the USB plug-in, in pieces (each piece
// one plug-in read: a length byte, then that many bytes). The first byte picks the path: the
// receive path (CBSUSBMacPort::Read gathering a message by its filter header, CBSDatagramFilterPort
// cutting the payload, which the registry then decodes as the TFTP operator does), or the send path
// of CBSRewriteFilterPort (mode switch, acknowledgement from the first piece, the pause check on a
// message made of the other pieces).
#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "BehaviorFuzzing.h"
#include "VLPort/BSDatagramFilterPort.h"
#include "VLPort/BSRewriteFilterPort.h"
#include "VLPort/BSUSBMacPort.h"
#include "VLPort/USBPluginBinding.h"

namespace
{

using FnReset = void (*)(const uint8_t*, const uint32_t*, uint32_t, const uint8_t*, uint32_t);

FnReset BindPlugin()
{
    vlq::CUSBPluginBinding::SetPluginFolder(QD_FUZZ_PLUGIN_DIR);
    if (!vlq::CUSBPluginBinding::Bind())
        std::abort();
    void* pLibrary = dlopen(QD_FUZZ_PLUGIN_DIR "/USB_Comm_RQ.so", RTLD_NOW | RTLD_NOLOAD);
    FnReset pfnReset = pLibrary != nullptr ? reinterpret_cast<FnReset>(dlsym(pLibrary, "FuzzRQ_Reset")) : nullptr;
    if (pfnReset == nullptr)
        std::abort();
    qdfuzz::LoadRegistry(R"(<PacketFormat><TFTP/><QDPC>
      <Function deviceType="00" function="0000"><Command name="00-0000P" packetType="P"/></Function>
      <Function deviceType="00" function="0100"><Command name="00-0100I" packetType="I"/>
        <Field name="Mode" size="1"/></Function>
    </QDPC></PacketFormat>)");
    return pfnReset;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static const FnReset s_pfnReset = BindPlugin();
    if (nSize == 0)
        return 0;
    const uint8_t nChoice = pData[0];
    std::vector<std::string> vecPieces;
    for (size_t nPos = 1; nPos + 1 < nSize;)
    {
        const size_t nLength = std::max<size_t>(1, std::min<size_t>(pData[nPos], nSize - nPos - 1));
        vecPieces.emplace_back(reinterpret_cast<const char*>(pData) + nPos + 1, nLength);
        nPos += 1 + nLength;
    }
    std::string strAll;
    std::vector<uint32_t> vecSizes;
    const bool bSend = (nChoice & 1) != 0;
    std::string strAck;
    for (size_t i = 0; i < vecPieces.size(); ++i)
    {
        if (bSend && i == 0)
        {
            strAck = vecPieces[0];
            continue;
        }
        strAll += vecPieces[i];
        vecSizes.push_back(static_cast<uint32_t>(vecPieces[i].size()));
    }

    if (bSend)
    {
        s_pfnReset(nullptr, nullptr, 0, reinterpret_cast<const uint8_t*>(strAck.data()),
                   static_cast<uint32_t>(strAck.size()));
        vlq::CBSUSBMacPort port("fuzz:1", 1000);
        vlq::CBSRewriteFilterPort rewrite(port, (nChoice & 2) != 0 ? 1 : 0);
        uint32_t nWritten = 0;
        rewrite.Write(strAll, nWritten);
        return 0;
    }
    s_pfnReset(reinterpret_cast<const uint8_t*>(strAll.data()), vecSizes.data(), static_cast<uint32_t>(vecSizes.size()),
               nullptr, 0);
    // A time-out of 0 takes one piece per read; a longer one gathers pieces up to the header's total.
    vlq::CBSUSBMacPort port("fuzz:1", (nChoice & 2) != 0 ? 0 : 1000);
    if ((nChoice & 4) != 0)
    {
        std::string strMessage((nChoice >> 3) + 1, '\0');
        port.Read(strMessage);
        return 0;
    }
    vlq::CBSDatagramFilterPort filter(port, "69");
    static const vlq::VLPacketList s_listNone;
    for (int i = 0; i < 8; ++i)
    {
        std::string strPayload;
        if (filter.Read(strPayload) == 0)
            qdfuzz::DecodeThroughRegistry(reinterpret_cast<const uint8_t*>(strPayload.data()), strPayload.size(),
                                          s_listNone, 0, nullptr);
    }
    return 0;
}
