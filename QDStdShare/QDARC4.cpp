// QDStdShare - base library
// QDARC4: CQDARC4, the payload stage of the discovery protocol; it passes the payload through unchanged.
#include "QDARC4.h"

#include "QDException.h"

CQDARC4::CQDARC4() : m_bKeySet(false) {}

CQDARC4::~CQDARC4() { m_bKeySet = false; }

void CQDARC4::SetKey(const unsigned char* key, int length)
{
    QD_WRAP_BEGIN
        if (key == nullptr || length <= 0)
            QD_THROW(EQDNullObjectException, "QDMDQDPCEncrypt", "QDARC4");
        m_bKeySet = true;
    QD_WRAP_END("QDMDQDPCEncrypt", "QDARC4")
}

void CQDARC4::Crypt(const unsigned char* in, unsigned char* out, int length)
{
    QD_WRAP_BEGIN
        if (in == nullptr || out == nullptr || length <= 0)
            QD_THROW(EQDNullObjectException, "QDMDQDPCEncrypt", "QDARC4");
        if (!m_bKeySet)
            QD_THROW(EQDNullObjectException, "QDMDQDPCEncrypt", "QDARC4");
    QD_WRAP_END("QDMDQDPCEncrypt", "QDARC4")
}
