// SNMP packet lists, their PDU and operation definitions, and the operation steps a PDU is made into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QDModuleController.h"
#include "QDModuleParamCollection.h"
#include "QDSNMPOperation.h"
#include "QDSNMPPDU.h"
#include "QDSNMPPacketList.h"
#include "QDXmlElement.h"
#include "support/ModuleTestSupport.h"

namespace
{

// A template, because operations, PDUs and packet lists share the same form of Load. The document
// and the parameter collection end with this call, while the tests read the definition's getters
// afterwards. The result is the attribute named by the refusal, or "" when the element loads.
template <class T>
std::string LoadError(T& definition, const std::string& element)
{
    SModuleTestDocument doc = ModuleParse(element);
    CQDModuleParamCollection params;
    return ModuleDefineErrorAttribute([&] { definition.Load(&params, doc.Root()); });
}

// Converted to standard strings so that a whole list, with its order and length, is compared in
// one expectation and printed when it differs.
std::vector<std::string> Names(const std::vector<CQDString>& names)
{
    std::vector<std::string> out;
    for (const CQDString& name : names)
        out.push_back(name.GetBuffer());
    return out;
}

// The walk ends when the list itself says that the position is no longer valid, so this also
// exercises IsPDUPosition. The names come out in the order in which the list holds its PDUs.
std::vector<std::string> PDUNames(const CQDSNMPPacketList& list)
{
    std::vector<std::string> out;
    for (auto it = list.BeginPDU(); list.IsPDUPosition(it); ++it)
        out.push_back((*it)->GetName()->GetBuffer());
    return out;
}

// The operations in these tests carry no name, so the setting OID serves to tell them apart.
std::vector<std::string> OperationSettings(const CQDSNMPPacketList& list)
{
    std::vector<std::string> out;
    for (auto it = list.BeginOperation(); list.IsOperationPosition(it); ++it)
        out.push_back((*it)->GetSettingOID()->GetBuffer());
    return out;
}

} // namespace

