// QDStdShare - base library
// QDMD5: CQDMD5, computes and holds the 16-byte MD5 digest (RFC 1321) of a byte block.
#include "QDMD5.h"

#include <cstring>

#include "QDException.h"
#include "VLMD5Digest.h"

namespace
{

static_assert(CQDMD5::kDigestSize == vlq::kMD5DigestSize, "digest sizes differ");

// MD5 of the empty message (RFC 1321 test suite): d41d8cd98f00b204e9800998ecf8427e. The shared
// digest routine computes nothing for zero bytes, so that one value is held here.
constexpr unsigned char kEmptyMessageDigest[CQDMD5::kDigestSize] = {0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00, 0xb2, 0x04,
                                                                    0xe9, 0x80, 0x09, 0x98, 0xec, 0xf8, 0x42, 0x7e};

} // namespace

CQDMD5::CQDMD5() { std::memset(m_byDigest, 0, sizeof(m_byDigest)); }

CQDMD5::~CQDMD5() { explicit_bzero(m_byDigest, sizeof(m_byDigest)); }

bool CQDMD5::Compute(const void* data, int length)
{
    QD_WRAP_BEGIN
        if (length < 0 || (data == nullptr && length > 0))
        {
            std::memset(m_byDigest, 0, sizeof(m_byDigest));
            QD_THROW(EQDInvalidParamException, "QDMDQDPCEncrypt", "QDMD5");
        }
        if (length == 0)
            std::memcpy(m_byDigest, kEmptyMessageDigest, sizeof(m_byDigest));
        else
            vlq::MD5Digest(static_cast<const unsigned char*>(data), m_byDigest, length);
        return true;
    QD_WRAP_END("QDMDQDPCEncrypt", "QDMD5")
}

const unsigned char* CQDMD5::GetDigest() const { return m_byDigest; }

int CQDMD5::GetDigestSize() const { return kDigestSize; }
