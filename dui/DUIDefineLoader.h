// QDDUI - dialog framework
// DUIDefineLoader: CDUIDefineLoader, the reader and writer of definition containers ("QDDU") and
// of XML file lists.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "DUIDefineLoaderIF.h"
#include "QDByteArray.h"
#include "QDScriptCollection.h"
#include "QDString.h"
#include "QDXmlChars.h"
#include "QDXmlTreeBuilder.h"

struct stat;
class CQDXmlElement;
class CQDXmlNodeList;
class CQDXmlText;
class CQDMemoryStream;

// CDUIDefineLoader: keeps the documents and script collections read from definition files,
// keyed by the path of the file they came from (taken exactly as given).
//
// A container is the magic "QDDU", a version byte (1; 0 is read too, with its records one byte
// earlier), a flag byte and reserved bytes up to 64, then records of a kind byte, a big-endian
// 32-bit body length and 11 reserved bytes: kind 1 is one XML document (a string table of names
// and scrambled attribute values, then a token stream), kind 2 one compiled script image.
// Attribute values are stored with every byte inverted: a keyless scrambling that hides nothing,
// so definition files never hold secrets.
//
// Every failure is an exception with module "QDDUIFW" and file "DUIDefineLoader" (format errors
// EQDIOException with the current file path and code 0, header errors EQDUnsupportedException
// naming "analyzesHeader"); what was filed before a failure stays filed. The reader never changes
// the caller's bytes, never reads outside them, and refuses nesting deeper than the XML parser's.
// Every script holds its own copy of its image, so no script refers to bytes that a later Load or
// Clear replaces; scripts filed into a current collection outlive the loader.
// One loader serves one thread at a time.
class CDUIDefineLoader : public IDUIDefineLoader
{
public:
    using TDocumentMap = std::map<CQDString, CQDXmlDocument*>;
    using TFileMap = std::map<CQDString, CQDString>;
    using TScriptFileMap = std::map<CQDString, CQDScriptCollection*>;

    // The string table of the record being read: id to the entry's bytes inside the record.
    class CDUIDefineStringTable
    {
    public:
        using Block = CQDXmlChars::Block;

        explicit CDUIDefineStringTable(const CDUIDefineLoader* owner);
        // The text of an id (UTF-8); an id not below the number of entries is EQDIOException
        // (the owner's current file path, 0).
        CQDString GetString(uint16_t id) const;
        // The text of an id up to its first zero byte as a block of the builder's document, made
        // once per document and shared by every id of the same text; null for an empty text.
        // Checked as GetString.
        const Block* GetName(uint16_t nId, CQDXmlTreeBuilder& builder)
        {
            Entry(nId);
            return KnownName(nId, builder);
        }
        // The scrambled value of an id turned back (every byte inverted, up to the first that
        // turns into a zero byte) likewise, made once per document.
        const Block* GetValue(uint16_t id, CQDXmlTreeBuilder& builder);
        // Whether the text of an id is empty up to its first zero byte. Checked as GetString.
        bool IsEmptyName(uint16_t id) const;
        // Forgets the blocks made so far (a new document takes the builder's place).
        void ForgetBlocks();
        // Whether two entries name the same element (ASCII letters in any case).
        bool IsSameName(uint16_t a, uint16_t b) const { return a == b || IsSameText(a, b); }
        int GetCount() const { return static_cast<int>(m_Entries.size()); }
        // Reads the table at the start of a record that ends at bound (in place of the one before,
        // keeping the room it took); returns the position behind it.
        const unsigned char* Read(const unsigned char* cursor, const unsigned char* bound);

    private:
        // The loader's attribute loop reads the entries of ids it has checked in place.
        friend class CDUIDefineLoader;
        static constexpr uint8_t NAME_KNOWN = 1;
        static constexpr uint8_t VALUE_MADE = 2;
        static constexpr uint8_t NAME_MADE = 4;
        // Sixteen bytes, so that the values looked up in the order they were written share lines.
        struct SEntry
        {
            // Filled by Read, entry by entry.
            SEntry() {}
            // The value's block (VALUE_MADE) or else the name's (NAME_MADE) of the current document;
            // never both flags.
            const Block* pBlock;
            uint32_t nOffset;  // of the bytes from the start of the table
            uint16_t nName;    // the name's place in m_Names (NAME_KNOWN)
            uint8_t nLength;
            uint8_t nFlags;
        };
        // One distinct name text of the record: its block in the builder's document (null until it
        // is made for that document) and where it last went among the attributes of an element.
        struct SName
        {
            const Block* pBlock;
            uint32_t nSlot;
        };
        const SEntry& Entry(uint16_t nId) const
        {
            if (nId >= m_Entries.size())
                m_pOwner->FormatError(__LINE__);
            return m_Entries[nId];
        }
        SEntry& Entry(uint16_t nId)
        {
            if (nId >= m_Entries.size())
                m_pOwner->FormatError(__LINE__);
            return m_Entries[nId];
        }
        // GetName and GetValue for an id known to be below the number of entries.
        const Block* KnownName(uint16_t nId, CQDXmlTreeBuilder& builder) { return KnownName(m_Entries[nId], builder); }
        const Block* KnownName(SEntry& entry, CQDXmlTreeBuilder& builder)
        {
            return (entry.nFlags & NAME_MADE) != 0 ? entry.pBlock : MakeName(entry, builder);
        }
        // Inline in the reader, where nearly every value is made.
        const Block* KnownValue(SEntry& entry, CQDXmlTreeBuilder& builder);
        const unsigned char* Bytes(const SEntry& entry) const { return m_pRecord + entry.nOffset; }
        // The bytes of an entry up to its first zero byte.
        std::string_view NameText(const SEntry& entry) const;
        const Block* MakeName(SEntry& entry, CQDXmlTreeBuilder& builder);
        bool IsSameText(uint16_t a, uint16_t b) const;
        // Read's room for the entries after the first count of them, made larger.
        void GrowEntries(size_t count);

