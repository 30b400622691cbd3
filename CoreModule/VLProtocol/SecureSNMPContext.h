// CoreModule - core communication library
// SecureSNMPContext: the caller-owned state of one secure SNMPv1 exchange with one device.
#pragma once

#include <cstdint>
#include <string>

namespace vlq
{

// Values of SecureSNMPContext::m_nMode.
constexpr uint8_t kSecureSNMPModePlain = 0;   // authenticated, not enciphered
constexpr uint8_t kSecureSNMPModeMode0 = 1;   // the Mode0 word cipher
constexpr uint8_t kSecureSNMPModeAES = 2;     // AES-128-CBC
// The mode Logout leaves behind: no session, every exchange refused until the caller sets a mode.
constexpr uint8_t kSecureSNMPModeLoggedOut = 0x99;

// One context serves one exchange at a time: encoding and decoding both write it. The password is
// a secret and is never written to the log.
struct SecureSNMPContext
{
    std::string m_strEngineID;       // 10 bytes once known
    uint8_t m_nFlag = 0;             // first byte of the security flags
    uint8_t m_nMode = kSecureSNMPModePlain;  // second byte of the security flags
    std::string m_strPrivacy;        // mode 2: the AES initialisation vector of the last envelope
    std::string m_strPassword;       // the device password; may be empty
};

} // namespace vlq