TEST(SNMPPacketListTest, OperationElement)
{
    const struct
    {
        const char* szName;
        const char* szElement;
        const char* szError;
        int nType;
        // typeOID takes precedence: when it is present the index path stays empty, and
        // operationType is used, with 0 when it is missing or not a number. With indexPath alone
        // the type is 9999, even where the element says operationType="12".
        const char* szIndexPath;
    } cases[] = {
        {"walk type", R"(<Operation community="c" typeOID="T" operationType="12" settingOID="S"/>)", "", 12, ""},
        {"typeOID ignores indexPath", R"(<Operation community="c" typeOID="T" indexPath="P" settingOID="S"/>)", "", 0, ""},
        {"operationType not a number", R"(<Operation community="c" typeOID="T" operationType="x1" settingOID="S"/>)", "", 0, ""},
        {"index path", R"(<Operation community="c" indexPath="P" operationType="12" settingOID="S"/>)", "", 9999, "P"},
        {"settingOID naming nothing loads", R"(<Operation community="c" indexPath="P" settingOID="nowhere"/>)", "", 9999, "P"},
        {"no community", R"(<Operation typeOID="T" settingOID="S"/>)", "community", 0, ""},
        {"neither typeOID nor indexPath", R"(<Operation community="c" settingOID="S"/>)", "typeOID", 0, ""},
        {"no settingOID", R"(<Operation community="c" typeOID="T"/>)", "settingOID", 0, ""},
    };
    for (const auto& c : cases)
    {
        // A new operation for each row, so that no value from an earlier element can satisfy a
        // later one.
        CQDSNMPOperation operation;
        ASSERT_EQ(c.szError, LoadError(operation, c.szElement)) << c.szName;
        // A refused element has no values worth reading, so the type and path in those rows are
        // only fillers.
        if (*c.szError != '\0')
            continue;
        EXPECT_EQ(c.nType, operation.GetOperationType()) << c.szName;
        EXPECT_STREQ(c.szIndexPath, operation.GetIndexPath().GetBuffer()) << c.szName;
    }

    // statusOID is optional, since the accepted rows above load without it. OperationSteps shows
    // what takes its place.
    CQDSNMPOperation operation;
    ASSERT_EQ("", LoadError(operation, R"(<Operation community="c" typeOID="T" settingOID="S" statusOID="U"
        settingTimeoutPath="Timeout"/>)"));
    EXPECT_STREQ("c", operation.GetCommunity()->GetBuffer());
    EXPECT_STREQ("T", operation.GetTypeOID()->GetBuffer());
    EXPECT_STREQ("S", operation.GetSettingOID()->GetBuffer());
    EXPECT_STREQ("U", operation.GetStatusOID()->GetBuffer());
    EXPECT_STREQ("Timeout", operation.GetSettingTimeoutPath().GetBuffer());
}

TEST(SNMPPacketListTest, PDUElement)
{
    const struct
    {
        const char* szName;
        const char* szElement;
        const char* szError;
        // The numbers agree with the SNMPv1 PDU tags: 0 for GetRequest, 1 for GetNextRequest and 3
        // for SetRequest. The type text matches in any letter case. "JOBMIB" is no request of its
        // own: it gives type 1 like GetNextRequest, and only IsJobMIB tells the two apart.
        // GetBulkRequest is refused at load.
        int nType;
        bool bJobMIB;
    } cases[] = {
        {"get", R"(<PDU community="c" type="GetRequest"/>)", "", 0, false},
        {"get next in lower case", R"(<PDU community="c" type="getnextrequest"/>)", "", 1, false},
        {"set", R"(<PDU community="c" type="SETREQUEST"/>)", "", 3, false},
        {"job MIB", R"(<PDU community="c" type="JOBMIB"/>)", "", 1, true},
        {"unknown type", R"(<PDU community="c" type="GetBulkRequest"/>)", "type", 0, false},
        {"no type", R"(<PDU community="c"/>)", "type", 0, false},
        {"no community", R"(<PDU type="GetRequest"/>)", "community", 0, false},
        {"OID child without name", R"(<PDU community="c" type="GetRequest"><OID/></PDU>)", "name", 0, false},
    };
    for (const auto& c : cases)
    {
        CQDSNMPPDU pdu;
        ASSERT_EQ(c.szError, LoadError(pdu, c.szElement)) << c.szName;
        if (*c.szError != '\0')
            continue;
        EXPECT_EQ(c.nType, pdu.GetType()) << c.szName;
        EXPECT_EQ(c.bJobMIB, pdu.IsJobMIB()) << c.szName;
    }

    CQDSNMPPDU pdu;
    // Only the OID children count, in document order. The other element and the loose text are
    // passed over without a refusal. An OID child here needs a name but no oid attribute, because
    // it only refers to a definition.
    ASSERT_EQ("", LoadError(pdu, R"(<PDU community="c" type="GetNextRequest" name="Walk" premise="P" condition="C"
        existaddresspath="E" maxaddresssizepath="M"><OID name="a"/><Other name="skipped"/><OID name="b"/> text </PDU>)"));
    EXPECT_STREQ("Walk", pdu.GetName()->GetBuffer());
    EXPECT_STREQ("P", pdu.GetPremise()->GetBuffer());
    EXPECT_STREQ("C", pdu.GetCondition()->GetBuffer());
    EXPECT_STREQ("E", pdu.GetExistAddressPath()->GetBuffer());
    EXPECT_STREQ("M", pdu.GetMaxAddressSizePath()->GetBuffer());
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), Names(pdu.GetOIDNames()));
    // An element sets none of these four, so they show the starting values. The value of -100
    // matters again in OperationSteps, where a walk leaves it in place.
    EXPECT_EQ(-1, pdu.GetNonRepeaters());
    EXPECT_EQ(-1, pdu.GetMaxRepetitions());
    EXPECT_EQ(-100, pdu.GetValue());
    EXPECT_EQ(0, pdu.GetOperationType());
}

