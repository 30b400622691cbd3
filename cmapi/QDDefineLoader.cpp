// cmapi - module engine
// QDDefineLoader: CQDDefineLoader, the definition documents and compiled scripts of the engine, read
// from a definition archive ("QDCM") or a file list, and written back as an archive.
#include "QDDefineLoader.h"

#include <cstring>
#include <strings.h>
#include <memory>
#include <new>
#include <vector>

#include "PXP_Parser.h"
#include "QDDefineStringTable.h"
#include "QDException.h"
#include "QDFileStream.h"
#include "QDLocalizeUtility.h"
#include "QDPathUtility.h"
#include "QDMemoryStream.h"
#include "QDScriptCompiler.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"
#include "QDXmlText.h"
#include "QDXmlTreeBuilder.h"
#include "VLSDK/VLFunction.h"

namespace
{

// Fills a map of XML documents and a collection of compiled scripts, either from a binary archive
// or from the files named in a list, and writes them back as an archive. ParseArchive checks the
// header and walks the records; an XML record is a string table followed by tokens that drive a
// tree builder, a script record is a plain image. The Write methods produce the same layout, so
// reader and writer must change together. A load that reads its records or files through ends by
// starting the core library, which Clear stops before it drops everything.
constexpr const char* kModule = "QDCMApi";
constexpr const char* kFile = "QDDefineLoader";
constexpr unsigned char kTag[4] = {'Q', 'D', 'C', 'M'};
// Also the highest version accepted: analyzesHeader refuses a larger number, so 0 and 1 can be
// read.
constexpr unsigned char kVersionWritten = 1;
// Stands between a record's length and its payload, written as zeros and skipped on reading. With
// the kind byte and the 4-byte length a record header takes 1 + 4 + 11 = 16 bytes.
constexpr int kReservedRecordBytes = 11;
// What the core library is started with: log off, the log file it would use, its size in KiB.
constexpr int kCoreLogLevel = 0;
constexpr const char* kCoreLogFile = "vl.log";
constexpr int kCoreLogSizeKB = 1000;
// Elements open at once, as the house XML parser allows them in a text document.
constexpr int kMaxDepth = PXP_DEFAULT_LIMITS.nMaxDepth;

constexpr uint64_t kLowBits = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// Copying instead of casting the pointer permits a read at any address, aligned or not.
uint64_t LoadWord(const unsigned char* p)
{
    uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

// The high bit of the lane of each byte that ends a stored value (0 or 0xFF); the lowest one set is
// exactly the first such byte, higher ones may be false.
uint64_t StopBytes(uint64_t word)
{
    // The first half marks zero bytes, the second does the same on the complement, where 0xFF has
    // become zero. Lane 0x00 gives 0xFF & 0xFF, high bit set; lane 0x41 gives 0x40 & 0xBE, no bit.
    // The borrow out of a zero lane can also mark a 0x01 just above it, hence the false higher
    // bits.
    return (((word - kLowBits) & ~word) | ((~word - kLowBits) & word)) & kHighBits;
}

// The position of the first stop byte of a word read at at (stop not 0).
int FirstStop(int at, uint64_t stop)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Each mark is the top bit of its lane, so the count of trailing zeros is 7, 15, 23 and so on.
    // With at = 16 and a count of 23, 23 / 8 = 2 gives position 18.
    return at + __builtin_ctzll(stop) / 8;
#else
    const auto* bytes = reinterpret_cast<const unsigned char*>(&stop);
    int lane = 0;
    while (bytes[lane] == 0)
        ++lane;
    return at + lane;
#endif
}

// The bytes that end a stored attribute value: 0 and 0xFF.
struct SValueStops
{
    static bool IsStop(unsigned char c) { return c == 0xFF || c == 0; }
    static uint64_t Stops(uint64_t word) { return StopBytes(word); }
};

// The byte that ends a text: 0 (lowest lane exact, as StopBytes).
struct STextStops
{
    static bool IsStop(unsigned char c) { return c == 0; }
    static uint64_t Stops(uint64_t word) { return (word - kLowBits) & ~word & kHighBits; }
};

// The number of bytes before the first stop byte of the first size bytes (size when none).
template <class TStops>
int StopLength(const unsigned char* data, int size)
{
    // Short data goes byte by byte, because the final read below steps back to size - 8, which
    // would lie before the data.
    if (size < 8)
    {
        int n = 0;
        while (n < size && !TStops::IsStop(data[n]))
            ++n;
        return n;
    }
    int n = 0;
    for (; n + 8 <= size; n += 8)
    {
        if (const uint64_t stop = TStops::Stops(LoadWord(data + n)))
            return FirstStop(n, stop);
    }
    // The loop stops at the last full word. For size 13 it has read bytes 0 to 7 and n is 8; the
    // last read then starts at 5 and covers 5 to 12, so a stop in its lane 6 gives 5 + 6 = 11.
    if (n == size)
        return size;
    // The last eight bytes: those before n are known to hold no stop byte.
    const uint64_t stop = TStops::Stops(LoadWord(data + size - 8));
    return stop == 0 ? size : FirstStop(size - 8, stop);
}

// The length of a text of at most size bytes, ended early by a zero byte (texts are C strings in
// the DOM).
int TextLength(const unsigned char* data, int size) { return StopLength<STextStops>(data, size); }

// The text ends at its first zero byte even when more bytes were stored; the caller's cursor still
// moves over all of them.
CQDString TextOf(const unsigned char* data, int size) { return CQDString(data, TextLength(data, size)); }

} // namespace

