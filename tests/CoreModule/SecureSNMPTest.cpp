// CoreModule tests
// Secure SNMPv1: the envelope built, verified and refused, and Login and Logout against a simulated
// secure agent on loopback; the agent's side of the envelope is the device simulator's.
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <Poco/Net/DatagramSocket.h>
#include <Poco/Net/NetException.h>
#include <Poco/Net/SocketAddress.h>

#include "DevSimSecureEnvelope.h"
#include "support/BehaviorDefinitions.h"
#include "VLEncrypt/Digest/VLMD5Digest.h"
#include "VLEncrypt/EncryptFactory.h"
#include "VLEncrypt/VLMode0.h"
#include "VLEncrypt/VLOpenSSLWrapper.h"
#include "VLProtocol/BERCoding.h"
#include "VLProtocol/Packet.h"
#include "VLProtocol/PacketFormatRegistry.h"
#include "VLProtocol/SNMPv1sBehavior.h"
#include "VLProtocol/SecureSNMPContext.h"
#include "VLProtocol/SecureSNMPSettings.h"
#include "VLSDK/SecureSNMPSession.h"
#include "VLSDK/StaticRegistration.h"
#include "VLSDK/VLFunction.h"

using namespace vlq;
using vlqtest::Bytes;
using vlqtest::Hex;

namespace
{

const std::string kCommunity = "qdsecure";
const std::string kCapabilityOID = "1.3.6.1.4.1.7319.1.1.3.1.30.1.1.0";
const std::string kLimitOID = "1.3.6.1.4.1.7319.1.1.3.1.30.1.3.0";
const std::string kCommandOID = "1.3.6.1.4.1.7319.1.1.3.1.30.2.2.0";
const std::string kAgentEngineID = "AGENTENG01";

const std::string kDefinitions = "<PacketFormat><SNMPv1>"
                                 "<RequestPDU name=\"Default\" type=\"0\" community=\"" + kCommunity + "\"/>"
                                 "<RequestPDU name=\"Login\" type=\"0\" community=\"" + kCommunity + "\">"
                                 "<Object oid=\"" + kCapabilityOID + "\" type=\"INTEGER\"/>"
                                 "<Object oid=\"" + kLimitOID + "\" type=\"INTEGER\"/>"
                                 "</RequestPDU></SNMPv1><KSNMPv1s>"
                                 "<RequestPDU name=\"Login\" type=\"3\" community=\"" + kCommunity + "\">"
                                 "<Object oid=\"" + kCommandOID + "\" type=\"OCTET STRING\"/>"
                                 "<Object oid=\"1.3.6.1.4.1.7319.1.1.3.1.30.2.3.0\" type=\"OCTET STRING\"/>"
                                 "<Object oid=\"1.3.6.1.4.1.7319.1.1.3.1.30.2.4.0\" type=\"OCTET STRING\"/>"
                                 "</RequestPDU></KSNMPv1s></PacketFormat>";

// The agent's side of the envelope: the simulator's, written from the wire description.
using SMessage = SDevSimSNMPMessage;
using SEnvelope = SDevSimEnvelope;
using SReplyOptions = SDevSimSecureReplyOptions;

std::string MD5(const std::string& str) { return CDevSimSecureEnvelope::MD5(str); }

std::string Element(unsigned char cTag, const std::string& strContent) { return CDevSimSecureEnvelope::Element(cTag, strContent); }

bool ParseMessage(const std::string& strBytes, SMessage& message) { return CDevSimSecureEnvelope::ParseMessage(strBytes, message); }

std::string BuildPDU(unsigned char cTag, const std::string& strRequestId, int nStatus,
                     const std::vector<std::pair<std::string, std::string>>& vecBindings)
{
    return CDevSimSecureEnvelope::BuildPDU(cTag, strRequestId, nStatus, vecBindings);
}

std::string BuildMessage(const std::string& strPDU) { return CDevSimSecureEnvelope::BuildMessage(kCommunity, strPDU); }

std::string SecureReply(const std::string& strKey, const SEnvelope& request, const std::string& strInnerPDU,
                        const std::string& strOuterRequestId, const SReplyOptions& options)
{
    return CDevSimSecureEnvelope::SecureReply(strKey, request, CDevSimSecureEnvelope::EchoResponse(strInnerPDU),
                                              strOuterRequestId, kCommunity, options);
}

bool OpenRequest(const std::string& strBytes, const std::string& strKey, SMessage& outer, SEnvelope& envelope,
                 std::string& strInnerPDU)
{
    return CDevSimSecureEnvelope::OpenRequest(strBytes, strKey, outer, envelope, strInnerPDU);
}

class SecureSNMPTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        SupportSNMPv1();
        SupportSNMPv1s();
        SupportMode0();
        SupportOpenSSL();
        CVLOpenSSLWrapper::Load();
        ASSERT_EQ(VL_OK, Initialize(kDefinitions, kVLLogLevelOff, "", 0));
    }
    static void TearDownTestSuite() { Terminate(); }

    std::unique_ptr<IVLPacket> LoginPacket(char cCommand)
    {
        IVLPacket* pPacket = nullptr;
        EXPECT_EQ(VL_OK, CreatePacket("KSNMPv1s.Login", pPacket));
        std::unique_ptr<IVLPacket> spPacket(pPacket);
        if (spPacket)
        {
            EXPECT_EQ(VL_OK, spPacket->SetField(kCommandOID, std::string(1, cCommand)));
        }
        return spPacket;
    }
    // Encodes a login request in the context and lets the agent answer it.
    // The reply is decoded by the secure behaviour itself, so that its own result codes show.
    uint32_t RoundTrip(SecureSNMPContext& context, const std::string& strAgentKey, const SReplyOptions& options,
                       std::unique_ptr<CPacket>& spReply)
    {
        auto spRequest = LoginPacket(1);
        std::string strBytes;
        uint32_t nResult = spRequest->ToBinary(strBytes, kSecureSNMPSessionMode, &context);
        if (nResult != VL_OK)
            return nResult;
        SMessage outer;
        SEnvelope envelope;
        std::string strInner;
        EXPECT_TRUE(OpenRequest(strBytes, strAgentKey, outer, envelope, strInner));
        const std::string strReply = SecureReply(strAgentKey, envelope, strInner, outer.m_strRequestId, options);
        Poco::SharedPtr<IProtocolBehavior> spBehavior = new CSNMPv1sBehavior();
        auto spDecoded = std::make_unique<CPacket>(spBehavior);
        nResult = spBehavior->DecodePacket(strReply, *spDecoded, kSecureSNMPSessionMode, &context);
        if (nResult == VL_OK)
            spReply = std::move(spDecoded);
        return nResult;
    }
};

} // namespace

