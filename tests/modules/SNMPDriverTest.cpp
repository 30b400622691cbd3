// The SNMP module driver: loading the "SNMP" document through the engine's look-up, its maps, and
// the var-bind lists and device indexes that PDUs build from a target.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QDCMApi.h"
#include "QDMDSNMP.h"
#include "QDModuleController.h"
#include "QDModuleParamCollection.h"
#include "QDProperty.h"
#include "QDRegisterBuiltInModules.h"
#include "QDSNMPOID.h"
#include "QDSNMPPDU.h"
#include "QDSNMPPacketList.h"
#include "QDStringStream.h"
#include "QDTarget.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "support/ModuleTestSupport.h"

namespace
{

// Parsing into a document that already has content replaces it: the retry test parses a second
// text into the same document and then no longer finds the first text's definitions.
void ParseInto(CQDXmlDocument* pDocument, const std::string& text)
{
    CQDStringStream stream;
    stream.SetString(text.c_str());
    pDocument->Parse(&stream);
}

// A driver initialised as the controller initialises it, from the controller's "SNMP" document
// (none when the text is empty).
struct SDriver
{
    // Members are destroyed in reverse order, so the controller, which owns the parsed document,
    // is still there while the driver is torn down.
    CQDModuleController controller;
    CQDMDSNMP driver;

    explicit SDriver(const std::string& document)
    {
        // Empty text skips the look-up with its create flag too, so the controller then holds no
        // "SNMP" document at all, which differs from holding an empty one.
        if (!document.empty())
            ParseInto(controller.GetDefineLoader()->GetDocument("SNMP", true), document);
    }
    // Runs after failed loads as well, and after tests that have already called Terminate
    // themselves, so Terminate has to accept a driver that is not initialised.
    ~SDriver()
    {
        CQDModuleParamCollection params;
        driver.Terminate(&params);
    }
    // The attribute of the definition error that the initialisation raised, "" for none.
    std::string Initialize()
    {
        CQDModuleParamCollection params;
        params.SetController(&controller);
        return ModuleDefineErrorAttribute([&] { driver.Initialize(&params); });
    }
    std::string FullOID(const char* name)
    {
        const CQDSNMPOID* pOID = driver.FindOID(name);
        return pOID == nullptr ? "<none>" : pOID->GetFullOID()->GetBuffer();
    }
};

// Uses the driver's own text-to-bytes conversion. Comparisons against it show which OID was
// chosen, but they do not check the encoding independently.
CQDByteArray OIDBytes(const char* text)
{
    CQDByteArray bytes;
    CQDSNMPOID::OIDTextToBytes(text, bytes);
    return bytes;
}

// A target whose property tree holds rows of the host-resources device table.
struct SDeviceTable
{
    CQDTarget target;
    ~SDeviceTable() { target.ClearProperties(); }

    // Fills one table row as two properties: Row(1, kFaxType, 4) sets "MIB.hrDeviceID.1.Field" to
    // the type's OID bytes and "MIB.hrDeviceIndex.1.Field" to 4. Row number and index are separate
    // arguments so that a test can tell which of them ended up in a result. Calling it again for
    // the same row overwrites both values.
    void Row(int nRow, const char* deviceTypeOID, int nIndex)
    {
        const std::string row = std::to_string(nRow);
        CQDProperty* pRoot = target.GetRootProperty();
        pRoot->FindProperty(("MIB.hrDeviceID." + row + ".Field").c_str(), true)->SetBinary(OIDBytes(deviceTypeOID));
        pRoot->FindProperty(("MIB.hrDeviceIndex." + row + ".Field").c_str(), true)->SetLong(nIndex);
    }
    // Looks up without creating, so that asking for an absent cache entry does not itself add the
    // property and change what a later search sees.
    std::string Text(const char* path)
    {
        CQDProperty* pProperty = target.GetRootProperty()->FindProperty(path, false);
        return pProperty == nullptr ? "<none>" : pProperty->ToString("").GetBuffer();
    }
};

// The three types share everything up to 7319.1 and part at the next arc: 2, 4 and 7.
constexpr const char* kPrinterType = "1.3.6.1.4.1.7319.1.2.1";
constexpr const char* kScannerType = "1.3.6.1.4.1.7319.1.4.1";
constexpr const char* kFaxType = "1.3.6.1.4.1.7319.1.7.1";

// Only variableType differs between the definitions built here. The returned OID outlives the
// document it was loaded from, which is released when this function returns.
std::unique_ptr<CQDSNMPOID> VariableOID(const char* variableType)
{
    SModuleTestDocument doc = ModuleParse(std::string(R"(<OID name="v" oid="1.3.6.1.2.1.25.3.2.1.3.x" variable="1" variableType=")") +
                                          variableType + "\"/>");
    auto pOID = std::make_unique<CQDSNMPOID>();
    CQDModuleParamCollection params;
    pOID->Load(&params, doc.Root(), true);
    return pOID;
}

} // namespace

