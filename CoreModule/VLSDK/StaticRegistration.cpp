// CoreModule - core communication library
// Start-up registration: the port types, behaviours and ciphers of the library, registered once.
#include "VLSDK/StaticRegistration.h"

#include <mutex>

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

// The results of the registrations, in their order; kept, not examined.
uint32_t g_nSupportQDPCResult = 0;
uint32_t g_nSupportKavroSLPResult = 0;
uint32_t g_nSupportSNMPv1Result = 0;
uint32_t g_nSupportSNMPv1sResult = 0;
uint32_t g_nSupportTFTPResult = 0;
uint32_t g_nSupportUDPResult = 0;
uint32_t g_nSupportBSUSBMacConfigResult = 0;
uint32_t g_nSupportMode0Result = 0;
uint32_t g_nSupportOpenSSLResult = 0;

namespace
{
std::once_flag g_onceBuiltIns;
} // namespace

void RegisterBuiltInComponents()
{
    std::call_once(g_onceBuiltIns, [] {
        g_nSupportQDPCResult = SupportQDPC();
        g_nSupportKavroSLPResult = SupportKavroSLP();
        g_nSupportSNMPv1Result = SupportSNMPv1();
        g_nSupportSNMPv1sResult = SupportSNMPv1s();
        g_nSupportTFTPResult = SupportTFTP();
        g_nSupportUDPResult = SupportUDP();
        g_nSupportBSUSBMacConfigResult = SupportBSUSBMacConfig();
        g_nSupportMode0Result = SupportMode0();
        g_nSupportOpenSSLResult = SupportOpenSSL();
    });
}

namespace
{
// Programs that link this object have everything registered before main, as the factories' own
// look-ups would do on first use anyway.
const bool g_bBuiltInsAtStartup = (RegisterBuiltInComponents(), true);
} // namespace

} // namespace vlq
