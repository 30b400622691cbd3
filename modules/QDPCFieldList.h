// modules - module drivers
// QDPCFieldList: CQDPCFieldList, an ordered, owning list of QDPC fields.
#pragma once

#include <cstddef>
#include <vector>

class CQDPC;
class CQDPCField;
class CQDPCFunction;
class CQDPCPacket;
class CQDProperty;
class CQDTarget;
class CQDXmlElement;

// CQDPCFieldList: the fields of one data layout or one repeated record, in definition order.
class CQDPCFieldList
{
public:
    CQDPCFieldList();
    virtual ~CQDPCFieldList();
    CQDPCFieldList(const CQDPCFieldList&) = delete;
    CQDPCFieldList& operator=(const CQDPCFieldList&) = delete;

    // Appends one field for every child element named exactly "Field". A field that fails to load
    // is deleted and its EQDDefineFormatException passes on; the fields before it stay.
    virtual void Load(const CQDXmlElement* pElement);
    // CQDPCField::Build of every field in order; true when any of them returned true.
    virtual bool Build(CQDPC* pProtocol, const CQDPCFunction* pFunction, CQDPCPacket* pPacket, CQDTarget* pTarget,
                       CQDProperty* pParent, int* pPos) const;
    // CQDPCField::Parse of every field in order.
    virtual void Parse(CQDPC* pProtocol, const CQDPCFunction* pFunction, CQDPCPacket* pPacket, CQDTarget* pTarget,
                       CQDProperty* pParent, int* pPos) const;
    // CQDPCField::Measure of every field in order.
    void Measure(const CQDPCFunction* pFunction, CQDPCPacket* pPacket, int* pPos) const;

    bool IsEmpty() const { return m_Fields.empty(); }
    int GetCount() const { return static_cast<int>(m_Fields.size()); }
    const CQDPCField* GetAt(int index) const { return m_Fields.at(static_cast<size_t>(index)); }
    const std::vector<CQDPCField*>& GetFields() const { return m_Fields; }

private:
    std::vector<CQDPCField*> m_Fields;
};
