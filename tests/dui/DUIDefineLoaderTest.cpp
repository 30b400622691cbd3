// QDDUI tests
// DUIDefineLoaderTest: the container reader and writer, file lists, the writer's selections and
// the life of loaded scripts.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "DUIDefineLoader.h"
#include "support/DUITestSupport.h"
#include "QDFileStream.h"
#include "QDLocalizeUtility.h"
#include "QDMemoryStream.h"
#include "QDScriptCollection.h"
#include "QDXmlAttribute.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlText.h"

namespace
{
// Expected Describe() texts. In the rows below the first stands for damaged record data, the
// second for a header that is not accepted, and the third for arguments or content that can't be
// used, such as no data or an oversized text.
const std::string kIO = "EQDIOException QDDUIFW DUIDefineLoader";
const std::string kUnsupported = "EQDUnsupportedException QDDUIFW DUIDefineLoader";
const std::string kInvalid = "EQDInvalidParamException QDDUIFW DUIDefineLoader";

// Ids and lengths in the tokens are 16 bits, high byte first: W(1200) gives 04 B0.
TBytes W(uint16_t v) { return TBytes{static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)}; }
TBytes B(std::initializer_list<unsigned char> bytes) { return TBytes(bytes); }

// The bytes a stream got.
TBytes StreamBytes(CQDMemoryStream& stream)
{
    // The stream arrives closed, because SaveBinary closes a stream that it opened itself. It is
    // therefore opened again here for reading.
    TBytes bytes(static_cast<size_t>(stream.GetSize()));
    stream.Open(QD_STREAM_MODE_READ);
    if (!bytes.empty())
        stream.Read(bytes.data(), static_cast<int>(bytes.size()));
    stream.Close();
    return bytes;
}

// The name chooses what is written: the key of a document or script collection, or an empty text
// for the default selection.
TBytes Save(CDUIDefineLoader& loader, const char* name)
{
    CQDMemoryStream out;
    loader.SaveBinary(&out, name);
    return StreamBytes(out);
}

// The record kinds of a container, in order.
std::vector<int> RecordKinds(const TBytes& container)
{
    std::vector<int> kinds;
    // Records start after the 64 byte header of version 1. Each has a 16 byte header, with the
    // kind in byte 0 and the body length in bytes 1 to 4, high byte first, followed by the body.
    size_t at = 64;
    while (at + 16 <= container.size())
    {
        kinds.push_back(container[at]);
        const uint32_t n = (uint32_t(container[at + 1]) << 24) | (uint32_t(container[at + 2]) << 16) |
                           (uint32_t(container[at + 3]) << 8) | container[at + 4];
        at += 16 + n;
    }
    return kinds;
}

std::string RootText(CQDXmlDocument* document)
{
    // A missing document and a document without a root give the same text, so a row can't tell the
    // two apart.
    if (document == nullptr || document->GetDocumentElement() == nullptr)
        return "no document";
    return document->GetDocumentElement()->ToString(false).GetBuffer();
}

// The image of a compiled function.
TBytes ScriptImage(const std::string& source, const char* name)
{
    CQDScriptCollection scripts;
    CompileInto(source, scripts);
    const CQDScript* script = scripts.Find(name);
    // Copied while the local collection still exists; the returned image doesn't depend on it.
    return TBytes(script->GetData(), script->GetData() + script->GetSize());
}

// The worked example: <Items id="abc">x</Items>, version 1.0, encoding utf-8.
TBytes ItemsRecordBody()
{
    // First the string table: a length byte before each entry and a zero length at the end, which
    // gives "Items" id 0, "id" id 1 and the value id 2. The value is stored with all bits flipped,
    // so 'a' (61) is 9E. Then the tokens: 2 version and 3 encoding, each with a 16 bit length; 10
    // start tag with a name id; 20 attribute with name and value ids; 30 text with a length; 11
    // end tag; 0 end of the body.
    return Join({B({5}), Text("Items"), B({2}), Text("id"), B({3, 0x9e, 0x9d, 0x9c, 0}), B({2, 0, 3}), Text("1.0"),
                 B({3, 0, 5}), Text("utf-8"), B({0x10, 0, 0, 0x20, 0, 1, 0, 2, 0x30, 0, 1}), Text("x"),
                 B({0x11, 0, 0, 0})});
}

TEST(DUIDefineLoaderTest, WorkedExampleIsWrittenByteForByte)
{
    CDUIDefineLoader loader;
    // With true the loader creates the document under this key and files it, so that Save finds it
    // by the same name. Version and encoding are not set here; the expected bytes show the
    // defaults 1.0 and utf-8.
    CQDXmlDocument* document = loader.GetDocument("items", true);
    CQDXmlElement* root = document->CreateElement("Items");
    document->AppendChild(root);
    root->SetAttribute("id", "abc");
    root->AppendChild(document->CreateTextNode("x"));

    const TBytes expected = CContainerBytes().Record(1, ItemsRecordBody()).Bytes();
    const TBytes written = Save(loader, "items");
    // 64 bytes of header, 16 of record header and 44 of body.
    ASSERT_EQ(124u, written.size());
    EXPECT_EQ(expected, written);
}

// One row per container: the exception Load raises and the document filed under the path.
struct LoadRow
{
    const char* name;
    TBytes bytes;
    // Expected Describe() text, "none" where Load succeeds.
    std::string error;
    // Expected root as text. "nested" is a marker for trees too deep to spell out; for it the test
    // only asks that a document exists.
    std::string document;
    // Number of scripts in the current collection after Load, including those of records before a
    // failing one.
    int scripts;
};

