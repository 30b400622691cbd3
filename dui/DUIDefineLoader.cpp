// QDDUI - dialog framework
// DUIDefineLoader: CDUIDefineLoader, the reader and writer of definition containers ("QDDU") and
// of XML file lists.
#include "DUIDefineLoader.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PXP_Parser.h"
#include "QDByteOrder.h"
#include "QDCompiler.h"
#include "QDException.h"
#include "QDFileStream.h"
#include "QDFileUtility.h"
#include "QDLibcWrapper.h"
#include "QDLocalizeUtility.h"
#include "QDMemoryStream.h"
#include "QDPathUtility.h"
#include "QDScriptCompiler.h"
#include "QDXmlAttribute.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlNamedNodeMap.h"
#include "QDXmlText.h"
#include "QDXmlTreeBuilder.h"

namespace
{
constexpr const char* kModule = "QDDUIFW";
constexpr const char* kFile = "DUIDefineLoader";

// Container header.
constexpr unsigned char kMagic[4] = {'Q', 'D', 'D', 'U'};
constexpr size_t kHeaderSize = 64;
constexpr size_t kHeaderSizeV0 = 63;
constexpr int kHeaderReserved = 58;
constexpr size_t kVersionOffset = 4;
constexpr size_t kFlagOffset = 5;
constexpr uint8_t kVersion = 1;

// Record header: kind, body length, reserved.
constexpr size_t kRecordHeaderSize = 16;
constexpr int kRecordReserved = 11;
constexpr uint8_t kRecordXml = 1;
constexpr uint8_t kRecordScript = 2;

// Token codes of an XML record.
constexpr uint8_t kTokenEnd = 0;
constexpr uint8_t kTokenDeclaration = 1;
constexpr uint8_t kTokenVersion = 2;
constexpr uint8_t kTokenEncoding = 3;
constexpr uint8_t kTokenStartTag = 16;
constexpr uint8_t kTokenEndTag = 17;
constexpr uint8_t kTokenAttribute = 32;
constexpr uint8_t kTokenInlineAttribute = 33;
constexpr uint8_t kTokenEmptyAttribute = 34;
constexpr uint8_t kTokenText = 48;

constexpr int kMaxTableText = 255;
constexpr size_t kMaxStrings = 65536;
constexpr int kMaxInlineLength = 65535;

// A big-endian 16-bit field of a record (the token stream's lengths and ids).
uint16_t BigEndianWord(const unsigned char* bytes)
{
    return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

// The array's storage with room for size bytes, all in use; the storage of the file read before
// serves when it is large enough.
unsigned char* Room(CQDByteArray& bytes, int size)
{
    if (bytes.GetData() == nullptr || bytes.GetCapacity() < size)
        bytes.Allocate(size);
    bytes.SetSize(size);
    return bytes.GetData();
}

void ReleaseDocument(CQDXmlDocument* document)
{
    if (document != nullptr)
        document->Release();
}

// Copies a memory stream's bytes to the output.
void CopyStream(CQDMemoryStream* source, IQDStream* target)
{
    source->Open(QD_STREAM_MODE_READ);
    unsigned char chunk[4096];
    for (int read = source->Read(chunk, sizeof chunk); read > 0; read = source->Read(chunk, sizeof chunk))
        target->Write(chunk, read);
    source->Close();
}

// Opens a closed stream for writing and closes it again when done (also on failure).
class CWriteSession
{
public:
    explicit CWriteSession(IQDStream* stream) : m_pStream(stream), m_bOpened(!stream->IsOpen())
    {
        if (m_bOpened)
            m_pStream->Open(QD_STREAM_MODE_WRITE);
    }
    ~CWriteSession()
    {
        if (m_bOpened)
            m_pStream->Close();
    }
    CWriteSession(const CWriteSession&) = delete;
    CWriteSession& operator=(const CWriteSession&) = delete;

private:
    IQDStream* m_pStream;
    bool m_bOpened;
};

uint64_t LoadWord(const unsigned char* bytes)
{
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The high bit of each zero byte of the word set (and maybe of bytes above a zero byte); 0 when
// no byte is zero.
uint64_t ZeroBytes(uint64_t word)
{
    return (word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull;
}

// The block of a stored text of 1 to 16 bytes holding no byte that ends it (a zero byte; with
// bScrambled a 0xFF byte, which turns into one), its bytes turned back with bScrambled, made from
// two words when the 16 bytes from stored may be read (the record goes on); null for any other
// text. Inlined where nearly every value and text is made.
template <bool bScrambled>
QD_ALWAYS_INLINE inline const CQDXmlChars::Block* ShortBlock(const unsigned char* stored, size_t size,
                                                             const unsigned char* readable,
                                                             CQDXmlTreeBuilder& builder)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (size == 0 || size > 16 || readable - stored < 16)
        return nullptr;
    // The first n bytes of a word.
    static constexpr uint64_t kFirstBytes[9] = {0,
                                                0xFFull,
                                                0xFFFFull,
                                                0xFFFFFFull,
                                                0xFFFFFFFFull,
                                                0xFFFFFFFFFFull,
                                                0xFFFFFFFFFFFFull,
                                                0xFFFFFFFFFFFFFFull,
                                                ~uint64_t{0}};
    const uint64_t headMask = kFirstBytes[size < 8 ? size : 8];
    const uint64_t tailMask = kFirstBytes[size > 8 ? size - 8 : 0];
    const uint64_t head = LoadWord(stored) & headMask;
    const uint64_t tail = LoadWord(stored + 8) & tailMask;
    // The bytes that end the text are zero bytes of these words; the bytes past the text are not.
    const uint64_t headCheck = bScrambled ? ~head : head | ~headMask;
    const uint64_t tailCheck = bScrambled ? ~tail : tail | ~tailMask;
    if ((ZeroBytes(headCheck) | ZeroBytes(tailCheck)) != 0)
        return nullptr;
    if (bScrambled)
        return builder.CopyWords(~head & headMask, ~tail & tailMask, static_cast<int>(size));
    return builder.CopyWords(head, tail, static_cast<int>(size));
#else
    (void)stored;
    (void)size;
    (void)readable;
    (void)builder;
    return nullptr;
#endif
}

// The plain form of any scrambled value (PlainValue past its short values).
const CQDXmlChars::Block* WordwisePlainValue(const unsigned char* stored, size_t size, CQDXmlTreeBuilder& builder);
} // namespace

// A file opened for reading, closed with the object or Close. The open does not wait for the
// writer of a pipe, nor makes a terminal the controlling one: such files are left to the file
// stream.
class CDUIDefineLoader::COpenFile
{
public:
    explicit COpenFile(const char* path)
        : m_nDescriptor(QDOpen(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)), m_nError(m_nDescriptor < 0 ? errno : 0)
    {
    }
    COpenFile(const COpenFile&) = delete;
    COpenFile& operator=(const COpenFile&) = delete;
    ~COpenFile() { Close(); }
    void Close()
    {
        if (m_nDescriptor >= 0)
            QDClose(m_nDescriptor);
        m_nDescriptor = -1;
    }
    bool IsOpen() const { return m_nDescriptor >= 0; }
    // Whether the open failed because nothing lies at the path (a look at it fails the same way).
    bool IsAbsent() const { return m_nError == ENOENT || m_nError == ENOTDIR; }
    // The file's status; false where it cannot be had.
    bool Status(struct stat& info) const { return IsOpen() && fstat(m_nDescriptor, &info) == 0; }
    // Reads the file whole into the array, given its status: reads up to its size (its end comes
    // first when it shrank meanwhile). False when it is no regular file or a read fails, with the
    // size 0.
    bool ReadWhole(const struct stat& info, CQDByteArray& bytes) const
    {
        if (!S_ISREG(info.st_mode) || info.st_size > INT32_MAX)
            return false;
        const int size = static_cast<int>(info.st_size);
        unsigned char* data = Room(bytes, size);
        int done = 0;
        while (done < size)
        {
            const ssize_t read = QDRead(m_nDescriptor, data + done, static_cast<size_t>(size - done));
            if (read < 0 && errno == EINTR)
                continue;
            if (read < 0)
            {
                bytes.SetSize(0);
                return false;
            }
            if (read == 0)
                break;
            done += static_cast<int>(read);
        }
        bytes.SetSize(done);
        return true;
    }

private:
    int m_nDescriptor;
    int m_nError;
};

// ---- the record's string table ------------------------------------------------------------------

CDUIDefineLoader::CDUIDefineStringTable::CDUIDefineStringTable(const CDUIDefineLoader* owner) : m_pOwner(owner) {}

namespace
{
CQDString Utf8Text(const std::string& bytes)
{
    return CQDString(bytes.data(), static_cast<int>(bytes.size()), QD_CHARSET_UTF8);
}
} // namespace

CQDString CDUIDefineLoader::CDUIDefineStringTable::GetString(uint16_t id) const
{
    const SEntry& entry = Entry(id);
    return CQDString(Bytes(entry), entry.nLength, QD_CHARSET_UTF8);
}

std::string_view CDUIDefineLoader::CDUIDefineStringTable::NameText(const SEntry& entry) const
{
    const auto* text = reinterpret_cast<const char*>(Bytes(entry));
    const void* zero = std::memchr(text, 0, entry.nLength);
    return std::string_view(text, zero == nullptr ? entry.nLength : static_cast<size_t>(static_cast<const char*>(zero) - text));
}

const CQDXmlChars::Block* CDUIDefineLoader::CDUIDefineStringTable::MakeName(SEntry& entry, CQDXmlTreeBuilder& builder)
{
    const std::string_view text = NameText(entry);
    if ((entry.nFlags & NAME_KNOWN) == 0)
    {
        // Every id of the same text shares the place of the first one used.
        const auto known = m_Canonical.emplace(text, static_cast<uint16_t>(m_Names.size()));
        if (known.second)
            m_Names.push_back(SName{nullptr, 0});
        entry.nName = known.first->second;
        entry.nFlags |= NAME_KNOWN;
    }
    SName& name = m_Names[entry.nName];
    if (name.pBlock == nullptr)
        name.pBlock = builder.Copy(text.data(), static_cast<int>(text.size()));
    // The entry keeps it at hand unless it holds its value there.
    if ((entry.nFlags & VALUE_MADE) == 0)
    {
        entry.pBlock = name.pBlock;
        entry.nFlags |= NAME_MADE;
    }
    return name.pBlock;
}

QD_ALWAYS_INLINE inline const CQDXmlChars::Block*
CDUIDefineLoader::CDUIDefineStringTable::KnownValue(SEntry& entry, CQDXmlTreeBuilder& builder)
{
    if ((entry.nFlags & VALUE_MADE) == 0)
    {
        // Most values are short: made here without a call.
        const unsigned char* bytes = Bytes(entry);
        const Block* value = ShortBlock<true>(bytes, entry.nLength, m_pRecordEnd, builder);
        entry.pBlock = value != nullptr ? value : WordwisePlainValue(bytes, entry.nLength, builder);
        entry.nFlags = static_cast<uint8_t>((entry.nFlags & ~NAME_MADE) | VALUE_MADE);
    }
    return entry.pBlock;
}

const CQDXmlChars::Block* CDUIDefineLoader::CDUIDefineStringTable::GetValue(uint16_t id, CQDXmlTreeBuilder& builder)
{
    return KnownValue(Entry(id), builder);
}

bool CDUIDefineLoader::CDUIDefineStringTable::IsEmptyName(uint16_t id) const
{
    const SEntry& entry = Entry(id);
    return entry.nLength == 0 || Bytes(entry)[0] == 0;
}

void CDUIDefineLoader::CDUIDefineStringTable::ForgetBlocks()
{
    for (SEntry& entry : m_Entries)
        entry.nFlags &= NAME_KNOWN;
    for (SName& name : m_Names)
        name.pBlock = nullptr;
}

const unsigned char* CDUIDefineLoader::CDUIDefineStringTable::Read(const unsigned char* cursor, const unsigned char* bound)
{
    // One walk over the entries, each read as it is written: every step waits for the length byte
    // the step before reached, so a walk that only counted them first would take as long again.
    // The entries go into room made without a write; it doubles when they fill it, which the
    // room of one entry for every 16 bytes of the record mostly spares (a record refers to each
    // entry at least once). Only the entries written are kept.
    constexpr size_t kRecordBytesPerEntry = 16;
    const size_t expected = static_cast<size_t>(bound - cursor) / kRecordBytesPerEntry;
    if (m_Entries.capacity() < expected)
        m_Entries.reserve(expected);
    m_pRecord = cursor;
    m_pRecordEnd = bound;
    m_Canonical.clear();
    m_Names.clear();
    m_Entries.resize(m_Entries.capacity());
    const unsigned char* const record = cursor;
    SEntry* entries = m_Entries.data();
    size_t room = m_Entries.size();
    size_t count = 0;
    while (cursor < bound)
    {
        const uint8_t entryLength = *cursor++;
        if (entryLength == 0)
            break;
        // An entry may end at the bound (the token stream then is empty).
        if (entryLength > static_cast<size_t>(bound - cursor))
        {
            m_Entries.resize(count);
            m_pOwner->FormatError(__LINE__);
        }
        if (count == room)
        {
            GrowEntries(count);
            entries = m_Entries.data();
            room = m_Entries.size();
        }
        SEntry& entry = entries[count++];
        entry.pBlock = nullptr;
        entry.nOffset = static_cast<uint32_t>(cursor - record);
        entry.nName = 0;
        entry.nLength = entryLength;
        entry.nFlags = 0;
        cursor += entryLength;
    }
    m_Entries.resize(count);
    return cursor;
}

void CDUIDefineLoader::CDUIDefineStringTable::GrowEntries(size_t count)
{
    constexpr size_t kFirstRoom = 256;
    try
    {
        m_Entries.resize(count < kFirstRoom ? kFirstRoom : 2 * count);
    }
    catch (...)
    {
        // The room beyond the entries written holds nothing read.
        m_Entries.resize(count);
        throw;
    }
}

bool CDUIDefineLoader::CDUIDefineStringTable::IsSameText(uint16_t a, uint16_t b) const
{
    // Texts end at their first zero byte, as the element's name did.
    const std::string_view x = NameText(Entry(a));
    const std::string_view y = NameText(Entry(b));
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i)
    {
        if (CQDString::ToUpperChar(x[i]) != CQDString::ToUpperChar(y[i]))
            return false;
    }
    return true;
}

// ---- life cycle and maps ------------------------------------------------------------------------

CDUIDefineLoader::CDUIDefineLoader() : m_pCurrentCollection(nullptr), m_StringTable(this) {}

CDUIDefineLoader::~CDUIDefineLoader()
{
    QD_SILENT_BEGIN
        Clear();
        m_ScriptCollection.RemoveAll();
    QD_SILENT_END
}

void CDUIDefineLoader::FormatError(int line) const
{
    throw new EQDIOException(kModule, kFile, line, m_strFilePath.GetBuffer(), 0);
}

CQDXmlDocument* CDUIDefineLoader::GetDocument(const char* name, bool create)
{
    QD_WRAP_BEGIN
        const CQDString key(name == nullptr ? "" : name);
        auto entry = m_DocumentMap.find(key);
        if (entry != m_DocumentMap.end())
            return entry->second;
        if (!create)
            return nullptr;
        std::unique_ptr<CQDXmlDocument, decltype(&ReleaseDocument)> document(
            QD_NEW(kModule, kFile, CQDXmlDocument), &ReleaseDocument);
        m_DocumentMap[key] = document.get();
        return document.release();
    QD_WRAP_END(kModule, kFile)
}

CQDXmlDocument* CDUIDefineLoader::DetachDocument(const char* name)
{
    auto entry = m_DocumentMap.find(CQDString(name == nullptr ? "" : name));
    if (entry == m_DocumentMap.end())
        return nullptr;
    CQDXmlDocument* document = entry->second;
    m_DocumentMap.erase(entry);
    return document;
}

void CDUIDefineLoader::Clear()
{
    QD_WRAP_BEGIN
        TDocumentMap documents;
        documents.swap(m_DocumentMap);
        for (auto& entry : documents)
            ReleaseDocument(entry.second);
        TScriptFileMap collections;
        collections.swap(m_ScriptFileMap);
        for (auto& entry : collections)
            delete entry.second;
        m_XMLDocumentFileMap.clear();
        m_ByteArray.Free();
        m_StringTable = CDUIDefineStringTable(this);
        m_pCurrentCollection = nullptr;
    QD_WRAP_END(kModule, kFile)
}

CQDScriptCollection* CDUIDefineLoader::CreateScriptCollection(const char* path)
{
    QD_WRAP_BEGIN
        std::unique_ptr<CQDScriptCollection> collection(QD_NEW(kModule, kFile, CQDScriptCollection));
        CQDScriptCollection*& slot = m_ScriptFileMap[CQDString(path == nullptr ? "" : path)];
        delete slot;
        slot = collection.release();
        return slot;
    QD_WRAP_END(kModule, kFile)
}

void CDUIDefineLoader::DeleteScriptCollection(const char* path)
{
    auto entry = m_ScriptFileMap.find(CQDString(path == nullptr ? "" : path));
    if (entry == m_ScriptFileMap.end())
        return;
    delete entry->second;
    m_ScriptFileMap.erase(entry);
}

CQDScriptCollection* CDUIDefineLoader::GetScriptCollection(const char* path)
{
    auto entry = m_ScriptFileMap.find(CQDString(path == nullptr ? "" : path));
    return entry == m_ScriptFileMap.end() ? nullptr : entry->second;
}

CDUIDefineLoader::TDocumentMap& CDUIDefineLoader::GetDocumentMap() { return m_DocumentMap; }

CDUIDefineLoader::TFileMap& CDUIDefineLoader::GetXMLDocumentFileMap() { return m_XMLDocumentFileMap; }

void CDUIDefineLoader::SetCurrentCollection(CQDScriptCollection* collection)
{
    if (collection != nullptr)
        m_pCurrentCollection = collection;
}

CQDScriptCollection* CDUIDefineLoader::GetCurrentCollection() { return m_pCurrentCollection; }

CQDScriptCollection* CDUIDefineLoader::TargetCollection()
{
    if (CQDScriptCollection* own = GetScriptCollection(m_strFilePath.GetBuffer()))
        return own;
    return m_pCurrentCollection != nullptr ? m_pCurrentCollection : &m_ScriptCollection;
}

void CDUIDefineLoader::FileDocument(CQDXmlDocument* document)
{
    CQDXmlDocument*& slot = m_DocumentMap[m_strFilePath];
    if (slot != document)
        ReleaseDocument(slot);
    slot = document;
}

std::string CDUIDefineLoader::InvertValue(const char* bytes, size_t length)
{
    std::string inverted(bytes, length);
    for (char& byte : inverted)
        byte = static_cast<char>(~static_cast<unsigned char>(byte));
    return inverted;
}

// ---- reading ------------------------------------------------------------------------------------

void CDUIDefineLoader::Load(const char* filePath)
{
    QD_WRAP_BEGIN
        if (filePath == nullptr || *filePath == '\0')
            QD_THROW(EQDInvalidParamException, kModule, kFile);
        COpenFile file(filePath);
        struct stat info;
        const bool known = file.Status(info);
        LoadOpened(filePath, file, known ? &info : nullptr);
    QD_WRAP_END(kModule, kFile)
}

bool CDUIDefineLoader::LoadExisting(const char* filePath)
{
    QD_WRAP_BEGIN
        // The open tells whether anything lies there; only an open refused for another reason
        // needs a look at the path.
        COpenFile file(filePath == nullptr ? "" : filePath);
        if (!file.IsOpen())
        {
            if (file.IsAbsent() || !IsFileExists(filePath, QD_FILE_KIND_FILE))
                return false;
            Load(filePath);
            return true;
        }
        struct stat info;
        const bool known = file.Status(info);
        if (known && S_ISDIR(info.st_mode))
            return false;
        LoadOpened(filePath, file, known ? &info : nullptr);
        return true;
    QD_WRAP_END(kModule, kFile)
}

void CDUIDefineLoader::LoadOpened(const char* filePath, COpenFile& file, const struct stat* pInfo)
{
    m_strFilePath = filePath;
    m_ByteArray.SetSize(0);
    const bool read = pInfo != nullptr && file.ReadWhole(*pInfo, m_ByteArray);
    file.Close();
    if (!read)
    {
        // The file stream reads it again and reports what went wrong.
        CQDFileStream stream;
        stream.SetPath(filePath);
        stream.Open(QD_STREAM_MODE_READ);
        const int size = stream.GetSize();
        unsigned char* data = Room(m_ByteArray, size);
        int done = 0;
        while (done < size)
        {
            const int read = stream.Read(data + done, size - done);
            if (read <= 0)
                break;
            done += read;
        }
        stream.Close();
        m_ByteArray.SetSize(done);
    }
    Load(m_ByteArray.GetData(), static_cast<size_t>(m_ByteArray.GetSize()));
}

void CDUIDefineLoader::Load(const unsigned char* data, size_t size)
{
    QD_WRAP_BEGIN
        if (data == nullptr || size < 1)
            QD_THROW(EQDInvalidParamException, kModule, kFile);
        const unsigned char* const end = data + size;
        const unsigned char* cursor = data + analyzesHeader(data, size);
        while (cursor < end)
        {
            // The record header and the body must lie inside the data.
            if (static_cast<size_t>(end - cursor) < kRecordHeaderSize)
                FormatError(__LINE__);
            const uint8_t kind = cursor[0];
            const uint32_t length = CQDByteOrder::GetULong(QD_BYTEORDER_BIG_ENDIAN, cursor + 1);
            const unsigned char* body = cursor + kRecordHeaderSize;
            if (kind != kRecordXml && kind != kRecordScript)
                FormatError(__LINE__);
            if (length > static_cast<size_t>(end - body))
                FormatError(__LINE__);
            cursor = kind == kRecordXml ? ReadXmlRecord(body, length) : ReadScriptRecord(body, length);
        }
    QD_WRAP_END(kModule, kFile)
}

size_t CDUIDefineLoader::analyzesHeader(const unsigned char* data, size_t size)
{
    if (data == nullptr || size < kHeaderSize || std::memcmp(data, kMagic, sizeof kMagic) != 0)
        throw new EQDUnsupportedException(kModule, kFile, __LINE__, "analyzesHeader");
    const uint8_t version = data[kVersionOffset];
    if (version == 0)
        return kHeaderSizeV0;
    if (version != kVersion || data[kFlagOffset] != 0)
        throw new EQDUnsupportedException(kModule, kFile, __LINE__, "analyzesHeader");
    return kHeaderSize;
}

const unsigned char* CDUIDefineLoader::Take(const unsigned char*& cursor, const unsigned char* bound,
                                            size_t n) const
{
    // Inside the token stream a read must leave at least one byte before the bound.
    if (n >= static_cast<size_t>(bound - cursor))
        FormatError(__LINE__);
    const unsigned char* start = cursor;
    cursor += n;
    return start;
}

uint16_t CDUIDefineLoader::TakeWord(const unsigned char*& cursor, const unsigned char* bound) const
{
    return BigEndianWord(Take(cursor, bound, 2));
}

std::string CDUIDefineLoader::TakeBytes(const unsigned char*& cursor, const unsigned char* bound) const
{
    const uint16_t length = TakeWord(cursor, bound);
    const unsigned char* bytes = Take(cursor, bound, length);
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

uint16_t CDUIDefineLoader::TakeName(const unsigned char*& cursor, const unsigned char* bound,
                                   const CDUIDefineStringTable& table) const
{
    const uint16_t nameId = TakeWord(cursor, bound);
    // A name cut to nothing by a zero byte could be written nowhere.
    if (table.IsEmptyName(nameId))
        FormatError(__LINE__);
    return nameId;
}

const CQDXmlChars::Block* CDUIDefineLoader::PlainValue(const unsigned char* stored, size_t size,
                                                      const unsigned char* readable, CQDXmlTreeBuilder& builder)
{
    // A stored 0xFF byte turns into a zero byte, which ends the value.
    if (const CQDXmlChars::Block* block = ShortBlock<true>(stored, size, readable, builder))
        return block;
    return WordwisePlainValue(stored, size, builder);
}

namespace
{
const CQDXmlChars::Block* WordwisePlainValue(const unsigned char* stored, size_t size, CQDXmlTreeBuilder& builder)
{
    // Eight bytes a step while none of them turns into a zero byte.
    size_t length = 0;
    while (length + 8 <= size && ZeroBytes(~LoadWord(stored + length)) == 0)
        length += 8;
    while (length < size && stored[length] != 0xFF)
        ++length;
    if (length == 0)
        return nullptr;
    const CQDXmlChars::Block* block = nullptr;
    auto* plain = reinterpret_cast<unsigned char*>(builder.MakeBlock(static_cast<int>(length), &block));
    size_t i = 0;
    for (; i + 8 <= length; i += 8)
    {
        const uint64_t word = ~LoadWord(stored + i);
        std::memcpy(plain + i, &word, sizeof word);
    }
    for (; i < length; ++i)
        plain[i] = static_cast<unsigned char>(~stored[i]);
    return block;
}
} // namespace

const unsigned char* CDUIDefineLoader::ReadXmlRecord(const unsigned char* cursor, size_t length)
{
    QD_WRAP_BEGIN
        const unsigned char* const bound = cursor + length;
        // The table refers to its entries inside the record; nothing is copied until it is used.
        CDUIDefineStringTable& table = m_StringTable;
        cursor = table.Read(cursor, bound);

        // Builds the tree of the document being read; what it holds of an unfinished record is
        // stored when it goes.
        std::unique_ptr<CQDXmlTreeBuilder> builder;
        // The name ids of the open elements, innermost last; empty before the root and after it
        // has ended.
        uint16_t open[PXP_DEFAULT_LIMITS.nMaxDepth];
        size_t depth = 0;
        std::string version;
        std::string encoding;
        while (cursor < bound)
        {
            const uint8_t code = *cursor++;
            if (code == kTokenEnd)
                return cursor;
            switch (code)
            {
            case kTokenDeclaration:
                TakeBytes(cursor, bound);
                break;
            case kTokenVersion:
                version = TakeBytes(cursor, bound);
                break;
            case kTokenEncoding:
                encoding = TakeBytes(cursor, bound);
                break;
            case kTokenStartTag: {
                const uint16_t id = TakeName(cursor, bound, table);
                if (depth == 0)
                {
                    // A further root starts a document of its own in place of the one before; the
                    // blocks made for that one are forgotten (the first root finds none made).
                    const bool further = builder != nullptr;
                    builder.reset();
                    std::unique_ptr<CQDXmlDocument, decltype(&ReleaseDocument)> fresh(
                        QD_NEW(kModule, kFile, CQDXmlDocument), &ReleaseDocument);
                    // An empty declaration text is what the writer leaves out: the defaults stay.
                    if (Utf8Text(version).GetLength() != 0)
                        fresh->SetVersion(Utf8Text(version).GetBuffer());
                    if (Utf8Text(encoding).GetLength() != 0)
                        fresh->SetEncoding(Utf8Text(encoding).GetBuffer());
                    CQDXmlDocument* document = fresh.release();
                    FileDocument(document);
                    builder = std::make_unique<CQDXmlTreeBuilder>(document);
                    if (further)
                        table.ForgetBlocks();
                }
                else if (depth >= static_cast<size_t>(PXP_DEFAULT_LIMITS.nMaxDepth))
                    FormatError(__LINE__);
                open[depth++] = id;
                cursor = ReadElementAttributes(cursor, bound, table.KnownName(id, *builder), *builder, table);
                break;
            }
            case kTokenEndTag: {
                if (depth == 0)
                    FormatError(__LINE__);
                // Mostly the id of the start tag, which was checked there.
                const uint16_t id = TakeWord(cursor, bound);
                if (id != open[depth - 1] && (table.IsEmptyName(id) || !table.IsSameName(open[depth - 1], id)))
                    FormatError(__LINE__);
                --depth;
                builder->EndElement();
                break;
            }
            case kTokenAttribute:
            case kTokenInlineAttribute:
            case kTokenEmptyAttribute:
                if (depth == 0)
                    FormatError(__LINE__);
                ReadAttribute(cursor, bound, code, *builder, table);
                break;
            case kTokenText: {
                if (depth == 0)
                    FormatError(__LINE__);
                const uint16_t size = TakeWord(cursor, bound);
                const unsigned char* bytes = Take(cursor, bound, size);
                const auto* text = reinterpret_cast<const char*>(bytes);
                // Mostly a short text: made without a search or a call.
                if (const CQDXmlChars::Block* block = ShortBlock<false>(bytes, size, bound, *builder))
                {
                    builder->Text(block);
                    break;
                }
                // An empty text (also one cut to nothing by a zero byte) is what the writer leaves out.
                const void* zero = std::memchr(text, 0, size);
                const int textLength = zero == nullptr ? size : static_cast<int>(static_cast<const char*>(zero) - text);
                if (textLength > 0)
                    builder->Text(builder->Copy(text, textLength));
                break;
            }
            default:
                // A byte without meaning, allowed only inside an element.
                if (depth == 0)
                    FormatError(__LINE__);
                break;
            }
        }
        return bound;
    QD_WRAP_END(kModule, kFile)
}

size_t CDUIDefineLoader::AttributeTokenSize(const unsigned char* token, const unsigned char* bound,
                                            const CDUIDefineStringTable& table)
{
    // The reads ReadAttribute makes, each leaving a byte before the bound, and ids of the table.
    const size_t left = static_cast<size_t>(bound - token);
    if (left <= 3)
        return 0;
    const size_t entries = static_cast<size_t>(table.GetCount());
    const uint8_t code = token[0];
    // Mostly a value of the table: told apart first.
    if (code == kTokenAttribute)
        return left > 5 && BigEndianWord(token + 1) < entries && BigEndianWord(token + 3) < entries ? 5 : 0;
    if ((code != kTokenEmptyAttribute && code != kTokenInlineAttribute) || BigEndianWord(token + 1) >= entries)
        return 0;
    if (code == kTokenEmptyAttribute)
        return 3;
    if (left <= 5)
        return 0;
    const size_t size = 5 + BigEndianWord(token + 3);
    return left > size ? size : 0;
}

// Inlined into the record's loop, which calls it for every element.
QD_ALWAYS_INLINE inline const unsigned char*
CDUIDefineLoader::ReadElementAttributes(const unsigned char* cursor, const unsigned char* bound,
                                        const CQDXmlChars::Block* name, CQDXmlTreeBuilder& builder,
                                        CDUIDefineStringTable& table)
{
    // The element and the attribute tokens right behind its start tag go in one step, with room
    // for all of them. A token that does not read (ReadAttribute then says why) ends them, and so
    // does any other token: attributes later still go to the element, through ReadAttribute.
    int count = 0;
    for (const unsigned char* token = cursor; const size_t size = AttributeTokenSize(token, bound, table); token += size)
        ++count;
    // The count has checked every id of these tokens against the table.
    using TPair = CQDXmlTreeBuilder::TAttributePair;
    auto fill = [&cursor, count, bound, &builder, &table](TPair* pairs, int32_t& stored) {
        const unsigned char* at = cursor;
        int32_t written = 0;
        for (int i = 0; i < count; ++i)
        {
            const uint8_t code = at[0];
            CDUIDefineStringTable::SEntry& nameEntry = table.m_Entries[BigEndianWord(at + 1)];
            const CQDXmlChars::Block* attributeName = table.KnownName(nameEntry, builder);
            if (attributeName == nullptr)
                break;
            const CQDXmlChars::Block* value = nullptr;
            if (code == kTokenAttribute)
            {
                value = table.KnownValue(table.m_Entries[BigEndianWord(at + 3)], builder);
                at += 5;
            }
            else if (code == kTokenInlineAttribute)
            {
                const uint16_t size = BigEndianWord(at + 3);
                value = PlainValue(at + 5, size, bound, builder);
                at += 5 + size;
            }
            else
                at += 3;
            // SetAttribute's rule: a name given before takes the value in place, a new one goes
            // last. Each distinct name has one block, and its slot tells where it last went.
            uint32_t& slot = table.m_Names[nameEntry.nName].nSlot;
            if (slot < static_cast<uint32_t>(written) && pairs[slot].pName == attributeName)
            {
                pairs[slot].pValue = value;
                continue;
            }
            slot = static_cast<uint32_t>(written);
            pairs[written++] = {attributeName, value};
            stored = written;
        }
        cursor = at;
    };
    builder.AddElement(name, count, fill);
    return cursor;
}

void CDUIDefineLoader::ReadAttribute(const unsigned char*& cursor, const unsigned char* bound, uint8_t code,
                                     CQDXmlTreeBuilder& builder, CDUIDefineStringTable& table)
{
    QD_WRAP_BEGIN
        CQDXmlElement* element = builder.GetOpenElement();
        if (element == nullptr)
            FormatError(__LINE__);
        const CQDXmlChars::Block* name = table.GetName(TakeWord(cursor, bound), builder);
        // A name cut to nothing by a zero byte could be written nowhere.
        if (name == nullptr)
            FormatError(__LINE__);
        const CQDXmlChars::Block* value = nullptr;
        if (code == kTokenAttribute)
        {
            value = table.GetValue(TakeWord(cursor, bound), builder);
        }
        else if (code == kTokenInlineAttribute)
        {
            const uint16_t size = TakeWord(cursor, bound);
            value = PlainValue(Take(cursor, bound, size), size, bound, builder);
        }
        if (builder.IsStartTagOpen())
            builder.SetAttribute(name, value, false);
        else
            // After a child or a text: the element's own attribute table takes it.
            element->SetAttribute(name->Text(), value == nullptr ? "" : value->Text());
    QD_WRAP_END(kModule, kFile)
}

const unsigned char* CDUIDefineLoader::ReadScriptRecord(const unsigned char* cursor, size_t length)
{
    QD_WRAP_BEGIN
        // The script owns a copy of its image, so it never refers to the container's bytes.
        auto* image = new unsigned char[length == 0 ? 1 : length];
        if (length > 0)
            std::memcpy(image, cursor, length);
        CQDScript loaded;
        loaded.Load(image, static_cast<unsigned>(length), false);
        if (loaded.GetName().GetLength() != 0)
        {
            CQDScript* filed = TargetCollection()->AddNew(loaded.GetName().GetBuffer());
            filed->Copy(loaded);
        }
        return cursor + length;
    QD_WRAP_END(kModule, kFile)
}

// ---- file lists ---------------------------------------------------------------------------------

void CDUIDefineLoader::LoadFiles(const CQDLocalizeUtility& pathInfo, const char* fileName)
{
    QD_WRAP_BEGIN
        const CQDString listPath = pathInfo.GetLocalizedPath(fileName);
        CQDFileStream file;
        file.SetPath(listPath.GetBuffer());
        CQDXmlDocument list;
        list.Parse(&file);
        CQDXmlElement* root = list.GetDocumentElement();
        if (root == nullptr)
            return;
        for (CQDXmlNodeIterator it = root->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
        {
            IQDXmlNode* node = it.Get();
            if (node->GetNodeType() != QD_XML_ELEMENT_NODE || node->GetNodeName() != "File")
                continue;
            auto* entry = static_cast<CQDXmlElement*>(node);
            const CQDString type = entry->GetAttribute("type");
            const CQDString path = pathInfo.GetLocalizedPath(entry->GetAttribute("name").GetBuffer());
            if (type.GetLength() == 0 || type.CompareNoCase("xml") == 0)
                LoadXmlFile(path.GetBuffer());
            else if (type.CompareNoCase("script") == 0)
                LoadScriptFile(path.GetBuffer());
        }
    QD_WRAP_END(kModule, kFile)
}

void CDUIDefineLoader::LoadXmlFile(const char* path)
{
    QD_WRAP_BEGIN
        CQDFileStream file;
        file.SetPath(path);
        CQDXmlDocument read;
        read.Parse(&file);
        CQDXmlElement* fileRoot = read.GetDocumentElement();
        if (fileRoot == nullptr)
            return;
        CQDXmlDocument* document = GetDocument(path, true);
        m_XMLDocumentFileMap[CQDString(path)] = fileRoot->GetNodeName();
        if (CQDXmlElement* root = document->GetDocumentElement())
        {
            root->CopyChildren(fileRoot, false);
            return;
        }
        CQDXmlElement* root = document->CreateElement(fileRoot->GetNodeName().GetBuffer());
        document->AppendChild(root);
        root->CopyElement(fileRoot);
    QD_WRAP_END(kModule, kFile)
}

void CDUIDefineLoader::LoadScriptFile(const char* path)
{
    QD_WRAP_BEGIN
        CQDString folder;
        CQDString name;
        SplitPath(path, folder, name);
        CQDScriptCollection* collection = CreateScriptCollection(path);
        CQDFileStream file;
        file.SetPath(path);
        CQDScriptCompiler compiler;
        compiler.Compile(name.GetBuffer(), &file, collection);
    QD_WRAP_END(kModule, kFile)
}

// ---- writing ------------------------------------------------------------------------------------

void CDUIDefineLoader::SaveBinary(IQDStream* stream, const char* name)
{
    QD_WRAP_BEGIN
        if (stream == nullptr)
            QD_THROW(EQDInvalidParamException, kModule, kFile);
        const CQDString key(name == nullptr ? "" : name);
        CWriteSession session(stream);
        WriteHeader(stream);
        if (key.GetLength() == 0)
        {
            for (auto& entry : m_DocumentMap)
                WriteSelectedDocument(stream, entry.second);
            for (CQDScriptConstIterator it = m_ScriptCollection.BeginConst(); !it.IsEnd(); it.Next())
                WriteScript(stream, it.Get());
            return;
        }
        auto document = m_DocumentMap.find(key);
        if (document != m_DocumentMap.end())
        {
            WriteSelectedDocument(stream, document->second);
            return;
        }
        if (CQDScriptCollection* collection = GetScriptCollection(key.GetBuffer()))
        {
            for (CQDScriptConstIterator it = collection->BeginConst(); !it.IsEnd(); it.Next())
                WriteScript(stream, it.Get());
        }
    QD_WRAP_END(kModule, kFile)
}

void CDUIDefineLoader::WriteSelectedDocument(IQDStream* stream, CQDXmlDocument* document)
{
    CQDMemoryStream body;
    CQDMemoryStream strings;
    TStringIdMap stringMap;
    WriteDocument(stream, &body, &strings, stringMap, document);
}

void CDUIDefineLoader::WriteHeader(IQDStream* stream)
{
    stream->Write(kMagic, sizeof kMagic);
    WriteByte(stream, kVersion);
    WriteByte(stream, 0);
    WritePadding(stream, kHeaderReserved);
}

void CDUIDefineLoader::WriteDocument(IQDStream* stream, CQDMemoryStream* body, CQDMemoryStream* strings,
                                     TStringIdMap& stringMap, CQDXmlDocument* document)
{
    QD_WRAP_BEGIN
        body->Open(QD_STREAM_MODE_WRITE);
        strings->Open(QD_STREAM_MODE_WRITE);
        stringMap.clear();
        WriteStringToken(body, kTokenVersion, document->GetVersion());
        WriteEncoding(body, document->GetEncoding());
        // Only elements stand at the top of a record: a text outside the root element would make
        // the record unreadable.
        for (CQDXmlNodeIterator it = document->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
        {
            if (it.Get()->GetNodeType() == QD_XML_ELEMENT_NODE)
                WriteElement(body, strings, stringMap, static_cast<CQDXmlElement*>(it.Get()));
        }
        WriteByte(strings, 0);
        WriteByte(body, kTokenEnd);
        body->Close();
        strings->Close();
        WriteByte(stream, kRecordXml);
        unsigned char length[4];
        CQDByteOrder::SetUInt32(static_cast<uint32_t>(strings->GetSize()) + static_cast<uint32_t>(body->GetSize()),
                                QD_BYTEORDER_BIG_ENDIAN, length);
        stream->Write(length, sizeof length);
        WritePadding(stream, kRecordReserved);
        CopyStream(strings, stream);
        CopyStream(body, stream);
    QD_WRAP_END(kModule, kFile)
}

void CDUIDefineLoader::WriteNodes(CQDMemoryStream* body, CQDMemoryStream* strings, TStringIdMap& stringMap,
                                  CQDXmlNodeList* nodes)
{
    for (CQDXmlNodeIterator it = nodes->Begin(); !it.IsEnd(); it.Next())
    {
        IQDXmlNode* node = it.Get();
        if (node->GetNodeType() == QD_XML_ELEMENT_NODE)
            WriteElement(body, strings, stringMap, static_cast<CQDXmlElement*>(node));
        else if (node->GetNodeType() == QD_XML_TEXT_NODE)
            WriteTextNode(body, static_cast<CQDXmlText*>(node));
    }
}

void CDUIDefineLoader::WriteElement(CQDMemoryStream* body, CQDMemoryStream* strings, TStringIdMap& stringMap,
                                    CQDXmlElement* element)
{
    const CQDString name = element->GetNodeName();
    WriteTag(body, strings, stringMap, kTokenStartTag, name);
    CQDXmlNamedNodeMap* attributes = element->GetAttributes();
    for (CQDXmlNodeIterator it = attributes->Begin(); !it.IsEnd(); it.Next())
        WriteAttribute(body, strings, stringMap, it.Get()->GetNodeName(), it.Get()->GetNodeValue());
    WriteNodes(body, strings, stringMap, element->GetChildNodes());
    WriteTag(body, strings, stringMap, kTokenEndTag, name);
}

void CDUIDefineLoader::WriteTextNode(CQDMemoryStream* body, CQDXmlText* text) { WriteText(body, text->GetNodeValue()); }

void CDUIDefineLoader::WriteScript(IQDStream* stream, const CQDScript* script)
{
    WriteByte(stream, kRecordScript);
    unsigned char length[4];
    CQDByteOrder::SetUInt32(static_cast<uint32_t>(script->GetSize()), QD_BYTEORDER_BIG_ENDIAN, length);
    stream->Write(length, sizeof length);
    WritePadding(stream, kRecordReserved);
    if (script->GetSize() > 0)
        stream->Write(script->GetData(), script->GetSize());
}

void CDUIDefineLoader::WriteByte(IQDStream* stream, uint8_t value) { stream->Write(&value, 1); }

void CDUIDefineLoader::WriteWord(IQDStream* stream, uint16_t value)
{
    unsigned char bytes[2];
    CQDByteOrder::SetUInt16(value, QD_BYTEORDER_BIG_ENDIAN, bytes);
    stream->Write(bytes, sizeof bytes);
}

void CDUIDefineLoader::WritePadding(IQDStream* stream, int count)
{
    static const unsigned char zeros[64] = {};
    while (count > 0)
    {
        const int part = count < static_cast<int>(sizeof zeros) ? count : static_cast<int>(sizeof zeros);
        stream->Write(zeros, part);
        count -= part;
    }
}

void CDUIDefineLoader::WriteStringToken(IQDStream* stream, uint8_t code, const CQDString& text)
{
    const int length = text.GetLength();
    if (length == 0)
        return;
    // The length field has 16 bits.
    if (length > kMaxInlineLength)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    WriteByte(stream, code);
    WriteWord(stream, static_cast<uint16_t>(length));
    stream->Write(text.GetBuffer(), length);
}

void CDUIDefineLoader::WriteEncoding(IQDStream* stream, const CQDString& encoding)
{
    WriteStringToken(stream, kTokenEncoding, encoding);
}

void CDUIDefineLoader::WriteText(IQDStream* stream, const CQDString& text) { WriteStringToken(stream, kTokenText, text); }

uint16_t CDUIDefineLoader::GetStringId(CQDMemoryStream* strings, TStringIdMap& stringMap, const std::string& text)
{
    auto entry = stringMap.find(text);
    if (entry != stringMap.end())
        return entry->second;
    // An entry's length byte is 1 to 255 (0 ends the table).
    const int length = static_cast<int>(text.size());
    if (length < 1 || length > kMaxTableText)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    if (stringMap.size() >= kMaxStrings)
        QD_THROW(EQDMemoryAllocException, kModule, kFile);
    const auto id = static_cast<uint16_t>(stringMap.size());
    stringMap.emplace(text, id);
    WriteByte(strings, static_cast<uint8_t>(length));
    strings->Write(text.data(), length);
    return id;
}

void CDUIDefineLoader::WriteStringId(IQDStream* body, CQDMemoryStream* strings, TStringIdMap& stringMap,
                                     const std::string& text)
{
    WriteWord(body, GetStringId(strings, stringMap, text));
}

void CDUIDefineLoader::WriteTag(IQDStream* body, CQDMemoryStream* strings, TStringIdMap& stringMap, uint8_t code,
                                const CQDString& name)
{
    WriteByte(body, code);
    WriteStringId(body, strings, stringMap, std::string(name.GetBuffer(), static_cast<size_t>(name.GetLength())));
}

void CDUIDefineLoader::WriteAttribute(IQDStream* body, CQDMemoryStream* strings, TStringIdMap& stringMap,
                                      const CQDString& name, const CQDString& value)
{
    const int length = value.GetLength();
    if (length == 0)
    {
        WriteTag(body, strings, stringMap, kTokenEmptyAttribute, name);
        return;
    }
    if (length <= kMaxTableText)
    {
        WriteTag(body, strings, stringMap, kTokenAttribute, name);
        WriteStringId(body, strings, stringMap, InvertValue(value.GetBuffer(), static_cast<size_t>(length)));
        return;
    }
    if (length > kMaxInlineLength)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    WriteTag(body, strings, stringMap, kTokenInlineAttribute, name);
    WriteWord(body, static_cast<uint16_t>(length));
    body->Write(InvertValue(value.GetBuffer(), static_cast<size_t>(length)).data(), length);
}
