// xml - XML documents
// QDXmlElement: CQDXmlElement, an element with its attributes and children.
#include "QDXmlElement.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "QDStream.h"
#include "QDException.h"
#include "QDXmlAttribute.h"
#include "QDXmlDocument.h"
#include "QDXmlException.h"
#include "QDXmlStartTagBudget.h"
#include "QDXmlText.h"

namespace
{
// Implements an XML element that keeps its attributes in one of two forms. They start as name and
// value blocks placed by a loader and are read there without making nodes; the first call that
// needs nodes turns them into a map, which is the source of truth from then on. Lookups ask
// IsStoredSearch which form applies, while changes go through Attributes() and so make the map.
// Children live in a node list that the searching, merging, removing and writing methods walk,
// mostly by recursion. Creating or copying nodes goes through the owner document.
const char* const kFile = "QDXmlElement";
// Stored attributes up to this many are searched in place; beyond, through the map's index.
constexpr int STORED_SEARCH_MAX = 32;

// Gives NULL for a NULL node as well as for text and other kinds, so callers test one result. The
// node type is checked first because the static_cast itself checks nothing.
CQDXmlElement* AsElement(IQDXmlNode* node)
{
    return node != nullptr && node->GetNodeType() == QD_XML_ELEMENT_NODE ? static_cast<CQDXmlElement*>(node) : nullptr;
}
}  // namespace

CQDXmlElement::CQDXmlElement(const char* name) : CQDXmlElement() { m_strTagName.Assign(name); }

// Relaxed order is enough, as no other thread may still use an element being destroyed. The stored
// attributes are not freed here because they lie in the document's memory.
CQDXmlElement::~CQDXmlElement() { delete m_pAttributes.load(std::memory_order_relaxed); }

int CQDXmlElement::GetNodeType() const { return QD_XML_ELEMENT_NODE; }

CQDString CQDXmlElement::GetNodeName() const { return m_strTagName.ToString(); }

CQDXmlNamedNodeMap* CQDXmlElement::GetAttributes() { return &Attributes(); }

CQDXmlNamedNodeMap* CQDXmlElement::GetAttributes() const { return &Attributes(); }

// Builds the whole map privately and publishes it with a single compare-exchange, so concurrent
// readers see either no map or a complete one. Being const, it can run inside plain read calls.
// Pointers handed out earlier stay valid, since a published map is never replaced here.
CQDXmlNamedNodeMap& CQDXmlElement::Attributes() const
{
    // The acquire pairs with the release in the exchange below: a thread that sees the pointer
    // also sees the nodes filled in behind it.
    if (CQDXmlNamedNodeMap* made = m_pAttributes.load(std::memory_order_acquire))
        return *made;
    std::unique_ptr<CQDXmlNamedNodeMap> map(QD_NEW("QDStd", kFile, CQDXmlNamedNodeMap, true));
    if (m_pStored != nullptr)
    {
        const TStoredAttributes::TPair* pairs = m_pStored->Pairs();
        for (int i = 0; i < m_pStored->nCount; ++i)
        {
            // The nodes share the stored blocks, which live as long as this element.
            std::unique_ptr<CQDXmlAttribute> attr(QD_NEW("QDStd", kFile, CQDXmlAttribute));
            attr->m_strName.Share(pairs[i].pName);
            attr->m_strValue.Share(pairs[i].pValue);
            attr->SetOwnerDocument(m_pDocument);
            // The map takes the node before the unique_ptr lets go of it, so an exception in
            // AppendStored still frees the node.
            map->AppendStored(attr.get(), pairs[i].pName);
            attr.release();
        }
    }
    CQDXmlDocument::NoteNodeMemory(m_pDocument);
    CQDXmlNamedNodeMap* expected = nullptr;
    // Only the first thread finds NULL here. For a later one the exchange fails and puts the
    // winner's pointer in expected; its own map is then destroyed by the unique_ptr on return.
    if (m_pAttributes.compare_exchange_strong(expected, map.get(), std::memory_order_acq_rel))
        return *map.release();
    return *expected;  // another reader made it first
}