TEST(SNMPDriverTest, WithoutDocumentHasNoDefinitions)
{
    // No "SNMP" document, one without a document element, one whose element has no children.
    for (int nCase = 0; nCase < 3; ++nCase)
    {
        SDriver d(nCase == 2 ? "<SNMP/>" : "");
        // Creates the document in the define loader without parsing anything into it, so it exists
        // but has no document element.
        if (nCase == 1)
            d.controller.GetDefineLoader()->GetDocument("SNMP", true);
        EXPECT_EQ("", d.Initialize()) << nCase;
        EXPECT_TRUE(d.driver.IsInitialized()) << nCase;
        EXPECT_EQ(0, d.driver.GetPacketCount("Get")) << nCase;
        EXPECT_EQ(nullptr, d.driver.FindOID("sysName")) << nCase;
        EXPECT_EQ(nullptr, d.driver.FindPacketList("Get")) << nCase;
    }
}

TEST(SNMPDriverTest, LoadsDocumentInAnyOrder)
{
    // Children stand before their parents on purpose. "leaf" names "kavro", which names "root",
    // and both come later, so full OIDs can be joined only once the whole document is read:
    // 1.3.6.1.4.1 + 7319 + 1.2.1 gives 1.3.6.1.4.1.7319.1.2.1.
    SDriver d(R"(<SNMP>
        <OID name="leaf" parentName="kavro" oid="1.2.1"/>
        <PacketList name="Get"><PDU community="c" type="GetRequest"><OID name="leaf"/></PDU>
                               <PDU community="c" type="GetNextRequest"><OID name="root"/></PDU></PacketList>
        <Comment name="x"/><pdu name="y"/><oid name="z" oid="1"/>
        text between
        <OID name="kavro" parentName="root" oid="7319"/>
        <OID name="root" oid="1.3.6.1.4.1"/>
        <OID name="orphan" parentName="missing" oid="9.9"/>
        <OID name="text" oid="1.3.6.2" type="oidString" oidStringPrefix="kavro,missing"/>
        <PacketList name="leaf"/>
        <PacketList name="Empty"/>
    </SNMP>)");
    ASSERT_EQ("", d.Initialize());
    EXPECT_EQ("1.3.6.1.4.1.7319.1.2.1", d.FullOID("leaf"));
    EXPECT_EQ("1.3.6.1.4.1.7319", d.FullOID("kavro"));
    // An unknown parent is no error: the definition keeps its own part as its full OID.
    EXPECT_EQ("9.9", d.FullOID("orphan"));
    // Element names are case-sensitive, so the lower-case "oid" element is passed over like the
    // comment element and the loose text.
    EXPECT_EQ("<none>", d.FullOID("z"));
    // The five are leaf, kavro, root, orphan and text.
    EXPECT_EQ(5u, d.driver.GetOIDMap().size());
    // Prefixes are resolved after every full OID: the named one gets its bytes, the unknown one none.
    const std::vector<CQDByteArray>& prefixes = d.driver.FindOID("text")->GetStringPrefixes();
    ASSERT_EQ(2u, prefixes.size());
    EXPECT_TRUE(prefixes[0] == OIDBytes("1.3.6.1.4.1.7319"));
    EXPECT_EQ(0, prefixes[1].GetSize());

    EXPECT_EQ(2, d.driver.GetPacketCount("Get"));
    EXPECT_EQ(0, d.driver.GetPacketCount("Empty"));
    EXPECT_EQ(0, d.driver.GetPacketCount("get"));
    EXPECT_EQ(0, d.driver.GetPacketCount(nullptr));
    // OIDs and packet lists live in separate maps, so "leaf" can name one of each without counting
    // as a duplicate.
    ASSERT_NE(nullptr, d.driver.FindPacketList("leaf"));
    EXPECT_STREQ("leaf", d.driver.FindPacketList("leaf")->GetName()->GetBuffer());
    EXPECT_EQ(nullptr, d.driver.FindPacketList("Comment"));

    CQDModuleParamCollection params;
    d.driver.Terminate(&params);
    EXPECT_FALSE(d.driver.IsInitialized());
    EXPECT_EQ(nullptr, d.driver.FindOID("leaf"));
    EXPECT_EQ(0, d.driver.GetPacketCount("Get"));
}

