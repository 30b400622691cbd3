// The QDPC definitions: functions, fields, data layouts, packet formats, lists and the driver's
// version map, as read from "QDPC" documents.
#include <gtest/gtest.h>

#include <string>

#include "QDMDQDPC.h"
#include "QDPCCompareVersion.h"
#include "QDPCField.h"
#include "QDPCFieldList.h"
#include "QDPCFunction.h"
#include "QDPCPacketDataFormat.h"
#include "QDPCPacketFormat.h"
#include "QDPCPacketList.h"
#include "support/ModuleTestSupport.h"

namespace
{

// Parses short XML texts, loads them into the definition classes and compares what the getters and
// lookups then return. Bad input is checked through the helpers, which turn a load error into the
// name of the offending attribute and a clean load into an empty text. Functions and fields load
// without a driver, while data layouts and packet formats need one, because its version map turns
// their version text into a number. That number then takes part in choosing a layout for a device.
// Several tests also look at what remains in a list or driver after a failed load, a second load
// or a release.
std::string LoadFunctionError(const std::string& element)
{
    SModuleTestDocument doc = ModuleParse(element);
    CQDPCFunction function;
    // A null driver is enough here, since the attributes under test are read without one.
    return ModuleDefineErrorAttribute([&] { function.Load(nullptr, doc.Root()); });
}

// The fields are wrapped in a root element because the list loads the children of the element it
// is given.
std::string LoadFieldError(const std::string& fields)
{
    SModuleTestDocument doc = ModuleParse("<Format>" + fields + "</Format>");
    CQDPCFieldList list;
    return ModuleDefineErrorAttribute([&] { list.Load(doc.Root()); });
}

// A driver loaded from the children of a "QDPC" root; the error attribute of the load.
std::string LoadDriver(CQDMDQDPC& driver, const std::string& children)
{
    // May be called again on the same driver, which is how the version map test observes a reload.
    SModuleTestDocument doc = ModuleParse("<QDPC>" + children + "</QDPC>");
    return ModuleDefineErrorAttribute([&] { driver.LoadDefinitionRoot(doc.Root()); });
}

} // namespace

TEST(QDPCDefinitionsTest, CompareVersion)
{
    // Version -1 stands for unmapped and ranks above every mapped version: 3 against -1 gives -1,
    // and -1 against 0 gives 1. Two unmapped versions are equal.
    EXPECT_EQ(0, QDPCCompareVersion(-1, -1));
    EXPECT_EQ(-1, QDPCCompareVersion(3, -1));
    EXPECT_EQ(1, QDPCCompareVersion(-1, 0));
    // For two mapped versions the result is their difference, 5 - 3 = 2, so callers can rely on
    // the sign but not on a fixed 1 or -1.
    EXPECT_EQ(2, QDPCCompareVersion(5, 3));
    EXPECT_EQ(-2, QDPCCompareVersion(3, 5));
}

TEST(QDPCDefinitionsTest, FunctionAttributeErrors)
{
    struct SCase
    {
        const char* szName;
        const char* szElement;
        const char* szAttribute;
    };
    // Each faulty row breaks one attribute and leaves the others good, so the reported name can
    // come from that attribute alone. The last row shows that these three attributes are
    // sufficient.
    const SCase cases[] = {
        {"no deviceType", "<Function function=\"0100\" packetType=\"P\"/>", "deviceType"},
        {"deviceType of one character", "<Function deviceType=\"0\" function=\"0100\" packetType=\"P\"/>", "deviceType"},
        {"deviceType not hex", "<Function deviceType=\"zz\" function=\"0100\" packetType=\"P\"/>", "deviceType"},
        {"no function", "<Function deviceType=\"00\" packetType=\"P\"/>", "function"},
        {"function of three characters", "<Function deviceType=\"00\" function=\"100\" packetType=\"P\"/>", "function"},
        {"no packetType", "<Function deviceType=\"00\" function=\"0100\"/>", "packetType"},
        {"complete", "<Function deviceType=\"00\" function=\"0100\" packetType=\"P\"/>", ""},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.szAttribute, LoadFunctionError(c.szElement)) << c.szName;
}

