// modules - module drivers
// QDPC: CQDPC, the QDPC protocol engine of one module instance.
#pragma once

#include <atomic>

#include "QDMACAddress.h"
#include "QDModInstanceIF.h"
#include "QDPCPacket.h"
#include "QDString.h"

class CQDMDQDPC;
class CQDModuleParamCollection;
class CQDPCFunction;
class CQDPCPacketDataFormat;
class CQDPCPacketFormat;
class CQDPCPacketList;
class CQDProperty;
class CQDTarget;

// CQDPC: runs the packet lists of the driver for one module instance. Per request it reads the
// options (engine constants, then the "timeout" and "retry" parameters) and the device state
// from the target, builds each function's request, enciphers it, writes it to the transport (the
// instance's first child) and, for "Request", reads and judges the replies, decoding the accepted
// one into the target. State between requests: the pending function of the last send, for
// "Recv". Requests on one object must not overlap; Stop may come from another thread.
class CQDPC : public IQDModInstanceIF
{
public:
    // Verdicts of EvaluateReply.
    static constexpr int kAccepted = 0;
    static constexpr int kNotAReply = 1;
    static constexpr int kIgnored = 2;
    static constexpr int kTolerated = 3;

    explicit CQDPC(CQDMDQDPC* pDriver = nullptr);
    ~CQDPC() override;
    CQDPC(const CQDPC&) = delete;
    CQDPC& operator=(const CQDPC&) = delete;

    void ForwardToEach(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    // Nothing to give up: the engine holds nothing outside itself.
    void Terminate(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    // "Send", "Recv" or "Request" of the packet list named by the parameter "packetListName"
    // (else the method), followed by the option packetListSuffix; no such list: nothing. Another
    // method: EQDUnsupportedException.
    void CallMethod(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    // Sets the stop flag, which the idle "Recv" wait looks at.
    void Stop(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    // Forgets the pending function; options and device state are read at every run.
    bool Rewind() override;

    // Runs the list's functions in order with progress events; a time-out ends the run only for
    // a function whose onTimeout is set.
    virtual void RunPacketList(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams,
                               const CQDPCPacketList* pList, bool bRequest);
    // Receives the replies of the pending function, or without one waits out the time-out.
    virtual void RecvMethod(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams);
    // Options from the engine constants of this instance, then "timeout" and "retry" parameters.
    virtual void ReadOptions(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams);
    virtual void ProcessFunction(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams,
                                 const CQDPCPacketList* pList, const CQDPCFunction* pFunction,
                                 const CQDPCPacketFormat* pFormat, bool bRequest);
    // Writes the packet to the transport: once per subnet (useSubnet), per listed address
    // (useToAddrList, 1 ms after every fifth of the first 500) or once.
    virtual void SendPacket(CQDModuleParamCollection* pParams, CQDModuleInstance* pTransport,
                            const CQDPCFunction* pFunction, const CQDPCPacketDataFormat* pDataFormat,
                            const CQDPCPacket* pPacket);
    // Reads datagrams until one is accepted or tolerated; EQDTimeoutException after the timeout.
    virtual void ReceiveReply(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams,
                              const CQDPCFunction* pFunction, const CQDPCPacketFormat* pFormat,
                              const CQDPCPacketDataFormat* pDataFormat, const CQDPCPacket* pSent);
    virtual const CQDPCPacketFormat* FindPacketFormat(const char* name) const;
    // The verdict on one datagram (deciphered in place); an error result that the function's
    // flags do not tolerate raises EQDErrorResultException. Never raises for malformed input.
    virtual int EvaluateReply(CQDTarget* pTarget, CQDPCPacket* pReply, const CQDPCPacket* pSent,
                              const CQDPCFunction* pFunction, const CQDPCPacketFormat* pFormat,
                              const CQDPCPacketDataFormat* pDataFormat);
    // The MAC address filter: the reply's MAC field against the request's or the device's.
    virtual bool IsExpectedDevice(const CQDPCPacket* pReply, const CQDPCPacket* pSent,
                                  const CQDPCPacketDataFormat* pDataFormat,
                                  const CQDPCPacketDataFormat* pRecvDataFormat) const;
    // Sets the format's result property to the reply's result, or empties it before a send.
    virtual void SetResultProperty(CQDTarget* pTarget, const CQDPCPacketFormat* pFormat, bool bReply,
                                   unsigned short result);
    // "QDPC", with a format "QDPC(<device type>-<function> <upper-case letter>)".
    virtual CQDString GetProtocolName(unsigned char letter, const CQDPCPacketFormat* pFormat) const;

    // Sets the device state at once.
    void SetDeviceState(int nVersion, unsigned char byEncryptionMode, unsigned char byEncryptionType,
                        unsigned char byDeviceNumber, const CQDMACAddress& mac);

    virtual bool IsUseSubnet() const;
    virtual bool IsUseToAddrList() const;
    virtual int GetRetry() const;
    virtual int GetTimeout() const;
    virtual CQDPCPacket* GetSendPacket();
    virtual CQDPCPacket* GetRecvPacket();
    virtual int GetDeviceVersion() const;
    virtual bool IsUnicast() const;
    virtual unsigned char GetEncryptionMode() const;
    virtual unsigned char GetEncryptionType() const;
    virtual unsigned char GetDeviceNumber() const;
    virtual const CQDMACAddress& GetMACAddress() const;
    // The target's property at the path the driver's key-property table gives the key; null
    // without a target, a driver or a path. The caller holds the target's lock.
    virtual CQDProperty* GetKeyProperty(CQDTarget* pTarget, const char* key, bool create) const;
    // Resets the device state, then reads it from the request's target under its lock:
    // "QDPCVersion", "DeviceNumber", "EncryptionMode", "EncryptionType", "MACAddress" (six
    // bytes of binary, else parsed text); the version goes through the driver's version map.
    virtual void ReadDeviceState(CQDModuleParamCollection* pParams);
    // ReadDeviceState again; true when the state differs from the one held before.
    bool RefreshDeviceState(CQDModuleParamCollection* pParams);
    CQDMDQDPC* GetDriver() const { return m_pDriver; }
    // A MAC address from a property: a binary value of six bytes as it is, any other value read
    // as text (":" and "-" ignored).
    static void ReadMACAddress(const CQDProperty& property, CQDMACAddress& mac);

private:
    int m_nDeviceVersion = 0;
    unsigned char m_byEncryptionMode = 0;
    unsigned char m_byEncryptionType = 0;
    unsigned char m_byDeviceNumber = 0;
    CQDMACAddress m_MACAddress;
    CQDPCPacket m_SendPacket;
    CQDPCPacket m_RecvPacket;
    bool m_bUseSubnet = false;
    bool m_bUseToAddrList = false;
    int m_nRetry = 1;
    int m_nTimeout = 10000;
    bool m_bUnicast = true;
    CQDString m_strPacketListSuffix;
    std::atomic<bool> m_bStop{false};
    const CQDPCPacketFormat* m_pPendingFormat = nullptr;
    const CQDPCPacketDataFormat* m_pPendingDataFormat = nullptr;
    const CQDPCFunction* m_pPendingFunction = nullptr;
    // The plain request of the pending function, which its replies are judged against.
    CQDPCPacket m_PendingSent;
    CQDMDQDPC* m_pDriver = nullptr;
};
