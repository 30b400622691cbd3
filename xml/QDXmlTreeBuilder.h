// xml - XML documents
// QDXmlTreeBuilder: CQDXmlTreeBuilder, the builder of a loaded document's tree (the XML reader's and
// the definition archive reader's).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "QDCompiler.h"
#include "QDXmlArena.h"
#include "QDXmlChars.h"
#include "QDXmlComment.h"
#include "QDXmlElement.h"
#include "QDXmlText.h"
#include "TQDXmlArenaNode.h"

class CQDXmlDocument;
class IQDXmlNode;
class PXP_Parser;

// Places the nodes in the document's arena. An element's
// attributes are stored once its start tag is complete (the next event), its children when its end
// tag is read: each list then has exactly the room it needs. Finish (also run by the destructor, so
// that a failed load keeps what it read) stores the children of the elements still open.
//
// Names and values are blocks of the document's memory (Copy, CopyWords, MakeBlock): a reader that
// meets the same name many times may give the same block each time.
class CQDXmlTreeBuilder
{
public:
    using Block = CQDXmlChars::Block;

    // Builds into the document (whose top-level nodes the caller has cleared or wants kept).
    explicit CQDXmlTreeBuilder(CQDXmlDocument* document);
    CQDXmlTreeBuilder(const CQDXmlTreeBuilder&) = delete;
    CQDXmlTreeBuilder& operator=(const CQDXmlTreeBuilder&) = delete;
    ~CQDXmlTreeBuilder();

    // A copy of the bytes in the document's memory; NULL for an empty text.
    const Block* Copy(const char* text, int length)
    {
        return length <= 0 ? nullptr : m_pArena->Copy(text, length);
    }
    // Copy of a text of 1 to 16 bytes given as words (CQDXmlArena::CopyWords).
    const Block* CopyWords(uint64_t head, uint64_t tail, int length) { return m_pArena->CopyWords(head, tail, length); }
    // A block of length bytes (not 0) for the caller to fill at the returned pointer (MakeBlock).
    char* MakeBlock(int length, const Block** pBlock) { return m_pArena->MakeBlock(length, pBlock); }

