// qdrescc: the resource checker of the build. It holds the checks that no packer makes.
//
//   qdrescc options <defaults.xml> [<out>]   checks the option defaults and copies them to <out>
//
// "options" requires the root "Configs" with its format version ("xmlns"), every option key the
// application reads (with the log bookkeeping keys that the dialog logic writes into existing
// elements only), and numeric bounds with min <= default <= max. A failure prints
// "file:line: element, attribute: reason" and exits 2 without writing anything; the copy goes
// through a synced temporary file beside <out>, renamed into place.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "QDConfigOptionKeys.h"
#include "QDException.h"
#include "QDFileStream.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"

namespace
{

struct SProblem
{
    int m_nLine = 0;
    std::string m_strElement;
    std::string m_strAttribute;
    std::string m_strReason;
};

// The line of every element's start tag, in document order (comments, declarations and CDATA
// sections skipped), so that a problem found in the tree names its line in the source.
std::vector<int> StartTagLines(const std::string& text)
{
    std::vector<int> lines;
    int line = 1;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '\n')
        {
            ++line;
            continue;
        }
        if (c != '<' || i + 1 >= text.size())
            continue;
        auto skipTo = [&](const char* end) {
            const size_t stop = text.find(end, i);
            const size_t last = stop == std::string::npos ? text.size() : stop;
            for (size_t j = i; j < last; ++j)
                line += text[j] == '\n' ? 1 : 0;
            i = last == text.size() ? last : last + std::char_traits<char>::length(end) - 1;
        };
        if (text.compare(i, 4, "<!--") == 0)
            skipTo("-->");
        else if (text.compare(i, 9, "<![CDATA[") == 0)
            skipTo("]]>");
        else if (text[i + 1] == '?' || text[i + 1] == '!')
            skipTo(">");
        else if (text[i + 1] != '/')
            lines.push_back(line);
    }
    return lines;
}

class COptionsChecker
{
public:
    COptionsChecker(std::string path, std::vector<int> lines) : m_strPath(std::move(path)), m_Lines(std::move(lines)) {}

    void Check(CQDXmlDocument& document)
    {
        CQDXmlElement* root = document.GetDocumentElement();
        if (root == nullptr)
        {
            Report(nullptr, "Configs", "", "no root element");
            return;
        }
        Number(root, 0);
        if (std::string(root->GetNodeName().GetBuffer()) != QDCFG_DEFAULTS_ROOT)
            Report(root, root->GetNodeName().GetBuffer(), "", "the root must be \"Configs\"");
        else if (root->GetAttribute("xmlns").GetLength() == 0)
            Report(root, "Configs", "xmlns", "the format version is missing");
        for (const std::string& key : RequiredKeys())
        {
            if (document.GetElementByPath(key.c_str(), false) == nullptr)
                Report(root, key, "", "missing option");
        }
        CheckBounds(root, "Configs");
    }