TEST(DUIDefineLoaderTest, ReadingFailuresAndEdgeCases)
{
    const TBytes one = B({0x10, 0, 0});   // start of the element named by id 0
    const TBytes close0 = B({0x11, 0, 0});
    const TBytes image = ScriptImage("int One() { return 1; }", "One");
    const TBytes items = ItemsRecordBody();
    const TBytes header = CContainerBytes().Bytes();
    // nest100 has 100 start tags, their 100 end tags and the closing zero. nest101 has 101 start
    // tags and no end tags, as reading must stop at the 101st start.
    TBytes nest100;
    TBytes nest101;
    for (int i = 0; i < 101; ++i)
    {
        if (i < 100)
            nest100 = Join({nest100, one});
        nest101 = Join({nest101, one});
    }
    for (int i = 0; i < 100; ++i)
        nest100 = Join({nest100, close0});
    nest100.push_back(0);
    nest101.push_back(0);
    // A table of many short entries in a short record: the last ones name the root and its
    // attribute ("k" = "a", scrambled).
    std::vector<std::string> manyEntries(1200, "x");
    // These three get the ids 1200, 1201 and 1202, which the tokens below use. Were the table read
    // short, the ids would not be found and the row would fail.
    manyEntries.insert(manyEntries.end(), {"r", "k", "\x9e"});
    const TBytes manyTokens = Join({B({0x10}), W(1200), B({0x20}), W(1201), W(1202), B({0x11}), W(1200), B({0})});
    TBytes manyCut = XmlBody(manyEntries, {});
    // Without tokens the body ends with the last entry and the zero that closes the table.
    // Dropping two bytes leaves the length byte of that entry with no byte behind it.
    manyCut.resize(manyCut.size() - 2);
    // A document is filed once the start tag of its root has been read. A failure before that
    // leaves "no document"; a later one leaves the tree built so far, as "<a/>" after a wrong end
    // tag. Data of 63 bytes is refused for version 0 as well as version 1, although the first
    // record of version 0 begins at 63.
    const std::vector<LoadRow> rows = {
        {"worked example", CContainerBytes().Record(1, items).Bytes(), "none", "<Items id=\"abc\">x</Items>", 0},
        {"no data", TBytes(), kInvalid, "no document", 0},
        {"63 bytes of version 1", TBytes(header.begin(), header.end() - 1),
         kUnsupported, "no document", 0},
        {"version 0 header alone (63 bytes)", CContainerBytes(0).Bytes(), kUnsupported, "no document", 0},
        {"magic not QDDU", Join({Text("QDDV"), TBytes(header.begin() + 4, header.end())}),
         kUnsupported, "no document", 0},
        {"version 2", CContainerBytes(2).Bytes(), kUnsupported, "no document", 0},
        {"version 1 with a flag", CContainerBytes(1, 1).Bytes(), kUnsupported, "no document", 0},
        {"version 0 first record at 63", CContainerBytes(0).Record(1, items).Bytes(), "none",
         "<Items id=\"abc\">x</Items>", 0},
        {"header alone", CContainerBytes().Bytes(), "none", "no document", 0},
        {"record kind 3", CContainerBytes().Record(3, B({0})).Bytes(), kIO, "no document", 0},
        {"record header past the data", CContainerBytes().Raw(B({1, 0, 0, 0, 1, 0})).Bytes(), kIO, "no document", 0},
        {"body past the data", CContainerBytes().Raw(B({1, 0, 0, 0, 9})).Raw(TBytes(11, 0)).Raw(B({0, 0})).Bytes(), kIO,
         "no document", 0},
        {"document stays filed after a later failure", CContainerBytes().Record(1, items).Record(7, B({0})).Bytes(), kIO,
         "<Items id=\"abc\">x</Items>", 0},
        {"string id not in the table", CContainerBytes().Record(1, XmlBody({"a"}, Join({B({0x10}), W(1), B({0})}))).Bytes(),
         kIO, "no document", 0},
        {"text before the root", CContainerBytes().Record(1, XmlBody({"a"}, B({0x30, 0, 1, 'x', 0}))).Bytes(), kIO,
         "no document", 0},
        {"attribute before the root", CContainerBytes().Record(1, XmlBody({"a"}, B({0x22, 0, 0, 0}))).Bytes(), kIO,
         "no document", 0},
        {"end tag before the root", CContainerBytes().Record(1, XmlBody({"a"}, B({0x11, 0, 0, 0}))).Bytes(), kIO,
         "no document", 0},
        {"unknown code before the root", CContainerBytes().Record(1, XmlBody({"a"}, B({0x55, 0}))).Bytes(), kIO,
         "no document", 0},
        {"unknown code inside an element is one byte",
         CContainerBytes().Record(1, XmlBody({"a"}, Join({one, B({0x55, 0x56}), close0, B({0})}))).Bytes(), "none",
         "<a/>", 0},
        {"end tag of another name", CContainerBytes().Record(1, XmlBody({"a", "b"}, Join({one, B({0x11, 0, 1, 0})}))).Bytes(),
         kIO, "<a/>", 0},
        {"end tag of an id not in the table",
         CContainerBytes().Record(1, XmlBody({"a"}, Join({one, B({0x11, 0, 9, 0})}))).Bytes(), kIO, "<a/>", 0},
        {"end tag of an empty name",
         CContainerBytes().Record(1, XmlBody({"a", std::string("\0a", 2)}, Join({one, B({0x11, 0, 1, 0})}))).Bytes(),
         kIO, "<a/>", 0},
        {"end tag in other letter case closes",
         CContainerBytes().Record(1, XmlBody({"Items", "iTEMS"}, Join({one, B({0x11, 0, 1, 0})}))).Bytes(), "none",
         "<Items/>", 0},
        {"no end token: the document so far",
         CContainerBytes().Record(1, XmlBody({"a"}, Join({one, B({0x30, 0, 1, 'x', 0x55})}))).Bytes(), "none",
         "<a>x</a>", 0},
        {"a read must leave one byte before the bound",
         CContainerBytes().Record(1, XmlBody({"a"}, one)).Bytes(), kIO, "no document", 0},
        {"a second root replaces the first",
         CContainerBytes().Record(1, XmlBody({"a", "b"}, Join({one, close0, B({0x10, 0, 1, 0x11, 0, 1, 0})}))).Bytes(),
         "none", "<b/>", 0},
        {"a second root of the same names and values has blocks of its own",
         CContainerBytes().Record(1, XmlBody({"a", "k", "\x9e"}, Join({one, B({0x20, 0, 1, 0, 2}), close0, one,
                                                                        B({0x20, 0, 1, 0, 2}), close0, B({0})})))
             .Bytes(),
         "none", "<a k=\"a\"/>", 0},
        {"a record without a start token keeps the earlier document",
         CContainerBytes().Record(1, items).Record(1, XmlBody({}, B({2, 0, 3, '2', '.', '0', 0}))).Bytes(), "none",
         "<Items id=\"abc\">x</Items>", 0},
        {"a repeated attribute keeps the later value",
         CContainerBytes().Record(1, XmlBody({"a", "k", "\x9e", "\x9d"},
                                              Join({one, B({0x20, 0, 1, 0, 2, 0x20, 0, 1, 0, 3}), close0, B({0})})))
             .Bytes(),
         "none", "<a k=\"b\"/>", 0},
        {"inline and empty attribute values",
         CContainerBytes().Record(1, XmlBody({"a", "k", "e"}, Join({one, B({0x21, 0, 1, 0, 2, 0x9e, 0x9d, 0x22, 0, 2}),
                                                                    close0, B({0})})))
             .Bytes(),
         "none", "<a k=\"ab\" e=\"\"/>", 0},
        {"a table of many short entries reads whole", CContainerBytes().Record(1, XmlBody(manyEntries, manyTokens)).Bytes(),
         "none", "<r k=\"a\"/>", 0},
        {"an entry past the bound after many", CContainerBytes().Record(1, manyCut).Bytes(), kIO, "no document", 0},
        {"an empty name is refused", CContainerBytes().Record(1, XmlBody({std::string("\0b", 2)}, Join({one, B({0})}))).Bytes(),
         kIO, "no document", 0},
        {"nesting of 100 loads", CContainerBytes().Record(1, XmlBody({"a"}, nest100)).Bytes(), "none",
         "nested", 0},
        {"nesting of 101 is refused", CContainerBytes().Record(1, XmlBody({"a"}, nest101)).Bytes(), kIO, "nested", 0},
        {"script record ending at the end of the data", CContainerBytes().Record(2, image).Bytes(), "none",
         "no document", 1},
        {"script image rejected", CContainerBytes().Record(2, TBytes(image.begin(), image.end() - 1)).Bytes(),
         "EQDScriptException QDScript QDScript", "no document", 0},
        {"two scripts of one name", CContainerBytes().Record(2, image).Record(2, image).Bytes(),
         "EQDInvalidParamException QDStd TQDStringKeyCollection", "no document", 1},
    };
    for (const LoadRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Each row gets its own collection and loader, so neither documents nor script names carry
        // over to the next.
        CQDScriptCollection scripts;
        CDUIDefineLoader loader;
        loader.SetCurrentCollection(&scripts);
        // Values are stored with flipped bits and have to be turned back on reading. The
        // comparison below makes sure that this happens in a copy and not in the caller's bytes.
        const TBytes original = row.bytes;
        // An empty vector may return a null or a non-null pointer from data(), so the null is
        // passed explicitly.
        TQDExceptionHolder e = Caught([&] { loader.Load(row.bytes.empty() ? nullptr : row.bytes.data(), row.bytes.size()); });
        EXPECT_EQ(row.error, Describe(e));
        EXPECT_EQ(original, row.bytes);
        // No path was set, so data loaded from memory is filed under the empty key.
        CQDXmlDocument* document = loader.GetDocument("", false);
        if (std::string(row.document) == "nested")
            EXPECT_NE(nullptr, document);
        else
            EXPECT_EQ(row.document, RootText(document));
        EXPECT_EQ(row.scripts, scripts.GetCount());
        if (e && Describe(e) == kUnsupported)
        {
            // The cast is valid because the description just compared begins with the class name.
            // The method name shows that the refusal comes from the header check, before any
            // record is read.
            EXPECT_STREQ("analyzesHeader", static_cast<EQDUnsupportedException*>(e.get())->GetMethodName().GetBuffer());
        }
        if (e && Describe(e) == kIO)
        {
            // No system call failed here, the data was malformed, so the code has to be 0.
            EXPECT_EQ(0, static_cast<EQDIOException*>(e.get())->GetSystemErrorCode());
        }
    }
}

