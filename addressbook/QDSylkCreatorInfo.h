// addressbook - address-book exchange
// QDSylkCreatorInfo: CQDSylkCreatorInfo, the creator record that a SYLK file carries in its P record.
#pragma once

#include <cstdint>

#include "QDCreatorInfo.h"

// CQDSylkCreatorInfo: adds the kind of address book and the version of its layout; the text is
// name + category + ":" + kind + ":" + version, for example
// "KAVRO-SYLK:FileInfo:Scan-MailAddress:1.1".
class CQDSylkCreatorInfo : public CQDCreatorInfo
{
public:
    CQDSylkCreatorInfo();
    CQDSylkCreatorInfo(const CQDSylkCreatorInfo& other) = default;
    // A copy of the record, or an empty one for null.
    explicit CQDSylkCreatorInfo(const CQDSylkCreatorInfo* pOther);
    // Name, category and properties read through the other's getters; kind and version empty.
    explicit CQDSylkCreatorInfo(IQDCreatorInfo& other);
    CQDSylkCreatorInfo& operator=(const CQDSylkCreatorInfo&) = default;

    // Each piece as stored: the two colons stand also between empty pieces.
    CQDString GetText() override;
    virtual void SetKind(const CQDString& strKind);
    virtual CQDString& GetKind();
    virtual void SetVersion(const CQDString& strVersion);
    virtual CQDString& GetVersion();
    // The version before its first "." as a number (0 without "." or digits): 1.1 gives 1.
    virtual uint32_t GetMajorVersion();
    // The version after its first "." as a number (0 without "."): 1.10 gives 10, 1.1.2 gives 1.
    virtual uint32_t GetMinorVersion();

protected:
    CQDString m_strKind;
    CQDString m_strVersion;
};
