// resources tests
// ResourceArchiveTest: the module-engine definitions of the generic NIF as the build packed them
// (qdres200.dat): nothing built is tracked, the archive reads back as its sources, the drivers'
// definition classes accept every document, every packet list the device commands name exists
// with both delivery forms, every bound property is a model path, and every named script is there.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "QDDefineLoader.h"
#include "QDDefineSnapshot.h"
#include "QDLocalizeUtility.h"
#include "QDScriptCollection.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "support/ResourceTestSupport.h"

namespace
{

// The definition archive, loaded once for the whole program (a loader starts the core library).
class ResourceArchiveTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_pLoader = new CQDDefineLoader();
        s_pLoader->LoadFile(BuiltArchivePath().c_str());
    }
    static void TearDownTestSuite()
    {
        delete s_pLoader;
        s_pLoader = nullptr;
    }
    static CQDXmlElement* Root(const char* document)
    {
        CQDXmlDocument* found = s_pLoader->GetDocument(document, false);
        return found != nullptr ? found->GetDocumentElement() : nullptr;
    }
    static CQDDefineLoader* s_pLoader;
};
CQDDefineLoader* ResourceArchiveTest::s_pLoader = nullptr;

TEST(ResourceFilesTest, NoBuiltResourceIsTracked)
{
    const std::string command = "git -C " + std::string(QD_TEST_SOURCE_DIR) + " ls-files 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    std::string tracked;
    char line[4096];
    int files = 0;
    while (std::fgets(line, sizeof line, pipe) != nullptr)
    {
        std::string name(line);
        while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
            name.pop_back();
        ++files;
        if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".dat") == 0)
            tracked += name + " ";
    }
    pclose(pipe);
    if (files == 0)
        GTEST_SKIP() << "not a git checkout";
    EXPECT_EQ("", tracked);
}

TEST_F(ResourceArchiveTest, ReadsBackAsItsSources)
{
    CQDDefineSnapshot archive;
    archive.Take(*s_pLoader);
    // A second loader may not run while the first holds the core library.
    TearDownTestSuite();
    CQDDefineSnapshot sources;
    {
        CQDLocalizeUtility paths;
        const std::string folder = ResourceSourceDir() + "/engine";
        paths.SetRootPath(folder.c_str());
        paths.SetLanguageList("", false);
        CQDDefineLoader loader;
        loader.LoadFiles(paths, "qdres201.xml");
        sources.Take(loader);
    }
    SetUpTestSuite();
    EXPECT_EQ("", sources.Compare(archive));
    std::list<CQDString> names;
    s_pLoader->GetDocumentNames(names);
    std::set<std::string> documents;
    for (const CQDString& name : names)
        documents.insert(name.GetBuffer());
    EXPECT_EQ((std::set<std::string>{"ModuleMapping", "PropertyRoot", "QDPC", "SLP", "SNMP"}), documents);
}

// Every packet list that the device commands build, in both delivery forms, runs something:
// QDPC functions, SNMP PDUs or an SNMP operation.
TEST_F(ResourceArchiveTest, EveryCommandPacketListExists)
{
    CDefinitionCounts counts(Root("QDPC"), Root("SNMP"));
    const char* const suffixed[] = {
        "SupportInformation", "SupportInformation_force", "GetListInfo", "GetListInfo_BatchSetting", "GetDetail",
        "GetDetail_v1Sec", "GetDetail_v1Sec_PasswordEnabled", "GetDetail_BatchSetting", "SetDetail",
        "SetDetail_v1Sec", "SetDetail_BatchSetting", "SetAdminPassword_v1Sec", "Login_v1Sec", "Exclusive",
        "GetLockStatus", "GetSecRelativeInfo", "GetPowerMgmtState", "ExecutePowerMgmtCommand", "GetStatusListInfo",
        "RebootPolling", "Probe", "NICReset", "ResetScanFolder"};
    for (const char* base : suffixed)
    {
        for (const char* suffix : {"_Unicast", "_Broadcast"})
        {
            const std::string list = std::string(base) + suffix;
            EXPECT_GT(counts.QDPCCount(list) + counts.SNMPCount(list), 0) << list;
        }
    }
    // The peculiar requests name their lists without a delivery suffix; the SNMP and SLP routes of
    // the search and the polling run the request's own list name.
    for (const char* list : {"Peculiar", "Peculiar2", "Peculiar3", "Peculiar4", "Peculiar_Broadcast",
                             "Peculiar_Broadcast2", "Peculiar_Broadcast3", "Peculiar_Broadcast4"})
        EXPECT_GT(counts.QDPCCount(list), 0) << list;
    for (const char* list : {"Probe", "RebootPolling"})
        EXPECT_GT(counts.SNMPCount(list), 0) << list;
    // The security variants are SNMP only; settings go out over QDPC.
    EXPECT_EQ(0, counts.QDPCCount("GetDetail_v1Sec_Unicast"));
    EXPECT_EQ(6, counts.QDPCCount("SetDetail_Unicast"));
}