TEST(QDPCDefinitionsTest, FunctionValuesFlagsAndFieldMap)
{
    SModuleTestDocument doc = ModuleParse(
        "<Function deviceType=\"0A\" function=\"01fF\" packetType=\"Sx\" deviceNumber=\"7F\" condition=\"Check\""
        " onTimeout=\"FALSE\" onError=\"0\" onErrorWithData=\"maybe\" errorWithDataOK=\"True\" onUnsupported=\"\""
        " forceSetup=\"2\" saveDeviceNumber=\"true\">"
        "<FieldName name=\"IPAddress\" propertyPath=\"Net.IP\"/><FieldName name=\"Mask\"/>"
        "<FieldName propertyPath=\"Ignored\"/><FieldName name=\"IPAddress\" propertyPath=\"Net.IP2\"/><Other name=\"X\"/>"
        "</Function>");
    CQDPCFunction f;
    f.Load(nullptr, doc.Root());
    // The name is the device type followed by the function code as written, \"0A\" and \"01fF\",
    // with the case kept.
    EXPECT_STREQ("0A01fF", f.GetName().GetBuffer());
    // Only the first letter of \"Sx\" counts for a function; data layouts treat their packetType
    // as a set of letters instead.
    EXPECT_EQ('S', f.GetPacketType());
    EXPECT_EQ(0x0A, f.GetDeviceType());
    // The four hex digits are read as two bytes in text order, whatever their case: \"01\" gives
    // 0x01 and \"fF\" gives 0xFF.
    EXPECT_EQ(0x01, f.GetFunctionCode()[0]);
    EXPECT_EQ(0xFF, f.GetFunctionCode()[1]);
    EXPECT_STREQ("7F", f.GetDeviceNumberText().GetBuffer());
    EXPECT_STREQ("Check", f.GetCondition().GetBuffer());
    // The flags accept true and false in any case as well as numbers, where 0 is false and 2 is
    // true. An empty text, like an unreadable one, leaves the default in place.
    EXPECT_FALSE(f.IsOnTimeout());
    EXPECT_FALSE(f.IsOnError());
    EXPECT_TRUE(f.IsOnErrorWithData()) << "an unreadable text keeps the default";
    EXPECT_TRUE(f.IsErrorWithDataOK());
    EXPECT_TRUE(f.IsOnUnsupported());
    EXPECT_TRUE(f.IsForceSetup());
    EXPECT_TRUE(f.IsSaveDeviceNumber());
    EXPECT_FALSE(f.IsSendUnencryption());

    // Once a function has named FieldName children, only those fields are used. The child without
    // a name and the element called Other add nothing.
    EXPECT_TRUE(f.IsFieldUsed("IPAddress"));
    EXPECT_TRUE(f.IsFieldUsed("Mask"));
    EXPECT_FALSE(f.IsFieldUsed("X"));
    // The name occurs twice, and the later path replaces the earlier one.
    EXPECT_STREQ("Net.IP2", f.GetFieldPropertyPath("IPAddress").GetBuffer());
    EXPECT_STREQ("", f.GetFieldPropertyPath("Mask").GetBuffer());

    // With no FieldName children there is no restriction, so a field of any name counts as used.
    CQDPCFunction open;
    SModuleTestDocument plain = ModuleParse("<Function deviceType=\"00\" function=\"0100\" packetType=\"P\"/>");
    open.Load(nullptr, plain.Root());
    EXPECT_TRUE(open.IsFieldUsed("Anything"));
}

