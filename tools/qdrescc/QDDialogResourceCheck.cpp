// qdrescc - resource checker
#include "QDDialogResourceCheck.h"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "QDEngineBindings.h"
#include "QDResourceSource.h"
#include "QDTextReference.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlNamedNodeMap.h"
#include "QDXmlNodeList.h"
#include "QDXmlWalk.h"

namespace
{

using TSource = std::unique_ptr<CQDResourceSource>;

// Cross-checks a folder of dialog resources and adds what does not match to a problem list.
// CChecker first collects the engine's bindings, then loads the app and template documents and
// sorts them by root element into two definition sets. Translations are compared with their
// Default files along the way, and once both sets are complete, text references, data types and
// default values are checked inside each set. Loaded sources are kept by path and shared by all
// steps, so a document is parsed once however many checks use it.
std::string Text(const CQDString& text) { return text.GetBuffer(); }
std::string Name(CQDXmlElement* element) { return Text(element->GetNodeName()); }
std::string Attribute(CQDXmlElement* element, const char* name) { return Text(element->GetAttribute(name)); }

// The entries of a folder with the extension, sorted; subfolders when the extension is empty.
std::vector<std::string> List(const std::string& folder, const std::string& extension)
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, the same as a folder without matching
    // entries.
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return names;
    while (dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const bool folderEntry = entry->d_type == DT_DIR;
        // The name must be longer than the extension, which leaves out a file called just ".xml"
        // and keeps the compare position in range.
        if (extension.empty() ? folderEntry
                              : !folderEntry && name.size() > extension.size() &&
                                    name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
            names.push_back(name);
    }
    closedir(dir);
    // readdir gives no fixed order; sorting makes the problems come out in the same order on each
    // run.
    std::sort(names.begin(), names.end());
    return names;
}

// Direct child elements with the tag, or of any name when tag is null. A null element gives an
// empty list, so callers can pass a root without checking it.
std::vector<CQDXmlElement*> Children(CQDXmlElement* element, const char* tag)
{
    std::vector<CQDXmlElement*> out;
    CQDXmlNodeList* children = element != nullptr ? element->GetChildNodes() : nullptr;
    const int count = children != nullptr ? children->GetLength() : 0;
    for (int i = 0; i < count; ++i)
    {
        IQDXmlNode* child = children->Item(i);
        if (child->GetNodeType() == QD_XML_ELEMENT_NODE && (tag == nullptr || child->GetNodeName() == tag))
            out.push_back(static_cast<CQDXmlElement*>(child));
    }
    return out;
}

// The character filter rejects what strtoll would accept, such as leading blanks, and the end
// check rejects what the filter lets through: "5-3" stops at the minus and "+" converts nothing.
// On failure value may already have been changed, so use it only when the result is true.
bool ReadInteger(const std::string& text, long long& value)
{
    if (text.empty() || text.find_first_not_of("+-0123456789") != std::string::npos)
        return false;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return end != nullptr && *end == '\0';
}

// The sources of one definition set: its documents by kind.
struct SDefinitionSet
{
    std::string strName;
    std::vector<CQDResourceSource*> strings;     // English (Default) string files
    std::vector<CQDResourceSource*> documents;   // layouts, data types, setting items, peculiar files
};

// Holds the state of one run. The sources belong to m_Sources, and the definition sets only point
// to them, so a set must not outlive the checker.
class CChecker
{
public:
    CChecker(const std::string& folder, CQDResourceProblems& problems) : m_strFolder(folder), m_Problems(problems) {}

