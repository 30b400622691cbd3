// cmapi tests
// RequestTest: requests, module instances, targets and the "Properties" script object, with the
// recording test driver and scripts compiled by the real compiler.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QDCMScriptExtend.h"
#include "QDException.h"
#include "QDModInstanceInfo.h"
#include "QDModuleController.h"
#include "QDModuleInstance.h"
#include "QDModuleParamCollection.h"
#include "QDProperty.h"
#include "QDScript.h"
#include "QDScriptCompiler.h"
#include "QDScriptCollection.h"
#include "QDScriptException.h"
#include "QDScriptParams.h"
#include "QDStringStream.h"
#include "QDTarget.h"
#include "QDTargetLock.h"
#include "QDXmlNodeList.h"
#include "support/CMApiTestSupport.h"
#include "support/EngineFixture.h"

namespace
{
// Drives requests through an engine built from the documents and scripts defined here, and judges
// them by return values, by the lines the test drivers log and by the number of live module
// instances. The fixture hands a test a fresh target; the test programs the drivers' answers,
// makes requests or creates instances by hand, then reads the log. Log and instance count are
// static state shared by the tests, so the log is cleared before each test and the target is
// destroyed before the count must be zero. Whatever else a test creates it has to release itself.
const char* const kMapping = R"(<ModuleMapping>
  <Instance name="Probe" module="QDMDProbe" onStartMethod="Start" onEndMethod="End">
    <Instance name="Child" module="QDMDSNMP" method="ChildMethod"><Instance name="Grand" module="QDMDSock"/></Instance>
    <Instance name="Off" module="QDMDSLP"/>
  </Instance>
  <Instance name="Plain" module="QDMDSNMP"/>
  <Instance name="MissingEnd" module="QDMDSNMP" onEndMethod="NoSuchScript"/>
  <Instance name="Switched" module="QDMDSLP"/>
</ModuleMapping>)";

// Start and End are the scripts the mapping attaches to Probe. The last three are there to fail:
// GrandChild names Grand, which sits below Child and not directly below Probe, TooMany passes
// three arguments to IsPropertyExist, and NoArguments passes none to GetConst.
const char* const kScripts = R"(
bool Start()
{
    Properties.Out = Properties.In + 1;
    SetConst("K", "fromScript");
    SetParameter("seen", GetConst("K"));
    Child.SetParameter("childParam", 7);
    return true;
}
bool End()
{
    if (IsPropertyExist("Out"))
    {
        Child.CallMethod("Again");
        return Child.GetParameter("childParam") == 7;
    }
    return false;
}
bool GrandChild()
{
    return Grand.GetParameter("x");
}
bool TooMany()
{
    return IsPropertyExist("a", "b", "c");
}
bool NoArguments()
{
    return GetConst();
}
)";

const char* const kQDPC = R"(<QDPC><Field propertyPath="QDPC.b"/></QDPC>)";
// The property paths in this document and the one above are the ones TargetValuesCopiesAndDumps
// creates before it calls ConvertProperties; renaming one here changes the values expected there.
const char* const kSNMP = R"(<SNMP><OID propertyPath="MIB.a"/><OID propertyPath="MIB.s" Security="true"/></SNMP>)";

std::string Text(const CQDString& text) { return std::string(text.GetBuffer(), text.GetLength()); }

// Nothing calls the listener before callbacks are processed; its presence makes a request keep
// its instance.
IQDFunctionListener* AnyListener()
{
    // Static, so the address stays valid after the return. Only its being non-null counts: no
    // listener object is behind it, and a call through it would be undefined behaviour.
    static int marker = 0;
    return reinterpret_cast<IQDFunctionListener*>(&marker);
}

// GoogleTest constructs a new fixture object for each test, so each test also gets its own engine,
// with its own mapping switches and definitions.
class Requests : public ::testing::Test
{
protected:
    Requests()
        : m_Engine({"QDMDProbe", "QDMDSNMP", "QDMDSock", "QDMDSLP"},
                   {{"ModuleMapping", kMapping}, {"QDPC", kQDPC}, {"SNMP", kSNMP}}, kScripts)
    {
    }
    void SetUp() override
    {
        // Cleared after the engine is built and before the target exists, so that lines logged
        // earlier cannot upset the tests that compare the whole log.
        CTestDriverLog::Clear();
        m_pTarget = m_Engine.Api().NewTarget();
    }
    void TearDown() override
    {
        // A target can still hold a kept tree, which is released with it, so the live count means
        // something only after this call.
        m_pTarget->Destroy(false);
        EXPECT_EQ(CTestModInstance::LiveCount(), 0);
    }