TEST(QDPCDefinitionsTest, FieldTypesSizesAndTerminators)
{
    SModuleTestDocument doc = ModuleParse(
        "<Format>"
        "<Field name=\"a\" type=\"byte\"/>"
        "<Field name=\"b\" type=\"String\" size=\"8\" offset=\"10\" propertyPath=\"P.b\" defaultValue=\"x\"/>"
        "<Field name=\"c\" type=\"Teapot\"/>"
        "<Field name=\"d\"/>"
        "<Field name=\"e\" type=\"ULONG\" size=\"abc\"/>"
        "<Field name=\"f\" type=\"UShort\" terminate=\"ffff\"><Field name=\"r\" type=\"Byte\"/></Field>"
        "<Field name=\"g\" type=\"Byte\" terminate=\"ff\"> </Field>"
        "<Field name=\"h\" type=\"MACAddress\" size=\"8\"/>"
        "<Other name=\"skipped\"/>"
        "</Format>");
    CQDPCFieldList list;
    list.Load(doc.Root());
    // Nine children go in and eight fields come out, because elements other than Field are
    // skipped. An unknown or missing type does not drop a field; it is kept with the unknown type
    // and size 0.
    ASSERT_EQ(8, list.GetCount());
    struct SExpect
    {
        QDPC_FIELD_TYPE eType;
        int nSize, nOffset, nTerminate;
        bool bRecords;
    };
    // A type of fixed width supplies its own size when the attribute is missing or does not read,
    // so the ULONG with \"abc\" gets 4. A larger size is kept, as for the MACAddress with 8.
    // Offset -1 means that the field has no place of its own. The field holding only a blank has
    // no records; a nested Field is needed for that.
    const SExpect expected[] = {
        {QDPC_FIELD_BYTE, 1, -1, CQDPCField::kTerminateNone, false},
        {QDPC_FIELD_STRING, 8, 10, CQDPCField::kTerminateNone, false},
        {QDPC_FIELD_UNKNOWN, 0, -1, CQDPCField::kTerminateNone, false},
        {QDPC_FIELD_UNKNOWN, 0, -1, CQDPCField::kTerminateNone, false},
        {QDPC_FIELD_ULONG, 4, -1, CQDPCField::kTerminateNone, false},
        {QDPC_FIELD_USHORT, 2, -1, CQDPCField::kTerminateFFFF, true},
        {QDPC_FIELD_BYTE, 1, -1, CQDPCField::kTerminateFF, false},
        {QDPC_FIELD_MAC_ADDRESS, 8, -1, CQDPCField::kTerminateNone, false},
    };
    for (int i = 0; i < list.GetCount(); ++i)
    {
        SCOPED_TRACE(list.GetAt(i)->GetName().GetBuffer());
        EXPECT_EQ(expected[i].eType, list.GetAt(i)->GetType());
        EXPECT_EQ(expected[i].nSize, list.GetAt(i)->GetSize());
        EXPECT_EQ(expected[i].nOffset, list.GetAt(i)->GetOffset());
        EXPECT_EQ(expected[i].nTerminate, list.GetAt(i)->GetTerminate());
        EXPECT_EQ(expected[i].bRecords, list.GetAt(i)->HasRecords());
    }
    EXPECT_STREQ("P.b", list.GetAt(1)->GetPropertyPath().GetBuffer());
    EXPECT_STREQ("x", list.GetAt(1)->GetDefaultValue().GetBuffer());
    EXPECT_EQ(1, list.GetAt(5)->GetFieldList()->GetCount());

    // Every type name of the table, whatever its case.
    const char* const names[] = {"Byte", "ByteArray", "NullByteArray", "VarByteArray", "VarByteArrayBytePrefix",
                                 "String", "NullString", "VarString", "VarStringBytePrefix", "LengthString",
                                 "IPV4Address", "MACAddress", "ULong", "UShort", "LEUShort", "Password",
                                 "PasswordHash", "CipherKey", "WEPKeyInfo"};
    // The loop index doubles as the expected enumeration value, so the names must stand in the
    // order of the enumeration, and the bound 19 has to grow with the array. The text is put in
    // upper case first, as the lookup is given it here.
    for (int i = 0; i < 19; ++i)
        EXPECT_EQ(i, CQDPCField::TypeFromText(CQDString(names[i]).ToUpper())) << names[i];
}

