// simulator - loopback device simulator
// DevSimXml: the few reads of the house XML documents that the simulator's files and the
// definitions need: parsing a text or a file, the element children with a tag, attributes.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CQDXmlDocument;
class CQDXmlElement;

// Parses the text; the XML layer's exception (EQDXmlException) passes on.
std::unique_ptr<CQDXmlDocument> DevSimParseXml(const std::string& strText);
// The whole file; EQDOpenException or EQDIOException with the path when it cannot be read.
std::string DevSimReadFile(const std::string& strPath);
// The element children of pElement (null: none) named strTag, in document order.
std::vector<CQDXmlElement*> DevSimChildren(CQDXmlElement* pElement, const char* szTag);
// The attribute's text; empty when it is absent.
std::string DevSimAttribute(CQDXmlElement* pElement, const char* szName);
bool DevSimHasAttribute(CQDXmlElement* pElement, const char* szName);

// CDevSimXmlFile: an input file of the simulator (the device file, the model) parsed, with its
// text kept so that a refusal names the line it is about.
class CDevSimXmlFile
{
public:
    // Parses the text; one that is not well-formed raises EDevSimFileException with the line where
    // the XML reader stopped. strPath names the file in messages (empty: a text of no file).
    CDevSimXmlFile(std::string strText, std::string strPath);
    ~CDevSimXmlFile();
    CDevSimXmlFile(const CDevSimXmlFile&) = delete;
    CDevSimXmlFile& operator=(const CDevSimXmlFile&) = delete;

    // The document element, or null.
    CQDXmlElement* Root() const;
    // Raises EDevSimFileException saying strReason, on the line of pElement's start tag (of the
    // attribute szName in it when given and written there; null element: no line).
    [[noreturn]] void Refuse(CQDXmlElement* pElement, const char* szName, const std::string& strReason) const;
    // The line (from 1) of pElement's start tag, or of its attribute szName; 0 when not found.
    int LineOf(CQDXmlElement* pElement, const char* szName) const;

private:
    std::string m_strText;
    std::string m_strPath;
    std::unique_ptr<CQDXmlDocument> m_spDocument;
};
