// Tests of CQDCfgDummyPropertyXMLFileLoader: what the file format accepts and rejects, how values
// are applied by data type, and how the hardware-type set overrides the default set.
#include <gtest/gtest.h>

#include <string>

#include "../QDStdShare/support/FileTestSupport.h"
#include "QDByteArray.h"
#include "QDCfgDummyPropertyXMLFileLoader.h"
#include "QDProperty.h"

namespace
{
const std::string kNamespace = "http://Quindara.INVALID/quindara/2009/05/dummy-property-info";

// Declaration and namespace can be replaced separately, so a row can spoil just one of them. All
// parts are pasted in unescaped, so a property value must not hold a double quote, an ampersand or
// a less-than sign.
std::string Document(const std::string& body, const std::string& declaration = "version=\"1.0\" encoding=\"UTF-8\"",
                     const std::string& ns = kNamespace)
{
    return "<?xml " + declaration + "?>\n<DummyPropertyInfo xmlns=\"" + ns + "\">" + body + "</DummyPropertyInfo>\n";
}

std::string Set(const char* hardwareType, const std::string& properties)
{
    return std::string("<DummyPropertySet hardwareType=\"") + hardwareType + "\">" + properties + "</DummyPropertySet>";
}

std::string Property(const char* path, const char* type, const char* value)
{
    return std::string("<Property path=\"") + path + "\" dataType=\"" + type + "\" value=\"" + value + "\"/>";
}

class DummyPropertyLoaderTest : public ::testing::Test
{
protected:
    // Each call overwrites the same file and loads it with the same loader, so a test can follow
    // how one load replaces another.
    bool LoadText(const std::string& text)
    {
        WriteFileText(m_Folder.Join("dummy.xml"), text);
        return m_Loader.Load(m_Folder.Join("dummy.xml").c_str());
    }
    std::string Bytes(const char* path)
    {
        CQDProperty* p = m_Root.FindProperty(path, false);
        // The marker keeps a property that is not there apart from one that exists without bytes,
        // which gives an empty text.
        if (p == nullptr)
            return "<missing>";
        const CQDByteArray bytes = p->ToBinary(nullptr, 0);
        CQDString hex;
        hex.BinaryToHexString(bytes.GetData(), bytes.GetSize(), true);
        return hex.GetBuffer();
    }
    std::string Text(const char* path)
    {
        CQDProperty* p = m_Root.FindProperty(path, false);
        return p == nullptr ? "<missing>" : p->ToString("").GetBuffer();
    }