// An element with neither map nor stored attributes also counts, so looking up a name on it
// answers "not found" without making a map. With 33 stored attributes the answer is false, and the
// lookup makes the map and uses that. Once a map exists the answer stays false.
bool CQDXmlElement::IsStoredSearch() const
{
    return m_pAttributes.load(std::memory_order_acquire) == nullptr &&
           (m_pStored == nullptr || m_pStored->nCount <= STORED_SEARCH_MAX);
}

const CQDXmlElement::TStoredAttributes::TPair* CQDXmlElement::FindStored(const char* name) const
{
    return m_pStored == nullptr ? nullptr : FindStored(name, static_cast<int>(std::strlen(name)));
}

// Scans in stored order, so the first of equal names wins. The length must be exact: "id" with
// length 2 is not found by a stored "idx". The result points into the stored block and is not a
// copy.
const CQDXmlElement::TStoredAttributes::TPair* CQDXmlElement::FindStored(const char* name, int length) const
{
    if (m_pStored == nullptr)
        return nullptr;
    const TStoredAttributes::TPair* pairs = m_pStored->Pairs();
    for (int i = 0; i < m_pStored->nCount; ++i)
    {
        // The length and the first byte part nearly all other names before the bytes are compared.
        // Names are short: compared byte by byte in place of a call.
        const CQDXmlChars::Block* key = pairs[i].pName;
        if (key->nLength != length || key->Text()[0] != name[0])
            continue;
        const char* text = key->Text();
        int at = 1;
        while (at < length && text[at] == name[at])
            ++at;
        if (at >= length)
            return &pairs[i];
    }
    return nullptr;
}

CQDXmlNodeList* CQDXmlElement::GetChildNodes() const { return &m_ChildNodes; }

void CQDXmlElement::Release() { delete this; }

// Keeps an existing map object and only empties it, so the element can be filled again afterwards.
void CQDXmlElement::Clear()
{
    m_strTagName.Free();
    // Without this, an element whose map was not made yet would get its old attributes back at the
    // next call of Attributes().
    m_pStored = nullptr;
    if (CQDXmlNamedNodeMap* map = m_pAttributes.load(std::memory_order_relaxed))
        map->Clear();
    m_ChildNodes.Clear();
}

