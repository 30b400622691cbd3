// SNMP OID definitions: the coding between dotted text and BER content, the "OID" element, the
// parent chains and the "oidString" texts.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QDModuleParamCollection.h"
#include "QDSNMPOID.h"
#include "QDSNMPOIDFinder.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"
#include "TQDXmlNodeIterator.h"
#include "VLProtocol/BERCoding.h"
#include "../CoreModule/support/BehaviorDefinitions.h"
#include "support/ModuleTestSupport.h"

namespace
{

// An empty vector skips Append, so an empty list gives a default array and Append is not handed a
// length of 0.
CQDByteArray Bytes(const std::vector<unsigned char>& bytes)
{
    CQDByteArray out;
    if (!bytes.empty())
        out.Append(bytes.data(), static_cast<int>(bytes.size()));
    return out;
}

// The size is tested first so that no iterator range is built from GetData of an empty array.
// Comparing vectors lets a failed expectation print the bytes.
std::vector<unsigned char> Vector(const CQDByteArray& bytes)
{
    if (bytes.GetSize() == 0)
        return {};
    return std::vector<unsigned char>(bytes.GetData(), bytes.GetData() + bytes.GetSize());
}

// The output starts with two 0xEE bytes that no expected coding contains. OIDTextToBytes therefore
// has to replace the content of its output: if it appended, "1.3" would give EE EE 2B instead of
// 2B. An exception passes through to the caller, which the empty and null cases rely on.
std::vector<unsigned char> TextToBytes(const char* text)
{
    CQDByteArray out = Bytes({0xEE, 0xEE});
    CQDSNMPOID::OIDTextToBytes(text, out);
    return Vector(out);
}

// The definitions of an "SNMP"-like root, loaded in document order, resolved in two passes.
class CTestOIDs : public IQDSNMPOIDFinder
{
public:
    // The attribute named by the refusal, "" when every definition loads and resolves.
    std::string Load(const std::string& children)
    {
        // The document is held in a member, so the parsed elements live as long as the definitions
        // loaded from them.
        m_Document = ModuleParse("<SNMP>" + children + "</SNMP>");
        return ModuleDefineErrorAttribute([&] {
            for (CQDXmlNodeIterator it = m_Document.Root()->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
            {
                // Several fixtures break lines between their elements, which can leave text nodes
                // among the children. Only elements are definitions.
                if (it.Get()->GetNodeType() != QD_XML_ELEMENT_NODE)
                    continue;
                auto pOID = std::make_unique<CQDSNMPOID>();
                // The raw pointer is taken first because moving pOID into the map empties it. The
                // map key comes from GetName, so the move has to wait until Load has read the
                // name. Give each definition in a fixture its own name: the map keeps one object
                // per name, and m_Order points at the objects the map owns.
                CQDSNMPOID* pRaw = pOID.get();
                m_Order.push_back(pRaw);
                pRaw->Load(&m_Params, it.Get(), true);
                m_OIDs[pRaw->GetName()->GetBuffer()] = std::move(pOID);
            }
            // Resolving waits until each definition is in the map, because a child may stand
            // before its parent in the document. A refusal here, such as a parent loop, is
            // reported through the same attribute name as one from Load.
            for (CQDSNMPOID* pOID : m_Order)
                pOID->ResolveFullOID(this);
            // A prefix names another definition, so this pass starts only when the full OID pass
            // has finished for the whole root.
            for (CQDSNMPOID* pOID : m_Order)
                pOID->ResolveStringPrefixes(this);
        });
    }

    // The lookup the definitions call back into while they resolve. An unknown name gives null,
    // which is how the tests present a missing parent or a missing prefix. The map keeps ownership
    // of what is returned.
    CQDSNMPOID* FindOID(const CQDString& name) override
    {
        const auto it = m_OIDs.find(name.GetBuffer());
        return it == m_OIDs.end() ? nullptr : it->second.get();
    }

    // Only for names that were loaded, since the result of FindOID is dereferenced without a test.
    CQDSNMPOID& operator[](const char* name) { return *FindOID(CQDString(name)); }

private:
    SModuleTestDocument m_Document;
    CQDModuleParamCollection m_Params;
    std::map<std::string, std::unique_ptr<CQDSNMPOID>> m_OIDs;
    // Document order has to be kept apart from the map, which sorts by name. Walking the map
    // instead would resolve in alphabetical order whatever order a test wrote.
    std::vector<CQDSNMPOID*> m_Order;
};

} // namespace

TEST(SNMPOIDTest, EncodeSubIdentifier)
{
    const struct
    {
        // The coding is base 128, high group first, with the top bit set on each byte but the
        // last. 20000 is 1 * 16384 + 28 * 128 + 32, which gives 81 9C 20. The largest 32-bit value
        // takes five bytes, the first holding just its top four bits. That row also needs a long
        // wider than 32 bits. A negative value is cut to one byte with its low seven bits.
        long nValue;
        std::vector<unsigned char> expected;
    } cases[] = {
        {0, {0x00}},
        {6, {0x06}},
        {127, {0x7F}},
        {128, {0x81, 0x00}},
        {200, {0x81, 0x48}},
        {20000, {0x81, 0x9C, 0x20}},
        {4294967295L, {0x8F, 0xFF, 0xFF, 0xFF, 0x7F}},
        {-1, {0x7F}},
    };
    for (const auto& c : cases)
    {
        // Six filler bytes are one more than the longest expected coding, so any byte left over
        // from the old content would show.
        CQDByteArray out = Bytes({0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE});
        CQDSNMPOID::EncodeSubIdentifier(c.nValue, out);
        EXPECT_EQ(c.expected, Vector(out)) << c.nValue;
    }
}

TEST(SNMPOIDTest, TextToBytes)
{
    const struct
    {
        const char* szName;
        const char* szText;
        // The first two arcs share one sub-identifier, 40 * first + second. "1.3" gives 43, or 2B,
        // and "1" alone counts the second arc as 0 and gives 40, or 28. That sum may itself need
        // two bytes: "2.999" gives 1079 = 8 * 128 + 55, so 88 37. The arc 32473 is 1 * 16384 + 125
        // * 128 + 89, so 81 FD 59.
        std::vector<unsigned char> expected;
    } cases[] = {
        {"enterprise", "1.3.6.1.4.1.32473.1.2.1", {0x2B, 0x06, 0x01, 0x04, 0x01, 0x81, 0xFD, 0x59, 0x01, 0x02, 0x01}},
        {"two arcs", "1.3", {0x2B}},
        {"one arc", "1", {0x28}},
        {"first arc two, X.690", "2.999.1", {0x88, 0x37, 0x01}},
        {"non-numeric piece is 0", "1.3.x.7", {0x2B, 0x00, 0x07}},
        {"empty piece is 0", "1.3..7", {0x2B, 0x00, 0x07}},
        {"trailing dot", "1.3.", {0x2B, 0x00}},
        {"arc beyond 32 bits held at the largest", "1.3.99999999999", {0x2B, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F}},
        {"negative arc keeps its low 7 bits", "1.3.-1", {0x2B, 0x7F}},
        {"first arc far below 32 bits held at the smallest", "-2222222222222222222222222222222.3", {0x2B}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, TextToBytes(c.szText)) << c.szName;

    // A malformed piece is read as 0, but a text with nothing in it is refused, and null is
    // treated like the empty text.
    EXPECT_EQ("EQDErrorResultException SNMP 3003", ModuleExceptionText([] { TextToBytes(""); }));
    EXPECT_EQ("EQDErrorResultException SNMP 3003", ModuleExceptionText([] { TextToBytes(nullptr); }));
}

TEST(SNMPOIDTest, BytesToText)
{
    const struct
    {
        const char* szName;
        std::vector<unsigned char> bytes;
        // The first sub-identifier is split back into two arcs: 43 becomes 1.3, and 1079 becomes
        // 2.999 because from 80 upwards the first arc stays 2. A group whose last byte is missing
        // still yields the bits read so far, so 86 at the end reads as 6. The five bytes 90 80 80
        // 80 01 stand for 2^32 + 1, of which the low 32 bits leave 1. Empty content gives empty
        // text, although the opposite direction refuses it.
        const char* szText;
    } cases[] = {
        {"host resources", {0x2B, 0x06, 0x01, 0x02, 0x01, 0x19, 0x03}, "1.3.6.1.2.1.25.3"},
        {"multi-byte arc", {0x2B, 0x06, 0x01, 0x04, 0x01, 0x81, 0xFD, 0x59}, "1.3.6.1.4.1.32473"},
        {"group cut at the end", {0x2B, 0x86}, "1.3.6"},
        {"first sub-identifier in base 128", {0x88, 0x37, 0x01}, "2.999.1"},
        {"first byte cut", {0x88}, "0.8"},
        {"one byte", {0x2B}, "1.3"},
        {"zero", {0x00}, "0.0"},
        {"empty", {}, ""},
        {"arc beyond 32 bits keeps its low bits", {0x2B, 0x90, 0x80, 0x80, 0x80, 0x01}, "1.3.1"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.szText, CQDSNMPOID::OIDBytesToText(Bytes(c.bytes)).GetBuffer()) << c.szName;
}

TEST(SNMPOIDTest, TextRoundTrip)
{
    for (const char* text : {"1.3.6.1.2.1.1.5.0", "0.39.4294967295", "2.175.128.16383.16384", "1.3.6.1.4.1.32473.1.2.1"})
    {
        CQDByteArray bytes;
        CQDSNMPOID::OIDTextToBytes(text, bytes);
        EXPECT_STREQ(text, CQDSNMPOID::OIDBytesToText(bytes).GetBuffer());
    }
}

TEST(SNMPOIDTest, ElementErrors)
{
    const struct
    {
        const char* szName;
        const char* szElement;
        // An empty string means that the element both loads and resolves. Empty attributes count
        // as absent, and when oid and oidPath are both absent the refusal names "oid". Types match
        // in any letter case but are not trimmed, so "integer " is refused.
        const char* szAttribute;
    } cases[] = {
        {"no name", R"(<OID oid="1.3"/>)", "name"},
        {"empty name", R"(<OID name="" oid="1.3"/>)", "name"},
        {"neither oid nor oidPath", R"(<OID name="a"/>)", "oid"},
        {"both empty", R"(<OID name="a" oid="" oidPath=""/>)", "oid"},
        {"unknown type", R"(<OID name="a" oid="1.3" type="string"/>)", "type"},
        {"type with a space", R"(<OID name="a" oid="1.3" type="integer "/>)", "type"},
        {"oidPath alone loads", R"(<OID name="a" oidPath="MIB.Path"/>)", ""},
        {"type in another case", R"(<OID name="a" oid="1.3" type="TimeTicks"/><OID name="b" oid="1" type="INTEGER"/>)", ""},
    };
    for (const auto& c : cases)
    {
        CTestOIDs oids;
        EXPECT_EQ(c.szAttribute, oids.Load(c.szElement)) << c.szName;
    }

    CQDSNMPOID oid;
    SModuleTestDocument doc = ModuleParse(R"(<OID name="a"/>)");
    CQDModuleParamCollection params;
    // A null argument raises a different exception from a refused attribute, and either pointer
    // alone is enough.
    EXPECT_EQ("EQDInvalidParamException", ModuleExceptionText([&] { oid.Load(nullptr, doc.Root(), true); }));
    EXPECT_EQ("EQDInvalidParamException", ModuleExceptionText([&] { oid.Load(&params, nullptr, true); }));
    // Without the flag a definition needs no OID.
    EXPECT_EQ("", ModuleExceptionText([&] { oid.Load(&params, doc.Root(), false); }));
}

TEST(SNMPOIDTest, ElementAttributes)
{
    CTestOIDs oids;
    // The parent "p" and the prefixes "A" and "B" are defined nowhere, and loading still succeeds.
    ASSERT_EQ("", oids.Load(R"(<OID name="col" parentName="p" oid="1.2" oidPath="X.Y" type="oidString" table="TRUE"
        propertyPath="Name" parentPropertyPath="Rows" timeStumpPath="Stamp" variable="1" variableType="Printer"
        oidStringPrefix="A,,B,"/><OID name="plain" oid="1.3"/>)"));
    CQDSNMPOID& col = oids["col"];
    EXPECT_STREQ("p", col.GetParentName()->GetBuffer());
    EXPECT_STREQ("1.2", col.GetOID()->GetBuffer());
    EXPECT_STREQ("X.Y", col.GetOIDPath()->GetBuffer());
    EXPECT_EQ(QDSNMP_TYPE_OID_STRING, col.GetType());
    EXPECT_TRUE(col.IsTable());
    EXPECT_STREQ("Name", col.GetPropertyPath()->GetBuffer());
    EXPECT_STREQ("Rows", col.GetParentPropertyPath()->GetBuffer());
    EXPECT_STREQ("Stamp", col.GetTimeStumpPath()->GetBuffer());
    EXPECT_TRUE(col.IsVariable());
    EXPECT_STREQ("Printer", col.GetVariableType().GetBuffer());
    std::vector<std::string> names;
    for (const CQDString& name : col.GetStringPrefixNames())
        names.push_back(name.GetBuffer());
    // Empty pieces are kept, also the one after the trailing comma, so "A,,B," gives four names.
    // Resolving then yields four prefixes, although no name finds a definition.
    EXPECT_EQ((std::vector<std::string>{"A", "", "B", ""}), names);
    EXPECT_EQ(4u, col.GetStringPrefixes().size());

    CQDSNMPOID& plain = oids["plain"];
    EXPECT_EQ(QDSNMP_TYPE_NONE, plain.GetType());
    EXPECT_FALSE(plain.IsTable());
    EXPECT_FALSE(plain.IsVariable());
    // A missing attribute gives an empty list, not a list with one empty name.
    EXPECT_TRUE(plain.GetStringPrefixNames().empty());
    EXPECT_TRUE(plain.GetStringPrefixes().empty());
}

TEST(SNMPOIDTest, ParentChains)
{
    const char* root = R"(<OID name="root" oid="1.3.6.1.4.1"/>)";
    const char* ent = R"(<OID name="ent" parentName="root" oid="32473"/>)";
    const char* leaf = R"(<OID name="leaf" parentName="ent" oid="1.2.1"/>)";
    // Root first, leaf first and middle first must all give the same text, so resolving a
    // definition cannot depend on its parent having been resolved earlier.
    for (const std::string& order : {std::string(root) + ent + leaf, std::string(leaf) + ent + root, std::string(ent) + leaf + root})
    {
        CTestOIDs oids;
        ASSERT_EQ("", oids.Load(order));
        EXPECT_STREQ("1.3.6.1.4.1.32473.1.2.1", oids["leaf"].GetFullOID()->GetBuffer()) << order;
        EXPECT_STREQ("1.3.6.1.4.1", oids["root"].GetFullOID()->GetBuffer());
    }

    // A parent that is not found is treated as no parent, so "orphan" keeps 7 and "mid" becomes
    // 7.8. "b" has only an oidPath: its empty OID leaves "1.3." with the dot at the end, yet its
    // child "c" becomes 1.3.4 with a single dot.
    CTestOIDs oids;
    ASSERT_EQ("", oids.Load(R"(<OID name="orphan" parentName="missing" oid="7"/>
        <OID name="mid" parentName="orphan" oid="8"/>
        <OID name="a" oid="1.3"/><OID name="b" parentName="a" oidPath="P"/><OID name="c" parentName="b" oid="4"/>
        <OID name="d" oidPath="Q"/>)"));
    EXPECT_STREQ("7.8", oids["mid"].GetFullOID()->GetBuffer());
    EXPECT_STREQ("1.3.4", oids["c"].GetFullOID()->GetBuffer());
    EXPECT_STREQ("1.3.", oids["b"].GetFullOID()->GetBuffer());
    EXPECT_STREQ("", oids["d"].GetFullOID()->GetBuffer());

    // Each definition loads by itself, because Load is not given the finder. The loop shows only
    // while parents are being followed, and it has to end in a refusal instead of endless
    // recursion.
    CTestOIDs loop;
    EXPECT_EQ("parentName", loop.Load(R"(<OID name="x" parentName="y" oid="1"/><OID name="y" parentName="x" oid="2"/>)"));
    CTestOIDs self;
    EXPECT_EQ("parentName", self.Load(R"(<OID name="x" parentName="x" oid="1"/>)"));
}

TEST(SNMPOIDTest, StringFromOIDValue)
{
    CTestOIDs oids;
    ASSERT_EQ("", oids.Load(R"(<OID name="pre" oid="1.3.6.1.4.1.32473.1.2"/><OID name="short" oid="1.3.6"/>
        <OID name="v" oid="1.3.6.1.4.1.32473.1.3" type="oidString" oidStringPrefix="pre,short"/>
        <OID name="v2" oid="1.4" type="oidString" oidStringPrefix="short,pre"/>
        <OID name="unknown" oid="1.3" type="oidString" oidStringPrefix="nothing"/>)"));
    // Written out by hand and compared with the resolved prefix below, so the cases that build on
    // these bytes do not depend on the coder.
    const std::vector<unsigned char> pre = {0x2B, 0x06, 0x01, 0x04, 0x01, 0x81, 0xFD, 0x59, 0x01, 0x02};
    const auto value = [&](const std::vector<unsigned char>& tail) {
        std::vector<unsigned char> all = pre;
        all.insert(all.end(), tail.begin(), tail.end());
        return Bytes(all);
    };
    EXPECT_EQ(Vector(oids["v"].GetStringPrefixes()[0]), pre);
    const struct
    {
        const char* szName;
        CQDByteArray value;
        // After the prefix come one length byte and the characters, and the length must equal
        // exactly what is left: 03 41 42 43 gives "ABC", while 05 or 02 before the same three
        // characters gives "". For the second prefix, 2B 06 is matched, 01 is the length and 41 is
        // "A".
        const char* szText;
    } cases[] = {
        {"text", value({0x03, 0x41, 0x42, 0x43}), "ABC"},
        {"length too large", value({0x05, 0x41, 0x42, 0x43}), ""},
        {"length too small", value({0x02, 0x41, 0x42, 0x43}), ""},
        {"empty tail", value({0x00}), ""},
        {"value equal to the prefix", value({}), ""},
        {"second prefix", Bytes({0x2B, 0x06, 0x01, 0x41}), "A"},
        {"no prefix", Bytes({0x2C, 0x01, 0x41}), ""},
        {"empty value", Bytes({}), ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.szText, oids["v"].GetStringFromOIDValue(c.value).GetBuffer()) << c.szName;

    // The first prefix that starts the value decides, even when its length byte is wrong and a
    // later prefix would fit.
    EXPECT_STREQ("", oids["v2"].GetStringFromOIDValue(value({0x03, 0x41, 0x42, 0x43})).GetBuffer());

    // A name that no definition has gets a prefix that matches nothing.
    ASSERT_EQ(1u, oids["unknown"].GetStringPrefixes().size());
    EXPECT_EQ(0, oids["unknown"].GetStringPrefixes()[0].GetSize());
    // If an empty prefix matched, 01 41 would be read as length 1 and "A". The empty result shows
    // that it is passed over.
    EXPECT_STREQ("", oids["unknown"].GetStringFromOIDValue(Bytes({0x01, 0x41})).GetBuffer());
}

// An independent SNMP decoder reads the bytes of our coding as the OIDs we meant.
TEST(SNMPOIDTest, DissectorReadsOurOIDs)
{
    // The test needs outside programs, so it is skipped, not failed, on a machine without them.
    if (!vlqtest::HaveProgram("tshark") || !vlqtest::HaveProgram("text2pcap"))
        GTEST_SKIP() << "tshark or text2pcap is not installed";
    for (const char* szOID : {"1.3.6.1.4.1.32473.1.2.1", "1.3.6.1.2.1.1.5.0", "2.999.1", "1.3.6.1.4.1.4294967295"})
    {
        CQDByteArray bytes;
        CQDSNMPOID::OIDTextToBytes(szOID, bytes);
        // The packet is built from the inside out, because a BER element states its length before
        // its content. The OID and a NULL value form one variable binding, which is wrapped in its
        // own sequence and then in the sequence of bindings.
        std::string varBind;
        // The length is passed explicitly because OID content may hold zero bytes:
        // 1.3.6.1.2.1.1.5.0 ends in one.
        vlq::AppendBERElement(varBind, vlq::kBERTagObjectIdentifier,
                              std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize()));
        vlq::AppendBERElement(varBind, vlq::kBERTagNull, "");
        std::string list;
        vlq::AppendBERElement(list, vlq::kBERTagSequence, varBind);
        std::string pdu;
        // The PDU begins with the request id, the error status and the error index. The zeros are
        // written as std::string(1, '\0') because a "\0" literal would convert to an empty string
        // and give an integer without content.
        vlq::AppendBERElement(pdu, vlq::kBERTagInteger, std::string(1, '\x07'));
        vlq::AppendBERElement(pdu, vlq::kBERTagInteger, std::string(1, '\0'));
        vlq::AppendBERElement(pdu, vlq::kBERTagInteger, std::string(1, '\0'));
        vlq::AppendBERElement(pdu, vlq::kBERTagSequence, list);
        std::string message;
        // Version 0 is SNMPv1, followed by the community. The tag 0xA0 marks the PDU as a
        // GetRequest.
        vlq::AppendBERElement(message, vlq::kBERTagInteger, std::string(1, '\0'));
        vlq::AppendBERElement(message, vlq::kBERTagOctetString, "test");
        vlq::AppendBERElement(message, 0xA0, pdu);
        std::string packet;
        vlq::AppendBERElement(packet, vlq::kBERTagSequence, message);

        bool bOk = false;
        // 161 is the registered SNMP port, by which the dissector recognises the payload as SNMP.
        const std::string text = vlqtest::DissectUdp(packet, 40000, 161, bOk);
        ASSERT_TRUE(bOk) << text;
        EXPECT_EQ(std::string::npos, text.find("Malformed")) << text;
        EXPECT_NE(std::string::npos, text.find(std::string("Object Name: ") + szOID)) << text;
    }
}
