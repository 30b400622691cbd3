// xml - XML documents
// QDXmlTreeBuilder: CQDXmlTreeBuilder, the loader's builder of a document's tree from parser events.
#include "QDXmlTreeBuilder.h"

#include <cstring>

#include "PXP_Parser.h"
#include "QDException.h"
#include "QDXmlAttribute.h"
#include "QDXmlComment.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlText.h"
#include "TQDXmlArenaNode.h"

namespace
{
// Texts up to this length are looked up among the ones made before (values, layout, short texts).
constexpr int SHARED_TEXT_BYTES = 32;
}  // namespace

CQDXmlTreeBuilder::CQDXmlTreeBuilder(CQDXmlDocument* document, CQDXmlArena* arena)
    : m_pDocument(document), m_pArena(arena)
{
}

CQDXmlTreeBuilder::~CQDXmlTreeBuilder()
{
    QD_SILENT_BEGIN
        Finish();
    QD_SILENT_END
}

const CQDXmlChars::Block* CQDXmlTreeBuilder::Value(const char* text, int length)
{
    if (length == 0)
        return nullptr;
    return length <= SHARED_TEXT_BYTES ? m_pArena->Share(text, length) : m_pArena->Copy(text, length);
}

void CQDXmlTreeBuilder::AddChild(IQDXmlNode* node)
{
    if (m_Open.empty())
    {
        m_pDocument->AppendChild(node);
        return;
    }
    node->SetParentNode(m_Open.back().pElement);
    m_Pending.push_back(node);
}

const char* CQDXmlTreeBuilder::QualifiedName(const char* prefix, const char* name, int* pLength)
{
    if (prefix == nullptr)
    {
        *pLength = static_cast<int>(std::strlen(name));
        return name;
    }
    m_strName = prefix;
    m_strName += ':';
    m_strName += name;
    *pLength = static_cast<int>(m_strName.size());
    return m_strName.data();
}

void CQDXmlTreeBuilder::SetAttribute(const char* name, int length, const char* value, bool bKeepNonEmpty)
{
    for (TAttribute& attr : m_Attributes)
    {
        if (attr.pName->nLength == length && std::memcmp(attr.pName->Text(), name, static_cast<size_t>(length)) == 0)
        {
            if (bKeepNonEmpty && attr.pValue != nullptr)
                return;
            attr.pValue = Value(value, static_cast<int>(std::strlen(value)));
            return;
        }
    }
    const CQDXmlChars::Block* key = m_pArena->Share(name, length);
    m_Attributes.push_back({key, Value(value, static_cast<int>(std::strlen(value)))});
}

void CQDXmlTreeBuilder::StartElement(const PXP_Parser& parser)
{
    int length = 0;
    const char* tag = QualifiedName(parser.GetPrefix(), parser.GetName(), &length);
    CQDXmlElement* element = TQDXmlArenaNode<CQDXmlElement>::Create(*m_pArena);
    element->m_strTagName.Share(m_pArena->Share(tag, length));
    element->SetOwnerDocument(m_pDocument);
    AddChild(element);
    m_pLastElement = element;

    // The namespace declarations of this start tag first, then the attributes; a name already
    // holding a non-empty value keeps it.
    m_Attributes.clear();
    const int count = parser.GetNamespaceCount();
    for (int i = count - parser.GetDeclaredNamespaceCount(); i < count; ++i)
    {
        m_strName = "xmlns";
        if (const char* prefix = parser.GetNamespacePrefix(i))
        {
            m_strName += ':';
            m_strName += prefix;
        }
        const char* uri = parser.GetNamespaceURI(i);
        SetAttribute(m_strName.data(), static_cast<int>(m_strName.size()), uri == nullptr ? "" : uri, false);
    }
    for (int i = 0; i < parser.GetAttributeCount(); ++i)
    {
        const char* name = QualifiedName(parser.GetAttributePrefix(i), parser.GetAttributeName(i), &length);
        SetAttribute(name, length, parser.GetAttributeValue(i), true);
    }
    const int n = static_cast<int>(m_Attributes.size());
    if (n > 0)
    {
        auto** nodes = m_pArena->AllocateArray<IQDXmlNode*>(n);
        auto* entries = m_pArena->AllocateArray<CQDXmlNamedNodeMap::TEntry>(n);
        for (int i = 0; i < n; ++i)
        {
            auto* attr = static_cast<CQDXmlAttribute*>(TQDXmlArenaNode<CQDXmlAttribute>::Create(*m_pArena));
            attr->m_strName.Share(m_Attributes[i].pName);
            attr->m_strValue.Share(m_Attributes[i].pValue);
            attr->SetOwnerDocument(m_pDocument);
            nodes[i] = attr;
            new (&entries[i]) CQDXmlNamedNodeMap::TEntry();
            entries[i].key.Share(m_Attributes[i].pName);
            entries[i].pNode = attr;
        }
        element->m_Attributes.LendEntries(nodes, entries, n);
    }
    m_Open.push_back({element, m_Pending.size()});
}

void CQDXmlTreeBuilder::CloseTop()
{
    const TOpen top = m_Open.back();
    const size_t first = top.nFirstChild;
    const int n = static_cast<int>(m_Pending.size() - first);
    if (n > 0)
    {
        auto** nodes = m_pArena->AllocateArray<IQDXmlNode*>(n);
        std::memcpy(static_cast<void*>(nodes), m_Pending.data() + first, sizeof(IQDXmlNode*) * static_cast<size_t>(n));
        top.pElement->m_ChildNodes.LendNodes(nodes, n);
        m_Pending.resize(first);
    }
    m_Open.pop_back();
}

void CQDXmlTreeBuilder::EndElement()
{
    if (!m_Open.empty())
        CloseTop();
}

void CQDXmlTreeBuilder::Text(const char* text, bool bWhitespace)
{
    const int length = static_cast<int>(std::strlen(text));
    CQDXmlText* node = TQDXmlArenaNode<CQDXmlText>::Create(*m_pArena);
    node->m_strValue.Share(bWhitespace && length > 0 ? m_pArena->Share(text, length) : Value(text, length));
    node->SetOwnerDocument(m_pDocument);
    AddChild(node);
}

void CQDXmlTreeBuilder::Comment(const char* text)
{
    CQDXmlComment* node = TQDXmlArenaNode<CQDXmlComment>::Create(*m_pArena);
    node->m_strValue.Share(Value(text, static_cast<int>(std::strlen(text))));
    node->SetOwnerDocument(m_pDocument);
    AddChild(node);
}

void CQDXmlTreeBuilder::Finish()
{
    while (!m_Open.empty())
        CloseTop();
}
