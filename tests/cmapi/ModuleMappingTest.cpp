// cmapi tests
// ModuleMappingTest: driver registry, instance definitions, constants, not-create switches,
// packet counts, and Initialize / Terminate over archives made by the definition loader.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QDCMApi.h"
#include "QDModInstanceInfo.h"
#include "QDModule.h"
#include "QDModuleController.h"
#include "QDProperty.h"
#include "support/QDTestDriver.h"
#include "support/CMApiTestSupport.h"

namespace
{
// Loads a small mapping document into a CQDCMApi and checks what its controller makes of it:
// constants, the instance tree, driver start and end, creation switches and packet counts. The
// fixture registers the test drivers, then Start packs the mapping into an archive and passes it
// to Initialize; tests of broken mappings and of the bare registry build an api of their own. Test
// driver settings and the call log are shared through static functions, so tests clear the log
// before the part they want to look at.
const char* const kMapping = R"(<ModuleMapping>
  <Const name="A" value="7"/>
  <Const name="B" value="%A%"/>
  <Const name="C" value="%Z%"/>
  <Const name="Z" value="late"/>
  <Const name="D" value="%%"/>
  <Const name="E" value="%A"/>
  <Const name="P" value="161"/>
  <Const value="nameless"/>
  <Module name="QDMDSNMP"><Const name="T" value="3000"/><Instance name="InModule" module="QDMDSNMP"/></Module>
  <Module name="QDMDUnknown"><Const name="U" value="1"/></Module>
  <Instance name="Probe" module="QDMDProbe">
    <Instance name="SNMP_for_UDP" module="QDMDSNMP" method="Request" onStartMethod="Start"><Const name="T" value="5000"/></Instance>
    <Instance name="SNMP_Other" module="QDMDSNMP" methodRecv="Recv"/>
    <Instance name="SLP" module="QDMDSLP"><Instance name="UDP" module="QDMDSock"/></Instance>
    <Instance name="Ghost" module="QDMDUnknown"><Const name="G" value="1"/><Instance name="In" module="QDMDSock"/></Instance>
  </Instance>
  <Instance name="RebootPolling" module="QDMDRebootPolling"><Instance name="SLP" module="QDMDSLP"/></Instance>
</ModuleMapping>)";

// QDMDUnknown appears in kMapping but not here, which makes it the unregistered case: its constant
// U, the instance Ghost and whatever lies inside Ghost must not be found.
const std::vector<std::string> kTestModules = {"QDMDProbe", "QDMDSNMP", "QDMDSLP", "QDMDSock", "QDMDRebootPolling"};

std::string Text(const CQDString& text) { return std::string(text.GetBuffer(), text.GetLength()); }

// gtest builds a new fixture object for each test, so the api starts fresh every time, while the
// state behind the static CTestModule functions would carry over and is reset in SetUp.
class ModuleMapping : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CTestModule::Reset();
        CTestModule::RegisterAs(kTestModules);
    }

    // The mapping is stored last, so it replaces a "ModuleMapping" entry that more might hold. The
    // archive goes into a member because Initialize passes on a raw pointer to it and a test may
    // initialise from it again.
    void Start(const std::string& mapping, const std::map<std::string, std::string>& more = {})
    {
        std::map<std::string, std::string> documents = more;
        documents["ModuleMapping"] = mapping;
        m_strArchive = BuildDefineArchive(documents);
        Initialize();
    }

    // Needs an archive built by Start. The config is a local, so it lasts only for the call,
    // whereas the bytes it points to stay in the fixture.
    void Initialize()
    {
        CQDCMApiConfig config;
        config.SetDefineData(&m_strArchive[0], static_cast<int>(m_strArchive.size()));
        m_Api.Initialize(&config, nullptr);
    }

    CQDModuleController* Controller() { return m_Api.GetController(); }

    // Declared before m_Api, so it is destroyed after it and the api never outlives the bytes it
    // was initialised from.
    std::string m_strArchive;
    CQDCMApi m_Api;
};
}  // namespace

