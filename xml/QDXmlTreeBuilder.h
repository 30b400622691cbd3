// xml - XML documents
// QDXmlTreeBuilder: CQDXmlTreeBuilder, the loader's builder of a document's tree from parser events.
#pragma once

#include <string>
#include <vector>

#include "QDXmlChars.h"

class CQDXmlArena;
class CQDXmlDocument;
class CQDXmlElement;
class IQDXmlNode;
class PXP_Parser;

// Places the nodes in the document's arena with their names and short texts shared. An element's
// attributes are stored when its start tag is read, its children when its end tag is: each list
// then has exactly the room it needs. Finish (also run by the destructor, so that a failed load
// keeps what it read) stores the children of the elements still open.
class CQDXmlTreeBuilder
{
public:
    CQDXmlTreeBuilder(CQDXmlDocument* document, CQDXmlArena* arena);
    CQDXmlTreeBuilder(const CQDXmlTreeBuilder&) = delete;
    CQDXmlTreeBuilder& operator=(const CQDXmlTreeBuilder&) = delete;
    ~CQDXmlTreeBuilder();

    // The parser stands on a start tag: the element with its namespace declarations and attributes.
    void StartElement(const PXP_Parser& parser);
    void EndElement();
    void Text(const char* text, bool bWhitespace);
    void Comment(const char* text);
    void Finish();
    // The element created last (NULL before the first).
    CQDXmlElement* GetLastElement() const { return m_pLastElement; }

private:
    struct TOpen
    {
        CQDXmlElement* pElement;
        size_t nFirstChild;  // its children so far: m_Pending from here on
    };
    struct TAttribute
    {
        const CQDXmlChars::Block* pName;
        const CQDXmlChars::Block* pValue;
    };

    void AddChild(IQDXmlNode* node);
    void CloseTop();
    // Shares short texts, copies long ones.
    const CQDXmlChars::Block* Value(const char* text, int length);
    // SetAttribute's rule: an existing name takes the value in place, a new one goes last.
    void SetAttribute(const char* name, int length, const char* value, bool bKeepNonEmpty);
    // prefix ":" name, or the name alone; the bytes stay valid until the next call.
    const char* QualifiedName(const char* prefix, const char* name, int* pLength);

    CQDXmlDocument* m_pDocument;
    CQDXmlArena* m_pArena;
    CQDXmlElement* m_pLastElement = nullptr;
    std::vector<TOpen> m_Open;
    std::vector<IQDXmlNode*> m_Pending;
    std::vector<TAttribute> m_Attributes;
    std::string m_strName;
};
