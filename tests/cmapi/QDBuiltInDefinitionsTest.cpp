// cmapi tests
// QDBuiltInDefinitionsTest: the built-in packet definitions the core library is started with.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "BehaviorDefinitions.h"
#include "QDBuiltInDefinitionSettings.h"
#include "QDDefineLoader.h"
#include "QDStringStream.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlNamedNodeMap.h"
#include "VLSDK/VLFunction.h"

namespace
{

// The order here is the order the text must keep, because it is compared with the root's children
// in document order. A std::set filled from this list sorts the names, so a registered set never
// carries the expected order itself.
const std::vector<std::string> kProtocols = {"QDPC", "SNMPv1", "KSNMPv1s", "KavroSLP", "TFTP"};

// Answers the loader's question "is this one registered?" from the given set, so a test can choose
// the combination without touching the real registry.
std::string BuiltIn(const std::set<std::string>& registered)
{
    std::string text;
    return CQDDefineLoader::AppendBuiltInDefinitions(text, [&](const std::string& name) { return registered.count(name) > 0; });
}

// The names of the root's child elements, in order.
std::vector<std::string> ProtocolElements(const std::string& text)
{
    // The document is local, so the names are copied into std::string and stay usable after it is
    // gone.
    CQDXmlDocument document;
    CQDStringStream stream;
    stream.SetString(text.c_str());
    document.Parse(&stream);
    std::vector<std::string> names;
    CQDXmlElement* root = document.GetDocumentElement();
    EXPECT_EQ("PacketFormat", std::string(root->GetTagName().GetBuffer()));
    // Children that are not elements are passed over, so line breaks between the tags can't end up
    // in the list of names.
    for (CQDXmlNodeIterator it = root->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
        if (it.Get()->GetNodeType() == QD_XML_ELEMENT_NODE)
            names.push_back(it.Get()->GetNodeName().GetBuffer());
    return names;
}

// Every element below the root as "path: name=value ..." in document order, attributes in their order.
void Flatten(CQDXmlElement* element, const std::string& path, std::vector<std::string>& out)
{
    // Each element's line is pushed before the recursion into it, which gives document order: a
    // parent, then its whole subtree, then its next sibling.
    for (CQDXmlNodeIterator it = element->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
    {
        if (it.Get()->GetNodeType() != QD_XML_ELEMENT_NODE)
            continue;
        // The cast holds only because the node type was checked just above; keep the two together.
        auto* child = static_cast<CQDXmlElement*>(it.Get());
        const std::string childPath = path + "/" + child->GetTagName().GetBuffer();
        // An element without attributes ends in the bare colon, as in "/TFTP:". With attributes,
        // each one adds a leading space, as in "/QDPC/Function: deviceType=00 function=0000".
        std::string line = childPath + ":";
        for (CQDXmlNodeIterator a = child->GetAttributes()->Begin(); !a.IsEnd(); a.Next())
            line += std::string(" ") + a.Get()->GetNodeName().GetBuffer() + "=" + a.Get()->GetNodeValue().GetBuffer();
        out.push_back(line);
        Flatten(child, childPath, out);
    }
}

// Runs the generator with several registered sets and checks both the parsed order and the raw
// layout of the text. The layout needs its own check because the parsed names would be the same
// with all tags on one line.
TEST(BuiltInDefinitionsTest, RegisteredBehavioursInFixedOrderOneElementPerLine)
{
    struct Row
    {
        const char* name;
        // Being a set, this can't pass on the order a row is written in. OnlyTFTPAndQDPC names
        // TFTP first and still expects QDPC first, since the order belongs to the generator.
        std::set<std::string> registered;
        std::vector<std::string> expected;
    } rows[] = {
        {"All", {kProtocols.begin(), kProtocols.end()}, kProtocols},
        {"SNMPv1Missing", {"QDPC", "KSNMPv1s", "KavroSLP", "TFTP"}, {"QDPC", "KSNMPv1s", "KavroSLP", "TFTP"}},
        {"OnlyTFTPAndQDPC", {"TFTP", "QDPC"}, {"QDPC", "TFTP"}},
        {"None", {}, {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const std::string text = BuiltIn(row.registered);
        EXPECT_EQ(row.expected, ProtocolElements(text));
        // A result of 0 means the text begins with the root tag; a match further in would give
        // another position and fail.
        EXPECT_EQ(0u, text.find("<PacketFormat>\n"));
        const std::string close = "</PacketFormat>";
        // Must stop the test here: for a shorter text the subtraction below would wrap around and
        // substr would throw.
        ASSERT_GE(text.size(), close.size());
        EXPECT_EQ(close, text.substr(text.size() - close.size()));
        // Every line holds exactly one tag.
        size_t start = 0;
        // The last line has no line break, so its end becomes text.size() and start moves to size
        // + 1, which ends the loop. An empty line inside the text would fail, because find('<')
        // then gives npos instead of 0.
        while (start < text.size())
        {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(start, end - start);
            EXPECT_EQ(0u, line.find('<')) << line;
            EXPECT_EQ(1, static_cast<int>(std::count(line.begin(), line.end(), '<'))) << line;
            start = end + 1;
        }
    }
    // With nothing registered the root element is still written, and no line break follows the
    // closing tag.
    EXPECT_EQ("<PacketFormat>\n</PacketFormat>", BuiltIn({}));
}

// Compares the complete flattened tree in one go, so a missing, extra or moved element or
// attribute fails the test, not just a wrong value.
TEST(BuiltInDefinitionsTest, ElementsCarryExactlyTheirAttributes)
{
    const std::string text = BuiltIn({kProtocols.begin(), kProtocols.end()});
    CQDXmlDocument document;
    CQDStringStream stream;
    stream.SetString(text.c_str());
    document.Parse(&stream);
    std::vector<std::string> lines;
    Flatten(document.GetDocumentElement(), "", lines);
    std::vector<std::string> expected = {
        "/QDPC:",
        "/QDPC/Function: deviceType=00 function=0000",
        "/QDPC/Function/Command: name=00-0000P packetType=P",
        "/QDPC/Function: deviceType=00 function=0100",
        "/QDPC/Function/Command: name=00-0100I packetType=I",
        "/SNMPv1:",
        "/SNMPv1/RequestPDU: name=Default type=0 community=lupin",
        "/SNMPv1/RequestPDU: name=Login type=0 community=lupin",
        "/SNMPv1/RequestPDU/Object: oid=1.3.6.1.4.1.7319.1.1.3.1.30.1.1.0 type=INTEGER",
        "/SNMPv1/RequestPDU/Object: oid=1.3.6.1.4.1.7319.1.1.3.1.30.1.3.0 type=INTEGER",
        "/KSNMPv1s:",
        "/KSNMPv1s/RequestPDU: name=Default type=0 community=lupin",
        "/KSNMPv1s/RequestPDU: name=Login type=3 community=lupin",
        "/KSNMPv1s/RequestPDU/Object: oid=1.3.6.1.4.1.7319.1.1.3.1.30.2.2.0 type=INTEGER",
        "/KSNMPv1s/RequestPDU/Object: oid=1.3.6.1.4.1.7319.1.1.3.1.30.2.3.0 type=INTEGER",
        "/KSNMPv1s/RequestPDU/Object: oid=1.3.6.1.4.1.7319.1.1.3.1.30.2.4.0 type=OCTET STRING",
        "/KavroSLP:",
        "/KavroSLP/AttrRqst: name=Probe flags=2000 language=en url=service:p-nd.7319",
        "/KavroSLP/AttrRqst/Tag: name=x-7319-p-nd:*",
        "/KavroSLP/AttrRqst/Tag: name=x-7319-p-ver",
        "/KavroSLP/AttrRply:",
    };
    // Kept as pairs because these entries differ only in name and type. The order matters here
    // too: it is the order of the Attribute elements under AttrRply.
    const char* attributes[][2] = {
        {"x-7319-p-ver", "String"}, {"x-7319-p-nd:srv", "String"}, {"x-7319-p-nd:mac", "String"},
        {"x-7319-p-nd:ip", "String"}, {"x-7319-p-nd:ip:v4:addr", "String"}, {"x-7319-p-nd:ip:v6:addr", "String"},
        {"x-7319-p-nd:ipreso", "String"}, {"x-7319-p-nd:hn", "String"}, {"x-7319-p-nd:ipn", "String"},
        {"x-7319-p-nd:pn", "String"}, {"x-7319-p-nd:proto", "String"}, {"x-7319-p-nd:mng-proto", "String"},
        {"x-7319-p-nd:ip:v4:mngproto", "String"}, {"x-7319-p-nd:ip:v6:mngproto", "String"},
        {"x-7319-p-dev:no", "Integer"}, {"x-7319-p-dev:1:srv", "String"}, {"x-7319-p-dev:1:pn", "String"},
        {"x-7319-p-dev:1:did", "String"}};
    // The first pair becomes "/KavroSLP/AttrRply/Attribute: name=x-7319-p-ver type=String".
    for (const auto& a : attributes)
        expected.push_back(std::string("/KavroSLP/AttrRply/Attribute: name=") + a[0] + " type=" + a[1]);
    // Added after the loop because TFTP follows the whole KavroSLP subtree, including its
    // attributes.
    expected.push_back("/TFTP:");
    EXPECT_EQ(expected, lines);
}

TEST(BuiltInDefinitionsTest, CommunityIsASettingAndEscaped)
{
    // The setting is static and shared by the tests in this process, so this also relies on
    // earlier tests having left the default in place.
    EXPECT_EQ("lupin", CQDBuiltInDefinitionSettings::GetCommunity());
    // An empty community and one with a line break are refused. The value accepted next holds an
    // ampersand and a quote, which are allowed and have to be escaped in the text.
    EXPECT_FALSE(CQDBuiltInDefinitionSettings::SetCommunity(""));
    EXPECT_FALSE(CQDBuiltInDefinitionSettings::SetCommunity("a\nb"));
    ASSERT_TRUE(CQDBuiltInDefinitionSettings::SetCommunity("p&\"q"));
    const std::string text = BuiltIn({"SNMPv1", "KSNMPv1s"});
    // Restored right after the text is made and before the next ASSERT, since an early return
    // would otherwise leave the changed community to later tests that expect "lupin".
    CQDBuiltInDefinitionSettings::SetCommunity(CQDBuiltInDefinitionSettings::kDefaultCommunity);
    EXPECT_EQ(std::string::npos, text.find("lupin"));
    CQDXmlDocument document;
    CQDStringStream stream;
    stream.SetString(text.c_str());
    document.Parse(&stream);
    CQDXmlNodeList pdus(false);
    document.GetDocumentElement()->GetElementsByTagName("RequestPDU", &pdus);
    // Two protocols with two RequestPDU elements each, Default and Login, make four.
    ASSERT_EQ(4, pdus.GetLength());
    // Parsing has to give back the raw value. An unescaped quote would have ended the attribute
    // after p&, so equality here shows that the escaping and the parser agree.
    for (CQDXmlNodeIterator it = pdus.Begin(); !it.IsEnd(); it.Next())
        EXPECT_EQ("p&\"q", std::string(static_cast<CQDXmlElement*>(it.Get())->GetAttribute("community").GetBuffer()));
}

// Without a predicate the loader decides by itself what is registered, and the result must be the
// full list in its fixed order.
TEST(BuiltInDefinitionsTest, RealRegistryAndXmllintAcceptTheText)
{
    std::string text;
    CQDDefineLoader::AppendBuiltInDefinitions(text);
    EXPECT_EQ(kProtocols, ProtocolElements(text));
    // Placed after the comparison, so that the registry part is still checked on machines without
    // xmllint.
    if (!vlqtest::HaveProgram("xmllint"))
        GTEST_SKIP() << "xmllint is not installed";
    // A writable array, not a string constant, because mkstemp replaces the X characters in place.
    char path[] = "/tmp/qd_builtin_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(static_cast<ssize_t>(text.size()), write(fd, text.data(), text.size()));
    close(fd);
    const int status = std::system((std::string("xmllint --noout ") + path + " 2>/dev/null").c_str());
    // Removed before the status is checked, so a refusal by xmllint doesn't leave the file behind.
    std::remove(path);
    EXPECT_EQ(0, status);
}

TEST(BuiltInDefinitionsTest, DissectorDecodesTheProbeRequest)
{
    if (!vlqtest::HaveProgram("tshark") || !vlqtest::HaveProgram("text2pcap"))
        GTEST_SKIP() << "tshark or text2pcap is not installed";
    CQDDefineLoader loader;
    // The explicit length 5 takes the four letters and the \x01 byte; with the 59 zero bytes that
    // makes a block of 64 bytes. The zeros need the count constructor, since a plain literal would
    // end at the first one.
    const std::string header = std::string("QDCM\x01", 5) + std::string(59, '\0');
    loader.LoadBinary(reinterpret_cast<const unsigned char*>(header.data()), static_cast<int>(header.size()));
    vlq::IVLPacket* packet = nullptr;
    ASSERT_EQ(0u, vlq::CreatePacket("KavroSLP.Probe", packet));
    // Takes over the packet at once, so a failing ASSERT further down still frees it.
    std::unique_ptr<vlq::IVLPacket> owner(packet);
    ASSERT_EQ(0u, packet->setField("XID", int64_t(4660)));
    std::string binary;
    ASSERT_EQ(0u, packet->ToBinary(binary, 0, nullptr));
    bool ok = false;
    // 427 is the registered port of the Service Location Protocol, which is how the dissector
    // knows what to decode the payload as.
    const std::string dissected = vlqtest::DissectUdp(binary, 1027, 427, ok);
    ASSERT_TRUE(ok) << dissected;
    EXPECT_EQ(std::string::npos, dissected.find("Malformed")) << dissected;
    // The two Tag elements of the Probe definition must arrive as one comma-separated list, in
    // definition order.
    for (const char* expected : {"Service Location Protocol", "Attribute Request", "service:p-nd.7319", "x-7319-p-nd:*,x-7319-p-ver"})
        EXPECT_NE(std::string::npos, dissected.find(expected)) << expected << "\n" << dissected;
}

} // namespace
