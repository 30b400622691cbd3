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
// The whole file; EQDIOException when it cannot be read.
std::string DevSimReadFile(const std::string& strPath);
// The element children of pElement (null: none) named strTag, in document order.
std::vector<CQDXmlElement*> DevSimChildren(CQDXmlElement* pElement, const char* szTag);
// The attribute's text; empty when it is absent.
std::string DevSimAttribute(CQDXmlElement* pElement, const char* szName);
bool DevSimHasAttribute(CQDXmlElement* pElement, const char* szName);
