// CoreModule tests
// A program that links only the core library and calls no SDK function: the factories still hold
// the library's own ciphers, behaviours and port types.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "VLEncrypt/EncryptFactory.h"
#include "VLPort/VLPortCreator.h"
#include "VLProtocol/Packet.h"
#include "VLProtocol/PacketFormatRegistry.h"
#include "VLProtocol/ProtocolBehaviorFactory.h"
#include "VLSDK/StaticRegistration.h"
#include "VLSDK/VLResultCode.h"

using namespace vlq;

namespace
{

// Create hands back a raw pointer that the test owns and deletes. pCipher is reset to null in each
// pass, so a Create that reports VL_OK without setting it still fails.
TEST(BuiltInRegistrationTest, CipherFactoryMakesBothCiphers)
{
    for (const char* szName : {"QDPCMode0", "OpenSSL"})
    {
        IEncrypt* pCipher = nullptr;
        EXPECT_EQ(CEncryptFactory::GetInstance().Create(szName, pCipher), VL_OK) << szName;
        EXPECT_NE(pCipher, nullptr) << szName;
        delete pCipher;
    }
}

TEST(BuiltInRegistrationTest, BehaviourFactoryMakesEveryProtocol)
{
    for (const char* szName : {"QDPC", "KavroSLP", "SNMPv1", "KSNMPv1s", "TFTP"})
    {
        // Asked before Create, so a name that was not registered can be told from a creator that
        // fails.
        EXPECT_TRUE(CProtocolBehaviorFactory::GetInstance().IsRegistered(szName)) << szName;
        IProtocolBehavior* pBehavior = nullptr;
        EXPECT_EQ(CProtocolBehaviorFactory::GetInstance().Create(szName, pBehavior), VL_OK) << szName;
        EXPECT_NE(pBehavior, nullptr) << szName;
        delete pBehavior;
    }
}

TEST(BuiltInRegistrationTest, PortRegistryKnowsBothPortTypes)
{
    int nValue = 0;
    EXPECT_EQ(CVLPortCreator::GetInstance().GetParameter("UDP:TTL", nValue), VL_OK);
    // The second lookup reuses nValue. As 1 and 15000 differ, a lookup that reports VL_OK but
    // leaves the old value shows up.
    EXPECT_EQ(nValue, 1);
    EXPECT_EQ(CVLPortCreator::GetInstance().GetParameter("BSUSBMacConfig:TIMEOUT", nValue), VL_OK);
    EXPECT_EQ(nValue, 15000);
}

// Registering twice by hand must neither fail nor displace an entry: the QDPC element still loads
// afterwards, and its command Probe can be created under the protocol's name, a dot and the
// command's name.
TEST(BuiltInRegistrationTest, DefinitionsLoadThroughTheRegistryAndARepeatedEntryChangesNothing)
{
    RegisterBuiltInComponents();
    RegisterBuiltInComponents();
    ASSERT_EQ(CPacketFormatRegistry::GetInstance().Load(
                  "<PacketFormat><QDPC><Function deviceType=\"01\" function=\"0200\">"
                  "<Command name=\"Probe\" packetType=\"Q\"/><Field name=\"Code\" size=\"2\"/>"
                  "</Function></QDPC></PacketFormat>"),
              VL_OK);
    CPacket* pPacket = nullptr;
    ASSERT_EQ(CPacketFormatRegistry::GetInstance().Create("QDPC.Probe", pPacket), VL_OK);
    // Takes ownership only after the ASSERT has passed; the packet is then freed at the end of the
    // test.
    std::unique_ptr<CPacket> owned(pPacket);
    EXPECT_TRUE(CProtocolBehaviorFactory::GetInstance().IsRegistered("QDPC"));
}

} // namespace
