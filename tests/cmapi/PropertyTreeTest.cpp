// cmapi tests
// PropertyTreeTest: paths, definitions, copies, dumps, bindings and secrets of the property tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CMApiTestSupport.h"
#include "QDCMApi.h"
#include "QDModuleController.h"
#include "QDProperty.h"
#include "QDPropertyCollection.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"

namespace
{
// Every node below the root by its path, in pre-order: "MIB,MIB.x".
void CollectShape(CQDProperty* node, const std::string& prefix, std::string& out)
{
    // Walking with the iterator does not expand auto nodes, so a shape shows the tree as it is at
    // that moment without changing it.
    for (auto it = node->GetChildIterator(); !it.IsEnd(); it.Next())
    {
        const std::string path = prefix + it.Get()->GetName().GetBuffer();
        // The one string is shared by the whole recursion, so the comma is left out only before
        // the very first path.
        out += (out.empty() ? "" : ",") + path;
        CollectShape(it.Get(), path + ".", out);
    }
}

// The root itself is not listed; a root without children gives an empty string.
std::string Shape(CQDProperty* root)
{
    std::string out;
    CollectShape(root, "", out);
    return out;
}

std::string Text(const CQDString& text) { return std::string(text.GetBuffer(), text.GetLength()); }

// Joins count names with dots, so 3 gives "s.s.s". A count below 1 still gives one segment.
std::string Segments(int count)
{
    std::string path = "s";
    for (int i = 1; i < count; ++i)
        path += ".s";
    return path;
}

// The root comes from the controller of an api that was never initialised, which is enough for
// property trees. TearDown releases it before the members go, so it ends ahead of both the api and
// the definition document it may be bound to.
class PropertyTree : public ::testing::Test
{
protected:
    void SetUp() override { m_pRoot = m_Api.GetController()->CreateRootProperty(); }
    void TearDown() override { m_pRoot->Release(); }

    // Binds the root to a "PropertyRoot" text kept in m_Definition.
    void Define(const std::string& text)
    {
        ParseXmlText(m_Definition, text);
        m_pRoot->SetDefinitionElement(m_Definition.GetDocumentElement());
    }

    CQDCMApi m_Api;
    CQDXmlDocument m_Definition;
    CQDProperty* m_pRoot = nullptr;
};
}  // namespace

// Bad paths yield no node, but creation works segment by segment: "MIB..x" has already made MIB
// when it meets the empty segment. A path over the limit of 100 segments is refused before
// anything is made, so the tree stays empty. A trailing dot is tolerated and finds MIB itself.
TEST_F(PropertyTree, FindPropertyCases)
{
    struct Row
    {
        const char* name;
        bool withMIB;
        std::string path;
        bool create;
        const char* found;  // GetPath of the result, nullptr for none
        const char* shape;  // the tree afterwards
    };
    const std::vector<Row> rows = {
        {"empty path", true, "", false, nullptr, "MIB"},
        {"empty path with create", true, "", true, nullptr, "MIB"},
        {"leading dot with create", true, ".MIB", true, nullptr, "MIB"},
        {"double dot", true, "MIB..x", false, nullptr, "MIB"},
        {"double dot with create keeps the first segment", false, "MIB..x", true, nullptr, "MIB"},
        {"trailing dot", true, "MIB.", false, ".MIB", "MIB"},
        {"missing leaf", true, "MIB.x", false, nullptr, "MIB"},
        {"missing leaf with create", true, "MIB.x", true, ".MIB.x", "MIB,MIB.x"},
        {"case-sensitive", true, "mib", false, nullptr, "MIB"},
        {"numeric segments", true, "MIB.prtMarkerTech.1.1", true, ".MIB.prtMarkerTech.1.1",
         "MIB,MIB.prtMarkerTech,MIB.prtMarkerTech.1,MIB.prtMarkerTech.1.1"},
        {"100 segments", false, Segments(100), true, nullptr, nullptr},
        {"101 segments find nothing", false, Segments(101), true, nullptr, ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // The rows share one root, so each starts from an empty tree, with or without a MIB node.
        m_pRoot->RemoveAllChildren();
        if (row.withMIB)
            m_pRoot->AddChild("MIB");
        CQDProperty* found = m_pRoot->FindProperty(row.path.c_str(), row.create);
        // This row leaves the loop early because its found and shape are null although a node is
        // expected; a null shape must not reach the string comparison at the end.
        if (row.path == Segments(100))
        {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(Text(found->GetPath()), "." + row.path);
            continue;
        }
        if (row.found == nullptr)
            EXPECT_EQ(found, nullptr);
        else if (found == nullptr)
            ADD_FAILURE() << "nothing found";
        else
            EXPECT_EQ(Text(found->GetPath()), row.found);
        EXPECT_EQ(Shape(m_pRoot), row.shape);
    }
}

// A new node holds no value and does not count as modified, so looking up with create leaves no
// trace in the modified flags. The path of the root is empty, which is why every other path begins
// with a dot.
TEST_F(PropertyTree, CreatedNodeIsEmptyAndUnmodified)
{
    CQDProperty* node = m_pRoot->FindProperty("MIB.kvPrtVersion", true);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->IsEmpty());
    EXPECT_FALSE(node->IsModify());
    EXPECT_EQ(Text(node->GetPath()), ".MIB.kvPrtVersion");
    EXPECT_EQ(Text(m_pRoot->GetPath()), "");
    EXPECT_EQ(node, m_pRoot->FindProperty("MIB.kvPrtVersion", false));
    EXPECT_EQ(node->GetParent(), m_pRoot->GetChild("MIB"));
}

