// xml - XML documents
// QDXmlDocument: CQDXmlDocument, the document node: factory of nodes, reader (over the PXP parser) and writer.
#include "QDXmlDocument.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <vector>

#include "PXP_Parser.h"
#include "QDException.h"
#include "QDFileStream.h"
#include "QDMemoryStream.h"
#include "QDStream.h"
#include "QDStringStream.h"
#include "QDXmlArena.h"
#include "QDXmlAttribute.h"
#include "QDXmlBufferReader.h"
#include "QDXmlBufferedInput.h"
#include "QDXmlComment.h"
#include "QDXmlElement.h"
#include "QDXmlException.h"
#include "QDXmlStream.h"
#include "QDXmlText.h"
#include "QDXmlTreeBuilder.h"
#include "QDXmlVariantDocument.h"

namespace
{
const char* const kModule = "QDStd";
const char* const kFile = "QDXmlDocument";
const char* const kVersion10 = "1.0";
const char* const kUtf8 = "utf-8";
constexpr unsigned char END_MARK = 0x1A;  // the stream adapter's end of input
constexpr size_t CONVERT_BYTES = 64 * 1024;  // input converted to UTF-8 in one step

// The built-in escapes, in this order.
const _QDXML_ESCAPE_INFO kEscapeTable[] = {
    {'<', "&lt;"}, {'>', "&gt;"}, {'&', "&amp;"}, {'\'', "&apos;"}, {'"', "&quot;"}, {0, nullptr}};

// Bytes the reader would not give back as written: CR everywhere; in attribute values also tab and
// LF, which it normalises to spaces.
const char* ControlEscape(char c, bool bAttribute)
{
    if (c == '\r')
        return "&#13;";
    if (bAttribute && c == '\n')
        return "&#10;";
    if (bAttribute && c == '\t')
        return "&#9;";
    return nullptr;
}

const char* EscapeOf(char c)
{
    for (const _QDXML_ESCAPE_INFO* e = kEscapeTable; e->cChar != 0; ++e)
    {
        if (e->cChar == c)
            return e->szEntity;
    }
    return nullptr;
}

// The stream classes of the base library whose reads have no effect but moving the read position.
bool IsPlainStream(IQDStream* stream)
{
    const std::type_info& type = typeid(*stream);
    return type == typeid(CQDFileStream) || type == typeid(CQDMemoryStream) || type == typeid(CQDStringStream);
}

// A stream read to its end ahead of the PXP parser is put back where the parser would have left it,
// after the bytes it took: an error, or an end mark or a byte that breaks UTF-8 ending the document
// early, stops it before the end.
class CReadPosition
{
public:
    CReadPosition(IQDStream* stream, const CQDXmlBufferedInput& input) : m_pStream(stream), m_Input(input) {}
    CReadPosition(const CReadPosition&) = delete;
    CReadPosition& operator=(const CReadPosition&) = delete;
    ~CReadPosition()
    {
        // Only a stream given to its end is known to stand at its size.
        if (m_pStream == nullptr || !m_Input.IsComplete())
            return;
        QD_SILENT_BEGIN
            const size_t bytes = m_Input.GetLength() - 1;  // the last one is the adapter's end mark
            const size_t taken = m_Input.GetReplayed() < bytes ? m_Input.GetReplayed() : bytes;
            if (taken < bytes)
                m_pStream->Seek(m_pStream->GetSize() - static_cast<int>(bytes - taken));
        QD_SILENT_END
    }

private:
    IQDStream* m_pStream;
    const CQDXmlBufferedInput& m_Input;
};

// One reading in place of text converted to UTF-8 from kind (PXP_ENCODING_UTF8: none); with the
// reader's result, what it found to switch to.
bool ReadText(CQDXmlDocument* document, const char* text, size_t length, int kind, const PXP_Limits& limits,
              int* pSwitchKind, size_t* pSwitchOffset)
{
    CQDXmlTreeBuilder builder(document);
    CQDXmlBufferReader reader(builder, limits);
    if (!reader.Read(text, length, kind))
    {
        *pSwitchKind = reader.GetSwitchKind();
        *pSwitchOffset = reader.GetSwitchOffset();
        return false;
    }
    if (reader.HasDeclaration())
    {
        document->SetVersion(reader.GetVersion().c_str());
        document->SetEncoding(reader.HasEncoding() ? reader.GetEncoding().c_str() : "");
    }
    return true;
}

// The bytes from an input of kind converted to UTF-8 after the bytes kept as they are, as the PXP
// parser converts them, then read in place. The conversion must end at the input's end: a zero
// unit ends the PXP parser's input where it stands.
bool ReadConverted(CQDXmlDocument* document, const char* kept, size_t keptLength, const char* input, size_t length,
                   int kind, const PXP_Limits& limits)
{
    // Room for 3 bytes of UTF-8 per byte of input, taken by the memory pages as they are written.
    if (length > (SIZE_MAX - keptLength - 8) / 3)
        return false;
    std::unique_ptr<char, decltype(&std::free)> text(static_cast<char*>(std::malloc(keptLength + 3 * length + 8)),
                                                     &std::free);
    if (text == nullptr)
        QD_THROW(EQDMemoryAllocException, kModule, kFile);
    if (keptLength > 0)
        std::memcpy(text.get(), kept, keptLength);
    size_t n = keptLength;
    // A block at a time, as the parser goes (a character cut at a block's end waits for the next).
    PXP_EncodeTranslater translater;
    translater.SetEncodingKind(kind);
    const auto* in = reinterpret_cast<const unsigned char*>(input);
    size_t rest = length;
    while (rest > 0)
    {
        const bool final = rest <= CONVERT_BYTES;
        const int step = final ? static_cast<int>(rest) : static_cast<int>(CONVERT_BYTES);
        int converted = 0;
        int consumed = 0;
        bool zero = false;
        if (!translater.TranslateBlock(in, step, final, reinterpret_cast<unsigned char*>(text.get() + n), &converted,
                                       &consumed, &zero))
            QD_THROW(EQDMemoryAllocException, kModule, kFile);
        if (zero)
            return false;
        n += static_cast<size_t>(converted);
        in += consumed;
        rest -= static_cast<size_t>(consumed);
    }
    // The parser ends its converted input with the end mark (the stream adapter's own, converted,
    // stands there already unless it was taken into a character).
    if (n == 0 || static_cast<unsigned char>(text.get()[n - 1]) != END_MARK)
        text.get()[n++] = static_cast<char>(END_MARK);
    text.get()[n] = 0;
    int switchKind = PXP_ENCODING_UTF8;
    size_t switchOffset = 0;
    return ReadText(document, text.get(), n, kind, limits, &switchKind, &switchOffset);
}

// Reads a whole input held in memory (its last byte the stream adapter's end mark) in place: UTF-8
// as it stands, the other encodings the PXP parser knows converted to UTF-8 first, as that parser
// converts them. False when the document is left to the PXP parser (it then holds part of a tree).
bool ReadInPlace(CQDXmlDocument* document, const char* data, size_t length, const PXP_Limits& limits)
{
    unsigned char head[PXP_Parser::DETECT_BYTES] = {};
    std::memcpy(head, data, length < sizeof head ? length : sizeof head);
    int kind = PXP_ENCODING_UTF8;
    int skip = 0;
    bool declaration = false;
    PXP_Parser::DetectEncoding(head, &kind, &skip, &declaration);
    if (kind == PXP_ENCODING_UTF16LE || kind == PXP_ENCODING_UTF16BE)
        return ReadConverted(document, nullptr, 0, data + skip, length - static_cast<size_t>(skip), kind, limits);
    // As it stands; a declaration of Shift_JIS or EUC-JP switches to a conversion after its name.
    int switchKind = PXP_ENCODING_UTF8;
    size_t switchOffset = 0;
    if (ReadText(document, data, length, PXP_ENCODING_UTF8, limits, &switchKind, &switchOffset))
        return true;
    return switchKind != PXP_ENCODING_UTF8 &&
           ReadConverted(document, data, switchOffset, data + switchOffset, length - switchOffset, switchKind, limits);
}

// Opens a closed stream for the duration of a scope and closes it again, also on an exception.
class CStreamOpener
{
public:
    CStreamOpener(IQDStream* stream, int mode) : m_pStream(stream), m_bOpened(!stream->IsOpen())
    {
        if (m_bOpened)
            m_pStream->Open(mode);
    }
    ~CStreamOpener()
    {
        if (m_bOpened)
        {
            QD_SILENT_BEGIN
                m_pStream->Close();
            QD_SILENT_END
        }
    }
    CStreamOpener(const CStreamOpener&) = delete;
    CStreamOpener& operator=(const CStreamOpener&) = delete;

private:
    IQDStream* m_pStream;
    bool m_bOpened;
};
}  // namespace