TEST_F(SecureSNMPTest, ModeZeroEnvelopeCarriesThePDUUnchanged)
{
    SecureSNMPContext context;
    auto spRequest = LoginPacket(1);
    std::string strSecure;
    ASSERT_EQ(VL_OK, spRequest->ToBinary(strSecure, kSecureSNMPSessionMode, &context));
    std::string strPlain;
    CSNMPv1Behavior plainCoder;
    ASSERT_EQ(VL_OK, plainCoder.EncodePacket(*dynamic_cast<CPacket*>(spRequest.get()), strPlain, 0, nullptr));

    SMessage outer;
    SEnvelope envelope;
    std::string strInner;
    ASSERT_TRUE(OpenRequest(strSecure, CSecureSNMPSettings::GetDefaultKey(), outer, envelope, strInner));
    EXPECT_EQ(kCommunity, outer.m_strCommunity);
    EXPECT_EQ(0xA0, outer.m_cPduTag);
    ASSERT_EQ(10u, envelope.m_strEngineID.size());
    EXPECT_EQ(Bytes("00010203"), envelope.m_strEngineID.substr(0, 4));
    EXPECT_EQ(envelope.m_strEngineID, context.m_strEngineID);
    EXPECT_EQ(Bytes("0000"), envelope.m_strFlags);
    EXPECT_TRUE(envelope.m_strPrivacy.empty());
    EXPECT_EQ(std::string(1, '\0'), envelope.m_strStatus);
    SMessage plain;
    ASSERT_TRUE(ParseMessage(strPlain, plain));
    // The plain message is SEQUENCE, version, community, then this very PDU.
    EXPECT_EQ(strPlain.substr(strPlain.size() - strInner.size()), strInner);
}

