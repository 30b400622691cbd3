// qdrescc - resource checker
// QDResourceSource: CQDResourceSource, one plain XML source of the resources with the line of each
// element, and CQDResourceProblems, what the checks found, printed as "file:line: element,
// attribute: reason".
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CQDXmlDocument;
class CQDXmlElement;
class IQDXmlNode;

// CQDResourceSource: the parsed document of a file and the line of every element's start tag.
class CQDResourceSource
{
public:
    CQDResourceSource();
    ~CQDResourceSource();
    CQDResourceSource(const CQDResourceSource&) = delete;
    CQDResourceSource& operator=(const CQDResourceSource&) = delete;

    // Reads and parses the file; false with the reason when it cannot be read or is not
    // well-formed XML. After a refused text GetErrorLine is the line the parser stopped in.
    bool Load(const std::string& path, std::string& reason);
    int GetErrorLine() const { return m_nErrorLine; }
    const std::string& GetPath() const { return m_strPath; }
    const std::string& GetBytes() const { return m_strBytes; }
    CQDXmlDocument& GetDocument() { return *m_pDocument; }
    CQDXmlElement* GetRoot();
    // The line of the element's start tag; 1 for a node that is not an element of this document.
    int LineOf(IQDXmlNode* node) const;

private:
    void Number(IQDXmlNode* node);
    std::string m_strPath;
    std::string m_strBytes;
    std::unique_ptr<CQDXmlDocument, void (*)(CQDXmlDocument*)> m_pDocument;
    std::vector<int> m_Lines;
    std::vector<std::pair<IQDXmlNode*, int>> m_Order;
    int m_nErrorLine = 1;
};

struct SQDResourceProblem
{
    std::string strFile;
    int nLine = 0;
    std::string strElement;
    std::string strAttribute;
    std::string strReason;
};

// CQDResourceProblems: the problems in the order found.
class CQDResourceProblems
{
public:
    void Add(const std::string& file, int line, const std::string& element, const std::string& attribute,
             const std::string& reason);
    void Add(const CQDResourceSource& source, IQDXmlNode* node, const std::string& element,
             const std::string& attribute, const std::string& reason);
    // The source's refusal by its Load, at the line it names.
    void AddLoadFailure(const CQDResourceSource& source, const std::string& reason);
    bool IsEmpty() const { return m_Problems.empty(); }
    const std::vector<SQDResourceProblem>& Get() const { return m_Problems; }
    // One line per problem on standard error ("file:line: reason" when neither element nor
    // attribute is named).
    void Print() const;

private:
    std::vector<SQDResourceProblem> m_Problems;
};
