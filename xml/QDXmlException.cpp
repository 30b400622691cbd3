// xml - XML documents
// QDXmlException: EQDXmlException, the failures of the DOM, the document reader and the writer.
#include "QDXmlException.h"

#include <string>

#include "QDXmlNode.h"

// Carries an XML failure as two codes plus optional texts, and builds the readable message from
// them only when asked. The node is turned into text during construction and its pointer is not
// kept, so the exception stays usable after the node is destroyed. A NULL text or node leaves its
// string empty, and GetMessage then omits that part.
EQDXmlException::EQDXmlException(const char* module, const char* file, int line, int xmlErrorCode,
                                 int parserErrorCode, const char* text, IQDXmlNode* node)
    : EQDException(module, file, line),
      m_nXmlErrorCode(xmlErrorCode),
      m_nParserErrorCode(parserErrorCode),
      m_strErrorText(text == nullptr ? "" : text)
{
    if (node != nullptr)
        m_strNodeText = node->ToString(false);
}

CQDString EQDXmlException::GetName() const { return CQDString("EQDXmlException"); }

const char* EQDXmlException::GetParserErrorName(int parserErrorCode)
{
    // The position in the array is the parser code, so the order must not change.
    static const char* const kNames[] = {"PXP_NO_ERROR",
                                         "PXP_SYNTAX_ERROR",
                                         "PXP_ENCODING_DISAGREEMENT_ERROR",
                                         "PXP_INPUT_STREAM_ERROR",
                                         "PXP_NOT_SUPPORT_ENCODING_ERROR",
                                         "PXP_MEMORY_ALLOCATION_ERROR",
                                         "PXP_BUFFER_OVERFLOW_ERROR"};
    // The limit follows the array's size; the cast keeps the comparison signed, and negative codes
    // are refused first.
    if (parserErrorCode < 0 || parserErrorCode >= static_cast<int>(sizeof kNames / sizeof kNames[0]))
        return "Unknown";
    return kNames[parserErrorCode];
}

// Appends only the parts that are set. Code 4 without texts gives "EQDXmlException: Xml error
// code=4".
CQDString EQDXmlException::GetMessage() const
{
    CQDString str = GetName();
    str += ": Xml error code=";
    str += std::to_string(m_nXmlErrorCode).c_str();
    // The parser code has meaning only for this error. Parser code 1 adds " : Parser error
    // code=1(PXP_SYNTAX_ERROR)".
    if (m_nXmlErrorCode == QD_XML_ERROR_PARSER)
    {
        str += " : Parser error code=";
        str += std::to_string(m_nParserErrorCode).c_str();
        str += "(";
        str += GetParserErrorName(m_nParserErrorCode);
        str += ")";
    }
    if (m_strErrorText.GetLength() > 0)
    {
        str += " : ";
        str += m_strErrorText;
    }
    if (m_strNodeText.GetLength() > 0)
    {
        str += " : ";
        str += m_strNodeText;
    }
    return str;
}

int EQDXmlException::GetXmlErrorCode() const { return m_nXmlErrorCode; }

int EQDXmlException::GetParserErrorCode() const { return m_nParserErrorCode; }

const CQDString& EQDXmlException::GetErrorText() const { return m_strErrorText; }

const CQDString& EQDXmlException::GetNodeText() const { return m_strNodeText; }