// The bounded reader over one unit of the archive (the image, or one record's payload). In a token
// stream (bFollowed) a number or text must leave at least one byte before the end, where the next
// token or the end code stands; elsewhere it may reach the end exactly.
class CQDDefineCursor
{
public:
    // The owner is needed only to raise format errors, which carry its file path. The reader
    // borrows the bytes and must not outlive them.
    CQDDefineCursor(const CQDDefineLoader* owner, const unsigned char* begin, const unsigned char* end,
                    bool bFollowed)
        : m_pOwner(owner), m_pCursor(begin), m_pEnd(end), m_bFollowed(bFollowed)
    {
    }
    bool AtEnd() const { return m_pCursor >= m_pEnd; }
    const unsigned char* Position() const { return m_pCursor; }
    unsigned char Byte()
    {
        if (AtEnd())
            m_pOwner->ThrowFormatError(__LINE__);
        return *m_pCursor++;
    }
    unsigned short UInt16()
    {
        const unsigned char* p = Take(2);
        // High byte first, as WriteUInt16 stores it: 01 2C reads as 300.
        return static_cast<unsigned short>((p[0] << 8) | p[1]);
    }
    uint32_t UInt32()
    {
        const unsigned char* p = Take(4);
        // Each byte is widened before its shift; a first byte of 0x80 or more shifted by 24 as an
        // int would overflow.
        return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    }
    // The next count bytes; the cursor moves behind them.
    const unsigned char* Take(uint64_t count)
    {
        // The count is compared with the bytes left rather than added to the pointer first, so a
        // huge length from the image cannot carry the pointer past the end. With 4 bytes left, a
        // count of 4 passes in the image but is refused in a token stream.
        const uint64_t left = static_cast<uint64_t>(m_pEnd - m_pCursor);
        if (m_pCursor > m_pEnd || (m_bFollowed ? count >= left : count > left))
            m_pOwner->ThrowFormatError(__LINE__);
        const unsigned char* p = m_pCursor;
        m_pCursor += count;
        return p;
    }
    // An inline text: a 2-byte length and that many bytes.
    CQDString InlineText()
    {
        const unsigned short length = UInt16();
        return TextOf(Take(length), length);
    }

private:
    const CQDDefineLoader* m_pOwner;
    const unsigned char* m_pCursor;
    const unsigned char* m_pEnd;
    bool m_bFollowed;
};

CQDDefineLoader::CQDDefineLoader() = default;

CQDDefineLoader::~CQDDefineLoader()
{
    QD_SILENT_BEGIN
        Clear();
    QD_SILENT_END
}

// Takes the line from the caller, so the error tells which check refused the data although all of
// them throw from here. Exceptions travel as pointers, which is why it is made with new.
void CQDDefineLoader::ThrowFormatError(int line) const
{
    throw new EQDIOException(kModule, kFile, line, m_strFilePath.GetBuffer(), 0);
}

// ---- loading ------------------------------------------------------------------------------------

void CQDDefineLoader::LoadBinary(const unsigned char* data, int size)
{
    QD_WRAP_BEGIN
        if (data == nullptr || size < 0)
            QD_THROW(EQDInvalidParamException, kModule, kFile);
        // The buffer holds the image being read; nothing loaded before refers into it.
        m_ByteArray.Free();
        // An empty image skips the allocation and is then refused by ParseArchive as shorter than
        // a header.
        if (size > 0)
        {
            m_ByteArray.Allocate(size);
            m_ByteArray.Write(0, data, size);
        }
        ParseArchive(m_ByteArray.GetData(), static_cast<unsigned>(m_ByteArray.GetSize()));
    QD_WRAP_END(kModule, kFile)
}

void CQDDefineLoader::LoadFile(const char* path)
{
    QD_WRAP_BEGIN
        if (path == nullptr || *path == '\0')
            QD_THROW(EQDInvalidParamException, kModule, kFile);
        // Kept before reading starts, so that a format error found later can name the file.
        m_strFilePath = path;
        CQDFileStream stream;
        stream.SetPath(path);
        m_ByteArray.ReadFromStream(&stream);
        ParseArchive(m_ByteArray.GetData(), static_cast<unsigned>(m_ByteArray.GetSize()));
    QD_WRAP_END(kModule, kFile)
}

// Stores each document and script as its record is read. When a later record fails, the earlier
// ones stay loaded until Clear, and the core library is not started by this call.
void CQDDefineLoader::ParseArchive(const unsigned char* data, unsigned size)
{
    QD_WRAP_BEGIN
        if (data == nullptr || size < static_cast<unsigned>(kHeaderSize))
            throw new EQDUnsupportedException(kModule, kFile, __LINE__, "analyzesHeader");
        CQDDefineCursor image(this, analyzesHeader(data), data + size, false);
        while (!image.AtEnd())
        {
            const unsigned char kind = image.Byte();
            const uint32_t length = image.UInt32();
            image.Take(kReservedRecordBytes);
            // Take checks the length against the rest of the image, so both record readers can
            // rely on payload + length lying within it.
            const unsigned char* payload = image.Take(length);
            const unsigned char* next = nullptr;
            if (kind == kRecordXml)
                next = ReadXmlRecord(payload, length);
            else if (kind == kRecordScript)
                next = ReadScriptRecord(payload, length);
            else
                ThrowFormatError(__LINE__);
            // The next record begins where the record reader stopped: right behind the end code of
            // an XML record, or behind the whole payload of a script.
            image = CQDDefineCursor(this, next, data + size, false);
        }
        StartCoreLibrary();
    QD_WRAP_END(kModule, kFile)
}

