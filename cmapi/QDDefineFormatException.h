// cmapi - module engine
// QDDefineFormatException: EQDDefineFormatException, the refusal of a definition element or attribute.
#pragma once

#include "QDException.h"

// EQDDefineFormatException: raised by the definition readers of the engine and of the protocol
// drivers when an element or one of its attributes is unusable. The tag name is the text by which
// the reader names the element (its whole XML text, or its tag name); the attribute name the
// attribute in question. Both are UTF-8.
class EQDDefineFormatException : public EQDException
{
public:
    EQDDefineFormatException(const char* module, const char* file, int line, const char* tagName,
                             const char* attributeName);
    CQDString GetName() const override;
    // "EQDDefineFormatException: Tag name=<tag>: Attribute name=<attribute>".
    CQDString GetMessage() const override;
    virtual const CQDString& GetTagName() const;
    virtual const CQDString& GetAttributeName() const;

private:
    CQDString m_strTagName;
    CQDString m_strAttributeName;
};
