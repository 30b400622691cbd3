// xml - XML documents
// QDXmlTreeBuilder: CQDXmlTreeBuilder, the builder of a loaded document's tree (the XML reader's and
// the definition archive reader's).
#include "QDXmlTreeBuilder.h"

#include <cstring>

#include "PXP_Parser.h"
#include "QDException.h"
#include "QDXmlArena.h"
#include "QDXmlAttribute.h"
#include "QDXmlComment.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlText.h"
#include "TQDXmlArenaNode.h"

// Turns a sequence of start tags, texts, comments and end tags into arena nodes, holding each list
// back until its final length is known. Attributes gather in one reused vector and are written to
// the arena when the start tag completes. Children of all open elements share one pending stack,
// in which each open element remembers the index where its own begin. Closing an element cuts its
// tail off that stack, so elements close innermost first. Nodes met while no element is open go
// straight to the document.
CQDXmlTreeBuilder::CQDXmlTreeBuilder(CQDXmlDocument* document)
    : m_pDocument(document), m_pArena(document->m_pArena.get())
{
}

CQDXmlTreeBuilder::~CQDXmlTreeBuilder()
{
    // Finish still allocates, and an exception leaving a destructor would end the program.
    QD_SILENT_BEGIN
        Finish();
    QD_SILENT_END
}

void CQDXmlTreeBuilder::AddTopLevel(IQDXmlNode* node)
{
    m_pDocument->m_ChildNodes.AppendLoaded(node);
    // The node was created with a NULL parent because no element was open, so the document is set
    // here.
    node->SetParentNode(m_pDocument);
}

const char* CQDXmlTreeBuilder::QualifiedName(const char* prefix, const char* name, int nameLength, int* pLength)
{
    if (prefix == nullptr)
    {
        *pLength = nameLength;
        return name;
    }
    // nameLength is not used on this path: name is appended up to its terminating zero. Prefix "a"
    // and name "id" give "a:id", length 4.
    m_strName = prefix;
    m_strName += ':';
    m_strName += name;
    *pLength = static_cast<int>(m_strName.size());
    return m_strName.data();
}

CQDXmlTreeBuilder::TAttribute* CQDXmlTreeBuilder::FindIndexed(const char* name, int length)
{
    if (m_AttributeIndex.empty())
    {
        // The keys view the name blocks, not the vector's slots, and the values are positions, so
        // both stay valid when m_Attributes is resized.
        for (size_t i = 0; i < m_nAttributes; ++i)
            m_AttributeIndex.emplace(std::string_view(m_Attributes[i].pName->Text(), m_Attributes[i].pName->nLength), i);
    }
    auto it = m_AttributeIndex.find(std::string_view(name, static_cast<size_t>(length)));
    return it == m_AttributeIndex.end() ? nullptr : &m_Attributes[it->second];
}

void CQDXmlTreeBuilder::AddAttributeSlow(const Block* name, const Block* value)
{
    // The first attribute given here makes the room: the names given this way are not summed up, so
    // from now on the document cannot tell which ones it holds.
    m_pArena->NoteUnnamedAttributes();
    if (m_nAttributes == m_Attributes.size())
        m_Attributes.resize(m_Attributes.empty() ? 16 : m_Attributes.size() * 2);
    m_Attributes[m_nAttributes++] = {name, value};
    // An index already made must learn the new name, or a later lookup would miss it and let a
    // duplicate in.
    if (!m_AttributeIndex.empty())
        m_AttributeIndex.emplace(std::string_view(name->Text(), name->nLength), m_nAttributes - 1);
}

