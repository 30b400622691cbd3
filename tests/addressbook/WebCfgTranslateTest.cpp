// Tests of the contacts translation between the web configuration's JSON and the MIB tables of a
// property tree: the device's capabilities and limit, the group bitmaps in both forms, the coded
// fax modes, the folder path pieces, empty and edited slots, and books that read back whole.
#include <gtest/gtest.h>

#include <picojson.h>

#include <string>
#include <vector>

#include "QDProperty.h"
#include "QDWebCfgTranslateContacts.h"
#include "QDWebCfgTranslator.h"

namespace
{
// The capability word is two bytes, and its three top bits name the tables: 0x80 mail, 0x40 folder
// and 0x20 fax. Fax and mail together are 0x80 + 0x20 = 0xA0, and all three are 0xE0.
const unsigned char kMailOnly[] = {0x80, 0x00};
const unsigned char kFaxAndMail[] = {0xA0, 0x00};
const unsigned char kAllTables[] = {0xE0, 0x00};
const unsigned char kFolderOnly[] = {0x40, 0x00};

picojson::value Json(const std::string& text)
{
    picojson::value value;
    // Reported with EXPECT because the ASSERT macros return without a value and so do not compile
    // in a function that returns one. After a failed parse the caller still goes on with the
    // value.
    const std::string error = picojson::parse(value, text);
    EXPECT_EQ(error, "") << text;
    return value;
}

// A book of these elements, as a device's export sends it.
picojson::value Book(const std::string& elements)
{
    return Json("{\"Contacts\":{\"ContactInfo\":[" + elements + "]}}");
}

// The elements of a translated book, or an empty array.
picojson::array Elements(const picojson::value& document)
{
    // An export without any slot leaves the document null, and picojson's get must not be called
    // on a value that is no object.
    if (!document.is<picojson::object>())
        return {};
    return document.get("Contacts").get("ContactInfo").get<picojson::array>();
}

std::string Str(const CQDString& text) { return std::string(text.GetBuffer(), text.GetLength()); }

// A device's property tree with its capability word and the limits of its tables.
class CDeviceTree
{
public:
    // A null support pointer leaves the capability word out of the tree, and a negative limit
    // leaves out that limit object. A limit of 0 is written, because a table without room is
    // something else than a table without a limit.
    CDeviceTree(const unsigned char* support, int supportBytes, int faxLimit, int mailLimit, int folderLimit)
        : m_Root(nullptr, nullptr)
    {
        if (support != nullptr)
            m_Root.FindProperty("MIB.kvHrAddrBookMngIntegrateSupport", true)->SetBinary(support, supportBytes);
        const std::pair<const char*, int> limits[] = {{"MIB.kvFaxMaxSpeedAndGroupDialNum", faxLimit},
                                                      {"MIB.kvHrMailAddrMaxAddrsAndGroups", mailLimit},
                                                      {"MIB.kvHrFolderMaxAddresses", folderLimit}};
        for (const auto& limit : limits)
            if (limit.second >= 0)
                m_Root.FindProperty(limit.first, true)->SetInt(limit.second);
    }
    CQDProperty* Root() { return &m_Root; }
    CQDProperty* Find(const std::string& path) { return m_Root.FindProperty(path.c_str(), false); }
    std::string Text(const std::string& path)
    {
        CQDProperty* pNode = Find(path);
        // A text no test uses as a value, so a missing node cannot pass for an empty one.
        return pNode == nullptr ? "<missing>" : Str(pNode->ToString(""));
    }
    int Int(const std::string& path)
    {
        CQDProperty* pNode = Find(path);
        // The odd number marks a missing node, since 0 is a value that the tests expect from real
        // ones.
        return pNode == nullptr ? -12345 : pNode->ToInt(0);
    }
    // Returned as int so that a failing comparison prints numbers. A missing node and an empty
    // value both give an empty vector.
    std::vector<int> Bytes(const std::string& path)
    {
        std::vector<int> bytes;
        if (CQDProperty* pNode = Find(path))
        {
            const CQDByteArray data = pNode->ToBinary(nullptr, 0);
            for (int i = 0; i < data.GetSize(); ++i)
                bytes.push_back(data.GetData()[i]);
        }
        return bytes;
    }
    void SetText(const std::string& path, const std::string& text, bool bModified = false)
    {
        CQDProperty* pNode = m_Root.FindProperty(path.c_str(), true);
        pNode->SetString(CQDString(text.c_str()));
        // Set after the value, so the flag ends up as the caller wants it whatever SetString does
        // to it. By default the row counts as read from the device and not as edited.
        pNode->SetModify(bModified);
    }
    void SetInt(const std::string& path, int value)
    {
        CQDProperty* pNode = m_Root.FindProperty(path.c_str(), true);
        pNode->SetInt(value);
        pNode->SetModify(false);
    }
    void SetBytes(const std::string& path, const std::vector<unsigned char>& bytes)
    {
        CQDProperty* pNode = m_Root.FindProperty(path.c_str(), true);
        // data() of an empty vector may be null, so an empty value is passed as a valid pointer
        // with length 0.
        pNode->SetBinary(bytes.empty() ? static_cast<const void*>("") : bytes.data(), static_cast<int>(bytes.size()));
        pNode->SetModify(false);
    }

