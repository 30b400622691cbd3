// cmapi - module engine
// QDSubnetInfo: CQDSubnetInfo, one network address with its subnet mask.
#pragma once

#include "QDString.h"

// CQDSubnetInfo: a subnet that a directed-broadcast search reaches (or, in the to-address list,
// a destination address). The texts are not checked: malformed ones are held as they are.
class CQDSubnetInfo
{
public:
    CQDSubnetInfo();
    CQDSubnetInfo(const CQDSubnetInfo& other);
    virtual ~CQDSubnetInfo();

    virtual CQDString& GetAddress();
    // A null text empties it.
    virtual void SetAddress(const char* address);
    virtual CQDString& GetMask();
    virtual void SetMask(const char* mask);
    virtual CQDSubnetInfo& operator=(const CQDSubnetInfo& other);

    // The directed-broadcast address: every address bit that the mask leaves clear is set
    // ("192.168.10.0" / "255.255.255.0" gives "192.168.10.255"). An address that is not a dotted
    // IPv4 text gives "0.0.0.0"; a mask that is not one leaves the address as it is. No name is
    // ever resolved.
    CQDString GetMaskedAddress() const;

protected:
    CQDString m_strAddress;
    CQDString m_strMask;
};
