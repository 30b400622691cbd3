// modules - module drivers
// QDPC: CQDPC, the QDPC protocol engine of one module instance.
#include "QDPC.h"

CQDPC::CQDPC(CQDMDQDPC* pDriver) : m_pDriver(pDriver) {}

CQDPC::~CQDPC() = default;

void CQDPC::SetDeviceState(int nVersion, unsigned char byEncryptionMode, unsigned char byEncryptionType,
                           unsigned char byDeviceNumber, const CQDMACAddress& mac)
{
    m_nDeviceVersion = nVersion;
    m_byEncryptionMode = byEncryptionMode;
    m_byEncryptionType = byEncryptionType;
    m_byDeviceNumber = byDeviceNumber;
    m_MACAddress = mac;
}

bool CQDPC::IsUseSubnet() const { return m_bUseSubnet; }
bool CQDPC::IsUseToAddrList() const { return m_bUseToAddrList; }
int CQDPC::GetRetry() const { return m_nRetry; }
int CQDPC::GetTimeout() const { return m_nTimeout; }
CQDPCPacket* CQDPC::GetSendPacket() { return &m_SendPacket; }
CQDPCPacket* CQDPC::GetRecvPacket() { return &m_RecvPacket; }
int CQDPC::GetDeviceVersion() const { return m_nDeviceVersion; }
bool CQDPC::IsUnicast() const { return m_bUnicast; }
unsigned char CQDPC::GetEncryptionMode() const { return m_byEncryptionMode; }
unsigned char CQDPC::GetEncryptionType() const { return m_byEncryptionType; }
unsigned char CQDPC::GetDeviceNumber() const { return m_byDeviceNumber; }
const CQDMACAddress& CQDPC::GetMACAddress() const { return m_MACAddress; }
