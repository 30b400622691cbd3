// CoreModule - core communication library
// CEncryptFactory: the process-wide table of named payload ciphers, filled with the library's own
// ciphers before the first look-up.
#include "VLEncrypt/EncryptFactory.h"

#include <new>

#include "VLEncrypt/VLMode0.h"
#include "VLEncrypt/VLOpenSSLWrapper.h"
#include "VLLog/VLLog.h"
#include "VLSDK/StaticRegistration.h"
#include "VLSDK/VLResultCode.h"

namespace vlq
{

// Keeps one table from cipher name to creator object and makes ciphers from it. A look-up by
// Create goes through Creators, which calls RegisterBuiltInComponents first; Register writes to
// the table directly, without that step. The Support functions at the end each file one cipher
// class through Register.
const char* const kVLCipherMode0 = "QDPCMode0";
const char* const kVLCipherOpenSSL = "OpenSSL";

CEncryptFactory& CEncryptFactory::GetInstance()
{
    static CEncryptFactory s_factory;
    return s_factory;
}

const std::map<std::string, CEncryptFactory::Creator*>& CEncryptFactory::Creators() const
{
    RegisterBuiltInComponents();
    return m_mapCreators;
}

uint32_t CEncryptFactory::Register(const std::string& strName, Creator* pCreator)
{
    // emplace leaves an existing entry alone, so the first creator registered under a name stays.
    // A null creator is refused before the table is touched.
    if (pCreator == nullptr || !m_mapCreators.emplace(strName, pCreator).second)
    {
        CVLLog::Error("%s:%x %s ALREADY EXISTS!", "Register", VL_E_INVALID_ARG, strName);
        return VL_E_INVALID_ARG;
    }
    return VL_OK;
}

uint32_t CEncryptFactory::Create(const std::string& strName, IEncrypt*& pCipher) const
{
    const auto it = Creators().find(strName);
    if (it == Creators().end())
        return VL_E_INVALID_ARG;
    // Only a failed allocation becomes a result code; another exception from a cipher's
    // constructor would pass to the caller.
    try
    {
        pCipher = it->second->Create();
    }
    catch (const std::bad_alloc& e)
    {
        CVLLog::Error("%s:%x %s", "Create", VL_E_OUT_OF_MEMORY, e.what());
        return VL_E_OUT_OF_MEMORY;
    }
    return VL_OK;
}

namespace
{

template <class TCipher>
uint32_t RegisterCipher(const char* szName)
{
    // The table holds a bare pointer, so the creator must outlive each look-up; a static gives one
    // lasting creator per cipher class.
    static TEncryptCreator<TCipher> s_creator;
    return CEncryptFactory::GetInstance().Register(szName, &s_creator);
}

} // namespace

uint32_t SupportMode0()
{
    return RegisterCipher<CVLMode0>(kVLCipherMode0);
}

uint32_t SupportOpenSSL()
{
    return RegisterCipher<CVLOpenSSLWrapper>(kVLCipherOpenSSL);
}

} // namespace vlq
