// CoreModule - core communication library
// Start-up registration: the port types, behaviours and ciphers of the library, registered once.
#pragma once

#include <cstdint>

#include "VLProtocol/ProtocolBehaviorFactory.h"

namespace vlq
{

// Registers the behaviour class TBehavior under strName through its own creator, a static object
// made on the first call: 0, or 0x80000003 (and an error line) when the name is taken. A
// behaviour's registration function is one line: return RegisterBehavior<CQDPCBehavior>("QDPC").
template <class TBehavior>
uint32_t RegisterBehavior(const char* szName)
{
    static TProtocolBehaviorCreator<TBehavior> s_creator;
    return CProtocolBehaviorFactory::GetInstance().Register(szName, &s_creator);
}

// Registration functions of the behaviours: 0, or 0x80000003 when the name is taken.
uint32_t SupportQDPC();
uint32_t SupportKavroSLP();
uint32_t SupportSNMPv1();

// Registers the library's port types (UDP, BSUSBMacConfig), behaviours (QDPC, KavroSLP, SNMPv1,
// KSNMPv1s, TFTP) and ciphers (QDPCMode0, OpenSSL), once per process; later calls do nothing. Every
// look-up of the three factories calls it first, so the registrations are there in any program
// that links the library, whatever the linker keeps; it also runs at start-up. Thread-safe.
void RegisterBuiltInComponents();

} // namespace vlq