// A value the definitions read or write has a factory value in the model, so the simulator
// answers it and a settings round trip has something to compare.
TEST_F(ResourceArchiveTest, EveryBoundPropertyIsAModelPath)
{
    const std::set<std::string> model = ModelPaths();
    std::vector<CQDXmlElement*> fields;
    CollectElements(Root("QDPC"), "Field", fields);
    ASSERT_FALSE(fields.empty());
    for (CQDXmlElement* field : fields)
    {
        const std::string path = Attribute(field, "propertyPath");
        if (!path.empty())
        {
            EXPECT_EQ(1u, model.count(path)) << "QDPC field " << Attribute(field, "name") << ": " << path;
        }
    }
    for (CQDXmlElement* oid : ChildElements(Root("SNMP"), "OID"))
    {
        const std::string path = Attribute(oid, "propertyPath");
        if (path.empty())
            continue;
        if (Attribute(oid, "table") != "true")
        {
            EXPECT_EQ(1u, model.count(path)) << "OID " << Attribute(oid, "name") << ": " << path;
            continue;
        }
        // A column: its cell in the first row of the model's table.
        const std::string cell = Attribute(oid, "parentPropertyPath") + ".1." + path;
        EXPECT_EQ(1u, model.count(cell)) << "OID " << Attribute(oid, "name") << ": " << cell;
    }
}

// Every script the definitions name (route conditions, start and end scripts, function and
// packet-list conditions, the socket module's retry questions) is compiled into the archive.
TEST_F(ResourceArchiveTest, EveryNamedScriptIsCompiled)
{
    std::set<std::string> named = {"IsRetryForOpenError", "IsRetryForWriteError"};
    std::vector<CQDXmlElement*> elements;
    CollectElements(Root("ModuleMapping"), "Const", elements);
    for (CQDXmlElement* constant : elements)
    {
        if (Attribute(constant, "name") == "condition")
            named.insert(Attribute(constant, "value"));
    }
    elements.clear();
    CollectElements(Root("ModuleMapping"), "Instance", elements);
    for (CQDXmlElement* instance : elements)
    {
        for (const char* attribute : {"onStartMethod", "onEndMethod"})
        {
            if (!Attribute(instance, attribute).empty())
                named.insert(Attribute(instance, attribute));
        }
    }
    for (const char* document : {"QDPC", "SNMP"})
    {
        for (const char* tag : {"Function", "PacketList", "PDU"})
        {
            elements.clear();
            CollectElements(Root(document), tag, elements);
            for (CQDXmlElement* element : elements)
            {
                if (!Attribute(element, "condition").empty())
                    named.insert(Attribute(element, "condition"));
            }
        }
    }
    CQDScriptCollection* scripts = s_pLoader->GetScriptCollection();
    for (const std::string& name : named)
        EXPECT_NE(nullptr, scripts->Find(name.c_str())) << name;
}

}  // namespace
