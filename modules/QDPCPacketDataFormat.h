// modules - module drivers
// QDPCPacketDataFormat: CQDPCPacketDataFormat, one candidate layout of a QDPC data area.
#pragma once

#include "QDPCFieldList.h"
#include "QDString.h"

class CQDMDQDPC;
class CQDPC;
class CQDPCFunction;
class CQDPCPacket;
class CQDTarget;
class CQDXmlElement;

// CQDPCPacketDataFormat: the fields of a request's or a reply's data area, chosen by device
// version, result code and packet type letter.
class CQDPCPacketDataFormat : public CQDPCFieldList
{
public:
    CQDPCPacketDataFormat();
    ~CQDPCPacketDataFormat() override;

    // Reads a "SendDataFormat" or "RecvDataFormat" element: "version" (through the driver),
    // "result" (two hex bytes), "packetType" and the "Field" children, then finds the MAC field
    // offset.
    virtual void Load(CQDMDQDPC* pDriver, const CQDXmlElement* pElement);
    virtual int GetVersion() const;
    virtual const CQDString& GetPacketTypes() const;
    virtual const CQDString& GetResultText() const;
    virtual const unsigned char* GetResultCode() const;
    // Offset from the start of the data area of the first MACAddress field, -1 without one.
    virtual int GetMACFieldOffset() const;
    // Whether a device of version nVersion qualifies, the result bytes (may be null) equal a
    // given result text, and the letter (0: any) is one of the packet types.
    virtual bool Matches(const CQDMDQDPC* pDriver, int nVersion, const unsigned char* result,
                         unsigned char letter) const;
    // Under the target's lock (none without a target) writes the fields from byte 14; true when
    // a property written was modified.
    virtual bool BuildData(CQDPC* pEngine, const CQDPCFunction* pFunction, CQDPCPacket* pPacket,
                           CQDTarget* pTarget) const;
    // Under the target's lock reads the fields from byte 14 into the target's properties. The
    // whole body is measured first: one that runs past the data raises EQDInvalidParamException
    // before any property is written.
    virtual void ParseData(CQDPC* pEngine, const CQDPCFunction* pFunction, CQDPCPacket* pPacket,
                           CQDTarget* pTarget) const;

private:
    using CQDPCFieldList::Load;

    int m_nVersion = 0;
    CQDString m_strResult;
    unsigned char m_byResult[2] = {0, 0};
    CQDString m_strPacketTypes;
    int m_nMACFieldOffset = -1;
};
