// QDStdShare - base library
// QDVariant: CQDVariant, the typed value of properties, module parameters, dialog values and scripts.
#pragma once

#include <cstdint>

#include "QDByteArray.h"
#include "QDDateTime.h"
#include "QDSocketAddress.h"
#include "QDString.h"

// Known to the base library by name only: the XML library supplies it (QDVariantDocumentIF.h).
class CQDXmlDocument;
class IQDVariantObjectIF;

// Kinds of CQDVariant (GetType).
enum QD_VARIANT_TYPE : int
{
    QD_VT_EMPTY = 0,
    QD_VT_BOOL = 1,
    QD_VT_CHAR = 2,
    QD_VT_BYTE = 3,
    QD_VT_SHORT = 4,
    QD_VT_USHORT = 5,
    QD_VT_INT = 6,
    QD_VT_UINT = 7,
    QD_VT_LONG = 8,      // 32 bits, like int
    QD_VT_ULONG = 9,     // 32 bits, like uint
    QD_VT_INT64 = 10,
    QD_VT_UINT64 = 11,
    QD_VT_FLOAT = 12,
    QD_VT_DOUBLE = 13,
    QD_VT_STRING = 14,
    QD_VT_BINARY = 15,
    QD_VT_DATETIME = 16,
    QD_VT_SOCKETADDRESS = 17,
    QD_VT_XMLDOCUMENT = 18,
    QD_VT_REFERENCE = 19,
    QD_VT_OBJECT = 20
};

// CQDVariant: one value of one of 21 kinds plus a modified flag.
//
// Kinds 14 to 18 own their held object (deep copies on assignment); kinds 19 (reference to another
// variant) and 20 (IQDVariantObjectIF) hold a pointer that is never owned and never null.
// The getters (GetBool .. GetObject) are strict: only for exactly their kind, else
// EQDInvalidCallException. The conversions (ToBool .. ToSocketAddress) never raise for an
// unsuitable kind; they follow references and objects and return the caller's default.
// The modified flag is set whenever the kind or the value changes and is used by the owners of
// variants to find the values to send to a device.
//
// CQDProperty, CQDModuleParam and CDUIIOData derive from this class: the order of the virtual
// operations below is fixed, and derived classes append theirs after ToSocketAddress.
class CQDVariant
{
public:
    CQDVariant();
    // Starts empty and runs operator= (kind, deep copy of the value, modified flag).
    CQDVariant(const CQDVariant& other);

    virtual ~CQDVariant();
    // Assign(source, true).
    virtual CQDVariant& operator=(const CQDVariant& other);
    // Debug text "[value]" with "(is modify)" when the flag is set. A variant marked secret shows
    // no value.
    virtual CQDString Dump() const;
    virtual int GetType() const;
    // The kind seen through references and objects.
    virtual int GetValueType() const;

    virtual bool GetBool() const;
    virtual char GetChar() const;
    virtual unsigned char GetByte() const;
    virtual short GetShort() const;
    virtual unsigned short GetUShort() const;
    virtual int GetInt() const;
    virtual unsigned int GetUInt() const;
    virtual int32_t GetLong() const;
    virtual uint32_t GetULong() const;
    virtual int64_t GetInt64() const;
    virtual uint64_t GetUInt64() const;
    virtual float GetFloat() const;
    virtual double GetDouble() const;
    virtual CQDString& GetString() const;
    // The first byte of the held array (NULL for an empty array); the length is GetSize().
    virtual unsigned char* GetBinary() const;
    virtual CQDDateTime& GetDateTime() const;
    virtual CQDSocketAddress& GetSocketAddress() const;
    virtual CQDXmlDocument& GetXmlDocument() const;
    virtual CQDVariant* GetReference() const;
    virtual IQDVariantObjectIF* GetObject() const;
    // Size of the value in bytes (strings, arrays and documents by their length).
    virtual int GetSize() const;

    // Changes the kind: the old value is released, a new empty held object created for kinds 14
    // to 18, and the modified flag set. The same kind changes nothing.
    virtual void SetType(int type);
    virtual void SetEmpty();
    virtual void SetBool(bool value);
    virtual void SetChar(char value);
    virtual void SetByte(unsigned char value);
    virtual void SetShort(short value);
    virtual void SetUShort(unsigned short value);
    virtual void SetInt(int value);
    virtual void SetUInt(unsigned int value);
    virtual void SetLong(int32_t value);
    virtual void SetULong(uint32_t value);
    virtual void SetInt64(int64_t value);
    virtual void SetUInt64(uint64_t value);
    virtual void SetFloat(float value);
    virtual void SetDouble(double value);
    // EQDInvalidParamException for a negative length or NULL bytes with a positive length.
    virtual void SetBinary(const void* bytes, int length);
    virtual void SetBinary(const CQDByteArray& bytes);
    virtual void SetDateTime(const CQDDateTime& value);
    virtual void SetXmlDocument(const CQDXmlDocument& value);
    // NULL empties the variant. A pointer that would close a chain of references onto this
    // variant raises EQDInvalidParamException.
    virtual void SetReference(CQDVariant* value);
    // NULL empties the variant.
    virtual void SetObject(IQDVariantObjectIF* value);
    // Assigns the text's bytes, then relabels the held string with the charset (no conversion).
    virtual void SetString(const char* text, int charset);
    // Takes the string's bytes and charset.
    virtual void SetString(const CQDString& value);
    virtual void SetSocketAddress(const CQDSocketAddress& value);
    // Sets the time-zone bias of a held date-time (kind 16 only).
    virtual void ForwardToValue(int bias);
    // Sets the time-of-day-only flag of a held date-time (kind 16 only).
    virtual void SetDateTimeFlag(bool timeOnly);
    // Takes the source's own kind and value (a reference or object as the same pointer); with
    // copyModify the modified flag becomes the source's.
    virtual void Assign(const CQDVariant& source, bool copyModify);
    // Assigns through references and objects on both sides.
    virtual void SetValue(const CQDVariant& source);
    // This variant becomes the source converted to the kind.
    virtual void ChangeType(int type, const CQDVariant& source);
    // Equality decided by this variant's kind, the other converted to it (not symmetric).
    virtual bool IsEqual(const CQDVariant& other) const;
    virtual bool IsNumeric() const;

