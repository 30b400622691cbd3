// fuzz - fuzz targets
// TFTP decoder: any bytes as a received packet (acknowledgements and errors from the device), then
// encoded again; the same bytes through the registry, alone and against a write request and a data
// block, as the TFTP operator decodes them.
#include "BehaviorFuzzing.h"
#include "VLProtocol/TFTPBehavior.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static const auto spBehavior = qdfuzz::MakeBehavior<vlq::CTFTPBehavior>("<TFTP></TFTP>");
    static const vlq::VLPacketList listRequests = [] {
        qdfuzz::LoadRegistry("<PacketFormat><TFTP/></PacketFormat>");
        return vlq::VLPacketList{qdfuzz::MakeRequest("TFTP.WRQ", {{"Filename", "fuzz.bin"}}),
                                 qdfuzz::MakeRequest("TFTP.DATA", {{"Data", "block"}})};
    }();
    qdfuzz::DecodeAndEncode(spBehavior, pData, nSize, 0);
    qdfuzz::DecodeThroughRegistry(pData, nSize, listRequests, 0, nullptr);
    return 0;
}