// One row per record: the root element as text after Load, and the exception raised.
struct AttributeRow
{
    const char* name;
    // The string table in id order: the first entry is id 0.
    std::vector<std::string> strings;
    TBytes tokens;
    std::string error;
    // Compared also where Load fails: attributes read before the failing token have to be in the
    // tree.
    std::string root;
};

// Attribute tokens name an attribute by the text of an id: whatever ids and tokens stand
// between, an element holds each name once, in the place it came first, with the value it got
// last.
TEST(DUIDefineLoaderTest, AnElementHoldsEachAttributeNameOnce)
{
    const TBytes one = B({0x10, 0, 0});
    const TBytes close0 = B({0x11, 0, 0});
    // The values "a" and "b" (scrambled) are ids 3 and 4 of the tables below.
    auto attr = [](uint16_t name, uint16_t value) { return Join({B({0x20}), W(name), W(value)}); };
    // The table is "a" as id 0, n0 to n39 as ids 1 to 40, and the stored form of "a" as id 41, the
    // value that every name gets first.
    std::vector<std::string> many = {"a"};
    TBytes manyTokens = one;
    for (int i = 0; i < 40; ++i)
    {
        many.push_back("n" + std::to_string(i));
        manyTokens = Join({manyTokens, attr(static_cast<uint16_t>(1 + i), 41)});
    }
    many.push_back("\x9e");
    // Names id 1, which is n0, a second time with the inline one byte value 9D, which is "b". The
    // expected root has n0="b" still in first place and "a" for the other 39.
    manyTokens = Join({manyTokens, B({0x21, 0, 1, 0, 1, 0x9d}), close0, B({0})});
    std::string manyRoot = "<a";
    for (int i = 0; i < 40; ++i)
        manyRoot += " n" + std::to_string(i) + (i == 0 ? "=\"b\"" : "=\"a\"");
    manyRoot += "/>";
    // What decides is the text of a name, compared with letter case and only up to a zero byte,
    // not its id. One table entry may serve as a name, read as stored, and as a value, read with
    // its bits flipped, so turning it back for one use must not spoil it for the other.
    const std::vector<AttributeRow> rows = {
        {"two ids of one text are one name", {"a", "k", "k", "\x9e", "\x9d"},
         Join({one, attr(1, 3), attr(2, 4), close0, B({0})}), "none", "<a k=\"b\"/>"},
        {"a name cut by a zero byte is the text before it", {"a", "k", std::string("k\0x", 3), "\x9e", "\x9d"},
         Join({one, attr(2, 3), attr(1, 4), close0, B({0})}), "none", "<a k=\"b\"/>"},
        {"names differing in letter case are two", {"a", "k", "K", "\x9e", "\x9d"},
         Join({one, attr(1, 3), attr(2, 4), close0, B({0})}), "none", "<a k=\"a\" K=\"b\"/>"},
        {"an empty value, then a value", {"a", "k", "e", "\x9e", "\x9d"},
         Join({one, B({0x22, 0, 1}), attr(2, 3), attr(1, 4), close0, B({0})}), "none", "<a k=\"b\" e=\"a\"/>"},
        {"a value, then an empty one", {"a", "k", "e", "\x9e", "\x9d"},
         Join({one, attr(1, 3), B({0x22, 0, 1}), close0, B({0})}), "none", "<a k=\"\"/>"},
        {"attributes across an unknown byte and a declaration", {"a", "k", "e", "\x9e", "\x9d"},
         Join({one, attr(1, 3), B({0x55, 1, 0, 1, 'x'}), attr(2, 4), attr(1, 4), close0, B({0})}), "none",
         "<a k=\"b\" e=\"b\"/>"},
        {"attributes after a child", {"a", "k", "e", "\x9e", "\x9d"},
         Join({one, attr(1, 3), one, close0, attr(2, 4), attr(1, 4), close0, B({0})}), "none",
         "<a k=\"b\" e=\"b\"><a/></a>"},
        {"attributes after a text", {"a", "k", "e", "\x9e", "\x9d"},
         Join({one, attr(1, 3), B({0x30, 0, 1, 'x'}), attr(1, 4), attr(2, 3), close0, B({0})}), "none",
         "<a k=\"b\" e=\"a\">x</a>"},
        // The bytes C8 B0 name the attribute "\xC8\xB0" and, turned back, are the value "7O".
        {"one entry as a name, then as its value", {"a", "\xC8\xB0"}, Join({one, attr(1, 1), close0, B({0})}), "none",
         "<a \xC8\xB0=\"7O\"/>"},
        {"one entry as a value, then as a name of attributes and elements", {"a", "k", "\xC8\xB0"},
         Join({one, attr(1, 2), attr(2, 2), B({0x10, 0, 2}), attr(2, 2), attr(1, 2), B({0x11, 0, 2}), close0, B({0})}),
         "none", "<a k=\"7O\" \xC8\xB0=\"7O\"><\xC8\xB0 \xC8\xB0=\"7O\" k=\"7O\"/></a>"},
        {"forty names, the first again at the end", many, manyTokens, "none", manyRoot},
        {"a value id past the table keeps the attributes before it", {"a", "k", "e", "\x9e", "\x9d"},
         Join({one, attr(1, 3), attr(2, 9), close0, B({0})}), kIO, "<a k=\"a\"/>"},
        {"an empty name keeps the attributes before it", {"a", "k", std::string("\0e", 2), "\x9e", "\x9d"},
         Join({one, attr(1, 3), attr(2, 4), close0, B({0})}), kIO, "<a k=\"a\"/>"},
        {"an inline value cut by the bound", {"a", "k", "e", "\x9e", "\x9d"},
         Join({one, attr(1, 3), B({0x21, 0, 2, 0, 3, 0x9e})}), kIO, "<a k=\"a\"/>"},
    };
    for (const AttributeRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        CDUIDefineLoader loader;
        const TBytes data = CContainerBytes().Record(1, XmlBody(row.strings, row.tokens)).Bytes();
        TQDExceptionHolder e = Caught([&] { loader.Load(data.data(), data.size()); });
        EXPECT_EQ(row.error, Describe(e));
        // Checked after success and failure alike, since the attributes before the bad token must
        // be kept.
        EXPECT_EQ(row.root, RootText(loader.GetDocument("", false)));
    }
}

