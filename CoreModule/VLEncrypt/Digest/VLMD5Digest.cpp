// CoreModule - core communication library
// VLMD5Digest: the one-shot MD5 digest, computed by Poco's MD5 engine.
#include "VLMD5Digest.h"

#include <cstring>

#include <Poco/MD5Engine.h>

namespace vlq
{

int MD5Digest(const unsigned char* data, unsigned char* digest, int length)
{
    if (data == nullptr || digest == nullptr || length <= 0)
        return 0;
    try
    {
        Poco::MD5Engine engine;
        engine.update(data, static_cast<unsigned>(length));
        const Poco::DigestEngine::Digest& result = engine.digest();
        if (result.size() != static_cast<size_t>(kMD5DigestSize))
            return 0;
        std::memcpy(digest, result.data(), kMD5DigestSize);
        return 1;
    }
    catch (...)
    {
        return 0;
    }
}

} // namespace vlq