TEST(QDPCDefinitionsTest, FieldErrorsNameTheAttribute)
{
    struct SCase
    {
        const char* szName;
        const char* szFields;
        const char* szAttribute;
    };
    // Text and array types need an explicit size, and 0 is accepted while a missing or negative
    // one is not. Types of fixed width refuse a size below their width: 2 is less than 4 for
    // ULong, 5 is less than 6 for MACAddress. An error in a nested field passes out through the
    // outer one.
    const SCase cases[] = {
        {"no name", "<Field type=\"Byte\"/>", "name"},
        {"empty name", "<Field name=\"\" type=\"Byte\"/>", "name"},
        {"String without size", "<Field name=\"s\" type=\"String\"/>", "size"},
        {"ByteArray without size", "<Field name=\"s\" type=\"ByteArray\"/>", "size"},
        {"negative size", "<Field name=\"s\" type=\"NullString\" size=\"-1\"/>", "size"},
        {"ULong narrower than 4", "<Field name=\"s\" type=\"ULong\" size=\"2\"/>", "size"},
        {"MACAddress narrower than 6", "<Field name=\"s\" type=\"MACAddress\" size=\"5\"/>", "size"},
        {"bad nested field", "<Field name=\"n\" type=\"Byte\"><Field type=\"Byte\"/></Field>", "name"},
        {"String with size 0", "<Field name=\"s\" type=\"String\" size=\"0\"/>", ""},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.szAttribute, LoadFieldError(c.szFields)) << c.szName;

    SModuleTestDocument doc = ModuleParse("<F><Field name=\"a\" type=\"Byte\"/><Field type=\"Byte\"/><Field name=\"c\"/></F>");
    CQDPCFieldList list;
    EXPECT_EQ("name", ModuleDefineErrorAttribute([&] { list.Load(doc.Root()); }));
    // Loading stops at the second field, so the third is not reached, and the failing field itself
    // is not in the list.
    EXPECT_EQ(1, list.GetCount()) << "the fields loaded before the error stay";
}

TEST(QDPCDefinitionsTest, VersionMap)
{
    CQDMDQDPC driver;
    // An empty root leaves the driver with the default map, which the table below checks.
    ASSERT_EQ("", LoadDriver(driver, ""));
    struct SCase
    {
        const char* szText;
        int nVersion;
    };
    // One character is looked up directly, while two are read as the hex code of a character:
    // \"4E\" is 'N', which maps to 8. An empty text gives 0, and a character without an entry
    // gives -1.
    const SCase texts[] = {{"", 0}, {"A", 0}, {"E", 0}, {"3", 3}, {"8", 8}, {"9", -1}, {"F", 1},
                           {"L", 7}, {"M", 7},  {"N", 8}, {"4E", 8}, {"zz", -1}, {"O", -1}};
    for (const SCase& c : texts)
        EXPECT_EQ(c.nVersion, driver.VersionTextToNumber(CQDString(c.szText))) << '"' << c.szText << '"';
    EXPECT_EQ(0, driver.VersionCharToNumber(0));

    // An entry names its character by hex code or by text. Hex 41 is 'A' and replaces the default
    // 0 with 5, and of \"9x\" only the first character is used.
    ASSERT_EQ("", LoadDriver(driver, "<VersionMap hex=\"41\" varsionNumber=\"5\"/><VersionMap char=\"P\"/>"
                                     "<VersionMap char=\"9x\" varsionNumber=\"nine\"/><VersionMap hex=\"zz\" varsionNumber=\"3\"/>"
                                     "<VersionMap char=\"Q\" versionNumber=\"4\"/>"));
    EXPECT_EQ(5, driver.VersionCharToNumber('A'));
    // The entry for P has no number and is passed over, so the character stays unmapped.
    EXPECT_EQ(-1, driver.VersionCharToNumber('P'));
    EXPECT_EQ(0, driver.VersionCharToNumber('9')) << "a number that does not read gives 0";
    EXPECT_EQ(-1, driver.VersionCharToNumber('Q')) << "only the attribute \"varsionNumber\" counts";

    ASSERT_EQ("", LoadDriver(driver, ""));
    EXPECT_EQ(0, driver.VersionCharToNumber('A')) << "every load starts from the default map";
}