// The document operations of variants of kind 18, which the base library looks up by this name.
// Defined beside the document class: every program that holds documents has it.
extern "C" IQDVariantDocumentIF* QDXmlVariantDocuments() { return &CQDXmlVariantDocument::GetInstance(); }

CQDXmlDocument::CQDXmlDocument()
    : m_ChildNodes(true),
      m_strVersion(kVersion10),
      m_strEncoding(kUtf8),
      m_strTab("\t"),
      m_strCrLf("\r\n"),
      m_pArena(new CQDXmlArena)
{
    m_ChildNodes.SetTreeOf(this);
}

CQDXmlDocument::~CQDXmlDocument() { DestroyNodes(); }

void CQDXmlDocument::NoteNodeMemory(CQDXmlDocument* document)
{
    if (document != nullptr)
        document->m_pArena->NoteNodeMemory();
}

void CQDXmlDocument::DestroyNodes()
{
    // The nodes first: loaded ones live in the arena. A tree of loaded nodes that took nothing
    // else (a document read and not changed) is not walked: its memory is the arena's.
    if (m_pArena->HasNodeMemory())
        m_ChildNodes.Clear();
    else
        m_ChildNodes.Forget();
    m_pArena->Reset();
}

int CQDXmlDocument::GetNodeType() const { return QD_XML_DOCUMENT_NODE; }