TEST_F(PropertyTree, AddChildNamesAndDuplicates)
{
    // A child added with an empty or null name is named after the number of children before it.
    // These generated names are ordinary ones, so asking for "1" afterwards is a duplicate and
    // raises.
    EXPECT_EQ(Text(m_pRoot->AddChild("")->GetName()), "0");
    EXPECT_EQ(Text(m_pRoot->AddChild(nullptr)->GetName()), "1");
    EXPECT_EQ(ThrownName([&] { m_pRoot->AddChild("1"); }), "EQDInvalidParamException");
    EXPECT_EQ(Shape(m_pRoot), "0,1");
    m_pRoot->RemoveChild("0");
    // Removing a name that does not exist is not an error.
    m_pRoot->RemoveChild("absent");
    EXPECT_EQ(Shape(m_pRoot), "1");
}

TEST_F(PropertyTree, DefinitionBuildsFixedAutoAndVariableNodes)
{
    Define(R"(<PropertyRoot>
        <Property name="Fixed"><Property name="d"/></Property>
        <Property name="MIB" auto="true"><Property name="a"/><Property name="b"/></Property>
        <Property name="VA" variable="true" auto="TRUE"><Property name="c"/></Property>
        <Property name="Var" variable="true"><Property name="e"/></Property>
        <Property name="Odd" variable="yes" auto=""><Property name="f"/></Property>
        <Property name="Early" auto="1"><Property name="g"/></Property>
        <Property/>
        <Other name="ignored"/>
    </PropertyRoot>)");
    // Fixed and Odd are built with their children at once, as "yes" and an empty text do not count
    // as true. "TRUE" and "1" do, so VA and Early wait. The nameless Property becomes 6 because
    // six children stand before it, and the Other element is passed over.
    EXPECT_EQ(Shape(m_pRoot), "Fixed,Fixed.d,MIB,VA,Var,Odd,Odd.f,Early,6");
    EXPECT_TRUE(m_pRoot->GetChild("Var")->IsVariable());
    EXPECT_FALSE(m_pRoot->GetChild("Odd")->IsVariable());

    // Auto: built on the first lookup through the node, not by GetChild or by reaching it.
    EXPECT_EQ(m_pRoot->FindProperty("MIB", false)->GetChildCount(), 0);
    EXPECT_NE(m_pRoot->FindProperty("MIB.b", false), nullptr);
    // Both defined children appear together, though only b was asked for.
    EXPECT_EQ(m_pRoot->GetChild("MIB")->GetChildCount(), 2);
    // Variable and auto: the defined children appear on the first lookup too.
    EXPECT_NE(m_pRoot->FindProperty("VA.c", false), nullptr);
    // A variable node never builds from its definition.
    EXPECT_EQ(m_pRoot->FindProperty("Var.e", false), nullptr);
    // An auto node that got a child before any lookup never expands.
    m_pRoot->GetChild("Early")->AddChild("own");
    EXPECT_EQ(m_pRoot->FindProperty("Early.g", false), nullptr);
    EXPECT_EQ(m_pRoot->GetChild("Early")->GetChildCount(), 1);
}

