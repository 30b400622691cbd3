// resources tests - support
// ResourceTestSupport: where the built resources and their sources are, the generic NIF model's
// paths, and the packet lists of the definitions read through the protocol modules' own classes.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

class CQDXmlDocument;
class CQDXmlElement;

std::string ResourceSourceDir();
std::string BuiltArchivePath();
std::string BuiltOptionsPath();

// A plain XML file of the sources, parsed.
std::unique_ptr<CQDXmlDocument> ParseSourceFile(const std::string& relativePath);

// Every property path the model gives a factory value: "Value" paths and, for each table, path +
// "." + row index + "." + cell name.
std::set<std::string> ModelPaths();

// The element children of element with that tag, in document order.
std::vector<CQDXmlElement*> ChildElements(CQDXmlElement* element, const char* tag);
// Every descendant element with that tag, in document order.
void CollectElements(CQDXmlElement* element, const char* tag, std::vector<CQDXmlElement*>& out);
std::string Attribute(CQDXmlElement* element, const char* name);

// The packet lists of the "QDPC" and "SNMP" documents as their drivers read them: the number of
// QDPC functions and of SNMP PDUs and operations of each list name. Loading raises the
// definitions' own format errors.
class CDefinitionCounts
{
public:
    CDefinitionCounts(CQDXmlElement* qdpcRoot, CQDXmlElement* snmpRoot);
    ~CDefinitionCounts();
    int QDPCCount(const std::string& list) const;
    int SNMPCount(const std::string& list) const;

private:
    struct SImpl;
    std::unique_ptr<SImpl> m_pImpl;
};
