// CoreModule - core communication library
// Login and Logout: open and close a secure SNMPv1 session on one device through the SDK.
#pragma once

#include <cstdint>
#include <string>

namespace vlq
{

struct SecureSNMPContext;

// The only session mode the devices offer.
constexpr int kSecureSNMPSessionMode = 2;

// Asks the device for its session capability in plain SNMPv1, then sends the secure login through
// the "KSNMPv1s" behaviour with the context. 0x80000002 when not initialised, 0x80000004 for a mode
// other than 2 or a device without sessions, 0x80000003 for a null context, 0x80003006 when the
// device needs a password and the context has none, 0x80004007 when the device refuses. A failed
// login leaves no engine ID or privacy parameter behind in the context. Takes no SDK lock of its
// own: each SDK function it calls takes it.
uint32_t Login(const std::string& strAddress, int nMode, SecureSNMPContext* pContext, const std::string& strLocalAddress);
// Sends the secure logout, then resets the context whatever the outcome, also when no operator
// could be made: engine ID, privacy parameter and password emptied, flag byte 0, mode 0x99.
uint32_t Logout(const std::string& strAddress, int nMode, SecureSNMPContext* pContext,
                const std::string& strLocalAddress);

} // namespace vlq