const unsigned char* CQDDefineLoader::analyzesHeader(const unsigned char* data)
{
    QD_WRAP_BEGIN
        // The caller has checked that the 64 header bytes are there.
        if (std::memcmp(data, kTag, sizeof kTag) != 0 || data[4] > kVersionWritten || data[5] != 0)
            throw new EQDUnsupportedException(kModule, kFile, __LINE__, "analyzesHeader");
        // Bytes 6 to 63 are not looked at; SaveBinary fills them with zeros.
        return data + kHeaderSize;
    QD_WRAP_END(kModule, kFile)
}

// Reads the string table, then runs the tokens through a small state machine: no document yet,
// inside the root, or after the root. Tokens name their texts by position in the table, so the
// table has to be complete first. Returns the position behind the record.
const unsigned char* CQDDefineLoader::ReadXmlRecord(const unsigned char* payload, unsigned length)
{
    QD_WRAP_BEGIN
        const unsigned char* const end = payload + length;
        CQDDefineStringTable table(this, payload);
        // Room for as many entries as the payload can hold (each takes two bytes at least), made
        // once: the room not filled is never touched.
        table.Reserve(static_cast<int>(length / 2 < static_cast<unsigned>(kMaxTableEntries) ? length / 2 + 1 : kMaxTableEntries));
        // The token stream: a number or text leaves at least one byte before the end, where the
        // next token or the end code stands.
        const unsigned char* p = payload;
        // Compares sizes before moving p. The test is "at least" and not "more than", because
        // reading up to the exact end would leave no room for the byte that must follow.
        const auto take = [&](size_t n) {
            if (n >= static_cast<size_t>(end - p))
                ThrowFormatError(__LINE__);
            const unsigned char* bytes = p;
            p += n;
            return bytes;
        };
        const auto uint16 = [&]() {
            const unsigned char* bytes = take(2);
            return static_cast<unsigned short>((bytes[0] << 8) | bytes[1]);
        };
        // Each entry is a length byte and that many bytes, and a zero length ends the table. The
        // bytes 03 'a' 'b' 'c' 00 give a single entry, which tokens call number 0.
        for (;;)
        {
            if (p >= end)
                ThrowFormatError(__LINE__);
            const unsigned char size = *p++;
            if (size == 0)
                break;
            table.Add(take(size), size);
        }

        // Null until the first element start; the tokens below use it to tell whether the root has
        // been seen. The document map owns the object, this is a borrowed pointer.
        CQDXmlDocument* document = nullptr;
        // Builds the document's tree; what it holds of an unfinished record is stored when it goes.
        std::unique_ptr<CQDXmlTreeBuilder> builder;
        // The names of the open elements, outermost first: none before the root and after it.
        const CQDXmlChars::Block* open[kMaxDepth];
        int depth = 0;
        // Indexed by code minus kTokenDocumentName, so the three token codes must stay consecutive
        // and in this order.
        CQDString pending[3];  // document name, version, encoding
        while (p < end)
        {
            const unsigned char code = *p++;
            switch (code)
            {
            case kTokenEnd:
                return p;
            case kTokenDocumentName:
            case kTokenVersion:
            case kTokenEncoding: {
                CQDDefineCursor in(this, p, end, true);
                CQDString text = in.InlineText();
                p = in.Position();
                // Before the root the text is kept for the document about to be made. Inside the
                // root it is read and dropped, and after the root it is refused.
                if (document == nullptr)
                    pending[code - kTokenDocumentName] = text;
                else if (depth == 0)
                    ThrowFormatError(__LINE__);
                break;
            }
            case kTokenElementStart: {
                const unsigned short id = uint16();
                // The first element start makes the document. It happens this late because the
                // document's name falls back to the root's tag name when no name token came
                // before.
                if (document == nullptr)
                {
                    int nameLength = 0;
                    const char* name = table.GetText(id, &nameLength);
                    if (nameLength == 0)
                        ThrowFormatError(__LINE__);
                    // Held by the smart pointer while version and encoding are set, since either
                    // call may throw; StoreDocument takes the object over afterwards.
                    std::unique_ptr<CQDXmlDocument> created(QD_NEW(kModule, kFile, CQDXmlDocument));
                    if (pending[1].GetLength() > 0)
                        created->SetVersion(pending[1].GetBuffer());
                    if (pending[2].GetLength() > 0)
                        created->SetEncoding(pending[2].GetBuffer());
                    document = created.get();
                    // Stored before its content is read, so a later error in this record leaves
                    // the part built so far under this name. A document already stored under the
                    // name is replaced.
                    StoreDocument(pending[0].GetLength() > 0 ? pending[0] : TextOf(reinterpret_cast<const unsigned char*>(name), nameLength),
                                  created.release());
                    builder = std::make_unique<CQDXmlTreeBuilder>(document);
                }
                else if (depth == 0 || depth >= kMaxDepth)
                {
                    // Either a second root element, or nesting deeper than the array of open names
                    // can hold.
                    ThrowFormatError(__LINE__);
                }
                const CQDXmlChars::Block* name = table.GetName(id, *builder);
                if (name == nullptr)
                    ThrowFormatError(__LINE__);
                builder->OpenElement(name);
                // The first element arrives here with depth 0, and a deeper one has passed the
                // limit test above, so the index stays inside the array.
                open[depth++] = name;
                break;
            }
            case kTokenElementEnd: {
                const unsigned short id = uint16();
                // An end without an open element would index open[-1] below.
                if (depth == 0)
                    ThrowFormatError(__LINE__);
                // The start tag's own entry is its name; another one matches when equal but for case.
                const CQDXmlChars::Block* tag = open[depth - 1];
                const CQDXmlChars::Block* name = table.GetName(id, *builder);
                if (name == nullptr || (name != tag && (tag->nLength != name->nLength ||
                                                        strncasecmp(tag->Text(), name->Text(), static_cast<size_t>(name->nLength)) != 0)))
                    ThrowFormatError(__LINE__);
                --depth;
                builder->EndElement();
                break;
            }
            case kTokenAttribute:
            case kTokenAttributeInline:
            case kTokenAttributeEmpty:
                if (depth == 0)
                    ThrowFormatError(__LINE__);
                // The attribute reader works on its own cursor and returns where it stopped; the
                // token loop goes on from there.
                p = ReadAttribute(p, end, code, builder.get(), &table);
                break;
            case kTokenText: {
                const unsigned short size = uint16();
                const unsigned char* text = take(size);
                if (depth == 0)
                    ThrowFormatError(__LINE__);
                // A text ends at a zero byte; an empty text node is never written, so none is made.
                const int textLength = TextLength(text, size);
                if (textLength > 0)
                    builder->Text(builder->Copy(reinterpret_cast<const char*>(text), textLength));
                break;
            }
            // Just the code byte itself is skipped; the byte after it is taken as the next token
            // code.
            default:
                // Codes without a meaning are passed over inside the root element only.
                if (depth == 0)
                    ThrowFormatError(__LINE__);
                break;
            }
        }
        // Reached when the payload runs out without an end code, for instance when nothing follows
        // the table's closing zero.
        return p;
    QD_WRAP_END(kModule, kFile)
}