TEST_F(SecureSNMPTest, EncipheredModesRoundTripThroughTheAgent)
{
    for (uint8_t nMode : {uint8_t(1), uint8_t(2)})
        for (const std::string& strPassword : {std::string(), std::string("device pw")})
        {
            SecureSNMPContext context;
            context.m_nMode = nMode;
            context.m_strPassword = strPassword;
            const std::string strKey = strPassword.empty() ? CSecureSNMPSettings::GetDefaultKey() : MD5(strPassword);
            std::unique_ptr<CPacket> spReply;
            ASSERT_EQ(VL_OK, RoundTrip(context, strKey, SReplyOptions(), spReply)) << int(nMode) << strPassword;
            std::string strValue;
            EXPECT_EQ(VL_OK, spReply->GetField(kCommandOID, strValue));
            EXPECT_EQ(std::string(1, '\x01'), strValue);
            // The decoded packet carries the built-in community.
            EXPECT_EQ(VL_OK, spReply->GetField("community", strValue));
            EXPECT_EQ(kCommunity, strValue);
            EXPECT_EQ(Bytes("00010203"), context.m_strEngineID.substr(0, 4));
            if (nMode == 2)
            {
                EXPECT_EQ(MD5(CSecureSNMPSettings::GetPrivacyDigits()), context.m_strPrivacy);
            }
        }
}

TEST_F(SecureSNMPTest, AESEnvelopePadsThePDUToWholeBlocks)
{
    SecureSNMPContext context;
    context.m_nMode = 2;
    auto spRequest = LoginPacket(1);
    std::string strBytes;
    ASSERT_EQ(VL_OK, spRequest->ToBinary(strBytes, kSecureSNMPSessionMode, &context));
    SMessage outer;
    SEnvelope envelope;
    std::string strInner;
    const std::string strKey = CSecureSNMPSettings::GetDefaultKey();
    ASSERT_TRUE(OpenRequest(strBytes, strKey, outer, envelope, strInner));
    EXPECT_EQ(16u, envelope.m_strPrivacy.size());
    CBERReader rest(envelope.m_strRest, 0, envelope.m_strRest.size());
    std::string strEnciphered;
    ASSERT_EQ(VL_OK, rest.ReadElement(kBERTagOctetString, strEnciphered));
    ASSERT_EQ(0u, strEnciphered.size() % 16);
    // The plaintext is the PDU followed by n bytes of value n.
    CBERReader pdu(strInner, 0, strInner.size());
    unsigned char cTag = 0;
    uint64_t nLength = 0;
    ASSERT_EQ(VL_OK, pdu.ReadHeader(cTag, nLength));
    const size_t nPDU = pdu.Position() + nLength;
    const size_t nPad = strEnciphered.size() - nPDU;
    EXPECT_EQ(strEnciphered.size(), CVLOpenSSLWrapper::GetPaddedLength(nPDU, 16));
    EXPECT_EQ(std::string(nPad, static_cast<char>(nPad)), strInner.substr(nPDU));
}

struct SRefusalCase
{
    const char* m_szName;
    SReplyOptions m_options;
    uint32_t m_nResult;
};

