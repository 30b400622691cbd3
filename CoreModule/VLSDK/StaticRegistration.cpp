// CoreModule - core communication library
// Static registration: the port types, behaviours and ciphers registered before main runs.
#include "VLSDK/StaticRegistration.h"

#include "VLEncrypt/EncryptFactory.h"
#include "VLPort/BSUSBMacConfigPortCreator.h"
#include "VLPort/UDPPortCreator.h"
#include "VLProtocol/KavroSLPBehavior.h"
#include "VLProtocol/QDPCBehavior.h"
#include "VLProtocol/SNMPv1Behavior.h"
#include "VLProtocol/SNMPv1sBehavior.h"
#include "VLProtocol/TFTPBehavior.h"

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

// The start-up registrations, in this order, one result each; the results are kept, not examined.
uint32_t g_nSupportQDPCResult = SupportQDPC();
uint32_t g_nSupportKavroSLPResult = SupportKavroSLP();
uint32_t g_nSupportSNMPv1Result = SupportSNMPv1();
uint32_t g_nSupportSNMPv1sResult = SupportSNMPv1s();
uint32_t g_nSupportTFTPResult = SupportTFTP();
uint32_t g_nSupportUDPResult = SupportUDP();
uint32_t g_nSupportBSUSBMacConfigResult = SupportBSUSBMacConfig();
uint32_t g_nSupportMode0Result = SupportMode0();
uint32_t g_nSupportOpenSSLResult = SupportOpenSSL();

void LinkStartupRegistrations()
{
}

} // namespace vlq