TEST(SNMPPacketListTest, OperationSteps)
{
    CQDModuleController controller;
    SModuleTestDocument doc = ModuleParse(R"(<Operation community="op" typeOID="T" operationType="5" settingOID="S" statusOID="U"/>)");
    SModuleTestDocument noStatus = ModuleParse(R"(<Operation community="op" indexPath="P" settingOID="S"/>)");
    CQDModuleParamCollection params;
    // Both operations are loaded before the table is built, since its rows hold pointers to them.
    // One has a status OID and takes its type from the element, the other has neither a status OID
    // nor a typeOID.
    CQDSNMPOperation withStatus;
    withStatus.Load(&params, doc.Root());
    CQDSNMPOperation withoutStatus;
    withoutStatus.Load(&params, noStatus.Root());

    const struct
    {
        const char* szName;
        CQDSNMPOperation* pOperation;
        // The request type chooses the step. 1 walks the type OID, 3 writes the setting OID, and 0
        // reads the status OID or, where there is none, the setting OID.
        int nType;
        const char* szPDUName;
        const char* szOID;
        int nValue;
        // GetData is 1 for the set step alone. The value 7 passed in reaches the set and get
        // steps, while the walk keeps -100.
        int nData;
        int nOperationType;
    } cases[] = {
        {"walk", &withStatus, 1, "OperationWalk", "T", -100, 0, 5},
        {"set", &withStatus, 3, "OperationSet", "S", 7, 1, 5},
        {"get status", &withStatus, 0, "OperationGet", "U", 7, 0, 5},
        {"get setting without status", &withoutStatus, 0, "OperationGet", "S", 7, 0, 9999},
    };
    for (const auto& c : cases)
    {
        CQDSNMPPDU pdu;
        // The last argument is the same for each row, so the differences in the expected value
        // come from the step alone.
        pdu.SetOperation(&controller, c.pOperation, c.nType, 7);
        EXPECT_STREQ(c.szPDUName, pdu.GetName()->GetBuffer()) << c.szName;
        EXPECT_EQ((std::vector<std::string>{c.szOID}), Names(pdu.GetOIDNames())) << c.szName;
        EXPECT_EQ(c.nType, pdu.GetType()) << c.szName;
        EXPECT_EQ(c.nValue, pdu.GetValue()) << c.szName;
        EXPECT_EQ(c.nData, pdu.GetData()) << c.szName;
        EXPECT_EQ(c.nOperationType, pdu.GetOperationType()) << c.szName;
        EXPECT_STREQ("op", pdu.GetCommunity()->GetBuffer()) << c.szName;
    }

    CQDSNMPPDU pdu;
    // Type 2 matches no step and is refused, but only after the community has been copied. The PDU
    // is not rolled back: it keeps "op" and has no OID names, so after this exception it should
    // not be used as a finished step.
    EXPECT_EQ("EQDErrorResultException SNMP 1001", ModuleExceptionText([&] { pdu.SetOperation(&controller, &withStatus, 2, 7); }));
    EXPECT_STREQ("op", pdu.GetCommunity()->GetBuffer());
    EXPECT_TRUE(pdu.GetOIDNames().empty());
    // A null controller or operation raises the parameter exception, not the SNMP error that an
    // unknown step type gives.
    EXPECT_EQ("EQDInvalidParamException", ModuleExceptionText([&] { pdu.SetOperation(nullptr, &withStatus, 0, 7); }));
    EXPECT_EQ("EQDInvalidParamException", ModuleExceptionText([&] { pdu.SetOperation(&controller, nullptr, 0, 7); }));
}