    CEngineFixture m_Engine;
    CQDTarget* m_pTarget = nullptr;
};
}  // namespace

TEST_F(Requests, SynchronousRequestLeavesNoInstanceAndCopiesTheResult)
{
    STestAnswer answer;
    answer.m_bSetResult = true;
    answer.m_nResult = 42;
    // The answer is keyed by driver, method and packet list name; "*" in place of the last one
    // matches different lists.
    CTestModule::SetAnswer("QDMDSNMP", "Plain", "List", answer);
    CQDModuleParamCollection params;
    params.AddNew("timeout")->SetInt(100);
    // A null listener makes the request synchronous: the instance is gone by the time the call
    // returns, hence the null result, and the answer can only be read from the caller's own
    // collection.
    EXPECT_EQ(m_pTarget->Request("Plain", "List", nullptr, nullptr, nullptr, &params, 0, nullptr), nullptr);
    EXPECT_EQ(params.GetResult()->ToInt(0), 42);
    EXPECT_EQ(CTestModInstance::LiveCount(), 0);
    // The whole log is compared, so the order counts as well: the tree is set up, run, stopped and
    // terminated, each exactly once.
    EXPECT_EQ(CTestDriverLog::Lines(),
              (std::vector<std::string>{"QDMDSNMP:ForwardToEach:Plain", "QDMDSNMP:CallMethod:Plain:List",
                                        "QDMDSNMP:Stop:Plain", "QDMDSNMP:Terminate:Plain"}));
}

// Drivers whose objects can rewind: a synchronous request runs on the tree the last one left,
// bound to its own parameters, and the tree is out of the target's reach between runs.
TEST_F(Requests, SynchronousRequestsOfRewindingDriversShareOneTree)
{
    CTestModule::SetRewind("QDMDSNMP", true);
    std::vector<std::string> seen;
    STestAnswer answer;
    // Runs inside Request and captures by reference, so seen and the fixture must outlive the
    // calls. It notes what the driver sees at the start of a run, before it writes a result of its
    // own.
    answer.m_Action = [&](CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams) {
        const CQDModuleParam* timeout = pParams->Find("timeout");
        seen.push_back(Text(pParams->GetPacketListName()) + ":" + (timeout != nullptr ? Text(timeout->ToString("")) : "-") +
                       ":" + (pInstance->GetTarget() == m_pTarget ? "target" : "other") + ":" +
                       std::to_string(pParams->GetResult()->ToInt(-1)));
        // A result left over from the first run would show up in the second: the entry would read
        // "Two:-:target:5" instead of ending in -1.
        pParams->GetResult()->SetInt(5);
    };
    CTestModule::SetAnswer("QDMDSNMP", "Plain", "*", answer);
    CQDModuleParamCollection first;
    first.AddNew("timeout")->SetInt(100);
    EXPECT_EQ(m_pTarget->Request("Plain", "One", nullptr, nullptr, nullptr, &first, 0, nullptr), nullptr);
    EXPECT_EQ(first.GetResult()->ToInt(0), 5);
    // Kept trees are not the target's: its Stop does not reach them.
    m_pTarget->Stop();
    // Left without a timeout on purpose. If the kept tree were still bound to the first
    // collection, the second entry would show 100 and not "-".
    CQDModuleParamCollection second;
    EXPECT_EQ(m_pTarget->Request("Plain", "Two", nullptr, nullptr, nullptr, &second, 0, nullptr), nullptr);
    EXPECT_EQ(CTestModInstance::LiveCount(), 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"One:100:target:-1", "Two:-:target:-1"}));
    // One ForwardToEach for two CallMethod lines proves that the tree was built once. No Stop line
    // appears although the target was stopped between the requests.
    EXPECT_EQ(CTestDriverLog::Lines(),
              (std::vector<std::string>{"QDMDSNMP:ForwardToEach:Plain", "QDMDSNMP:CallMethod:Plain:One",
                                        "QDMDSNMP:Rewind", "QDMDSNMP:CallMethod:Plain:Two", "QDMDSNMP:Rewind"}));
    // Destroying the target releases its tree.
    CTestDriverLog::Clear();
    m_pTarget->Destroy(false);
    EXPECT_EQ(CTestDriverLog::Lines(), (std::vector<std::string>{"QDMDSNMP:Stop:Plain", "QDMDSNMP:Terminate:Plain"}));
    EXPECT_EQ(CTestModInstance::LiveCount(), 0);
    // TearDown destroys m_pTarget unconditionally, so the destroyed target has to be replaced by a
    // live one.
    m_pTarget = m_Engine.Api().NewTarget();
}