// Building is not undone when it fails: the first A stays in the tree when the second one raises.
TEST_F(PropertyTree, DuplicateDefinitionNamesRaise)
{
    ParseXmlText(m_Definition, R"(<PropertyRoot><Property name="A"/><Property name="A"/></PropertyRoot>)");
    EXPECT_EQ(ThrownName([&] { m_pRoot->SetDefinitionElement(m_Definition.GetDocumentElement()); }),
              "EQDInvalidParamException");
    EXPECT_EQ(Shape(m_pRoot), "A");
}

// The first argument is the number of tabs before the title, and each level below gets one more:
// with 1 the title has one tab, A two and B three. A null title prints <root>. The value part is
// taken from the variant's own Dump, so the test does not depend on its format.
TEST_F(PropertyTree, DumpLines)
{
    m_pRoot->AddChild("A");
    const std::string empty = Text(CQDVariant().Dump());
    EXPECT_EQ(Text(m_pRoot->Dump(0, nullptr)), "<root>\n\tA=" + empty + "\n");
    m_pRoot->GetChild("A")->AddChild("B")->SetInt(5);
    CQDVariant five;
    five.SetInt(5);
    EXPECT_EQ(Text(m_pRoot->Dump(1, "Properties")),
              "\tProperties\n\t\tA=" + empty + "\n\t\t\tB=" + Text(five.Dump()) + "\n");
}

TEST_F(PropertyTree, ClearEmptyAndModifiedFlags)
{
    Define(R"(<PropertyRoot><Property name="Fixed"><Property name="d"/></Property>
              <Property name="Var" variable="true"/></PropertyRoot>)");
    EXPECT_TRUE(m_pRoot->IsEmptyTree());
    EXPECT_FALSE(m_pRoot->IsModifyTree());
    // Var is a variable node, so the x.y made here is not part of the definition and must vanish
    // in ClearTree, while Fixed.d must stay.
    m_pRoot->FindProperty("Var.x.y", true)->SetString("v");
    m_pRoot->FindProperty("Fixed.d", false)->SetInt(1);
    EXPECT_FALSE(m_pRoot->IsEmptyTree());
    EXPECT_TRUE(m_pRoot->IsModifyTree());
    m_pRoot->ResetModifyTree();
    EXPECT_FALSE(m_pRoot->IsModifyTree());
    // Resetting the modified marks leaves the values alone.
    EXPECT_EQ(m_pRoot->FindProperty("Fixed.d", false)->ToInt(0), 1);

    m_pRoot->ClearTree();
    // ClearTree removes the children of variable nodes; other nodes stay, with their value emptied
    // and the modified mark taken off.
    EXPECT_EQ(Shape(m_pRoot), "Fixed,Fixed.d,Var");
    EXPECT_TRUE(m_pRoot->IsEmptyTree());
    EXPECT_FALSE(m_pRoot->FindProperty("Fixed.d", false)->IsModify());
}

TEST_F(PropertyTree, MergeKeepsAndCopyDropsOwnChildren)
{
    CQDProperty* source = m_Api.GetController()->CreateRootProperty();
    source->FindProperty("MIB.a", true)->SetInt(7);
    m_pRoot->FindProperty("MIB.own", true)->SetInt(1);
    m_pRoot->FindProperty("MIB.a", true)->SetInt(2);
    // With the target's marks cleared, a modified mark on merged MIB.a can only have come from the
    // source.
    m_pRoot->ResetModifyTree();

    CQDProperty* merged = m_Api.GetController()->CreateRootProperty();
    merged->CopyFrom(*m_pRoot);
    merged->MergeFrom(*source);
    // The merge keeps nodes the source lacks and the order of those already there; a shared node
    // takes the source's value, so 2 becomes 7, along with its modified mark.
    EXPECT_EQ(Shape(merged), "MIB,MIB.own,MIB.a");
    EXPECT_EQ(merged->FindProperty("MIB.a", false)->ToInt(0), 7);
    EXPECT_TRUE(merged->FindProperty("MIB.a", false)->IsModify());
    EXPECT_FALSE(merged->FindProperty("MIB.own", false)->IsModify());

    *merged = *source;
    // Assignment, in contrast, makes the tree equal to the source, so MIB.own is gone.
    EXPECT_EQ(Shape(merged), "MIB,MIB.a");
    EXPECT_TRUE(merged->FindProperty("MIB.a", false)->IsModify());
    EXPECT_EQ(Text(merged->Dump(0, nullptr)), Text(source->Dump(0, nullptr)));
    // The copy is deep: changing it leaves the source alone.
    merged->FindProperty("MIB.a", false)->SetInt(8);
    EXPECT_EQ(source->FindProperty("MIB.a", false)->ToInt(0), 7);
    merged->Release();
    source->Release();
}