// Writes the start tag with its attributes, then either the children and an end tag or "/>". With
// bStartTagOnly the tag is closed by "/>" even if there are children, and no line end follows. An
// exception part way leaves what was already written in the stream.
void CQDXmlElement::Write(IQDStream* stream, int level, bool bStartTagOnly, bool bInline)
{
    CQDXmlDocument::CheckWritableName(m_pDocument, m_strTagName.GetText(), m_strTagName.GetLength());
    if (!bInline)
        CQDXmlDocument::WriteIndent(m_pDocument, stream, level);
    stream->Write("<", 1);
    m_strTagName.WriteTo(stream);
    // While saving, a tag that its reader would refuse is refused as its attributes are written.
    CQDXmlStartTagBudget budget;
    const bool bChecked = m_pDocument != nullptr && m_pDocument->IsEscaping();
    // Throws before the offending attribute is written. The name is copied by its length into a
    // string to give the exception a terminated text. Outside escaped saving, or without a
    // document, nothing is counted.
    const auto check = [&budget, bChecked](const char* name, int nameLength, int valueLength) {
        if (bChecked && !budget.Add(name, nameLength, valueLength))
            throw new EQDInvalidParamException("QDStd", kFile, __LINE__, std::string(name, nameLength).c_str());
    };
    CQDXmlNamedNodeMap* map = m_pAttributes.load(std::memory_order_acquire);
    // A map, once made, overrides the stored attributes, which may be out of date by then. Without
    // one the stored blocks are written directly, so saving a loaded document makes no attribute
    // nodes.
    if (map == nullptr && m_pStored != nullptr)
    {
        const TStoredAttributes::TPair* pairs = m_pStored->Pairs();
        for (int i = 0; i < m_pStored->nCount; ++i)
        {
            const CQDXmlChars::Block* value = pairs[i].pValue;
            check(pairs[i].pName->Text(), pairs[i].pName->nLength, value == nullptr ? 0 : value->nLength);
            CQDXmlAttribute::WriteAttribute(m_pDocument, stream, pairs[i].pName->Text(), pairs[i].pName->nLength,
                                            value == nullptr ? "" : value->Text(), value == nullptr ? 0 : value->nLength);
        }
    }
    else if (map != nullptr)
    {
        for (CQDXmlNodeIterator it = map->Begin(); !it.IsEnd(); it.Next())
        {
            const auto* attribute = static_cast<const CQDXmlAttribute*>(it.Get());
            check(attribute->GetNameChars().GetText(), attribute->GetNameChars().GetLength(),
                  attribute->GetValueChars().GetLength());
            it.Get()->Write(stream, level, false, true);
        }
    }

    bool content = false;
    bool inline_ = false;
    // Inline content gets no line ends or indents around the children, since added white space
    // would become part of the text. Otherwise the children are indented at level + 1 and the end
    // tag at level.
    CQDXmlDocument::ClassifyChildren(m_pDocument, &m_ChildNodes, &content, &inline_);
    if (content && !bStartTagOnly)
    {
        stream->Write(">", 1);
        if (!inline_)
            CQDXmlDocument::WriteLineEnd(m_pDocument, stream);
        for (CQDXmlNodeIterator it = m_ChildNodes.Begin(); !it.IsEnd(); it.Next())
            it.Get()->Write(stream, level + 1, false, inline_);
        if (!inline_)
            CQDXmlDocument::WriteIndent(m_pDocument, stream, level);
        stream->Write("</", 2);
        m_strTagName.WriteTo(stream);
        stream->Write(">", 1);
    }
    else
    {
        stream->Write("/>", 2);
        if (bStartTagOnly)
            return;
    }
    if (!bInline)
        CQDXmlDocument::WriteLineEnd(m_pDocument, stream);
}

void CQDXmlElement::SetNodeName(const char* name)
{
    CQDXmlDocument::NoteNodeMemory(m_pDocument);
    m_strTagName.Assign(name);
}

IQDXmlNode* CQDXmlElement::CopyFrom(IQDXmlNode* other) { return CopyElement(AsElement(other)); }

// Copying from NULL or from itself changes nothing; the latter matters because the own attributes
// are cleared before src is read. Reading src through Attributes() makes its map if it had none.
CQDXmlElement* CQDXmlElement::CopyElement(CQDXmlElement* src)
{
    if (src == nullptr || src == this)
        return this;
    CopyUserData(src);
    m_strTagName.Assign(src->m_strTagName);
    // Attributes that src lacks must go, as SetAttribute below only adds or overwrites.
    Attributes().Clear();
    for (CQDXmlNodeIterator it = src->Attributes().Begin(); !it.IsEnd(); it.Next())
        SetAttribute(it.Get()->GetNodeName().GetBuffer(), it.Get()->GetNodeValue().GetBuffer());
    CopyChildren(src, true);
    return this;
}

// Without an owner document this returns quietly, and the own children are kept even with bClear.
void CQDXmlElement::CopyChildren(CQDXmlElement* src, bool bClear)
{
    if (m_pDocument == nullptr || src == nullptr)
        return;
    m_pDocument->CopyChildList(src->GetChildNodes(), this, bClear);
}

