// Tests of the device-list model: CQDNIFList with its classification hooks, the classification
// tree nodes, the columns and their row texts.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../QDStdShare/support/FamilyExceptionCapture.h"
#include "QDNIFClassification.h"
#include "QDNIFInfoIF.h"
#include "QDNIFList.h"
#include "QDNIFListColumnList.h"
#include "QDNIFTreeNodeCollection.h"
#include "QDVariant.h"

namespace
{
// A row whose properties are a fixed map and which counts its releases.
class CFakeRow : public IQDNIFInfoIF
{
public:
    explicit CFakeRow(std::map<std::string, std::string> values = {}) : m_Values(std::move(values)) {}
    // A name missing from the map returns false and leaves the value as it was; a stored one is
    // handed over as a UTF-8 string.
    bool GetValue(const char* name, CQDVariant& value) override
    {
        auto it = m_Values.find(name);
        if (it == m_Values.end())
            return false;
        value.SetString(it->second.c_str(), QD_CHARSET_UTF8);
        return true;
    }
    // Unlike GetValue, a missing name gives an empty string, so the caller cannot tell it from a
    // property stored as empty. The second argument has no effect here.
    CQDString GetValueString(const char* name, bool) override
    {
        auto it = m_Values.find(name);
        return CQDString(it == m_Values.end() ? "" : it->second.c_str());
    }
    // Only counts and never deletes: the tests keep their rows on the stack and read the count
    // after the release.
    void Release() override { ++m_nReleased; }
    int GetState() override { return -1; }
    int m_nReleased = 0;

private:
    std::map<std::string, std::string> m_Values;
};

// Files every row as a leaf named after its "Model" under the node "All".
class CByModel : public CQDNIFClassification
{
public:
    // Builds a dotted path, so a row with Model "M1" lands at "All.M1", and "All" is created on
    // first use. Rows with the same model share one leaf, which then holds the pointer of the row
    // filed last.
    void ClassifyRow(CQDNIFList*, IQDNIFInfoIF* pRow) override
    {
        const CQDString model = pRow->GetValueString("Model", false);
        CQDNIFTreeNode* leaf = m_RootNode.FindByPath((std::string("All.") + model.GetBuffer()).c_str(), true);
        // Nonzero data is what makes this node count as a leaf when the list clears leaves; "All"
        // gets none and therefore survives.
        leaf->SetData(reinterpret_cast<uintptr_t>(pRow));
        ++m_nFiled;
    }
    int m_nFiled = 0;
};

// A node may have no child collection at all, so a null one counts as zero children.
int CountChildren(CQDNIFTreeNode* node) { return node->GetChildren() ? node->GetChildren()->GetCount() : 0; }

TEST(NIFListTest, RemovingARowTwiceIsAnInvalidParameter)
{
    CFakeRow a, b;
    CQDNIFList list;
    list.Add(&a);
    list.Add(&b);
    list.Remove(&a);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(ThrownName([&] { list.Remove(&a); }), "EQDInvalidParamException");
    EXPECT_EQ(ThrownName([&] { list.RemoveAt(5); }), "EQDInvalidParamException");
    EXPECT_EQ(ThrownName([&] { list.Remove(nullptr); }), "EQDInvalidParamException");
    // The three failed removals must leave the list as it was, with b moved up to index 0.
    EXPECT_EQ(list.GetAt(0), &b);
}

TEST(NIFListTest, RowsAreReleasedOnlyWhenTheListOwnsThem)
{
    CFakeRow a, b;
    {
        // The inner scope ends with a still in the list, so the zero count below covers the list's
        // destructor as well as RemoveAll.
        CQDNIFList list;
        list.Add(&a);
        list.Add(&b);
        list.RemoveAll();
        EXPECT_EQ(list.GetCount(), 0);
        list.Add(&a);
    }
    EXPECT_EQ(a.m_nReleased + b.m_nReleased, 0);

    CQDNIFList owning;
    owning.SetDestroyObject(true);
    owning.Add(&a);
    owning.Add(&b);
    owning.Add(&a);
    owning.RemoveAll();
    // A row held in two cells is released once.
    EXPECT_EQ(a.m_nReleased, 1);
    EXPECT_EQ(b.m_nReleased, 1);
    owning.Add(&b);
    owning.Add(&b);
    // Removing cell 0 takes out the other cell holding b too, so the count falls from 2 to 0. The
    // pair costs one release, which brings b from 1 to 2.
    owning.RemoveAt(0);
    EXPECT_EQ(owning.GetCount(), 0);
    EXPECT_EQ(b.m_nReleased, 2);
}

TEST(NIFListTest, ClassificationsFileAddedRowsAndClearLeavesOnRemoval)
{
    CFakeRow a(std::map<std::string, std::string>{{"Model", "M1"}}), b(std::map<std::string, std::string>{{"Model", "M2"}});
    CByModel byModel;
    CQDNIFList list;
    list.Add(&a);
    list.AddClassification("model", &byModel);
    // A null classification and a second one under a used name are both ignored: byModel stays
    // registered and the other keeps its empty name.
    list.AddClassification("model", nullptr);
    CByModel other;
    list.AddClassification("model", &other);
    EXPECT_EQ(byModel.GetName(), "model");
    EXPECT_EQ(byModel.GetRootNode()->GetName(), "model");
    EXPECT_EQ(other.GetName(), "");

    list.Add(&b);
    // Only b was filed. Row a was in the list before the classification was registered, and
    // registering does not file existing rows; Classify does that below.
    EXPECT_EQ(byModel.m_nFiled, 1);
    CQDNIFTreeNode* root = list.Classify("model");
    ASSERT_EQ(root, byModel.GetRootNode());
    CQDNIFTreeNode* all = root->FindByPath("All", false);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(CountChildren(all), 2);

    list.Remove(&a);
    // Every leaf goes, the inner node stays.
    ASSERT_EQ(root->FindByPath("All", false), all);
    // The leaf of b goes as well, although b is still in the list; another Classify would be
    // needed to file it again.
    EXPECT_EQ(CountChildren(all), 0);
    EXPECT_EQ(list.Classify("absent"), nullptr);
    EXPECT_EQ(list.GetClassificationRoot("model"), root);
    list.RemoveClassification("model");
    EXPECT_EQ(list.GetClassificationRoot("model"), nullptr);
}

TEST(NIFTreeNodeTest, PathsFlagsAndLeaves)
{
    CQDNIFTreeNode root;
    EXPECT_EQ(root.FindByPath("a.b", false), nullptr);
    CQDNIFTreeNode* ab = root.FindByPath("a.b", true);
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(ab->GetName(), "b");
    EXPECT_EQ(root.FindByPath("a.b", false), ab);
    EXPECT_EQ(root.FindByPath("a..b", true), nullptr);
    EXPECT_EQ(root.FindByPath("", true), nullptr);
    // The path "a.b" already created "a" under the root, and sibling names must be unique.
    EXPECT_EQ(ThrownName([&] { root.AddChild("a"); }), "EQDInvalidParamException");
    EXPECT_EQ(ThrownName([&] { ab->RemoveChildAt(0); }), "EQDInvalidParamException");

    // The second argument is a mask of the bits to change. Starting from 0, 0xFF under mask 0x0F
    // gives 0x0F; then 0x00 under mask 0x01 clears bit 0 and leaves 0x0E.
    ab->SetFlags(0xFF, 0x0F);
    ab->SetFlags(0x00, 0x01);
    EXPECT_EQ(ab->TestFlags(0xFF), 0x0Eu);

    root.FindByPath("a.leaf", true)->SetData(1);
    root.FindByPath("a.b.deep", true)->SetData(2);
    // This node has no children but also no data, so RemoveLeaves keeps it.
    root.FindByPath("a.b.inner", true);
    root.RemoveLeaves();
    EXPECT_EQ(root.FindByPath("a.leaf", false), nullptr);
    EXPECT_EQ(root.FindByPath("a.b.deep", false), nullptr);
    EXPECT_NE(root.FindByPath("a.b.inner", false), nullptr);

    root.FindByPath("x", true);
    // Children keep their order of creation, so index 0 is "a", which goes with its whole subtree,
    // and "x" stays.
    root.RemoveChildAt(0);
    EXPECT_EQ(root.FindByPath("a", false), nullptr);
    EXPECT_NE(root.FindByPath("x", false), nullptr);
}

TEST(NIFTreeNodeTest, CopiesNeverShareChildren)
{
    CQDNIFTreeNode copy;
    {
        CQDNIFTreeNode source;
        source.SetName("src");
        source.SetText("text");
        source.SetParam1(3);
        source.SetParam2(4);
        source.SetFlags(5, 0xFF);
        source.FindByPath("a.b", true)->SetText("deep");
        // Assignment copies the whole subtree. The "a.c" added to the source afterwards must not
        // show up in the copy, and the copy is checked again once the source is destroyed.
        copy = source;
        source.FindByPath("a.c", true);
        EXPECT_NE(copy.GetChildren(), source.GetChildren());

        CQDNIFTreeNode info;
        info.FindByPath("own", true);
        // Copies the node's own fields only: the name becomes "src", while the child "own" stays
        // and "a" is not brought over.
        info.CopyNodeInfo(source);
        EXPECT_EQ(info.GetName(), "src");
        EXPECT_NE(info.FindByPath("own", false), nullptr);
        EXPECT_EQ(info.FindByPath("a", false), nullptr);
    }
    EXPECT_EQ(copy.GetName(), "src");
    EXPECT_EQ(copy.GetText(), "text");
    // Checks both parameters at once: 3 * 10 + 4 is 34, while swapped values would give 43.
    EXPECT_EQ(copy.GetParam1() * 10 + copy.GetParam2(), 34);
    EXPECT_EQ(copy.TestFlags(0xFF), 5u);
    ASSERT_NE(copy.FindByPath("a.b", false), nullptr);
    EXPECT_EQ(copy.FindByPath("a.b", false)->GetText(), "deep");
    EXPECT_EQ(copy.FindByPath("a.c", false), nullptr);
}

TEST(NIFListColumnTest, ColumnsMadeByNameAndRowTextsInColumnOrder)
{
    CQDNIFListColumnList columns;
    CQDNIFListColumn* model = columns.AddNew("Model");
    EXPECT_EQ(model->GetDataName(), "Model");
    EXPECT_EQ(model->GetWidth(), 0);
    EXPECT_FALSE(model->IsFix());
    EXPECT_EQ(model->GetCaption(), "");
    EXPECT_EQ(model->GetType(), "");
    model->SetWidth(-5);
    EXPECT_EQ(model->GetWidth(), 0);
    model->SetWidth(120);
    model->SetCaption("Model name");
    columns.AddNew("IPAddress");
    columns.AddNew("MACAddress");

    CFakeRow row({{"Model", "M1"}, {"MACAddress", "00:1B:00:00:00:01"}});
    // The old entry shows that GetRowTexts replaces the vector's content; appending would give
    // four texts instead of three.
    std::vector<CQDString> texts{CQDString("stale")};
    columns.GetRowTexts(&row, texts);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "M1");
    // The row has no IPAddress, yet the column keeps an empty text, so text indexes continue to
    // match column indexes.
    EXPECT_EQ(texts[1], "");
    EXPECT_EQ(texts[2], "00:1B:00:00:00:01");

    CQDNIFListColumnList copy;
    copy.Assign(columns);
    ASSERT_NE(copy.Find("Model"), nullptr);
    // Assign creates separate column objects, so a column pointer from one list does not refer to
    // the other list's column.
    EXPECT_NE(copy.Find("Model"), model);
    EXPECT_EQ(copy.Find("Model")->GetWidth(), 120);
    EXPECT_EQ(copy.Find("Model")->GetCaption(), "Model name");
}
} // namespace
