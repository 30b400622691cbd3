// modules - module drivers
// QDPCField: CQDPCField, one field of a QDPC data area.
#pragma once

#include <cstdint>

#include "QDPCFieldType.h"
#include "QDString.h"

class CQDByteArray;
class CQDPC;
class CQDPCFieldList;
class CQDPCFunction;
class CQDPCPacket;
class CQDProperty;
class CQDTarget;
class CQDXmlElement;

// CQDPCField: name, wire type, optional fixed position ("offset" > 0: byte 14 + offset), size,
// property path, default value and an owned nested record list. Made only by
// CQDPCFieldList::Load and read-only afterwards.
// Coding: every operation takes an absolute byte position into the packet (header included)
// and moves it past what the field occupies. The caller holds the target's lock. Reading past
// the received data, or writing past the packet's capacity, raises the packet's
// EQDInvalidParamException. Passwords are never logged nor put into exception texts; the
// buffers that held them in clear are wiped.
class CQDPCField
{
public:
    // How a repeated record list ends.
    static constexpr int32_t kTerminateFF = 0;
    static constexpr int32_t kTerminateFFFF = 1;
    static constexpr int32_t kTerminateNone = 2;
    // At most this many records are read into one list.
    static constexpr int32_t kMaxRecords = 1024;

    CQDPCField();
    ~CQDPCField();
    CQDPCField(const CQDPCField&) = delete;
    CQDPCField& operator=(const CQDPCField&) = delete;

    // Reads "name", "propertyPath", "type", "size", "offset", "defaultValue", "terminate" and the
    // nested "Field" elements. EQDDefineFormatException ("QDMDQDPC", "QDPCField") naming "name"
    // (missing or empty) or "size" (missing where the type needs one, negative, or below the
    // width of a fixed-width type).
    void Load(const CQDXmlElement* pElement);

    // Writes the field's value from its property (the function's "FieldName" path, else the
    // field's own, below pParent or the target's root) and its records. True when a property
    // written (or one below it) is modified. A value too long for its length prefix raises
    // EQDInvalidParamException.
    bool Build(CQDPC* pProtocol, const CQDPCFunction* pFunction, CQDPCPacket* pPacket, CQDTarget* pTarget,
               CQDProperty* pParent, int* pPos) const;
    // Reads the field and its records into its property (created as needed). Without a target,
    // or for a field the function does not use, the position moves on by the size. With no data
    // left the property receives the default value and the position stays.
    void Parse(CQDPC* pProtocol, const CQDPCFunction* pFunction, CQDPCPacket* pPacket, CQDTarget* pTarget,
               CQDProperty* pParent, int* pPos) const;
    // Walks the field as Parse does for a target, storing nothing: raises where Parse would.
    void Measure(const CQDPCFunction* pFunction, CQDPCPacket* pPacket, int* pPos) const;
    // Decodes the value at *pPos into pProperty (may be null), sets *pLength to the bytes it
    // occupies and returns the record count of a numeric field with records (else 0).
    unsigned long ParseValue(CQDPCPacket* pPacket, CQDProperty* pProperty, int* pPos, int* pLength) const;
    // The password coded by the target's "CipherType" key property: 2 MD5 in lower-case hex,
    // 0xFFFF nothing, 1 Base64 (MIME lines), other values the bytes as they are. pOut holds at
    // most 512 bytes (more raises EQDInvalidParamException).
    void EncodePassword(CQDPC* pProtocol, CQDTarget* pTarget, const char* szPassword, CQDByteArray* pOut) const;

    // The type of a "type" text, compared without regard to case; QDPC_FIELD_UNKNOWN otherwise.
    static QDPC_FIELD_TYPE TypeFromText(const CQDString& text);
    // The default size of a type, -1 where "size" is required.
    static int32_t DefaultSize(QDPC_FIELD_TYPE eType);

    const CQDString& GetName() const { return m_strName; }
    int32_t GetOffset() const { return m_nOffset; }
    int32_t GetSize() const { return m_nSize; }
    QDPC_FIELD_TYPE GetType() const { return m_eType; }
    int32_t GetTerminate() const { return m_eTerminate; }
    const CQDString& GetDefaultValue() const { return m_strDefaultValue; }
    const CQDString& GetPropertyPath() const { return m_strPropertyPath; }
    const CQDPCFieldList* GetFieldList() const { return m_pFieldList; }
    // A nested list that holds at least one field.
    bool HasRecords() const;

private:
    void ParseWith(const CQDPCFunction* pFunction, CQDPCPacket* pPacket, CQDTarget* pTarget, CQDProperty* pParent,
                   int* pPos, bool bMeasure) const;
    void ParseRecords(const CQDPCFunction* pFunction, CQDPCPacket* pPacket, CQDTarget* pTarget, CQDProperty* pProperty,
                      int* pPos, unsigned long count, bool bMeasure) const;
    // Writes the value of the type at *pPos; returns the bytes the field occupies.
    int BuildValue(CQDPC* pProtocol, CQDPCPacket* pPacket, CQDTarget* pTarget, const CQDProperty* pProperty,
                   int pos) const;
    int BuildPassword(CQDPC* pProtocol, CQDPCPacket* pPacket, CQDTarget* pTarget, int pos) const;
    int BuildWEPKeys(CQDPCPacket* pPacket, CQDProperty* pProperty, int pos) const;
    void StoreDefault(CQDProperty* pProperty) const;
    // The property path for the function (its "FieldName" path, else the field's own).
    const CQDString& PathFor(const CQDPCFunction* pFunction) const;

    CQDString m_strName;
    int32_t m_nOffset = 0;
    int32_t m_nSize = 0;
    QDPC_FIELD_TYPE m_eType = QDPC_FIELD_UNKNOWN;
    int32_t m_eTerminate = kTerminateNone;
    CQDString m_strDefaultValue;
    CQDString m_strPropertyPath;
    CQDPCFieldList* m_pFieldList = nullptr;
};