TEST(SNMPDriverTest, RefusedElementsEndTheLoad)
{
    const struct
    {
        const char* szName;
        const char* szDocument;
        const char* szError;
        const char* szKept;   // a definition entered before the refusal
        // Empty for the parent loop, because both of its definitions are already entered when the
        // loop is found: parents are resolved after reading, not element by element.
        const char* szAbsent; // one that stands after it
    } cases[] = {
        {"second OID of a name", R"(<SNMP><OID name="a" oid="1.1"/><OID name="a" oid="1.2"/><OID name="b" oid="1"/></SNMP>)",
         "name", "a", "b"},
        {"OID without name", R"(<SNMP><OID name="a" oid="1.1"/><OID oid="1.2"/><OID name="b" oid="1"/></SNMP>)", "name", "a", "b"},
        {"OID refused by its own check stays", R"(<SNMP><OID name="a" oid="1.1" type="float"/><OID name="b" oid="1"/></SNMP>)",
         "type", "a", "b"},
        {"second packet list of a name",
         R"(<SNMP><OID name="a" oid="1"/><PacketList name="L"/><PacketList name="L"/><OID name="b" oid="1"/></SNMP>)", "name", "a",
         "b"},
        {"bad PDU", R"(<SNMP><OID name="a" oid="1"/><PacketList name="L"><PDU type="GetRequest"/></PacketList><OID name="b" oid="1"/></SNMP>)",
         "community", "a", "b"},
        {"parent loop", R"(<SNMP><OID name="a" parentName="b" oid="1"/><OID name="b" parentName="a" oid="2"/></SNMP>)", "parentName", "a",
         ""},
    };
    for (const auto& c : cases)
    {
        SDriver d(c.szDocument);
        EXPECT_EQ(c.szError, d.Initialize()) << c.szName;
        EXPECT_FALSE(d.driver.IsInitialized()) << c.szName;
        // In the "float" case the kept definition is the refused one itself, so an OID is in the
        // map before its own attributes have passed their checks.
        EXPECT_NE(nullptr, d.driver.FindOID(c.szKept)) << c.szName;
        if (*c.szAbsent != '\0')
        {
            EXPECT_EQ(nullptr, d.driver.FindOID(c.szAbsent)) << c.szName;
        }
    }
}

TEST(SNMPDriverTest, RetryAfterFailedLoadStartsAfresh)
{
    // The failed load leaves "a" behind in the map. If the second Initialize did not clear the map
    // first, the "a" of the new document would count as a second OID of that name and be refused
    // with "name".
    SDriver d(R"(<SNMP><OID name="a" oid="1.1"/><OID name="bad" oid="1" type="float"/></SNMP>)");
    EXPECT_EQ("type", d.Initialize());
    ParseInto(d.controller.GetDefineLoader()->GetDocument("SNMP", false), R"(<SNMP><OID name="a" oid="1.1"/></SNMP>)");
    EXPECT_EQ("", d.Initialize());
    EXPECT_TRUE(d.driver.IsInitialized());
    EXPECT_EQ(nullptr, d.driver.FindOID("bad"));
    EXPECT_EQ("1.1", d.FullOID("a"));
}

