// Tests of CQDJSONFile and its nodes: paths, modified tracking, changed-only and pretty output.
#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <string>

#include "QDJSONFile.h"
#include "QDJSONTranslateBase.h"

namespace
{
// Parses small JSON literals into a tree of nodes, finds the nodes by dotted paths that start at
// JSON, and compares their types, values and modified flags with fixed expectations. Results go
// back through Out, which writes the tree as text again, so a test can check what an edit or a
// removal did to the document. Text copies a library string by its length into a std::string that
// gtest can compare and print. The last test sets a path-formatting translator between a parsed
// file and a fake tree that remembers the path it was asked for.
std::string Text(const CQDString& s) { return std::string(s.GetBuffer(), static_cast<size_t>(s.GetLength())); }

// A false return from ToText becomes "<failed>", so a refused output can be compared like any
// other text.
std::string Out(CQDJSONFile& f, bool changedOnly = false, bool pretty = false)
{
    CQDString out;
    if (!f.ToText(out, changedOnly, pretty))
        return "<failed>";
    return Text(out);
}

TEST(JSONFileParse, PathsAndOrder)
{
    CQDJSONFile f;
    ASSERT_TRUE(f.Parse(CQDString(R"({"b":1,"a":{"x":[true,"s",null]},"":5})")));
    // Children come back sorted by key, not in input order: b is parsed first but a is listed
    // first.
    const auto& children = f.GetProperty("JSON", false)->GetChildren();
    ASSERT_EQ(children.size(), 2u);  // the member with an empty key is dropped
    EXPECT_EQ(Text(children[0]->GetName()), "JSON.a");
    EXPECT_EQ(Text(children[1]->GetName()), "JSON.b");
    // The input shows the type codes: 2 array, 3 object, 4 boolean, 5 number, 6 string, 7 null.
    // Array elements count from 1, and containers and null have an empty value text.
    struct Row
    {
        const char* path;
        int type;
        const char* text;
    } rows[] = {{"JSON", 3, ""},        {"JSON.a", 3, ""},       {"JSON.a.x", 2, ""}, {"JSON.a.x.1", 4, "true"},
                {"JSON.a.x.2", 6, "s"}, {"JSON.a.x.3", 7, ""},   {"JSON.b", 5, "1.0"}};
    for (const auto& r : rows)
    {
        CQDJSONProperty* p = f.GetProperty(r.path, false);
        ASSERT_NE(p, nullptr) << r.path;
        EXPECT_EQ(p->GetType(), r.type) << r.path;
        EXPECT_EQ(Text(p->GetValueText()), r.text) << r.path;
        EXPECT_FALSE(p->IsModified()) << r.path;
    }
    // The x node lies under JSON.a, so this path already fails at its first step below the root.
    EXPECT_EQ(f.GetProperty("JSON.x.y", false), nullptr);
    EXPECT_EQ(f.GetProperty("Missing", false), nullptr);  // never the root
    EXPECT_EQ(Out(f), R"({"a":{"x":[true,"s",null]},"b":1})");
}

TEST(JSONFileParse, ErrorsAndReparse)
{
    CQDJSONFile f;
    CQDString error;
    EXPECT_FALSE(f.Parse(CQDString("{\"a\":"), error));
    EXPECT_GT(error.GetLength(), 0);
    // A top-level array hangs its elements directly under the root, and the failed parse before it
    // does not block this one.
    ASSERT_TRUE(f.Parse(CQDString(R"(["p","q"])")));
    EXPECT_NE(f.GetProperty("JSON.1", false), nullptr);
    EXPECT_NE(f.GetProperty("JSON.2", false), nullptr);
    ASSERT_TRUE(f.Parse(CQDString(R"({"z":1})")));
    // A new parse replaces the old tree, so the array's nodes are gone.
    EXPECT_EQ(f.GetProperty("JSON.1", false), nullptr);
    EXPECT_NE(f.GetProperty("JSON.z", false), nullptr);
}

TEST(JSONFileValues, NumbersKeepTheirPrecision)
{
    CQDJSONFile f;
    ASSERT_TRUE(f.Parse(CQDString(R"({"small":1e-7,"pi":0.1234567,"big":12345678901234567890,"int":5})")));
    // Written and parsed again, so digits lost in the output would show up as a different double
    // in g.
    const std::string out = Out(f);
    CQDJSONFile g;
    ASSERT_TRUE(g.Parse(CQDString(out.c_str())));
    EXPECT_DOUBLE_EQ(g.GetProperty("JSON.small", false)->GetDouble(), 1e-7);
    EXPECT_DOUBLE_EQ(g.GetProperty("JSON.pi", false)->GetDouble(), 0.1234567);
    EXPECT_DOUBLE_EQ(g.GetProperty("JSON.big", false)->GetDouble(), 12345678901234567890.0);
    // The value text of a whole number carries ".0", while the written document keeps plain 5.
    EXPECT_EQ(Text(g.GetProperty("JSON.int", false)->GetValueText()), "5.0");
    EXPECT_NE(out.find("\"int\":5"), std::string::npos);
}

TEST(JSONFileValues, SetValueTracksRealChangesOnly)
{
    CQDJSONFile f;
    ASSERT_TRUE(f.Parse(CQDString(R"({"name":"a","n":2,"on":false})")));
    CQDJSONProperty* name = f.GetProperty("JSON.name", false);
    // Setting an equal value leaves the flag clear; the flag follows the value, not the call.
    name->SetValue(CQDString("a"));
    EXPECT_FALSE(name->IsModified());
    name->SetValue(std::string("b"));
    EXPECT_TRUE(name->IsModified());
    CQDJSONProperty* n = f.GetProperty("JSON.n", false);
    n->SetValue(2);
    EXPECT_FALSE(n->IsModified());
    f.GetProperty("JSON.on", false)->SetValue(true);
    EXPECT_TRUE(f.GetProperty("JSON.on", false)->GetBool());
}

TEST(JSONFileOutput, ChangedOnlyTable)
{
    CQDJSONFile f;
    ASSERT_TRUE(f.Parse(CQDString(R"({"a":{"b":{"c":1,"d":2},"e":3},"list":[1,2,3]})")));
    EXPECT_EQ(Out(f, true), "<failed>");  // nothing changed
    f.GetProperty("JSON.a.b.d", false)->SetValue(9);
    // The objects around a changed node are written to keep its path, while unchanged siblings are
    // left out.
    EXPECT_EQ(Out(f, true), R"({"a":{"b":{"d":9}}})");

    CQDJSONFile g;
    ASSERT_TRUE(g.Parse(CQDString(R"({"list":[1,2,3]})")));
    g.GetProperty("JSON.list.2", false)->SetValue(7);
    // Unchanged array elements become {} so that 7 keeps its position as element 2.
    EXPECT_EQ(Out(g, true), R"({"list":[{},7,{}]})");
    EXPECT_EQ(Out(g, false, true), "{\n  \"list\": [\n    1,\n    7,\n    3\n  ]\n}\n");
}

TEST(JSONFilePaths, CreateAndRemove)
{
    CQDJSONFile f;
    ASSERT_TRUE(f.Parse(CQDString("{}")));
    // With create set, the missing a and b are added as objects on the way, and the leaf c has
    // type 0 and is written as an empty string.
    CQDJSONProperty* c = f.GetProperty("JSON.a.b.c", true);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetType(), 0);
    EXPECT_EQ(f.GetProperty("JSON.a", false)->GetType(), 3);
    EXPECT_EQ(f.GetProperty("JSON.a.b", false)->GetType(), 3);
    EXPECT_EQ(Out(f), R"({"a":{"b":{"c":""}}})");
    // Removal takes the whole subtree with it, while the parent a stays as an empty object.
    f.RemoveProperty("JSON.a.b");
    EXPECT_EQ(f.GetProperty("JSON.a.b", false), nullptr);
    EXPECT_EQ(f.GetProperty("JSON.a.b.c", false), nullptr);
    EXPECT_EQ(Out(f), R"({"a":{}})");
}