CQDString CQDXmlDocument::GetNodeName() const { return CQDString("#document"); }

CQDXmlNodeList* CQDXmlDocument::GetChildNodes() const { return &m_ChildNodes; }

void CQDXmlDocument::Release() { delete this; }

void CQDXmlDocument::Clear()
{
    DestroyNodes();
    m_strVersion = kVersion10;
    m_strEncoding = kUtf8;
}

bool CQDXmlDocument::IsEqualNode(IQDXmlNode* other)
{
    if (!IQDXmlNode::IsEqualNode(other))
        return false;
    auto* doc = static_cast<CQDXmlDocument*>(other);
    return m_strVersion == doc->m_strVersion && m_strEncoding == doc->m_strEncoding;
}

IQDXmlNode* CQDXmlDocument::CopyFrom(IQDXmlNode* other)
{
    if (other == nullptr || other == this || other->GetNodeType() != QD_XML_DOCUMENT_NODE)
        return this;
    auto* src = static_cast<CQDXmlDocument*>(other);
    CopyUserData(src);
    m_strVersion = src->m_strVersion;
    m_strEncoding = src->m_strEncoding;
    m_bFormatFlag = src->m_bFormatFlag;
    m_bTrimngFlag = src->m_bTrimngFlag;
    m_bCrLfFlag = src->m_bCrLfFlag;
    m_bOutputEscapeFlag = src->m_bOutputEscapeFlag;
    m_strTab = src->m_strTab;
    m_strFileType = src->m_strFileType;
    m_strFileName = src->m_strFileName;
    CopyChildList(&src->m_ChildNodes, this, true);
    return this;
}

void CQDXmlDocument::CopyChildList(CQDXmlNodeList* source, IQDXmlNode* target, bool bClear)
{
    CQDXmlNodeList* children = target->GetChildNodes();
    if (source == nullptr || children == nullptr || source == children)
        return;
    if (bClear)
        children->Clear();
    for (CQDXmlNodeIterator it = source->Begin(); !it.IsEnd(); it.Next())
    {
        IQDXmlNode* copy = ImportNode(it.Get());
        if (copy == nullptr)
            continue;
        children->Append(copy);
        copy->SetParentNode(target);
    }
}

// ---- plain fields -------------------------------------------------------------------------------

