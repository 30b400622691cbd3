// CoreModule - core communication library
// Login and Logout: open and close a secure SNMPv1 session on one device through the SDK.
#include "VLSDK/SecureSNMPSession.h"

#include <memory>

#include "VLProtocol/SecureSNMPContext.h"
#include "VLSDK/SDKFrame.h"
#include "VLSDK/VLFunction.h"

namespace vlq
{

namespace
{

// Opens and closes a secure session by exchanging SNMP packets with one device over UDP port 161.
// Login and Logout share RunSession, which checks the arguments, opens a packet operator for the
// length of the call and passes it to the step given as a lambda. Login first reads the device's
// capability in plain SNMPv1 and then sends the secure login command; Logout sends the logout
// command alone. What lasts between the two calls lives in the caller's context, so Logout needs
// the context that Login used.
const char* const kPortPrefix = "UDP:";
const char* const kPortSuffix = ":161";
const char* const kPlainLoginPacket = "SNMPv1.Login";
const char* const kSecureLoginPacket = "KSNMPv1s.Login";
const char* const kOIDCapability = "1.3.6.1.4.1.7319.1.1.3.1.30.1.1.0";
const char* const kOIDSessionLimit = "1.3.6.1.4.1.7319.1.1.3.1.30.1.3.0";
const char* const kOIDCommand = "1.3.6.1.4.1.7319.1.1.3.1.30.2.2.0";
const char* const kOIDTimeout = "1.3.6.1.4.1.7319.1.1.3.1.30.2.3.0";
const char* const kOIDOptions = "1.3.6.1.4.1.7319.1.1.3.1.30.2.4.0";
const char* const kFieldErrorStatus = "error-status";
const char kCommandLogin = '\x01';
const char kCommandLogout = '\x02';
const std::string kSessionTimeout("\x03\xE8", 2);
// The explicit length is needed because the second byte is zero: built from the bare literal, the
// string would stop there and hold one byte instead of two.
const std::string kSessionOptions("\x80\x00", 2);
// Applies to each exchange. Login makes up to two, so its waits can add up to 20000 ms, while
// Logout waits for one reply.
constexpr int kReplyTimeoutMs = 10000;
constexpr int64_t kCapabilityPassword = 1;
constexpr int64_t kCapabilityDefaultKey = 2;
constexpr int64_t kMinimumSessionLimit = 2;
constexpr uint32_t kNoSecurity = 0;

struct SOperatorDeleter
{
    // Goes through the SDK so that the operator is closed before it is deleted. That call takes
    // the SDK lock, so an OperatorPtr must not go out of scope while the lock is held.
    void operator()(IVLPacketOperator* pOperator) const { DeletePacketOperator(pOperator); }
};
using OperatorPtr = std::unique_ptr<IVLPacketOperator, SOperatorDeleter>;
using PacketPtr = std::unique_ptr<IVLPacket>;

uint32_t OpenOperator(const std::string& strAddress, const std::string& strLocalAddress, OperatorPtr& spOperator)
{
    IVLPacketOperator* pOperator = nullptr;
    // The port is appended here, so strAddress must come without one; the result has the form
    // "UDP:<address>:161".
    const uint32_t nResult =
        CreatePacketOperator(kPortPrefix + strAddress + kPortSuffix, pOperator, true, strLocalAddress);
    if (nResult == VL_OK)
        spOperator.reset(pOperator);
    return nResult;
}

// Sends the packet and waits for its reply.
uint32_t Exchange(IVLPacketOperator& op, const IVLPacket& request, uint32_t nSecurityMode,
                  SecureSNMPContext* pContext, PacketPtr& spReply)
{
    uint32_t nResult = op.SendPacket(&request, nSecurityMode, pContext);
    if (nResult != VL_OK)
        return nResult;
    IVLPacket* pReply = nullptr;
    nResult = op.RecvPacket(pReply, kReplyTimeoutMs);
    // Takes ownership before the result is looked at, so a packet delivered along with an error
    // code is freed too.
    spReply.reset(pReply);
    // Success without a packet becomes a failure, which lets callers dereference spReply after
    // VL_OK without a check of their own.
    if (nResult == VL_OK && spReply == nullptr)
        nResult = VL_E_FAIL;
    return nResult;
}

// The plain SNMPv1 capability query; the password rule of the device's answer.
uint32_t QueryCapability(IVLPacketOperator& op, SecureSNMPContext& context)
{
    IVLPacket* pRequest = nullptr;
    uint32_t nResult = CreatePacket(kPlainLoginPacket, pRequest);
    if (nResult != VL_OK)
        return nResult;
    PacketPtr spRequest(pRequest);
    PacketPtr spReply;
    if ((nResult = Exchange(op, *spRequest, kNoSecurity, nullptr, spReply)) != VL_OK)
        return nResult;
    int64_t nCapability = 0;
    if (spReply->getField(kOIDCapability, nCapability) != VL_OK)
        return VL_E_NOT_SUPPORTED;
    // Value 1 demands a password from the caller. Value 2 empties the caller's password, so the
    // secure login that follows runs without one. Any other value, 0 included, counts as a device
    // without sessions.
    if (nCapability == kCapabilityPassword)
    {
        if (context.m_strPassword.empty())
            return VL_E_NO_PASSWORD;
    }
    else if (nCapability == kCapabilityDefaultKey)
        context.m_strPassword.clear();
    else
        return VL_E_NOT_SUPPORTED;
    // The limit starts at 0, and a missing field is refused just like a limit of 0 or 1; 2 is the
    // lowest that passes.
    int64_t nLimit = 0;
    if (spReply->getField(kOIDSessionLimit, nLimit) != VL_OK || nLimit < kMinimumSessionLimit)
        return VL_E_NOT_SUPPORTED;
    return VL_OK;
}

// The secure login or logout request and its reply.
uint32_t SendSessionCommand(IVLPacketOperator& op, char cCommand, SecureSNMPContext& context)
{
    IVLPacket* pRequest = nullptr;
    uint32_t nResult = CreatePacket(kSecureLoginPacket, pRequest);
    if (nResult != VL_OK)
        return nResult;
    PacketPtr spRequest(pRequest);
    // The chain stops at the first field that cannot be set and returns that field's code, so a
    // partly filled request is never sent.
    if ((nResult = spRequest->SetField(kOIDCommand, std::string(1, cCommand))) != VL_OK ||
        (nResult = spRequest->SetField(kOIDTimeout, kSessionTimeout)) != VL_OK ||
        (nResult = spRequest->SetField(kOIDOptions, kSessionOptions)) != VL_OK)
        return nResult;
    PacketPtr spReply;
    if ((nResult = Exchange(op, *spRequest, kSecureSNMPSessionMode, &context, spReply)) != VL_OK)
        return nResult;
    int64_t nStatus = 0;
    // A reply whose status cannot be read is a failure, not a success. Only a status that was read
    // and is 0 gives VL_OK.
    if ((nResult = spReply->getField(kFieldErrorStatus, nStatus)) != VL_OK)
        return nResult;
    return nStatus != 0 ? VL_E_REQUEST_REFUSED : VL_OK;
}

uint32_t CheckArguments(int nMode, const SecureSNMPContext* pContext)
{
    // The order decides which code wins: mode 3 with a null context gives VL_E_NOT_SUPPORTED, not
    // VL_E_INVALID_ARG. The flag is read without the lock as an early exit; the SDK calls made
    // later test it again under the lock.
    if (!CSDKState::IsInitialized())
        return VL_E_NOT_INITIALIZED;
    if (nMode != kSecureSNMPSessionMode)
        return VL_E_NOT_SUPPORTED;
    if (pContext == nullptr)
        return VL_E_INVALID_ARG;
    return VL_OK;
}

// Leaves the password, flag and mode alone, so after a failed login the caller still has them;
// Logout resets those itself.
void ForgetSession(SecureSNMPContext& context)
{
    context.m_strEngineID.clear();
    context.m_strPrivacy.clear();
}

// Runs a session function's body with its log records and every exception turned into a code.
template <typename TBody>
uint32_t SessionFunction(const char* szName, TBody body) noexcept
{
    // Declared before the log object, which receives its address, and outside the try, so that
    // VL_E_FAIL is the answer when creating the log object throws and the body never runs.
    uint32_t nResult = VL_E_FAIL;
    try
    {
        CVLScopedLogFunc log(szName, &nResult);
        nResult = VLGuarded(szName, kVLSDKExceptionCodes, body);
    }
    catch (...)
    {
        // Only the log record can get here.
    }
    return nResult;
}

// The checks and the operator shared by Login and Logout; session runs on the open operator.
template <typename TSession>
uint32_t RunSession(const char* szName, const std::string& strAddress, int nMode, SecureSNMPContext* pContext,
                    const std::string& strLocalAddress, TSession session) noexcept
{
    // SDKFunction would not do here: it holds the non-recursive SDK lock around its body, and the
    // calls made inside need to take that lock themselves.
    return SessionFunction(szName, [&]() -> uint32_t {
        uint32_t nResult = CheckArguments(nMode, pContext);
        if (nResult != VL_OK)
            return nResult;
        OperatorPtr spOperator;
        if ((nResult = OpenOperator(strAddress, strLocalAddress, spOperator)) != VL_OK)
            return nResult;
        // CheckArguments has already refused a null context, so the dereference is valid.
        return session(*spOperator, *pContext);
    });
}

} // namespace

uint32_t Login(const std::string& strAddress, int nMode, SecureSNMPContext* pContext, const std::string& strLocalAddress)
{
    return RunSession("Login", strAddress, nMode, pContext, strLocalAddress,
                      [](IVLPacketOperator& op, SecureSNMPContext& context) -> uint32_t {
                          uint32_t nResult = QueryCapability(op, context);
                          if (nResult == VL_OK)
                              nResult = SendSessionCommand(op, kCommandLogin, context);
                          if (nResult != VL_OK)
                              ForgetSession(context);
                          return nResult;
                      });
}

uint32_t Logout(const std::string& strAddress, int nMode, SecureSNMPContext* pContext,
                const std::string& strLocalAddress)
{
    // The result is kept rather than returned at once, because the reset below must follow in any
    // case. It must not come earlier either, since the logout request is sent with the context.
    const uint32_t nResult = RunSession("Logout", strAddress, nMode, pContext, strLocalAddress,
                                        [](IVLPacketOperator& op, SecureSNMPContext& context) -> uint32_t {
                                            return SendSessionCommand(op, kCommandLogout, context);
                                        });
    // The session ends on this side whatever the device heard, even when no operator could be made.
    if (pContext != nullptr && nMode == kSecureSNMPSessionMode)
    {
        // Also reached when the SDK is not initialised. A call with another mode leaves the
        // context as it was.
        ForgetSession(*pContext);
        pContext->m_strPassword.clear();
        pContext->m_nFlag = 0;
        pContext->m_nMode = kSecureSNMPModeLoggedOut;
    }
    return nResult;
}

} // namespace vlq