        const CDUIDefineLoader* m_pOwner;
        const unsigned char* m_pRecord = nullptr;
        const unsigned char* m_pRecordEnd = nullptr;
        std::vector<SEntry> m_Entries;
        std::vector<SName> m_Names;
        // Name texts (in the record's bytes) to their places in m_Names.
        std::unordered_map<std::string_view, uint16_t> m_Canonical;
    };

    // Writer-side string table: stored bytes to id, fresh for every XML record.
    using TStringIdMap = std::map<std::string, uint16_t>;

    CDUIDefineLoader();
    CDUIDefineLoader(const CDUIDefineLoader&) = delete;
    CDUIDefineLoader& operator=(const CDUIDefineLoader&) = delete;
    // Clears, then deletes the default collection's scripts.
    ~CDUIDefineLoader() override;

    // Makes the path the current file path, reads the whole file and parses it. An empty path is
    // EQDInvalidParamException; file errors are the file stream's.
    void Load(const char* filePath) override;
    // Load of the path where something other than a folder lies there (as IsFileExists with
    // QD_FILE_KIND_FILE tells); false, with nothing changed, where nothing does. The file is
    // opened once for both.
    virtual bool LoadExisting(const char* filePath);
    // Parses a container: its XML record becomes the document filed under the current file path
    // (in place of an earlier one, which is released), its scripts go to the target collection:
    // the collection filed under the current path, else the current collection, else the default
    // one. Null data or size 0 is EQDInvalidParamException.
    void Load(const unsigned char* data, size_t size) override;
    // Reads an XML file list: each child "File" of the root (exact name) with "name" (resolved
    // through the localized path lookup) and "type" ("xml" or empty, "script"; any letter case).
    void LoadFiles(const CQDLocalizeUtility& pathInfo, const char* fileName) override;
    CQDXmlDocument* GetDocument(const char* name, bool create) override;
    // Hands the document filed under the key over to the caller (who releases it) and forgets
    // it; null when none is filed.
    virtual CQDXmlDocument* DetachDocument(const char* name);
    // Deletes every document and file collection, empties the maps and the buffer, forgets the
    // current collection; the default collection and the current path stay.
    void Clear() override;
    // Writes a container: an empty name selects every document in key order and the default
    // collection's scripts; a document key that document; a collection key its scripts; any
    // other name the header alone. A closed stream is opened for writing and closed again.
    // Names of 0 or more than 255 bytes, texts and inline values of 65,536 bytes or more are
    // EQDInvalidParamException; more than 65,536 distinct texts in one record
    // EQDMemoryAllocException.
    void SaveBinary(IQDStream* stream, const char* name) override;

    // Files a new empty collection under the path, in place of (and releasing) an earlier one.
    virtual CQDScriptCollection* CreateScriptCollection(const char* path);
    virtual void DeleteScriptCollection(const char* path);
    virtual CQDScriptCollection* GetScriptCollection(const char* path);
    virtual TDocumentMap& GetDocumentMap();
    // The collections filed by path (script files of file lists, CreateScriptCollection).
    TScriptFileMap& GetScriptFileMap() { return m_ScriptFileMap; }
    // For each XML file read through a file list: its path to the name of its root element.
    virtual TFileMap& GetXMLDocumentFileMap();
    // A null collection is ignored (only Clear forgets the current collection).
    virtual void SetCurrentCollection(CQDScriptCollection* collection);
    virtual CQDScriptCollection* GetCurrentCollection();
    // Appends the file's root children to the document of its path (made from the file root when
    // new). A file without a root element files nothing.
    virtual void LoadXmlFile(const char* path);
    // Compiles the source file into a new collection filed under its path; the script name is
    // the file name. A compile error propagates, the collection keeps what compiled before it.
    virtual void LoadScriptFile(const char* path);