    // The parser stands on a start tag: the element with its namespace declarations and attributes.
    void StartElement(const PXP_Parser& parser);
    // A child of the open element (of the document when none is open); its attributes may follow.
    CQDXmlElement* OpenElement(const Block* name)
    {
        CQDXmlElement* element = PlaceElement(name);
        ClearAttributes();
        m_bStartTagOpen = true;
        return element;
    }
    // A name and value block of an element's attributes (a NULL value is empty).
    using TAttributePair = CQDXmlElement::TStoredAttributes::TPair;
    // The definition reader's way: the child OpenElement makes, with its start tag complete and its
    // attributes given in one step. fill(pairs, count) writes at most nRoom pairs at pairs, in room
    // of the document's memory, and keeps count (the element's number of attributes, 0 at first) at
    // the number written, so that a failure midway leaves the element those; the names are blocks
    // that stay valid.
    template <class TFill>
    CQDXmlElement* AddElement(const Block* name, int nRoom, TFill fill)
    {
        CQDXmlElement* element = PlaceElement(name);
        if (nRoom > 0)
        {
            using TStored = CQDXmlElement::TStoredAttributes;
            auto* stored = static_cast<TStored*>(m_pArena->Allocate(
                sizeof(TStored) + sizeof(TAttributePair) * static_cast<size_t>(nRoom), alignof(TAttributePair)));
            stored->nCount = 0;
            stored->nReserved = 0;
            element->m_pStored = stored;
            auto* pairs = reinterpret_cast<TAttributePair*>(stored + 1);
            try
            {
                fill(pairs, stored->nCount);
            }
            catch (...)
            {
                NoteAttributeNames(pairs, stored->nCount);
                throw;
            }
            NoteAttributeNames(pairs, stored->nCount);
        }
        return element;
    }
    // Adds the names of count pairs to the document's summary of the names it holds, which lets a
    // filter skip a tree without the name.
    void NoteAttributeNames(const TAttributePair* pairs, int count)
    {
        uint64_t bits = 0;
        for (int i = 0; i < count; ++i)
            bits |= CQDXmlArena::AttributeNameBit(pairs[i].pName->Text(), pairs[i].pName->nLength);
        m_pArena->NoteAttributeName(bits);
    }
    // While the start tag of the element opened last is incomplete (IsStartTagOpen): SetAttribute's
    // rule, an existing name takes the value in place, a new one goes last; with bKeepNonEmpty a
    // name already holding a non-empty value keeps it. NULL value: empty.
    void SetAttribute(const Block* name, const Block* value, bool bKeepNonEmpty)
    {
        if (name == nullptr || !m_bStartTagOpen)
            return;
        if (TAttribute* attr = FindAttribute(name->Text(), name->nLength))
        {
            if (!bKeepNonEmpty || attr->pValue == nullptr)
                attr->pValue = value;
            return;
        }
        AddAttribute(name, value);
    }
    // While the start tag is incomplete: a new name goes last; false (nothing changes) when the
    // element has that name already.
    bool AddNewAttribute(const Block* name, const Block* value)
    {
        if (name == nullptr || !m_bStartTagOpen)
            return false;
        if (m_nAttributes > INDEXED_FROM)
        {
            if (FindIndexed(name->Text(), name->nLength) != nullptr)
                return false;
        }
        else
        {
            // Length and first byte told apart in one test: names mostly differ there.
            const char* const bytes = name->Text();
            const int key = name->nLength | (static_cast<unsigned char>(bytes[0]) << 24);
            for (size_t i = 0; i < m_nAttributes; ++i)
            {
                const Block* other = m_Attributes[i].pName;
                const int otherKey = other->nLength | (static_cast<unsigned char>(other->Text()[0]) << 24);
                if (otherKey == key &&
                    (other == name || std::memcmp(other->Text(), bytes, static_cast<size_t>(name->nLength)) == 0))
                    return false;
            }
        }
        AddAttribute(name, value);
        return true;
    }
    // While the start tag is incomplete: a namespace declaration goes after the declarations given
    // before it and ahead of the other attributes, the order in which the loader stores a start
    // tag's attributes; false (nothing changes) when the element has that name already.
    bool AddNewDeclaration(const Block* name, const Block* value)
    {
        if (!AddNewAttribute(name, value))
            return false;
        if (m_nDeclarations + 1 < m_nAttributes)
        {
            std::rotate(m_Attributes.begin() + static_cast<std::ptrdiff_t>(m_nDeclarations),
                        m_Attributes.begin() + static_cast<std::ptrdiff_t>(m_nAttributes - 1),
                        m_Attributes.begin() + static_cast<std::ptrdiff_t>(m_nAttributes));
            m_AttributeIndex.clear();  // positions moved: made again when next needed
        }
        ++m_nDeclarations;
        return true;
    }
    // The start tag is complete: its attributes are stored.
    void EndStartTag()
    {
        if (m_bStartTagOpen)
            StoreAttributes();
    }
    bool IsStartTagOpen() const { return m_bStartTagOpen; }
    void EndElement()
    {
        // Mostly an element whose start tag is complete and that has no children: nothing to store.
        if (!m_Open.empty() && !m_bStartTagOpen && m_Open.back().nFirstChild == m_Pending.size())
            m_Open.pop_back();
        else if (!m_Open.empty())
            CloseTop();
    }
    void Text(const char* text, int length);
    void Text(const Block* value) { AddCharacterData<CQDXmlText>(value); }
    void Comment(const char* text, int length);
    void Comment(const Block* value) { AddCharacterData<CQDXmlComment>(value); }
    void Finish();
    // The element created last (NULL before the first).
    CQDXmlElement* GetLastElement() const { return m_pLastElement; }
    // The innermost open element (NULL when none is open).
    CQDXmlElement* GetOpenElement() const { return m_Open.empty() ? nullptr : m_Open.back().pElement; }

private:
    struct TOpen
    {
        CQDXmlElement* pElement;
        size_t nFirstChild;  // its children so far: m_Pending from here on
    };
    struct TAttribute
    {
        const Block* pName;
        const Block* pValue;
    };

