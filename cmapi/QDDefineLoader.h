// cmapi - module engine
// QDDefineLoader: CQDDefineLoader, the definition documents and compiled scripts of the engine, read
// from a definition archive ("QDCM") or a file list, and written back as an archive.
#pragma once

#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "QDByteArray.h"
#include "QDScriptCollection.h"
#include "QDString.h"
#include "QDXmlChars.h"

class CQDLocalizeUtility;
class CQDXmlDocument;
class CQDXmlElement;
class CQDXmlNodeList;
class CQDXmlTreeBuilder;
class IQDStream;
class IQDXmlNode;

// CQDDefineLoader: holds every definition document (by name) and compiled script of the engine for
// the life of the engine and hands them out. The first successful load starts the core
// communication library with the built-in packet definitions; this loader then terminates it in
// Clear and in its destructor, so the engine can be started again.
//
// Reading never trusts the archive: every read is checked against the bytes left, a format error
// is an EQDIOException naming the path of the last LoadFile (error code 0), and nothing read is
// used in place (table texts are copied, scripts own their images), so Clear or a later load never
// leaves anything pointing into freed bytes. What was read before a failing record stays loaded.
// No lock of its own: the owner loads and clears it under its lock; afterwards it is only read.
class CQDDefineLoader
{
public:
    class CQDDefineStringTable;
    // Text -> string table id of the record being written.
    using TStringMap = std::map<CQDString, unsigned short>;

    // The archive layout.
    static constexpr int kHeaderSize = 64;
    static constexpr int kRecordHeaderSize = 16;
    static constexpr unsigned char kRecordXml = 1;
    static constexpr unsigned char kRecordScript = 2;
    // Token codes of an XML record.
    enum : unsigned char
    {
        kTokenEnd = 0,
        kTokenDocumentName = 1,
        kTokenVersion = 2,
        kTokenEncoding = 3,
        kTokenElementStart = 16,
        kTokenElementEnd = 17,
        kTokenAttribute = 32,
        kTokenAttributeInline = 33,
        kTokenAttributeEmpty = 34,
        kTokenText = 48,
    };
    // Longest text of a string table entry, of an inline token; most entries of one table.
    static constexpr int kMaxTableText = 255;
    static constexpr int kMaxInlineText = 65535;
    static constexpr int kMaxTableEntries = 65536;

    CQDDefineLoader();
    CQDDefineLoader(const CQDDefineLoader&) = delete;
    CQDDefineLoader& operator=(const CQDDefineLoader&) = delete;
    // Terminates the core library when this loader started it, then Clear.
    virtual ~CQDDefineLoader();

    // Reads the archive file at path (EQDInvalidParamException for an empty path: there is no
    // current-folder default). The stream's exceptions pass; format errors as described above.
    virtual void LoadFile(const char* path);
    // Reads an archive image held in the buffer; the loaders below are its callers.
    virtual void ParseArchive(const unsigned char* data, unsigned size);
    // Reads the file list named fileListName (found through pathInfo) and every file it lists:
    // "xml" (or no type) files are merged into the document of their root's name, "script" files
    // compiled; other types are passed over. A list without a root element loads nothing and does
    // not start the core library. A "name" that is absolute or has a ".." segment is refused
    // (EQDInvalidParamException). Files before a failing one stay loaded.
    virtual void LoadFiles(const CQDLocalizeUtility& pathInfo, const char* fileListName);
    // The document of that name; a missing one is created empty with bCreate, else null. Owned here.
    virtual CQDXmlDocument* GetDocument(const char* name, bool bCreate);
    virtual CQDScriptCollection* GetScriptCollection();
    // The names of the documents held, in name order.
    void GetDocumentNames(std::list<CQDString>& out) const;
    // Deletes every document and script and empties the buffer; the file path stays. Terminates
    // the core library when this loader started it.
    virtual void Clear();
    // Writes everything loaded as an archive (opening a closed stream for writing and closing it
    // again). A name of more than 255 bytes, an empty name or a text of 65536 bytes or more raises
    // EQDInvalidParamException; more than 65536 distinct texts in one record EQDMemoryAllocException.
    virtual void SaveBinary(IQDStream* out);
    // The non-empty "name" attributes of every "Module" element below the root of "ModuleMapping",
    // in document order.
    virtual void GetModuleNames(std::list<CQDString>& out);
    // The source embedding the archive's bytes (none when archive is null) and registering every
    // module driver, which compiles as C and as C++ with QDCMApiStatic.h; every line ends in CR LF.
    virtual void ExportCSource(IQDStream* out, IQDStream* archive);
    // The template with every "$(QDCMAPI_LIBLIST)" replaced by the static library list; an empty
    // template writes nothing.
    virtual void ExportMakefile(IQDStream* out, IQDStream* templateStream);

