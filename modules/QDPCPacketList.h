// modules - module drivers
// QDPCPacketList: CQDPCPacketList, the named, ordered functions that one QDPC request runs.
#pragma once

#include <vector>

#include "QDString.h"

class CQDMDQDPC;
class CQDPCFunction;
class CQDXmlElement;

// CQDPCPacketList: owns its functions, in document order (the order in which they are sent).
// The order of the virtual operations is fixed.
class CQDPCPacketList
{
public:
    CQDPCPacketList();
    virtual ~CQDPCPacketList();
    CQDPCPacketList(const CQDPCPacketList&) = delete;
    CQDPCPacketList& operator=(const CQDPCPacketList&) = delete;

    virtual const CQDString& GetName() const;
    virtual void SetName(const CQDString& name);
    // Appends, then loads, one function per child element named exactly "Function"; a function
    // that fails to load stays appended and its error passes on.
    virtual void Load(CQDMDQDPC* pDriver, CQDXmlElement* pElement);
    // Position of the first function; a position is valid while !IsEnd(position).
    virtual int GetFirst() const;
    virtual bool IsEnd(int position) const;
    virtual int GetCount() const;
    // The function at a valid position, else null.
    const CQDPCFunction* GetAt(int position) const;

private:
    CQDString m_strName;
    std::vector<CQDPCFunction*> m_Functions;
};