    QD_ALWAYS_INLINE void AddChild(IQDXmlNode* node)
    {
        if (m_bStartTagOpen)
            StoreAttributes();
        if (m_Open.empty())
            AddTopLevel(node);
        else
            m_Pending.push_back(node);  // its parent set when it was made
    }
    void AddTopLevel(IQDXmlNode* node);
    // A new child of the open element, open itself; its start tag is complete (no pending
    // attributes of the element before are left to store).
    QD_ALWAYS_INLINE CQDXmlElement* PlaceElement(const Block* name)
    {
        CQDXmlElement* element = TQDXmlArenaNode<CQDXmlElement>::Create(*m_pArena, m_pDocument, GetOpenElement());
        element->m_strTagName.Share(name);
        element->m_ChildNodes.SetTreeOf(m_pDocument);
        AddChild(element);
        m_pLastElement = element;
        m_Open.push_back({element, m_Pending.size()});
        return element;
    }
    template <class TNode>
    void AddCharacterData(const Block* value)
    {
        TNode* node = TQDXmlArenaNode<TNode>::Create(*m_pArena, m_pDocument, GetOpenElement());
        node->m_strValue.Share(value);
        AddChild(node);
    }
    void CloseTop();
    void StoreAttributes();
    // The pending attribute of that name, or NULL; past INDEXED_FROM of them through an index.
    TAttribute* FindAttribute(const char* name, int length)
    {
        if (m_nAttributes > INDEXED_FROM)
            return FindIndexed(name, length);
        TAttribute* const attributes = m_Attributes.data();
        for (size_t i = 0; i < m_nAttributes; ++i)
        {
            const Block* pName = attributes[i].pName;
            const char* bytes = pName->Text();
            if (pName->nLength == length &&
                (bytes == name || length == 0 || (bytes[0] == name[0] && std::memcmp(bytes, name, static_cast<size_t>(length)) == 0)))
                return &attributes[i];
        }
        return nullptr;
    }
    TAttribute* FindIndexed(const char* name, int length);
    void AddAttribute(const Block* name, const Block* value)
    {
        if (m_nAttributes < m_Attributes.size() && m_AttributeIndex.empty())
            m_Attributes[m_nAttributes++] = {name, value};
        else
            AddAttributeSlow(name, value);
    }
    // AddAttribute when the room is used up or the index is made.
    void AddAttributeSlow(const Block* name, const Block* value);
    // Forgets the pending attributes.
    void ClearAttributes()
    {
        m_nAttributes = 0;
        m_nDeclarations = 0;
        if (!m_AttributeIndex.empty())
            m_AttributeIndex.clear();
    }
    // prefix ":" name, or the name alone; the bytes stay valid until the next call.
    const char* QualifiedName(const char* prefix, const char* name, int nameLength, int* pLength);

    CQDXmlDocument* m_pDocument;
    CQDXmlArena* m_pArena;
    CQDXmlElement* m_pLastElement = nullptr;
    bool m_bStartTagOpen = false;
    std::vector<TOpen> m_Open;
    std::vector<IQDXmlNode*> m_Pending;
    std::vector<TAttribute> m_Attributes;  // room for the pending attributes, the first m_nAttributes of it
    size_t m_nAttributes = 0;
    size_t m_nDeclarations = 0;  // the first of them: AddNewDeclaration's
    static constexpr size_t INDEXED_FROM = 32;
    std::unordered_map<std::string_view, size_t> m_AttributeIndex;  // made when first needed
    std::string m_strName;
};