// A scrambled value ends at its first stored 0xFF byte, wherever it stands and however long the
// value is, in the string table (followed by the rest of the record) and inline (at its end); a
// text ends at its first zero byte likewise, and one cut to nothing makes no node.
TEST(DUIDefineLoaderTest, ValuesAndTextsEndAtTheirFirstZero)
{
    // The lengths lie on both sides of 8 and 16 bytes, and 255 is the longest entry that the one
    // byte length of the string table allows.
    for (const size_t length : {1, 3, 7, 8, 9, 15, 16, 17, 24, 255})
    {
        // A cut equal to the length means no cut at all. The fixed positions that lie beyond a
        // short value are skipped below.
        for (const size_t cut : {length, size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{15}, length - 1})
        {
            if (cut > length)
                continue;
            std::string plain;
            for (size_t i = 0; i < length; ++i)
                plain += static_cast<char>('a' + i % 26);
            std::string stored = std::string(CDUIDefineLoader::InvertValue(plain.data(), plain.size()));
            // FF is a zero byte with its bits flipped. The letters a to z are stored as 9E down to
            // 85, so the value holds no other FF and the cut stands exactly here.
            if (cut < length)
                stored[cut] = '\xff';
            // For length 9 and cut 7 this is "abcdefg": the byte at the cut and all that follow
            // are dropped.
            const std::string expected = plain.substr(0, cut);
            // Code 21 carries its value in the token itself: name id 1, a 16 bit length, then the
            // flipped bytes.
            const TBytes inlineToken = Join({B({0x21, 0, 1}), W(static_cast<uint16_t>(length)), Text(stored)});
            const struct
            {
                const char* where;
                // The last record has no end tag, so just the closing zero follows the value. A
                // search for the end of the value that ran on would leave the record there.
                TBytes body;
            } records[] = {
                {"table", XmlBody({"a", "k", stored}, B({0x10, 0, 0, 0x20, 0, 1, 0, 2, 0x11, 0, 0, 0}))},
                {"inline", XmlBody({"a", "k"}, Join({B({0x10, 0, 0}), inlineToken, B({0x11, 0, 0, 0})}))},
                {"inline at the bound", XmlBody({"a", "k"}, Join({B({0x10, 0, 0}), inlineToken, B({0})}))},
            };
            for (const auto& record : records)
            {
                SCOPED_TRACE(std::string(record.where) + " length " + std::to_string(length) + " cut " +
                             std::to_string(cut));
                CDUIDefineLoader loader;
                const TBytes data = CContainerBytes().Record(1, record.body).Bytes();
                loader.Load(data.data(), data.size());
                CQDXmlDocument* document = loader.GetDocument("", false);
                ASSERT_NE(nullptr, document);
                ASSERT_NE(nullptr, document->GetDocumentElement());
                CQDXmlAttribute* attribute = document->GetDocumentElement()->GetAttributeNode("k");
                // A value cut to nothing still makes an attribute, with an empty value; only a
                // text cut to nothing is left out.
                ASSERT_NE(nullptr, attribute);
                EXPECT_EQ(expected, std::string(attribute->GetNodeValue().GetBuffer()));
            }
            std::string text = plain;
            if (cut < length)
                text[cut] = '\0';
            const TBytes textToken = Join({B({0x30}), W(static_cast<uint16_t>(length)), Text(text)});
            for (const bool atBound : {false, true})
            {
                SCOPED_TRACE(std::string(atBound ? "text at the bound" : "text") + " length " +
                             std::to_string(length) + " cut " + std::to_string(cut));
                CDUIDefineLoader loader;
                // At the bound the text is followed by the closing zero alone, and the open
                // element is accepted without its end tag.
                const TBytes tokens = Join({B({0x10, 0, 0}), textToken, atBound ? B({0}) : B({0x11, 0, 0, 0})});
                const TBytes data = CContainerBytes().Record(1, XmlBody({"a"}, tokens)).Bytes();
                loader.Load(data.data(), data.size());
                EXPECT_EQ(cut == 0 ? "<a/>" : "<a>" + expected + "</a>", RootText(loader.GetDocument("", false)));
            }
        }
    }
}

