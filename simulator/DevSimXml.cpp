// simulator - loopback device simulator
// DevSimXml: parsing texts and files into house XML documents; element and attribute reads.
#include "DevSimXml.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "DevSimFileException.h"
#include "PXP_InputStream.h"
#include "PXP_Parser.h"
#include "QDFileStream.h"
#include "QDMemoryStream.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlException.h"
#include "QDXmlNodeList.h"

namespace
{
// Turns text into XML trees and, when something must be refused, finds the line it is about. The
// nodes are not asked for a position; instead an element's place in the tree picks the start tag
// with the same place in the kept text, and the newlines before that tag are counted. The text and
// its tree must therefore stay unchanged side by side. A failed parse has no tree to count in, so
// the text is parsed again in single bytes and the number of bytes taken gives the line.
const char* const kModule = "QDDevSim";
const char* const kFile = "DevSimXml";

// Hands the parser one byte at a time, counting them: where the parser stops, the count tells
// how far it read.
class CCountingInput : public PXP_InputStream
{
public:
    // Keeps a reference, not a copy, so the text must outlive the input.
    explicit CCountingInput(const std::string& strText) : m_strText(strText) {}
    int Read(void* pBuffer, int nSize) override
    {
        // At the end of the text the minimum is 0: nothing is copied and the position stays where
        // it is.
        const size_t nCount = std::min(static_cast<size_t>(nSize), m_strText.size() - m_nRead);
        std::memcpy(pBuffer, m_strText.data() + m_nRead, nCount);
        m_nRead += nCount;
        return static_cast<int>(nCount);
    }
    size_t Count() const { return m_nRead; }

private:
    const std::string& m_strText;
    size_t m_nRead = 0;
};

int LineAt(const std::string& strText, size_t nOffset)
{
    nOffset = std::min(nOffset, strText.size());
    return 1 + static_cast<int>(std::count(strText.begin(), strText.begin() + static_cast<std::ptrdiff_t>(nOffset), '\n'));
}

// The line of the byte the XML reader stops at, 0 when it reads the text to its end: the reader
// again, fed byte by byte (only on the way to an error message).
int ErrorLine(const std::string& strText)
{
    PXP_Limits limits = PXP_DEFAULT_LIMITS;
    // With larger reads the count would run ahead of the parser by up to a whole buffer and name a
    // later line.
    limits.nReadSize = 1;
    // Declared before the parser, so that it is destroyed after the parser that is given its
    // address.
    CCountingInput input(strText);
    std::unique_ptr<PXP_Parser> spParser(new PXP_Parser);
    if (spParser == nullptr || !spParser->Initialize(&limits))
        return 0;
    // An error event also differs from the end of the document, so without its own test the loop
    // would go on past it.
    if (spParser->SetInputStream(&input))
        while (spParser->Next() != PXP_EVENT_END_DOCUMENT)
            if (spParser->GetEventType() == PXP_EVENT_ERROR)
                break;
    if (spParser->GetEventType() == PXP_EVENT_END_DOCUMENT)
        return 0;
    // The byte read last is the one the reader stopped on, or the one after it.
    return LineAt(strText, input.Count() > 0 ? input.Count() - 1 : 0);
}

// What the reader's error means, in words.
std::string XmlErrorText(EQDXmlException& ex)
{
    // This case is told by the document's own error code, the others by the parser's, so it is
    // asked first.
    if (ex.GetXmlErrorCode() == QD_XML_ERROR_VERSION)
        return "the XML declaration names a version other than 1.0";
    switch (ex.GetParserErrorCode())
    {
    case PXP_ENCODING_DISAGREEMENT_ERROR:
        return "not well-formed XML: the bytes do not match the declared encoding";
    case PXP_NOT_SUPPORT_ENCODING_ERROR:
        return "not well-formed XML: the declared encoding is not supported";
    case PXP_BUFFER_OVERFLOW_ERROR:
        return "not well-formed XML: a name, text or start tag beyond the reader's limits";
    default:
        return "not well-formed XML";
    }
}

// The start tags' spans [<, >] in document order, which is the order of the parsed tree's
// elements; comments, CDATA sections, processing instructions, the document type and end tags
// are passed over. Only for a text that parsed.
std::vector<std::pair<size_t, size_t>> StartTags(const std::string& strText)
{
    std::vector<std::pair<size_t, size_t>> vecTags;
    // Gives the offset behind the terminator. When there is none the result is npos, from which
    // the next find also gives npos, and the loop ends.
    const auto past = [&strText](size_t nFrom, const char* szEnd) {
        const size_t n = strText.find(szEnd, nFrom);
        return n == std::string::npos ? std::string::npos : n + std::strlen(szEnd);
    };
    for (size_t i = strText.find('<'); i != std::string::npos; i = strText.find('<', i))
    {
        // The longer openers must be tested before "<!". Taken as a plain declaration, "<!-- x >
        // <c> -->" would end at its first ">", and "<c>" would count as an element and shift the
        // place of each one after it.
        if (strText.compare(i, 4, "<!--") == 0)
            i = past(i + 4, "-->");
        else if (strText.compare(i, 9, "<![CDATA[") == 0)
            i = past(i + 9, "]]>");
        else if (strText.compare(i, 2, "<?") == 0)
            i = past(i + 2, "?>");
        else if (strText.compare(i, 2, "<!") == 0 || strText.compare(i, 2, "</") == 0)
        {
            // A document type's internal subset may hold ">" inside its brackets.
            int nDepth = 0;
            // In "<!DOCTYPE a [<!ELEMENT a ANY>]>" the depth is 1 at the inner ">", which is
            // passed, and 0 again at the last one, which ends the scan.
            size_t n = i + 2;
            for (; n < strText.size() && (strText[n] != '>' || nDepth > 0); ++n)
                nDepth += strText[n] == '[' ? 1 : strText[n] == ']' ? -1 : 0;
            i = n;
        }
        else
        {
            size_t n = i + 1;
            // cQuote holds the quote character that is open, or 0. The ">" in a="x>y" is thus part
            // of the value, and an apostrophe between double quotes closes nothing.
            for (char cQuote = 0; n < strText.size() && (cQuote != 0 || strText[n] != '>'); ++n)
                if (cQuote == 0 && (strText[n] == '"' || strText[n] == '\''))
                    cQuote = strText[n];
                else if (strText[n] == cQuote)
                    cQuote = 0;
            // An empty element such as "<a/>" also gives one entry, as it is one element in the
            // tree.
            vecTags.emplace_back(i, n);
            i = n;
        }
    }
    return vecTags;
}

// The element's place among all elements of the document in document order; -1 when absent.
int Ordinal(IQDXmlNode* pParent, CQDXmlElement* pWanted, int& nSeen)
{
    // The search starts at the document, which is not counted itself; a node without a child list
    // counts as having no children.
    CQDXmlNodeList* pChildren = pParent->GetChildNodes();
    const int nCount = pChildren != nullptr ? pChildren->GetLength() : 0;
    for (int i = 0; i < nCount; ++i)
    {
        IQDXmlNode* pChild = pChildren->Item(i);
        if (pChild->GetNodeType() != QD_XML_ELEMENT_NODE)
            continue;
        if (pChild == pWanted)
            return nSeen;
        // Counted before going down, and in one counter shared by the whole recursion, so a parent
        // comes before its children as its start tag does: in "<a><b><c/></b><d/></a>" a is 0, b
        // 1, c 2 and d 3.
        ++nSeen;
        const int nFound = Ordinal(pChild, pWanted, nSeen);
        if (nFound >= 0)
            return nFound;
    }
    return -1;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The offset of the attribute's name within the start tag [nBegin, nEnd), or nBegin.
size_t AttributeOffset(const std::string& strText, size_t nBegin, size_t nEnd, const char* szName)
{
    const size_t nLength = std::strlen(szName);
    char cQuote = 0;
    // nBegin must be at least 1, because the character before n is read; LineOf passes the offset
    // behind "<".
    for (size_t n = nBegin; n < nEnd; ++n)
    {
        const char c = strText[n];
        if (cQuote != 0)
        {
            cQuote = c == cQuote ? 0 : cQuote;
            continue;
        }
        if (c == '"' || c == '\'')
        {
            cQuote = c;
            continue;
        }
        // White space before the name and "=" after it rule out partial matches: looking for "id"
        // in uid="1" id="2" passes over the end of "uid", and "idx" fails at the "=" test. Text
        // inside quotes never gets here.
        if (!IsSpace(strText[n - 1]) || strText.compare(n, nLength, szName) != 0)
            continue;
        size_t nAfter = n + nLength;
        while (nAfter < nEnd && IsSpace(strText[nAfter]))
            ++nAfter;
        if (nAfter < nEnd && strText[nAfter] == '=')
            return n;
    }
    // An attribute that is not written there thus gets the line on which the start tag begins.
    return nBegin;
}
} // namespace

std::unique_ptr<CQDXmlDocument> DevSimParseXml(const std::string& strText)
{
    CQDMemoryStream stream;
    stream.Open(2);
    // An empty text writes nothing, yet still goes through the parser, which decides on it.
    if (!strText.empty())
        stream.Write(strText.data(), static_cast<int>(strText.size()));
    stream.Open(0);
    // Owned from the start, so an exception from Parse frees the document on its way out.
    auto spDocument = std::make_unique<CQDXmlDocument>();
    spDocument->Parse(&stream);
    return spDocument;
}

std::string DevSimReadFile(const std::string& strPath)
{
    CQDFileStream stream;
    stream.SetPath(strPath.c_str());
    stream.Open(0);
    std::string strText;
    char aBuffer[8192];
    // Each block is appended by its length, so zero bytes in the file are kept; a count of 0 or
    // less ends the loop.
    for (int n = stream.Read(aBuffer, sizeof aBuffer); n > 0; n = stream.Read(aBuffer, sizeof aBuffer))
        strText.append(aBuffer, static_cast<size_t>(n));
    stream.Close();
    return strText;
}

std::vector<CQDXmlElement*> DevSimChildren(CQDXmlElement* pElement, const char* szTag)
{
    // Only direct children are looked at, not deeper elements. The pointers are not owned by the
    // caller and last no longer than the document.
    std::vector<CQDXmlElement*> vecOut;
    CQDXmlNodeList* pChildren = pElement != nullptr ? pElement->GetChildNodes() : nullptr;
    const int nCount = pChildren != nullptr ? pChildren->GetLength() : 0;
    for (int i = 0; i < nCount; ++i)
    {
        IQDXmlNode* pChild = pChildren->Item(i);
        // The node type is tested first because the cast below holds only for elements.
        if (pChild->GetNodeType() == QD_XML_ELEMENT_NODE && pChild->GetNodeName() == CQDString(szTag))
            vecOut.push_back(static_cast<CQDXmlElement*>(pChild));
    }
    return vecOut;
}

std::string DevSimAttribute(CQDXmlElement* pElement, const char* szName)
{
    // An absent attribute and an empty one give the same result here; DevSimHasAttribute tells
    // them apart.
    const CQDString str = pElement->GetAttribute(szName);
    return std::string(str.GetBuffer(), static_cast<size_t>(str.GetLength()));
}

bool DevSimHasAttribute(CQDXmlElement* pElement, const char* szName) { return pElement->GetAttributeNode(szName) != nullptr; }

CDevSimXmlFile::CDevSimXmlFile(std::string strText, std::string strPath)
    : m_strText(std::move(strText)), m_strPath(std::move(strPath))
{
    if (m_strText.empty())
        QD_THROW_ARGS(EDevSimFileException, kModule, kFile, m_strPath.c_str(), 0, "the file is empty");
    // Only the XML layer's exception is translated. Since a failure leaves the constructor by an
    // exception, no object exists without a document, and Root and LineOf use it without a test.
    try
    {
        m_spDocument = DevSimParseXml(m_strText);
    }
    catch (EQDXmlException* pEx)
    {
        TQDExceptionHolder holder(pEx);
        const std::string strReason = XmlErrorText(*pEx);
        QD_THROW_ARGS(EDevSimFileException, kModule, kFile, m_strPath.c_str(), ErrorLine(m_strText), strReason.c_str());
    }
}

// Defined here because the header only declares CQDXmlDocument, while the unique_ptr needs the
// complete type to delete it.
CDevSimXmlFile::~CDevSimXmlFile() = default;

CQDXmlElement* CDevSimXmlFile::Root() const { return m_spDocument->GetDocumentElement(); }

void CDevSimXmlFile::Refuse(CQDXmlElement* pElement, const char* szName, const std::string& strReason) const
{
    QD_THROW_ARGS(EDevSimFileException, kModule, kFile, m_strPath.c_str(), LineOf(pElement, szName), strReason.c_str());
}

int CDevSimXmlFile::LineOf(CQDXmlElement* pElement, const char* szName) const
{
    if (pElement == nullptr)
        return 0;
    int nSeen = 0;
    const int nOrdinal = Ordinal(m_spDocument.get(), pElement, nSeen);
    const std::vector<std::pair<size_t, size_t>> vecTags = StartTags(m_strText);
    if (nOrdinal < 0 || static_cast<size_t>(nOrdinal) >= vecTags.size())
        return 0;
    const auto& tag = vecTags[static_cast<size_t>(nOrdinal)];
    return LineAt(m_strText, szName != nullptr ? AttributeOffset(m_strText, tag.first + 1, tag.second, szName) : tag.first);
}