    // JSON to MIB through a translator set up for the tree.
    bool Import(const picojson::value& document)
    {
        CQDWebCfgTranslator translator;
        // Setup has to come before Translate: a translator without it has nothing to run and
        // returns false.
        translator.Setup(Root());
        // Translate takes a pointer to a document it may change, so it gets a copy and the
        // caller's stays as it was.
        picojson::value copy(document);
        return translator.Translate(&copy, true);
    }
    // MIB to JSON; the document stays null when the tree has no slot.
    picojson::value Export(bool* pResult = nullptr)
    {
        CQDWebCfgTranslator translator;
        translator.Setup(Root());
        // Starts as null and is filled only if the tree yields a slot, which is how callers tell
        // no book from a book.
        picojson::value document;
        const bool result = translator.Translate(&document, false);
        if (pResult != nullptr)
            *pResult = result;
        return document;
    }

private:
    CQDProperty m_Root;
};

// An element without "GroupMember" and one with an empty list both give an empty vector.
std::vector<double> Members(const picojson::value& element)
{
    std::vector<double> members;
    if (element.contains("GroupMember"))
        for (const picojson::value& member : element.get("GroupMember").get<picojson::array>())
            members.push_back(member.get<double>());
    return members;
}

TEST(WebCfgTranslateTest, CapabilitiesAndLimitComeFromTheTree)
{
    struct SCase
    {
        const char* szName;
        std::vector<unsigned char> support;
        bool bSupport;
        int nFaxLimit, nMailLimit, nFolderLimit;
        bool bFax, bMail, bFolder;
        int nMaxEntries;
    };
    // The limit is the smallest among the supported tables, and at most 2000. For fax and folder
    // (0x60) it is 150 out of 150 and 250, and the mail limit of 10 does not count. With 0xE0 the
    // smallest of 900, 400 and 700 gives 400. A limit of 0 stays 0 and is not taken for a missing
    // one.
    const SCase cases[] = {
        {"no support word", {}, false, 100, 100, 100, false, false, false, 2000},
        {"mail only", {0x80, 0x00}, true, 100, 300, 50, false, true, false, 300},
        {"all three, smallest limit", {0xE0, 0x00}, true, 900, 400, 700, true, true, true, 400},
        {"fax and folder", {0x60, 0x00}, true, 150, 10, 250, true, false, true, 150},
        {"no limit objects", {0xE0, 0x00}, true, -1, -1, -1, true, true, true, 2000},
        {"limits above 2000", {0x20, 0x00}, true, 5000, -1, -1, true, false, false, 2000},
        {"a one-byte word reads its low byte as 0", {0x80}, true, -1, 300, -1, false, true, false, 300},
        {"an empty word supports nothing", {}, true, 10, 10, 10, false, false, false, 2000},
        {"other bits", {0x1F, 0xFF}, true, 10, 10, 10, false, false, false, 2000},
        {"a zero limit", {0x80, 0x00}, true, -1, 0, -1, false, true, false, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        // The word is not given to the constructor, because a case has to tell an absent word from
        // one that is present but empty. Both support nothing, but they reach that result from
        // different trees.
        CDeviceTree device(nullptr, 0, c.nFaxLimit, c.nMailLimit, c.nFolderLimit);
        if (c.bSupport)
            device.SetBytes("MIB.kvHrAddrBookMngIntegrateSupport", c.support);
        CQDWebCfgTranslateContacts contacts(device.Root());
        // Reads the word and the limits from the tree, so it has to run before the getters are
        // asked.
        contacts.Initialize();
        EXPECT_EQ(contacts.IsFaxSupported(), c.bFax);
        EXPECT_EQ(contacts.IsMailSupported(), c.bMail);
        EXPECT_EQ(contacts.IsFolderSupported(), c.bFolder);
        EXPECT_EQ(contacts.GetMaxEntries(), c.nMaxEntries);
    }
}

TEST(WebCfgTranslateTest, GroupsAtMoreThan200EntriesTravelAsMemberLists)
{
    // A limit of 300 lies above the 200 up to which groups are sent as text, so the member lists
    // are what counts here.
    CDeviceTree device(kMailOnly, 2, -1, 300, -1);
    ASSERT_TRUE(device.Import(Book(R"({"Type":4,"Name":"Team","IndexWord":"T","AddrAndGroup":"","GroupMember":[1,3,40]},
                                     {"Type":4,"GroupMember":[2,0,5]},
                                     {"Type":4,"GroupMember":[-3,7,301,1e300]})")));
    std::vector<int> bitmap = device.Bytes("MIB.kvHrMailAddrAndGroup.1.AddressIndex");
    // One bit for each possible entry: 300 bits need 37.5 bytes, rounded up to 38. The length
    // follows from the limit and not from the highest member.
    ASSERT_EQ(bitmap.size(), 38u);
    // Member n is bit (n - 1) % 8, counted from the top, of byte (n - 1) / 8. Members 1 and 3 give
    // 0x80 + 0x20 = 0xA0, and member 40 is the lowest bit of byte 4, hence 0x01 below.
    EXPECT_EQ(bitmap[0], 0xA0);
    EXPECT_EQ(bitmap[4], 0x01);
    EXPECT_EQ(device.Int("MIB.kvHrMailAddrAndGroup.1.EntryType"), 1);
    // A member 0 ends the list; negative members and members beyond the limit are dropped.
    bitmap = device.Bytes("MIB.kvHrMailAddrAndGroup.2.AddressIndex");
    ASSERT_EQ(bitmap.size(), 38u);
    // Member 2 sets 0x40. Member 5 would add 0x08, but it stands behind the 0 and is no longer
    // read.
    EXPECT_EQ(bitmap[0], 0x40);
    EXPECT_EQ(bitmap[1], 0x00);
    bitmap = device.Bytes("MIB.kvHrMailAddrAndGroup.3.AddressIndex");
    ASSERT_EQ(bitmap.size(), 38u);
    // Only 7 is left, the second lowest bit of byte 0. 301 is just past the limit of 300, and
    // 1e300 is far beyond what an int can hold, so the range has to be checked before the number
    // is converted.
    EXPECT_EQ(bitmap[0], 0x02);
    // The import leaves this node outside the MIB branch when the document brings member lists.
    EXPECT_TRUE(device.Find("JSON.hasGroupMember") != nullptr);

    const picojson::array elements = Elements(device.Export());
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0].get("Type").get<double>(), 4);
    EXPECT_EQ(Members(elements[0]), (std::vector<double>{1, 3, 40}));
    // The members travel in the list, so the text member stays empty for a group in this form.
    EXPECT_EQ(elements[0].get("AddrAndGroup").get<std::string>(), "");
    EXPECT_EQ(Members(elements[1]), (std::vector<double>{2}));
    EXPECT_EQ(Members(elements[2]), (std::vector<double>{7}));
}

TEST(WebCfgTranslateTest, GroupsAtUpTo200EntriesTravelAsHexadecimalText)
{
    // Exactly 200, the largest limit at which the hexadecimal text is used.
    CDeviceTree device(kMailOnly, 2, -1, 200, -1);
    ASSERT_TRUE(device.Import(Book(R"({"Type":4,"Name":"Team","AddrAndGroup":"05","GroupMember":[1,3,40]},
                                     {"Type":2,"Name":"Not here","AddrAndGroup":"0F"},
                                     {"Type":4,"AddrAndGroup":"zz"})")));
    // The text counts members from the lowest bit, the tree from the highest. "05" has bits 0 and
    // 2 set, which are members 1 and 3, and reversed within the byte that is 0xA0. Member 40 from
    // the list is absent, so the text decides at this size. The value keeps the one byte of the
    // text and is not filled up to the limit.
    EXPECT_EQ(device.Bytes("MIB.kvHrMailAddrAndGroup.1.AddressIndex"), (std::vector<int>{0xA0}));
    // Text that is not hexadecimal leaves the group without members.
    EXPECT_EQ(device.Bytes("MIB.kvHrMailAddrAndGroup.3.AddressIndex"), (std::vector<int>{}));
    const picojson::array elements = Elements(device.Export());
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0].get("Type").get<double>(), 4);
    // The export turns the bits back, so 0xA0 leaves as "05" again. The member list is sent along
    // with it.
    EXPECT_EQ(elements[0].get("AddrAndGroup").get<std::string>(), "05");
    EXPECT_EQ(Members(elements[0]), (std::vector<double>{1, 3}));
    // A fax group on a device without the fax table is an empty slot.
    EXPECT_EQ(elements[1].get("Type").get<double>(), 0);
}

TEST(WebCfgTranslateTest, FaxModesAndFolderPortsAreTranslatedByType)
{
    CDeviceTree device(kAllTables, 2, -1, -1, -1);
    ASSERT_TRUE(device.Import(Book(R"({"Type":1,"AddrAndGroup":"0123","PortAndSpeed":13},
                                     {"Type":1,"AddrAndGroup":"0124","PortAndSpeed":7},
                                     {"Type":2,"AddrAndGroup":"","GroupMember":[1],"PortAndSpeed":13},
                                     {"Type":5,"SaveTo":"//server/a","PortAndSpeed":2121},
                                     {"Type":6,"SaveTo":"ftp.example.invalid","PortAndSpeed":2121})")));
    // Code 13 is stored as mode 1. A code without a mode, such as 7, is stored as 0, and so is the
    // code of a group (Type 2), even when it is 13.
    EXPECT_EQ(device.Int("MIB.kvFaxSpeedAndGroupDial.1.CommunicationMode"), 1);
    EXPECT_EQ(device.Int("MIB.kvFaxSpeedAndGroupDial.2.CommunicationMode"), 0);
    EXPECT_EQ(device.Int("MIB.kvFaxSpeedAndGroupDial.3.CommunicationMode"), 0);
    // Types 5 and 6 share the folder table and differ in AccessProtocol, 0 and 1. Only Type 6
    // keeps the port it was sent; for Type 5 the 2121 is dropped and 21 stored. Row numbers are
    // slot numbers, so the fourth element is row 4 although it is the first folder.
    EXPECT_EQ(device.Int("MIB.kvHrFolder.4.FtpPort"), 21);
    EXPECT_EQ(device.Int("MIB.kvHrFolder.4.AccessProtocol"), 0);
    EXPECT_EQ(device.Int("MIB.kvHrFolder.5.FtpPort"), 2121);
    EXPECT_EQ(device.Int("MIB.kvHrFolder.5.AccessProtocol"), 1);

    // The modes are changed behind the import to reach values that it did not write: 2 goes out as
    // code 5, 3 as 3, and the unknown 9 as 0.
    device.SetInt("MIB.kvFaxSpeedAndGroupDial.1.CommunicationMode", 2);
    device.SetInt("MIB.kvFaxSpeedAndGroupDial.2.CommunicationMode", 9);
    device.SetInt("MIB.kvFaxSpeedAndGroupDial.3.CommunicationMode", 3);
    const picojson::array elements = Elements(device.Export());
    ASSERT_EQ(elements.size(), 5u);
    EXPECT_EQ(elements[0].get("PortAndSpeed").get<double>(), 5);
    EXPECT_EQ(elements[1].get("PortAndSpeed").get<double>(), 0);
    EXPECT_EQ(elements[2].get("PortAndSpeed").get<double>(), 3);
    // The stored port 21 is not sent for Type 5, so an import and an export do not give back the
    // port a Type 5 element came with.
    EXPECT_EQ(elements[3].get("PortAndSpeed").get<double>(), 0);
    EXPECT_EQ(elements[4].get("PortAndSpeed").get<double>(), 2121);
    EXPECT_EQ(elements[4].get("Type").get<double>(), 6);
}

TEST(WebCfgTranslateTest, FolderPathsAreCutIntoPiecesThatJoinAgain)
{
    struct SCase
    {
        const char* szName;
        std::string strPath;
        size_t nAddress1, nAddress2, nAddress3;
    };
    // "ö" takes two bytes: at byte 255 it would be split.
    const std::string umlautAt254 = std::string(254, 'a') + "\xC3\xB6" + std::string(50, 'b');
    // 600 bytes in pairs. As 255 is odd, a piece holds at most 127 characters or 254 bytes, which
    // leaves 600 - 254 - 254 = 92 for the third.
    const std::string umlauts = [] {
        std::string text;
        for (int i = 0; i < 300; ++i)
            text += "\xC3\xB6";
        return text;
    }();
    // Each piece holds at most 255 bytes and is filled before the next one begins, so 600 bytes
    // become 255, 255 and 90.
    const SCase cases[] = {
        {"short", "//server/share", 14, 0, 0},
        {"255 bytes", std::string(255, 'p'), 255, 0, 0},
        {"300 bytes", std::string(300, 'p'), 255, 45, 0},
        {"510 bytes", std::string(510, 'p'), 255, 255, 0},
        {"600 bytes", std::string(600, 'p'), 255, 255, 90},
        {"a character across the first cut", umlautAt254, 254, 52, 0},
        {"two-byte characters only", umlauts, 254, 254, 92},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        CDeviceTree device(kFolderOnly, 2, -1, -1, 10);
        ASSERT_TRUE(device.Import(Book("{\"Type\":5,\"SaveTo\":\"" + c.strPath + "\"}")));
        EXPECT_EQ(device.Text("MIB.kvHrFolder.1.Address1").size(), c.nAddress1);
        // A size of 0 also shows that the row exists, since Text gives a nine-character marker for
        // a missing one.
        EXPECT_EQ(device.Text("MIB.kvHrFolder.1.Address2").size(), c.nAddress2);
        EXPECT_EQ(device.Text("MIB.kvHrFolder.1.Address3").size(), c.nAddress3);
        const picojson::array elements = Elements(device.Export());
        ASSERT_EQ(elements.size(), 1u);
        EXPECT_EQ(elements[0].get("SaveTo").get<std::string>(), c.strPath);
    }
    // A path held in Address1 alone (the other pieces absent) still goes out whole.
    CDeviceTree device(kFolderOnly, 2, -1, -1, 10);
    ASSERT_TRUE(device.Import(Book(R"({"Type":5,"SaveTo":"//server/share"})")));
    // Of the three pieces only the later two are removed, so the slot still has its required rows
    // and is not taken for the end of the book.
    device.Root()->FindProperty("MIB.kvHrFolder.1", false)->RemoveChild("Address2");
    device.Root()->FindProperty("MIB.kvHrFolder.1", false)->RemoveChild("Address3");
    const picojson::array elements = Elements(device.Export());
    ASSERT_EQ(elements.size(), 1u);
    ASSERT_TRUE(elements[0].contains("SaveTo"));
    EXPECT_EQ(elements[0].get("SaveTo").get<std::string>(), "//server/share");
}

TEST(WebCfgTranslateTest, ASlotWithoutADestinationIsEmpty)
{
    CDeviceTree device(kMailOnly, 2, -1, 10, -1);
    // The second element has Type 0 and a "RegularUse" of 7, to show that an empty slot does not
    // hand its number back.
    ASSERT_TRUE(device.Import(Book(R"({"Type":3,"Name":"Mail","IndexWord":"M","AddrAndGroup":"a@example.invalid","RegularUse":1},
                                     {"Type":0,"Name":"","IndexWord":"","AddrAndGroup":"","RegularUse":7})")));
    const picojson::array elements = Elements(device.Export());
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0].serialize(), R"({"AddrAndGroup":"a@example.invalid","IndexWord":"M","Name":"Mail","RegularUse":1,"Type":3})");
    // An empty slot still takes its place in the book, so that the slots behind it keep their
    // numbers. Its "RegularUse" goes out as 65535 whatever was sent.
    EXPECT_EQ(elements[1].serialize(), R"({"AddrAndGroup":"","IndexWord":"","Name":"","RegularUse":65535,"Type":0})");
}

TEST(WebCfgTranslateTest, ADeviceWithoutRoomHasNoBook)
{
    CDeviceTree device(kMailOnly, 2, -1, 0, -1);
    // Having no room is no error: the import reports success and writes no row.
    ASSERT_TRUE(device.Import(Book(R"({"Type":3,"Name":"Mail","AddrAndGroup":"a@example.invalid"})")));
    EXPECT_TRUE(device.Find("MIB.kvHrMailAddrAndGroup.1") == nullptr);
    // A row name is put in by hand, so the table is not simply absent when the export looks at it.
    device.SetText("MIB.kvHrMailAddrAndGroup.1.Name", "Mail");
    // Starts as false so that the check below sees the value the export has set. Nothing to export
    // counts as success, and only the null document tells it apart from a book.
    bool result = false;
    EXPECT_TRUE(device.Export(&result).is<picojson::null>());
    EXPECT_TRUE(result);
    // So does one without any table.
    CDeviceTree none(nullptr, 0, -1, -1, -1);
    none.SetText("MIB.kvHrMailAddrAndGroup.1.Name", "Mail");
    EXPECT_TRUE(none.Export(&result).is<picojson::null>());
    EXPECT_TRUE(result);
}

TEST(WebCfgTranslateTest, AnEditedRowStandsForItsSlot)
{
    struct SCase
    {
        const char* szName;
        bool bFaxModified;
        bool bMailModified;
        double nType;
        const char* szAddress;
    };
    // An edited row wins over one that is not, and where that does not decide, the fax row comes
    // before the mail row. The mail address therefore goes out only if its row alone was edited.
    const SCase cases[] = {
        {"neither edited: the fax row comes first", false, false, 1, "0123"},
        {"the fax row edited", true, false, 1, "0123"},
        {"the mail row edited", false, true, 3, "a@example.invalid"},
        {"both edited: the fax row", true, true, 1, "0123"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        CDeviceTree device(kFaxAndMail, 2, -1, -1, -1);
        // The import writes slot 1 into both tables, which gives each of them the complete row
        // that the export requires. The two addresses are then set over it, so the slot has two
        // possible destinations.
        ASSERT_TRUE(device.Import(Book(R"({"Type":1,"AddrAndGroup":"0000","PortAndSpeed":14})")));
        device.SetText("MIB.kvFaxSpeedAndGroupDial.1.Number", "0123", c.bFaxModified);
        device.SetText("MIB.kvHrMailAddrAndGroup.1.Address", "a@example.invalid", c.bMailModified);
        const picojson::array elements = Elements(device.Export());
        ASSERT_EQ(elements.size(), 1u);
        EXPECT_EQ(elements[0].get("Type").get<double>(), c.nType);
        EXPECT_EQ(elements[0].get("AddrAndGroup").get<std::string>(), c.szAddress);
    }
}

TEST(WebCfgTranslateTest, BadDocumentsFailAndKeepTheSlotsBefore)
{
    struct SCase
    {
        const char* szName;
        std::string strDocument;
        bool bResult;
        bool bFirstSlot;
    };
    // A valid element put before the faulty one, so its name in slot 1 shows how far the import
    // came.
    const std::string first = R"({"Type":3,"Name":"First","AddrAndGroup":"a@example.invalid"})";
    // Elements are written one after the other and not taken back, so a fault in the second leaves
    // the first in the tree although the import returns false. A fault in the document's outer
    // shape is found before any slot is written. In the two "GroupMember" cases the faulty element
    // is itself the first, so no name is there.
    const SCase cases[] = {
        {"a book", "{\"Contacts\":{\"ContactInfo\":[" + first + "]}}", true, true},
        {"an empty book", R"({"Contacts":{"ContactInfo":[]}})", true, false},
        {"null", "null", false, false},
        {"an array", "[" + first + "]", false, false},
        {"no Contacts", R"({"Other":{"ContactInfo":[]}})", false, false},
        {"Contacts an array", R"({"Contacts":[]})", false, false},
        {"ContactInfo an object", R"({"Contacts":{"ContactInfo":{}}})", false, false},
        {"\"Type\" as text", "{\"Contacts\":{\"ContactInfo\":[" + first + R"(,{"Type":"1"}]}})", false, true},
        {"a name as a number", "{\"Contacts\":{\"ContactInfo\":[" + first + R"(,{"Type":3,"Name":5}]}})", false, true},
        {"an element that is no object", "{\"Contacts\":{\"ContactInfo\":[" + first + ",3]}}", false, true},
        {"a member that is no number", R"({"Contacts":{"ContactInfo":[{"Type":4,"GroupMember":[1,"2"]}]}})", false,
         false},
        {"GroupMember not an array", R"({"Contacts":{"ContactInfo":[{"Type":4,"GroupMember":3}]}})", false, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        // The limit of 300 makes the import read the member lists, which the last two cases depend
        // on.
        CDeviceTree device(kMailOnly, 2, -1, 300, -1);
        EXPECT_EQ(device.Import(Json(c.strDocument)), c.bResult);
        EXPECT_EQ(device.Text("MIB.kvHrMailAddrAndGroup.1.Name"), c.bFirstSlot ? "First" : "<missing>");
    }
    // A null document.
    CDeviceTree device(kMailOnly, 2, -1, 300, -1);
    CQDWebCfgTranslator translator;
    translator.Setup(device.Root());
    // Here the pointer is null, unlike the case above, where the document exists and holds a JSON
    // null.
    EXPECT_FALSE(translator.Translate(nullptr, true));
    // A translator list that was never set up has nothing to run.
    CQDWebCfgTranslator idle;
    picojson::value document = Book("");
    EXPECT_FALSE(idle.Translate(&document, true));
}

// A slot of one kind is written into every table: the other tables' rows get their reset values,
// also for members the element lacks, so the next export reads every slot again.
TEST(WebCfgTranslateTest, ABookReadsBackWhole)
{
    // The elements carry only the members that matter for their type, so the import has to supply
    // the rest for the other tables.
    const std::string book = R"(
        {"Type":1,"Name":"Fax","IndexWord":"F","AddrAndGroup":"0123","PortAndSpeed":13,"RegularUse":1,
         "SubAddress":"12","FaxPassword":"fp"},
        {"Type":3,"Name":"Mail","IndexWord":"M","AddrAndGroup":"a@example.invalid","RegularUse":0},
        {"Type":5,"Name":"Folder","IndexWord":"D","SaveTo":"//server/share","UserName":"u","Password":"secret",
         "ConnectionMode":1,"RegularUse":0},
        {"Type":2,"Name":"Fax group","IndexWord":"G","GroupMember":[1,4],"RegularUse":0})";
    // Without limit objects the limit is 2000, so the fax group travels as a member list.
    CDeviceTree device(kAllTables, 2, -1, -1, -1);
    ASSERT_TRUE(device.Import(Book(book)));
    // The mail slot has no "PortAndSpeed": its fax row still gets CommunicationMode.
    EXPECT_EQ(device.Int("MIB.kvFaxSpeedAndGroupDial.2.CommunicationMode"), 0);
    // The mail slot's folder row likewise gets the default port, though the element says nothing
    // of folders.
    EXPECT_EQ(device.Int("MIB.kvHrFolder.2.FtpPort"), 21);
    // What came from the device stands as read.
    for (const char* table : {"MIB.kvFaxSpeedAndGroupDial", "MIB.kvHrMailAddrAndGroup", "MIB.kvHrFolder"})
        EXPECT_FALSE(device.Find(table)->IsModifyTree()) << table;
    const picojson::array elements = Elements(device.Export());
    // All four slots are read, which needs a complete row in every table for each of them: one
    // column left out in slot 2 would end the book after the first.
    ASSERT_EQ(elements.size(), 4u);
    EXPECT_EQ(elements[0].get("Type").get<double>(), 1);
    EXPECT_EQ(elements[0].get("FaxPassword").get<std::string>(), "fp");
    EXPECT_EQ(elements[1].get("Type").get<double>(), 3);
    EXPECT_EQ(elements[2].get("Type").get<double>(), 5);
    EXPECT_EQ(elements[2].get("Password").get<std::string>(), "secret");
    EXPECT_EQ(elements[2].get("ConnectionMode").get<double>(), 1);
    EXPECT_EQ(elements[3].get("Type").get<double>(), 2);
    EXPECT_EQ(Members(elements[3]), (std::vector<double>{1, 4}));
}

// A device's own export of every kind of slot with every member comes back as it was sent.
TEST(WebCfgTranslateTest, ACompleteExportRoundTrips)
{
    // Each element has every member, holding the value that the export itself would give: 14 as
    // the code of a fax group, 0 as the port of a Type 5 folder and 65535 as the "RegularUse" of
    // the empty slot. Another value in these places would not come back.
    const std::string elements = R"(
        {"AddrAndGroup":"0123","ConnectionMode":0,"FaxPassword":"fp","GroupMember":[],"IndexWord":"F","Name":"Fax","Password":"","PortAndSpeed":13,"RegularUse":1,"SaveTo":"","SubAddress":"12","Type":1,"UserName":""},
        {"AddrAndGroup":"","ConnectionMode":0,"FaxPassword":"","GroupMember":[1,4],"IndexWord":"G","Name":"Fax group","Password":"","PortAndSpeed":14,"RegularUse":0,"SaveTo":"","SubAddress":"","Type":2,"UserName":""},
        {"AddrAndGroup":"a@example.invalid","ConnectionMode":0,"FaxPassword":"","GroupMember":[],"IndexWord":"M","Name":"Mail","Password":"","PortAndSpeed":0,"RegularUse":0,"SaveTo":"","SubAddress":"","Type":3,"UserName":""},
        {"AddrAndGroup":"","ConnectionMode":0,"FaxPassword":"","GroupMember":[3],"IndexWord":"N","Name":"Mail group","Password":"","PortAndSpeed":0,"RegularUse":2,"SaveTo":"","SubAddress":"","Type":4,"UserName":""},
        {"AddrAndGroup":"","ConnectionMode":1,"FaxPassword":"","GroupMember":[],"IndexWord":"D","Name":"Folder","Password":"secret","PortAndSpeed":0,"RegularUse":0,"SaveTo":"//server/share","SubAddress":"","Type":5,"UserName":"u"},
        {"AddrAndGroup":"","ConnectionMode":0,"FaxPassword":"","GroupMember":[],"IndexWord":"E","Name":"FTP","Password":"pw","PortAndSpeed":2121,"RegularUse":0,"SaveTo":"ftp.example.invalid/in","SubAddress":"","Type":6,"UserName":"v"},
        {"AddrAndGroup":"","ConnectionMode":0,"FaxPassword":"","GroupMember":[],"IndexWord":"","Name":"","Password":"","PortAndSpeed":0,"RegularUse":65535,"SaveTo":"","SubAddress":"","Type":0,"UserName":""})";
    const picojson::value sent = Book(elements);
    // With 500 entries the groups are lists and "AddrAndGroup" is empty for them. At 200 or below,
    // the export would fill in the hexadecimal text and the comparison would fail.
    CDeviceTree device(kAllTables, 2, 500, 500, 500);
    ASSERT_TRUE(device.Import(sent));
    // Both sides are serialized from parsed values, so the line breaks and blanks in the literal
    // do not count.
    EXPECT_EQ(device.Export().serialize(), sent.serialize());
}

TEST(WebCfgTranslateTest, TheSlotsEndAtTheLimitOrTheFirstMissingRow)
{
    CDeviceTree device(kMailOnly, 2, -1, 3, -1);
    std::string elements;
    // Builds five mail elements with the addresses m1 to m5, two more than the device has room
    // for.
    for (int i = 1; i <= 5; ++i)
        elements += std::string(i > 1 ? "," : "") + R"({"Type":3,"AddrAndGroup":"m)" + std::to_string(i) + "\"}";
    ASSERT_TRUE(device.Import(Book(elements)));
    // A device holds no slot beyond its limit.
    EXPECT_EQ(device.Text("MIB.kvHrMailAddrAndGroup.3.Address"), "m3");
    // The surplus elements are left out without an error, as the successful import shows.
    EXPECT_TRUE(device.Find("MIB.kvHrMailAddrAndGroup.4") == nullptr);
    EXPECT_EQ(Elements(device.Export()).size(), 3u);
    // The book ends before the first slot whose required row is missing.
    device.Root()->FindProperty("MIB.kvHrMailAddrAndGroup.2", false)->RemoveChild("EntryType");
    EXPECT_EQ(Elements(device.Export()).size(), 1u);
}

TEST(WebCfgTranslateTest, BitmapHelpers)
{
    // 64 entries fill exactly 8 bytes, so the last member uses the last bit and an error of one at
    // the edge would show.
    CDeviceTree device(kMailOnly, 2, -1, 64, -1);
    CQDWebCfgTranslateContacts contacts(device.Root());
    contacts.Initialize();
    CQDByteArray bitmap;
    // The order of the members does not matter. 1 sets the top bit of byte 0, 33 that of byte 4,
    // and 64 the lowest bit of byte 7. 65 lies past the limit and 0.5 names no entry, so neither
    // sets a bit.
    contacts.EncodeMemberBitmap({64, 1, 33, 65, 0.5}, bitmap);
    ASSERT_EQ(bitmap.GetSize(), 8);
    const unsigned char expected[] = {0x80, 0, 0, 0, 0x80, 0, 0, 0x01};
    EXPECT_TRUE(bitmap.IsEqual(expected, 8));
    std::vector<double> members;
    contacts.DecodeMemberBitmap(bitmap, members);
    EXPECT_EQ(members, (std::vector<double>{1, 33, 64}));
    // Turns the bits round within each byte and leaves the bytes in their places: 0x80 becomes
    // 0x01 and the reverse, but byte 7 stays last.
    CQDWebCfgTranslateContacts::ReverseBitOrder(bitmap);
    const unsigned char reversed[] = {0x01, 0, 0, 0, 0x01, 0, 0, 0x80};
    EXPECT_TRUE(bitmap.IsEqual(reversed, 8));
    // A bitmap longer than the limit names no member beyond it.
    const unsigned char longer[] = {0, 0, 0, 0, 0, 0, 0, 0x01, 0xFF};
    CQDByteArray tail;
    tail.Append(longer, 9);
    // The vector still holds the three members from before. The result of 64 alone shows that
    // decoding replaces the contents and does not add to them.
    contacts.DecodeMemberBitmap(tail, members);
    EXPECT_EQ(members, (std::vector<double>{64}));
}
} // namespace