TEST(QDPCDefinitionsTest, DataLayoutsAndTheirChoice)
{
    CQDMDQDPC driver;
    // The receive layouts carry no version, and version 9 has no entry in the map, so that send
    // layout becomes unmapped.
    SModuleTestDocument doc = ModuleParse(
        "<PacketFormat deviceType=\"00\" function=\"0100\" propertyPath=\"QDPC.00_0100\" version=\"2\" forceEncrypts=\"1\">"
        "<SendDataFormat version=\"1\"><Field name=\"one\" type=\"Byte\"/></SendDataFormat>"
        "<SendDataFormat version=\"2\"><Field name=\"two-a\" type=\"Byte\"/></SendDataFormat>"
        "<SendDataFormat version=\"2\"><Field name=\"two-b\" type=\"Byte\"/></SendDataFormat>"
        "<SendDataFormat version=\"9\"><Field name=\"unmapped\" type=\"Byte\"/></SendDataFormat>"
        "<RecvDataFormat result=\"0000\" packetType=\"pq\"><Field name=\"ok\" type=\"Byte\"/></RecvDataFormat>"
        "<RecvDataFormat><Field name=\"any\" type=\"Byte\"/></RecvDataFormat>"
        "<Other/>"
        "</PacketFormat>");
    CQDPCPacketFormat format;
    format.Load(&driver, doc.Root());
    EXPECT_STREQ("000100", format.GetName().GetBuffer());
    EXPECT_STREQ("QDPC.00_0100", format.GetPropertyPath().GetBuffer());
    EXPECT_EQ(2, format.GetVersion());
    EXPECT_TRUE(format.IsForceEncrypts());
    // Only the send layouts are counted; the two receive layouts and the unknown element are not.
    EXPECT_EQ(4, format.GetSendDataFormatCount());

    // Layouts have no name of their own, so the name of the first field tells which one was
    // chosen.
    auto sendName = [&](int version) -> std::string {
        const CQDPCPacketDataFormat* layout = format.FindSendDataFormat(&driver, version, 'P');
        return layout == nullptr ? "none" : layout->GetAt(0)->GetName().GetBuffer();
    };
    // Device version 3 admits the layouts of versions 1, 2 and 2 again; the highest is 2, and the
    // later of the two wins.
    EXPECT_EQ("two-b", sendName(3)) << "highest version, the later of equal ones";
    EXPECT_EQ("one", sendName(1));
    // The lowest mapped layout asks for version 1, so a device of version 0 gets none.
    EXPECT_EQ("none", sendName(0));
    // Version -1 ranks above 9's neighbours in the map and above all mapped layouts, so every
    // layout fits such a device, and the unmapped one is the highest of them.
    EXPECT_EQ("unmapped", sendName(-1)) << "an unmapped layout serves unmapped devices, and wins for them";

    auto recvName = [&](const unsigned char* result, unsigned char letter) -> std::string {
        const CQDPCPacketDataFormat* layout = format.FindRecvDataFormat(&driver, 0, result, letter);
        return layout == nullptr ? "none" : layout->GetAt(0)->GetName().GetBuffer();
    };
    const unsigned char ok[2] = {0, 0};
    const unsigned char failed[2] = {0, 1};
    // Both receive layouts fit here. Fitting the result and letter more closely earns no
    // preference, so document order decides.
    EXPECT_EQ("any", recvName(ok, 'p')) << "equal versions: the later one";
    const CQDPCPacketDataFormat* okLayout = format.FindDataFormat(&driver, true, 0, ok, 'q');
    ASSERT_NE(nullptr, okLayout);
    EXPECT_TRUE(okLayout->Matches(&driver, 0, ok, 'p'));
    EXPECT_TRUE(okLayout->Matches(&driver, 0, nullptr, 0));
    // Result 0001 differs from the 0000 the first layout asks for, which leaves only the layout
    // without conditions. The letter r below rules the first one out in the same way.
    EXPECT_EQ("any", recvName(failed, 'p'));
    EXPECT_EQ("any", recvName(ok, 'r'));
}