TEST(DUIDefineLoaderTest, DeclarationTokensSetOnlyTheirOwnDocument)
{
    CDUIDefineLoader loader;
    // Version 1.1 and an empty encoding come before the root; the second version token, 9.9,
    // stands inside it and must not change what was set.
    const TBytes tokens = Join({B({2, 0, 3}), Text("1.1"), B({3, 0, 0}), B({0x10, 0, 0, 2, 0, 3}), Text("9.9"),
                                B({0x11, 0, 0, 0})});
    const TBytes data = CContainerBytes().Record(1, XmlBody({"a"}, tokens)).Bytes();
    loader.Load(data.data(), data.size());
    CQDXmlDocument* document = loader.GetDocument("", false);
    ASSERT_NE(nullptr, document);
    EXPECT_STREQ("1.1", document->GetVersion().GetBuffer());
    // An empty encoding token is what the writer leaves out: the default stays.
    EXPECT_STREQ("utf-8", document->GetEncoding().GetBuffer());
}

// Writes a document and reads it back.
TDocument RoundTrip(CQDXmlDocument* source, TBytes* written = nullptr)
{
    CDUIDefineLoader writer;
    CQDXmlDocument* held = writer.GetDocument("d", true);
    // The caller's document is copied into the one that the loader holds, so the source stays with
    // the caller and can be compared later.
    held->CopyFrom(source);
    const TBytes bytes = Save(writer, "d");
    if (written != nullptr)
        *written = bytes;
    // A second loader reads the bytes, so whatever comes back was in them and not left over from
    // writing.
    CDUIDefineLoader reader;
    reader.Load(bytes.data(), bytes.size());
    CQDXmlDocument* read = reader.GetDocument("", false);
    // The document read belongs to the reader, which ends with this function; the result is
    // therefore a copy. If nothing was read, the copy has no root, and the caller checks for that.
    TDocument copy(new CQDXmlDocument);
    if (read != nullptr)
        copy->CopyFrom(read);
    return copy;
}

