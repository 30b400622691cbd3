// xml - XML documents
// QDXmlDocument: CQDXmlDocument, the document node: factory of nodes, reader (over the PXP parser) and writer.
#pragma once

#include <map>
#include <memory>

#include "QDLockableObject.h"
#include "QDXmlNode.h"
#include "QDXmlNodeList.h"

class CQDXmlArena;
class CQDXmlAttribute;
class CQDXmlComment;
class CQDXmlElement;
class CQDXmlText;

// One character of the writer's escape table and its entity.
struct _QDXML_ESCAPE_INFO
{
    char cChar;
    const char* szEntity;
};

class CQDXmlDocument : public IQDXmlNode, public CQDLockableObject
{
public:
    CQDXmlDocument();
    ~CQDXmlDocument() override;

    int GetNodeType() const override;
    CQDString GetNodeName() const override;
    CQDXmlNodeList* GetChildNodes() const override;
    void Release() override;
    // Destroys the top-level nodes; version "1.0", encoding "utf-8". Settings stay.
    void Clear() override;
    // Node equality plus equal versions and encodings.
    bool IsEqualNode(IQDXmlNode* other) override;
    // The declaration, then the top-level nodes.
    void Write(IQDStream* stream, int level, bool bStartTagOnly, bool bInline) override;
    IQDXmlNode* CopyFrom(IQDXmlNode* other) override;

    virtual const CQDString& GetVersion() const;
    virtual void SetVersion(const char* version);
    // The encoding as the declaration wrote it (the text is always held and written as UTF-8).
    virtual const CQDString& GetEncoding() const;
    virtual void SetEncoding(const char* encoding);
    // Under the document's lock; nothing when the lock cannot be taken.
    virtual void GetElementsByTagName(const char* name, CQDXmlNodeList* result);
    virtual CQDXmlElement* GetDocumentElement();
    // The path's first step names the root element.
    virtual CQDXmlElement* GetElementByPath(const char* path, bool bCreate);
    // Replaces the content by the tree read from the stream (opened for reading when closed).
    // Raises EQDXmlException code 1 (version) or 5 (parser error); stream exceptions pass.
    virtual void Parse(IQDStream* stream);
    // Writes the document (the stream is opened for writing when closed, and closed again).
    virtual void Save(IQDStream* stream);
    // The node's own Save (start tag only or the whole tree) stays callable beside it.
    using IQDXmlNode::Save;
    virtual const CQDString& GetFileName() const;
    virtual void SetFileName(const char* name);
    virtual const CQDString& GetFilePath() const;
    virtual void SetFilePath(const char* path);
    virtual const CQDString& GetFileType() const;
    virtual void SetFileType(const char* type);
    virtual const CQDString& GetUserString() const;
    virtual void SetUserString(const char* text);
    virtual void SetFormatOutput(bool bFormat);
    virtual bool IsFormatOutput() const;
    virtual void SetTrimming(bool bTrimming);
    virtual bool IsTrimming() const;
    virtual void SetCrLfOutput(bool bCrLf);
    virtual bool IsCrLfOutput() const;
    virtual void SetOutputEscape(bool bEscape);
    virtual void SetTabString(const char* tab);
    virtual const CQDString& GetTabString() const;
    virtual const CQDString& GetIndentString(int level);
    virtual void SetCrLfString(const char* crlf);
    virtual const CQDString& GetCrLfString() const;
    virtual CQDXmlElement* CreateElement(const char* name);
    virtual CQDXmlAttribute* CreateAttribute(const char* name);
    virtual CQDXmlText* CreateTextNode(const char* text);
    virtual CQDXmlComment* CreateComment(const char* text);
    // A deep copy owned by nobody, with this document as owner; NULL raises EQDXmlException code 4.
    virtual IQDXmlNode* ImportNode(IQDXmlNode* node);
    virtual CQDXmlElement* MergeDocument(CQDXmlDocument* other, const char* keyAttribute);
    virtual void RemoveElementsByAttribute(const char* attribute, const char* value, int comparison);

    // ---- the writer's shared steps (a NULL document: no layout, no escaping) --------------------
    // Whether escaping is in force (during Save with the escape flag, or SaveElement with bEscape).
    bool IsEscaping() const { return m_bEscaping; }
    static void WriteIndent(CQDXmlDocument* document, IQDStream* stream, int level);
    static void WriteLineEnd(CQDXmlDocument* document, IQDStream* stream);
    // Attribute values also escape tab and LF, which the reader would turn into spaces.
    static void WriteEscaped(CQDXmlDocument* document, IQDStream* stream, const char* value, int length,
                             bool bAttribute);
    // While escaping: a name the reader would parse differently raises EQDXmlException code 3.
    static void CheckWritableName(CQDXmlDocument* document, const char* name, int length);
    // While escaping: a comment holding "-->" raises EQDXmlException code 3.
    static void CheckWritableComment(CQDXmlDocument* document, const char* value);
    // content: some child is not layout text (in unformatted output: there is a child at all);
    // inline: some text child holds more than tabs and line feeds.
    static void ClassifyChildren(CQDXmlDocument* document, CQDXmlNodeList* children, bool* pbContent,
                                 bool* pbInline);
    // Splits "step/rest" at the first "/" that stands after the first byte and before the end.
    static void SplitPath(const char* path, CQDString& step, CQDString& rest);
    // Writes a node on its own (SaveElement): escaping with bEscape, opening a closed stream.
    static void SaveNode(CQDXmlDocument* document, IQDXmlNode* node, IQDStream* stream, bool bEscape);
    // Appends copies of source's nodes to target's children (after clearing them with bClear).
    void CopyChildList(CQDXmlNodeList* source, IQDXmlNode* target, bool bClear);

    // A node of the document's tree took memory of its own (a name or value set, an attribute
    // map) or a list of the tree took a node (NULL document: nothing to do). Until then the tree
    // holds only loaded nodes, which live in the document's memory and hold nothing else: Clear
    // and the destructor then free that memory at once instead of destroying node by node.
    static void NoteNodeMemory(CQDXmlDocument* document);

private:
    friend class CQDXmlTreeBuilder;
    void BeginEscaping(bool bEscape);
    void EndWriting();
    // Destroys the top-level nodes and their trees, and frees the loaded nodes' memory.
    void DestroyNodes();

    mutable CQDXmlNodeList m_ChildNodes;
    CQDString m_strVersion;
    CQDString m_strEncoding;
    bool m_bFormatFlag = false;
    bool m_bTrimngFlag = true;
    bool m_bCrLfFlag = true;
    bool m_bOutputEscapeFlag = true;
    CQDString m_strTab;
    CQDString m_strCrLf;
    std::map<int, CQDString> m_TabStringMap;
    bool m_bEscaping = false;
    CQDString m_strFileType;
    CQDString m_strFileName;
    CQDString m_strFilePath;
    CQDString m_strUserString;
    // Where the loaders (Parse, CQDXmlTreeBuilder) place the nodes they build.
    std::unique_ptr<CQDXmlArena> m_pArena;
};