const CQDString& CQDXmlDocument::GetVersion() const { return m_strVersion; }
void CQDXmlDocument::SetVersion(const char* version) { m_strVersion = version == nullptr ? "" : version; }
const CQDString& CQDXmlDocument::GetEncoding() const { return m_strEncoding; }
void CQDXmlDocument::SetEncoding(const char* encoding) { m_strEncoding = encoding == nullptr ? "" : encoding; }
const CQDString& CQDXmlDocument::GetFileName() const { return m_strFileName; }
void CQDXmlDocument::SetFileName(const char* name) { m_strFileName = name == nullptr ? "" : name; }
const CQDString& CQDXmlDocument::GetFilePath() const { return m_strFilePath; }
void CQDXmlDocument::SetFilePath(const char* path) { m_strFilePath = path == nullptr ? "" : path; }
const CQDString& CQDXmlDocument::GetFileType() const { return m_strFileType; }
void CQDXmlDocument::SetFileType(const char* type) { m_strFileType = type == nullptr ? "" : type; }
const CQDString& CQDXmlDocument::GetUserString() const { return m_strUserString; }
void CQDXmlDocument::SetUserString(const char* text) { m_strUserString = text == nullptr ? "" : text; }
void CQDXmlDocument::SetFormatOutput(bool bFormat) { m_bFormatFlag = bFormat; }
bool CQDXmlDocument::IsFormatOutput() const { return m_bFormatFlag; }
void CQDXmlDocument::SetTrimming(bool bTrimming) { m_bTrimngFlag = bTrimming; }
bool CQDXmlDocument::IsTrimming() const { return m_bTrimngFlag; }
void CQDXmlDocument::SetCrLfOutput(bool bCrLf) { m_bCrLfFlag = bCrLf; }
bool CQDXmlDocument::IsCrLfOutput() const { return m_bCrLfFlag; }
void CQDXmlDocument::SetOutputEscape(bool bEscape) { m_bOutputEscapeFlag = bEscape; }
void CQDXmlDocument::SetTabString(const char* tab) { m_strTab = tab == nullptr ? "" : tab; }
const CQDString& CQDXmlDocument::GetTabString() const { return m_strTab; }
void CQDXmlDocument::SetCrLfString(const char* crlf) { m_strCrLf = crlf == nullptr ? "" : crlf; }
const CQDString& CQDXmlDocument::GetCrLfString() const { return m_strCrLf; }

const CQDString& CQDXmlDocument::GetIndentString(int level)
{
    if (level < 0)
        level = 0;
    auto it = m_TabStringMap.find(level);
    if (it != m_TabStringMap.end())
        return it->second;
    CQDString indent;
    for (int i = 0; i < level; ++i)
        indent += m_strTab;
    return m_TabStringMap[level] = indent;
}

// ---- queries ------------------------------------------------------------------------------------

void CQDXmlDocument::GetElementsByTagName(const char* name, CQDXmlNodeList* result)
{
    try
    {
        Lock();
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
        return;
    }
    struct CUnlock
    {
        CQDXmlDocument* pDoc;
        ~CUnlock()
        {
            QD_SILENT_BEGIN
                pDoc->Unlock();
            QD_SILENT_END
        }
    } unlock{this};
    if (name == nullptr || result == nullptr)
        return;
    for (CQDXmlNodeIterator it = m_ChildNodes.Begin(); !it.IsEnd(); it.Next())
    {
        if (it.Get()->GetNodeType() != QD_XML_ELEMENT_NODE)
            continue;
        auto* element = static_cast<CQDXmlElement*>(it.Get());
        if (element->GetTagName() == name)
            result->Append(element);
        element->GetElementsByTagName(name, result);
    }
}

CQDXmlElement* CQDXmlDocument::GetDocumentElement()
{
    for (CQDXmlNodeIterator it = m_ChildNodes.Begin(); !it.IsEnd(); it.Next())
    {
        if (it.Get()->GetNodeType() == QD_XML_ELEMENT_NODE)
            return static_cast<CQDXmlElement*>(it.Get());
    }
    return nullptr;
}

void CQDXmlDocument::SplitPath(const char* path, CQDString& step, CQDString& rest)
{
    CQDString text(path == nullptr ? "" : path);
    int slash = text.Find('/', 1);
    if (slash > 0 && slash < text.GetLength() - 1)
    {
        step = text.Mid(0, slash);
        rest = text.Mid(slash + 1);
    }
    else if (slash > 0 && slash == text.GetLength() - 1)
    {
        step = text.Mid(0, slash);  // a trailing "/" leaves an empty rest
        rest = "";
    }
    else
    {
        step = text;
        rest = "";
    }
}