TEST(DUIDefineLoaderTest, WritingAndReadingBackKeepTheDocument)
{
    // 255 bytes is the longest value that fits a table entry, 256 the shortest that must be
    // written inline.
    const std::string v255(255, 'v');
    const std::string v256(256, 'w');
    TDocument source(ParseXml("<?xml version=\"1.0\" encoding=\"utf-8\"?><Root a=\"\" b=\"" + v255 + "\" c=\"" + v256 +
                              "\" when=\"2024/01/31 23:59:58\" d=\"same\" e=\"same\"><!-- gone --><Child x=\"1\">text &amp; "
                              "more<Leaf/></Child></Root>"));
    TBytes bytes;
    TDocument back = RoundTrip(source.get(), &bytes);
    ASSERT_NE(nullptr, back->GetDocumentElement());
    // The comment node is gone, as the container has no token for it in this output, and the
    // ampersand appears unescaped because RootText returns the plain text.
    EXPECT_EQ("<Root a=\"\" b=\"" + v255 + "\" c=\"" + v256 +
                  "\" when=\"2024/01/31 23:59:58\" d=\"same\" e=\"same\"><Child x=\"1\">text & more<Leaf/></Child></Root>",
              RootText(back.get()));

    // Codes by value length: 34 empty, 32 through the table (255 bytes), 33 inline (256 bytes);
    // the two equal values share one table entry.
    const std::string all(bytes.begin(), bytes.end());
    EXPECT_NE(std::string::npos, all.find(std::string("\x22\x00\x01", 3)));   // a: name id 1
    // Ids follow first use, values included: Root 0, a 1, b 2, the 255 byte value 3, c 4. The
    // token is thus 21, id 00 04, length 01 00.
    EXPECT_NE(std::string::npos, all.find(std::string("\x21\x00\x04\x01\x00", 5)));   // c: inline, 256
    const std::string same = CDUIDefineLoader::InvertValue("same", 4);
    // The first and the last place of the stored value are the same, so it was not written twice.
    EXPECT_EQ(all.find(same), all.rfind(same));
}

TEST(DUIDefineLoaderTest, WriterLeavesOutEmptyTextsAndRefusesWhatDoesNotFit)
{
    CDUIDefineLoader loader;
    CQDXmlDocument* document = loader.GetDocument("d", true);
    // Empty version and encoding produce no tokens, just as the empty text node below does, so the
    // whole container is 90 bytes.
    document->SetVersion("");
    document->SetEncoding("");
    CQDXmlElement* root = document->CreateElement("r");
    document->AppendChild(root);
    root->AppendChild(document->CreateTextNode(""));
    // Header, record header, table "r" + 0, body: start, end, 0.
    EXPECT_EQ(64u + 16u + 3u + 7u, Save(loader, "d").size());

    struct Row
    {
        const char* name;
        std::function<void(CQDXmlElement*)> change;
        std::string error;
    };
    // Lengths of texts and inline values are 16 bits, which makes 65,535 the limit. Names are
    // always referred to by a table id and have no inline form, so for them the limit is the 255
    // bytes of a table entry.
    const std::vector<Row> rows = {
        {"text of 65,535 bytes", [](CQDXmlElement* e) { e->SetText(std::string(65535, 't').c_str()); }, "none"},
        {"text of 65,536 bytes", [](CQDXmlElement* e) { e->SetText(std::string(65536, 't').c_str()); }, kInvalid},
        {"value of 65,536 bytes", [](CQDXmlElement* e) { e->SetAttribute("v", std::string(65536, 'v').c_str()); },
         kInvalid},
        {"name of 256 bytes", [](CQDXmlElement* e) { e->SetAttribute(std::string(256, 'n').c_str(), "1"); }, kInvalid},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        CDUIDefineLoader writer;
        CQDXmlDocument* d = writer.GetDocument("d", true);
        CQDXmlElement* r = d->CreateElement("r");
        d->AppendChild(r);
        row.change(r);
        CQDMemoryStream out;
        EXPECT_EQ(row.error, Describe(Caught([&] { writer.SaveBinary(&out, "d"); })));
        // The stream was closed when passed in, so SaveBinary must close it again both after
        // success and after an exception.
        EXPECT_FALSE(out.IsOpen());
    }
}

