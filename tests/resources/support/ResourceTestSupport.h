// resources tests - support
// ResourceTestSupport: where the built resources and their sources are, the generic NIF model's
// paths, and the packet lists of the definitions read through the protocol modules' own classes.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "QDVariant.h"

class CQDLocalizeUtility;
class CQDXmlDocument;
class CQDXmlElement;

std::string ResourceSourceDir();
std::string BuiltArchivePath();
std::string BuiltOptionsPath();
// <build>/Resources/Settings, with the folders Resources, TemplateSet and HELP.
std::string BuiltResourceRoot();

// A localizer over a language root (folders "Default" and the languages) for one language; an
// empty language reads Default only.
CQDLocalizeUtility Localizer(const std::string& root, const char* language);

// The bytes of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// A fresh folder under /tmp, removed with everything in it by the destructor.
class CScratch
{
public:
    CScratch();
    ~CScratch();
    CScratch(const CScratch&) = delete;
    CScratch& operator=(const CScratch&) = delete;
    const std::string& Root() const { return m_strRoot; }

private:
    std::string m_strRoot;
};

// Runs the command line through the shell with standard error into a file; the exit status (-1
// when the command did not exit) and the error text.
int RunTool(const std::string& command, std::string& errors);

// A plain XML file of the sources, parsed.
std::unique_ptr<CQDXmlDocument> ParseSourceFile(const std::string& relativePath);

// A factory value of the model: its type as the model names it ("string", "byte", "ipv4" ...)
// and its text.
struct SModelValue
{
    std::string strType;
    std::string strValue;
};
// Every factory value of the model by property path: "Value" paths and, for each table, path +
// "." + row index + "." + cell name.
std::map<std::string, SModelValue> ModelValues();
// The model's value as a device's property holds it ("byte" a byte, "ushort" an unsigned short,
// "integer" a long, "timeticks" an unsigned long, every other type a string).
CQDVariant ModelVariant(const SModelValue& model);
// The paths of ModelValues.
std::set<std::string> ModelPaths();

// The element children of element with that tag (any tag for null), in document order.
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
