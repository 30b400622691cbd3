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
class CQDProperty;
class CQDTarget;

// CQDPC: the device state read from the target (protocol version, EncryptionMode,
// EncryptionType, device number, MAC address), the send and receive packets, and the request
// options with their defaults.
class CQDPC : public IQDModInstanceIF
{
public:
    explicit CQDPC(CQDMDQDPC* pDriver = nullptr);
    ~CQDPC() override;
    CQDPC(const CQDPC&) = delete;
    CQDPC& operator=(const CQDPC&) = delete;

    // Nothing to give up: the engine holds nothing outside itself.
    void Terminate(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    void CallMethod(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;
    // Sets the stop flag.
    void Stop(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) override;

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
    CQDMDQDPC* m_pDriver = nullptr;
};