CQDXmlElement* CQDXmlDocument::GetElementByPath(const char* path, bool bCreate)
{
    if (path == nullptr)
        return nullptr;
    CQDString step;
    CQDString rest;
    SplitPath(path, step, rest);
    CQDXmlElement* root = GetDocumentElement();
    if (root == nullptr)
    {
        if (!bCreate)
            return nullptr;
        root = CreateElement(step.GetBuffer());
        AppendChild(root);
    }
    if (root->GetTagName() != step)
        return nullptr;
    return rest.GetLength() > 0 ? root->GetElementByPath(rest.GetBuffer(), bCreate) : root;
}

void CQDXmlDocument::RemoveElementsByAttribute(const char* attribute, const char* value, int comparison)
{
    // A tree known to hold no attribute of the name is not walked.
    if (attribute != nullptr && !m_pArena->MayHoldAttribute(attribute, static_cast<int>(std::strlen(attribute))))
        return;
    CQDXmlElement* root = GetDocumentElement();
    if (root != nullptr)
        root->RemoveElementsByAttribute(attribute, value, comparison);
}

// ---- factory ------------------------------------------------------------------------------------

namespace
{
template <class TNode>
TNode* CreateOwned(CQDXmlDocument* owner, const char* text)
{
    TNode* node = QD_NEW(kModule, kFile, TNode, text);
    node->SetOwnerDocument(owner);
    return node;
}
}  // namespace

CQDXmlElement* CQDXmlDocument::CreateElement(const char* name) { return CreateOwned<CQDXmlElement>(this, name); }

CQDXmlAttribute* CQDXmlDocument::CreateAttribute(const char* name) { return CreateOwned<CQDXmlAttribute>(this, name); }

CQDXmlText* CQDXmlDocument::CreateTextNode(const char* text) { return CreateOwned<CQDXmlText>(this, text); }

CQDXmlComment* CQDXmlDocument::CreateComment(const char* text) { return CreateOwned<CQDXmlComment>(this, text); }

IQDXmlNode* CQDXmlDocument::ImportNode(IQDXmlNode* node)
{
    if (node == nullptr)
        QD_THROW_XML(kFile, QD_XML_ERROR_NULL, 0, nullptr, nullptr);
    switch (node->GetNodeType())
    {
    case QD_XML_DOCUMENT_NODE: {
        std::unique_ptr<CQDXmlDocument> doc(QD_NEW(kModule, kFile, CQDXmlDocument));
        doc->CopyFrom(node);
        return doc.release();
    }
    case QD_XML_ELEMENT_NODE: {
        CQDXmlElement* element = CreateElement(node->GetNodeName().GetBuffer());
        try
        {
            element->CopyElement(static_cast<CQDXmlElement*>(node));
        }
        catch (...)
        {
            element->Release();
            throw;
        }
        return element;
    }
    case QD_XML_ATTRIBUTE_NODE: {
        CQDXmlAttribute* attr = CreateAttribute(node->GetNodeName().GetBuffer());
        attr->SetNodeValue(node->GetNodeValue().GetBuffer());
        return attr;
    }
    case QD_XML_TEXT_NODE:
        return CreateTextNode(node->GetNodeValue().GetBuffer());
    case QD_XML_COMMENT_NODE:
        return CreateComment(node->GetNodeValue().GetBuffer());
    default:
        return nullptr;
    }
}

CQDXmlElement* CQDXmlDocument::MergeDocument(CQDXmlDocument* other, const char* keyAttribute)
{
    CQDXmlElement* mine = GetDocumentElement();
    CQDXmlElement* theirs = other == nullptr ? nullptr : other->GetDocumentElement();
    if (theirs == nullptr)
        return mine;
    if (mine == nullptr)
    {
        mine = CreateElement(theirs->GetTagName().GetBuffer());
        AppendChild(mine);
    }
    mine->MergeElement(theirs, keyAttribute);
    return mine;
}

// ---- reader -------------------------------------------------------------------------------------

