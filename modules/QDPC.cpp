// modules - module drivers
// QDPC: CQDPC, the QDPC protocol engine of one module instance.
#include "QDPC.h"

#include "QDException.h"
#include "QDMDQDPC.h"
#include "QDModuleParamCollection.h"
#include "QDProperty.h"
#include "QDTarget.h"
#include "QDTargetLock.h"

namespace
{
constexpr const char* kModule = "QDMDQDPC";
constexpr const char* kFile = "QDPC";
} // namespace

CQDPC::CQDPC(CQDMDQDPC* pDriver) : m_pDriver(pDriver) {}

CQDPC::~CQDPC() = default;

void CQDPC::Terminate(CQDModuleInstance* /*pInstance*/, CQDModuleParamCollection* /*pParams*/) {}

void CQDPC::CallMethod(CQDModuleInstance* /*pInstance*/, CQDModuleParamCollection* /*pParams*/)
{
    QD_THROW(EQDUnsupportedException, kModule, kFile);
}

void CQDPC::Stop(CQDModuleInstance* /*pInstance*/, CQDModuleParamCollection* /*pParams*/) { m_bStop = true; }

void CQDPC::SetDeviceState(int nVersion, unsigned char byEncryptionMode, unsigned char byEncryptionType,
                           unsigned char byDeviceNumber, const CQDMACAddress& mac)
{
    m_nDeviceVersion = nVersion;
    m_byEncryptionMode = byEncryptionMode;
    m_byEncryptionType = byEncryptionType;
    m_byDeviceNumber = byDeviceNumber;
    m_MACAddress = mac;
}

CQDProperty* CQDPC::GetKeyProperty(CQDTarget* pTarget, const char* key, bool create) const
{
    QD_WRAP_BEGIN
    if (pTarget == nullptr || m_pDriver == nullptr)
        return nullptr;
    const CQDString* path = m_pDriver->GetKeyPropertyPath(key);
    if (path == nullptr)
        return nullptr;
    CQDProperty* root = pTarget->GetRootProperty();
    return root != nullptr ? root->FindProperty(path->GetBuffer(), create) : nullptr;
    QD_WRAP_END(kModule, kFile)
}

void CQDPC::ReadDeviceState(CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
    unsigned char byVersion = 0;
    m_byEncryptionMode = 0;
    m_byEncryptionType = 0;
    m_byDeviceNumber = 0;
    m_MACAddress.Clear();
    CQDTarget* target = pParams != nullptr ? pParams->GetTarget() : nullptr;
    if (target != nullptr)
    {
        CQDTargetLock lock(target);
        if (const CQDProperty* p = GetKeyProperty(target, "QDPCVersion", false))
            byVersion = p->ToByte(0);
        if (const CQDProperty* p = GetKeyProperty(target, "DeviceNumber", false))
            m_byDeviceNumber = p->ToByte(0);
        if (const CQDProperty* p = GetKeyProperty(target, "EncryptionMode", false))
            m_byEncryptionMode = p->ToByte(0);
        if (const CQDProperty* p = GetKeyProperty(target, "EncryptionType", false))
            m_byEncryptionType = p->ToByte(0);
        if (const CQDProperty* p = GetKeyProperty(target, "MACAddress", false))
            ReadMACAddress(*p, m_MACAddress);
    }
    m_nDeviceVersion = m_pDriver != nullptr ? m_pDriver->VersionCharToNumber(byVersion) : 0;
    QD_WRAP_END(kModule, kFile)
}

void CQDPC::ReadMACAddress(const CQDProperty& property, CQDMACAddress& mac)
{
    const CQDByteArray bytes = property.ToBinary(nullptr, 0);
    if (property.GetValueType() == QD_VT_BINARY && bytes.GetSize() == 6)
        mac.SetBytes(bytes.GetData());
    else
        mac.Parse(property.ToString(nullptr).GetBuffer());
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
