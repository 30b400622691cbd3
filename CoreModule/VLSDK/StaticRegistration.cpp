// CoreModule - core communication library
// Static registration: the port types, behaviours and ciphers registered before main runs.
#include "VLSDK/StaticRegistration.h"

#include "VLPort/UDPPortCreator.h"

namespace vlq
{

// The start-up registrations, one result each, in this order: the behaviours QDPC, KavroSLP,
// SNMPv1, KSNMPv1s and TFTP, the port types UDP and BSUSBMacConfig, the ciphers QDPCMode0 and
// OpenSSL. The results are kept, not examined.
// TODO: SupportQDPC, SupportKavroSLP, SupportSNMPv1, SupportSNMPv1s, SupportTFTP,
// SupportBSUSBMacConfig, SupportMode0 and SupportOpenSSL join this list, in that order around
// SupportUDP, as their behaviours, port type and ciphers are added to the library.
uint32_t g_nSupportUDPResult = SupportUDP();

void LinkStartupRegistrations()
{
}

} // namespace vlq
