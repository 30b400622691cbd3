// CoreModule - core communication library
// CEncryptFactory: the process-wide table of named payload ciphers, filled with the library's own
// ciphers before the first look-up.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "VLEncrypt/Encrypt.h"

namespace vlq
{

// Names under which the library's registration files the two ciphers.
extern const char* const kVLCipherMode0;
extern const char* const kVLCipherOpenSSL;

class CEncryptFactory
{
public:
    // Makes one cipher with new; the caller owns it.
    class Creator
    {
    public:
        virtual IEncrypt* Create() = 0;
        virtual ~Creator() = default;
    };

    // The one factory, created on first use so that static registrations find it ready.
    static CEncryptFactory& GetInstance();

    // Adds the creator (not owned) under the name: 0; 0x80000003 and an error line when the name is
    // taken or the creator is null.
    uint32_t Register(const std::string& strName, Creator* pCreator);
    // A new cipher of that name: 0; 0x80000003 (pCipher untouched) for an unknown name;
    // 0x80000005, logged, when memory runs out.
    uint32_t Create(const std::string& strName, IEncrypt*& pCipher) const;

    CEncryptFactory(const CEncryptFactory&) = delete;
    CEncryptFactory& operator=(const CEncryptFactory&) = delete;

private:
    CEncryptFactory() = default;
    // The table for a look-up, with the library's own ciphers registered.
    const std::map<std::string, Creator*>& Creators() const;

    std::map<std::string, Creator*> m_mapCreators;
};

// The creator of a cipher class with a default constructor.
template <class TCipher>
class TEncryptCreator : public CEncryptFactory::Creator
{
public:
    IEncrypt* Create() override { return new TCipher(); }
};

// Register "QDPCMode0" and "OpenSSL": 0, or 0x80000003 when the name is taken.
uint32_t SupportMode0();
uint32_t SupportOpenSSL();

} // namespace vlq