    void Run()
    {
        CQDResourceSource* qdpc = Load(m_strFolder + "/engine/QDPC.xml");
        CQDResourceSource* snmp = Load(m_strFolder + "/engine/SNMP.xml");
        // Must come before any document is filed, because File checks DeviceInformation documents
        // against these bindings at once. An engine file that failed to load is passed on as a
        // null root.
        m_Bindings.Collect(qdpc != nullptr ? qdpc->GetRoot() : nullptr, snmp != nullptr ? snmp->GetRoot() : nullptr);

        SDefinitionSet app{"app", {}, {}};
        for (const std::string& name : List(m_strFolder + "/app/Default", ".xml"))
            File(app, Load(m_strFolder + "/app/Default/" + name));
        SDefinitionSet templates{"templates", {}, {}};
        for (const std::string& name : List(m_strFolder + "/templates", ".xml"))
            File(templates, Load(m_strFolder + "/templates/" + name));

        for (const std::string& language : List(m_strFolder + "/app", ""))
        {
            // Default is the side the others are compared with, so it is not a language of its own
            // here.
            if (language == "Default")
                continue;
            const std::vector<std::string> files = List(m_strFolder + "/app/" + language, ".xml");
            for (const char* required : {"StringInfo.xml", "WindowStrings.xml"})
            {
                // CompareLanguage goes by the files that a language folder does have, so an absent
                // file has to be noticed here.
                if (std::find(files.begin(), files.end(), required) == files.end())
                    m_Problems.Add(m_strFolder + "/app/" + language, 0, required, "", "missing in this language");
            }
            CompareLanguage(m_strFolder + "/app/Default", m_strFolder + "/app/" + language);
        }
        // Templates have no Default folder: the English files lie in the folder itself and the
        // translations in its subfolders.
        for (const std::string& language : List(m_strFolder + "/templates", ""))
            CompareLanguage(m_strFolder + "/templates", m_strFolder + "/templates/" + language);

        // The sets stay separate, so an app document cannot refer to a string or item that only
        // the templates define.
        for (SDefinitionSet* set : {&app, &templates})
            CheckSet(*set);
    }

private:
    // Returns the source from the cache or loads it; null means that it could not be loaded. The
    // pointer stays valid as long as the checker.
    CQDResourceSource* Load(const std::string& path)
    {
        auto found = m_Sources.find(path);
        if (found != m_Sources.end())
            return found->second.get();
        TSource source(new CQDResourceSource);
        std::string reason;
        if (!source->Load(path, reason))
        {
            m_Problems.AddLoadFailure(*source, reason);
            // The failure is remembered too, so a second request for the path returns null without
            // reporting the same problem again.
            m_Sources[path] = nullptr;
            return nullptr;
        }
        // The source is moved into the map first and the pointer is then taken from the stored
        // entry, which is now its owner.
        return (m_Sources[path] = std::move(source)).get();
    }

    // Sorts by the name of the root element, not by the file name. DeviceInformation is checked on
    // the spot and joins no list, so CheckSet does not see its attributes.
    void File(SDefinitionSet& set, CQDResourceSource* source)
    {
        if (source == nullptr || source->GetRoot() == nullptr)
            return;
        const std::string root = Name(source->GetRoot());
        if (root == "StringInfo")
        {
            CheckIds(*source);
            set.strings.push_back(source);
        }
        else if (root == "DeviceInformation")
            CheckDeviceInformation(*source);
        else
            set.documents.push_back(source);
    }

    // The ids of a string file.
    static std::set<std::string> Ids(CQDResourceSource& source)
    {
        std::set<std::string> ids;
        for (CQDXmlElement* s : Children(source.GetRoot(), "s"))
            ids.insert(Attribute(s, "id"));
        return ids;
    }

    // An id is given once and never empty (the table would keep the first, the second is lost).
    void CheckIds(CQDResourceSource& source)
    {
        std::set<std::string> ids;
        for (CQDXmlElement* s : Children(source.GetRoot(), "s"))
        {
            const std::string id = Attribute(s, "id");
            // insert tells by its second value whether the id was new; an id given three times is
            // therefore reported twice, at the second and the third element.
            if (id.empty())
                m_Problems.Add(source, s, "s", "id", "empty id");
            else if (!ids.insert(id).second)
                m_Problems.Add(source, s, "s", "id", "\"" + id + "\" is defined twice");
        }
    }

    // Every string file of a language folder against the Default file of its name.
    void CompareLanguage(const std::string& defaultFolder, const std::string& languageFolder)
    {
        for (const std::string& name : List(languageFolder, ".xml"))
        {
            CQDResourceSource* translated = Load(languageFolder + "/" + name);
            // The same file is asked for once per language, and the cache hands out the document
            // already loaded.
            CQDResourceSource* english = Load(defaultFolder + "/" + name);
            if (translated == nullptr || english == nullptr || translated->GetRoot() == nullptr ||
                Name(translated->GetRoot()) != "StringInfo")
                continue;
            CheckIds(*translated);
            const std::set<std::string> theirs = Ids(*translated);
            // With a and b in the Default file and b and c in the translation, c is reported at
            // its element in the translation and a at its element in the Default file.
            const std::set<std::string> ours = Ids(*english);
            for (CQDXmlElement* s : Children(translated->GetRoot(), "s"))
            {
                if (ours.count(Attribute(s, "id")) == 0)
                    m_Problems.Add(*translated, s, "s", "id", "\"" + Attribute(s, "id") + "\" is missing from " +
                                                                 english->GetPath());
            }
            for (CQDXmlElement* s : Children(english->GetRoot(), "s"))
            {
                if (theirs.count(Attribute(s, "id")) == 0)
                    m_Problems.Add(*english, s, "s", "id", "\"" + Attribute(s, "id") + "\" is missing from " +
                                                             translated->GetPath());
            }
        }
    }