    // Copies the bytes into the loader's buffer (they are not kept by the caller's side) and reads them.
    void LoadBinary(const unsigned char* data, int size);
    // A stored attribute value from its text and back: every byte inverted. There is no key: it
    // hides nothing, and definitions hold no secrets.
    static CQDString ScrambleValue(const CQDString& text);
    // Appends the built-in "PacketFormat" text for the behaviours the core library has registered.
    static std::string& AppendBuiltInDefinitions(std::string& text);
    // The same for the behaviours isRegistered accepts.
    static std::string& AppendBuiltInDefinitions(std::string& text,
                                                 const std::function<bool(const std::string&)>& isRegistered);
    // An entry of a file list that LoadFiles reads: its element, its "name" and whether it names an
    // XML file (else a script source).
    struct SListedFile
    {
        CQDXmlElement* pEntry;
        CQDString strName;
        bool bXml;
    };
    // The "File" children of the list's root element with no type or "xml" or "script" (ignoring
    // case), in document order; other children and types are passed over.
    static std::vector<SListedFile> GetListedFiles(CQDXmlElement* root);
    // Whether a name of a file list stays below the folders the path information names: not
    // absolute, no ".." segment. LoadFiles refuses any other.
    static bool IsNameBelowRoot(const CQDString& name);
    // The path of the last LoadFile; every format error names it.
    const CQDString& GetFilePath() const { return m_strFilePath; }
    // Whether this loader started the core library (and will terminate it).
    bool IsCoreStarted() const { return m_bCoreStarted; }
    // Raises the format error of the archive readers: EQDIOException (file path, 0) at that line.
    [[noreturn]] void ThrowFormatError(int line) const;

protected:
    // Checks the 64-byte header (EQDUnsupportedException "analyzesHeader") and returns the first record.
    virtual const unsigned char* analyzesHeader(const unsigned char* data);
    // Reads one XML record; returns where the next record starts (behind the end token, or the
    // end of the payload).
    virtual const unsigned char* ReadXmlRecord(const unsigned char* payload, unsigned length);
    // Reads one attribute token (code 32, 33 or 34) of the builder's open element; returns the
    // cursor behind it.
    virtual const unsigned char* ReadAttribute(const unsigned char* cursor, const unsigned char* end,
                                               unsigned char code, CQDXmlTreeBuilder* builder,
                                               CQDDefineStringTable* table);
    // The length of the plain text of a stored attribute value (of its first size bytes).
    static int PlainLength(const unsigned char* stored, int size);
    // The plain text of a stored attribute value in the builder's document; NULL when empty.
    static const CQDXmlChars::Block* PlainValue(const unsigned char* stored, int size, CQDXmlTreeBuilder& builder);
    // Reads one compiled script; returns payload + length.
    virtual const unsigned char* ReadScriptRecord(const unsigned char* payload, unsigned length);
    // Merges one plain XML file into the document of its root element's name.
    virtual void LoadXmlFile(const char* path);
    // Compiles one script source into the collection (one script per function).
    virtual void CompileScriptFile(const char* path);
    virtual void WriteXmlRecord(IQDStream* out, IQDStream* body, IQDStream* table, TStringMap& strings,
                                const CQDString& name, CQDXmlDocument* document);
    virtual void WriteNodes(IQDStream* body, IQDStream* table, TStringMap& strings, CQDXmlNodeList* nodes);
    virtual void WriteElement(IQDStream* body, IQDStream* table, TStringMap& strings, CQDXmlElement* element);
    virtual void WriteText(IQDStream* body, IQDXmlNode* text);
    virtual void WriteScriptRecord(IQDStream* out, CQDScript* script);
    virtual void WriteByte(IQDStream* stream, unsigned char value);
    virtual void WriteUInt16(IQDStream* stream, unsigned short value);
    virtual void WriteUInt32(IQDStream* stream, uint32_t value);
    virtual void WriteZeros(IQDStream* stream, int count);
    // Nothing for an empty text; else the code, the 2-byte length and the bytes.
    virtual void WriteInlineToken(IQDStream* stream, unsigned char code, const CQDString& text);
    virtual void WriteEncoding(IQDStream* stream, const CQDString& text);
    virtual void WriteTextToken(IQDStream* stream, const CQDString& text);
    // The id of the text, entering it into the table on first use.
    virtual unsigned short AddString(IQDStream* table, TStringMap& strings, const CQDString& text);
    virtual void WriteStringRef(IQDStream* body, IQDStream* table, TStringMap& strings, const CQDString& text);
    virtual void WriteTokenRef(IQDStream* body, IQDStream* table, TStringMap& strings, unsigned char code,
                               const CQDString& text);
    virtual void WriteAttribute(IQDStream* body, IQDStream* table, TStringMap& strings, const CQDString& name,
                                const CQDString& value);
    // The text's bytes followed by CR LF.
    virtual void WriteLine(IQDStream* stream, const char* text);
    void WriteDocumentName(IQDStream* stream, const CQDString& text);
    void WriteVersion(IQDStream* stream, const CQDString& text);

private:
    // Starts the core library with the built-in definitions (EQDUnexpectedException when it refuses).
    void StartCoreLibrary();
    // Stores document under name, deleting a document held there before.
    void StoreDocument(const CQDString& name, CQDXmlDocument* document);

    CQDByteArray m_ByteArray;
    std::map<CQDString, CQDXmlDocument*> m_DocumentMap;
    CQDString m_strFilePath;
    CQDScriptCollection m_ScriptCollection;
    bool m_bCoreStarted = false;
};
