// xml - XML documents
// QDXmlException: EQDXmlException, the failures of the DOM, the document reader and the writer.
#pragma once

#include "QDException.h"

class IQDXmlNode;

// XML error codes.
enum : int
{
    QD_XML_ERROR_VERSION = 1,       // the declaration names a version other than "1.0"
    QD_XML_ERROR_INDEX = 2,         // index out of range
    QD_XML_ERROR_INVALID_NAME = 3,  // a name or comment that cannot be written as XML that parses back
    QD_XML_ERROR_NULL = 4,          // NULL argument, or no owner document to create a node with
    QD_XML_ERROR_PARSER = 5,        // the parser reported an error; the parser code is set
};

class EQDXmlException : public EQDException
{
public:
    // With a node, its XML text (ToString) is kept as the node text.
    EQDXmlException(const char* module, const char* file, int line, int xmlErrorCode, int parserErrorCode,
                    const char* text, IQDXmlNode* node);
    CQDString GetName() const override;
    CQDString GetMessage() const override;
    virtual int GetXmlErrorCode() const;
    virtual int GetParserErrorCode() const;
    virtual const CQDString& GetErrorText() const;
    virtual const CQDString& GetNodeText() const;

    // "PXP_SYNTAX_ERROR" ... for the parser codes 0 to 6, "Unknown" for any other.
    static const char* GetParserErrorName(int parserErrorCode);

private:
    int m_nXmlErrorCode;
    int m_nParserErrorCode;
    CQDString m_strErrorText;
    CQDString m_strNodeText;
};

// Raises EQDXmlException with module "QDStd": QD_THROW_XML("QDXmlNodeList", QD_XML_ERROR_NULL, 0, NULL, NULL).
#define QD_THROW_XML(file, code, parserCode, text, node) \
    throw new EQDXmlException("QDStd", (file), __LINE__, (code), (parserCode), (text), (node))
