// modules - module drivers
// QDSLPAttr: CQDSLPAttr, one reply attribute of the SLP definitions and the conversion of its text.
#pragma once

#include <cstdint>
#include <string>

#include "QDString.h"

class CQDModuleController;
class CQDVariant;
class IQDXmlNode;

// Value types of an "Attr" element's "type".
enum : int
{
    QDSLP_TYPE_BOOLEAN = 0,
    QDSLP_TYPE_INTEGER = 1,
    QDSLP_TYPE_STRING = 2,
    QDSLP_TYPE_OPAQUE = 3,
    QDSLP_TYPE_HEXUINT32LE = 4,
    QDSLP_TYPE_HEXUINT32BE = 5
};

// CQDSLPAttr: the attribute tag as replies carry it, the device property it fills (relative to
// the target's root) and the type by which its text becomes the property's value. Read-only once
// loaded.
class CQDSLPAttr
{
public:
    CQDSLPAttr();
    virtual ~CQDSLPAttr();

    // Reads "name", "propertyPath" and "type" in that order; the first empty or absent one is a
    // definition error naming it. A type text that is none of the six names gives Boolean.
    virtual void Load(CQDModuleController* pController, IQDXmlNode* pNode);
    virtual const CQDString& GetName() const;
    virtual const CQDString& GetPropertyPath() const;
    virtual int GetType() const;

    // The reply text converted by the type into the value; false, the value untouched, when the
    // text does not decode (String, Opaque, the two hex types).
    bool Convert(const CQDString& text, CQDVariant& value) const;
    static bool Convert(int type, const CQDString& text, CQDVariant& value);

    // "\XX" escapes (two hexadecimal digits) to bytes, other characters copied; a zero byte adds
    // nothing. False for a backslash without two hexadecimal digits after it.
    static bool DecodeEscapes(const std::string& text, std::string& bytes);
    // "\FF" (the opaque marker) followed by one escape per byte, nothing else. False otherwise.
    static bool DecodeOpaque(const std::string& text, std::string& bytes);
    // Up to four bytes from hexadecimal digits ("0x" prefix allowed, an odd count gets a leading 0)
    // filled from the first of four zero bytes, read in the byte order (QD_BYTEORDER_...). False
    // when the text gives no byte or holds a character that is no hexadecimal digit.
    static bool DecodeHexUInt32(const CQDString& text, int order, uint32_t& value);

private:
    CQDString m_strName;
    CQDString m_strPropertyPath;
    int m_nType;
};