int CQDDefineLoader::PlainLength(const unsigned char* stored, int size)
{
    // A stored 0xFF byte stands for a zero byte, which ends a DOM text; a stored zero byte ends it
    // too, as it ends a table text (no UTF-8 text holds the byte 0xFF it would stand for).
    return StopLength<SValueStops>(stored, size);
}

// Undoes ScrambleValue straight into memory obtained from the builder, so no temporary string is
// needed. Null stands for an empty value, and ReadAttribute handles it as such.
const CQDXmlChars::Block* CQDDefineLoader::PlainValue(const unsigned char* stored, int size, CQDXmlTreeBuilder& builder)
{
    const int length = PlainLength(stored, size);
    if (length == 0)
        return nullptr;
    const CQDXmlChars::Block* block = nullptr;
    char* plain = builder.MakeBlock(length, &block);
    // As in StopLength, a value shorter than a word cannot use the step back to length - 8.
    if (length < 8)
    {
        for (int i = 0; i < length; ++i)
            plain[i] = static_cast<char>(~stored[i]);
        return block;
    }
    for (int i = 0; i + 8 <= length; i += 8)
    {
        // Inverting the whole word inverts each of its eight bytes, whatever the byte order.
        const uint64_t word = ~LoadWord(stored + i);
        std::memcpy(plain + i, &word, 8);
    }
    // The last eight bytes again, covering a rest shorter than a word.
    const uint64_t word = ~LoadWord(stored + length - 8);
    // For length 13 the loop writes bytes 0 to 7 and this copy writes 5 to 12. Bytes 5 to 7 are
    // written twice with the same result, because the source is the stored data and not the
    // output.
    std::memcpy(plain + length - 8, &word, 8);
    return block;
}

// Reads the name reference common to the three attribute forms, then the value as the code says: a
// table reference, inline bytes, or nothing. The caller has consumed the code byte already.
const unsigned char* CQDDefineLoader::ReadAttribute(const unsigned char* cursor, const unsigned char* end,
                                                    unsigned char code, CQDXmlTreeBuilder* builder,
                                                    CQDDefineStringTable* table)
{
    QD_WRAP_BEGIN
        CQDXmlElement* element = builder == nullptr ? nullptr : builder->GetOpenElement();
        if (element == nullptr || table == nullptr)
            ThrowFormatError(__LINE__);
        CQDDefineCursor in(this, cursor, end, true);
        const CQDXmlChars::Block* name = table->GetName(in.UInt16(), *builder);
        if (name == nullptr)
            ThrowFormatError(__LINE__);
        // The plain value in the document's memory.
        const CQDXmlChars::Block* value = nullptr;
        if (code == kTokenAttribute)
        {
            // The table entry of a value holds inverted bytes, unlike that of a name, so it is
            // fetched by GetValue and not by GetName.
            value = table->GetValue(in.UInt16(), *builder);
        }
        else if (code == kTokenAttributeInline)
        {
            const unsigned short size = in.UInt16();
            value = PlainValue(in.Take(size), size, *builder);
        }
        else if (code != kTokenAttributeEmpty)
        {
            // The empty form reads nothing more and leaves value null; a code other than the three
            // is refused.
            ThrowFormatError(__LINE__);
        }
        // Until the element gets its first child, its start tag is still open in the builder and
        // takes the attribute directly.
        if (builder->IsStartTagOpen())
        {
            builder->SetAttribute(name, value, false);
        }
        else
        {
            // After a child: the element's own attribute table takes it.
            element->SetAttribute(name->Text(), value == nullptr ? "" : value->Text());
        }
        return in.Position();
    QD_WRAP_END(kModule, kFile)
}