TEST(JSONFileFiles, SaveAndLoad)
{
    // The process id keeps test programs running at the same time from sharing one file.
    const std::string path = std::string(QD_TEST_BINARY_DIR) + "/json_" + std::to_string(getpid()) + ".json";
    CQDJSONFile f;
    ASSERT_TRUE(f.Parse(CQDString(R"({"k":"v\u00e9"})")));
    ASSERT_TRUE(f.Save(CQDString(path.c_str()), false, false));
    CQDJSONFile g;
    ASSERT_TRUE(g.Load(CQDString(path.c_str())));
    EXPECT_EQ(Text(g.GetProperty("JSON.k", false)->GetString()), "v\xC3\xA9");
    unlink(path.c_str());
    EXPECT_FALSE(g.Load(CQDString(path.c_str())));
    EXPECT_FALSE(CQDJSONFile::WriteTextFile("/nonexistent-folder/x.json", "{}"));
}

// A property tree of plain paths, standing in for the device's MIB tree.
class CFakeTree : public IQDPropertyTreeIF
{
public:
    IQDPropertyTreeIF* FindPropertyNode(const char* path, bool create) override
    {
        // Recorded before the lookup, so a test can see the formatted path even when the result is
        // null.
        m_strLast = path;
        auto it = m_mapNodes.find(path);
        if (it != m_mapNodes.end())
            return &it->second;
        if (!create)
            return nullptr;
        // A std::map does not move its nodes on insertion, so pointers handed out earlier stay
        // valid.
        return &m_mapNodes[path];
    }
    std::string m_strLast;

private:
    struct CNode : IQDPropertyTreeIF
    {
        IQDPropertyTreeIF* FindPropertyNode(const char*, bool) override { return nullptr; }
    };
    std::map<std::string, CNode> m_mapNodes;
};

TEST(JSONTranslateBase, FormatsPathsForBothSides)
{
    CQDJSONFile f;
    ASSERT_TRUE(f.Parse(CQDString(R"({"Contacts":[{"Name":"x"}]})")));
    CFakeTree tree;
    CQDJSONTranslateBase t(&f, &tree);
    // The index fills the %d, giving JSON.Contacts.1.Name, the first array element.
    CQDJSONProperty* name = t.GetJSONProperty("JSON.Contacts.%d.Name", false, 1);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(Text(name->GetString()), "x");
    EXPECT_EQ(t.GetJSONProperty("JSON.Contacts", false, 0)->GetType(), 2);
    EXPECT_EQ(t.GetMIBProperty("MIB.kvAddr.%d", false, 3), nullptr);
    EXPECT_EQ(tree.m_strLast, "MIB.kvAddr.3");
    EXPECT_NE(t.GetMIBProperty("MIB.kvAddr.%d", true, 3), nullptr);
    // A path of 300 characters is refused with null even though create is set.
    const std::string tooLong(300, 'p');
    EXPECT_EQ(t.GetJSONProperty(tooLong.c_str(), true, 0), nullptr);
    CQDJSONTranslateBase empty(nullptr, nullptr);
    EXPECT_EQ(empty.GetJSONProperty("JSON", false, 0), nullptr);
    EXPECT_EQ(empty.GetMIBProperty("MIB", false, 0), nullptr);
    EXPECT_TRUE(empty.Prepare());
}
}  // namespace