    CScopedTempFolder m_Folder;
    CQDCfgDummyPropertyXMLFileLoader m_Loader;
    CQDProperty m_Root{nullptr, nullptr};
};

TEST_F(DummyPropertyLoaderTest, WhatTheFormatAcceptsAndRejects)
{
    const std::string set = Set("default", Property("MACAddress", "MACAddress", "00:1B:00:00:00:01"));
    // The malformed row keeps 60 characters: the declaration and its line break take 39, so the
    // text stops inside the root's start tag.
    struct Row
    {
        const char* name;
        std::string text;
        bool accepted;
    } rows[] = {
        {"UTF-8 in capitals", Document(set), true},
        {"utf-8", Document(set, "version=\"1.0\" encoding=\"utf-8\""), true},
        {"comment between sets", Document("<!-- first -->" + set + "<!-- last -->"), true},
        {"text between sets", Document("\n\t" + set + "\n"), true},
        {"Shift_JIS", Document(set, "version=\"1.0\" encoding=\"Shift_JIS\""), false},
        {"version 1.1", Document(set, "version=\"1.1\" encoding=\"utf-8\""), false},
        {"foreign element between sets", Document(set + "<Other/>"), false},
        {"foreign element in a set", Document(Set("default", "<Value/>")), false},
        {"other namespace", Document(set, "version=\"1.0\" encoding=\"utf-8\"", "http://example.invalid/x"), false},
        {"other root", "<?xml version=\"1.0\" encoding=\"utf-8\"?><DummyProperty xmlns=\"" + kNamespace + "\"/>", false},
        {"malformed", Document(set).substr(0, 60), false},
    };
    for (const Row& row : rows)
    {
        // One loader serves the whole table and the accepted rows come first, so the first refused
        // row also shows that a failed load drops the document loaded before it.
        EXPECT_EQ(LoadText(row.text), row.accepted) << row.name;
        EXPECT_EQ(m_Loader.IsLoaded(), row.accepted) << row.name;
        // The path is kept only after a successful load.
        EXPECT_EQ(m_Loader.GetFilePath().GetLength() > 0, row.accepted) << row.name;
        // A rejected file leaves nothing to merge.
        EXPECT_EQ(m_Loader.MergeDummyProperty(&m_Root, nullptr), row.accepted) << row.name;
    }
    // A null path, an absent file and a folder in place of a file all end in a plain false.
    EXPECT_FALSE(m_Loader.Load(nullptr));
    EXPECT_FALSE(m_Loader.Load(m_Folder.Join("absent.xml").c_str()));
    EXPECT_FALSE(m_Loader.Load(m_Folder.Path().c_str()));
    EXPECT_FALSE(m_Loader.IsLoaded());
}

TEST_F(DummyPropertyLoaderTest, ValuesAreAppliedByDataType)
{
    ASSERT_TRUE(LoadText(Document(Set(
        "default", Property("Bin.Odd", "ByteArray", "0xABC") + Property("Bin.Empty", "CipherKey", "") +
                       Property("Bin.Bad", "VarByteArray", "zz") + Property("Num.Byte", "Byte", "200") +
                       Property("Num.ULong", "ULong", "4000000000") + Property("Num.NotULong", "ULong", "12ab") +
                       Property("Num.UShort", "LEUShort", "65535") + Property("Net.IP", "IPV4Address", "192.0.2.1") +
                       Property("Text.Name", "String", "a, b") + Property("Text.Other", "Unknown", "x") +
                       "<Property path=\"Text.NoType\" value=\"y\"/>"))));
    // A null hardware type merges the default set alone. Values that do not fit their type do not
    // fail the merge; they are stored as empty or 0, as the checks below show.
    ASSERT_TRUE(m_Loader.MergeDummyProperty(&m_Root, nullptr));
    // The 0x is dropped and the three digits get a leading zero, so ABC becomes the two bytes 0A
    // BC.
    EXPECT_EQ(Bytes("Bin.Odd"), "0ABC");
    EXPECT_EQ(Bytes("Bin.Empty"), "");
    // The result is not "<missing>": the property exists, but zz is no hex text and leaves it
    // without bytes.
    EXPECT_EQ(Bytes("Bin.Bad"), "");
    // 200 lies above 127, so a Byte is read as unsigned.
    EXPECT_EQ(m_Root.FindProperty("Num.Byte", false)->ToInt(-1), 200);
    // The value is above 2147483647, the largest signed 32-bit number, so it has to be kept as
    // unsigned.
    EXPECT_EQ(m_Root.FindProperty("Num.ULong", false)->ToULong(0), 4000000000u);
    // Letters after the digits make the whole value 0; the leading 12 is not used.
    EXPECT_EQ(m_Root.FindProperty("Num.NotULong", false)->ToInt(-1), 0);
    EXPECT_EQ(m_Root.FindProperty("Num.UShort", false)->ToInt(-1), 65535);
    EXPECT_EQ(m_Root.FindProperty("Net.IP", false)->ToSocketAddress(nullptr).GetHost(), "192.0.2.1");
    EXPECT_EQ(Text("Text.Name"), "a, b");
    // A type name the loader does not know, or no type at all, keeps the value as text.
    EXPECT_EQ(Text("Text.Other"), "x");
    EXPECT_EQ(Text("Text.NoType"), "y");
    EXPECT_EQ(CQDCfgDummyPropertyXMLFileLoader::GetDataTypeCode(CQDString("WEPKeyInfo")), QDCFG_DUMMY_TYPE_WEPKEYINFO);
    EXPECT_EQ(CQDCfgDummyPropertyXMLFileLoader::GetDataTypeCode(CQDString("string")), QDCFG_DUMMY_TYPE_OTHER);
}

TEST_F(DummyPropertyLoaderTest, TheHardwareTypeSetOverridesTheDefaultSet)
{
    ASSERT_TRUE(LoadText(Document(
        Set("default", Property("MIB.sysName", "String", "default name") + Property("MIB.sysContact", "String", "admin")) +
        Set("LX-100", Property("MIB.sysName", "String", "first")) +
        Set("LX-100", Property("MIB.sysName", "String", "model name") + Property("MIB.sysLocation", "String", "lab")))));
    // The default set supplies what the LX-100 sets leave out. Of the two sets for the same type
    // the later one decides sysName, so "first" is gone.
    ASSERT_TRUE(m_Loader.MergeDummyProperty(&m_Root, "LX-100"));
    EXPECT_EQ(Text("MIB.sysName"), "model name");
    EXPECT_EQ(Text("MIB.sysContact"), "admin");
    EXPECT_EQ(Text("MIB.sysLocation"), "lab");

    // A hardware type without a set: the default set alone, still a success.
    CQDProperty other(nullptr, nullptr);
    EXPECT_TRUE(m_Loader.MergeDummyProperty(&other, "LX-999"));
    EXPECT_EQ(std::string(other.FindProperty("MIB.sysName", false)->ToString("").GetBuffer()), "default name");
    EXPECT_FALSE(m_Loader.MergeDummyProperty(nullptr, "LX-100"));

    // Without a default set only the hardware-type set is merged.
    ASSERT_TRUE(LoadText(Document(Set("LX-100", Property("MIB.sysName", "String", "only")))));
    CQDProperty third(nullptr, nullptr);
    EXPECT_TRUE(m_Loader.MergeDummyProperty(&third, "LX-100"));
    // The root's one child is MIB, with sysName below it.
    EXPECT_EQ(third.GetChildCount(), 1);

    // A property the tree cannot hold fails the merge; what came before stays.
    ASSERT_TRUE(LoadText(Document(Set("default", Property("A", "String", "1") + Property("B..C", "String", "2")))));
    CQDProperty fourth(nullptr, nullptr);
    // The path B..C has an empty part between its dots. The merge works in order and undoes
    // nothing, so after a failure the tree is partly filled and A is still there.
    EXPECT_FALSE(m_Loader.MergeDummyProperty(&fourth, nullptr));
    EXPECT_NE(fourth.FindProperty("A", false), nullptr);
    // Clear drops the loaded document, so the same loader refuses the next merge.
    m_Loader.Clear();
    EXPECT_FALSE(m_Loader.MergeDummyProperty(&fourth, nullptr));
}
} // namespace