// A variant that holds a node passes reads and writes through to it: SetValue changes the node to
// 42 instead of replacing the link in the variant.
TEST_F(PropertyTree, VariantObjectFace)
{
    CQDProperty* node = m_pRoot->FindProperty("A", true);
    CQDVariant value;
    value.SetInt(42);
    CQDVariant object;
    object.SetObject(node);
    object.SetValue(value);
    EXPECT_EQ(node->ToInt(0), 42);
    EXPECT_EQ(node->GetType(), QD_VT_INT);
    EXPECT_EQ(object.ToInt(0), 42);
    // A value that itself stands for a node is taken by value, never as a link.
    CQDProperty* other = m_pRoot->FindProperty("B", true);
    other->SetValue(object);
    EXPECT_EQ(other->GetType(), QD_VT_INT);
    EXPECT_EQ(other->ToInt(0), 42);
}

// A path counts only when it is modified and also bound by a Field or OID element. The result is a
// set of bits: the secure MIB.a with a QDPC path gives 9, the plain MIB.p gives 4, and all three
// together 9 + 4 = 13.
TEST(PropertyBindings, CollectModifiedBindings)
{
    CQDXmlDocument definitions;
    ParseXmlText(definitions, R"(<D>
        <Field propertyPath="QDPC.b"/><Field propertyPath="QDPC.c"/>
        <OID propertyPath="MIB.a" Security="true"/><OID propertyPath="MIB.p"/>
    </D>)");
    CQDXmlNodeList fields(false);
    CQDXmlNodeList oids(false);
    definitions.GetElementsByTagName("Field", &fields);
    definitions.GetElementsByTagName("OID", &oids);
    struct Row
    {
        const char* name;
        std::vector<const char*> modified;
        std::vector<const char*> unmodified;
        int flags;
    };
    const std::vector<Row> rows = {
        {"secure MIB and QDPC", {"MIB.a", "QDPC.b"}, {}, 9},
        {"plain MIB", {"MIB.p"}, {}, 4},
        {"bound but not modified", {}, {"MIB.a", "QDPC.b"}, 0},
        {"modified but unbound", {"MIB.x", "QDPC.y", "Other"}, {}, 0},
        {"all three bits", {"MIB.a", "MIB.p", "QDPC.c"}, {}, 13},
    };
    CQDCMApi api;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        CQDProperty* root = api.GetController()->CreateRootProperty();
        // Creates the node without writing to it, so it exists and is bound but is not modified.
        for (const char* path : row.unmodified)
            root->FindProperty(path, true);
        // Writing the value is what sets the modified mark.
        for (const char* path : row.modified)
            root->FindProperty(path, true)->SetInt(1);
        int flags = 0;
        root->CollectModifiedBindings(flags, &fields, &oids);
        EXPECT_EQ(flags, row.flags);
        root->Release();
    }
}

// Upper and lower case make no difference to the match, and a mere "Pass" is not enough to hide a
// value. The value is dumped in plain text for the names that do not match, so both directions are
// checked.
TEST(PropertySecrets, PasswordLikeNamesDumpAsSecret)
{
    const struct
    {
        const char* name;
        bool secret;
    } rows[] = {
        {"AdminPassword", true}, {"PASSWD", true}, {"readCommunity", true}, {"Pass", false}, {"MACAddress", false},
    };
    CQDCMApi api;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        CQDProperty* root = api.GetController()->CreateRootProperty();
        root->FindProperty((std::string("JSON.") + row.name).c_str(), true)->SetString("hunter2");
        EXPECT_EQ(Text(root->Dump(0, nullptr)).find("hunter2") == std::string::npos, row.secret);
        if (row.secret)
        {
            // The mark survives copy, merge and clear.
            CQDProperty* copy = api.GetController()->CreateRootProperty();
            *copy = *root;
            CQDProperty* merged = api.GetController()->CreateRootProperty();
            merged->MergeFrom(*root);
            merged->ClearTree();
            // The node is still there after ClearTree, as its parent is not a variable node, so no
            // create is needed. A new value has to be written because clearing removed the old
            // one, and that new value must be hidden too.
            merged->FindProperty((std::string("JSON.") + row.name).c_str(), false)->SetString("hunter2");
            for (CQDProperty* tree : {copy, merged})
            {
                const std::string dump = Text(tree->Dump(0, nullptr));
                EXPECT_EQ(dump.find("hunter2"), std::string::npos);
                EXPECT_NE(dump.find("[<Secret>]"), std::string::npos);
            }
            copy->Release();
            merged->Release();
        }
        root->Release();
    }
}

