// qdrescc - resource checker
#include "QDResourceSource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "QDException.h"
#include "QDMemoryStream.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlException.h"
#include "QDXmlNodeList.h"

namespace
{

// The line of every element's start tag, in document order (comments, declarations and CDATA
// sections skipped), so that a problem found in the tree names its line in the source.
std::vector<int> StartTagLines(const std::string& text)
{
    // For "<a>", a line with the comment "<!-- <b> -->" and then "<c/></a>", the result is 1 and
    // 3: the tag inside the comment and the end tag add no entry.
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
        // Counts the line feeds it jumps over, since the main loop will not see them, and leaves i
        // on the last character of the terminator so that the loop's own increment steps past it.
        // Without a terminator i goes to the end of the text and the scan stops.
        auto skipTo = [&](const char* end) {
            const size_t stop = text.find(end, i);
            const size_t last = stop == std::string::npos ? text.size() : stop;
            for (size_t j = i; j < last; ++j)
                line += text[j] == '\n' ? 1 : 0;
            i = last == text.size() ? last : last + std::char_traits<char>::length(end) - 1;
        };
        // Comments and CDATA sections also begin with "<!", so they are tested before the general
        // case. Otherwise the first ">" inside them would end the skip, and tags in their content
        // would be counted.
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

// CLineByLineStream: hands the parser one line per read, so when it refuses the text the line it
// stopped in is the last one it was given.
class CLineByLineStream : public CQDMemoryStream
{
public:
    explicit CLineByLineStream(const std::string& text) : m_Text(text) {}
    void Open(int mode) override
    {
        CQDMemoryStream::Open(mode);
        // Starts again from the first byte, which also sets GetLastLine back to 1.
        m_nOffset = 0;
    }
    int Read(void* buffer, int length) override
    {
        if (length <= 0 || m_nOffset >= m_Text.size())
            return 0;
        // The line feed is handed out with its line. A line longer than the buffer goes out in
        // pieces over several reads, and the last line may have no line feed.
        const size_t feed = m_Text.find('\n', m_nOffset);
        const size_t lineEnd = feed == std::string::npos ? m_Text.size() : feed + 1;
        const size_t count = std::min(lineEnd - m_nOffset, static_cast<size_t>(length));
        std::memcpy(buffer, m_Text.data() + m_nOffset, count);
        m_nOffset += count;
        return static_cast<int>(count);
    }
    // The line of the last byte handed out (1 before any).
    int GetLastLine() const
    {
        // Counts line feeds before the last byte given, not including it, so a line feed belongs
        // to the line it ends. After "ab\n" the offset is 3, the first 2 bytes hold no line feed,
        // and the line is 1.
        const size_t given = m_nOffset > 0 ? m_nOffset - 1 : 0;
        return 1 + static_cast<int>(std::count(m_Text.begin(), m_Text.begin() + std::min(given, m_Text.size()), '\n'));
    }

private:
    // Only a reference, so the text must outlive the stream and stay unchanged while it is read.
    const std::string& m_Text;
    size_t m_nOffset = 0;
};

// Picks the most exact wording available: the version error has its own text, a parser error is
// given by name, and anything else falls back to the exception's message.
std::string ParseFailure(EQDException* ex)
{
    // Null for an exception of another kind, which then takes the last return.
    auto* xml = dynamic_cast<EQDXmlException*>(ex);
    if (xml != nullptr && xml->GetXmlErrorCode() == QD_XML_ERROR_VERSION)
        return "not well-formed XML (the version is not 1.0)";
    if (xml != nullptr && xml->GetXmlErrorCode() == QD_XML_ERROR_PARSER)
        return std::string("not well-formed XML (") + EQDXmlException::GetParserErrorName(xml->GetParserErrorCode()) + ")";
    return std::string("not well-formed XML (") + ex->GetMessage().GetBuffer() + ")";
}

void ReleaseDocument(CQDXmlDocument* document)
{
    if (document != nullptr)
        document->Release();
}

} // namespace

// The document exists from construction on and is given up through Release instead of delete,
// which is why the pointer carries its own deleter.
CQDResourceSource::CQDResourceSource() : m_pDocument(new CQDXmlDocument, &ReleaseDocument) {}

CQDResourceSource::~CQDResourceSource() = default;

bool CQDResourceSource::Load(const std::string& path, std::string& reason)
{
    m_strPath = path;
    m_nErrorLine = 1;
    // Binary mode keeps the bytes exactly as they are in the file, which matters because the
    // options command writes GetBytes out as its copy.
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        reason = "cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    m_strBytes = text.str();
    CLineByLineStream stream(m_strBytes);
    stream.SetName(path.c_str());
    try
    {
        m_pDocument->Parse(&stream);
    }
    catch (EQDException* ex)
    {
        // The reason is built before Delete, because the exception is caught by pointer and must
        // not be used after that call.
        reason = ParseFailure(ex);
        ex->Delete();
        m_nErrorLine = stream.GetLastLine();
        return false;
    }
    // Line table and element order are built only after a successful parse. They are matched by
    // position alone, so both must come from the same text.
    m_Lines = StartTagLines(m_strBytes);
    m_Order.clear();
    if (CQDXmlElement* root = GetRoot())
        Number(root);
    return true;
}

CQDXmlElement* CQDResourceSource::GetRoot() { return m_pDocument->GetDocumentElement(); }

// Gives every element its document-order index, the key into the start-tag lines.
void CQDResourceSource::Number(IQDXmlNode* node)
{
    // A parent is entered before its children, which is the order of the start tags in the text.
    // The root gets index 0, and the size before the insertion is the next free index.
    m_Order.emplace_back(node, static_cast<int>(m_Order.size()));
    CQDXmlNodeList* children = node->GetChildNodes();
    const int count = children != nullptr ? children->GetLength() : 0;
    for (int i = 0; i < count; ++i)
    {
        IQDXmlNode* child = children->Item(i);
        if (child->GetNodeType() == QD_XML_ELEMENT_NODE)
            Number(child);
    }
}

int CQDResourceSource::LineOf(IQDXmlNode* node) const
{
    // Searches by node address through the whole list, so the cost grows with the document. An
    // index without a recorded line falls back to 1.
    for (const auto& entry : m_Order)
    {
        if (entry.first == node)
            return entry.second < static_cast<int>(m_Lines.size()) ? m_Lines[entry.second] : 1;
    }
    return 1;
}

void CQDResourceProblems::Add(const std::string& file, int line, const std::string& element,
                              const std::string& attribute, const std::string& reason)
{
    m_Problems.push_back({file, line, element, attribute, reason});
}

void CQDResourceProblems::Add(const CQDResourceSource& source, IQDXmlNode* node, const std::string& element,
                              const std::string& attribute, const std::string& reason)
{
    Add(source.GetPath(), node != nullptr ? source.LineOf(node) : 1, element, attribute, reason);
}

void CQDResourceProblems::AddLoadFailure(const CQDResourceSource& source, const std::string& reason)
{
    // Empty element and attribute names make Print choose its short form.
    Add(source.GetPath(), source.GetErrorLine(), "", "", reason);
}

void CQDResourceProblems::Print() const
{
    for (const SQDResourceProblem& problem : m_Problems)
    {
        if (problem.strElement.empty() && problem.strAttribute.empty())
            std::fprintf(stderr, "%s:%d: %s\n", problem.strFile.c_str(), problem.nLine, problem.strReason.c_str());
        else
            std::fprintf(stderr, "%s:%d: %s, %s: %s\n", problem.strFile.c_str(), problem.nLine,
                         problem.strElement.c_str(), problem.strAttribute.c_str(), problem.strReason.c_str());
    }
}
