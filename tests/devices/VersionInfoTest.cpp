// Tests of the version information tree: categories built from the version tables, the main
// firmware, packages, laser version numbers, attribute texts, the trace dump and bad rows.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../QDStdShare/support/FamilyExceptionCapture.h"
#include "QDCMVersionInfoCategory.h"
#include "QDCMVersionInfoCollection.h"
#include "QDProperty.h"

namespace
{
// Builds small property trees that imitate a device's version tables and checks the category tree
// made from them. CDevice::Row writes the rows, CQDCMVersionInfoCategory::Build sorts them into
// the Main, Package and Misc categories, and Descs or GetEntryValue reads the result back. Rows
// have to be written before Build is called. The later tests also work on single entries: how
// reference lists parse, what a dump prints and who owns a child.
const char* const kMain = "VerInfoCategory_Main";
const char* const kPackage = "VerInfoCategory_Package";
const char* const kMisc = "VerInfoCategory_Misc";
// The position here is the table number that Row takes and that the dump prints, for example
// "tbl:1(Prt)" for the second name, so the order must not change.
const char* const kTables[] = {"MIB.kvsVersion", "MIB.kvPrtVersion", "MIB.kvFaxVersion", "MIB.kvScnVersion"};

// A device's property tree with version rows; "Attr" values are hex texts stored as bytes.
class CDevice
{
public:
    CDevice() : m_Root(nullptr, nullptr) {}
    // Creates the path as it goes: Row(1, 2, ...) fills the fields below "MIB.kvPrtVersion.2". The
    // table number is used as an index without a check and must be 0 to 3.
    void Row(int table, int row, std::map<std::string, std::string> fields)
    {
        const std::string base = std::string(kTables[table]) + "." + std::to_string(row);
        CQDProperty* pRow = m_Root.FindProperty(base.c_str(), true);
        for (const auto& field : fields)
        {
            CQDProperty* p = pRow->FindProperty(field.first.c_str(), true);
            if (field.first == "Attr")
            {
                // The buffer holds 16 bytes, that is 32 hex digits; the text "40" becomes the
                // single byte 0x40.
                unsigned char bytes[16] = {};
                const int n = CQDString(field.second.c_str()).HexStringToBinary(bytes, sizeof bytes);
                p->SetBinary(bytes, n);
            }
            else
                p->SetString(field.second.c_str(), QD_CHARSET_UTF8);
        }
    }
    // With this marker value in the tree, Build reformats some version numbers; a device without
    // it keeps them as they are.
    void Laser() { m_Root.FindProperty("MIB.prtMarkerTech.1.1.Field", true)->SetInt(4); }
    CQDProperty* Root() { return &m_Root; }

private:
    CQDProperty m_Root;
};

// Lists direct children in tree order. A category that does not exist gives an empty list, just
// like one without children, so tests that care check FindCategory too.
std::vector<std::string> Descs(const CQDCMVersionInfoCategory& tree, const char* category)
{
    std::vector<std::string> descs;
    CQDCMVersionInfo* pCategory = tree.FindCategory(category);
    for (int i = 0; pCategory != nullptr && i < pCategory->GetChildCount(); ++i)
        descs.push_back(pCategory->GetChildAt(i)->GetDesc().GetBuffer());
    return descs;
}

TEST(VersionInfoTest, PrinterRowsGiveOneMainCategoryWithTheFirmwareFirst)
{
    CDevice device;
    device.Row(1, 1, {{"Desc", "Engine"}, {"Number", "1.0"}});
    // The firmware is recognised although it is written in lower case, and moves ahead of row 1.
    // The other two rows keep their order.
    device.Row(1, 2, {{"Desc", "firmware"}, {"Number", "2.0"}});
    device.Row(1, 3, {{"Desc", "Boot"}, {"Number", "0.9"}});
    CQDCMVersionInfoCategory tree;
    EXPECT_TRUE(tree.Build(device.Root()));
    EXPECT_EQ(tree.GetName(), "VerInfoCategory_Root");
    EXPECT_EQ(tree.GetChildCount(), 1);
    EXPECT_EQ(Descs(tree, kMain), (std::vector<std::string>{"firmware", "Engine", "Boot"}));
    EXPECT_EQ(tree.GetEntryCount(kMain), 3);
    EXPECT_EQ(tree.GetEntryValue(kMain, "Ver", 0), "2.0");
    // Entries count from 0, so index 3 is one past the last of three and gives an empty text. A
    // category that is absent answers the same way.
    EXPECT_EQ(tree.GetEntryValue(kMain, "Ver", 3), "");
    EXPECT_EQ(tree.GetEntryValue(kMisc, "Ver", 0), "");
    EXPECT_EQ(tree.GetEntryCount(kMisc), 0);
    ASSERT_NE(tree.GetMainEntry(), nullptr);
    EXPECT_EQ(tree.GetMainEntry()->GetDesc(), "firmware");

    // With attributes, bit 1 marks the main firmware.
    CDevice flagged;
    // Bits count from the highest: 0x40 is 0100 0000, so bit 1 is set. Once attributes are present
    // they win over the description, and "Firmware" with 00 comes second.
    flagged.Row(1, 1, {{"Desc", "Firmware"}, {"Attr", "00"}});
    flagged.Row(1, 2, {{"Desc", "Controller"}, {"Attr", "40"}});
    CQDCMVersionInfoCategory second;
    second.Build(flagged.Root());
    EXPECT_EQ(Descs(second, kMain), (std::vector<std::string>{"Controller", "Firmware"}));
    EXPECT_TRUE(second.HasMainAttr());
}

TEST(VersionInfoTest, WithoutAPrinterTableTheMainCountIsZero)
{
    CDevice device;
    device.Row(0, 1, {{"Desc", "System"}});
    device.Row(0, 2, {{"Desc", "Network"}});
    CQDCMVersionInfoCategory tree;
    tree.Build(device.Root());
    EXPECT_EQ(Descs(tree, kMain).size(), 2u);
    // The two system rows are children of Main, yet the entry count is 0 because it depends on the
    // printer table. Child count and entry count are therefore not interchangeable.
    EXPECT_EQ(tree.GetEntryCount(kMain), 0);

    CDevice empty;
    CQDCMVersionInfoCategory none;
    none.Build(empty.Root());
    EXPECT_EQ(none.GetEntryCount(kMain), 0);
    EXPECT_EQ(none.GetMainEntry(), nullptr);
}

TEST(VersionInfoTest, PackagesTakeTheirMembersAndCrossTableMembersDisappear)
{
    CDevice device;
    // Attribute 0x10 is 0001 0000, so bit 3 marks this row as a package. Its references 2 and 3
    // take A and B from its own table, while "1:1.2" points to row 2 of table 1, which then
    // appears in no category. C is not referenced and lands in Misc.
    device.Row(0, 1, {{"Desc", "Package"}, {"Attr", "10"}, {"PackIdx", "2,3,1:1.2"}, {"Number", "P1"}});
    device.Row(0, 2, {{"Desc", "A"}});
    device.Row(0, 3, {{"Desc", "B"}});
    device.Row(0, 4, {{"Desc", "C"}});
    device.Row(1, 1, {{"Desc", "Firmware"}});
    device.Row(1, 2, {{"Desc", "Cross member"}});
    CQDCMVersionInfoCategory tree;
    tree.Build(device.Root());
    ASSERT_NE(tree.FindCategory(kPackage), nullptr);
    EXPECT_EQ(tree.FindCategory(kMain), nullptr);
    EXPECT_EQ(Descs(tree, kPackage), (std::vector<std::string>{"A", "B"}));
    // The package itself is entry 0 ahead of its two members, which makes three entries and puts B
    // at index 2.
    EXPECT_EQ(tree.GetEntryCount(kPackage), 3);
    EXPECT_EQ(tree.GetEntryValue(kPackage, "Desc", 0), "Package");
    EXPECT_EQ(tree.GetEntryValue(kPackage, "Desc", 2), "B");
    EXPECT_EQ(Descs(tree, kMisc), (std::vector<std::string>{"C", "Firmware"}));
    EXPECT_EQ(tree.GetMainEntry()->GetDesc(), "Package");

    // "PackIdx" without a package entry: everything under Misc.
    CDevice loose;
    loose.Row(1, 1, {{"Desc", "X"}, {"PackIdx", "2"}});
    loose.Row(1, 2, {{"Desc", "Y"}});
    CQDCMVersionInfoCategory misc;
    misc.Build(loose.Root());
    EXPECT_EQ(misc.FindCategory(kPackage), nullptr);
    EXPECT_EQ(Descs(misc, kMisc), (std::vector<std::string>{"X", "Y"}));
}

TEST(VersionInfoTest, LaserVersionNumbers)
{
    // On a laser device "FW:0204" loses its tag and becomes 02.04. Fax numbers are filled with
    // zeros on the right to four digits, so "123" gives 12.30 and "12" gives 12.00; of eight
    // characters the middle four count, so "AB1234CD" gives 12.34. Other lengths, other
    // descriptions and rows with attributes keep their text.
    struct Row
    {
        const char* name;
        const char* desc;
        const char* number;
        const char* attr;
        const char* expected;
    } rows[] = {
        {"firmware", "Main Firmware", "FW:0204", nullptr, "02.04"},
        {"fax three", "Fax", "123", nullptr, "12.30"},
        {"fax four", "Fax unit", "0123", nullptr, "01.23"},
        {"fax two", "Fax", "12", nullptr, "12.00"},
        {"fax eight", "Fax", "AB1234CD", nullptr, "12.34"},
        {"fax five", "Fax", "12345", nullptr, "12345"},
        {"unknown", "Firmware", "Unknown", nullptr, "Unknown"},
        {"with attributes", "Firmware", "FW:0204", "40", "FW:0204"},
        {"short firmware", "Firmware", "FW", nullptr, "FW"},
        {"tag alone", "Firmware", "FW:", nullptr, "FW:"},
        {"other", "Engine", "0204", nullptr, "0204"},
    };
    for (const Row& row : rows)
    {
        CDevice device;
        device.Laser();
        std::map<std::string, std::string> fields{{"Desc", row.desc}, {"Number", row.number}};
        // Null leaves the field out altogether, which is what lets the number be reformatted.
        if (row.attr != nullptr)
            fields["Attr"] = row.attr;
        device.Row(2, 1, fields);
        CQDCMVersionInfoCategory tree;
        tree.Build(device.Root());
        EXPECT_EQ(tree.FindCategory(kMain)->GetChildAt(0)->GetNumber(), row.expected) << row.name;
    }
    CDevice inkjet;
    inkjet.Row(1, 1, {{"Desc", "Firmware"}, {"Number", "FW:0204"}});
    CQDCMVersionInfoCategory tree;
    tree.Build(inkjet.Root());
    EXPECT_EQ(tree.GetEntryValue(kMain, "Ver", 0), "FW:0204");
}

TEST(VersionInfoTest, AttributeTextsAndTheDump)
{
    CDevice device;
    device.Row(1, 1, {{"Desc", "Plain"}, {"Vender", "Maker"}});
    device.Row(1, 2, {{"Desc", "Visible"}, {"Attr", "01"}});
    // 0x50 is 0101 0000, so bits 1 and 3 are set and the row is both main firmware and package. It
    // takes row 4 as its member, leaving "Plain" and "Visible" in Misc at indexes 0 and 1.
    device.Row(1, 3, {{"Desc", "Hidden"}, {"Attr", "50"}, {"PackIdx", "4"}});
    device.Row(1, 4, {{"Desc", "Updated"}, {"Update", "7"}});
    CQDCMVersionInfoCategory tree;
    tree.Build(device.Root());
    CQDCMVersionInfo* misc = tree.FindCategory(kMisc);
    ASSERT_NE(misc, nullptr);
    struct Row
    {
        int index;
        const char* attribute;
        // "-1" means that the row has no attributes, while "1" and "0" tell whether the lowest
        // bit, as in 0x01, is set. An unknown attribute name gives an empty text.
        const char* expected;
    } rows[] = {{0, "Visible", "-1"}, {0, "Vender", "Maker"}, {1, "Visible", "1"}, {0, "Other", ""}};
    for (const Row& row : rows)
        EXPECT_EQ(tree.GetAttrText(misc->GetChildAt(row.index), row.attribute), row.expected) << row.attribute;
    EXPECT_EQ(tree.GetEntryValue(kPackage, "Visible", 0), "0");

    // The package category node is the package row itself, so its dump shows the table and index
    // of row 3 under the category's name.
    CQDCMVersionInfo* hidden = tree.FindCategory(kPackage);
    ASSERT_NE(hidden, nullptr);
    const std::string dump = hidden->DumpEntry(1).GetBuffer();
    // The argument is the number of leading tabs, and fields that were not set get no line.
    EXPECT_EQ(dump, "\t[VerInfoCategory_Package] - [tbl:1(Prt)]/[idx:3]\n"
                    "\t  Desc    : [Hidden]\n"
                    "\t  Attr    : [50] { main pkgver }\n"
                    "\t  PackIdx : [4]\n");
    const std::string tree0 = tree.DumpTree(0).GetBuffer();
    EXPECT_NE(tree0.find("\t\t[0] - [tbl:1(Prt)]/[idx:1]\n\t\t  Desc    : [Plain]\n\t\t  Vender  : [Maker]\n"), std::string::npos);
    EXPECT_NE(tree0.find("  Update  : [7]\n"), std::string::npos);
    CQDCMVersionInfo odd;
    odd.SetTable(9);
    EXPECT_EQ(std::string(odd.DumpEntry(0).GetBuffer()), "[] - [tbl:9(\?\?\?)]/[idx:0]\n");
}

TEST(VersionInfoTest, PackageReferencesParse)
{
    CQDCMVersionInfo entry;
    CQDVariant value;
    // "3:1.4" reads as index 3, table 1 and table index 4, hence 314 below. "7:9" and "8:1." lack
    // a complete table pair and count as plain references. "x" still takes a place in the list,
    // with index 0.
    value.SetString("2,3:1.4,7:9,8:1.,x", QD_CHARSET_UTF8);
    entry.SetPackIdx(value);
    const auto& refs = entry.GetPackIdxList();
    ASSERT_EQ(refs.size(), 5u);
    EXPECT_TRUE(refs[1].bCross);
    EXPECT_EQ(refs[1].nIndex * 100 + refs[1].nTable * 10 + refs[1].nTableIndex, 314);
    EXPECT_FALSE(refs[2].bCross);
    EXPECT_EQ(refs[2].nIndex, 7);
    EXPECT_FALSE(refs[3].bCross);
    EXPECT_EQ(refs[4].nIndex, 0);
    // Without the colon form, "1.2" is table 1 and index 2. The unfinished pair "4." leaves the
    // table at 0.
    value.SetString("1.2,3,4.", QD_CHARSET_UTF8);
    entry.SetRelIdx(value);
    ASSERT_EQ(entry.GetRelIdxList().size(), 3u);
    EXPECT_EQ(entry.GetRelIdxList()[0].nTable * 10 + entry.GetRelIdxList()[0].nTableIndex, 12);
    EXPECT_EQ(entry.GetRelIdxList()[2].nTable, 0);

    // Membership needs attribute bit 3.
    CQDCMVersionInfo member;
    member.SetIndex(2);
    // The list parsed above already names index 2, so the missing bit alone makes this false.
    EXPECT_FALSE(entry.IsPackageMember(&member, false));
    entry.SetAttrBit(3, true);
    value.SetString("2", QD_CHARSET_UTF8);
    entry.SetPackIdx(value);
    EXPECT_TRUE(entry.IsPackageMember(&member, false));
    // Setting a bit past the first byte has no effect that can be read back.
    entry.SetAttrBit(9, true);
    EXPECT_FALSE(entry.GetAttrBit(9));
}

TEST(VersionInfoTest, BadRowsStillBuild)
{
    CDevice device;
    // The malformed references do not stop the build. A PackIdx is present but bit 3 of the first
    // attribute byte, 0x01, is clear, so there is no package and the three rows go to Misc.
    device.Row(1, 1, {{"PackIdx", "abc,1:x,:"}, {"RelIdx", "5"}, {"Attr", "0102030405060708090A"}});
    device.Row(1, 2, {{"Number", ""}, {"Desc", ""}});
    device.Row(3, 1, {{"Attr", ""}});
    CQDCMVersionInfoCategory tree;
    EXPECT_TRUE(tree.Build(device.Root()));
    EXPECT_EQ(tree.GetEntryCount(kMisc), 3);
    // Index 2 is the row of table 3, which follows both rows of table 1.
    EXPECT_EQ(tree.GetEntryValue(kMisc, "Visible", 2), "0");
    EXPECT_EQ(tree.FindCategory(kMisc)->GetChildAt(0)->GetIndex(), 1);
}

TEST(VersionInfoTest, ChildrenAreOwnedAndCopiedDeep)
{
    CQDCMVersionInfo parent;
    CQDCMVersionInfo* child = new CQDCMVersionInfo;
    child->SetDesc("kept");
    // The parent takes over the child, so the test does not release it.
    parent.AddChild(child, "x");
    EXPECT_EQ(child->GetName(), "x");
    CQDCMVersionInfo* duplicate = new CQDCMVersionInfo;
    // When the name is already taken the call raises and the new child still belongs to the
    // caller, who has to release it.
    EXPECT_EQ(ThrownName([&] { parent.AddChild(duplicate, "x"); }), "EQDInvalidParamException");
    duplicate->Release();
    // Without a name the child is named after its position, "1" for the second.
    parent.AddChild(new CQDCMVersionInfo, nullptr);
    EXPECT_EQ(parent.GetChildAt(1)->GetName(), "1");

    CQDCMVersionInfoPtr holder("copy");
    CQDCMVersionInfoPtr source("source");
    // The parent lives on the stack, so the holder is given a clone that it can own.
    source.SetVersionInfo(CQDCMVersionInfoPtr::CloneTree(parent));
    // Assignment copies the tree but not the holder's name: the root of the copy is called "copy",
    // not "source". Renaming the holder later renames its root as well.
    holder = source;
    ASSERT_NE(holder.GetVersionInfo(), nullptr);
    EXPECT_NE(holder.GetVersionInfo(), source.GetVersionInfo());
    EXPECT_EQ(holder.GetVersionInfo()->GetName(), "copy");
    EXPECT_EQ(holder.GetVersionInfo()->GetChildAt(0)->GetDesc(), "kept");
    holder.SetName("renamed");
    EXPECT_EQ(holder.GetVersionInfo()->GetName(), "renamed");
}
} // namespace