namespace
{
// Globals, because the factories are plain functions that get no pointer to test data.
int g_nNewNodes = 0;
int g_nDeletedNodes = 0;
int g_nNewCollections = 0;
int g_nDeletedCollections = 0;

// Adds nothing to its base; its type alone lets a dynamic_cast tell nodes from the substituted
// factory apart from ordinary ones.
class CCountedProperty : public CQDProperty
{
public:
    using CQDProperty::CQDProperty;
};

CQDProperty* NewCounted(CQDCMApi* api, CQDProperty* parent)
{
    ++g_nNewNodes;
    return new CCountedProperty(api, parent);
}
// Paired with NewCounted: what that function allocates with new is deleted here, so equal counters
// at the end mean that no node was leaked.
void DeleteCounted(CQDCMApi*, CQDProperty* property)
{
    ++g_nDeletedNodes;
    delete property;
}
CQDPropertyCollection* NewCountedCollection(CQDCMApi* api, CQDProperty* owner)
{
    ++g_nNewCollections;
    return new CQDPropertyCollection(api, owner);
}
void DeleteCountedCollection(CQDCMApi*, CQDPropertyCollection* collection)
{
    ++g_nDeletedCollections;
    delete collection;
}
// Plays a factory that fails to deliver a node.
CQDProperty* NewNothing(CQDCMApi*, CQDProperty*) { return nullptr; }

}  // namespace

TEST(PropertyFactories, SubstitutedFactoryMakesEveryNode)
{
    // The counters outlive a single run of the test, so a repeated run needs them back at zero.
    g_nNewNodes = g_nDeletedNodes = g_nNewCollections = g_nDeletedCollections = 0;
    {
        // The inner block destroys the api before the final counts are compared.
        CQDCMApi api;
        CQDCMApiConfig config;
        config.SetPropertyFunctions(NewCounted, DeleteCounted);
        config.SetPropertyCollectionFunctions(NewCountedCollection, DeleteCountedCollection);
        api.Initialize(&config, nullptr);
        CQDProperty* root = api.GetController()->CreateRootProperty();
        root->FindProperty("MIB.a.b", true);
        root->FindProperty("MIB.c", true);
        CQDProperty* copy = api.NewProperty(nullptr);
        *copy = *root;
        for (CQDProperty* node : {root->FindProperty("MIB.a.b", false), copy->FindProperty("MIB.c", false)})
            EXPECT_NE(dynamic_cast<CCountedProperty*>(node), nullptr);
        // Each tree has five nodes: the root, MIB, a, b and c. The original and its copy make 10.
        EXPECT_EQ(g_nNewNodes, 10);
        // A collection is made only for a node that has children. In each tree these are the root,
        // MIB and a, so two trees give 6.
        EXPECT_EQ(g_nNewCollections, 6);
        copy->Release();
        root->Release();
        EXPECT_EQ(g_nDeletedNodes, 10);
        EXPECT_EQ(g_nDeletedCollections, 6);
        // The option root comes from the same factory and lives as long as the controller.
        CQDProperty* options = api.GetOptionRoot();
        EXPECT_EQ(options, api.GetOptionRoot());
        api.Terminate();
        api.Initialize(nullptr, nullptr);
        EXPECT_EQ(options, api.GetOptionRoot());
    }
    // The option root is the eleventh node. It is made once, survives Terminate and the second
    // Initialize, and is deleted with the api.
    EXPECT_EQ(g_nNewNodes, 11);
    EXPECT_EQ(g_nDeletedNodes, 11);
}

// Initialize itself does not raise, as no node is made until one is asked for; the first request
// for a root or for the option root then reports the null result as an exception.
TEST(PropertyFactories, FactoryWithoutResultRaises)
{
    CQDCMApi api;
    CQDCMApiConfig config;
    config.SetPropertyFunctions(NewNothing, nullptr);
    api.Initialize(&config, nullptr);
    EXPECT_EQ(ThrownName([&] { api.GetController()->CreateRootProperty(); }), "EQDMemoryAllocException");
    EXPECT_EQ(ThrownName([&] { api.GetOptionRoot(); }), "EQDMemoryAllocException");
}