// What makes a request build its tree anew (the old one released) or release it after the run.
TEST_F(Requests, KeptTreesGoWhenTheyCannotServeTheNextRequest)
{
    CTestModule::SetRewind("QDMDSNMP", true);
    CTestModule::SetRewind("QDMDProbe", true);
    CTestModule::SetRewind("QDMDSock", true);
    // One row of the table: two equal requests to szPath, with Between run once after the first of
    // them.
    struct SCase
    {
        const char* szName;
        const char* szPath;
        std::function<void(CQDTarget*)> Between;
        STestAnswer Answer;
        // Trees built over two requests, and trees alive after the second.
        size_t nBuilt;
        // Counts trees, not instances; the check below multiplies it by the size of the tree.
        int nAlive;
    };
    STestAnswer failing;
    // Raised from inside the driver's run; the exception leaves Request and is caught in the loop.
    failing.m_Action = [](CQDModuleInstance*, CQDModuleParamCollection*) {
        QD_THROW(EQDTimeoutException, "RequestTest", "RequestTest");
    };
    STestAnswer stopping;
    stopping.m_Action = [](CQDModuleInstance* pInstance, CQDModuleParamCollection*) { pInstance->GetTarget()->Stop(); };
    // Read nBuilt 1 as "the second request reused the tree". With 2 and 1 the old tree was
    // replaced and the new one kept; with 2 and 0 neither run left a tree behind.
    const std::vector<SCase> cases = {
        {"kept", "Plain", [](CQDTarget*) {}, {}, 1, 1},
        {"a constant changed", "Plain", [this](CQDTarget*) { m_Engine.Api().SetUserConst("K", "v", nullptr, nullptr); },
         {}, 2, 1},
        {"an instance switched", "Plain", [this](CQDTarget*) { m_Engine.Api().SetNotCreateInstance("Other", true); }, {},
         2, 1},
        {"another target", "Plain",
         [this](CQDTarget*) { m_Engine.Api().NewTarget()->Destroy(false); }, {}, 1, 1},
        {"the run failed", "Plain", [](CQDTarget*) {}, failing, 2, 0},
        {"the target stopped it", "Plain", [](CQDTarget*) {}, stopping, 2, 0},
        // "Probe.Off" is an SLP instance, whose objects do not rewind.
        {"a child cannot rewind", "Probe", [](CQDTarget*) {}, {}, 2, 0},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.szName);
        // Set for every case, also those with a default answer, so that the failing or stopping
        // action of an earlier row is replaced.
        CTestModule::SetAnswer("QDMDSNMP", "Plain", "*", test.Answer);
        // Each case uses a target of its own, so no tree kept by an earlier row can serve its
        // first request.
        CQDTarget* target = m_Engine.Api().NewTarget();
        CTestDriverLog::Clear();
        for (int i = 0; i < 2; ++i)
        {
            try
            {
                target->Request(test.szPath, "L", nullptr, nullptr, nullptr, nullptr, 0, nullptr);
            }
            catch (EQDException* pEx)
            {
                // These exceptions are thrown as pointers, so the handler has to release them. The
                // failing row arrives here in both rounds, and the loop must go on to the second
                // request.
                pEx->Delete();
            }
            if (i == 0)
                test.Between(target);
        }
        // ForwardToEach is logged for the root when a tree is built, so the number of matching
        // lines is the number of builds. The driver name follows from the mapping: QDMDSNMP for
        // Plain, QDMDProbe for Probe.
        const std::string built = std::string(test.szPath == std::string("Plain") ? "QDMDSNMP" : "QDMDProbe") +
                                  ":ForwardToEach:" + test.szPath;
        EXPECT_EQ(CTestDriverLog::Lines(built).size(), test.nBuilt);
        // A Plain tree is a single instance; a Probe tree has four: Probe, Child, Grand and Off.
        EXPECT_EQ(CTestModInstance::LiveCount(), test.nAlive * (test.szPath == std::string("Plain") ? 1 : 4));
        target->Destroy(false);
        EXPECT_EQ(CTestModInstance::LiveCount(), 0);
    }
}

