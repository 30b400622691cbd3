// CoreModule - core communication library
// Static registration: the port types, behaviours and ciphers registered before main runs.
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

// Keeps the start-up registrations in every program that uses the SDK (a static library only
// links what is referenced); the SDK calls it.
void LinkStartupRegistrations();

} // namespace vlq