    const std::vector<SProblem>& GetProblems() const { return m_Problems; }

private:
    static std::vector<std::string> RequiredKeys()
    {
        std::vector<std::string> keys = {
            QDCFG_KEY_ACCEPT_LANGUAGE, QDCFG_KEY_PROBE_INTERVAL, QDCFG_KEY_PROBE_EXTEND_SEARCH, QDCFG_KEY_PROBE_QDPC,
            QDCFG_KEY_PROBE_SLP, QDCFG_KEY_PROBE_TTL, QDCFG_KEY_PROBE_UNICAST_SEARCH, QDCFG_KEY_PROBE_IPRANGE_SEARCH,
            QDCFG_KEY_PROBE_ADDRESS_LIST, QDCFG_KEY_PROBE_UNICAST_LIST, QDCFG_KEY_PROBE_IPRANGE_LIST,
            QDCFG_KEY_TIMEOUT_REBOOT_MAX, QDCFG_KEY_TIMEOUT_REBOOT_START, QDCFG_KEY_TIMEOUT_GET_DATA,
            QDCFG_KEY_TIMEOUT_SET_DATA, QDCFG_KEY_TIMEOUT_OPERATION, QDCFG_KEY_COM_USE, QDCFG_KEY_COM_NO,
            QDCFG_KEY_COM_RATE, QDCFG_KEY_COM_PARITY, QDCFG_KEY_COM_FLOW, QDCFG_KEY_LOG_ENABLE,
            QDCFG_KEY_LOG_FILE_PATH, QDCFG_KEY_LOG_FILE_SIZE, QDCFG_KEY_LOG_FILE_PATH_CHANGED,
            QDCFG_KEY_LOG_FILE_SIZE_CHANGED, QDCFG_KEY_LOG_FILE_SIZE_OLD, QDCFG_KEY_COLUMN_LIST, QDCFG_KEY_MY_DEVICE,
            QDCFG_KEY_FILTER};
        for (const QDCFG_TIMEOUT_ROW& row : QDCFG_TIMEOUT_ROWS)
        {
            keys.push_back(std::string(QDCFG_KEY_TIMEOUT_PREFIX) + row.szName);
            keys.push_back(std::string(QDCFG_KEY_RETRY_PREFIX) + row.szName);
        }
        const std::string from = std::string(QDCFG_OPTION_ROOT) + "/";
        const std::string to = std::string(QDCFG_DEFAULTS_ROOT) + "/";
        for (std::string& key : keys)
            key = to + key.substr(from.size());
        return keys;
    }

    // Gives every element its document-order index, the key into the start-tag lines.
    void Number(IQDXmlNode* node, int next)
    {
        m_Order.clear();
        Walk(node, next);
    }
    int Walk(IQDXmlNode* node, int next)
    {
        m_Order.emplace_back(node, next++);
        CQDXmlNodeList* children = node->GetChildNodes();
        const int count = children != nullptr ? children->GetLength() : 0;
        for (int i = 0; i < count; ++i)
        {
            IQDXmlNode* child = children->Item(i);
            if (child->GetNodeType() == QD_XML_ELEMENT_NODE)
                next = Walk(child, next);
        }
        return next;
    }
    int LineOf(IQDXmlNode* node) const
    {
        for (const auto& entry : m_Order)
        {
            if (entry.first == node)
                return entry.second < static_cast<int>(m_Lines.size()) ? m_Lines[entry.second] : 0;
        }
        return 0;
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
        m_Problems.push_back({node != nullptr ? LineOf(node) : 1, element, attribute, reason});
    }

    std::string m_strPath;
    std::vector<int> m_Lines;
    std::vector<std::pair<IQDXmlNode*, int>> m_Order;
    std::vector<SProblem> m_Problems;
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
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return Fail(path + ":0: Configs, : cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    const std::string bytes = text.str();
    CQDXmlDocument document;
    try
    {
        CQDFileStream stream;
        stream.SetPath(path.c_str());
        document.Parse(&stream);
    }
    catch (EQDException* ex)
    {
        const std::string message = path + ":0: Configs, : not well-formed XML (" + ex->GetMessage().GetBuffer() + ")";
        ex->Delete();
        return Fail(message);
    }
    COptionsChecker checker(path, StartTagLines(bytes));
    checker.Check(document);
    if (!checker.GetProblems().empty())
    {
        for (const SProblem& problem : checker.GetProblems())
            std::fprintf(stderr, "%s:%d: %s, %s: %s\n", path.c_str(), problem.m_nLine, problem.m_strElement.c_str(),
                         problem.m_strAttribute.c_str(), problem.m_strReason.c_str());
        return 2;
    }
    if (outPath != nullptr && !WriteAtomically(outPath, bytes))
        return Fail(std::string("qdrescc: cannot write ") + outPath);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && argc <= 4 && std::string(argv[1]) == "options")
        return CheckOptions(argv[2], argc == 4 ? argv[3] : nullptr);
    std::fprintf(stderr, "usage: qdrescc options <defaults.xml> [<out>]\n");
    return 2;
}