TEST(DUIDefineLoaderTest, SaveBinarySelectsByName)
{
    CDUITempFolder folder;
    const std::string strings = folder.Join("strings.dat");
    const std::string actions = folder.Join("actions.dat");
    const std::string own = folder.Join("own.dat");
    WriteFile(strings, ReadFile(PackedFixture("strings.dat")));
    WriteFile(actions, ReadFile(PackedFixture("actions.dat")));
    // The same bytes as actions.dat under another path. The same two script names can be loaded
    // twice because they go to different collections.
    WriteFile(own, ReadFile(PackedFixture("actions.dat")));

    CDUIDefineLoader loader;
    loader.Load(strings.c_str());
    loader.Load(actions.c_str());   // scripts into the default collection
    // Has to come before Load: the scripts go to the collection filed under the path if there is
    // one, otherwise to the current collection.
    loader.CreateScriptCollection(own.c_str());
    loader.Load(own.c_str());
    ASSERT_EQ(2, loader.GetScriptCollection(own.c_str())->GetCount());
    EXPECT_EQ(nullptr, loader.GetDocument(actions.c_str(), false));

    // Four scripts are loaded, yet an empty name writes the document and only two of them, so the
    // scripts of just one collection are included.
    EXPECT_EQ((std::vector<int>{1, 2, 2}), RecordKinds(Save(loader, "")));
    EXPECT_EQ((std::vector<int>{1}), RecordKinds(Save(loader, strings.c_str())));
    EXPECT_EQ((std::vector<int>{2, 2}), RecordKinds(Save(loader, own.c_str())));
    // A key that matches nothing is not an error; the result is the bare 64 byte header.
    EXPECT_EQ(64u, Save(loader, "no such key").size());
    // Reading and writing again must give the file byte for byte, which also covers the order of
    // the string table.
    EXPECT_EQ(ReadFile(strings), Save(loader, strings.c_str()));

    // A stream that was open stays open.
    CQDMemoryStream open;
    open.Open(QD_STREAM_MODE_WRITE);
    loader.SaveBinary(&open, strings.c_str());
    EXPECT_TRUE(open.IsOpen());
}

TEST(DUIDefineLoaderTest, MapsAndCollections)
{
    CDUITempFolder folder;
    const std::string strings = folder.Join("s.dat");
    WriteFile(strings, ReadFile(PackedFixture("strings.dat")));
    CDUIDefineLoader loader;
    loader.Load(strings.c_str());
    CQDXmlDocument* first = loader.GetDocument(strings.c_str(), false);
    ASSERT_NE(nullptr, first);
    loader.Load(strings.c_str());   // the second document replaces the first (released: ASan)
    EXPECT_EQ(1u, loader.GetDocumentMap().size());
    EXPECT_NE(nullptr, loader.GetDocument(strings.c_str(), false));

    CQDScriptCollection mine;
    CQDScriptCollection other;
    loader.SetCurrentCollection(&mine);
    // A null pointer is ignored here and the collection set before stays current.
    loader.SetCurrentCollection(nullptr);
    EXPECT_EQ(&mine, loader.GetCurrentCollection());
    // Creating a collection twice and deleting it twice are both allowed; after the deletes the
    // lookup gives null.
    loader.CreateScriptCollection("p");
    loader.CreateScriptCollection("p");
    loader.DeleteScriptCollection("p");
    loader.DeleteScriptCollection("p");
    EXPECT_EQ(nullptr, loader.GetScriptCollection("p"));
    // With false the lookup creates nothing. With true, in the next line, a missing document is
    // made and filed.
    EXPECT_EQ(nullptr, loader.GetDocument("k", false));
    EXPECT_NE(nullptr, loader.GetDocument("k", true));
    loader.Clear();
    EXPECT_TRUE(loader.GetDocumentMap().empty());
    EXPECT_EQ(nullptr, loader.GetCurrentCollection());
    // Clear drops the documents and the current collection but not the path of the last file
    // loaded.
    EXPECT_STREQ(strings.c_str(), loader.GetFilePath().GetBuffer());
    // An empty path is refused by the loader itself, while a missing file raises the exception of
    // the file stream, which passes through unchanged.
    EXPECT_EQ(kInvalid, Describe(Caught([&] { loader.Load(""); })));
    EXPECT_EQ("EQDOpenException QDStd QDFileStream",
              Describe(Caught([&] { loader.Load(folder.Join("missing.dat").c_str()); })));
}

TEST(DUIDefineLoaderTest, FileListsReadTypeWordsInAnyCaseAndMergeOneFileTwice)
{
    CDUITempFolder folder;
    WriteFile(folder.Join("a.xml"), std::string("<A k=\"1\"><x/></A>"));
    WriteFile(folder.Join("b.xml"), std::string("<B/>"));
    WriteFile(folder.Join("s.script"), std::string("int Three() { return 3; }"));
    // The second entry for a.xml has no type and is taken as XML. Neither entry for b.xml counts:
    // one has a lower case tag name, the other an unknown type word.
    WriteFile(folder.Join("list.xml"),
              std::string("<Files><File name=\"a.xml\" type=\"XML\"/><File name=\"a.xml\"/>"
                          "<file name=\"b.xml\" type=\"xml\"/><File name=\"b.xml\" type=\"text\"/>"
                          "<File name=\"s.script\" type=\"SCRIPT\"/></Files>"));
    CQDLocalizeUtility paths;
    // The names in the list are relative and are resolved against this root, so the keys of the
    // maps are full paths.
    paths.SetRootPath(folder.Path().c_str());
    paths.SetLanguageList("", false);
    CDUIDefineLoader loader;
    loader.LoadFiles(paths, "list.xml");

    const std::string a = folder.Join("a.xml");
    // Merging appends the children of the second reading, so x appears twice, while root and
    // attribute stay single.
    EXPECT_EQ("<A k=\"1\"><x/><x/></A>", RootText(loader.GetDocument(a.c_str(), false)));
    EXPECT_EQ(nullptr, loader.GetDocument(folder.Join("b.xml").c_str(), false));
    EXPECT_EQ(1u, loader.GetDocumentMap().size());
    // For each path this map holds the tag name of the document's root.
    EXPECT_STREQ("A", loader.GetXMLDocumentFileMap()[CQDString(a.c_str())].GetBuffer());
    CQDScriptCollection* scripts = loader.GetScriptCollection(folder.Join("s.script").c_str());
    ASSERT_NE(nullptr, scripts);
    EXPECT_EQ(3, RunLong(*scripts, "Three", {}));
    // A script keeps the name as it stands in the list as its source name, not the full path.
    EXPECT_STREQ("s.script", scripts->Find("Three")->GetSourceName().GetBuffer());

    // A compile error propagates; the collection stays filed.
    WriteFile(folder.Join("bad.script"), std::string("int Ok() { return 1; } int Bad( { }"));
    // Only the 25 characters of the class name are compared, so the rest of the description is
    // free to change.
    EXPECT_EQ("EQDScriptCompileException",
              Describe(Caught([&] { loader.LoadScriptFile(folder.Join("bad.script").c_str()); })).substr(0, 25));
    ASSERT_NE(nullptr, loader.GetScriptCollection(folder.Join("bad.script").c_str()));
    // Functions compiled before the error remain in the collection, so a caller that catches the
    // exception finds a partly filled one.
    EXPECT_NE(nullptr, loader.GetScriptCollection(folder.Join("bad.script").c_str())->Find("Ok"));
}