TEST_F(Requests, AsynchronousRequestKeepsItsInstanceUntilReleased)
{
    // No packet list name is given, so the path "Plain" takes its place, as the checks on the
    // parameters show.
    CQDModuleInstance* instance =
        m_pTarget->Request("Plain", nullptr, AnyListener(), nullptr, nullptr, nullptr, 0, "Tpl");
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetTarget(), m_pTarget);
    CQDModuleParamCollection* params = instance->GetParams();
    EXPECT_EQ(Text(params->GetPacketListName()), "Plain");
    EXPECT_EQ(Text(params->Find("packetListName")->ToString("")), "Plain");
    EXPECT_EQ(Text(params->Find("templateName")->ToString("")), "Tpl");
    EXPECT_EQ(params->GetContext(), instance);
    EXPECT_EQ(Text(params->GetMethod()), "Plain");
    EXPECT_EQ(CTestModInstance::LiveCount(), 1);
    // With a listener the caller owns the returned instance, and this call is what brings the live
    // count back to zero.
    instance->Release();
    EXPECT_EQ(CTestModInstance::LiveCount(), 0);

    CQDModuleInstance* plain = m_pTarget->Request("Plain", "P", AnyListener(), nullptr, nullptr, nullptr, 0, nullptr);
    // A null template name adds no parameter at all, rather than one without text.
    EXPECT_EQ(plain->GetParams()->Find("templateName"), nullptr);
    // Destroying the target stops the instance but leaves it to its owner.
    m_pTarget->Stop();
    // Stopping the target cuts the link to it, but the object stays valid until the Release below,
    // which has to come before TearDown counts the instances.
    EXPECT_EQ(plain->GetTarget(), nullptr);
    EXPECT_TRUE(plain->IsStop());
    plain->Release();
}