// Values from src win over existing ones, and attributes found only here are kept. For example,
// x="1" y="2" merged with x="5" gives x="5" y="2". Nothing at all is merged without an owner
// document.
void CQDXmlElement::MergeElement(CQDXmlElement* src, const char* keyAttribute)
{
    if (m_pDocument == nullptr || src == nullptr || src == this)
        return;
    for (CQDXmlNodeIterator it = src->Attributes().Begin(); !it.IsEnd(); it.Next())
        SetAttribute(it.Get()->GetNodeName().GetBuffer(), it.Get()->GetNodeValue().GetBuffer());
    const bool keyed = keyAttribute != nullptr && keyAttribute[0] != 0;
    // Partners are sought among the children as they stand now, so one appended earlier in this
    // loop can take in a later child of src. Nodes other than elements have no partner and are
    // appended as imports.
    for (CQDXmlNodeIterator it = src->m_ChildNodes.Begin(); !it.IsEnd(); it.Next())
    {
        CQDXmlElement* child = AsElement(it.Get());
        CQDXmlElement* partner = nullptr;
        if (child != nullptr)
        {
            CQDString name = child->GetNodeName();
            partner = keyed ? FindChildElement(name.GetBuffer(), keyAttribute,
                                               child->GetAttribute(keyAttribute).GetBuffer())
                            : GetChildElement(name.GetBuffer());
        }
        if (partner != nullptr)
            partner->MergeElement(child, keyAttribute);
        else
            AppendChild(m_pDocument->ImportNode(it.Get()));
    }
}

void CQDXmlElement::RemoveElementsByAttribute(const char* attribute, const char* value, int comparison)
{
    if (attribute == nullptr || value == nullptr)
        return;
    RemoveElementsWhere(attribute, static_cast<int>(std::strlen(attribute)), CQDString(value), comparison);
}

// Works down the tree, testing a child before its descendants. A child without the attribute is
// kept under every comparison, even QD_XML_NOT_EQUAL, but its own children are still examined.
// length must be the length of attribute, which the stored search relies on.
void CQDXmlElement::RemoveElementsWhere(const char* attribute, int length, const CQDString& target, int comparison)
{
    CQDXmlNodeIterator it = m_ChildNodes.Begin();
    while (!it.IsEnd())
    {
        CQDXmlElement* child = AsElement(it.Get());
        if (child == nullptr)
        {
            it.Next();
            continue;
        }
        // A child whose attributes are still stored is looked up in place: no nodes are made for it.
        bool found = false;
        // Stays empty for an attribute stored with a NULL value, so that is compared as an empty
        // text.
        CQDString v(QD_CHARSET_UTF8);
        if (child->IsStoredSearch())
        {
            if (const TStoredAttributes::TPair* pair = child->FindStored(attribute, length))
            {
                found = true;
                if (pair->pValue != nullptr)
                    v.SetData(pair->pValue->Text(), pair->pValue->nLength, QD_CHARSET_UTF8);
            }
        }
        else if (CQDXmlAttribute* attr = child->GetAttributeNode(attribute))
        {
            found = true;
            v = attr->GetNodeValue();
        }
        bool remove = false;
        if (found)
        {
            // Values are compared as text, not as numbers: "10" is less than "9" because '1' comes
            // before '9'. An unknown comparison removes nothing.
            switch (comparison)
            {
            case QD_XML_LESS: remove = v < target; break;
            case QD_XML_GREATER: remove = v > target; break;
            case QD_XML_LESS_EQUAL: remove = v <= target; break;
            case QD_XML_GREATER_EQUAL: remove = v >= target; break;
            case QD_XML_EQUAL: remove = v == target; break;
            case QD_XML_NOT_EQUAL: remove = v != target; break;
            default: break;
            }
        }
        if (remove)
        {
            // Erasing takes the child's whole subtree with it, so there is no descent into it. The
            // loop relies on Erase leaving the iterator on the following node; calling Next as
            // well would skip one.
            it.Erase();
            continue;
        }
        child->RemoveElementsWhere(attribute, length, target, comparison);
        it.Next();
    }
}

CQDString CQDXmlElement::GetTagName() const { return m_strTagName.ToString(); }

// A missing attribute and an empty one both give an empty string here; FindAttributeValue can tell
// them apart.
CQDString CQDXmlElement::GetAttribute(const char* name)
{
    if (name != nullptr && IsStoredSearch())
    {
        const TStoredAttributes::TPair* pair = FindStored(name);
        if (pair == nullptr || pair->pValue == nullptr)
            return CQDString();
        return CQDString(pair->pValue->Text(), pair->pValue->nLength, QD_CHARSET_UTF8);
    }
    IQDXmlNode* attr = name == nullptr ? nullptr : Attributes().GetNamedItem(name);
    return attr == nullptr ? CQDString() : attr->GetNodeValue();
}

