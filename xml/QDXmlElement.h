// xml - XML documents
// QDXmlElement: CQDXmlElement, an element with its attributes and children.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "QDXmlNamedNodeMap.h"
#include "QDXmlNode.h"
#include "QDXmlNodeList.h"

class CQDXmlAttribute;
class CQDXmlText;

// Comparisons of RemoveElementsByAttribute (the attribute's value against the given one, byte order).
enum QD_XML_COMPARISON : int
{
    QD_XML_LESS = 0,
    QD_XML_GREATER = 1,
    QD_XML_LESS_EQUAL = 2,
    QD_XML_GREATER_EQUAL = 3,
    QD_XML_EQUAL = 4,
    QD_XML_NOT_EQUAL = 5,
};

class CQDXmlElement : public IQDXmlNode
{
public:
    CQDXmlElement() : m_ChildNodes(true) {}
    explicit CQDXmlElement(const char* name);
    ~CQDXmlElement() override;

    int GetNodeType() const override;
    CQDString GetNodeName() const override;
    CQDXmlNamedNodeMap* GetAttributes() override;
    CQDXmlNamedNodeMap* GetAttributes() const override;
    CQDXmlNodeList* GetChildNodes() const override;
    void Release() override;
    // Empties the name and destroys all attributes and children.
    void Clear() override;
    // While the owner document saves: EQDInvalidParamException, naming the attribute, for a start
    // tag that holds more than its reader reads back (CQDXmlStartTagBudget).
    void Write(IQDStream* stream, int level, bool bStartTagOnly, bool bInline) override;
    void SetNodeName(const char* name) override;
    IQDXmlNode* CopyFrom(IQDXmlNode* other) override;

    // Name, user data, attributes and (deep copies of) children of src; needs an owner document
    // when src has attributes or children.
    virtual CQDXmlElement* CopyElement(CQDXmlElement* src);
    // Appends copies of src's children (after destroying the own ones with bClear); needs an owner document.
    virtual void CopyChildren(CQDXmlElement* src, bool bClear);
    // Takes src's attribute values and merges its children: an element child is merged into the
    // child of the same name (and the same keyAttribute value when one is given), others are appended.
    virtual void MergeElement(CQDXmlElement* src, const char* keyAttribute);
    // Destroys the descendants whose attribute compares true (QD_XML_COMPARISON) with value.
    virtual void RemoveElementsByAttribute(const char* attribute, const char* value, int comparison);
    virtual CQDString GetTagName() const;
    virtual CQDString GetAttribute(const char* name);
    // Reads the named attribute's value in place: *pText receives its zero-terminated UTF-8 bytes
    // (NULL without such an attribute) and *pLength their count, valid until the attribute or the
    // element changes. False, with nothing read, where the value is not held as bytes (a node of
    // another kind under that name): GetAttribute gives it then.
    bool FindAttributeValue(const char* name, const char** pText, int* pLength) const
    {
        // Inline so that the length of a literal name is known where it is written.
        return FindAttributeValue(name, name == nullptr ? 0 : static_cast<int>(std::strlen(name)), pText, pLength);
    }
    // The same with the name's length given (nameLength bytes of name, which is zero-terminated).
    bool FindAttributeValue(const char* name, int nameLength, const char** pText, int* pLength) const;
    // Calls fn(name, text, length) for each attribute held in place, in document order, with the
    // name's bytes and the value as FindAttributeValue reads it; gives true. Gives false, with no
    // call, where the attributes are not held in place (FindAttributeValue then looks each up).
    template <class TFn>
    bool ForEachStoredAttribute(TFn fn) const
    {
        if (!IsStoredSearch())
            return false;
        const int count = m_pStored != nullptr ? m_pStored->nCount : 0;
        for (int i = 0; i < count; ++i)
        {
            const TStoredAttributes::TPair& pair = m_pStored->Pairs()[i];
            fn(std::string_view(pair.pName->Text(), static_cast<size_t>(pair.pName->nLength)),
               pair.pValue != nullptr ? pair.pValue->Text() : "", pair.pValue != nullptr ? pair.pValue->nLength : 0);
        }
        return true;
    }
    virtual int32_t GetAttributeInt(const char* name, int32_t defaultValue);
    virtual bool GetAttributeBool(const char* name, bool defaultValue);
    virtual CQDXmlAttribute* GetAttributeNode(const char* name);
    virtual IQDXmlNode* RemoveAttribute(const char* name);
    // Sets an existing attribute in place or appends a new one (needs an owner document);
    // NULL arguments raise EQDXmlException code 4.
    virtual void SetAttribute(const char* name, const char* value);
    virtual IQDXmlNode* SetAttributeNode(CQDXmlAttribute* attribute);
    // Appends every element below this one with that name to result, in document order.
    virtual void GetElementsByTagName(const char* name, CQDXmlNodeList* result);
    virtual CQDXmlElement* GetChildElement(const char* name);
    // "a/b/c": the nested child elements by name; with bCreate the missing ones are created.
    virtual CQDXmlElement* GetElementByPath(const char* path, bool bCreate);
    virtual CQDXmlElement* FindChildElement(const char* name, const char* attribute, const char* value);
    virtual CQDXmlText* GetFirstTextNode();
    virtual CQDString GetText();
    // Sets the first text child (creating it when needed); an empty text removes it.
    virtual void SetText(const char* text);
    // Writes this element and its subtree without a declaration, escaped with bEscape.
    virtual void SaveElement(IQDStream* stream, bool bEscape);

    const CQDXmlChars& GetTagChars() const { return m_strTagName; }

protected:
    friend class CQDXmlTreeBuilder;
    // The attributes as a loader stores them (in the document's memory, the element's own until its
    // map is made): their number, then that many name and value blocks (a NULL value is empty).
    struct TStoredAttributes
    {
        struct TPair
        {
            const CQDXmlChars::Block* pName;
            const CQDXmlChars::Block* pValue;
        };
        int32_t nCount;
        int32_t nReserved;
        const TPair* Pairs() const { return reinterpret_cast<const TPair*>(this + 1); }
    };
    // The attribute map, made from the stored attributes when first needed (which then stand for
    // nothing more). Readers may share a loaded document across threads: the map is published once.
    CQDXmlNamedNodeMap& Attributes() const;
    // Whether a name is looked up among the stored attributes in place (no map yet, few of them).
    bool IsStoredSearch() const;
    // The stored attribute of that name (of length bytes), or NULL.
    const TStoredAttributes::TPair* FindStored(const char* name) const;
    const TStoredAttributes::TPair* FindStored(const char* name, int length) const;
    // RemoveElementsByAttribute below this element, with the name's length and the value prepared.
    void RemoveElementsWhere(const char* attribute, int length, const CQDString& target, int comparison);
    // FindAttributeValue once the attribute nodes are made.
    bool FindAttributeNodeValue(const char* name, const char** pText, int* pLength) const;

    CQDXmlChars m_strTagName;
    mutable std::atomic<CQDXmlNamedNodeMap*> m_pAttributes{nullptr};
    const TStoredAttributes* m_pStored = nullptr;
    mutable CQDXmlNodeList m_ChildNodes;
};
