// modules - module drivers
// QDPCPacketDataFormat: CQDPCPacketDataFormat, one candidate layout of a QDPC data area.
#include "QDPCPacketDataFormat.h"

#include <cstring>

#include "QDException.h"
#include "QDMDQDPC.h"
#include "QDPCCompareVersion.h"
#include "QDPCField.h"
#include "QDPCFieldDefinition.h"
#include "QDPCPacket.h"
#include "QDTargetLock.h"

namespace
{
// Describes one possible layout of a data area and moves values between the packet and a target
// with it. Load reads the selection criteria and the fields once; Matches then tells whether the
// layout suits a given device version, result and letter. BuildData and ParseData leave the field
// work to the inherited list and add the start position and the target's lock.
constexpr const char* kModule = "QDMDQDPC";
constexpr const char* kFile = "QDPCPacketFormat";
} // namespace

CQDPCPacketDataFormat::CQDPCPacketDataFormat() = default;

CQDPCPacketDataFormat::~CQDPCPacketDataFormat() = default;

void CQDPCPacketDataFormat::Load(CQDMDQDPC* pDriver, const CQDXmlElement* pElement)
{
    QD_WRAP_BEGIN
    if (pDriver == nullptr || pElement == nullptr)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    const CQDString version = QDPCAttribute(pElement, "version");
    // Without a version the number stays 0.
    if (version.GetLength() > 0)
        m_nVersion = pDriver->VersionTextToNumber(version);
    m_strResult = QDPCAttribute(pElement, "result");
    // The text must convert to exactly two bytes, as "0100" does to 01 00, because Matches
    // compares both.
    if (m_strResult.GetLength() > 0 && m_strResult.HexStringToBinary(m_byResult, 2) != 2)
        QDPCThrowDefineError(kFile, __LINE__, pElement, "result");
    m_strPacketTypes = QDPCAttribute(pElement, "packetType");
    CQDPCFieldList::Load(pElement);

    int nPos = 0;
    for (const CQDPCField* field : GetFields())
    {
        // An offset of 1 or more moves the position; anything lower means the field follows the
        // one before. After fields of 2 and 4 bytes a MAC field is at 6, but if the second field
        // has offset 10, it is at 14.
        if (field->GetOffset() >= 1)
            nPos = field->GetOffset();
        if (field->GetType() == QDPC_FIELD_MAC_ADDRESS)
        {
            m_nMACFieldOffset = nPos;
            break;
        }
        nPos += field->GetSize();
    }
    QD_WRAP_END(kModule, kFile)
}

int CQDPCPacketDataFormat::GetVersion() const { return m_nVersion; }
const CQDString& CQDPCPacketDataFormat::GetPacketTypes() const { return m_strPacketTypes; }
const CQDString& CQDPCPacketDataFormat::GetResultText() const { return m_strResult; }
const unsigned char* CQDPCPacketDataFormat::GetResultCode() const { return m_byResult; }
int CQDPCPacketDataFormat::GetMACFieldOffset() const { return m_nMACFieldOffset; }

bool CQDPCPacketDataFormat::Matches(const CQDMDQDPC* /*pDriver*/, int nVersion, const unsigned char* result,
                                    unsigned char letter) const
{
    if (QDPCCompareVersion(nVersion, m_nVersion) < 0)
        return false;
    // A criterion is skipped when the layout does not state it or the caller passes null here or 0
    // for the letter.
    if (m_strResult.GetLength() > 0 && result != nullptr && std::memcmp(result, m_byResult, 2) != 0)
        return false;
    // The text is a set of single letters: "RS" accepts 'R' or 'S'.
    if (m_strPacketTypes.GetLength() > 0 && letter != 0)
        return std::memchr(m_strPacketTypes.GetBuffer(), letter, static_cast<size_t>(m_strPacketTypes.GetLength())) !=
               nullptr;
    return true;
}

bool CQDPCPacketDataFormat::BuildData(CQDPC* pEngine, const CQDPCFunction* pFunction, CQDPCPacket* pPacket,
                                      CQDTarget* pTarget) const
{
    QD_WRAP_BEGIN
    CQDTargetLock lock(pTarget);
    int nPos = CQDPCPacket::kHeaderSize;
    return Build(pEngine, pFunction, pPacket, pTarget, nullptr, &nPos);
    QD_WRAP_END(kModule, kFile)
}

void CQDPCPacketDataFormat::ParseData(CQDPC* pEngine, const CQDPCFunction* pFunction, CQDPCPacket* pPacket,
                                      CQDTarget* pTarget) const
{
    QD_WRAP_BEGIN
    if (pTarget == nullptr)
        return;
    int nPos = CQDPCPacket::kHeaderSize;
    // Runs before the lock is taken, so a body that is too short fails without touching the
    // target.
    Measure(pFunction, pPacket, &nPos);
    CQDTargetLock lock(pTarget);
    // Measure works on the same position variable, so Parse needs it set back to the start of the
    // data area.
    nPos = CQDPCPacket::kHeaderSize;
    Parse(pEngine, pFunction, pPacket, pTarget, nullptr, &nPos);
    QD_WRAP_END(kModule, kFile)
}