void CQDXmlDocument::Parse(IQDStream* stream)
{
    QD_WRAP_BEGIN
        CStreamOpener opener(stream, QD_STREAM_MODE_READ);
        Clear();

        CQDXmlStream source(stream);
        const CQDString streamName = stream->GetName();
        const PXP_Limits limits = PXP_DEFAULT_LIMITS;

        // A stream of the library's own plain kinds gives its bytes with no effect but its read
        // position, so it is read to its end at once and a plain UTF-8 document is read in place.
        // Otherwise, or on anything the in-place reader leaves aside, the PXP parser reads the
        // bytes (again from the start), as far as it needs them.
        const bool plain = IsPlainStream(stream);
        CQDXmlBufferedInput buffered(&source);
        PXP_InputStream* input = &source;
        if (plain)
        {
            // The stream's size makes the room at once (a large document is then read without
            // growing the buffer); a stream that cannot tell it is read all the same.
            size_t expected = 0;
            QD_SILENT_BEGIN
                const int size = stream->GetSize();
                expected = size > 0 ? static_cast<size_t>(size) : 0;
            QD_SILENT_END
            buffered.Fill(expected);
            if (buffered.IsComplete())
            {
                m_pArena->SizeFor(buffered.GetLength());
                if (ReadInPlace(this, buffered.GetData(), buffered.GetLength(), limits))
                    return;
                Clear();
            }
            input = &buffered;
        }
        CReadPosition position(plain ? stream : nullptr, buffered);

        std::unique_ptr<PXP_Parser> parser(new PXP_Parser);
        if (parser == nullptr)
            QD_THROW(EQDMemoryAllocException, kModule, kFile);
        CQDXmlTreeBuilder builder(this);
        auto fail = [&](PXP_Parser& p) {
            builder.Finish();  // the node text of the error shows the last element with its content
            QD_THROW_XML(kFile, QD_XML_ERROR_PARSER, p.GetErrorCode(), streamName.GetBuffer(),
                         builder.GetLastElement());
        };
        if (!parser->Initialize(&limits) || !parser->SetInputStream(input))
            fail(*parser);

        for (;;)
        {
            switch (parser->Next())
            {
            case PXP_EVENT_DECLARATION: {
                SetVersion(parser->GetVersion());
                if (m_strVersion != kVersion10)
                    QD_THROW_XML(kFile, QD_XML_ERROR_VERSION, 0, streamName.GetBuffer(), nullptr);
                const char* encoding = parser->GetEncoding();
                SetEncoding(encoding == nullptr ? "" : encoding);
                break;
            }
            case PXP_EVENT_START_TAG:
                builder.StartElement(*parser);
                break;
            case PXP_EVENT_END_TAG:
                builder.EndElement();
                break;
            case PXP_EVENT_TEXT:
                builder.Text(parser->GetText(), parser->GetTextLength());
                break;
            case PXP_EVENT_COMMENT:
                builder.Comment(parser->GetText(), parser->GetTextLength());
                break;
            case PXP_EVENT_END_DOCUMENT:
                builder.Finish();
                return;
            case PXP_EVENT_ERROR:
                fail(*parser);
                break;
            default:
                break;  // processing instructions, CDATA sections and document types are not kept
            }
        }
    QD_WRAP_END(kModule, kFile)
}

// ---- writer -------------------------------------------------------------------------------------

void CQDXmlDocument::BeginEscaping(bool bEscape)
{
    m_TabStringMap.clear();
    m_bEscaping = bEscape;
}

void CQDXmlDocument::EndWriting()
{
    m_TabStringMap.clear();
    m_bEscaping = false;
}

void CQDXmlDocument::Save(IQDStream* stream)
{
    SaveNode(this, this, stream, m_bOutputEscapeFlag);
}

void CQDXmlDocument::SaveNode(CQDXmlDocument* document, IQDXmlNode* node, IQDStream* stream, bool bEscape)
{
    QD_WRAP_BEGIN
        struct CEnd
        {
            CQDXmlDocument* pDoc;
            ~CEnd()
            {
                if (pDoc != nullptr)
                    pDoc->EndWriting();
            }
        } end{document};
        if (document != nullptr)
            document->BeginEscaping(bEscape);
        CStreamOpener opener(stream, QD_STREAM_MODE_WRITE);
        node->Write(stream, 0, false, false);
    QD_WRAP_END(kModule, kFile)
}

