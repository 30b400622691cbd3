// modules - module drivers
// QDPCField: CQDPCField, one field of a QDPC data area.
#pragma once

#include <cstdint>

#include "QDPCFieldType.h"
#include "QDString.h"

class CQDPCFieldList;
class CQDXmlElement;

// CQDPCField: name, wire type, optional fixed position ("offset" > 0: byte 14 + offset), size,
// property path, default value and an owned nested record list. Made only by
// CQDPCFieldList::Load and read-only afterwards.
class CQDPCField
{
public:
    // How a repeated record list ends.
    static constexpr int32_t kTerminateFF = 0;
    static constexpr int32_t kTerminateFFFF = 1;
    static constexpr int32_t kTerminateNone = 2;

    CQDPCField();
    ~CQDPCField();
    CQDPCField(const CQDPCField&) = delete;
    CQDPCField& operator=(const CQDPCField&) = delete;

    // Reads "name", "propertyPath", "type", "size", "offset", "defaultValue", "terminate" and the
    // nested "Field" elements. EQDDefineFormatException ("QDMDQDPC", "QDPCField") naming "name"
    // (missing or empty) or "size" (missing where the type needs one, negative, or below the
    // width of a fixed-width type).
    void Load(const CQDXmlElement* pElement);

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
    CQDString m_strName;
    int32_t m_nOffset = 0;
    int32_t m_nSize = 0;
    QDPC_FIELD_TYPE m_eType = QDPC_FIELD_UNKNOWN;
    int32_t m_eTerminate = kTerminateNone;
    CQDString m_strDefaultValue;
    CQDString m_strPropertyPath;
    CQDPCFieldList* m_pFieldList = nullptr;
};