    // Works in two passes over the documents, because a reference may stand before its definition
    // or in another document of the set.
    void CheckSet(SDefinitionSet& set)
    {
        // The ids of all the set's string files are merged, so a reference may be met by any of
        // them.
        std::set<std::string> ids;
        for (CQDResourceSource* strings : set.strings)
        {
            const std::set<std::string> more = Ids(*strings);
            ids.insert(more.begin(), more.end());
        }
        // Data types and items by name, from every document of the set (peculiar sections too).
        std::map<std::string, CQDXmlElement*> types;
        std::set<std::string> items;
        for (CQDResourceSource* document : set.documents)
        {
            QDForEachElement(document->GetRoot(), [&](CQDXmlElement* element, CQDXmlElement*) {
                // Only IOData names become targets for "d:" references; IODataArray elements have
                // their type checked below but are not collected.
                if (Name(element) == "DataType")
                    types.emplace(Attribute(element, "name"), element);
                else if (Name(element) == "IOData")
                    items.insert(Attribute(element, "name"));
            });
        }
        for (CQDResourceSource* document : set.documents)
        {
            QDForEachElement(document->GetRoot(), [&](CQDXmlElement* element, CQDXmlElement*) {
                CheckReferences(*document, element, ids, items);
                const std::string tag = Name(element);
                if (tag == "IOData" || tag == "IODataArray")
                    CheckItemType(*document, element, types);
                else if (tag == "DataType")
                    CheckDefault(*document, element);
            });
        }
    }

    // Looks up the text references in the attributes of one element: ids holds the string ids of
    // the set, items the names of its IOData elements.
    void CheckReferences(CQDResourceSource& source, CQDXmlElement* element, const std::set<std::string>& ids,
                         const std::set<std::string>& items)
    {
        CQDXmlNamedNodeMap* attributes = element->GetAttributes();
        const int count = attributes != nullptr ? attributes->GetLength() : 0;
        for (int i = 0; i < count; ++i)
        {
            IQDXmlNode* attribute = attributes->Item(i);
            const std::string name = Text(attribute->GetNodeName());
            // Whether an attribute holds a text reference depends on the element's name as well as
            // its own, so both are passed.
            if (!QDIsTextReferenceAttribute(Name(element).c_str(), name.c_str()))
                continue;
            std::string text = Text(attribute->GetNodeValue());
            // A prefix is one character and a colon. One that is not handled below stays part of
            // the text, so "x:Title" is looked up whole as a string id.
            const std::string prefix = text.size() >= 2 && text[1] == ':' ? text.substr(0, 2) : "";
            // These two prefixes and empty texts name neither a string id nor an item, so there is
            // nothing to look up.
            if (prefix == "f:" || prefix == "r:" || text.empty())
                continue;
            if (prefix == "d:")
            {
                // "d:Speed" needs an IOData element named "Speed" somewhere in the set.
                if (items.count(text.substr(2)) == 0)
                    m_Problems.Add(source, element, Name(element), name, "no item \"" + text.substr(2) + "\"");
                continue;
            }
            // "s:Title", "l:Title" and plain "Title" all lead to the id "Title".
            if (prefix == "s:" || prefix == "l:")
                text = text.substr(2);
            if (ids.count(text) == 0)
                m_Problems.Add(source, element, Name(element), name, "string id \"" + text + "\" is missing from en");
        }
    }

    void CheckItemType(CQDResourceSource& source, CQDXmlElement* item, const std::map<std::string, CQDXmlElement*>& types)
    {
        const std::string type = Attribute(item, "dataType");
        // An empty dataType is looked up like any other name, so it is reported unless a type with
        // an empty name exists.
        if (types.count(type) == 0)
            m_Problems.Add(source, item, Name(item) + " " + Attribute(item, "name"), "dataType",
                           "unknown data type \"" + type + "\"");
    }

