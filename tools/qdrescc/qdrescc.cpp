// qdrescc: the resource checker of the build. It holds the checks that no packer makes.
//
//   qdrescc options <defaults.xml> [<out>]   checks the option defaults and copies them to <out>
//   qdrescc check <resources> [<stamp>]      checks the dialog definitions and templates of the
//                                            source folder against each other and the engine
//                                            definitions (QDDialogResourceCheck.h), then writes
//                                            the stamp file
//
// "options" requires the root "Configs" with its format version ("xmlns"), every option key the
// application reads (with the log bookkeeping keys that the dialog logic writes into existing
// elements only), and numeric bounds with min <= default <= max. A failure prints
// "file:line: element, attribute: reason" and exits 2 without writing anything; the copy goes
// through a synced temporary file beside <out>, renamed into place.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "QDConfigOptionKeys.h"
#include "QDDialogResourceCheck.h"
#include "QDException.h"
#include "QDFileStream.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"
#include "QDResourceSource.h"

namespace
{

class COptionsChecker
{
public:
    COptionsChecker(CQDResourceSource& source, CQDResourceProblems& problems) : m_Source(source), m_Problems(problems) {}

    void Check()
    {
        CQDXmlDocument& document = m_Source.GetDocument();
        CQDXmlElement* root = document.GetDocumentElement();
        if (root == nullptr)
        {
            Report(nullptr, "Configs", "", "no root element");
            return;
        }
        if (std::string(root->GetNodeName().GetBuffer()) != QDCFG_DEFAULTS_ROOT)
            Report(root, root->GetNodeName().GetBuffer(), "", "the root must be \"Configs\"");
        else if (root->GetAttribute("xmlns").GetLength() == 0)
            Report(root, "Configs", "xmlns", "the format version is missing");
        const std::string timeouts = DefaultsPath(QDCFG_KEY_TIMEOUT_PREFIX);
        for (const std::string& key : RequiredKeys())
        {
            CQDXmlElement* element = document.GetElementByPath(key.c_str(), false);
            if (element == nullptr)
                Report(root, key, "", "missing option");
            // A time-out the user can set must stay within bounds the dialog and the store enforce.
            else if (key.compare(0, timeouts.size(), timeouts) == 0)
            {
                for (const char* bound : {"min", "max"})
                {
                    if (element->GetAttributeNode(bound) == nullptr)
                        Report(element, key, bound, "a time-out needs both bounds");
                }
            }
        }
        CheckBounds(root, "Configs");
    }

private:
    static std::vector<std::string> RequiredKeys()
    {
        std::vector<std::string> keys(std::begin(QDCFG_OPTION_KEYS), std::end(QDCFG_OPTION_KEYS));
        for (const QDCFG_TIMEOUT_ROW& row : QDCFG_TIMEOUT_ROWS)
        {
            keys.push_back(std::string(QDCFG_KEY_TIMEOUT_PREFIX) + row.szName);
            keys.push_back(std::string(QDCFG_KEY_RETRY_PREFIX) + row.szName);
        }
        for (std::string& key : keys)
            key = DefaultsPath(key);
        return keys;
    }

    // The defaults' path of an option key: "Configs/" in place of "Options/".
    static std::string DefaultsPath(const std::string& key)
    {
        return std::string(QDCFG_DEFAULTS_ROOT) + key.substr(std::string(QDCFG_OPTION_ROOT).size());
    }

    // A decimal integer with an optional sign, nothing else.
    static bool ReadInteger(const CQDString& text, long long& value)
    {
        const std::string s = text.GetBuffer();
        if (s.empty())
            return false;
        size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
        if (i == s.size())
            return false;
        for (size_t j = i; j < s.size(); ++j)
        {
            if (s[j] < '0' || s[j] > '9')
                return false;
        }
        value = std::strtoll(s.c_str(), nullptr, 10);
        return true;
    }

    void CheckBounds(CQDXmlElement* element, const std::string& path)
    {
        const bool hasMin = element->GetAttributeNode("min") != nullptr;
        const bool hasMax = element->GetAttributeNode("max") != nullptr;
        if (hasMin || hasMax)
        {
            long long low = 0;
            long long high = 0;
            long long value = 0;
            const bool minOk = !hasMin || ReadInteger(element->GetAttribute("min"), low);
            const bool maxOk = !hasMax || ReadInteger(element->GetAttribute("max"), high);
            const bool defaultOk = ReadInteger(element->GetAttribute("default"), value);
            if (!minOk)
                Report(element, path, "min", "not a whole number");
            if (!maxOk)
                Report(element, path, "max", "not a whole number");
            if (!defaultOk)
                Report(element, path, "default", "a bounded option needs a whole-number default");
            if (minOk && maxOk && defaultOk)
            {
                if (hasMin && value < low)
                    Report(element, path, "default", "below min");
                if (hasMax && value > high)
                    Report(element, path, "default", "above max");
                if (hasMin && hasMax && low > high)
                    Report(element, path, "min", "above max");
            }
        }
        CQDXmlNodeList* children = element->GetChildNodes();
        const int count = children != nullptr ? children->GetLength() : 0;
        for (int i = 0; i < count; ++i)
        {
            IQDXmlNode* child = children->Item(i);
            if (child->GetNodeType() == QD_XML_ELEMENT_NODE)
                CheckBounds(static_cast<CQDXmlElement*>(child), path + "/" + child->GetNodeName().GetBuffer());
        }
    }

    void Report(IQDXmlNode* node, const std::string& element, const std::string& attribute, const std::string& reason)
    {
        m_Problems.Add(m_Source, node, element, attribute, reason);
    }

    CQDResourceSource& m_Source;
    CQDResourceProblems& m_Problems;
};

int Fail(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    return 2;
}

// Writes the bytes beside outPath, syncs them and renames them into place.
bool WriteAtomically(const std::string& outPath, const std::string& bytes)
{
    const std::string temp = outPath + ".tmp";
    FILE* out = std::fopen(temp.c_str(), "wb");
    if (out == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0 &&
                         fsync(fileno(out)) == 0;
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed || std::rename(temp.c_str(), outPath.c_str()) != 0)
    {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

int CheckOptions(const std::string& path, const char* outPath)
{
    CQDResourceSource source;
    std::string reason;
    CQDResourceProblems problems;
    if (!source.Load(path, reason))
    {
        problems.AddLoadFailure(source, reason);
        problems.Print();
        return 2;
    }
    COptionsChecker checker(source, problems);
    checker.Check();
    if (!problems.IsEmpty())
    {
        problems.Print();
        return 2;
    }
    if (outPath != nullptr && !WriteAtomically(outPath, source.GetBytes()))
        return Fail(std::string("qdrescc: cannot write ") + outPath);
    return 0;
}

int CheckDialogResources(const std::string& folder, const char* stampPath)
{
    CQDResourceProblems problems;
    CheckDialogResourceSources(folder, problems);
    if (!problems.IsEmpty())
    {
        problems.Print();
        return 2;
    }
    if (stampPath != nullptr && !WriteAtomically(stampPath, "checked\n"))
        return Fail(std::string("qdrescc: cannot write ") + stampPath);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && argc <= 4 && std::string(argv[1]) == "options")
        return CheckOptions(argv[2], argc == 4 ? argv[3] : nullptr);
    if (argc >= 3 && argc <= 4 && std::string(argv[1]) == "check")
        return CheckDialogResources(argv[2], argc == 4 ? argv[3] : nullptr);
    std::fprintf(stderr, "usage: qdrescc options <defaults.xml> [<out>]\n       qdrescc check <resources> [<stamp>]\n");
    return 2;
}