TEST(DUIDefineLoaderTest, ScriptsOutliveReplacedBytesClearAndTheLoader)
{
    CDUITempFolder folder;
    const std::string first = folder.Join("first.dat");
    const std::string second = folder.Join("second.dat");
    WriteFile(first, ReadFile(PackedFixture("actions.dat")));
    WriteFile(second, ReadFile(PackedFixture("listed.dat")));

    // Declared outside the block so that it outlives the loader; the last check runs its script
    // after the loader is destroyed.
    CQDScriptCollection kept;
    {
        CDUIDefineLoader loader;
        // Collections of their own: the second Load replaces the bytes of the first.
        loader.CreateScriptCollection(first.c_str());
        loader.Load(first.c_str());
        loader.CreateScriptCollection(second.c_str());
        loader.Load(second.c_str());
        // Run after the second Load on purpose: a script that still pointed into the bytes read
        // from the first file would fail here.
        EXPECT_EQ(8, RunLong(*loader.GetScriptCollection(first.c_str()), "Twice", {4}));
        EXPECT_EQ(7, RunLong(*loader.GetScriptCollection(second.c_str()), "Sum", {3, 4}));
        EXPECT_NE(nullptr, loader.GetDocument(second.c_str(), false));

        loader.Clear();
        // Clear removed the collection filed for first.dat, so this Load puts its two scripts into
        // the current one.
        loader.SetCurrentCollection(&kept);
        loader.Load(first.c_str());
        loader.DeleteScriptCollection(second.c_str());
        EXPECT_EQ(2, kept.GetCount());
        loader.Clear();
        // The second Clear must not empty a collection that belongs to the caller.
        EXPECT_EQ(10, RunLong(kept, "Twice", {5}));
    }
    EXPECT_EQ(9, RunLong(kept, "Sum", {4, 5}));
}

TEST(DUIDefineLoaderTest, QdduPacksAndDumpsTheFixtures)
{
    // The packed document equals the parsed source (comments and layout aside), and writing it
    // again gives the same bytes.
    CDUITempFolder folder;
    const std::string packed = folder.Join("strings.dat");
    WriteFile(packed, ReadFile(PackedFixture("strings.dat")));
    CDUIDefineLoader loader;
    loader.Load(packed.c_str());
    TDocument source(new CQDXmlDocument);
    {
        CQDFileStream file;
        file.SetPath(SourceFixture("strings.xml").c_str());
        source->Parse(&file);
    }
    // The container keeps no comments, so the comparison only holds if comments and layout don't
    // count on the source side either.
    EXPECT_TRUE(loader.GetDocument(packed.c_str(), false)->IsEqualNode(source.get()));
    EXPECT_EQ(ReadFile(packed), Save(loader, packed.c_str()));

    for (const char* name : {"strings.dat", "actions.dat", "listed.dat"})
    {
        SCOPED_TRACE(name);
        const std::string out = folder.Join(std::string(name) + ".xml");
        // The dump goes to standard output and is redirected to a file. This runs through the
        // shell and needs the built qddu below the test binary folder.
        const std::string dump = std::string(QD_TEST_BINARY_DIR) + "/bin/qddu dump " + PackedFixture(name) + " > " + out;
        ASSERT_EQ(0, std::system(dump.c_str()));
        // Needs xmllint on the search path. With --noout it prints no document, and exit code 0
        // means that the dump is well-formed XML.
        EXPECT_EQ(0, std::system(("xmllint --noout " + out).c_str()));
    }
    const std::string listed = folder.Join("listed.dat.xml");
    const TBytes text = ReadFile(listed);
    const std::string all(text.begin(), text.end());
    EXPECT_NE(std::string::npos, all.find("<Script name=\"Twice\""));
    // The ampersand has to be escaped in the dump, unlike in RootText.
    EXPECT_NE(std::string::npos, all.find("Tom &amp; Jerry"));

    // Refusals: a second XML document, a bad source.
    WriteFile(folder.Join("one.xml"), std::string("<A/>"));
    WriteFile(folder.Join("two.xml"), std::string("<B/>"));
    const std::string tool = std::string(QD_TEST_BINARY_DIR) + "/bin/qddu";
    // Only a non-zero exit code is asked for; the error text is thrown away to keep the test
    // output short.
    EXPECT_NE(0, std::system((tool + " pack " + folder.Join("x.dat") + " " + folder.Join("one.xml") + " " +
                              folder.Join("two.xml") + " 2>/dev/null")
                                 .c_str()));
    // one.xml is plain XML and not a container, so dump must refuse it.
    EXPECT_NE(0, std::system((tool + " dump " + folder.Join("one.xml") + " 2>/dev/null").c_str()));
    EXPECT_NE(0, std::system((tool + " bogus 2>/dev/null").c_str()));
}
} // namespace
