// The QDPC body coder: every wire type built from and parsed into a target's properties, fixed
// positions, defaults, record lists with their caps, the password forms and the WEP keys.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "QDMDQDPC.h"
#include "QDPC.h"
#include "QDPCField.h"
#include "QDPCFieldList.h"
#include "QDPCFunction.h"
#include "QDPCPacket.h"
#include "QDPCPacketDataFormat.h"
#include "QDProperty.h"
#include "QDSocketAddress.h"
#include "QDTarget.h"
#include "support/ModuleEngine.h"
#include "support/ModuleTestSupport.h"

namespace
{

using TBytes = std::vector<unsigned char>;

// Holds the characters alone, without a closing zero, so a row that expects a terminator adds
// TBytes{0} itself.
TBytes Text(const std::string& text) { return TBytes(text.begin(), text.end()); }

// Takes the left side by value, so a chain such as TBytes{0, 3} + Text("abc") grows a copy and
// leaves both operands as they were.
TBytes operator+(TBytes a, const TBytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// An engine with a target, a QDPC driver whose key "CipherType" maps to "Info.CipherType", and
// its protocol object.
class QDPCFieldCodingTest : public ::testing::Test
{
protected:
    // m_Protocol is given the address of m_Driver, which is declared ahead of it and so already
    // constructed. The driver is loaded from its own small document here and not from the engine,
    // which gets no documents and serves to create the target.
    QDPCFieldCodingTest() : m_Engine({}), m_Protocol(&m_Driver)
    {
        SModuleTestDocument doc =
            ModuleParse("<QDPC><KeyProperty name=\"CipherType\" propertyPath=\"Info.CipherType\"/></QDPC>");
        m_Driver.LoadDefinitionRoot(doc.Root());
        m_pTarget = m_Engine.Api().NewTarget();
    }
    // Runs before the members are destroyed, so the target is released while the engine that
    // created it still exists.
    ~QDPCFieldCodingTest() override { m_pTarget->Destroy(false); }

    // Removes every property.
    void Reset() { m_pTarget->GetRootProperty()->RemoveAllChildren(); }
    // The true argument creates the steps of the path that are not there, so tests use this to set
    // values. Existing() passes false and yields null for an absent property, which makes it the
    // one to use when checking that nothing was created.
    CQDProperty* Property(const char* path) { return m_pTarget->GetRootProperty()->FindProperty(path, true); }
    CQDProperty* Existing(const char* path) { return m_pTarget->GetRootProperty()->FindProperty(path, false); }

    // Loads the fields of the "Field" elements.
    void Fields(const std::string& fields)
    {
        SModuleTestDocument doc = ModuleParse("<SendDataFormat>" + fields + "</SendDataFormat>");
        // A fresh format on each call, so the fields of an earlier call in the same test do not
        // stay in front of the new ones.
        m_Format.reset(new CQDPCPacketDataFormat());
        m_Format->Load(&m_Driver, doc.Root());
    }

    // The data bytes the fields build from the target (header cut off).
    TBytes Build(bool* pModified = nullptr)
    {
        m_Packet.Clear();
        // Reserves the 14 header bytes without filling them, so the first field lands at byte 14,
        // where the cut in the return statement begins. No header is needed because the field
        // coder is called directly.
        m_Packet.SetSize(CQDPCPacket::kHeaderSize);
        // m_pFunction is null except in the field name map test, so fields normally use their own
        // property paths.
        const bool modified = m_Format->BuildData(&m_Protocol, m_pFunction, &m_Packet, m_pTarget);
        if (pModified != nullptr)
            *pModified = modified;
        return TBytes(m_Packet.GetData() + CQDPCPacket::kHeaderSize, m_Packet.GetData() + m_Packet.GetSize());
    }

    // Parses the data bytes into the target.
    void Parse(const TBytes& data)
    {
        m_Packet.Clear();
        m_Packet.SetSize(CQDPCPacket::kHeaderSize);
        // An empty vector may have a null data pointer, so nothing is appended for it and the
        // packet ends right after the header space.
        if (!data.empty())
            m_Packet.Append(data.data(), static_cast<int>(data.size()));
        m_Format->ParseData(&m_Protocol, m_pFunction, &m_Packet, m_pTarget);
    }

    std::string StringOf(const char* path)
    {
        CQDProperty* p = Existing(path);
        return p == nullptr ? "<none>" : std::string(p->ToString(nullptr).GetBuffer());
    }

    // The property must exist, as the result of Existing() is used unchecked. The array is kept in
    // a local so that its pointers stay valid while the bytes are copied.
    TBytes BinaryOf(const char* path)
    {
        const CQDByteArray bytes = Existing(path)->ToBinary(nullptr, 0);
        return TBytes(bytes.GetData(), bytes.GetData() + bytes.GetSize());
    }

    // The order of these members matters: m_Protocol keeps to m_Driver, so the driver is
    // constructed before it and destroyed after it.
    CModuleEngine m_Engine;
    CQDMDQDPC m_Driver;
    CQDPC m_Protocol;
    CQDTarget* m_pTarget = nullptr;
    std::unique_ptr<CQDPCPacketDataFormat> m_Format;
    // Not owned. The test that sets it points it at a local function that lives until the end of
    // the test body.
    const CQDPCFunction* m_pFunction = nullptr;
    CQDPCPacket m_Packet;
};

// The field name F and the path V differ on purpose of the lookup: a value set at V reaches the
// wire only if the field goes by its propertyPath.
std::string OneField(const std::string& attributes) { return "<Field name=\"F\" propertyPath=\"V\" " + attributes + "/>"; }

TEST_F(QDPCFieldCodingTest, BuildsEveryWireForm)
{
    struct Row
    {
        std::string attributes;
        std::function<void(CQDProperty*)> set;
        TBytes expected;
    };
    // 258 is 0x0102, two different bytes, so the rows tell the byte orders apart: LEUShort gives
    // 02 01, UShort gives 01 02 and ULong gives 00 00 01 02.
    const auto number = [](CQDProperty* p) { p->SetULong(258); };
    const auto abc = [](CQDProperty* p) { p->SetString(CQDString("abc")); };
    const auto bytes = [](CQDProperty* p) { p->SetBinary("\x01\x02\x03", 3); };
    // A size larger than the value pads with zeros and a smaller one cuts: "abc" at size 8 gets
    // five zeros, at size 2 it becomes "ab". The prefixes differ in what they count. VarString
    // writes 3 for "abc", while LengthString writes 5 because it includes its own two bytes. An
    // IPv6 address in an IPV4Address field becomes four zeros, and an unknown type still fills its
    // size with zeros.
    const std::vector<Row> rows = {
        {"type=\"LEUShort\"", number, {0x02, 0x01}},
        {"type=\"UShort\"", number, {0x01, 0x02}},
        {"type=\"ULong\"", number, {0x00, 0x00, 0x01, 0x02}},
        {"type=\"Byte\"", [](CQDProperty* p) { p->SetByte(0x7F); }, {0x7F}},
        {"type=\"Byte\" size=\"3\"", [](CQDProperty* p) { p->SetByte(0x7F); }, {0x7F, 0, 0}},
        {"type=\"UShort\" size=\"4\"", number, {0x01, 0x02, 0, 0}},
        {"type=\"NullString\"", abc, Text("abc") + TBytes{0}},
        {"type=\"VarString\"", abc, TBytes{0, 3} + Text("abc")},
        {"type=\"LengthString\"", abc, TBytes{0, 5} + Text("abc")},
        {"type=\"VarStringBytePrefix\"", abc, TBytes{3} + Text("abc")},
        {"type=\"String\" size=\"8\"", abc, Text("abc") + TBytes{0, 0, 0, 0, 0}},
        {"type=\"String\" size=\"2\"", abc, Text("ab")},
        {"type=\"ByteArray\" size=\"4\"", bytes, {1, 2, 3, 0}},
        {"type=\"NullByteArray\"", bytes, {1, 2, 3, 0}},
        {"type=\"VarByteArray\"", bytes, {0, 3, 1, 2, 3}},
        {"type=\"CipherKey\"", bytes, {0, 3, 1, 2, 3}},
        {"type=\"VarByteArrayBytePrefix\"", bytes, {3, 1, 2, 3}},
        {"type=\"MACAddress\"", [](CQDProperty* p) { p->SetString(CQDString("02:00:00:12:34:56")); },
         {0x02, 0, 0, 0x12, 0x34, 0x56}},
        {"type=\"MACAddress\"", [](CQDProperty* p) { p->SetString(CQDString("02-00-00-12-34-56")); },
         {0x02, 0, 0, 0x12, 0x34, 0x56}},
        {"type=\"MACAddress\"", [](CQDProperty* p) { p->SetString(CQDString("020000123456")); },
         {0x02, 0, 0, 0x12, 0x34, 0x56}},
        {"type=\"IPV4Address\"",
         [](CQDProperty* p) { p->SetSocketAddress(CQDSocketAddress(QD_SOCKADDR_PROTOCOL_UDP, "127.1.2.3", 0, false)); },
         {127, 1, 2, 3}},
        {"type=\"IPV4Address\"",
         [](CQDProperty* p) { p->SetSocketAddress(CQDSocketAddress(QD_SOCKADDR_PROTOCOL_UDP, "::1", 0, false)); },
         {0, 0, 0, 0}},
        {"type=\"Unknown\" size=\"3\"", abc, {0, 0, 0}},
    };
    for (const Row& row : rows)
    {
        // Drops the V of the row before, so no value or value type carries over into this one.
        Reset();
        Fields(OneField(row.attributes));
        row.set(Property("V"));
        EXPECT_EQ(row.expected, Build()) << row.attributes;
    }
}

TEST_F(QDPCFieldCodingTest, MissingPropertiesBuildEmptyValues)
{
    Fields(OneField("type=\"ULong\"") + "<Field name=\"S\" type=\"VarString\"/><Field name=\"M\" type=\"MACAddress\"/>" +
           "<Field name=\"A\" type=\"IPV4Address\"/>");
    // 16 zero bytes: 4 for the ULong, 2 for the length of an empty VarString, 6 for the MAC and 4
    // for the address. The parentheses matter, since braces would make a vector of the two
    // elements 16 and 0.
    EXPECT_EQ(TBytes(4 + 2 + 6 + 4, 0), Build());
}

TEST_F(QDPCFieldCodingTest, ParsesEveryWireForm)
{
    struct Row
    {
        std::string attributes;
        TBytes data;
        std::string text;
    };
    // Several rows carry more data than the field may take, to show where it stops. A NullString
    // ends at a zero or at the end of the data, VarString takes 3 of the 4 letters, and a sized
    // String ends at the first zero inside its size. LengthString subtracts its own two bytes, so
    // 5 reads three letters, and lengths 0, 1 and 2 all give empty text instead of a negative
    // count. A MAC address is stored as 12 hex digits without separators.
    const std::vector<Row> rows = {
        {"type=\"LEUShort\"", {0x02, 0x01}, "258"},
        {"type=\"UShort\"", {0x01, 0x02}, "258"},
        {"type=\"ULong\"", {0, 0, 0x01, 0x02}, "258"},
        {"type=\"Byte\"", {0x2A}, "42"},
        {"type=\"NullString\"", Text("abc") + TBytes{0, 'x'}, "abc"},
        {"type=\"NullString\"", Text("abc"), "abc"},
        {"type=\"VarString\"", TBytes{0, 3} + Text("abcd"), "abc"},
        {"type=\"LengthString\"", TBytes{0, 5} + Text("abc"), "abc"},
        {"type=\"LengthString\"", TBytes{0, 0} + Text("abc"), ""},
        {"type=\"LengthString\"", TBytes{0, 1} + Text("abc"), ""},
        {"type=\"LengthString\"", TBytes{0, 2} + Text("abc"), ""},
        {"type=\"VarStringBytePrefix\"", TBytes{3} + Text("abc"), "abc"},
        {"type=\"String\" size=\"8\"", Text("ab") + TBytes{0} + Text("cdefg"), "ab"},
        {"type=\"String\" size=\"3\"", Text("abcdef"), "abc"},
        {"type=\"MACAddress\"", {0x02, 0, 0, 0x12, 0x34, 0x56}, "020000123456"},
    };
    for (const Row& row : rows)
    {
        Reset();
        Fields(OneField(row.attributes));
        Parse(row.data);
        EXPECT_EQ(row.text, StringOf("V")) << row.attributes;
    }

    // There is no Reset here, so V still holds the MAC text of the last row and the parse has to
    // replace it with binary data.
    Fields(OneField("type=\"VarByteArray\"") + "<Field name=\"A\" propertyPath=\"A\" type=\"IPV4Address\"/>");
    // Bytes 0 and 2 are the length, AB CD the value, and the address starts right behind it, so a
    // wrong length would also spoil A.
    Parse({0, 2, 0xAB, 0xCD, 127, 0, 0, 9});
    EXPECT_EQ((TBytes{0xAB, 0xCD}), BinaryOf("V"));
    // The address must be stored as a socket address and not as text, which a comparison of
    // strings alone would not show.
    EXPECT_EQ(QD_VT_SOCKETADDRESS, Existing("A")->GetValueType());
    EXPECT_EQ("127.0.0.9", std::string(Existing("A")->ToSocketAddress(nullptr).GetHost().GetBuffer()));
}

TEST_F(QDPCFieldCodingTest, PositionsOffsetsAndDefaults)
{
    // "offset" 10 puts the field at byte 24 whatever came before; 0 follows on.
    Fields(OneField("type=\"Byte\"") + "<Field name=\"G\" propertyPath=\"G\" type=\"Byte\" offset=\"10\"/>" +
           "<Field name=\"H\" propertyPath=\"H\" type=\"Byte\" offset=\"0\"/>");
    Property("V")->SetByte(1);
    Property("G")->SetByte(2);
    Property("H")->SetByte(3);
    // V is written at byte 14, the first data byte, and G at 14 + 10 = 24. The nine bytes between
    // them are filled with zeros, and H follows G directly at 25.
    EXPECT_EQ((TBytes{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3}), Build());

    // A reply that ends before a field leaves the position and stores the defaults by type.
    Reset();
    Fields(OneField("type=\"UShort\"") +
           "<Field name=\"D1\" propertyPath=\"D1\" type=\"ULong\" defaultValue=\"70000\"/>"
           "<Field name=\"D2\" propertyPath=\"D2\" type=\"VarByteArray\" defaultValue=\"0xABC\"/>"
           "<Field name=\"D3\" propertyPath=\"D3\" type=\"NullString\" defaultValue=\"none\"/>"
           "<Field name=\"D4\" propertyPath=\"D4\" type=\"MACAddress\" defaultValue=\"001122334455\"/>"
           "<Field name=\"D5\" propertyPath=\"D5\" type=\"Byte\"/>");
    // The two bytes are used up by V, so D1 to D5 each begin exactly at the end of the data. That
    // case takes the default. A field that begins inside the data but runs past its end is refused
    // instead, as the ULong row of BodiesPastTheDataFailBeforeAnyPropertyIsWritten shows.
    Parse({0, 7});
    EXPECT_EQ("7", StringOf("V"));
    EXPECT_EQ("70000", StringOf("D1"));
    // The default has an odd number of hex digits, so the first byte comes from one digit alone:
    // ABC is read as 0A BC.
    EXPECT_EQ((TBytes{0x0A, 0xBC}), BinaryOf("D2"));
    EXPECT_EQ("none", StringOf("D3"));
    EXPECT_TRUE(Existing("D4")->IsEmpty()) << "a MAC address takes no default";
    // The property is created even though the field has no data and no default; it just has no
    // value. Existing() would otherwise return null here.
    EXPECT_TRUE(Existing("D5")->IsEmpty());
}

TEST_F(QDPCFieldCodingTest, FieldNameMapNarrowsAndRedirects)
{
    SModuleTestDocument doc = ModuleParse("<Function deviceType=\"00\" function=\"0100\" packetType=\"P\">"
                                          "<FieldName name=\"B\" propertyPath=\"Mapped\"/></Function>");
    CQDPCFunction function;
    function.Load(&m_Driver, doc.Root());
    // From here on both Build and Parse work with the map, as both pass m_pFunction to the format.
    m_pFunction = &function;
    Fields("<Field name=\"A\" propertyPath=\"A\" type=\"UShort\"/><Field name=\"B\" propertyPath=\"B\" type=\"Byte\"/>");
    Property("A")->SetUShort(0x0102);
    Property("Mapped")->SetByte(9);
    EXPECT_EQ((TBytes{1, 2, 9}), Build()) << "building writes every field, with the mapped path";

    Reset();
    // A is a UShort and covers 5 and 6. It is not stored, but its two bytes must still be stepped
    // over, or B would read 5 instead of 7.
    Parse({5, 6, 7});
    EXPECT_EQ("<none>", StringOf("A")) << "a field the map does not name is skipped by its size";
    EXPECT_EQ("7", StringOf("Mapped"));
}

TEST_F(QDPCFieldCodingTest, ModifiedFlagDecidesTheResult)
{
    Fields(OneField("type=\"Byte\"") + "<Field name=\"R\" propertyPath=\"R\" type=\"Byte\">"
                                       "<Field name=\"X\" propertyPath=\"X\" type=\"Byte\"/></Field>");
    Property("V")->SetByte(1);
    Property("R")->SetByte(1);
    // The value 1 set on R is the record count, and this unnamed child is the record itself.
    // Unnamed records are reached by index, as in the path R.0.X used below.
    Property("R")->AddChild(nullptr)->FindProperty("X", true)->SetByte(5);
    bool modified = false;
    Build(&modified);
    EXPECT_TRUE(modified);
    // Clears the marks left by setting the values above. The next build then has the same bytes to
    // write but nothing modified to report.
    m_pTarget->ResetModifyProperties();
    EXPECT_EQ((TBytes{1, 1, 5}), Build(&modified));
    EXPECT_FALSE(modified);
    // V and R stay unmodified, so a true result can only come from the field inside the record.
    Existing("R.0.X")->SetByte(6);
    Build(&modified);
    EXPECT_TRUE(modified) << "a modified record counts";
}

TEST_F(QDPCFieldCodingTest, BuildsRecordLists)
{
    const std::string record = "<Field name=\"X\" propertyPath=\"X\" type=\"Byte\"/>";
    struct Row
    {
        const char* terminate;
        // The value given to the list property. The property has three records in each row, so a
        // count of 2 or 0 shows that the value decides how many are written, not the number of
        // children.
        unsigned long count;
        TBytes expected;
    } rows[] = {
        {"", 2, {2, 10, 11}},
        {"", 0, {0}},
        {"terminate=\"FF\"", 0, {0, 0xFF}},
        {"terminate=\"FFFF\"", 3, {3, 10, 11, 12, 0xFF, 0xFF}},
    };
    for (const Row& row : rows)
    {
        Reset();
        Fields("<Field name=\"F\" propertyPath=\"V\" type=\"Byte\" " + std::string(row.terminate) + ">" + record +
               "</Field>");
        CQDProperty* list = Property("V");
        list->SetULong(row.count);
        // The records hold 10, 11 and 12, so a count of 2 writes 2, 10, 11, and the terminator, if
        // there is one, follows the last record written, or the count itself when it is 0.
        for (int i = 0; i < 3; ++i)
            list->AddChild(nullptr)->FindProperty("X", true)->SetByte(static_cast<unsigned char>(10 + i));
        EXPECT_EQ(row.expected, Build()) << row.terminate << " " << row.count;
    }
    // Without the property the terminator is still written.
    Reset();
    Fields("<Field name=\"F\" propertyPath=\"Absent\" type=\"Byte\" terminate=\"FF\">" + record + "</Field>");
    EXPECT_EQ((TBytes{0, 0xFF}), Build());
}

TEST_F(QDPCFieldCodingTest, ParsesRecordListsWithinTheirCaps)
{
    const std::string record = "<Field name=\"X\" propertyPath=\"X\" type=\"Byte\"/>";
    // The field T behind the list shows where the list stopped reading: it gets the right byte
    // only if the list took neither too few nor too many.
    const auto list = [&](const std::string& attributes, const std::string& inner) {
        Fields("<Field name=\"F\" propertyPath=\"V\" " + attributes + ">" + inner + "</Field>" +
               "<Field name=\"T\" propertyPath=\"T\" type=\"Byte\"/>");
    };
    // A count of 2 reads two records after removing what the property had.
    list("type=\"Byte\"", record);
    Property("V")->AddChild("old");
    Parse({2, 10, 11, 99});
    EXPECT_EQ(2, Existing("V")->GetChildCount());
    EXPECT_EQ("10", StringOf("V.0.X"));
    EXPECT_EQ("11", StringOf("V.1.X"));
    EXPECT_EQ("99", StringOf("T"));
    // The property still has the two records of the parse before, so this also checks that a count
    // of 0 empties the list. T then takes the next byte.
    Parse({0, 42});
    EXPECT_EQ(0, Existing("V")->GetChildCount());
    EXPECT_EQ("42", StringOf("T"));

    // Terminated lists consume their terminator.
    list("type=\"Byte\" terminate=\"FF\"", record);
    // The count is 0, yet records are read up to the terminator: 10 and 11 are stored, FF is
    // consumed, and T gets 7.
    Parse({0, 10, 11, 0xFF, 7});
    EXPECT_EQ(2, Existing("V")->GetChildCount());
    EXPECT_EQ("7", StringOf("T"));
    list("type=\"Byte\" terminate=\"FFFF\"", record);
    // The whole terminator is compared at the start of each record. FF 01 does not match, so FF is
    // a record; 01 FF does not match, so 01 is one too; FF FF matches and ends the list, leaving 8
    // for T.
    Parse({0, 0xFF, 0x01, 0xFF, 0xFF, 8});
    EXPECT_EQ(2, Existing("V")->GetChildCount()) << "one 0xFF is a record of a \"FFFF\" list";
    EXPECT_EQ("8", StringOf("T"));

    // A count above the bytes left reads no more records than they hold.
    list("type=\"ULong\"", record);
    // The count reads as 0xFFFFFFFF, but three bytes are left and each record needs one, so three
    // records are made and the loop stays bounded by the data.
    Parse({0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3});
    EXPECT_EQ(3, Existing("V")->GetChildCount());
    // A record that occupies no byte ends the list.
    list("type=\"UShort\"", "<Field name=\"P\" propertyPath=\"P\" type=\"Password\"/>");
    // The count is 0x0100, that is 256. A Password field takes no byte when parsed, so the data
    // would never run out and the byte cap could not stop the list; it ends after one record and T
    // still reads 5.
    Parse({0x01, 0x00, 5});
    EXPECT_EQ(1, Existing("V")->GetChildCount());
    EXPECT_EQ("5", StringOf("T"));
}

TEST_F(QDPCFieldCodingTest, BodiesPastTheDataFailBeforeAnyPropertyIsWritten)
{
    // Three ways to run past the end: a terminated list whose terminator never comes, a string
    // that claims 9 bytes but has 1, and a ULong with 2 of its 4 bytes.
    const std::vector<std::pair<std::string, TBytes>> rows = {
        {"<Field name=\"R\" propertyPath=\"V\" type=\"Byte\" terminate=\"FF\"><Field name=\"X\" type=\"Byte\"/></Field>",
         {0, 10, 11}},
        {"<Field name=\"S\" propertyPath=\"S\" type=\"VarString\"/>", {0, 9, 'a'}},
        {"<Field name=\"U\" propertyPath=\"U\" type=\"ULong\"/>", {0, 0}},
    };
    for (const auto& row : rows)
    {
        Reset();
        Fields("<Field name=\"First\" propertyPath=\"First\" type=\"Byte\"/>" + row.first);
        EXPECT_EQ("EQDInvalidParamException", ModuleExceptionName([&] { Parse(TBytes{1} + row.second); })) << row.first;
        // First is a valid field at the front with its byte present. It must still be absent, so
        // the whole body has to be checked before the first value is stored.
        EXPECT_EQ(nullptr, Existing("First")) << row.first;
    }
}

TEST_F(QDPCFieldCodingTest, BuildRefusesWhatTheWireCannotHold)
{
    Fields(OneField("type=\"VarStringBytePrefix\""));
    // 256 is one more than a one-byte prefix can express. The 255 characters below are the largest
    // text it allows and give 255 + 1 = 256 bytes.
    Property("V")->SetString(CQDString(std::string(256, 'a').c_str()));
    EXPECT_EQ("EQDInvalidParamException", ModuleExceptionName([&] { Build(); }));
    Property("V")->SetString(CQDString(std::string(255, 'a').c_str()));
    EXPECT_EQ(256u, Build().size());

    Fields(OneField("type=\"VarString\""));
    // The two-byte prefix could express 600, so here the limit is the packet, which holds 512
    // bytes including the header.
    Property("V")->SetString(CQDString(std::string(600, 'a').c_str()));
    EXPECT_EQ("EQDInvalidParamException", ModuleExceptionName([&] { Build(); })) << "past the packet's capacity";
}

TEST_F(QDPCFieldCodingTest, PasswordForms)
{
    Fields(OneField("type=\"Password\""));
    // The password belongs to the target itself and not to a property, so V plays no part in what
    // this field writes.
    m_pTarget->SetPassword("abc");
    struct Row
    {
        int cipherType; // -1: no property
        TBytes expected;
    } rows[] = {
        {-1, TBytes{0, 3} + Text("abc")},
        {0, TBytes{0, 3} + Text("abc")},
        {1, TBytes{0, 6} + Text("YWJj\r\n")},
        {2, TBytes{0, 32} + Text("900150983cd24fb0d6963f7d28e17f72")},
        {0xFFFF, TBytes{0, 0}},
    };
    for (const Row& row : rows)
    {
        // Removes the whole Info branch, since a CipherType that exists with some value would not
        // test the case of no property.
        if (row.cipherType < 0)
            m_pTarget->GetRootProperty()->RemoveChild("Info");
        else
            Property("Info.CipherType")->SetUShort(static_cast<unsigned short>(row.cipherType));
        EXPECT_EQ(row.expected, Build()) << row.cipherType;
    }

    // The last row left 0xFFFF behind, which sends no text at all, so the plain form must be set
    // again for the length to matter.
    Property("Info.CipherType")->SetUShort(0);
    m_pTarget->SetPassword(std::string(513, 'p').c_str());
    EXPECT_EQ("EQDInvalidParamException", ModuleExceptionName([&] { Build(); }));
}

TEST_F(QDPCFieldCodingTest, HashedPasswordWhenTheDeviceAsksForIt)
{
    Fields(OneField("type=\"PasswordHash\""));
    m_pTarget->SetPassword("pass");
    // Set before the first build, so the switch to the 32-digit form below follows from the one
    // property added between the builds.
    Property("MACAddress")->SetString(CQDString("00-11-22-33-44-55"));
    EXPECT_EQ((TBytes{0, 4} + Text("pass")), Build()) << "the device did not ask";
    Property("QDPC.00_0100.SupportPasswordAuthType")->SetUShort(1);
    EXPECT_EQ((TBytes{0, 32} + Text("e933f3316786ff8c6b05644790cc8480")), Build());
    // The device still asks for the hashed form here, so the empty password takes precedence over
    // that request and only a zero length is written.
    m_pTarget->SetPassword("");
    EXPECT_EQ((TBytes{0, 0}), Build()) << "an empty password is sent plain";
}

TEST_F(QDPCFieldCodingTest, WEPKeys)
{
    Fields(OneField("type=\"WEPKeyInfo\""));
    // V does not exist yet, so this has to come before Property() creates it below.
    EXPECT_EQ(TBytes(4, 0), Build()) << "no keys";
    CQDProperty* keys = Property("V");
    CQDProperty* group = keys->AddChild("Group");
    group->AddChild("0")->SetBinary("ABCDE", 5);
    group->AddChild("2")->SetBinary("FGHIJ", 5);
    // A key entry without a value. It adds nothing to the output, so three keys are sent and not
    // four.
    group->AddChild("3");
    // Seven characters, of which KLMNO is sent. With ABCDE and FGHIJ that makes 15 key bytes
    // behind the 4 leading ones, 19 in all.
    keys->AddChild("Loose")->SetString(CQDString("KLMNOPQ"));
    // Keys 0 and 2 of the group, then the loose one at index 2 (the count so far), cut to 5.
    EXPECT_EQ((TBytes{0x00, 0x05, 3, 5} + Text("ABCDEFGHIJKLMNO")), Build());
}

} // namespace
