// CoreModule - core communication library
// VLFunction: the SDK, the free functions through which the system uses the core library.
#pragma once

#include <cstdint>
#include <string>

#include "VLProtocol/VLPacket.h"
#include "VLSDK/VLPacketOperatorInterface.h"
#include "VLSDK/VLResultCode.h"

namespace vlq
{

// Library-wide options of SetOption and GetOption; any other name is "PORTTYPE:PARAMETER".
extern const char* const kVLOptionRetry;
extern const char* const kVLOptionDiscoverRetry;
extern const char* const kVLOptionDiscoverRetryInterval;

// Log levels of Initialize.
constexpr int kVLLogLevelOff = 0;
constexpr int kVLLogLevelError = 1;
constexpr int kVLLogLevelDebug = 2;
constexpr int kVLLogLevelTrace = 3;

// Every function answers a result code and lets no exception out. While the library is not
// initialised every function but Initialize, Terminate and IsBehaviorRegistered answers 0x80000002.

// Switches the log on (level 1..3, others count as 1) or off (0), loads the packet definitions
// (may be empty) and initialises every registered port type. 0x80000001 when initialised already
// (the log settings apply nevertheless).
uint32_t Initialize(const std::string& strDefinitions, int nLogLevel, const std::string& strLogPath, int nLogSizeKB);
// Unloads what Initialize set up and stops the pool's threads; the outcome goes to the log only.
void Terminate();

// A new open operator (the caller frees it with DeletePacketOperator); Open's failure otherwise.
uint32_t CreatePacketOperator(const std::string& strPortSpec, IVLPacketOperator*& pOperator, bool bUnicast,
                              const std::string& strLocalAddress);
// Closes and deletes the operator; 0x80000003 for null or an operator this library did not make.
uint32_t DeletePacketOperator(IVLPacketOperator* pOperator);

// A new packet of "<protocol>.<command>"; the caller deletes it.
uint32_t CreatePacket(const std::string& strCommandName, IVLPacket*& pPacket);
// Decodes received bytes by trying the loaded protocols; the caller deletes the packet.
uint32_t CreatePacketFromBinary(const std::string& strBinary, IVLPacket*& pPacket, uint32_t nSecurityMode,
                                SecureSNMPContext* pContext);
// "<protocol>.<command>" of the command whose packet carries the key; 0x80000003 when unknown.
uint32_t GetCommandFromKeyName(const std::string& strKeyName, const std::string& strProtocol,
                               std::string& strCommandName);

// "RETRY" and "DISCOVER_RETRY": 0..255; "DISCOVER_RETRY_INTERVAL": milliseconds; "TYPE:NAME": a
// port parameter within its bounds. 0x80000003 for an unknown name or a value out of range.
uint32_t SetOption(const std::string& strName, int nValue);
uint32_t GetOption(const std::string& strName, int& nValue);

// Opens a broadcast operator on strPortSpec (0x80002004 when that fails) and starts the command
// as a discovery every DISCOVER_RETRY_INTERVAL ms, replies going to pfnCallback. A KavroSLP
// packet's "tag-list" gets szTagPrefix in front when given. The operator is handed out on success.
uint32_t StartDiscovery(const std::string& strCommandName, VLCompletionCallback pfnCallback,
                        IVLPacketOperator*& pOperator, const std::string& strPortSpec, void* pUserData,
                        const char* szTagPrefix = nullptr);

// Whether this build registered a behaviour of that name; needs no initialisation.
bool IsBehaviorRegistered(const std::string& strProtocol);

} // namespace vlq