TEST(QDPCDefinitionsTest, DataLayoutMatching)
{
    // No definitions are loaded into this driver, yet \"3\" reads as 3 below, so the default map
    // is there from construction.
    CQDMDQDPC driver;
    SModuleTestDocument doc = ModuleParse("<RecvDataFormat version=\"3\" result=\"0000\" packetType=\"pq\"/>");
    CQDPCPacketDataFormat layout;
    layout.Load(&driver, doc.Root());
    const unsigned char ok[2] = {0, 0};
    const unsigned char failed[2] = {0, 1};
    struct SCase
    {
        const char* szName;
        int nVersion;
        const unsigned char* result;
        unsigned char letter;
        bool bMatches;
    };
    // A layout fits when the device version is at least its own, the result is equal and the
    // letter is among its letters. A null result or a letter of 0 drops that condition. Device
    // version 4 therefore fits a layout of version 3, version 2 does not, and -1 fits because it
    // ranks above 3.
    const SCase cases[] = {
        {"all fit", 3, ok, 'p', true},      {"second letter", 4, ok, 'q', true},
        {"other letter", 3, ok, 'r', false}, {"no letter", 3, ok, 0, true},
        {"other result", 3, failed, 'p', false}, {"no result given", 3, nullptr, 'p', true},
        {"older device", 2, ok, 'p', false}, {"unmapped device", -1, ok, 'p', true},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.bMatches, layout.Matches(&driver, c.nVersion, c.result, c.letter)) << c.szName;

    SModuleTestDocument unmapped = ModuleParse("<RecvDataFormat version=\"9\"/>");
    CQDPCPacketDataFormat onlyUnmapped;
    onlyUnmapped.Load(&driver, unmapped.Root());
    EXPECT_EQ(-1, onlyUnmapped.GetVersion());
    // Even 8, the highest number in the default map, ranks below an unmapped layout, so only an
    // unmapped device fits it.
    EXPECT_FALSE(onlyUnmapped.Matches(&driver, 8, nullptr, 0));
    EXPECT_TRUE(onlyUnmapped.Matches(&driver, -1, nullptr, 0));
}

TEST(QDPCDefinitionsTest, MacFieldOffset)
{
    struct SCase
    {
        const char* szName;
        const char* szFields;
        int nOffset;
    };
    // A field without an offset starts where the one before it ended, and a field with an offset
    // moves that position: the UShort placed at 10 takes two bytes, so the address begins at 12.
    // An offset on the address field itself overrides the running position, giving 20 and not 4.
    // Since 0 is a real position, a layout without such a field reports -1.
    const SCase cases[] = {
        {"at the start", "<Field name=\"m\" type=\"MACAddress\"/>", 0},
        {"after four bytes", "<Field name=\"a\" type=\"ULong\"/><Field name=\"m\" type=\"MACAddress\"/>", 4},
        {"after a placed field",
         "<Field name=\"a\" type=\"Byte\"/><Field name=\"b\" type=\"UShort\" offset=\"10\"/><Field name=\"m\" type=\"MACAddress\"/>",
         12},
        {"placed itself", "<Field name=\"a\" type=\"ULong\"/><Field name=\"m\" type=\"MACAddress\" offset=\"20\"/>", 20},
        {"none", "<Field name=\"a\" type=\"ULong\"/>", -1},
        {"first of two", "<Field name=\"m\" type=\"MACAddress\"/><Field name=\"n\" type=\"MACAddress\"/>", 0},
    };
    CQDMDQDPC driver;
    for (const SCase& c : cases)
    {
        SModuleTestDocument doc = ModuleParse(std::string("<RecvDataFormat>") + c.szFields + "</RecvDataFormat>");
        CQDPCPacketDataFormat layout;
        layout.Load(&driver, doc.Root());
        EXPECT_EQ(c.nOffset, layout.GetMACFieldOffset()) << c.szName;
    }
}