TEST(SNMPPacketListTest, PacketListElement)
{
    const struct
    {
        const char* szName;
        const char* szElement;
        // A refusal inside a child comes out of the list's own Load under the child's attribute
        // name. An OID directly below a list is refused as "name", although both the list and the
        // child have one.
        const char* szError;
    } cases[] = {
        {"no name", R"(<PacketList/>)", "name"},
        {"OID child", R"(<PacketList name="L"><OID name="a" oid="1.3"/></PacketList>)", "name"},
        {"rejected PDU", R"(<PacketList name="L"><PDU type="GetRequest"/></PacketList>)", "community"},
        {"rejected operation", R"(<PacketList name="L"><Operation community="c" typeOID="T"/></PacketList>)", "settingOID"},
    };
    for (const auto& c : cases)
    {
        CQDSNMPPacketList list;
        EXPECT_EQ(c.szError, LoadError(list, c.szElement)) << c.szName;
    }

    // A list without children is valid. Its first operation position is already past the end, so a
    // loop over it does not run, and the missing SNMPv1Security attribute reads as false.
    CQDSNMPPacketList empty;
    ASSERT_EQ("", LoadError(empty, R"(<PacketList name="L"/>)"));
    EXPECT_EQ(0, empty.GetPDUCount());
    EXPECT_FALSE(empty.IsOperationPosition(empty.BeginOperation()));
    EXPECT_FALSE(empty.IsSNMPv1Security());

    CQDSNMPPacketList list;
    list.SetName("L");
    // PDUs and operations alternate here on purpose. The list sorts them into two sequences, each
    // in document order, so how a PDU stood relative to an operation is not kept. The unknown
    // element between them is ignored.
    ASSERT_EQ("", LoadError(list, R"(<PacketList name="L" condition="Cond">
        <PDU community="c" type="GetRequest" name="p1"/><Operation community="c" indexPath="P" settingOID="o1"/>
        <Other/><PDU community="c" type="SetRequest" name="p2"/><Operation community="c" typeOID="T" settingOID="o2"/>
        </PacketList>)"));
    EXPECT_STREQ("L", list.GetName()->GetBuffer());
    EXPECT_STREQ("Cond", list.GetCondition()->GetBuffer());
    EXPECT_EQ(2, list.GetPDUCount());
    EXPECT_EQ((std::vector<std::string>{"p1", "p2"}), PDUNames(list));
    EXPECT_EQ((std::vector<std::string>{"o1", "o2"}), OperationSettings(list));

    // A PDU that its loader rejects is not kept; the definitions before it are.
    CQDSNMPPacketList partial;
    EXPECT_EQ("type", LoadError(partial, R"(<PacketList name="L"><PDU community="c" type="GetRequest" name="ok"/>
        <PDU community="c" type="bad"/></PacketList>)"));
    EXPECT_EQ((std::vector<std::string>{"ok"}), PDUNames(partial));

    // Reload replaces the PDUs and appends the operations.
    SModuleTestDocument again = ModuleParse(R"(<PacketList name="L"><PDU community="c" type="GetRequest" name="p3"/>
        <Operation community="c" indexPath="P" settingOID="o3"/></PacketList>)");
    // The first load went through LoadError, whose document and collection are gone by now, so
    // Reload works with a collection and an element of its own.
    CQDModuleParamCollection params;
    list.Reload(&params, again.Root());
    EXPECT_EQ((std::vector<std::string>{"p3"}), PDUNames(list));
    EXPECT_EQ((std::vector<std::string>{"o1", "o2", "o3"}), OperationSettings(list));
}

TEST(SNMPPacketListTest, SNMPv1SecurityTruthValues)
{
    const struct
    {
        // "true" counts in either letter case, and so does a number other than 0, as "2" shows.
        // Other text is false, including "yes" and an attribute that is present but empty.
        const char* szValue;
        bool bSecure;
    } cases[] = {{"TRUE", true}, {"true", true}, {"1", true}, {"2", true}, {"false", false},
                 {"0", false},   {"", false},    {"yes", false}};
    for (const auto& c : cases)
    {
        CQDSNMPPacketList list;
        // The value is pasted between the quotes of the attribute. The raw string ends just after
        // the opening quote and the last piece supplies the closing one, so a new row must not
        // contain quotes or markup characters.
        ASSERT_EQ("", LoadError(list, std::string(R"(<PacketList name="L" SNMPv1Security=")") + c.szValue + "\"/>"));
        EXPECT_EQ(c.bSecure, list.IsSNMPv1Security()) << c.szValue;
    }
}
