// modules - module drivers
// QDPC: CQDPC, the QDPC protocol engine of one module instance.
#pragma once

#include "QDMACAddress.h"
#include "QDPCPacket.h"
#include "QDString.h"

class CQDMDQDPC;

// CQDPC: the device state read from the target (protocol version, EncryptionMode,
// EncryptionType, device number, MAC address), the send and receive packets, and the request
// options with their defaults.
class CQDPC
{
public:
    explicit CQDPC(CQDMDQDPC* pDriver = nullptr);
    virtual ~CQDPC();
    CQDPC(const CQDPC&) = delete;
    CQDPC& operator=(const CQDPC&) = delete;

    // Sets the device state at once (the reader of the target's properties calls this).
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
    CQDMDQDPC* GetDriver() const { return m_pDriver; }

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
    CQDMDQDPC* m_pDriver = nullptr;
};