TEST(SNMPDriverTest, RegisteredDriverIsInitialisedOnFirstLookup)
{
    QDRegisterBuiltInModules();
    CQDCMApi api;
    // The document has to be filled before GetModule, since that look-up initialises the driver
    // and reads the definitions. Text parsed later would not be in the packet count below.
    ParseInto(api.GetDefineDocument("SNMP", true), R"(<SNMP><PacketList name="L"><PDU community="c" type="JOBMIB"/></PacketList></SNMP>)");
    CQDCMApi::InitializeModuleLibraries(api);
    CQDModule* pModule = api.GetController()->GetModule("QDMDSNMP");
    ASSERT_NE(nullptr, dynamic_cast<CQDMDSNMP*>(pModule));
    EXPECT_TRUE(pModule->IsInitialized());
    EXPECT_EQ(1, pModule->GetPacketCount("L"));
    pModule->DeleteInstance(nullptr);
    api.GetController()->TerminateModules();
}

TEST(SNMPDriverTest, OIDInfoListFromDefinitionsAndTarget)
{
    // Six OIDs are named in the PDU and four come out. "unknown" has no definition and
    // "fromAbsentProperty" points to a property that does not exist, and both are dropped without
    // an error.
    SDriver d(R"(<SNMP>
        <OID name="sysName" oid="1.3.6.1.2.1.1.5.0" propertyPath="MIB.sysName"/>
        <OID name="column" oid="1.3.6.1.2.1.2.2.1.2" table="true"/>
        <OID name="fromProperty" oidPath="MIB.WalkStart"/>
        <OID name="fromAbsentProperty" oidPath="MIB.Nothing"/>
        <OID name="printer" oid="1.3.6.1.2.1.25.3.2.1.3.x" variable="true" variableType="printer"/>
        <PacketList name="L"><PDU community="c" type="GetRequest">
            <OID name="sysName"/><OID name="unknown"/><OID name="column"/><OID name="fromProperty"/>
            <OID name="fromAbsentProperty"/><OID name="printer"/></PDU></PacketList>
    </SNMP>)");
    ASSERT_EQ("", d.Initialize());
    SDeviceTable table;
    table.target.GetRootProperty()->FindProperty("MIB.WalkStart", true)->SetString(CQDString("1.3.6.1.4.1.7319.5"));
    // Row 1 carries index 3, so the expected OID ending in .3 shows that the trailing x is
    // replaced by the stored index and not by the row number.
    table.Row(1, kPrinterType, 3);

    const CQDSNMPPDU* pPDU = *d.driver.FindPacketList("L")->BeginPDU();
    std::vector<_QDSNMP_OID_INFO> list;
    pPDU->CreateOIDInfoList(&d.driver, list, &table.target);
    const struct
    {
        const char* szOID;
        const char* szDefinition;
        bool bTable;
    } expected[] = {
        {"1.3.6.1.2.1.1.5.0", "sysName", false},
        {"1.3.6.1.2.1.2.2.1.2", "column", true},
        {"1.3.6.1.4.1.7319.5", "fromProperty", false},
        {"1.3.6.1.2.1.25.3.2.1.3.3", "printer", false},
    };
    ASSERT_EQ(std::size(expected), list.size());
    for (size_t i = 0; i < list.size(); ++i)
    {
        EXPECT_STREQ(expected[i].szOID, list[i].m_strOID.GetBuffer()) << i;
        EXPECT_STREQ(expected[i].szOID, list[i].m_strBaseOID.GetBuffer()) << i;
        // Compares pointers: each entry refers to the definition inside the driver, so a list is
        // usable only as long as the driver keeps its map.
        EXPECT_EQ(d.driver.FindOID(expected[i].szDefinition), list[i].m_pOID) << i;
        EXPECT_EQ(expected[i].bTable, list[i].m_bTable) << i;
        EXPECT_TRUE(list[i].m_PropertyInfoList.empty()) << i;
    }
    // The list is appended to, not replaced.
    pPDU->CreateOIDInfoList(&d.driver, list, &table.target);
    EXPECT_EQ(2 * std::size(expected), list.size());

    EXPECT_EQ("EQDInvalidParamException", ModuleExceptionName([&] { pPDU->CreateOIDInfoList(nullptr, list, &table.target); }));
    EXPECT_EQ("EQDInvalidParamException", ModuleExceptionName([&] { pPDU->CreateOIDInfoList(&d.driver, list, nullptr); }));
}