// T is declared twice: 5000 on the instance Probe.SNMP_for_UDP and 3000 on the module QDMDSNMP.
// SNMP_Other has no T of its own but uses that module, so it gets 3000. Neither scope leaks
// upwards, so Probe and the common scope find no T, while the common P is reached from anywhere.
// References are replaced only by constants that stand earlier: B sees A and becomes 7, C names
// the later Z and keeps its text.
TEST_F(ModuleMapping, ConstantScopes)
{
    Start(kMapping);
    const struct
    {
        const char* name;
        const char* constant;
        const char* module;
        const char* instance;
        const char* value;  // nullptr: not found
    } rows[] = {
        {"instance scope", "T", nullptr, "Probe.SNMP_for_UDP", "5000"},
        {"module from the sibling's definition", "T", nullptr, "Probe.SNMP_Other", "3000"},
        {"module given", "T", "QDMDSNMP", nullptr, "3000"},
        {"not on the parent", "T", nullptr, "Probe", nullptr},
        {"not in the common scope", "T", nullptr, nullptr, nullptr},
        {"common from anywhere", "P", "QDMDSNMP", "Probe.SNMP_for_UDP", "161"},
        {"earlier reference", "B", nullptr, nullptr, "7"},
        {"later reference stays", "C", nullptr, nullptr, "%Z%"},
        {"two signs stay", "D", nullptr, nullptr, "%%"},
        {"one sign stays", "E", nullptr, nullptr, "%A"},
        {"unregistered module scope", "U", nullptr, nullptr, nullptr},
        {"inside an unregistered instance", "G", nullptr, "Probe.Ghost", nullptr},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The preset text shows that a failed look-up leaves the output argument as it was,
        // besides returning false.
        CQDString value("untouched");
        const bool found = Controller()->ResolveConst(row.constant, value, row.module, row.instance);
        EXPECT_EQ(found, row.value != nullptr);
        EXPECT_EQ(Text(value), row.value != nullptr ? row.value : "untouched");
    }
    EXPECT_EQ(Text(m_Api.ResolveConst("P", nullptr, nullptr)), "161");
    // Unlike the controller's call, this one has no found flag: an unknown name gives the same
    // empty text as a constant with an empty value would.
    EXPECT_EQ(Text(m_Api.ResolveConst("nothing", nullptr, nullptr)), "");
}

// A user constant beats a declared one of the same scope, but the narrower scope is still asked
// first. With 200 set on the module, SNMP_for_UDP keeps its declared 5000, and SNMP_Other, which
// falls through to the module, gets 200 instead of 3000.
TEST_F(ModuleMapping, UserConstantsPerScope)
{
    Start(kMapping);
    m_Api.SetUserConst("T", "100", nullptr, "Probe.SNMP_for_UDP");
    EXPECT_EQ(Text(m_Api.ResolveConst("T", nullptr, "Probe.SNMP_for_UDP")), "100");
    // A null value removes the user constant, so the declared 5000 shows through again.
    m_Api.SetUserConst("T", nullptr, nullptr, "Probe.SNMP_for_UDP");
    EXPECT_EQ(Text(m_Api.ResolveConst("T", nullptr, "Probe.SNMP_for_UDP")), "5000");
    // A module-scope user constant does not beat a declared instance constant.
    m_Api.SetUserConst("T", "200", "QDMDSNMP", nullptr);
    EXPECT_EQ(Text(m_Api.ResolveConst("T", nullptr, "Probe.SNMP_for_UDP")), "5000");
    EXPECT_EQ(Text(m_Api.ResolveConst("T", nullptr, "Probe.SNMP_Other")), "200");
    m_Api.SetUserConst("P", "162", nullptr, nullptr);
    EXPECT_EQ(Text(m_Api.ResolveConst("P", nullptr, nullptr)), "162");
    EXPECT_EQ(ThrownName([&] { m_Api.SetUserConst("", "1", nullptr, nullptr); }), "EQDInvalidParamException");
    EXPECT_EQ(ThrownName([&] { m_Api.ResolveConst(nullptr, nullptr, nullptr); }), "EQDInvalidParamException");
}