TEST_F(SecureSNMPTest, TamperedOrRefusedRepliesAreRefused)
{
    auto options = [](auto change) {
        SReplyOptions o;
        change(o);
        return o;
    };
    const SRefusalCase aCases[] = {
        {"authentication code changed", options([](SReplyOptions& o) { o.m_bTamperCode = true; }), VL_E_DEFINITION},
        {"security mode differs", options([](SReplyOptions& o) { o.m_nFlagsMode = 1; }), VL_E_DEFINITION},
        {"another engine", options([](SReplyOptions& o) { o.m_strEngineID = "OTHERENG01"; }), VL_E_DEFINITION},
        {"envelope status 101", options([](SReplyOptions& o) { o.m_nEnvelopeStatus = 101; }), VL_E_REQUEST_REFUSED},
        {"envelope status 5", options([](SReplyOptions& o) { o.m_nEnvelopeStatus = 5; }), VL_E_REQUEST},
        {"outer error status", options([](SReplyOptions& o) { o.m_nOuterStatus = 2; }), VL_E_REQUEST_REFUSED},
    };
    for (const SRefusalCase& c : aCases)
    {
        SecureSNMPContext context;
        context.m_nMode = 2;
        std::unique_ptr<CPacket> spReply;
        EXPECT_EQ(c.m_nResult, RoundTrip(context, CSecureSNMPSettings::GetDefaultKey(), c.m_options, spReply))
            << c.m_szName;
        EXPECT_EQ(nullptr, spReply) << c.m_szName;
        EXPECT_NE("OTHERENG01", context.m_strEngineID) << c.m_szName;
    }
}

TEST_F(SecureSNMPTest, UnverifiedReplyDoesNotPlantAnEngineID)
{
    SecureSNMPContext context;
    context.m_nMode = 2;
    auto spRequest = LoginPacket(1);
    std::string strBytes;
    ASSERT_EQ(VL_OK, spRequest->ToBinary(strBytes, kSecureSNMPSessionMode, &context));
    // The context learns engines only from verified replies: forget the one the send built.
    context.m_strEngineID.clear();
    SMessage outer;
    SEnvelope envelope;
    std::string strInner;
    const std::string strKey = CSecureSNMPSettings::GetDefaultKey();
    ASSERT_TRUE(OpenRequest(strBytes, strKey, outer, envelope, strInner));
    SReplyOptions forged;
    forged.m_strEngineID = "FORGERY001";
    forged.m_bTamperCode = true;
    IVLPacket* pReply = nullptr;
    EXPECT_EQ(VL_E_DEFINITION, CreatePacketFromBinary(SecureReply(strKey, envelope, strInner, outer.m_strRequestId, forged),
                                                      pReply, kSecureSNMPSessionMode, &context));
    EXPECT_TRUE(context.m_strEngineID.empty());
    EXPECT_EQ(MD5(CSecureSNMPSettings::GetPrivacyDigits()), context.m_strPrivacy);

    // A plain SNMPv1 reply is no answer inside a secure session.
    const std::string strPlain = BuildMessage(BuildPDU(0xA2, outer.m_strRequestId, 0, {{kCommandOID, Element(4, "x")}}));
    EXPECT_NE(VL_OK, CreatePacketFromBinary(strPlain, pReply, kSecureSNMPSessionMode, &context));
    EXPECT_NE(VL_OK, CreatePacketFromBinary(strPlain, pReply, 0, &context));
}

TEST_F(SecureSNMPTest, MalformedEnvelopesAndMissingContext)
{
    SecureSNMPContext context;
    auto spRequest = LoginPacket(1);
    std::string strBytes;
    EXPECT_EQ(VL_E_INVALID_ARG, spRequest->ToBinary(strBytes, kSecureSNMPSessionMode, nullptr));
    context.m_nMode = kSecureSNMPModeLoggedOut;
    EXPECT_EQ(VL_E_NOT_SUPPORTED, spRequest->ToBinary(strBytes, kSecureSNMPSessionMode, &context));

    struct SCase
    {
        const char* m_szName;
        std::string m_strEnvelope;
        uint32_t m_nResult;
    };
    const SCase aCases[] = {
        {"empty", "", VL_E_DATA_TOO_SHORT},
        {"item runs past the end", Bytes("040A") + "short", VL_E_DATA_TOO_SHORT},
        {"long length count past the end", Bytes("0484000000"), VL_E_DATA_TOO_SHORT},
        {"length of 2^32", Bytes("04850100000000") + std::string(8, 'x'), VL_E_NOT_SUPPORTED},
        {"ends where an item is due", Element(4, kAgentEngineID) + Element(4, Bytes("0000")), VL_E_DATA_TOO_SHORT},
    };
    for (const SCase& c : aCases)
    {
        SecureSNMPContext fresh;
        const std::string strMessage =
            BuildMessage(BuildPDU(0xA2, std::string(1, '\x05'), 0, {{kSecureSNMPEnvelopeOID, Element(4, c.m_strEnvelope)}}));
        Poco::SharedPtr<IProtocolBehavior> spBehavior = new CSNMPv1sBehavior();
        CPacket reply(spBehavior);
        EXPECT_EQ(c.m_nResult, spBehavior->DecodePacket(strMessage, reply, kSecureSNMPSessionMode, &fresh)) << c.m_szName;
        EXPECT_TRUE(fresh.m_strEngineID.empty()) << c.m_szName;
    }
}