TEST(QDPCDefinitionsTest, DriverLoadsListsFormatsAndKeys)
{
    CQDMDQDPC driver;
    ASSERT_EQ("", LoadDriver(driver,
                             "<PacketList name=\"Probe\">"
                             "<Function deviceType=\"00\" function=\"0000\" packetType=\"P\"/>"
                             "<function deviceType=\"00\" function=\"0001\" packetType=\"P\"/>"
                             "<Function deviceType=\"00\" function=\"0100\" packetType=\"I\"/>"
                             "</PacketList>"
                             "<PacketFormat deviceType=\"0a\" function=\"01fe\"/>"
                             "<KeyProperty name=\"MACAddress\" propertyPath=\"MIB.Mac\"/>"
                             "<KeyProperty name=\"MACAddress\" propertyPath=\"QDPC.Mac\"/>"
                             "<KeyProperty name=\"CipherType\"/>"
                             "<Unknown/>"));
    // The element written with a small f is not taken as a function, so two of the three children
    // count. An unknown list name gives 0 and not an error.
    EXPECT_EQ(2, driver.GetPacketCount("Probe"));
    EXPECT_EQ(0, driver.GetPacketCount("Missing"));
    const CQDPCPacketList* list = driver.FindPacketList("Probe");
    ASSERT_NE(nullptr, list);
    EXPECT_STREQ("Probe", list->GetName().GetBuffer());
    std::string order;
    // The list is walked by index from GetFirst until IsEnd reports true, and the functions come
    // in document order.
    for (int i = list->GetFirst(); !list->IsEnd(i); ++i)
        order += list->GetAt(i)->GetFunctionText().GetBuffer() + std::string(" ");
    EXPECT_EQ("0000 0100 ", order);
    // The format was written as 0a and 01fe; both spellings find it, so the lookup ignores case
    // although a function's name keeps it.
    EXPECT_NE(nullptr, driver.FindPacketFormat("0A01FE"));
    EXPECT_NE(nullptr, driver.FindPacketFormat("0a01fe"));
    EXPECT_EQ(nullptr, driver.FindPacketFormat("0A01FF"));
    ASSERT_NE(nullptr, driver.GetKeyPropertyPath("MACAddress"));
    // A repeated key replaces the earlier path, whereas a repeated list or format is refused. A
    // key without a propertyPath makes no entry, and its lookup gives null.
    EXPECT_STREQ("QDPC.Mac", driver.GetKeyPropertyPath("MACAddress")->GetBuffer());
    EXPECT_EQ(nullptr, driver.GetKeyPropertyPath("CipherType"));

    // The release drops the lists and formats. The list pointer fetched above is not used again
    // after this call.
    driver.ReleaseDefinitions();
    EXPECT_EQ(0, driver.GetPacketCount("Probe"));
    EXPECT_EQ(nullptr, driver.FindPacketFormat("0A01FE"));
    EXPECT_NE(nullptr, driver.GetKeyPropertyPath("MACAddress")) << "the key table stays";
}

TEST(QDPCDefinitionsTest, DriverRefusesDuplicatesAndBadElements)
{
    struct SCase
    {
        const char* szName;
        const char* szChildren;
        const char* szAttribute;
    };
    // Names must be unique within a driver, and since formats are compared without case, 0a and 0A
    // collide. A repeated format is reported under function even when the spelling differs in
    // deviceType. Errors inside nested elements come out with the attribute of the inner element.
    const SCase cases[] = {
        {"two lists of one name", "<PacketList name=\"Probe\"/><PacketList name=\"Probe\"/>", "name"},
        {"list without name", "<PacketList/>", "name"},
        {"two formats of one name",
         "<PacketFormat deviceType=\"00\" function=\"0100\"/><PacketFormat deviceType=\"00\" function=\"0100\"/>", "function"},
        {"formats differing in case only",
         "<PacketFormat deviceType=\"0a\" function=\"0100\"/><PacketFormat deviceType=\"0A\" function=\"0100\"/>", "function"},
        {"format without deviceType", "<PacketFormat function=\"0100\"/>", "deviceType"},
        {"format without function", "<PacketFormat deviceType=\"00\"/>", "function"},
        {"bad function in a list", "<PacketList name=\"L\"><Function deviceType=\"00\" function=\"100\" packetType=\"P\"/></PacketList>",
         "function"},
        {"bad field in a layout",
         "<PacketFormat deviceType=\"00\" function=\"0100\"><SendDataFormat><Field type=\"Byte\"/></SendDataFormat></PacketFormat>",
         "name"},
    };
    for (const SCase& c : cases)
    {
        // Each case gets a new driver, so what a failed load left behind cannot affect the next
        // one.
        CQDMDQDPC driver;
        EXPECT_EQ(c.szAttribute, LoadDriver(driver, c.szChildren)) << c.szName;
    }

    CQDMDQDPC driver;
    EXPECT_EQ("function", LoadDriver(driver, "<PacketList name=\"L\"><Function deviceType=\"00\" function=\"0100\" packetType=\"P\"/>"
                                            "<Function deviceType=\"00\" function=\"01\" packetType=\"P\"/></PacketList>"));
    // A function is counted even though its own load failed, unlike a field, which joins its list
    // only after loading well. After an error the count therefore includes one incomplete
    // function.
    EXPECT_EQ(2, driver.GetPacketCount("L")) << "the failed function stays appended";
}