TEST_F(ModuleMapping, DefinitionTreeAndMethods)
{
    Start(kMapping);
    CQDModInstanceInfo* root = Controller()->GetRootInstanceInfo();
    // Three Instance elements stand outside Probe and RebootPolling's children, but InModule sits
    // inside a Module element and does not join the tree, which leaves two.
    ASSERT_EQ(root->GetCount(), 2);
    EXPECT_NE(root->Find("Probe"), nullptr);
    // Find on a node looks at its direct children only; FindInstanceInfo on the controller is the
    // call that walks a whole path such as Probe.SLP.UDP.
    EXPECT_EQ(root->Find("Probe.SLP"), nullptr);
    EXPECT_EQ(root->Find("InModule"), nullptr);
    CQDModInstanceInfo* probe = root->Find("Probe");
    // Four are defined under Probe; Ghost is dropped because its module is not registered, and its
    // child In goes with it.
    EXPECT_EQ(probe->GetCount(), 3);
    EXPECT_EQ(probe->Find("Probe.Ghost"), nullptr);

    CQDModInstanceInfo* snmp = Controller()->FindInstanceInfo("Probe.SNMP_for_UDP");
    ASSERT_NE(snmp, nullptr);
    EXPECT_EQ(Text(snmp->GetLocalName()), "SNMP_for_UDP");
    EXPECT_EQ(Text(snmp->GetMethod()), "Request");
    // Without a methodRecv attribute the receive method is the same as the method.
    EXPECT_EQ(Text(snmp->GetMethodRecv()), "Request");
    EXPECT_EQ(Text(snmp->GetOnStartMethod()), "Start");
    EXPECT_EQ(Text(snmp->GetModule()->GetName()), "QDMDSNMP");
    CQDModInstanceInfo* other = Controller()->FindInstanceInfo("Probe.SNMP_Other");
    // Without a method attribute the method name is the full instance path, not the local name. A
    // given methodRecv is still taken as it stands.
    EXPECT_EQ(Text(other->GetMethod()), "Probe.SNMP_Other");
    EXPECT_EQ(Text(other->GetMethodRecv()), "Recv");
    EXPECT_NE(Controller()->FindInstanceInfo("Probe.SLP.UDP"), nullptr);
    EXPECT_EQ(Controller()->FindInstanceInfo("Probe.Ghost.In"), nullptr);
}

// The order is that of the first mention in the document. QDMDSNMP comes first through its Module
// element and appears once, although three instances name it too. For Terminate only the number
// and kind of calls are checked, not their order.
TEST_F(ModuleMapping, DriversInitialiseOnceInDocumentOrderAndAllTerminate)
{
    Start(kMapping);
    EXPECT_EQ(CTestDriverLog::Lines(),
              (std::vector<std::string>{"QDMDSNMP:OnInitialize", "QDMDProbe:OnInitialize", "QDMDSLP:OnInitialize",
                                        "QDMDSock:OnInitialize", "QDMDRebootPolling:OnInitialize"}));
    unsigned char major = 0;
    // Starts at 9 so that the expected 0 proves the call wrote it.
    unsigned char minor = 9;
    m_Api.GetVersion(&major, &minor);
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 0);
    EXPECT_EQ(ThrownName([&] { m_Api.GetVersion(nullptr, &minor); }), "EQDInvalidParamException");

    // A second Initialize does nothing.
    CTestDriverLog::Clear();
    Initialize();
    EXPECT_TRUE(CTestDriverLog::Lines().empty());

    m_Api.Terminate();
    EXPECT_EQ(CTestDriverLog::Lines("QDMD").size(), 5u);
    for (const std::string& line : CTestDriverLog::Lines())
        EXPECT_NE(line.find(":OnTerminate"), std::string::npos) << line;
}