TEST(SecureSNMPKeyTest, KeyAndMaskDerivation)
{
    EXPECT_EQ(MD5("secret"), CSNMPv1sBehavior::DeriveKey("secret"));
    EXPECT_EQ(CSecureSNMPSettings::GetDefaultKey(), CSNMPv1sBehavior::DeriveKey(""));
    EXPECT_EQ(0x8001, CSNMPv1sBehavior::Mode0Mask(Bytes("80000000000000000000000000000001FF").substr(0, 15) + Bytes("FF")));
    EXPECT_EQ(0xFFFF, CSNMPv1sBehavior::Mode0Mask(std::string(16, '\x80')));
    EXPECT_FALSE(CSecureSNMPSettings::SetDefaultKey("short"));
    EXPECT_FALSE(CSecureSNMPSettings::SetPrivacyDigits("12345678901234ab"));
    const std::string strDigits = CSecureSNMPSettings::GetPrivacyDigits();
    EXPECT_TRUE(CSecureSNMPSettings::SetPrivacyDigits("1234567890123456"));
    EXPECT_EQ("1234567890123456", CSecureSNMPSettings::GetPrivacyDigits());
    CSecureSNMPSettings::SetPrivacyDigits(strDigits);
}

namespace
{

// A secure SNMPv1 agent on a loopback address, port 161.
class CSecureAgent
{
public:
    CSecureAgent(const std::string& strHost, int64_t nCapability) : m_nCapability(nCapability)
    {
        try
        {
            m_socket.bind(Poco::Net::SocketAddress(strHost, 161), true);
            m_bBound = true;
        }
        catch (const Poco::Exception& e)
        {
            m_strError = e.displayText();
            return;
        }
        m_socket.setReceiveTimeout(Poco::Timespan(0, 50000));
        m_thread = std::thread([this] { Run(); });
    }
    ~CSecureAgent()
    {
        m_bStop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    bool IsBound() const { return m_bBound; }
    const std::string& Error() const { return m_strError; }
    int PlainQueries() const { return m_nPlain.load(); }
    std::vector<std::string> Commands() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_vecCommands;
    }

    std::string m_strKey = CSecureSNMPSettings::GetDefaultKey();

private:
    void Run()
    {
        // Bounded: the test's own time-outs end long before this does.
        for (int nRound = 0; nRound < 1200 && !m_bStop; ++nRound)
        {
            char aBuffer[1500];
            Poco::Net::SocketAddress from;
            int nRead = 0;
            try
            {
                nRead = m_socket.receiveFrom(aBuffer, sizeof(aBuffer), from);
            }
            catch (const Poco::TimeoutException&)
            {
                continue;
            }
            const std::string strRequest(aBuffer, static_cast<size_t>(nRead));
            std::string strReply = Answer(strRequest);
            if (!strReply.empty())
                m_socket.sendTo(strReply.data(), static_cast<int>(strReply.size()), from);
        }
    }
    std::string Answer(const std::string& strRequest)
    {
        SMessage outer;
        if (!ParseMessage(strRequest, outer))
            return "";
        if (outer.m_vecBindings.size() == 1 && outer.m_vecBindings[0].first == kSecureSNMPEnvelopeOID)
        {
            SEnvelope envelope;
            std::string strInner;
            SMessage check;
            if (!OpenRequest(strRequest, m_strKey, check, envelope, strInner))
                return "";
            SMessage inner;
            ParseMessage(BuildMessage(strInner), inner);
            for (const auto& binding : inner.m_vecBindings)
                if (binding.first == kCommandOID)
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_vecCommands.push_back(Hex(binding.second));
                }
            return SecureReply(m_strKey, envelope, strInner, outer.m_strRequestId, SReplyOptions());
        }
        ++m_nPlain;
        std::string strCapability;
        AppendBERElement(strCapability, kBERTagInteger, std::string(1, static_cast<char>(m_nCapability)));
        return BuildMessage(BuildPDU(0xA2, outer.m_strRequestId, 0,
                                     {{kCapabilityOID, strCapability}, {kLimitOID, Element(kBERTagInteger, "\x02")}}));
    }