// A missing attribute gives NULL text and an empty one gives "", both with length 0 and a true
// result. A NULL name is handled by the node version, which reports it as missing.
bool CQDXmlElement::FindAttributeValue(const char* name, int nameLength, const char** pText, int* pLength) const
{
    if (name == nullptr || !IsStoredSearch())
        return FindAttributeNodeValue(name, pText, pLength);
    const TStoredAttributes::TPair* pair = FindStored(name, nameLength);
    *pText = pair == nullptr ? nullptr : pair->pValue != nullptr ? pair->pValue->Text() : "";
    *pLength = pair == nullptr || pair->pValue == nullptr ? 0 : pair->pValue->nLength;
    return true;
}

bool CQDXmlElement::FindAttributeNodeValue(const char* name, const char** pText, int* pLength) const
{
    const char* text = nullptr;
    int length = 0;
    if (name != nullptr)
    {
        if (IQDXmlNode* node = Attributes().GetNamedItem(name))
        {
            const CQDXmlAttribute* attr = dynamic_cast<const CQDXmlAttribute*>(node);
            // Both outputs are left untouched in this case, so a caller must test the result
            // before using them.
            if (attr == nullptr)
                return false;
            const CQDXmlChars& value = attr->GetValueChars();
            text = value.GetText();
            length = value.GetLength();
        }
    }
    *pText = text;
    *pLength = length;
    return true;
}

// The default stands in for a missing, empty or non-numeric value, so the caller cannot tell these
// from an attribute that holds the default itself.
int32_t CQDXmlElement::GetAttributeInt(const char* name, int32_t defaultValue)
{
    CQDString text = GetAttribute(name);
    if (text.GetLength() == 0 || !text.IsNumeric())
        return defaultValue;
    return static_cast<int32_t>(std::atol(text.GetBuffer()));
}

bool CQDXmlElement::GetAttributeBool(const char* name, bool defaultValue)
{
    CQDString text = GetAttribute(name);
    return text.GetLength() == 0 ? defaultValue : text.ToBool(defaultValue);
}

CQDXmlAttribute* CQDXmlElement::GetAttributeNode(const char* name)
{
    return static_cast<CQDXmlAttribute*>(Attributes().GetNamedItem(name));
}

IQDXmlNode* CQDXmlElement::RemoveAttribute(const char* name) { return Attributes().RemoveNamedItem(name); }

// Changing a value needs a node, so this makes the map even when there are few attributes. An
// owner document is required only to create a new attribute; an existing one can be changed
// without it.
void CQDXmlElement::SetAttribute(const char* name, const char* value)
{
    if (name == nullptr || value == nullptr)
        QD_THROW_XML(kFile, QD_XML_ERROR_NULL, 0, nullptr, nullptr);
    IQDXmlNode* attr = Attributes().GetNamedItem(name);
    if (attr != nullptr)
    {
        attr->SetNodeValue(value);
        return;
    }
    if (m_pDocument == nullptr)
        QD_THROW_XML(kFile, QD_XML_ERROR_NULL, 0, nullptr, nullptr);
    CQDXmlAttribute* created = m_pDocument->CreateAttribute(name);
    SetAttributeNode(created);
    created->SetNodeValue(value);
}

IQDXmlNode* CQDXmlElement::SetAttributeNode(CQDXmlAttribute* attribute) { return Attributes().SetNamedItem(attribute); }

// Each match is added before its own descendants are searched, and the search goes on inside
// matches: for "a" in <r><a><a/></a></r> the outer element comes first, then the inner. The list
// receives the elements themselves, not copies.
void CQDXmlElement::GetElementsByTagName(const char* name, CQDXmlNodeList* result)
{
    if (name == nullptr || result == nullptr)
        return;
    for (CQDXmlNodeIterator it = m_ChildNodes.Begin(); !it.IsEnd(); it.Next())
    {
        CQDXmlElement* child = AsElement(it.Get());
        if (child == nullptr)
            continue;
        if (child->m_strTagName.Equals(name))
            result->Append(child);
        child->GetElementsByTagName(name, result);
    }
}

