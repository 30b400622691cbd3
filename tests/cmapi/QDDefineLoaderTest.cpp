// cmapi tests
// QDDefineLoaderTest: the definition archive read and written, its damaged forms, and the core
// library started with the built-in packet definitions.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "QDDefineFormatException.h"
#include "QDDefineLoader.h"
#include "QDDefineSnapshot.h"
#include "QDException.h"
#include "support/DefineTestSupport.h"
#include "QDFileStream.h"
#include "QDMemoryStream.h"
#include "QDScriptCollection.h"
#include "QDScriptCompiler.h"
#include "QDStringStream.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlText.h"
#include "VLSDK/VLFunction.h"
#include "support/DefineArchiveBuilder.h"

namespace
{

// The bytes a memory stream holds.
std::string StreamBytes(CQDMemoryStream& stream)
{
    // The buffer is sized from the stream up front and then cut to the count Read returns. An
    // empty stream skips the read, so &out[0] is not used on a string with no characters.
    std::string out(static_cast<size_t>(stream.GetSize()), '\0');
    stream.Open(QD_STREAM_MODE_READ);
    const int n = out.empty() ? 0 : stream.Read(&out[0], static_cast<int>(out.size()));
    stream.Close();
    out.resize(static_cast<size_t>(n));
    return out;
}

// Saves into a memory stream and hands back the raw bytes, so tests can compare a whole archive
// with a string built by hand, header included.
std::string Saved(CQDDefineLoader& loader)
{
    CQDMemoryStream out;
    loader.SaveBinary(&out);
    return StreamBytes(out);
}

// Parses XML text into the loader's document of the root's name.
CQDXmlDocument* AddXml(CQDDefineLoader& loader, const char* name, const std::string& xml)
{
    // The document is filed under the name passed in, which need not match the root element:
    // SavedArchiveReloadsEqualFromFile stores an <Other> root under "Stored". With true the loader
    // creates the document if it is absent, and the loader keeps owning the returned pointer.
    CQDXmlDocument* document = loader.GetDocument(name, true);
    CQDStringStream text;
    text.SetString(xml.c_str());
    document->Parse(&text);
    return document;
}

// The root of the document "R" that one XML record gives (the loader holds it).
CQDXmlElement* LoadedRoot(CQDDefineLoader& loader, const std::string& payload)
{
    // The payload must have the root "R", because the lookup below is dereferenced without a null
    // check. The archive is local and gone on return, while callers go on reading the tree through
    // the loader, so the loader has to outlive the returned element.
    CDefineArchiveBuilder archive;
    archive.Record(1, payload);
    loader.LoadBinary(archive.Data(), archive.Size());
    return loader.GetDocument("R", false)->GetDocumentElement();
}

// Gives the root element only. Version and encoding do not appear in this text, so tests that care
// about them compare GetVersion and GetEncoding separately. The document must have a root.
std::string AsXml(CQDXmlDocument* document)
{
    return document->GetDocumentElement()->ToString(false).GetBuffer();
}

// Owns a file in /tmp for the length of a scope: the constructor creates and fills it, the
// destructor removes it. LoadFile takes a path, so images built in memory have to go through a
// real file to reach it.
class TempFile
{
public:
    explicit TempFile(const std::string& bytes)
    {
        // mkstemp replaces the six X characters in place, so the template has to be a writable
        // array and the path is copied only after the call.
        char path[] = "/tmp/qd_define_XXXXXX";
        const int fd = mkstemp(path);
        m_strPath = path;
        if (fd >= 0)
        {
            // A failed or short write clears the path. The test then loads "", which is refused as
            // an invalid parameter, instead of running against a truncated image by accident.
            if (!bytes.empty() && write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
                m_strPath.clear();
            close(fd);
        }
    }
    ~TempFile() { std::remove(m_strPath.c_str()); }
    const char* Path() const { return m_strPath.c_str(); }

private:
    std::string m_strPath;
};

// A builder given no records yields just the 64-byte archive header. Expected images start with
// it, and substr(64) elsewhere strips the same header off again.
const std::string kHeaderBytes = CDefineArchiveBuilder().Bytes();

// ---- writing: the exact bytes --------------------------------------------------------------------

TEST(DefineLoaderWriteTest, SmallDocumentGivesTheDocumentedBytes)
{
    // The expected image is spelled out byte by byte. After the archive header comes a 16-byte
    // record header: kind 1, the payload length as four bytes with the high byte first, then 11
    // zeros. The length 0x21 is 33, the sum of the three payload pieces: 7 bytes of string table,
    // 14 of version and encoding, 12 of element tokens.
    CQDDefineLoader loader;
    AddXml(loader, "A", "<A b=\"c\"/>");
    // Table entries are a length byte and the text, ended by a zero length: id 0 is "A", id 1 is
    // "b", id 2 is the value "c" stored inverted (0x63 becomes 0x9C). The tokens then read 0x10
    // start id 0, 0x20 attribute with name id 1 and value id 2, 0x11 end id 0, and 0 for the end.
    // Ids and inline lengths take two bytes, high byte first.
    const std::string expected = kHeaderBytes + std::string("\x01\x00\x00\x00\x21", 5) + std::string(11, '\0') +
                                 std::string("\x01\x41\x01\x62\x01\x9C\x00", 7) +
                                 std::string("\x02\x00\x03" "1.0" "\x03\x00\x05" "utf-8", 14) +
                                 std::string("\x10\x00\x00\x20\x00\x01\x00\x02\x11\x00\x00\x00", 12);
    const std::string bytes = Saved(loader);
    EXPECT_EQ(expected, bytes);

    loader.Clear();
    // A separate, empty loader reads the bytes back, so the document found below can only have
    // come from the archive.
    CQDDefineLoader reader;
    reader.LoadBinary(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    CQDXmlDocument* document = reader.GetDocument("A", false);
    ASSERT_NE(nullptr, document);
    EXPECT_EQ("<A b=\"c\"/>", AsXml(document));
}

TEST(DefineLoaderWriteTest, ValueLengthsChooseTheirTokenAndReadBack)
{
    // The rows sit on the edges of the two length fields. A table entry has one length byte, so
    // 255 is its longest value and 256 must go inline (33); an inline length has two bytes, so
    // 65535 is the longest there. An empty value gets its own code 34, since a zero length in the
    // table marks the table's end.
    struct Row
    {
        const char* name;
        int length;
        unsigned char code;
    } rows[] = {{"Empty", 0, 34}, {"TableLongest", 255, 32}, {"Inline", 256, 33}, {"InlineLongest", 65535, 33}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::string value(static_cast<size_t>(row.length), 'v');
        std::string bytes;
        {
            // The inner scope ends the writing loader before the reading one is created; only the
            // saved bytes pass from one to the other.
            CQDDefineLoader loader;
            CQDXmlDocument* document = loader.GetDocument("R", true);
            CQDXmlElement* root = document->CreateElement("R");
            document->AppendChild(root);
            root->SetAttribute("a", value.c_str());
            bytes = Saved(loader);
        }
        // The attribute token follows the root's start token (code 16, id 0).
        const size_t start = bytes.find(std::string("\x10\x00\x00", 3), kHeaderBytes.size() + 16);
        ASSERT_NE(std::string::npos, start);
        EXPECT_EQ(row.code, static_cast<unsigned char>(bytes[start + 3]));

        CQDDefineLoader reader;
        reader.LoadBinary(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
        EXPECT_EQ(value, std::string(reader.GetDocument("R", false)->GetDocumentElement()->GetAttribute("a").GetBuffer()));
    }
}

TEST(DefineLoaderWriteTest, CommentsEmptyTextsAndEmptyDeclarationsAreNotWritten)
{
    CQDDefineLoader loader;
    CQDXmlDocument* document = AddXml(loader, "R", "<R><!-- note --><c/></R>");
    // The parsed XML supplies the comment; the empty text node has to be added by hand. Clearing
    // version and encoding afterwards removes the two inline tokens that the small-document test
    // expects before the root.
    document->GetDocumentElement()->AppendChild(document->CreateTextNode(""));
    document->SetVersion("");
    document->SetEncoding("");
    const std::string bytes = Saved(loader);
    // Table "R", "c"; body: start R, start c, end c, end R, end.
    const std::string payload = std::string("\x01R\x01" "c\x00", 5) +
                                std::string("\x10\x00\x00\x10\x00\x01\x11\x00\x01\x11\x00\x00\x00", 13);
    // The length 18 is 5 table bytes plus 13 token bytes. In the table literal "c" stands in a
    // string of its own because C++ would otherwise read \x01c as one hex escape.
    EXPECT_EQ(kHeaderBytes + std::string("\x01", 1) + UInt32Bytes(18) + std::string(11, '\0') + payload, bytes);
}

TEST(DefineLoaderWriteTest, UnwritableTextsAreRefused)
{
    // Each row makes one change to <R/> that cannot be expressed in the format. Names of 256 bytes
    // overflow the table's one-byte length, and values or texts of 65536 bytes overflow the
    // two-byte inline length. Those raise an invalid parameter, while running out of table ids
    // raises an allocation error.
    struct Row
    {
        const char* name;
        std::function<void(CQDXmlDocument*, CQDXmlElement*)> damage;
        const char* raised;
    } rows[] = {
        {"ElementName256", [](CQDXmlDocument* d, CQDXmlElement* r) { r->AppendChild(d->CreateElement(std::string(256, 'e').c_str())); },
         "EQDInvalidParamException"},
        {"AttributeName256", [](CQDXmlDocument*, CQDXmlElement* r) { r->SetAttribute(std::string(256, 'a').c_str(), "1"); },
         "EQDInvalidParamException"},
        {"Value65536", [](CQDXmlDocument*, CQDXmlElement* r) { r->SetAttribute("a", std::string(65536, 'v').c_str()); },
         "EQDInvalidParamException"},
        {"Text65536", [](CQDXmlDocument* d, CQDXmlElement* r) { r->AppendChild(d->CreateTextNode(std::string(65536, 't').c_str())); },
         "EQDInvalidParamException"},
        {"TooManyTexts",
         [](CQDXmlDocument*, CQDXmlElement* r) {
             // The 65536 distinct attribute names plus "R" make 65537 table entries, one more than
             // a two-byte id can number. The values are left empty because code 34 needs no table
             // entry for them, so names alone cause the overflow.
             for (int i = 0; i < 65536; ++i)
                 r->SetAttribute(("a" + std::to_string(i)).c_str(), "");
         },
         "EQDMemoryAllocException"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        CQDDefineLoader loader;
        CQDXmlDocument* document = AddXml(loader, "R", "<R/>");
        row.damage(document, document->GetDocumentElement());
        CQDMemoryStream out;
        auto ex = Raised([&] { loader.SaveBinary(&out); });
        ASSERT_NE(nullptr, ex);
        EXPECT_EQ(row.raised, std::string(ex->GetName().GetBuffer()));
        // A refused save must not leave the caller's stream open.
        EXPECT_FALSE(out.IsOpen());
    }
}

// ---- reading: token streams ---------------------------------------------------------------------

struct ReadCase
{
    // One row is a token stream and what it must read as. When documentName is null the three
    // expectations after it are null too, and the test returns before it touches them.
    const char* name;
    std::string payload;
    const char* documentName;  // null: no document
    const char* xml;
    const char* version;
    const char* encoding;
};

class DefineLoaderReadTest : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(DefineLoaderReadTest, RecordGivesDocument)
{
    // Wraps the payload in a one-record archive and loads it. The list of names is checked before
    // the document is fetched, so a record that yields a surplus or wrongly named document fails
    // there and not on a null pointer.
    const ReadCase& row = GetParam();
    CDefineArchiveBuilder archive;
    archive.Record(1, row.payload);
    CQDDefineLoader loader;
    loader.LoadBinary(archive.Data(), archive.Size());
    std::list<CQDString> names;
    loader.GetDocumentNames(names);
    if (row.documentName == nullptr)
    {
        EXPECT_TRUE(names.empty());
        return;
    }
    ASSERT_EQ(1u, names.size());
    EXPECT_EQ(row.documentName, std::string(names.front().GetBuffer()));
    CQDXmlDocument* document = loader.GetDocument(row.documentName, false);
    EXPECT_EQ(row.xml, AsXml(document));
    EXPECT_EQ(row.version, std::string(document->GetVersion().GetBuffer()));
    EXPECT_EQ(row.encoding, std::string(document->GetEncoding().GetBuffer()));
}

// Rows without version or encoding tokens expect "1.0" and "utf-8". The repeated-attribute row
// sets a to "v", adds b, sets a to empty, then a to "w": a ends as "w" and stays ahead of b. In
// the OneEntry rows one table entry serves both as name and as value: the stored byte 0x9E is used
// as it is for a name and inverted to "a" for a value, so decoding a value must not alter what
// later names see.
INSTANTIATE_TEST_SUITE_P(
    Tokens, DefineLoaderReadTest,
    ::testing::Values(
        ReadCase{"VersionEncodingThenRoot",
                 CXmlRecordBuilder({"Root"}).Inline(2, "1.1").Inline(3, "shift_jis").Start(0).End(0).Code(0).Payload(),
                 "Root", "<Root/>", "1.1", "shift_jis"},
        ReadCase{"DocumentNameToken", CXmlRecordBuilder({"Root"}).Inline(1, "Stored").Start(0).End(0).Code(0).Payload(), "Stored",
                 "<Root/>", "1.0", "utf-8"},
        ReadCase{"EndNameIgnoresCase", CXmlRecordBuilder({"Root", "ROOT"}).Start(0).End(1).Code(0).Payload(), "Root",
                 "<Root/>", "1.0", "utf-8"},
        ReadCase{"UnknownCodesInsideArePassedOver",
                 CXmlRecordBuilder({"R"}).Start(0).Code(4).Code(15).Code(18).Code(31).Code(35).Code(47).Code(49).Code(255)
                     .End(0).Code(0).Payload(),
                 "R", "<R/>", "1.0", "utf-8"},
        ReadCase{"InlineTextIsExactlyItsLength", CXmlRecordBuilder({"R"}).Start(0).Inline(48, "ab").End(0).Code(0).Payload(),
                 "R", "<R>ab</R>", "1.0", "utf-8"},
        ReadCase{"DateLikeValueRoundTrips",
                 CXmlRecordBuilder({"R", "t", Inverted("2009/05/07 09:05:00")}).Start(0).Attr(1, 2).End(0).Code(0).Payload(),
                 "R", "<R t=\"2009/05/07 09:05:00\"/>", "1.0", "utf-8"},
        ReadCase{"AttributeAfterAChildGoesToItsElement",
                 CXmlRecordBuilder({"R", "c", "a", Inverted("v")}).Start(0).Start(1).End(1).Attr(2, 3).End(0).Code(0).Payload(),
                 "R", "<R a=\"v\"><c/></R>", "1.0", "utf-8"},
        ReadCase{"RepeatedAttributeTakesTheLastValueInPlace",
                 CXmlRecordBuilder({"R", "a", Inverted("v"), Inverted("w"), "b"})
                     .Start(0).Attr(1, 2).Code(34).Id(4).Code(34).Id(1).Attr(1, 3).End(0).Code(0).Payload(),
                 "R", "<R a=\"w\" b=\"\"/>", "1.0", "utf-8"},
        ReadCase{"OneEntryAsNameAndAsValue", CXmlRecordBuilder({"R", Inverted("a")}).Start(0).Attr(1, 1).End(0).Code(0).Payload(),
                 "R", "<R \x9E=\"a\"/>", "1.0", "utf-8"},
        ReadCase{"OneEntryAsValueThenAsNamesAndValueAgain",
                 CXmlRecordBuilder({"R", "n", Inverted("a")}).Start(0).Attr(1, 2).Start(2).Attr(2, 2).End(2).Start(2).End(2)
                     .End(0).Code(0).Payload(),
                 "R", "<R n=\"a\"><\x9E \x9E=\"a\"/><\x9E/></R>", "1.0", "utf-8"},
        ReadCase{"NoElementNoDocument", CXmlRecordBuilder({"R"}).Inline(2, "1.0").Code(0).Payload(), nullptr, nullptr,
                 nullptr, nullptr},
        ReadCase{"StreamMayEndWithoutEndCode", CXmlRecordBuilder({"R"}).Start(0).Code(5).Payload(), "R", "<R/>", "1.0",
                 "utf-8"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// A stored value ends at its first stored 0xFF (a zero byte) or zero byte, wherever it stands in the
// value and whatever the value's length: one element per case, the value inline ("i") and from the
// table ("t").
TEST(DefineLoaderReadSuite, StoredValueEndsAtItsFirstStopByte)
{
    // For each length from 1 to 24 there is one undamaged value plus two per position, one for
    // each stop byte, 624 cases in all. Covering every position at each length catches a scan that
    // handles several bytes at a time and goes wrong at a block edge or in the tail.
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    struct SCase
    {
        std::string stored;
        std::string plain;
    };
    std::vector<SCase> cases;
    for (size_t length = 1; length <= 24; ++length)
    {
        const std::string plain = letters.substr(0, length);
        cases.push_back({Inverted(plain), plain});
        for (size_t stop = 0; stop < length; ++stop)
        {
            for (const char stopByte : {'\xFF', '\0'})
            {
                // With length 3 and stop 1, the stored bytes are inverted "a", the stop byte,
                // inverted "c", and the value must read as "a". A stored 0xFF inverts to zero; a
                // stored zero counts as an end without being inverted.
                std::string stored = Inverted(plain);
                stored[stop] = stopByte;
                cases.push_back({stored, plain.substr(0, stop)});
            }
        }
    }
    // The first four ids are fixed: 0 is the root, 1 the element, 2 and 3 the attribute names.
    // Case k therefore has table id 4 + k, which the loop below relies on.
    std::vector<std::string> table = {"R", "E", "i", "t"};
    for (const SCase& c : cases)
        table.push_back(c.stored);
    CXmlRecordBuilder record(table);
    record.Start(0);
    for (size_t k = 0; k < cases.size(); ++k)
    {
        // Code 33 is followed by the name id, a two-byte length and the raw bytes. Id() also
        // writes the length, as both fields have the same form. The length covers the full stored
        // value, stop byte included, so the reader must still skip the bytes after the stop to
        // find the next token.
        record.Start(1).Code(33).Id(2).Id(static_cast<unsigned short>(cases[k].stored.size())).Raw(cases[k].stored);
        record.Attr(3, static_cast<unsigned short>(4 + k)).End(1);
    }
    CQDDefineLoader loader;
    CQDXmlElement* root = LoadedRoot(loader, record.End(0).Code(0).Payload());
    // Checking the count first keeps the indexed access below in range, and shows that no stop
    // byte threw the token stream out of step.
    ASSERT_EQ(static_cast<int>(cases.size()), root->GetChildNodes()->GetLength());
    for (size_t k = 0; k < cases.size(); ++k)
    {
        auto* element = static_cast<CQDXmlElement*>(root->GetChildNodes()->Item(static_cast<int>(k)));
        EXPECT_EQ(cases[k].plain, std::string(element->GetAttribute("i").GetBuffer())) << "case " << k;
        EXPECT_EQ(cases[k].plain, std::string(element->GetAttribute("t").GetBuffer())) << "case " << k;
    }
}

// A text ends at its first zero byte wherever it stands and whatever the text's length; a 0xFF byte
// is kept. One element per case, holding the text.
TEST(DefineLoaderReadSuite, TextEndsAtItsFirstZeroByte)
{
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    std::vector<std::pair<std::string, std::string>> cases;  // written, read
    for (size_t length = 1; length <= 24; ++length)
    {
        const std::string text = letters.substr(0, length);
        cases.emplace_back(text, text);
        for (size_t stop = 0; stop < length; ++stop)
        {
            // Texts are stored without inversion, so 0xFF is an ordinary byte here and only zero
            // ends the text. The same buffer is used for both: the zero is overwritten by 0xFF at
            // the same position before the second case is added.
            std::string written = text;
            written[stop] = '\0';
            cases.emplace_back(written, text.substr(0, stop));
            written[stop] = '\xFF';
            cases.emplace_back(written, written);
        }
    }
    CXmlRecordBuilder record({"R", "E"});
    record.Start(0);
    for (const auto& c : cases)
        record.Start(1).Inline(48, c.first).End(1);
    CQDDefineLoader loader;
    CQDXmlElement* root = LoadedRoot(loader, record.End(0).Code(0).Payload());
    ASSERT_EQ(static_cast<int>(cases.size()), root->GetChildNodes()->GetLength());
    for (size_t k = 0; k < cases.size(); ++k)
    {
        IQDXmlNode* element = root->GetChildNodes()->Item(static_cast<int>(k));
        // A zero byte at position 0 leaves an empty text. An element without any child counts as
        // an empty text here, so Item(0) is not asked for when there is none.
        const std::string read = element->GetChildNodes()->GetLength() == 0
                                     ? std::string()
                                     : std::string(element->GetChildNodes()->Item(0)->GetNodeValue().GetBuffer());
        EXPECT_EQ(cases[k].second, read) << "case " << k;
    }
}

// Far more attributes in one start tag than an element usually has (looked up by an index once there
// are many): they keep their order, and a repeated name takes its new value in place.
TEST(DefineLoaderReadSuite, ManyAttributesOfOneStartTag)
{
    const int count = 40;
    // Id 0 is the root and id 1 the replacement value "w". Attribute i then has its name at id 2 +
    // 2i and its value at 3 + 2i, so a5 is id 12 and its value id 13.
    std::vector<std::string> table = {"R", Inverted("w")};
    for (int i = 0; i < count; ++i)
    {
        table.push_back("a" + std::to_string(i));
        table.push_back(Inverted("v" + std::to_string(i)));
    }
    CXmlRecordBuilder record(table);
    record.Start(0);
    for (int i = 0; i < count; ++i)
        record.Attr(static_cast<unsigned short>(2 + 2 * i), static_cast<unsigned short>(3 + 2 * i));
    // The repeats come after all 40 attributes and hit an early, a middle and a late one. Each
    // must find the existing attribute instead of adding one, which is why the length checked
    // below is still 40.
    for (const int repeated : {5, 20, 38})
        record.Attr(static_cast<unsigned short>(2 + 2 * repeated), 1);
    CQDDefineLoader loader;
    CQDXmlElement* root = LoadedRoot(loader, record.End(0).Code(0).Payload());
    ASSERT_EQ(count, root->GetAttributes()->GetLength());
    for (int i = 0; i < count; ++i)
    {
        const std::string name = "a" + std::to_string(i);
        const std::string value = i == 5 || i == 20 || i == 38 ? "w" : "v" + std::to_string(i);
        EXPECT_EQ(name, std::string(root->GetAttributes()->Item(i)->GetNodeName().GetBuffer()));
        EXPECT_EQ(value, std::string(root->GetAttribute(name.c_str()).GetBuffer())) << name;
    }
}

TEST(DefineLoaderReadSuite, LaterRecordOfTheSameRootReplacesTheDocument)
{
    // Both records have the root "R". The first gives a an empty value, the second an inline one
    // of three bytes, x"y, so the value read shows which record won. The quote is plain data in
    // this format and needs no escaping.
    const std::string first = CXmlRecordBuilder({"R", "a"}).Start(0).Code(34).Id(1).End(0).Code(0).Payload();
    const std::string second = CXmlRecordBuilder({"R", "a"})
                                   .Start(0).Code(33).Id(1).Id(3).Raw(Inverted("x\"y")).End(0).Code(0).Payload();
    CDefineArchiveBuilder archive;
    archive.Record(1, first).Record(1, second);
    CQDDefineLoader loader;
    loader.LoadBinary(archive.Data(), archive.Size());
    EXPECT_EQ("x\"y", std::string(loader.GetDocument("R", false)->GetDocumentElement()->GetAttribute("a").GetBuffer()));
}

// ---- reading: damaged images -------------------------------------------------------------------

struct DamageCase
{
    // One row is a complete archive image, the name of the exception it must raise, and whether
    // the intact record in front of the damage has to survive.
    const char* name;
    std::string image;
    const char* raised;
    bool keepsFirst;  // the well-formed record before the damage stays loaded
};

// A complete record with the root "Good", cut free of its archive header so that it can be placed
// between the header and a damaged tail.
const std::string kGoodRecord = [] {
    CDefineArchiveBuilder record;
    record.Record(1, CXmlRecordBuilder({"Good"}).Start(0).End(0).Code(0).Payload());
    return record.Bytes().substr(64);
}();

// Puts the damage behind a valid header and a valid record. The reader must then have accepted one
// record before it fails, which is what keepsFirst checks.
std::string Damaged(const std::string& tail) { return kHeaderBytes + kGoodRecord + tail; }

// One XML record without the archive header, its length field matching the payload. Damage in the
// payload is thus met by the token reader and not by the check of the record's length.
std::string XmlRecord(const std::string& payload)
{
    CDefineArchiveBuilder record;
    record.Record(1, payload);
    return record.Bytes().substr(64);
}

class DefineLoaderDamageTest : public ::testing::TestWithParam<DamageCase>
{
};

TEST_P(DefineLoaderDamageTest, RefusedWithFormatError)
{
    const DamageCase& row = GetParam();
    // The image is loaded from a file and not from memory because the path reported by the
    // exception is checked as well.
    TempFile file(row.image);
    CQDDefineLoader loader;
    auto ex = Raised([&] { loader.LoadFile(file.Path()); });
    ASSERT_NE(nullptr, ex);
    EXPECT_EQ(row.raised, std::string(ex->GetName().GetBuffer()));
    // The extra fields exist only on certain exception types, so each block runs only if the cast
    // succeeds. An I/O exception for bad data carries the system error 0, since no system call
    // failed.
    if (auto* io = dynamic_cast<EQDIOException*>(ex.get()))
    {
        EXPECT_EQ(file.Path(), std::string(io->GetFilePath().GetBuffer()));
        EXPECT_EQ(0, io->GetSystemErrorCode());
    }
    if (auto* unsupported = dynamic_cast<EQDUnsupportedException*>(ex.get()))
    {
        EXPECT_EQ("analyzesHeader", std::string(unsupported->GetMethodName().GetBuffer()));
    }
    // Loading is not undone on failure: documents of records read before the damage stay in the
    // loader. The core library, however, must not have been started.
    EXPECT_EQ(row.keepsFirst, loader.GetDocument("Good", false) != nullptr);
    EXPECT_FALSE(loader.IsCoreStarted());
}

// Bad headers are reported as unsupported, broken records as I/O errors, and a bad script as a
// script error. LengthPastTheEnd claims 100 bytes and has two; TableEntryCut claims five and has
// two; BadId uses id 1 in a table of one entry. EmptyElementName has a one-byte entry holding a
// zero, so the name ends before its first character.
INSTANTIATE_TEST_SUITE_P(
    Images, DefineLoaderDamageTest,
    ::testing::Values(
        DamageCase{"Short", kHeaderBytes.substr(0, 63), "EQDUnsupportedException", false},
        DamageCase{"WrongTag", "QDCN" + kHeaderBytes.substr(4), "EQDUnsupportedException", false},
        DamageCase{"Version2", CDefineArchiveBuilder(2).Bytes(), "EQDUnsupportedException", false},
        DamageCase{"Byte5Set", CDefineArchiveBuilder(1, 1).Bytes(), "EQDUnsupportedException", false},
        DamageCase{"Kind3", Damaged(XmlRecord("\x00\x00").replace(0, 1, "\x03")), "EQDIOException", true},
        DamageCase{"RecordHeaderCut", Damaged(std::string("\x01\x00\x00", 3)), "EQDIOException", true},
        DamageCase{"LengthPastTheEnd", Damaged(std::string("\x01", 1) + UInt32Bytes(100) + std::string(11, '\0') + "ab"),
                   "EQDIOException", true},
        DamageCase{"TableEntryCut", Damaged(XmlRecord(std::string("\x05" "ab", 3))), "EQDIOException", true},
        DamageCase{"BadId", Damaged(XmlRecord(CXmlRecordBuilder({"R"}).Start(1).End(1).Code(0).Payload())), "EQDIOException",
                   true},
        DamageCase{"InlineTextCut", Damaged(XmlRecord(CXmlRecordBuilder({"R"}).Start(0).Payload() + std::string("\x30\x00\x09" "ab", 5))),
                   "EQDIOException", true},
        DamageCase{"TextBeforeRoot", Damaged(XmlRecord(CXmlRecordBuilder({"R"}).Inline(48, "t").Start(0).End(0).Payload())),
                   "EQDIOException", true},
        DamageCase{"UnknownCodeBeforeRoot", Damaged(XmlRecord(CXmlRecordBuilder({"R"}).Code(4).Start(0).End(0).Payload())),
                   "EQDIOException", true},
        DamageCase{"AttributeAfterRoot",
                   Damaged(XmlRecord(CXmlRecordBuilder({"R", "a"}).Start(0).End(0).Code(34).Id(1).Code(0).Payload())),
                   "EQDIOException", true},
        DamageCase{"EndAfterRoot", Damaged(XmlRecord(CXmlRecordBuilder({"R"}).Start(0).End(0).End(0).Code(0).Payload())),
                   "EQDIOException", true},
        DamageCase{"SecondRoot", Damaged(XmlRecord(CXmlRecordBuilder({"R"}).Start(0).End(0).Start(0).End(0).Code(0).Payload())),
                   "EQDIOException", true},
        DamageCase{"EndTagMismatch", Damaged(XmlRecord(CXmlRecordBuilder({"R", "S"}).Start(0).End(1).Code(0).Payload())),
                   "EQDIOException", true},
        DamageCase{"EmptyElementName", Damaged(XmlRecord(std::string("\x01\x00\x00\x10\x00\x00\x00", 7))), "EQDIOException",
                   true},
        DamageCase{"TooDeep",
                   Damaged(XmlRecord([] {
                       // The 101 elements are never closed, but StreamMayEndWithoutEndCode shows
                       // that an open element alone is accepted. The nesting depth is therefore
                       // what gets refused.
                       CXmlRecordBuilder deep({"d"});
                       for (int i = 0; i < 101; ++i)
                           deep.Start(0);
                       return deep.Code(0).Payload();
                   }())),
                   "EQDIOException", true},
        DamageCase{"TooManyTableEntries",
                   Damaged(XmlRecord([] {
                       // Each entry is a length byte of 1 and an "x". Two-byte ids number 65536
                       // entries, so 65537 is the first count that does not fit. The zeros after
                       // them end the table and the stream, and a record without an element is
                       // otherwise legal.
                       std::string table;
                       for (int i = 0; i < 65537; ++i)
                           table += std::string("\x01x", 2);
                       return table + std::string(3, '\0');
                   }())),
                   "EQDIOException", true},
        DamageCase{"BadScript", Damaged(std::string("\x02", 1) + UInt32Bytes(8) + std::string(11, '\0') + "QDSCRIPT"),
                   "EQDScriptException", true}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST(DefineLoaderErrorTest, FormatErrorOfMemoryImageNamesTheLastFilePath)
{
    // The tail is a single byte, so the record header is cut short and any load of this image
    // fails. The same image is loaded from memory, from a file and from memory again, to show
    // where the reported path comes from.
    const std::string image = Damaged(std::string("\x07", 1));
    CQDDefineLoader loader;
    auto before = Raised([&] { loader.LoadBinary(reinterpret_cast<const unsigned char*>(image.data()), static_cast<int>(image.size())); });
    ASSERT_NE(nullptr, before);
    EXPECT_EQ("", std::string(static_cast<EQDIOException*>(before.get())->GetFilePath().GetBuffer()));

    TempFile file(image);
    auto fromFile = Raised([&] { loader.LoadFile(file.Path()); });
    ASSERT_NE(nullptr, fromFile);
    // The loader keeps the path of the last LoadFile, even of one that failed, and a later failure
    // of a memory image reports it. A path in such an exception therefore does not prove that the
    // bytes came from that file.
    auto again = Raised([&] { loader.LoadBinary(reinterpret_cast<const unsigned char*>(image.data()), static_cast<int>(image.size())); });
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(file.Path(), std::string(static_cast<EQDIOException*>(again.get())->GetFilePath().GetBuffer()));
}

TEST(DefineLoaderErrorTest, PathAndScriptRefusals)
{
    // One loader goes through all the refusals in turn, so it also has to remain usable after each
    // of them.
    CQDDefineLoader loader;
    auto empty = Raised([&] { loader.LoadFile(""); });
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ("EQDInvalidParamException", std::string(empty->GetName().GetBuffer()));
    auto missing = Raised([&] { loader.LoadFile("/nonexistent/qdres200.dat"); });
    ASSERT_NE(nullptr, missing);
    EXPECT_EQ("EQDOpenException", std::string(missing->GetName().GetBuffer()));

    // The same script name twice.
    std::string image;
    {
        // Compiling "f.scr" gives a script found under "f". Its compiled bytes are copied into
        // image because the collection that owns them ends with this block.
        CQDScriptCollection scripts;
        CQDStringStream source;
        source.SetString("int f() { return 1; }");
        CQDScriptCompiler().Compile("f.scr", &source, &scripts);
        image.assign(reinterpret_cast<const char*>(scripts.Find("f")->GetData()), scripts.Find("f")->GetSize());
    }
    CDefineArchiveBuilder archive;
    // Kind 2 marks a script record. The first copy is added and the second is refused because its
    // name is taken; the first stays in the collection.
    archive.Record(2, image).Record(2, image);
    auto twice = Raised([&] { loader.LoadBinary(archive.Data(), archive.Size()); });
    ASSERT_NE(nullptr, twice);
    EXPECT_EQ("EQDInvalidParamException", std::string(twice->GetName().GetBuffer()));
    EXPECT_NE(nullptr, loader.GetScriptCollection()->Find("f"));
}

// ---- lifecycle and the core library -------------------------------------------------------------

TEST(DefineLoaderCoreTest, HeaderOnlyArchiveStartsTheCoreWithTheBuiltInCommands)
{
    {
        // The block sets the lifetime of the first loader, which holds the core library until the
        // closing brace. The code after the block depends on that release.
        CQDDefineLoader loader;
        // Version 0 is accepted as well as version 1, which the damage cases contrast with version
        // 2. A header with no records is enough to start the core.
        const std::string version0 = CDefineArchiveBuilder(0).Bytes();
        loader.LoadBinary(reinterpret_cast<const unsigned char*>(version0.data()), static_cast<int>(version0.size()));
        std::list<CQDString> names;
        loader.GetDocumentNames(names);
        EXPECT_TRUE(names.empty());
        EXPECT_EQ(0, loader.GetScriptCollection()->GetCount());
        ASSERT_TRUE(loader.IsCoreStarted());
        // CreatePacket returns 0 on success and the caller owns the packet, hence the delete in
        // each round. With no documents or scripts loaded, these commands must come from the
        // built-in definitions.
        for (const char* command : {"QDPC.00-0000P", "QDPC.00-0100I", "SNMPv1.Login", "KSNMPv1s.Login", "KavroSLP.Probe"})
        {
            vlq::IVLPacket* packet = nullptr;
            EXPECT_EQ(0u, vlq::CreatePacket(command, packet)) << command;
            delete packet;
        }

        // A second loader cannot start the library while this one holds it.
        CQDDefineLoader second;
        auto ex = Raised([&] { second.LoadBinary(reinterpret_cast<const unsigned char*>(version0.data()), 64); });
        ASSERT_NE(nullptr, ex);
        EXPECT_EQ("EQDUnexpectedException", std::string(ex->GetName().GetBuffer()));
        EXPECT_FALSE(second.IsCoreStarted());
    }
    // The first loader's end terminated the library: it starts again.
    CQDDefineLoader again;
    again.LoadBinary(reinterpret_cast<const unsigned char*>(kHeaderBytes.data()), 64);
    EXPECT_TRUE(again.IsCoreStarted());
    // Clear also stops the core, and the same loader can start it again with another load.
    // Releasing the library therefore does not require destroying the loader.
    again.Clear();
    EXPECT_FALSE(again.IsCoreStarted());
    again.LoadBinary(reinterpret_cast<const unsigned char*>(kHeaderBytes.data()), 64);
    EXPECT_TRUE(again.IsCoreStarted());
}

TEST(DefineLoaderCoreTest, SavedArchiveReloadsEqualFromFile)
{
    CQDDefineLoader first;
    // One Module sits inside a Group and another has an empty name. GetModuleNames below must find
    // the nested one, skip the empty one and keep document order, which leaves two names.
    AddXml(first, "ModuleMapping",
           "<ModuleMapping><Module name=\"QDMDSNMP\"><Instance name=\"a\" start=\"07:30\">text &amp; more</Instance>"
           "</Module><Group><Module name=\"\"/><Module name=\"QDMDSLP\"/></Group></ModuleMapping>");
    // The 300-byte value is too long for a table entry and is written inline, while the date value
    // is short enough for the table, so the reload covers both forms.
    AddXml(first, "SNMP", "<SNMP version=\"1\"><Value long=\"" + std::string(300, 'L') + "\" when=\"2009/05/07 09:05:00\"/></SNMP>");
    // The document's name differs from its root and its version and encoding are not the defaults,
    // so the archive has to carry all three explicitly for the reload to match.
    CQDXmlDocument* odd = AddXml(first, "Stored", "<Other x=\"\"/>");
    odd->SetVersion("1.1");
    odd->SetEncoding("euc-jp");
    CQDStringStream source;
    source.SetString("int f(int a) { return a + 1; }\nstring g() { return \"t\"; }");
    CQDScriptCompiler().Compile("Engine.scr", &source, first.GetScriptCollection());

    std::list<CQDString> modules;
    first.GetModuleNames(modules);
    ASSERT_EQ(2u, modules.size());
    EXPECT_EQ("QDMDSNMP", std::string(modules.front().GetBuffer()));
    EXPECT_EQ("QDMDSLP", std::string(modules.back().GetBuffer()));

    TempFile file("");
    CQDFileStream out;
    out.SetPath(file.Path());
    first.SaveBinary(&out);
    // The snapshot is taken while the first loader still holds its content, as Clear follows.
    // Compare gives an empty string when the two agree, so a failure prints the difference itself.
    CQDDefineSnapshot expected;
    expected.Take(first);
    first.Clear();

    CQDDefineLoader second;
    second.LoadFile(file.Path());
    CQDDefineSnapshot actual;
    actual.Take(second);
    EXPECT_EQ("", expected.Compare(actual));
    EXPECT_NE(nullptr, second.GetDocument("Stored", false));
    // The source defines two functions, f and g, and each becomes a script of its own.
    EXPECT_EQ(2, second.GetScriptCollection()->GetCount());
}

TEST(DefineLoaderAccessTest, GetDocumentCreatesOnlyWhenAsked)
{
    CQDDefineLoader loader;
    EXPECT_EQ(nullptr, loader.GetDocument("X", false));
    CQDXmlDocument* created = loader.GetDocument("X", true);
    ASSERT_NE(nullptr, created);
    // Creating gives a document with no root element, so callers must parse or append one before
    // they use GetDocumentElement. Later calls return the same pointer whatever the flag says.
    EXPECT_EQ(nullptr, created->GetDocumentElement());
    EXPECT_EQ(created, loader.GetDocument("X", true));
    EXPECT_EQ(created, loader.GetDocument("X", false));
    // The list starts with a leftover entry to show that GetModuleNames replaces the content and
    // does not append. With no module mapping loaded the result is empty, not an error.
    std::list<CQDString> modules{CQDString("stale")};
    loader.GetModuleNames(modules);
    EXPECT_TRUE(modules.empty());
}

TEST(DefineFormatExceptionTest, MessageNamesTagAndAttribute)
{
    // Five values go in, but the message shows only the tag and the attribute after the
    // exception's name. The first two strings and the number do not appear in it.
    EQDDefineFormatException ex("QDMDSNMP", "QDSNMPPDU", 10, "<PDU name=\"x\"/>", "community");
    EXPECT_EQ("EQDDefineFormatException", std::string(ex.GetName().GetBuffer()));
    EXPECT_EQ("EQDDefineFormatException: Tag name=<PDU name=\"x\"/>: Attribute name=community",
              std::string(ex.GetMessage().GetBuffer()));
}

} // namespace