// Terminate drops the instance tree and the user constants, so P goes from 1 back to the declared
// 161. The option root survives: the pointer taken before Terminate must equal the one after the
// second Initialize.
TEST_F(ModuleMapping, TerminateThenInitializeStartsAgain)
{
    Start(kMapping);
    CQDProperty* options = m_Api.GetOptionRoot();
    m_Api.SetUserConst("P", "1", nullptr, nullptr);
    m_Api.Terminate();
    EXPECT_FALSE(Controller()->IsInitialized());
    EXPECT_EQ(Controller()->FindInstanceInfo("Probe"), nullptr);
    CTestDriverLog::Clear();
    Initialize();
    ASSERT_TRUE(Controller()->IsInitialized());
    EXPECT_EQ(CTestDriverLog::Lines("QDMDSNMP:OnInitialize").size(), 1u);
    EXPECT_EQ(Text(m_Api.ResolveConst("P", nullptr, nullptr)), "161");
    EXPECT_NE(Controller()->FindInstanceInfo("Probe.SLP.UDP"), nullptr);
    EXPECT_EQ(m_Api.GetOptionRoot(), options);
}

// The flag reads as permission: false forbids creation and true allows it again. A path hits one
// instance, a local name hits the instances so called under any parent, and a module name hits the
// instances made from it.
TEST_F(ModuleMapping, NotCreateSwitches)
{
    Start(kMapping);
    CQDModInstanceInfo* slp = Controller()->FindInstanceInfo("Probe.SLP");
    CQDModInstanceInfo* rebootSlp = Controller()->FindInstanceInfo("RebootPolling.SLP");
    CQDModInstanceInfo* snmp = Controller()->FindInstanceInfo("Probe.SNMP_for_UDP");
    const struct
    {
        const char* name;
        std::function<void(bool)> set;
        // What CanCreate must return for each of the three instances once the row has called set
        // with false.
        bool slp, rebootSlp, snmp;
    } rows[] = {
        {"by path", [&](bool on) { m_Api.SetNotCreateInstance("Probe.SLP", on); }, false, true, true},
        {"by local name", [&](bool on) { m_Api.SetNotCreateInstance("SLP", on); }, false, false, true},
        {"by module", [&](bool on) { m_Api.SetNotCreateModule("QDMDSNMP", on); }, true, true, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        row.set(false);
        EXPECT_EQ(Controller()->CanCreate(slp), row.slp);
        EXPECT_EQ(Controller()->CanCreate(rebootSlp), row.rebootSlp);
        EXPECT_EQ(Controller()->CanCreate(snmp), row.snmp);
        // Lifts the ban again, since the rows share one api and a leftover ban would spoil the
        // next row.
        row.set(true);
        EXPECT_TRUE(Controller()->CanCreate(slp) && Controller()->CanCreate(rebootSlp) && Controller()->CanCreate(snmp));
    }
}

// The first argument picks an instance and the drivers of the instances below it are summed. For
// Probe that is 3 for SNMP_for_UDP, 3 for SNMP_Other and 2 for SLP, which makes 8; QDMDSock
// answers only for Other and gives 5. SNMP_for_UDP has nothing below it, so its own driver's 3
// does not count and the sum is 0.
TEST_F(ModuleMapping, PacketCounts)
{
    CTestModule::SetPacketCount("QDMDSNMP", "Probe", 3);
    CTestModule::SetPacketCount("QDMDSLP", "Probe", 2);
    CTestModule::SetPacketCount("QDMDSock", "Other", 5);
    Start(kMapping);
    EXPECT_EQ(m_Api.GetPacketCount("Probe", "Probe"), 8);
    EXPECT_EQ(m_Api.GetPacketCount("Probe", "Other"), 5);
    EXPECT_EQ(m_Api.GetPacketCount("Probe.SNMP_for_UDP", "Probe"), 0);
    EXPECT_EQ(m_Api.GetPacketCount("Missing", "Probe"), 0);
}

TEST_F(ModuleMapping, BadMappings)
{
    {
        SCOPED_TRACE("empty module attribute");
        CQDCMApi api;
        // An empty module attribute is a format error, whereas a module name that is merely
        // unregistered is skipped quietly. The root tag is M here and its instances are still
        // read.
        const std::string archive = BuildDefineArchive(
            {{"ModuleMapping", R"(<M><Instance name="Probe" module="QDMDProbe"><Instance name="X" module=""/></Instance></M>)"}});
        CQDCMApiConfig config;
        config.SetDefineData(const_cast<char*>(archive.data()), static_cast<int>(archive.size()));
        std::string message;
        try
        {
            api.Initialize(&config, nullptr);
        }
        catch (EQDException* e)
        {
            TQDExceptionHolder holder(e);
            // Copied out while the holder is in scope, because the text is compared after the
            // catch block has ended.
            message = e->GetMessage().GetBuffer();
        }
        EXPECT_EQ(message, "EQDDefineFormatException: Tag name=Instance: Attribute name=module");
        EXPECT_FALSE(api.GetController()->IsInitialized());
        // What was read before the bad element stays.
        EXPECT_NE(api.GetController()->FindInstanceInfo("Probe"), nullptr);
    }
    {
        SCOPED_TRACE("duplicate path in one parent");
        CQDCMApi api;
        // The two modules differ, so it is the path alone that clashes.
        const std::string archive = BuildDefineArchive(
            {{"ModuleMapping", R"(<M><Instance name="Probe" module="QDMDProbe"/><Instance name="Probe" module="QDMDSNMP"/></M>)"}});
        CQDCMApiConfig config;
        config.SetDefineData(const_cast<char*>(archive.data()), static_cast<int>(archive.size()));
        EXPECT_EQ(ThrownName([&] { api.Initialize(&config, nullptr); }), "EQDInvalidParamException");
        EXPECT_FALSE(api.GetController()->IsInitialized());
    }
}

TEST_F(ModuleMapping, RegistryReplacesAndLooksUp)
{
    CQDCMApi api;
    // A null config is accepted; the registry works without any mapping.
    api.Initialize(nullptr, nullptr);
    CQDModuleController* controller = api.GetController();
    EXPECT_EQ(controller->GetModule("QDMDNothing"), nullptr);
    CTestDriverLog::Clear();
    api.RegisterModule("Extra", new CTestModule);
    api.RegisterModule("Refused", nullptr);
    EXPECT_EQ(controller->GetModule("Refused"), nullptr);
    // Registering does not start a driver. OnInitialize runs on the first GetModule, and the
    // second look-up below must add no further line.
    EXPECT_TRUE(CTestDriverLog::Lines().empty());
    CQDModule* extra = controller->GetModule("Extra");
    controller->GetModule("Extra");
    EXPECT_EQ(CTestDriverLog::Lines(), std::vector<std::string>{"Extra:OnInitialize"});
    // A second driver under the name ends the first.
    api.RegisterModule("Extra", new CTestModule);
    EXPECT_EQ(CTestDriverLog::Lines().back(), "Extra:OnTerminate");
    // The new driver is allocated before RegisterModule is entered, while the first still exists,
    // so the addresses differ. The old pointer is only compared, never used.
    EXPECT_NE(controller->GetModule("Extra"), extra);
    // A failing OnInitialize leaves the driver uninitialised, so the next look-up tries again.
    CTestModule::FailNextInitialize("Extra2");
    api.RegisterModule("Extra2", new CTestModule);
    EXPECT_EQ(ThrownName([&] { controller->GetModule("Extra2"); }), "EQDUnexpectedException");
    EXPECT_NE(controller->GetModule("Extra2"), nullptr);
    EXPECT_TRUE(controller->GetModule("Extra2")->IsInitialized());
}

// The look-up does not create, so finding MIB.a proves that the definition reached the new root.
// MIB is an auto node, and its child is built by this look-up passing through it.
TEST_F(ModuleMapping, PropertyRootDefinitionFeedsTargetRoots)
{
    Start(kMapping, {{"PropertyRoot", R"(<PropertyRoot><Property name="MIB" auto="true"><Property name="a"/></Property></PropertyRoot>)"}});
    CQDProperty* root = Controller()->CreateRootProperty();
    EXPECT_NE(root->FindProperty("MIB.a", false), nullptr);
    root->Release();
}
