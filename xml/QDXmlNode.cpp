// xml - XML documents
// QDXmlNode: IQDXmlNode, the node interface of the DOM and the behaviour all nodes share.
#include "QDXmlNode.h"

#include "QDStringStream.h"
#include "QDXmlDocument.h"
#include "QDXmlNamedNodeMap.h"
#include "QDXmlNodeList.h"

// Supplies the default behaviour of a DOM node, which the concrete kinds override where they
// differ. Name handling rests on SplitQualifiedName, and the namespace lookup climbs the parent
// pointers while asking each node's attribute map. Child operations are handed to the list from
// GetChildNodes, and a kind without such a list answers them with NULL. ToString and Save both
// wrap the kind's own Write in opening and closing a stream.
IQDXmlNode::~IQDXmlNode() = default;

CQDString IQDXmlNode::GetLocalName() const
{
    CQDString prefix;
    CQDString local;
    SplitQualifiedName(prefix, local);
    return local;
}

CQDString IQDXmlNode::GetNodeValue() const { return CQDString(); }

void IQDXmlNode::SetNodeValue(const char*) {}

IQDXmlNode* IQDXmlNode::GetParentNode() const { return m_pParent; }

CQDXmlDocument* IQDXmlNode::GetOwnerDocument() const { return m_pDocument; }

CQDString IQDXmlNode::GetPrefix() const
{
    CQDString prefix;
    CQDString local;
    SplitQualifiedName(prefix, local);
    return prefix;
}

// NULL counts as an empty prefix. For "a:item", the prefix "b" gives "b:item", and NULL gives
// "item".
void IQDXmlNode::SetPrefix(const char* prefix)
{
    CQDString oldPrefix;
    CQDString local;
    SplitQualifiedName(oldPrefix, local);
    CQDString newPrefix(prefix == nullptr ? "" : prefix);
    if (oldPrefix == newPrefix)
        return;
    CQDString name;
    if (newPrefix.GetLength() > 0)
    {
        name = newPrefix;
        name += ":";
    }
    name += local;
    SetNodeName(name.GetBuffer());
}

// "a:item" looks for "xmlns:a", and "item" looks for "xmlns".
CQDString IQDXmlNode::GetNamespaceURI() const
{
    CQDString prefix = GetPrefix();
    CQDString attribute("xmlns");
    if (prefix.GetLength() > 0)
    {
        attribute += ":";
        attribute += prefix;
    }
    for (const IQDXmlNode* node = this; node != nullptr; node = node->GetParentNode())
    {
        CQDXmlNamedNodeMap* attributes = node->GetAttributes();
        if (attributes == nullptr)
            continue;
        IQDXmlNode* found = attributes->GetNamedItem(attribute.GetBuffer());
        // The nearest declaration ends the search even if its value is empty, so an inner xmlns=""
        // hides an outer one.
        if (found != nullptr)
            return found->GetNodeValue();
    }
    return CQDString();
}

CQDXmlNamedNodeMap* IQDXmlNode::GetAttributes() { return nullptr; }

CQDXmlNamedNodeMap* IQDXmlNode::GetAttributes() const { return nullptr; }

// Without a child list, AppendChild and InsertFirstChild return NULL and leave the child untouched
// with the caller.
CQDXmlNodeList* IQDXmlNode::GetChildNodes() const { return nullptr; }

IQDXmlNode* IQDXmlNode::AppendChild(IQDXmlNode* child)
{
    CQDXmlNodeList* children = GetChildNodes();
    if (children == nullptr)
        return nullptr;
    // Append comes first because it raises on a NULL child before the pointer is used below; if it
    // throws, the child's parent is unchanged.
    children->Append(child);
    child->SetParentNode(this);
    return child;
}

IQDXmlNode* IQDXmlNode::InsertFirstChild(IQDXmlNode* child)
{
    CQDXmlNodeList* children = GetChildNodes();
    if (children == nullptr)
        return nullptr;
    children->InsertFirst(child);
    child->SetParentNode(this);
    return child;
}

IQDXmlNode* IQDXmlNode::RemoveChild(IQDXmlNode* child)
{
    CQDXmlNodeList* children = GetChildNodes();
    return children == nullptr ? nullptr : children->Remove(child);
}

IQDXmlNode* IQDXmlNode::ReplaceChild(IQDXmlNode* newChild, IQDXmlNode* oldChild)
{
    CQDXmlNodeList* children = GetChildNodes();
    return children == nullptr ? nullptr : children->Replace(newChild, oldChild);
}

namespace
{
// Both NULL passes, one NULL fails, two lists must be equal in order.
bool EqualLists(CQDXmlNodeList* a, CQDXmlNodeList* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->IsEqual(b);
}
}  // namespace

bool IQDXmlNode::IsEqualNode(IQDXmlNode* other)
{
    if (other == nullptr || GetNodeType() != other->GetNodeType())
        return false;
    if (GetNodeName() != other->GetNodeName() || GetNodeValue() != other->GetNodeValue())
        return false;
    // The const pointers select the const overload of GetAttributes for both nodes; a kind that
    // overrides only the other overload would compare as having no attributes.
    const IQDXmlNode* self = this;
    const IQDXmlNode* that = other;
    // Attribute maps are compared by position like child lists, so the same attributes in another
    // order make the nodes unequal. The comparison recurses through IsEqual into each child.
    return EqualLists(self->GetAttributes(), that->GetAttributes()) && EqualLists(GetChildNodes(), other->GetChildNodes());
}

void* IQDXmlNode::GetUserData() const { return m_pTag; }

void IQDXmlNode::SetUserData(void* data) { m_pTag = data; }

CQDString IQDXmlNode::ToString(bool bStartTagOnly)
{
    CQDStringStream stream;
    stream.Open(QD_STREAM_MODE_WRITE);
    // Level 0 and not inline: a text node made up only of line breaks and tabs therefore writes
    // nothing if its document formats its output.
    Write(&stream, 0, bStartTagOnly, false);
    stream.Close();
    return stream.GetString();
}

void IQDXmlNode::Save(IQDStream* stream, bool bStartTagOnly)
{
    stream->Open(QD_STREAM_MODE_WRITE);
    Write(stream, 0, bStartTagOnly, false);
    stream->Close();
}

// Ignored by default, so SetPrefix has no effect on a kind that does not override this.
void IQDXmlNode::SetNodeName(const char*) {}

// Sets the back pointer only; no child list changes, so the caller must keep the two in agreement.
void IQDXmlNode::SetParentNode(IQDXmlNode* parent) { m_pParent = parent; }

void IQDXmlNode::SetOwnerDocument(CQDXmlDocument* document)
{
    // The changes of a loaded node that another document owns from now on are reported to that
    // one: the document that loaded it destroys its tree node by node.
    if (document != m_pDocument)
        CQDXmlDocument::NoteNodeMemory(m_pDocument);
    // Assigned after the report, which needs the old document. Children and attributes are not
    // visited here.
    m_pDocument = document;
}

void IQDXmlNode::SplitQualifiedName(CQDString& prefix, CQDString& localName) const
{
    CQDString name = GetNodeName();
    int colon = name.Find(':');
    if (colon < 0)
    {
        prefix = "";
        localName = name;
        return;
    }
    // Only the first colon splits: "a:b:c" gives "a" and "b:c".
    prefix = name.Mid(0, colon);
    localName = name.Mid(colon + 1);
}

void IQDXmlNode::CopyUserData(IQDXmlNode* other)
{
    // Only the pointer is copied, so both nodes then refer to the same data; the node's destructor
    // does not free it.
    if (other != nullptr)
        m_pTag = other->m_pTag;
}
