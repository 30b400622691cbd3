// modules - module drivers
// QDPCPacketFormat: CQDPCPacketFormat, the data layouts of one QDPC device type and function.
#pragma once

#include <vector>

#include "QDString.h"

class CQDMDQDPC;
class CQDPCPacketDataFormat;
class CQDXmlElement;

// CQDPCPacketFormat: named by device type text + function text; a property path for the result
// code, a minimum version, the forced-cipher flag and the owned send and receive layouts in
// document order. The order of the virtual operations is fixed.
class CQDPCPacketFormat
{
public:
    CQDPCPacketFormat();
    virtual ~CQDPCPacketFormat();
    CQDPCPacketFormat(const CQDPCPacketFormat&) = delete;
    CQDPCPacketFormat& operator=(const CQDPCPacketFormat&) = delete;

    // Reads a "PacketFormat" element; EQDDefineFormatException ("QDMDQDPC", "QDPCPacketFormat")
    // naming "deviceType" or "function" when empty.
    virtual void Load(CQDMDQDPC* pDriver, const CQDXmlElement* pElement);
    virtual const CQDString& GetName() const;
    virtual const CQDString& GetDeviceTypeText() const;
    virtual const CQDString& GetFunctionText() const;
    virtual const CQDString& GetPropertyPath() const;
    virtual bool IsForceEncrypts() const;
    // The best layout of the receive or the send list that matches: the highest version wins,
    // among equal versions the last in the document; null without a match.
    virtual const CQDPCPacketDataFormat* FindDataFormat(const CQDMDQDPC* pDriver, bool bReceive, int nVersion,
                                                        const unsigned char* result, unsigned char letter) const;
    virtual const CQDPCPacketDataFormat* FindSendDataFormat(const CQDMDQDPC* pDriver, int nVersion,
                                                            unsigned char letter) const;
    virtual const CQDPCPacketDataFormat* FindRecvDataFormat(const CQDMDQDPC* pDriver, int nVersion,
                                                            const unsigned char* result, unsigned char letter) const;
    virtual int GetSendDataFormatCount() const;
    virtual int GetVersion() const;
    // A new layout loaded from the element; destroyed again when loading fails.
    virtual CQDPCPacketDataFormat* CreateDataFormat(CQDMDQDPC* pDriver, const CQDXmlElement* pElement);

private:
    CQDString m_strName;
    CQDString m_strDeviceType;
    CQDString m_strFunction;
    CQDString m_strPropertyPath;
    int m_nVersion = 0;
    bool m_bForceEncrypts = false;
    std::vector<CQDPCPacketDataFormat*> m_SendFormats;
    std::vector<CQDPCPacketDataFormat*> m_RecvFormats;
};