// Turns one payload into a script and files it under the name found in the image. A script without
// a name is dropped when the smart pointer goes, yet its record still counts as read.
const unsigned char* CQDDefineLoader::ReadScriptRecord(const unsigned char* payload, unsigned length)
{
    QD_WRAP_BEGIN
        // The script owns a copy of its image, so it outlives the archive buffer.
        std::unique_ptr<CQDScript> script(QD_NEW(kModule, kFile, CQDScript));
        // At least one byte is requested, so an empty record still has a buffer. The non-throwing
        // form returns null on failure, which becomes the engine's own exception below.
        std::unique_ptr<unsigned char[]> image(new (std::nothrow) unsigned char[length > 0 ? length : 1]);
        if (image == nullptr)
            QD_THROW(EQDMemoryAllocException, kModule, kFile);
        if (length > 0)
            std::memcpy(image.get(), payload, length);
        script->Load(image.release(), length, false);
        const CQDString& name = script->GetName();
        if (name.GetLength() > 0)
        {
            // A second script of the same name is refused, whereas a second document of the same
            // name replaces the first.
            if (m_ScriptCollection.Find(name.GetBuffer()) != nullptr)
                QD_THROW(EQDInvalidParamException, kModule, kFile);
            const CQDString key = name;
            if (m_ScriptCollection.Add(key.GetBuffer(), script.get()) == nullptr)
                QD_THROW(EQDMemoryAllocException, kModule, kFile);
            // Given up only after Add has succeeded; an exception before this point still deletes
            // the script.
            script.release();
        }
        return payload + length;
    QD_WRAP_END(kModule, kFile)
}

// Takes the document over in each case, including failure, so callers must not release it after
// the call.
void CQDDefineLoader::StoreDocument(const CQDString& name, CQDXmlDocument* document)
{
    auto it = m_DocumentMap.find(name);
    if (it != m_DocumentMap.end())
    {
        // The map holds plain pointers, so the replaced document has to be released by hand. A
        // pointer obtained earlier from GetDocument for this name must not be used any more.
        it->second->Release();
        it->second = document;
        return;
    }
    try
    {
        m_DocumentMap.emplace(name, document);
    }
    catch (...)
    {
        // The map did not take the pointer; without this release nobody would own the document.
        document->Release();
        throw;
    }
}

void CQDDefineLoader::StartCoreLibrary()
{
    std::string definitions;
    AppendBuiltInDefinitions(definitions);
    if (vlq::Initialize(definitions, kCoreLogLevel, kCoreLogFile, kCoreLogSizeKB) != 0)
        QD_THROW(EQDUnexpectedException, kModule, kFile);
    // Set only after a successful start, so that Clear does not terminate a library this loader
    // failed to start.
    m_bCoreStarted = true;
}

// ---- file lists -------------------------------------------------------------------------------

