// xml - XML documents
// QDXmlNode: IQDXmlNode, the node interface of the DOM and the behaviour all nodes share.
#pragma once

#include "QDString.h"

class IQDStream;
class CQDXmlDocument;
class CQDXmlNamedNodeMap;
class CQDXmlNodeList;

// Node kinds (GetNodeType).
enum QD_XML_NODE_TYPE : int
{
    QD_XML_DOCUMENT_NODE = 0,
    QD_XML_ELEMENT_NODE = 1,
    QD_XML_ATTRIBUTE_NODE = 2,
    QD_XML_TEXT_NODE = 3,
    QD_XML_COMMENT_NODE = 4,
};

// IQDXmlNode: a node of a tree owned by its parent's list (attributes by their element's map).
// Nodes are destroyed only by Release or by the list that owns them.
class IQDXmlNode
{
public:
    IQDXmlNode() = default;
    IQDXmlNode(const IQDXmlNode&) = delete;
    IQDXmlNode& operator=(const IQDXmlNode&) = delete;
    virtual ~IQDXmlNode();

    virtual int GetNodeType() const = 0;
    virtual CQDString GetNodeName() const = 0;
    // The part of the name after its first ":" (the whole name without one).
    virtual CQDString GetLocalName() const;
    virtual CQDString GetNodeValue() const;
    virtual void SetNodeValue(const char* value);
    virtual IQDXmlNode* GetParentNode() const;
    virtual CQDXmlDocument* GetOwnerDocument() const;
    // The part of the name before its first ":" (empty without one).
    virtual CQDString GetPrefix() const;
    // Replaces the prefix; an empty prefix leaves the local name alone.
    virtual void SetPrefix(const char* prefix);
    // The value of the nearest "xmlns" / "xmlns:<prefix>" attribute from this node up; empty when none.
    virtual CQDString GetNamespaceURI() const;
    virtual CQDXmlNamedNodeMap* GetAttributes();
    virtual CQDXmlNamedNodeMap* GetAttributes() const;
    virtual CQDXmlNodeList* GetChildNodes() const;
    // NULL without a child list; a NULL child raises EQDXmlException code 4.
    virtual IQDXmlNode* AppendChild(IQDXmlNode* child);
    virtual IQDXmlNode* InsertFirstChild(IQDXmlNode* child);
    // Destroys the child. Non-NULL when it was found: the pointer is only a found flag, never to
    // be dereferenced.
    virtual IQDXmlNode* RemoveChild(IQDXmlNode* child);
    // The new child takes the old one's place (its parent is not set); the old one is destroyed.
    // The result is a found flag as for RemoveChild.
    virtual IQDXmlNode* ReplaceChild(IQDXmlNode* newChild, IQDXmlNode* oldChild);
    // Same kind, name and value, equal attribute maps and child lists in order.
    virtual bool IsEqualNode(IQDXmlNode* other);
    virtual void Release() = 0;
    virtual void Clear() = 0;
    virtual void* GetUserData() const;
    virtual void SetUserData(void* data);
    // Writes the node as XML text to an open stream, in the owner document's output form.
    virtual void Write(IQDStream* stream, int level, bool bStartTagOnly, bool bInline) = 0;
    // The node's XML text, never escaped.
    virtual CQDString ToString(bool bStartTagOnly);
    // Opens the stream for writing, writes the node and closes the stream.
    virtual void Save(IQDStream* stream, bool bStartTagOnly);
    virtual void SetNodeName(const char* name);
    virtual void SetParentNode(IQDXmlNode* parent);
    virtual void SetOwnerDocument(CQDXmlDocument* document);
    virtual void SplitQualifiedName(CQDString& prefix, CQDString& localName) const;
    virtual void CopyUserData(IQDXmlNode* other);
    // Makes this node a copy of another node of the same kind; returns this node.
    virtual IQDXmlNode* CopyFrom(IQDXmlNode* other) = 0;

protected:
    IQDXmlNode* m_pParent = nullptr;
    CQDXmlDocument* m_pDocument = nullptr;
    void* m_pTag = nullptr;
};