    int64_t m_nCapability;
    Poco::Net::DatagramSocket m_socket;
    bool m_bBound = false;
    std::string m_strError;
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nPlain{0};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_vecCommands;
    std::thread m_thread;
};

// A loopback address of this process's own, so that parallel tests do not share port 161.
std::string AgentHost()
{
    const unsigned nPid = static_cast<unsigned>(getpid());
    return "127.16." + std::to_string((nPid >> 8) % 250 + 1) + "." + std::to_string(nPid % 250 + 1);
}

} // namespace

TEST_F(SecureSNMPTest, LoginAndLogoutAgainstASimulatedAgent)
{
    SecureSNMPContext context;
    EXPECT_EQ(VL_E_NOT_SUPPORTED, Login(AgentHost(), 1, &context, ""));
    EXPECT_EQ(VL_E_INVALID_ARG, Login(AgentHost(), 2, nullptr, ""));

    CSecureAgent agent(AgentHost(), 2);
    if (!agent.IsBound())
        GTEST_SKIP() << "port 161 on " << AgentHost() << " is not available: " << agent.Error();
    context.m_strPassword = "ignored";
    ASSERT_EQ(VL_OK, Login(AgentHost(), 2, &context, ""));
    EXPECT_EQ(1, agent.PlainQueries());
    EXPECT_EQ(std::vector<std::string>{"04 01 01"}, agent.Commands());
    // Capability 2: the device uses the default key, so the password went.
    EXPECT_TRUE(context.m_strPassword.empty());
    EXPECT_EQ(Bytes("00010203"), context.m_strEngineID.substr(0, 4));

    EXPECT_EQ(VL_OK, Logout(AgentHost(), 2, &context, ""));
    EXPECT_EQ((std::vector<std::string>{"04 01 01", "04 01 02"}), agent.Commands());
    EXPECT_TRUE(context.m_strEngineID.empty());
    EXPECT_TRUE(context.m_strPrivacy.empty());
    EXPECT_EQ(0, context.m_nFlag);
    EXPECT_EQ(kSecureSNMPModeLoggedOut, context.m_nMode);

    // Even without a way to the device the session ends on this side.
    SecureSNMPContext unreachable;
    unreachable.m_strEngineID = "ENGINE0001";
    unreachable.m_strPassword = "pw";
    unreachable.m_nMode = 2;
    EXPECT_NE(VL_OK, Logout("no such host!", 2, &unreachable, ""));
    EXPECT_TRUE(unreachable.m_strEngineID.empty());
    EXPECT_TRUE(unreachable.m_strPassword.empty());
    EXPECT_EQ(kSecureSNMPModeLoggedOut, unreachable.m_nMode);
}

TEST_F(SecureSNMPTest, LoginNeedsAPasswordWhenTheDeviceAsksForOne)
{
    CSecureAgent agent(AgentHost(), 1);
    if (!agent.IsBound())
        GTEST_SKIP() << "port 161 on " << AgentHost() << " is not available: " << agent.Error();
    SecureSNMPContext context;
    EXPECT_EQ(VL_E_NO_PASSWORD, Login(AgentHost(), 2, &context, ""));
    EXPECT_EQ(1, agent.PlainQueries());
    EXPECT_TRUE(agent.Commands().empty());
    EXPECT_TRUE(context.m_strEngineID.empty());

    // With the password the agent's key is MD5(password).
    agent.m_strKey = MD5("device pw");
    context.m_strPassword = "device pw";
    EXPECT_EQ(VL_OK, Login(AgentHost(), 2, &context, ""));
    EXPECT_EQ(std::vector<std::string>{"04 01 01"}, agent.Commands());
}
