// cmapi - module engine
// QDDefineFormatException: EQDDefineFormatException, the refusal of a definition element or attribute.
#include "QDDefineFormatException.h"

// Keeps the names of the refused element and attribute for the error text, storing an empty string
// for a null name so that GetMessage can join them without a test.
EQDDefineFormatException::EQDDefineFormatException(const char* module, const char* file, int line,
                                                   const char* tagName, const char* attributeName)
    : EQDException(module, file, line),
      m_strTagName(tagName != nullptr ? tagName : ""),
      m_strAttributeName(attributeName != nullptr ? attributeName : "")
{
}

CQDString EQDDefineFormatException::GetName() const { return CQDString("EQDDefineFormatException"); }

// GetName is virtual, so a derived class puts its own name in front. Tag "Module" with attribute
// "name" ends in "Tag name=Module: Attribute name=name".
CQDString EQDDefineFormatException::GetMessage() const
{
    CQDString text = GetName();
    text += ": Tag name=";
    text += m_strTagName;
    text += ": Attribute name=";
    text += m_strAttributeName;
    return text;
}

const CQDString& EQDDefineFormatException::GetTagName() const { return m_strTagName; }

const CQDString& EQDDefineFormatException::GetAttributeName() const { return m_strAttributeName; }