    // The default against the type's integer bounds, its largest length and its enumeration.
    void CheckDefault(CQDResourceSource& source, CQDXmlElement* type)
    {
        const std::vector<CQDXmlElement*> defaults = Children(type, "DefaultValue");
        // Only the first DefaultValue counts, and a type without one is checked as if its default
        // were empty text.
        const std::string value = defaults.empty() ? "" : Attribute(defaults.front(), "value");
        const std::string where = "DataType " + Attribute(type, "name");
        long long number = 0;
        // An empty or non-numeric default is not numeric, which switches off the two bound checks
        // but leaves the length, Empty and enumeration rules in force.
        const bool numeric = ReadInteger(value, number);
        for (CQDXmlElement* rule : Children(type, nullptr))
        {
            const std::string tag = Name(rule);
            long long limit = 0;
            // A bound includes its own value unless equal is "false".
            const bool equal = Attribute(rule, "equal") != "false";
            if ((tag == "MinValue" || tag == "MaxValue") && numeric && ReadInteger(Attribute(rule, "value"), limit))
            {
                // For MinValue 5 and default 5, the test is 5 < 5 when the bound is included,
                // which passes, and 5 <= 5 when it is not, which is reported.
                const bool below = equal ? number < limit : number <= limit;
                const bool above = equal ? number > limit : number >= limit;
                if ((tag == "MinValue" && below) || (tag == "MaxValue" && above))
                    m_Problems.Add(source, rule, where, "DefaultValue", "the default " + value + " fails " + tag);
            }
            else if ((tag == "MaxLength" || tag == "MaxSize") && ReadInteger(Attribute(rule, "value"), limit) &&
                     static_cast<long long>(value.size()) > limit)
            {
                // A default exactly as long as the limit passes; a limit that is not an integer is
                // not applied.
                m_Problems.Add(source, rule, where, "DefaultValue", "the default is longer than " + tag);
            }
            else if (tag == "Empty" && Attribute(rule, "value") == "false" && value.empty())
            {
                m_Problems.Add(source, rule, where, "DefaultValue", "the default is empty");
            }
            else if (tag == "EnumerationList")
            {
                // Values are compared as text, so "01" does not match "1", and a list without
                // entries accepts no default.
                bool found = false;
                for (CQDXmlElement* entry : Children(rule, "Enumeration"))
                    found = found || Attribute(entry, "value") == value;
                if (!found)
                    m_Problems.Add(source, rule, where, "DefaultValue", "the default is not an enumeration value");
            }
        }
    }

    // Takes each element below the Data elements and compares its source path with what the engine
    // bindings can read or write.
    void CheckDeviceInformation(CQDResourceSource& source)
    {
        for (CQDXmlElement* data : Children(source.GetRoot(), "Data"))
        {
            for (CQDXmlElement* item : Children(data, nullptr))
            {
                const std::string ioType = Attribute(item, "qdduigen:ioType");
                std::string path = Attribute(item, "qdduigen:source");
                // A fixed item or one without a source has no path to look up.
                if (ioType == "fix" || path.empty())
                    continue;
                // An array is tested through its entry 1: the source "a.b" with childpath "c"
                // becomes "a.b.1.c".
                if (Attribute(item, "array") == "true")
                    path += ".1." + Attribute(item, "childpath");
                // A path known in either direction exists. Only "out" items go on to need a
                // writable one, so an item is reported for one of the two reasons, not both.
                if (!m_Bindings.IsReadable(path) && !m_Bindings.IsWritable(path))
                    m_Problems.Add(source, item, Name(item), "qdduigen:source",
                                   "\"" + path + "\" is no QDPC field or SNMP object path of the engine definitions");
                else if (ioType == "out" && !m_Bindings.IsWritable(path))
                    m_Problems.Add(source, item, Name(item), "qdduigen:ioType",
                                   "\"" + path + "\" is written by no setting function and no SetRequest");
            }
        }
    }

    std::string m_strFolder;
    CQDResourceProblems& m_Problems;
    // Owns the sources by path; a null entry marks a path that failed to load.
    std::map<std::string, TSource> m_Sources;
    // Filled once at the start of Run and only queried after that.
    CQDEngineBindings m_Bindings;
};

} // namespace

// Expects the subfolders engine, app and templates below folder. Nothing is returned: the outcome
// is what has been added to problems, and the loaded documents are freed with the checker.
void CheckDialogResourceSources(const std::string& folder, CQDResourceProblems& problems)
{
    CChecker checker(folder, problems);
    checker.Run();
}