CQDXmlElement* CQDXmlElement::GetChildElement(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (CQDXmlNodeIterator it = m_ChildNodes.Begin(); !it.IsEnd(); it.Next())
    {
        CQDXmlElement* child = AsElement(it.Get());
        if (child != nullptr && child->m_strTagName.Equals(name))
            return child;
    }
    return nullptr;
}

// Takes one step per call and recurses with the rest: "a/b/c" finds or creates "a" here, and that
// child then handles "b/c". Where several children share a name only the first is followed,
// without trying the others if the rest is missing there.
CQDXmlElement* CQDXmlElement::GetElementByPath(const char* path, bool bCreate)
{
    if (path == nullptr)
        return nullptr;
    CQDString step;
    CQDString rest;
    CQDXmlDocument::SplitPath(path, step, rest);
    CQDXmlElement* child = GetChildElement(step.GetBuffer());
    if (child == nullptr)
    {
        if (!bCreate || m_pDocument == nullptr)
            return nullptr;
        // Created elements are attached at once, so the ones made so far stay in the tree if a
        // later step fails.
        child = m_pDocument->CreateElement(step.GetBuffer());
        AppendChild(child);
    }
    return rest.GetLength() > 0 ? child->GetElementByPath(rest.GetBuffer(), bCreate) : child;
}

// Returns the first child that matches both name and value, looking at direct children only. An
// empty value matches an attribute that is present but empty, not a child lacking it.
CQDXmlElement* CQDXmlElement::FindChildElement(const char* name, const char* attribute, const char* value)
{
    if (name == nullptr || attribute == nullptr || value == nullptr)
        return nullptr;
    for (CQDXmlNodeIterator it = m_ChildNodes.Begin(); !it.IsEnd(); it.Next())
    {
        CQDXmlElement* child = AsElement(it.Get());
        if (child == nullptr || !child->m_strTagName.Equals(name))
            continue;
        if (child->IsStoredSearch())
        {
            const TStoredAttributes::TPair* pair = child->FindStored(attribute);
            const size_t length = pair == nullptr || pair->pValue == nullptr ? 0 : static_cast<size_t>(pair->pValue->nLength);
            // The lengths are compared first, so "ab" does not match a stored "abc". A length of 0
            // skips memcmp, as pValue may be NULL then.
            if (pair != nullptr && std::strlen(value) == length && (length == 0 || std::memcmp(pair->pValue->Text(), value, length) == 0))
                return child;
            continue;
        }
        IQDXmlNode* attr = child->Attributes().GetNamedItem(attribute);
        if (attr != nullptr && attr->GetNodeValue() == value)
            return child;
    }
    return nullptr;
}

CQDXmlText* CQDXmlElement::GetFirstTextNode()
{
    for (CQDXmlNodeIterator it = m_ChildNodes.Begin(); !it.IsEnd(); it.Next())
    {
        if (it.Get()->GetNodeType() == QD_XML_TEXT_NODE)
            return static_cast<CQDXmlText*>(it.Get());
    }
    return nullptr;
}

// Reads only the first text child: <a>x<b/>y</a> gives "x".
CQDString CQDXmlElement::GetText()
{
    CQDXmlText* text = GetFirstTextNode();
    return text == nullptr ? CQDString() : text->GetNodeValue();
}

// Other text children and all elements are left alone. After removing the first text child,
// GetText returns the next one if there is any. Without an owner document a missing text node is
// not created and the call does nothing.
void CQDXmlElement::SetText(const char* text)
{
    CQDXmlText* node = GetFirstTextNode();
    if (text == nullptr || text[0] == 0)
    {
        if (node != nullptr)
            RemoveChild(node);
        return;
    }
    if (node != nullptr)
        node->SetNodeValue(text);
    else if (m_pDocument != nullptr)
        AppendChild(m_pDocument->CreateTextNode(text));
}

void CQDXmlElement::SaveElement(IQDStream* stream, bool bEscape)
{
    CQDXmlDocument::SaveNode(m_pDocument, this, stream, bEscape);
}