TEST(SNMPDriverTest, DeviceIndexFromDeviceTable)
{
    SDeviceTable table;
    // The fax stands in row 1 with index 4, so a search that returned row numbers would cache "1"
    // for it, not the "4" expected below.
    table.Row(1, kFaxType, 4);
    table.Row(2, kPrinterType, 2);
    const auto pPrinter = VariableOID("Printer");
    EXPECT_STREQ("2", CQDSNMPPDU::GetDeviceIndex(pPrinter.get(), &table.target).GetBuffer());
    // All four caches are written; rows without a match keep "1".
    EXPECT_EQ("2", table.Text("MIB.vhrDeviceIndex_Printer"));
    EXPECT_EQ("1", table.Text("MIB.vhrDeviceIndex_Scanner"));
    EXPECT_EQ("4", table.Text("MIB.vhrDeviceIndex_Fax"));
    EXPECT_EQ("1", table.Text("MIB.vhrDeviceIndex_HostResources"));

    // The cache answers the next call: the table is not searched again.
    table.Row(2, kPrinterType, 9);
    EXPECT_STREQ("2", CQDSNMPPDU::GetDeviceIndex(pPrinter.get(), &table.target).GetBuffer());
    // Answered from the cache that the first printer call filled, as one search writes the entries
    // of every type. The spelling "FAX" also shows that the type is matched without regard to
    // case.
    EXPECT_STREQ("4", CQDSNMPPDU::GetDeviceIndex(VariableOID("FAX").get(), &table.target).GetBuffer());

    // A type outside the four: "1", and the search runs (and refreshes the caches) each time.
    EXPECT_STREQ("1", CQDSNMPPDU::GetDeviceIndex(VariableOID("Modem").get(), &table.target).GetBuffer());
    EXPECT_EQ("9", table.Text("MIB.vhrDeviceIndex_Printer"));

    EXPECT_EQ("EQDInvalidParamException", ModuleExceptionName([&] { CQDSNMPPDU::GetDeviceIndex(nullptr, &table.target); }));
    EXPECT_EQ("EQDInvalidParamException", ModuleExceptionName([&] { CQDSNMPPDU::GetDeviceIndex(pPrinter.get(), nullptr); }));
}

TEST(SNMPDriverTest, DeviceIndexSearchLimits)
{
    const struct
    {
        const char* szName;
        // Each row's index equals its row number, so the result names the row that was found. With
        // {1, 3} the printer is in row 3, but the search stops at the missing row 2 and gives the
        // default "1".
        std::vector<int> rows; // rows that exist; the printer stands in the last one
        const char* szIndex;
    } cases[] = {
        {"printer in row 5", {1, 2, 3, 4, 5}, "5"},
        {"printer in row 6 is past the search", {1, 2, 3, 4, 5, 6}, "1"},
        {"a missing row ends the search", {1, 3}, "1"},
        {"empty table", {}, "1"},
    };
    for (const auto& c : cases)
    {
        SDeviceTable table;
        // Rows before the last hold scanners, so the printer can be matched nowhere but in the
        // last row.
        for (size_t i = 0; i < c.rows.size(); ++i)
            table.Row(c.rows[i], i + 1 == c.rows.size() ? kPrinterType : kScannerType, c.rows[i]);
        EXPECT_STREQ(c.szIndex, CQDSNMPPDU::GetDeviceIndex(VariableOID("Printer").get(), &table.target).GetBuffer()) << c.szName;
        // The default "1" is cached as well, so a search without a match also answers later calls.
        EXPECT_EQ(c.szIndex, table.Text("MIB.vhrDeviceIndex_Printer")) << c.szName;
    }
}