    virtual bool ToBool(bool def) const;
    virtual char ToChar(char def) const;
    virtual unsigned char ToByte(unsigned char def) const;
    virtual short ToShort(short def) const;
    virtual unsigned short ToUShort(unsigned short def) const;
    virtual int ToInt(int def) const;
    virtual unsigned int ToUInt(unsigned int def) const;
    virtual int32_t ToLong(int32_t def) const;
    virtual uint32_t ToULong(uint32_t def) const;
    virtual int64_t ToInt64(int64_t def) const;
    virtual uint64_t ToUInt64(uint64_t def) const;
    virtual float ToFloat(float def) const;
    virtual double ToDouble(double def) const;
    // def may be NULL (empty text).
    virtual CQDString ToString(const char* def) const;
    // defBytes may be NULL; used for the empty kind only.
    virtual CQDByteArray ToBinary(const void* defBytes, int defLength) const;
    virtual CQDDateTime ToDateTime() const;
    // defHost may be NULL ("0.0.0.0").
    virtual CQDSocketAddress ToSocketAddress(const char* defHost) const;

    // Releases the value (kind 0) and clears the modified flag.
    void Clear();
    bool IsEmpty() const;
    bool IsModify() const;
    void SetModify(bool modify);
    void ResetModify();

    // Marks the value as secret (a password): Dump then shows no value. The mark survives Clear
    // and changes of the value, and is taken over by Assign (and so by copies) from a marked
    // source and by operator results from a marked operand.
    void SetSecret(bool secret);
    // The own mark, or the mark of a referenced variant or of an object's value.
    bool IsSecret() const;

    // Operators of the script language. Results are new values; none changes its operands.
    // Unsuitable operands raise EQDInvalidParamException, as do integer division and remainder
    // by zero.
    CQDVariant operator+(const CQDVariant& right) const;
    CQDVariant operator-(const CQDVariant& right) const;
    CQDVariant operator*(const CQDVariant& right) const;
    CQDVariant operator/(const CQDVariant& right) const;
    CQDVariant operator%(const CQDVariant& right) const;
    CQDVariant operator&(const CQDVariant& right) const;
    CQDVariant operator|(const CQDVariant& right) const;
    CQDVariant operator^(const CQDVariant& right) const;
    CQDVariant operator<<(const CQDVariant& right) const;
    CQDVariant operator>>(const CQDVariant& right) const;
    CQDVariant operator~() const;
    bool operator<(const CQDVariant& right) const;
    bool operator<=(const CQDVariant& right) const;
    bool operator>(const CQDVariant& right) const;
    bool operator>=(const CQDVariant& right) const;
    bool operator==(const CQDVariant& right) const;
    bool operator!=(const CQDVariant& right) const;
    // Both operands are evaluated (no short-circuit); ToBool(false) of each.
    bool operator&&(const CQDVariant& right) const;
    bool operator||(const CQDVariant& right) const;

    // Operator codes of the binary arithmetic and comparison operators.
    enum class EOperator
    {
        Mul, Div, Add, Sub, Mod, And, Or, Xor, Shl, Shr,
        Less, LessEqual, Greater, GreaterEqual
    };

private:
    // Computes on the value bytes in place (QDVariantFastPath.h).
    friend class CQDVariantFastPath;

    template <class T>
    T Load() const;
    template <class T>
    void Store(T value);
    template <class T>
    T* Held() const;
    template <class T>
    T ToNumber(T (CQDVariant::*conversion)(T) const, T def) const;
    template <class T>
    T NumberFromOwnKind(T def) const;
    template <class T>
    void SetNumber(int type, T value);

    void ReleaseValue();
    // The value of the object of kind 20, read into a new variant.
    CQDVariant ObjectValue() const;
    CQDVariant Arithmetic(EOperator op, const CQDVariant& right) const;
    bool Comparison(EOperator op, const CQDVariant& right) const;
    void ChangeToXmlDocument(const CQDVariant& source);

    // The flags sit in the padding after the kind, so a variant is three words.
    int32_t m_nType;
    bool m_bModify;
    bool m_bSecret;
    alignas(8) unsigned char m_abyValue[8];
};

inline CQDVariant::~CQDVariant()
{
    // Only the kinds that own their held object have anything to free; the rest end as they are.
    if (m_nType >= QD_VT_STRING && m_nType <= QD_VT_XMLDOCUMENT)
        ReleaseValue();
}