bool CQDDefineLoader::IsNameBelowRoot(const CQDString& name)
{
    // Works on whole segments between slashes: "a/../b" is refused, while "a..b/c" passes because
    // no segment equals "..". An empty name passes too.
    const std::string text(name.GetBuffer(), static_cast<size_t>(name.GetLength()));
    if (!text.empty() && text[0] == '/')
        return false;
    size_t start = 0;
    for (;;)
    {
        const size_t slash = text.find('/', start);
        const std::string segment = text.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (segment == "..")
            return false;
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

// Collects the direct "File" children of the list in document order. The order matters, since
// LoadXmlFile lets the first file of a root name decide the root's attributes.
std::vector<CQDDefineLoader::SListedFile> CQDDefineLoader::GetListedFiles(CQDXmlElement* root)
{
    std::vector<SListedFile> files;
    for (CQDXmlNodeIterator it = root->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
    {
        if (it.Get()->GetNodeType() != QD_XML_ELEMENT_NODE)
            continue;
        auto* entry = static_cast<CQDXmlElement*>(it.Get());
        if (entry->GetTagName() != "File")
            continue;
        // An empty type counts as "xml"; an entry of a type other than "xml" or "script" is left
        // out without an error.
        const CQDString type = entry->GetAttribute("type");
        const bool bXml = type.GetLength() == 0 || type.CompareNoCase("xml") == 0;
        if (bXml || type.CompareNoCase("script") == 0)
            files.push_back({entry, entry->GetAttribute("name"), bXml});
    }
    return files;
}

// Loads source files instead of an archive. The list and its entries are all resolved through
// pathInfo, and the results go into the same map and collection as those of an archive.
void CQDDefineLoader::LoadFiles(const CQDLocalizeUtility& pathInfo, const char* fileListName)
{
    QD_WRAP_BEGIN
        if (fileListName == nullptr || *fileListName == '\0')
            QD_THROW(EQDInvalidParamException, kModule, kFile);
        CQDFileStream stream;
        stream.SetPath(pathInfo.GetLocalizedPath(fileListName).GetBuffer());
        CQDXmlDocument list;
        list.Parse(&stream);
        CQDXmlElement* root = list.GetDocumentElement();
        // A list without a root element ends the load quietly, before the core library is started.
        if (root == nullptr)
            return;
        for (const SListedFile& file : GetListedFiles(root))
        {
            // The name is tested as it stands in the list, before it is joined to a path. A
            // refusal leaves the files loaded before it in place.
            if (!IsNameBelowRoot(file.strName))
                QD_THROW(EQDInvalidParamException, kModule, kFile);
            const CQDString path = pathInfo.GetLocalizedPath(file.strName.GetBuffer());
            if (file.bXml)
                LoadXmlFile(path.GetBuffer());
            else
                CompileScriptFile(path.GetBuffer());
        }
        StartCoreLibrary();
    QD_WRAP_END(kModule, kFile)
}

// Merges one file into the document named after its root tag. Two files with the root
// "ModuleMapping" end up as one document, the second one's children added to the first one's root.
void CQDDefineLoader::LoadXmlFile(const char* path)
{
    CQDFileStream stream;
    stream.SetPath(path);
    // A temporary document that dies on return, which is why its nodes are copied into the target
    // and not moved.
    CQDXmlDocument file;
    file.Parse(&stream);
    CQDXmlElement* source = file.GetDocumentElement();
    if (source == nullptr)
        return;
    CQDXmlDocument* target = GetDocument(source->GetTagName().GetBuffer(), true);
    CQDXmlElement* root = target->GetDocumentElement();
    // The target has no root when GetDocument has just made it; then the root is created here and
    // takes over the file's root whole.
    if (root != nullptr)
    {
        // A later file adds its root's children; the first file's root attributes stay.
        root->CopyChildren(source, false);
        return;
    }
    root = target->CreateElement(source->GetTagName().GetBuffer());
    target->AppendChild(root);
    root->CopyElement(source);
}

// The compiler gets the file name without its folder as the source name and puts its result into
// the collection that script records also fill.
void CQDDefineLoader::CompileScriptFile(const char* path)
{
    CQDString folder;
    CQDString sourceName;
    SplitPath(path, folder, sourceName);
    CQDFileStream stream;
    stream.SetPath(path);
    CQDScriptCompiler compiler;
    compiler.Compile(sourceName.GetBuffer(), &stream, &m_ScriptCollection);
}

// ---- access -------------------------------------------------------------------------------------

CQDXmlDocument* CQDDefineLoader::GetDocument(const char* name, bool bCreate)
{
    // A null name is looked up as the empty name.
    const CQDString key(name != nullptr ? name : "");
    auto it = m_DocumentMap.find(key);
    if (it != m_DocumentMap.end())
        return it->second;
    if (!bCreate)
        return nullptr;
    CQDXmlDocument* document = QD_NEW(kModule, kFile, CQDXmlDocument);
    // StoreDocument releases the document itself when it fails, so nothing has to be cleaned up
    // here. The new document has no root element yet, and the returned pointer stays owned by the
    // loader.
    StoreDocument(key, document);
    return document;
}

CQDScriptCollection* CQDDefineLoader::GetScriptCollection() { return &m_ScriptCollection; }

void CQDDefineLoader::GetDocumentNames(std::list<CQDString>& out) const
{
    out.clear();
    for (const auto& entry : m_DocumentMap)
        out.push_back(entry.first);
}

// Brings the loader back to its empty state; the destructor uses it too. Pointers handed out by
// GetDocument must not be used after it.
void CQDDefineLoader::Clear()
{
    // The flag keeps a second Clear, or one on a loader that never finished loading, from
    // terminating the library again.
    if (m_bCoreStarted)
    {
        vlq::Terminate();
        m_bCoreStarted = false;
    }
    // Clearing the map alone would drop the plain pointers without releasing the documents.
    for (auto& entry : m_DocumentMap)
        entry.second->Release();
    m_DocumentMap.clear();
    m_ByteArray.Clear();
    m_ScriptCollection.RemoveAll();
}

// Lists the names in the order the elements are found, with duplicates kept. The list comes out
// empty when there is no "ModuleMapping" document or it has no root.
void CQDDefineLoader::GetModuleNames(std::list<CQDString>& out)
{
    out.clear();
    CQDXmlDocument* document = GetDocument("ModuleMapping", false);
    CQDXmlElement* root = document == nullptr ? nullptr : document->GetDocumentElement();
    if (root == nullptr)
        return;
    CQDXmlNodeList modules(false);
    root->GetElementsByTagName("Module", &modules);
    for (CQDXmlNodeIterator it = modules.Begin(); !it.IsEnd(); it.Next())
    {
        // An element without a usable name is passed over instead of adding an empty entry.
        const CQDString name = static_cast<CQDXmlElement*>(it.Get())->GetAttribute("name");
        if (name.GetLength() > 0)
            out.push_back(name);
    }
}

// Inverts each byte, so applying it twice gives the text back: 'A' is 0x41, stored as 0xBE, and
// inverting 0xBE gives 0x41. The length does not change, which WriteAttribute relies on.
CQDString CQDDefineLoader::ScrambleValue(const CQDString& text)
{
    std::string bytes(text.GetBuffer(), static_cast<size_t>(text.GetLength()));
    for (char& c : bytes)
        c = static_cast<char>(~static_cast<unsigned char>(c));
    return CQDString(bytes.data(), static_cast<int>(bytes.size()), QD_CHARSET_UTF8);
}

// ---- writing ------------------------------------------------------------------------------------

void CQDDefineLoader::SaveBinary(IQDStream* out)
{
    QD_WRAP_BEGIN
        if (out == nullptr)
            QD_THROW(EQDInvalidParamException, kModule, kFile);
        // A stream that is already open stays open for the caller, so the archive can be part of a
        // longer output. A closed one is opened here and closed again, also on failure.
        const bool bOpened = !out->IsOpen();
        if (bOpened)
            out->Open(QD_STREAM_MODE_WRITE);
        try
        {
            out->Write(kTag, sizeof kTag);
            WriteByte(out, kVersionWritten);
            // The byte at offset 5 has to be zero, or analyzesHeader refuses the archive.
            WriteByte(out, 0);
            // Four tag bytes and two version bytes are written by now; zeros fill the header up to
            // its fixed size.
            WriteZeros(out, kHeaderSize - 6);
            // Both work streams and the string map are shared by all documents and set up anew by
            // WriteXmlRecord.
            CQDMemoryStream body;
            CQDMemoryStream table;
            TStringMap strings;
            for (auto& entry : m_DocumentMap)
                WriteXmlRecord(out, &body, &table, strings, entry.first, entry.second);
            for (CQDScriptIterator it = m_ScriptCollection.Begin(); !it.IsEnd(); it.Next())
                WriteScriptRecord(out, it.Get());
        }
        catch (...)
        {
            if (bOpened)
                out->Close();
            throw;
        }
        if (bOpened)
            out->Close();
    QD_WRAP_END(kModule, kFile)
}

// Writes table and body to separate streams, because the table grows while the body is written and
// yet has to stand before it in the record.
void CQDDefineLoader::WriteXmlRecord(IQDStream* out, IQDStream* body, IQDStream* table, TStringMap& strings,
                                     const CQDString& name, CQDXmlDocument* document)
{
    QD_WRAP_BEGIN
        CQDXmlElement* root = document->GetDocumentElement();
        // A document without a root element reads back as nothing: it is not written.
        if (root == nullptr)
            return;
        // Numbers are local to a record, since each record carries its own table; an entry left
        // from the previous document would point into the wrong one.
        strings.clear();
        body->Open(QD_STREAM_MODE_WRITE);
        table->Open(QD_STREAM_MODE_WRITE);
        // The reader stores a document under its root's name unless a name token says otherwise.
        if (name != root->GetTagName())
            WriteDocumentName(body, name);
        WriteVersion(body, document->GetVersion());
        WriteEncoding(body, document->GetEncoding());
        // Only the root element: text beside it would be refused by the reader.
        WriteElement(body, table, strings, root);
        WriteByte(body, kTokenEnd);
        // The zero length that tells the reader where the table ends and the tokens begin.
        WriteByte(table, 0);
        body->Close();
        table->Close();

        const int tableSize = table->GetSize();
        const int bodySize = body->GetSize();
        CQDByteArray bytes;
        bytes.Allocate(tableSize + bodySize);
        CQDByteArray part;
        part.ReadFromStream(table);
        bytes.Append(part.GetData(), part.GetSize());
        part.ReadFromStream(body);
        bytes.Append(part.GetData(), part.GetSize());
        WriteByte(out, kRecordXml);
        // The length covers table and body together but not the reserved bytes, matching the way
        // ParseArchive takes them.
        WriteUInt32(out, static_cast<uint32_t>(bytes.GetSize()));
        WriteZeros(out, kReservedRecordBytes);
        out->Write(bytes.GetData(), bytes.GetSize());
    QD_WRAP_END(kModule, kFile)
}

// Recurses with WriteElement through the tree. Nodes other than elements and texts, such as
// comments, are left out of the archive.
void CQDDefineLoader::WriteNodes(IQDStream* body, IQDStream* table, TStringMap& strings, CQDXmlNodeList* nodes)
{
    QD_WRAP_BEGIN
        for (CQDXmlNodeIterator it = nodes->Begin(); !it.IsEnd(); it.Next())
        {
            IQDXmlNode* node = it.Get();
            if (node->GetNodeType() == QD_XML_ELEMENT_NODE)
                WriteElement(body, table, strings, static_cast<CQDXmlElement*>(node));
            else if (node->GetNodeType() == QD_XML_TEXT_NODE)
                WriteText(body, node);
        }
    QD_WRAP_END(kModule, kFile)
}

void CQDDefineLoader::WriteElement(IQDStream* body, IQDStream* table, TStringMap& strings, CQDXmlElement* element)
{
    QD_WRAP_BEGIN
        const CQDString name = element->GetTagName();
        WriteTokenRef(body, table, strings, kTokenElementStart, name);
        CQDXmlNamedNodeMap* attributes = element->GetAttributes();
        // Attributes go before the children, so that on reading the start tag is still open and
        // the builder can take them directly.
        for (CQDXmlNodeIterator it = attributes->Begin(); !it.IsEnd(); it.Next())
            WriteAttribute(body, table, strings, it.Get()->GetNodeName(), it.Get()->GetNodeValue());
        WriteNodes(body, table, strings, element->GetChildNodes());
        // The same name yields the same table number as the start token, which gives the reader
        // its quick match of start and end.
        WriteTokenRef(body, table, strings, kTokenElementEnd, name);
    QD_WRAP_END(kModule, kFile)
}

void CQDDefineLoader::WriteText(IQDStream* body, IQDXmlNode* text) { WriteTextToken(body, text->GetNodeValue()); }

// The image goes out unchanged, because ReadScriptRecord hands the payload to the script as it is.
void CQDDefineLoader::WriteScriptRecord(IQDStream* out, CQDScript* script)
{
    QD_WRAP_BEGIN
        WriteByte(out, kRecordScript);
        WriteUInt32(out, static_cast<uint32_t>(script->GetSize()));
        WriteZeros(out, kReservedRecordBytes);
        out->Write(script->GetData(), script->GetSize());
    QD_WRAP_END(kModule, kFile)
}

void CQDDefineLoader::WriteByte(IQDStream* stream, unsigned char value) { stream->Write(&value, 1); }

void CQDDefineLoader::WriteUInt16(IQDStream* stream, unsigned short value)
{
    const unsigned char bytes[2] = {static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    stream->Write(bytes, 2);
}

void CQDDefineLoader::WriteUInt32(IQDStream* stream, uint32_t value)
{
    // High byte first, matching the cursor's UInt32: 300 is written as 00 00 01 2C.
    const unsigned char bytes[4] = {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
                                    static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    stream->Write(bytes, 4);
}

void CQDDefineLoader::WriteZeros(IQDStream* stream, int count)
{
    static const unsigned char zeros[kHeaderSize] = {};
    while (count > 0)
    {
        // Written in pieces no larger than the static block, so the count may exceed its size;
        // zero or a negative count writes nothing.
        const int n = count < kHeaderSize ? count : kHeaderSize;
        stream->Write(zeros, n);
        count -= n;
    }
}

// Common form of name, version, encoding and text tokens: code, 2-byte length, bytes. An empty
// text writes nothing, so the reader keeps its default or makes no text node.
void CQDDefineLoader::WriteInlineToken(IQDStream* stream, unsigned char code, const CQDString& text)
{
    const int length = text.GetLength();
    if (length == 0)
        return;
    // Tested before the code is written, so a refused text leaves no half token behind. The limit
    // has to fit the 2-byte length.
    if (length > kMaxInlineText)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    WriteByte(stream, code);
    WriteUInt16(stream, static_cast<unsigned short>(length));
    stream->Write(text.GetBuffer(), length);
}

void CQDDefineLoader::WriteDocumentName(IQDStream* stream, const CQDString& text)
{
    WriteInlineToken(stream, kTokenDocumentName, text);
}

void CQDDefineLoader::WriteVersion(IQDStream* stream, const CQDString& text)
{
    WriteInlineToken(stream, kTokenVersion, text);
}

void CQDDefineLoader::WriteEncoding(IQDStream* stream, const CQDString& text)
{
    WriteInlineToken(stream, kTokenEncoding, text);
}

void CQDDefineLoader::WriteTextToken(IQDStream* stream, const CQDString& text)
{
    WriteInlineToken(stream, kTokenText, text);
}

// Returns the number of a text, adding it to the table on first use. Map and table stream must
// grow in step, since the reader numbers entries purely by position.
unsigned short CQDDefineLoader::AddString(IQDStream* table, TStringMap& strings, const CQDString& text)
{
    auto it = strings.find(text);
    if (it != strings.end())
        return it->second;
    // An empty entry would end the table.
    if (text.GetLength() == 0 || text.GetLength() > kMaxTableText)
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    if (strings.size() >= static_cast<size_t>(kMaxTableEntries))
        QD_THROW(EQDMemoryAllocException, kModule, kFile);
    // Taken before the insertion, so the first text gets 0 and the next new one 1, just as they
    // stand in the table.
    const auto id = static_cast<unsigned short>(strings.size());
    strings.emplace(text, id);
    // The length takes a single byte, which is why longer texts have been refused above.
    WriteByte(table, static_cast<unsigned char>(text.GetLength()));
    table->Write(text.GetBuffer(), text.GetLength());
    return id;
}

void CQDDefineLoader::WriteStringRef(IQDStream* body, IQDStream* table, TStringMap& strings, const CQDString& text)
{
    WriteUInt16(body, AddString(table, strings, text));
}

void CQDDefineLoader::WriteTokenRef(IQDStream* body, IQDStream* table, TStringMap& strings, unsigned char code,
                                    const CQDString& text)
{
    WriteByte(body, code);
    WriteStringRef(body, table, strings, text);
}

// Chooses the shortest form that fits: no value, a table reference that repeated values can share,
// or inline bytes for a value too long for the table.
void CQDDefineLoader::WriteAttribute(IQDStream* body, IQDStream* table, TStringMap& strings, const CQDString& name,
                                     const CQDString& value)
{
    const int length = value.GetLength();
    // An empty value needs its own code because AddString refuses empty texts.
    if (length == 0)
    {
        WriteByte(body, kTokenAttributeEmpty);
        WriteStringRef(body, table, strings, name);
    }
    else if (length <= kMaxTableText)
    {
        WriteByte(body, kTokenAttribute);
        WriteStringRef(body, table, strings, name);
        // The name goes in as plain text and the value inverted; ReadAttribute expects exactly
        // this difference.
        WriteStringRef(body, table, strings, ScrambleValue(value));
    }
    else
    {
        if (length > kMaxInlineText)
            QD_THROW(EQDInvalidParamException, kModule, kFile);
        WriteByte(body, kTokenAttributeInline);
        WriteStringRef(body, table, strings, name);
        // The count is that of the plain value; it also holds for the stored bytes because
        // inversion keeps the length.
        WriteUInt16(body, static_cast<unsigned short>(length));
        const CQDString stored = ScrambleValue(value);
        body->Write(stored.GetBuffer(), stored.GetLength());
    }
}

void CQDDefineLoader::WriteLine(IQDStream* stream, const char* text)
{
    // A null text yields just the line end.
    if (text != nullptr)
        stream->Write(text, static_cast<int>(std::strlen(text)));
    stream->Write("\r\n", 2);
}
