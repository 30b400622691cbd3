// CoreModule - core communication library
// Static registration: the port types, behaviours and ciphers registered before main runs.
#include "VLSDK/StaticRegistration.h"

#include "VLPort/UDPPortCreator.h"
#include "VLProtocol/KavroSLPBehavior.h"
#include "VLProtocol/QDPCBehavior.h"
#include "VLProtocol/SNMPv1Behavior.h"

namespace vlq
{

uint32_t SupportQDPC()
{
    return RegisterBehavior<CQDPCBehavior>("QDPC");
}

uint32_t SupportKavroSLP()
{
    return RegisterBehavior<CKavroSLPBehavior>("KavroSLP");
}

uint32_t SupportSNMPv1()
{
    return RegisterBehavior<CSNMPv1Behavior>("SNMPv1");
}

// The start-up registrations, one result each, in this order: the behaviours QDPC, KavroSLP,
// SNMPv1, KSNMPv1s and TFTP, the port types UDP and BSUSBMacConfig, the ciphers QDPCMode0 and
// OpenSSL. The results are kept, not examined.
// TODO: SupportSNMPv1s and SupportTFTP (after SupportSNMPv1), SupportBSUSBMacConfig (after
// SupportUDP), SupportMode0 and SupportOpenSSL (last) join this list as the secure SNMPv1 and TFTP
// behaviours, the USB port type and the ciphers are added to the library.
uint32_t g_nSupportQDPCResult = SupportQDPC();
uint32_t g_nSupportKavroSLPResult = SupportKavroSLP();
uint32_t g_nSupportSNMPv1Result = SupportSNMPv1();
uint32_t g_nSupportUDPResult = SupportUDP();

void LinkStartupRegistrations()
{
}

} // namespace vlq