void CQDXmlTreeBuilder::StartElement(const PXP_Parser& parser)
{
    int length = 0;
    const char* tag = QualifiedName(parser.GetPrefix(), parser.GetName(), parser.GetNameLength(), &length);
    OpenElement(Copy(tag, length));

    // The namespace declarations of this start tag first, then the attributes; a name already
    // holding a non-empty value keeps it.
    const int count = parser.GetNamespaceCount();
    // The declarations of this tag are the last ones in the parser's list: with 5 in all and 2
    // declared here, i runs over 3 and 4.
    for (int i = count - parser.GetDeclaredNamespaceCount(); i < count; ++i)
    {
        m_strName = "xmlns";
        if (const char* prefix = parser.GetNamespacePrefix(i))
        {
            m_strName += ':';
            m_strName += prefix;
        }
        const char* uri = parser.GetNamespaceURI(i);
        const Block* name = Copy(m_strName.data(), static_cast<int>(m_strName.size()));
        SetAttribute(name, uri == nullptr ? nullptr : Copy(uri, static_cast<int>(std::strlen(uri))), false);
    }
    for (int i = 0; i < parser.GetAttributeCount(); ++i)
    {
        const char* name = QualifiedName(parser.GetAttributePrefix(i), parser.GetAttributeName(i),
                                         parser.GetAttributeNameLength(i), &length);
        TAttribute* attr = FindAttribute(name, length);
        if (attr != nullptr && attr->pValue != nullptr)
            continue;
        const char* value = parser.GetAttributeValue(i);
        const Block* valueBlock = Copy(value, parser.GetAttributeValueLength(i));
        // The name is copied only when it is new; a repeated one keeps its block and just fills in
        // the empty value.
        if (attr != nullptr)
            attr->pValue = valueBlock;
        else
            AddAttribute(Copy(name, length), valueBlock);
    }
    StoreAttributes();
}

void CQDXmlTreeBuilder::StoreAttributes()
{
    m_bStartTagOpen = false;
    const int n = static_cast<int>(m_nAttributes);
    // This resets the counts and the index but leaves the vector's entries in place, so the first
    // n can still be read below.
    ClearAttributes();
    if (n == 0)
        return;
    using TStored = CQDXmlElement::TStoredAttributes;
    // One block holds the header and, directly behind it, the n pairs.
    auto* stored = static_cast<TStored*>(
        m_pArena->Allocate(sizeof(TStored) + sizeof(TStored::TPair) * static_cast<size_t>(n), alignof(TStored::TPair)));
    stored->nCount = n;
    stored->nReserved = 0;
    auto* pairs = reinterpret_cast<TStored::TPair*>(stored + 1);
    for (int i = 0; i < n; ++i)
        pairs[i] = {m_Attributes[i].pName, m_Attributes[i].pValue};
    m_pLastElement->m_pStored = stored;
}

void CQDXmlTreeBuilder::CloseTop()
{
    if (m_bStartTagOpen)
        StoreAttributes();
    const TOpen top = m_Open.back();
    // With 7 pending nodes and nFirstChild 4, entries 4 to 6 are the children, and the stack
    // shrinks back to 4.
    const size_t first = top.nFirstChild;
    const int n = static_cast<int>(m_Pending.size() - first);
    if (n > 0)
    {
        auto** nodes = m_pArena->AllocateArray<IQDXmlNode*>(n);
        IQDXmlNode* const* pending = m_Pending.data() + first;
        // Mostly a few children: copied in place of a call.
        if (n <= 8)
        {
            for (int i = 0; i < n; ++i)
                nodes[i] = pending[i];
        }
        else
            std::memcpy(static_cast<void*>(nodes), pending, sizeof(IQDXmlNode*) * static_cast<size_t>(n));
        top.pElement->m_ChildNodes.LendNodes(nodes, n);
        m_Pending.resize(first);
    }
    m_Open.pop_back();
}

void CQDXmlTreeBuilder::Text(const char* text, int length) { Text(Copy(text, length)); }

void CQDXmlTreeBuilder::Comment(const char* text, int length) { Comment(Copy(text, length)); }


void CQDXmlTreeBuilder::Finish()
{
    if (m_bStartTagOpen)
        StoreAttributes();
    // Each inner element gets its children before its parent is closed. A second call finds
    // nothing left to do.
    while (!m_Open.empty())
        CloseTop();
}