void CQDXmlDocument::Write(IQDStream* stream, int level, bool bStartTagOnly, bool)
{
    CQDString decl("<?xml");
    if (m_strVersion.GetLength() > 0)
    {
        decl += " version=\"";
        decl += m_strVersion;
        decl += "\"";
    }
    if (m_strEncoding.GetLength() > 0)
    {
        // The text is written as UTF-8 whatever encoding the loaded file had, so the declaration
        // must say so; any UTF-8 spelling is kept as it was.
        decl += " encoding=\"";
        bool utf8 = m_strEncoding.CompareNoCase("UTF-8") == 0;
        decl += utf8 ? m_strEncoding.GetBuffer() : kUtf8;
        decl += "\"";
    }
    decl += "?>";
    decl.WriteTo(stream);

    bool content = false;
    bool inline_ = false;
    ClassifyChildren(this, &m_ChildNodes, &content, &inline_);
    if (!content || bStartTagOnly)
        return;
    if (!inline_)
        WriteLineEnd(this, stream);
    for (CQDXmlNodeIterator it = m_ChildNodes.Begin(); !it.IsEnd(); it.Next())
        it.Get()->Write(stream, level, false, inline_);
}

void CQDXmlDocument::ClassifyChildren(CQDXmlDocument* document, CQDXmlNodeList* children, bool* pbContent,
                                      bool* pbInline)
{
    // Unformatted output drops nothing: layout text counts as content there too.
    const bool formatted = document != nullptr && document->m_bFormatFlag;
    *pbContent = false;
    *pbInline = false;
    for (CQDXmlNodeConstIterator it = children->ConstBegin(); !it.IsEnd(); it.Next())
    {
        IQDXmlNode* child = it.Get();
        if (!formatted || child->GetNodeType() != QD_XML_TEXT_NODE)
        {
            *pbContent = true;
            continue;
        }
        if (CQDXmlText::IsContentText(static_cast<CQDXmlText*>(child)->GetValueChars()))
        {
            *pbContent = true;
            *pbInline = true;
            return;
        }
    }
}

void CQDXmlDocument::WriteIndent(CQDXmlDocument* document, IQDStream* stream, int level)
{
    if (document != nullptr && document->m_bFormatFlag)
        document->GetIndentString(level).WriteTo(stream);
}

void CQDXmlDocument::WriteLineEnd(CQDXmlDocument* document, IQDStream* stream)
{
    if (document != nullptr && document->m_bFormatFlag && document->m_bCrLfFlag)
        document->m_strCrLf.WriteTo(stream);
}

void CQDXmlDocument::WriteEscaped(CQDXmlDocument* document, IQDStream* stream, const char* value, int length,
                                  bool bAttribute)
{
    if (document == nullptr || !document->m_bEscaping)
    {
        if (length > 0)
            stream->Write(value, length);
        return;
    }
    const char* p = value;
    int start = 0;
    for (int i = 0; i < length; ++i)
    {
        const char* entity = EscapeOf(p[i]);
        if (entity == nullptr)
            entity = ControlEscape(p[i], bAttribute);
        if (entity == nullptr)
            continue;
        if (i > start)
            stream->Write(p + start, i - start);
        stream->Write(entity, static_cast<int>(CQDString::GetStrLength(entity)));
        start = i + 1;
    }
    if (length > start)
        stream->Write(p + start, length - start);
}

void CQDXmlDocument::CheckWritableName(CQDXmlDocument* document, const char* name, int length)
{
    if (document == nullptr || !document->m_bEscaping)
        return;
    const char* p = name;
    bool ok = length > 0 && p[0] != ':' && p[0] != '!' && p[0] != '?';
    for (int i = 0; ok && i < length; ++i)
    {
        unsigned char c = static_cast<unsigned char>(p[i]);
        ok = c > 0x20 && c != 0x7F && c != '<' && c != '>' && c != '/' && c != '=' && c != '"' && c != '\'' &&
             c != '&';
    }
    if (!ok)
        QD_THROW_XML(kFile, QD_XML_ERROR_INVALID_NAME, 0, name, nullptr);
}

void CQDXmlDocument::CheckWritableComment(CQDXmlDocument* document, const char* value)
{
    if (document != nullptr && document->m_bEscaping && std::strstr(value, "-->") != nullptr)
        QD_THROW_XML(kFile, QD_XML_ERROR_INVALID_NAME, 0, value, nullptr);
}