    // ---- the writing steps ------------------------------------------------------------------
    // "QDDU", version 1, flag 0, 58 zero bytes.
    virtual void WriteHeader(IQDStream* stream);
    // One XML record: the string table and the token body built in the two memory streams.
    virtual void WriteDocument(IQDStream* stream, CQDMemoryStream* body, CQDMemoryStream* strings,
                               TStringIdMap& stringMap, CQDXmlDocument* document);
    virtual void WriteNodes(CQDMemoryStream* body, CQDMemoryStream* strings, TStringIdMap& stringMap,
                            CQDXmlNodeList* nodes);
    virtual void WriteElement(CQDMemoryStream* body, CQDMemoryStream* strings, TStringIdMap& stringMap,
                              CQDXmlElement* element);
    virtual void WriteTextNode(CQDMemoryStream* body, CQDXmlText* text);
    // One script record: kind 2, the image size, 11 zero bytes, the image.
    virtual void WriteScript(IQDStream* stream, const CQDScript* script);
    virtual void WriteByte(IQDStream* stream, uint8_t value);
    virtual void WriteWord(IQDStream* stream, uint16_t value);
    virtual void WritePadding(IQDStream* stream, int count);
    // Nothing for an empty text; else the code, the 16-bit length and the bytes.
    virtual void WriteStringToken(IQDStream* stream, uint8_t code, const CQDString& text);
    virtual void WriteEncoding(IQDStream* stream, const CQDString& encoding);
    virtual void WriteText(IQDStream* stream, const CQDString& text);
    // The id of a text (its stored bytes), adding it and writing its entry to the string stream
    // when new.
    virtual uint16_t GetStringId(CQDMemoryStream* strings, TStringIdMap& stringMap, const std::string& text);
    virtual void WriteStringId(IQDStream* body, CQDMemoryStream* strings, TStringIdMap& stringMap,
                               const std::string& text);
    virtual void WriteTag(IQDStream* body, CQDMemoryStream* strings, TStringIdMap& stringMap, uint8_t code,
                          const CQDString& name);
    virtual void WriteAttribute(IQDStream* body, CQDMemoryStream* strings, TStringIdMap& stringMap,
                                const CQDString& name, const CQDString& value);

    // ---- the reading steps ------------------------------------------------------------------
    // Checks the header; returns the offset of the first record (63 for version 0, 64 for 1).
    virtual size_t analyzesHeader(const unsigned char* data, size_t size);
    // Parses an XML record body [cursor, cursor + length); returns the position behind its end
    // token, or the bound when none came.
    virtual const unsigned char* ReadXmlRecord(const unsigned char* cursor, size_t length);
    // One attribute token (codes 32, 33, 34) onto the builder's open element.
    virtual void ReadAttribute(const unsigned char*& cursor, const unsigned char* bound, uint8_t code,
                               CQDXmlTreeBuilder& builder, CDUIDefineStringTable& table);
    // Loads the image of a script record; returns cursor + length.
    virtual const unsigned char* ReadScriptRecord(const unsigned char* cursor, size_t length);

    const CQDString& GetFilePath() const { return m_strFilePath; }

    // The scrambled form of a value's bytes and back (every byte inverted).
    static std::string InvertValue(const char* bytes, size_t length);

private:
    class COpenFile;

    [[noreturn]] void FormatError(int line) const;
    // Load of a file opened at that path (closed once read), given its status where it is known.
    void LoadOpened(const char* filePath, COpenFile& file, const struct stat* pInfo);
    // A bounded read of n bytes inside an XML record: at least one byte must follow them.
    const unsigned char* Take(const unsigned char*& cursor, const unsigned char* bound, size_t n) const;
    uint16_t TakeWord(const unsigned char*& cursor, const unsigned char* bound) const;
    // A u16 length and that many bytes.
    std::string TakeBytes(const unsigned char*& cursor, const unsigned char* bound) const;
    // The size of the attribute token at token when it reads whole before the bound, with ids of the
    // table; 0 for anything else.
    static size_t AttributeTokenSize(const unsigned char* token, const unsigned char* bound,
                                     const CDUIDefineStringTable& table);
    // A start tag's element with the attribute tokens right behind it; returns the position behind them.
    const unsigned char* ReadElementAttributes(const unsigned char* cursor, const unsigned char* bound,
                                               const CQDXmlChars::Block* name, CQDXmlTreeBuilder& builder,
                                               CDUIDefineStringTable& table);
    // The id of an element or attribute name of the string table; an empty name is a format error.
    uint16_t TakeName(const unsigned char*& cursor, const unsigned char* bound, const CDUIDefineStringTable& table) const;
    // The plain form of a scrambled value in the builder's document; null when empty. The bytes
    // up to readable (not before stored + size) may be read.
    static const CQDXmlChars::Block* PlainValue(const unsigned char* stored, size_t size, const unsigned char* readable,
                                                CQDXmlTreeBuilder& builder);
    void FileDocument(CQDXmlDocument* document);
    CQDScriptCollection* TargetCollection();
    void WriteSelectedDocument(IQDStream* stream, CQDXmlDocument* document);

    TDocumentMap m_DocumentMap;
    TFileMap m_XMLDocumentFileMap;
    TScriptFileMap m_ScriptFileMap;
    CQDScriptCollection* m_pCurrentCollection;
    CQDByteArray m_ByteArray;
    CQDString m_strFilePath;
    CQDScriptCollection m_ScriptCollection;
    // The table of the record being read; its room is kept for the next record.
    CDUIDefineStringTable m_StringTable;
};