TEST_F(Requests, SwitchedOffDefinitionsAndPaths)
{
    // Passing false switches a definition off. Nested definitions are named by their full dotted
    // path.
    m_Engine.Api().SetNotCreateInstance("Probe.Off", false);
    m_Engine.Api().SetNotCreateInstance("Switched", false);
    // Null is the answer here even with a listener, and the empty log shows that no driver was
    // touched.
    EXPECT_EQ(m_pTarget->Request("Switched", nullptr, AnyListener(), nullptr, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_TRUE(CTestDriverLog::Lines().empty());
    CQDModuleInstance* probe = m_Engine.Controller()->CreateInstance(m_pTarget, "Probe", nullptr);
    ASSERT_NE(probe, nullptr);
    // Only Child is left, since Off was switched off above; Grand belongs to Child and is not
    // counted.
    EXPECT_EQ(probe->GetCount(), 1);
    // Find takes the path from the root of the tree, even when it is called on a child, as the
    // next check does.
    EXPECT_NE(probe->Find("Probe.Child"), nullptr);
    EXPECT_NE(probe->Find("Probe.Child")->Find("Probe.Child.Grand"), nullptr);
    probe->Release();
    // A nested definition cannot be requested by itself, although the same path finds its instance
    // inside a Probe tree.
    EXPECT_EQ(ThrownName([&] { m_pTarget->Request("Probe.Child", nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr); }),
              "EQDNotExistException");
    EXPECT_EQ(ThrownName([&] { m_Engine.Api().Request(nullptr, nullptr, nullptr, nullptr, nullptr); }),
              "EQDInvalidParamException");
}

TEST_F(Requests, StopOnceAndNothingRunsAfterIt)
{
    CQDModuleInstance* instance = m_Engine.Controller()->CreateInstance(m_pTarget, "MissingEnd", nullptr);
    // A missing end script makes the run false after the driver ran.
    EXPECT_FALSE(instance->CallMethod());
    // One line shows that the driver did run, so the false result comes from the end script and
    // not from a skipped call.
    EXPECT_EQ(CTestDriverLog::Lines("QDMDSNMP:CallMethod").size(), 1u);
    instance->Stop();
    instance->Stop();
    EXPECT_EQ(CTestDriverLog::Lines("QDMDSNMP:Stop").size(), 1u);
    // The exception comes before the driver is reached: the count of CallMethod lines is still 1
    // afterwards.
    EXPECT_EQ(ThrownName([&] { instance->CallMethod(); }), "EQDStopFunctionException");
    EXPECT_EQ(ThrownName([&] { instance->GetSendStream(); }), "EQDStopFunctionException");
    EXPECT_EQ(CTestDriverLog::Lines("QDMDSNMP:CallMethod").size(), 1u);
    instance->Release();
    // Releasing an instance that is already stopped does not stop the driver a second time.
    EXPECT_EQ(CTestDriverLog::Lines("QDMDSNMP:Stop").size(), 1u);
}

TEST_F(Requests, ParameterLookupThroughTheOwner)
{
    // The collection belongs to this instance, so its instance name Probe and its module name
    // QDMDProbe are the prefixes a lookup may try.
    CQDModuleInstance* instance = m_Engine.Controller()->CreateInstance(m_pTarget, "Probe", nullptr);
    CQDModuleParamCollection* params = instance->GetParams();
    const struct
    {
        const char* name;
        std::vector<const char*> entries;
        const char* found;  // name of the entry Find("timeout") answers
    } rows[] = {
        {"plain first", {"QDMDProbe.timeout", "Probe.timeout", "timeout"}, "timeout"},
        {"instance name next", {"QDMDProbe.timeout", "Probe.timeout"}, "Probe.timeout"},
        {"module name last", {"QDMDProbe.timeout"}, "QDMDProbe.timeout"},
        {"none", {"QDMDSNMP.timeout"}, nullptr},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Drops the previous row's entries, which could otherwise answer the lookup.
        params->RemoveAll();
        for (const char* entry : row.entries)
            params->AddNew(entry);
        CQDModuleParam* found = params->Find("timeout");
        if (row.found == nullptr)
            EXPECT_EQ(found, nullptr);
        else
            EXPECT_EQ(found != nullptr ? Text(found->GetName()) : "", row.found);
    }
    // Adding the plain name beside a qualified one is not a duplicate.
    params->AddNew("timeout");
    // The two are QDMDSNMP.timeout, left from the last row, and the plain name just added.
    EXPECT_EQ(params->GetCount(), 2);
    instance->Release();
}

TEST_F(Requests, StartAndEndScriptsReachPropertiesConstantsAndChildren)
{
    CQDProperty* root = m_pTarget->GetRootProperty();
    root->FindProperty("In", true)->SetInt(41);
    // A script assignment converts to the kind the property holds.
    root->FindProperty("Out", true)->SetInt(0);
    CQDModuleInstance* instance = m_Engine.Controller()->CreateInstance(m_pTarget, "Probe", nullptr);
    // True needs the whole chain: Start sets Out to 41 + 1 = 42 and gives Child the value 7, the
    // driver runs, and End finds Out and reads the 7 back.
    EXPECT_TRUE(instance->CallMethod());
    EXPECT_EQ(root->FindProperty("Out", false)->ToInt(0), 42);
    // The constant set by the script is visible through the API, so it is not local to the script
    // run.
    EXPECT_EQ(Text(m_Engine.Api().ResolveConst("K", nullptr, nullptr)), "fromScript");
    EXPECT_EQ(Text(instance->GetParams()->Find("seen")->ToString("")), "fromScript");
    CQDModuleInstance* child = instance->Find("Probe.Child");
    EXPECT_EQ(child->GetParams()->Find("childParam")->ToInt(0), 7);
    // The single line comes from End's call on Child. Running Probe does not run its children by
    // itself, so the mapped ChildMethod never shows up.
    EXPECT_EQ(CTestDriverLog::Lines("QDMDSNMP:CallMethod"), std::vector<std::string>{"QDMDSNMP:CallMethod:Again:"});
    instance->Release();
}

TEST_F(Requests, ScriptErrors)
{
    m_pTarget->GetRootProperty()->FindProperty("In", true);
    CQDModuleInstance* instance = m_Engine.Controller()->CreateInstance(m_pTarget, "Probe", nullptr);
    CQDScriptCollection* scripts = m_Engine.Controller()->GetDefineLoader()->GetScriptCollection();
    // Stands in for the binding the controller makes, so that a script can be run directly and its
    // exception seen.
    CQDCMScriptExtend extension(m_Engine.Controller(), instance, instance->GetParams(), m_pTarget);
    const struct
    {
        const char* script;
        int code;
    } rows[] = {{"GrandChild", QD_SCRIPT_NULL_OBJECT_ERROR}, {"TooMany", QD_SCRIPT_PARAMS_COUNT_ERROR},
                {"NoArguments", QD_SCRIPT_PARAMS_COUNT_ERROR}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.script);
        CQDScriptParams args;
        int code = 0;
        std::string module;
        try
        {
            // Run lets the script exception out, which gives access to its code and module;
            // RunScript below turns the same failure into false.
            scripts->Find(row.script)->Run(&args, scripts, &extension, nullptr);
        }
        catch (EQDScriptException* e)
        {
            // The holder releases the exception at the end of the block, so code and module are
            // copied out before that.
            TQDExceptionHolder holder(e);
            code = e->GetErrorCode();
            module = e->GetModule().GetBuffer();
        }
        EXPECT_EQ(code, row.code);
        EXPECT_EQ(module, "QDCMApi");
        EXPECT_FALSE(m_Engine.Controller()->RunScript(row.script, instance, instance->GetParams(), nullptr));
    }
    EXPECT_TRUE(m_Engine.Controller()->RunScript("", instance, instance->GetParams(), nullptr));
    // A name that is not in the collection counts as a failed run and does not throw.
    EXPECT_FALSE(m_Engine.Controller()->RunScript("NoSuchScript", instance, instance->GetParams(), nullptr));
    EXPECT_EQ(Text(extension.GetDebugText()).rfind("Properties\n", 0), 0u);
    CQDCMScriptExtend unbound(m_Engine.Controller(), instance, instance->GetParams(), nullptr);
    EXPECT_EQ(Text(unbound.GetDebugText()), "");
    instance->Release();
}

TEST_F(Requests, TargetValuesCopiesAndDumps)
{
    // Only the part after the last backslash is kept; a name without a backslash is kept whole.
    m_pTarget->SetSharePrinterName("\\\\server\\share\\Printer");
    EXPECT_EQ(Text(m_pTarget->GetSharePrinterName()), "Printer");
    m_pTarget->SetSharePrinterName("Plain");
    EXPECT_EQ(Text(m_pTarget->GetSharePrinterName()), "Plain");
    m_pTarget->SetSharePrinterName("ends\\");
    EXPECT_EQ(Text(m_pTarget->GetSharePrinterName()), "");
    EXPECT_EQ(m_pTarget->GetLocalNameType(), -1);
    EXPECT_EQ(m_pTarget->SetSharetoIPAddress("10.0.0.1", 3), 3);
    // The type stored by the call above is returned even when the caller does not ask for the
    // address.
    EXPECT_EQ(m_pTarget->GetSharetoIPAddress(nullptr), 3);
    EXPECT_EQ(Text(m_pTarget->BuildPropertiesTree("")), "");
    EXPECT_EQ(m_pTarget->ConvertProperties(), 0);

    CQDTarget* other = m_Engine.Api().NewTarget();
    other->GetRootProperty()->FindProperty("MIB.a", true)->SetInt(1);
    // Assign from a target with a root: an equal copy, not shared nodes.
    *m_pTarget = *other;
    CQDProperty* copied = m_pTarget->GetRootProperty()->FindProperty("MIB.a", false);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, other->GetRootProperty()->FindProperty("MIB.a", false));
    // The fields to convert are now found through the copied MIB.a; before the assignment the same
    // call gave 0.
    EXPECT_EQ(m_pTarget->ConvertProperties(), 4);
    const std::string dump = Text(m_pTarget->BuildPropertiesTree("Head"));
    EXPECT_EQ(dump.rfind("Head\nProperties\n", 0), 0u);
    m_pTarget->GetRootProperty()->FindProperty("MIB.s", true)->SetInt(1);
    m_pTarget->GetRootProperty()->FindProperty("QDPC.b", true)->SetInt(1);
    EXPECT_EQ(m_pTarget->ConvertProperties(), 13);

    // MergeProperties from a target without a root changes nothing; Assign from it drops the root.
    CQDTarget* empty = m_Engine.Api().NewTarget();
    // GetRootProperty gives a new target a root on demand, so this test asks FindRootProperty
    // whenever a missing root must stay missing.
    m_pTarget->MergeProperties(empty);
    EXPECT_NE(m_pTarget->FindRootProperty(), nullptr);
    other->GetRootProperty()->FindProperty("MIB.new", true);
    m_pTarget->MergeProperties(other);
    // MIB.s exists only in the receiving target and MIB.new only in the other one, so a merge has
    // to keep the first and add the second.
    EXPECT_NE(m_pTarget->GetRootProperty()->FindProperty("MIB.s", false), nullptr);
    EXPECT_NE(m_pTarget->GetRootProperty()->FindProperty("MIB.new", false), nullptr);
    m_pTarget->Assign(*empty);
    EXPECT_EQ(m_pTarget->FindRootProperty(), nullptr);
    // TearDown destroys m_pTarget only, so both extra targets are destroyed here.
    empty->Destroy(false);
    other->Destroy(false);
}
