// QDDUI tests
// DUIInfoSetTest: definition sets loaded from a prefix, their string table, script collections,
// copies and the set as a value provider; the reference map of the model items.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include <sys/stat.h>

#include "DUIIODataIF.h"
#include "DUIInfoSet.h"
#include "DUIInfoSetCollection.h"
#include "DUIReferenceMap.h"
#include "DUIStringTable.h"
#include "QDLocalizeUtility.h"
#include "QDVariant.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "support/DUITestSupport.h"
#include "support/TestValueProvider.h"

namespace
{
// A "qdres3" set in a temporary folder: containers packed at build time and plain files.
class CSetFolder
{
public:
    CSetFolder()
    {
        Copy(PackedFixture("set_strings.dat"), "qdres301.dat");
        Copy(SourceFixture("set_layout.xml"), "qdres302.dat");
        Copy(SourceFixture("set_ui.script"), "qdres303.dat");
        Copy(PackedFixture("set_datatypes.dat"), "qdres304.dat");
        Copy(SourceFixture("set_items.xml"), "qdres305.dat");
        Copy(PackedFixture("set_actions.dat"), "qdres306.dat");
        Copy(PackedFixture("set_devinfo.dat"), "qdres307.dat");
        m_Paths.SetRootPath(m_Folder.Path().c_str());
        m_Paths.SetLanguageList("", false);
    }
    void Copy(const std::string& from, const char* to) { WriteFile(m_Folder.Join(to), ReadFile(from)); }
    void Remove(const char* name) { std::remove(m_Folder.Join(name).c_str()); }
    CQDLocalizeUtility& Paths() { return m_Paths; }
    std::string Join(const char* name) const { return m_Folder.Join(name); }

private:
    CDUITempFolder m_Folder;
    CQDLocalizeUtility m_Paths;
};

std::vector<std::string> DocumentTypes(CDUIInfoSet& set)
{
    std::vector<std::string> types;
    for (CQDXmlNodeIterator it = set.Begin(); !it.IsEnd(); it.Next())
    {
        auto* document = static_cast<CQDXmlDocument*>(it.Get());
        types.push_back(std::string(document->GetFileType().GetBuffer()) + "=" + document->GetFileName().GetBuffer());
    }
    return types;
}

TEST(DUIInfoSetTest, LoadsThePrefixFromContainersAndPlainFiles)
{
    CSetFolder folder;
    CDUIInfoSet set;
    set.Load(folder.Paths(), CQDString("qdres3"));
    set.RebuildTables();
    EXPECT_EQ((std::vector<std::string>{"StringInfo=qdres301.dat", "SettingItems=qdres305.dat", "DataTypes=qdres304.dat",
                                        "UILayout=qdres302.dat", "DeviceInfo=qdres307.dat"}),
              DocumentTypes(set));
    EXPECT_STREQ("Show Version", set.GetStringTable().GetString("MENU_SHOW_VERSION").GetBuffer());
    // The container's collection serves the setting-item scripts; the plain source was compiled
    // into the set's own layout-script collection.
    CQDScriptCollection* items = set.GetSettingItemActions();
    EXPECT_EQ(set.GetDefineLoader().GetScriptCollection(folder.Join("qdres306.dat").c_str()), items);
    EXPECT_EQ(9, RunLong(*items, "OnCheck", {3}));
    EXPECT_EQ(101, RunLong(*set.GetUIActions(), "OnOpen", {1}));
    EXPECT_STREQ("qdres303.dat", set.GetUIActions()->Find("OnOpen")->GetSourceName().GetBuffer());
    EXPECT_NE(nullptr, set.GetDocument(folder.Join("qdres301.dat").c_str()));
    EXPECT_EQ(9, set.GetDeviceInfos().GetCount());

    // Loading the same prefix again keeps one document per type and file name.
    set.Load(folder.Paths(), CQDString("qdres3"));
    EXPECT_EQ(5u, DocumentTypes(set).size());
    EXPECT_EQ(CDUIInfoSet::GetFileKind("UIAction"), DUI_FILE_KIND_SCRIPT);
    EXPECT_EQ(CDUIInfoSet::GetFileKind("DeviceInfo"), DUI_FILE_KIND_XML);
    EXPECT_EQ(CDUIInfoSet::GetFileKind("deviceinfo"), DUI_FILE_KIND_OTHER);
}

TEST(DUIInfoSetTest, MissingAndBrokenFiles)
{
    CSetFolder folder;
    folder.Remove("qdres307.dat");
    folder.Remove("qdres306.dat");
    CDUIInfoSet set;
    set.Load(folder.Paths(), CQDString("qdres3"));
    set.RebuildTables();
    EXPECT_EQ(4u, DocumentTypes(set).size());
    EXPECT_EQ(0, set.GetDeviceInfos().GetCount());
    EXPECT_EQ(0, set.GetSettingItemActions()->GetCount());

    // A folder in a document file's place is skipped like a missing file: the loader stays untouched.
    ASSERT_EQ(0, mkdir(folder.Join("folder.dat").c_str(), 0700));
    CDUIInfoSet withFolder;
    withFolder.LoadDocumentFile(folder.Paths(), "UILayout", "folder.dat");
    withFolder.LoadDocumentFile(folder.Paths(), "UILayout", "missing.dat");
    EXPECT_TRUE(DocumentTypes(withFolder).empty());
    EXPECT_STREQ("", withFolder.GetDefineLoader().GetFilePath().GetBuffer());
    EXPECT_TRUE(withFolder.GetDefineLoader().GetDocumentMap().empty());

    struct Row
    {
        const char* name;
        const char* type;
        TBytes content;
        std::string error;
    };
    const TBytes header = CContainerBytes().Bytes();
    const std::vector<Row> rows = {
        {"plain XML that does not parse", "UILayout", Text("<a><b></a>"), "EQDXmlException"},
        {"script source that does not compile", "UIAction", Text("int f( {"), "EQDScriptCompileException"},
        {"a container that does not load", "UILayout", CContainerBytes().Record(9, TBytes{0}).Bytes(), "EQDIOException"},
        {"a container of scripts that does not load", "UIAction", CContainerBytes().Record(9, TBytes{0}).Bytes(),
         "EQDIOException"},
        {"a bad container header", "DataTypes", CContainerBytes(7).Bytes(), "EQDIOException"},
        {"a container without a document", "StringInfo", header, "none"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        WriteFile(folder.Join("file.dat"), row.content);
        CDUIInfoSet target;
        TQDExceptionHolder e = Caught([&] {
            if (CDUIInfoSet::GetFileKind(row.type) == DUI_FILE_KIND_XML)
                target.LoadDocumentFile(folder.Paths(), row.type, "file.dat");
            else
                target.LoadActionFile(folder.Paths(), row.type, "file.dat");
        });
        EXPECT_EQ(row.error, e ? std::string(e->GetName().GetBuffer()) : "none");
        EXPECT_EQ(nullptr, target.GetDefineLoader().GetScriptCollection(folder.Join("file.dat").c_str()));
    }
}

TEST(DUIInfoSetTest, AddFindsByTypeAndFileName)
{
    CDUIInfoSet set;
    CQDXmlDocument* first = set.Add("StringInfo", "a.xml");
    EXPECT_EQ(first, set.Add("StringInfo", "a.xml"));
    EXPECT_NE(first, set.Add("StringInfo", "b.xml"));
    EXPECT_STREQ("StringInfo", first->GetFileType().GetBuffer());
    CQDXmlDocument other;
    other.SetFileType("StringInfo");
    other.SetFileName("a.xml");
    set.AddDocument(&other);
    EXPECT_EQ(2, set.GetLength());
}

TEST(DUIInfoSetTest, StringTableFirstDefinitionWins)
{
    CSetFolder folder;
    CDUIInfoSet set;
    set.Load(folder.Paths(), CQDString("qdres3"));
    CQDXmlDocument* second = set.Add("StringInfo", "second.xml");
    std::unique_ptr<CQDXmlDocument, void (*)(CQDXmlDocument*)> parsed(
        ParseXml("<StringInfo><s id=\"MENU_SHOW_VERSION\">Other</s><s id=\"ONLY2\">two</s></StringInfo>"),
        [](CQDXmlDocument* d) { d->Release(); });
    second->CopyFrom(parsed.get());
    second->SetFileType("StringInfo");
    set.RebuildStringTable();
    CDUIStringTable& table = set.GetStringTable();

    struct Row
    {
        const char* id;
        const char* text;
        const char* shortcut;
    };
    const std::vector<Row> rows = {
        {"DLG_DEVICE_SETTING", "Device Settings", ""},   // the first of two in one document
        {"MENU_SHOW_VERSION", "Show Version", "v"},      // the first of two documents
        {"ONLY2", "two", ""},
        {"EMPTY", "", ""},
        {"MIXED", "first", ""},
        {"NESTED", "NESTED", "kept"},
        {"UPPER", "UPPER", "kept"},
        {"NO_SUCH_ID", "NO_SUCH_ID", "kept"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.id);
        CQDString shortcut("kept");
        EXPECT_STREQ(row.text, table.GetString(row.id, &shortcut).GetBuffer());
        EXPECT_STREQ(row.shortcut, shortcut.GetBuffer());
    }
    table.Clear();
    EXPECT_STREQ("MENU_SHOW_VERSION", table.GetString("MENU_SHOW_VERSION").GetBuffer());
}

// A text that has bytes of its own by the time the table is loaded may take another value later:
// lookups give that value, with its expansions, and never the bytes it had.
TEST(DUIInfoSetTest, StringTableTextOfAChangedTextNode)
{
    std::unique_ptr<CQDXmlDocument, void (*)(CQDXmlDocument*)> document(
        ParseXml("<StringInfo><s id=\"A\">Alpha</s><s id=\"B\">Beta</s></StringInfo>"),
        [](CQDXmlDocument* d) { d->Release(); });
    CQDXmlElement* root = document->GetDocumentElement();
    CQDXmlText* pA = root->FindChildElement("s", "id", "A")->GetFirstTextNode();
    ASSERT_NE(pA, nullptr);
    pA->SetNodeValue("one");
    CDUIStringTable table;
    table.Load(document.get());
    pA->SetNodeValue("two \\ $, and longer than before");
    EXPECT_STREQ("two \\ $, and longer than before", table.GetString("A").GetBuffer());
    const CDUIStringTable::SText* text = table.FindText("A");
    ASSERT_NE(text, nullptr);
    // What an expansion looks for is not known ahead for such a text.
    EXPECT_TRUE(text->bBackslash);
    EXPECT_TRUE(text->bDollar);
    // A text as the document loaded it is kept in place.
    EXPECT_STREQ("Beta", table.GetString("B").GetBuffer());
    EXPECT_FALSE(table.FindText("B")->bDollar);
}

// A shortcut attribute that is a node by the time the table is loaded may take another value
// later: lookups give that value and never the bytes it had.
TEST(DUIInfoSetTest, StringTableShortcutOfAChangedAttribute)
{
    std::unique_ptr<CQDXmlDocument, void (*)(CQDXmlDocument*)> document(
        ParseXml("<StringInfo><s id=\"A\">Alpha</s><s id=\"B\" shortcut=\"b\">Beta</s></StringInfo>"),
        [](CQDXmlDocument* d) { d->Release(); });
    CQDXmlElement* root = document->GetDocumentElement();
    CQDXmlElement* pA = root->FindChildElement("s", "id", "A");
    CQDXmlElement* pB = root->FindChildElement("s", "id", "B");
    ASSERT_NE(pA, nullptr);
    ASSERT_NE(pB, nullptr);
    pA->SetAttribute("shortcut", "1");
    pB->SetAttribute("shortcut", "2");
    CDUIStringTable table;
    table.Load(document.get());
    pA->SetAttribute("shortcut", "one, and longer than before");
    pB->SetAttribute("shortcut", "two");
    for (const auto& row : {std::pair{"A", "one, and longer than before"}, std::pair{"B", "two"}})
    {
        CQDString shortcut;
        table.GetString(row.first, &shortcut);
        EXPECT_STREQ(row.second, shortcut.GetBuffer()) << row.first;
    }
}

// The table reads "id" and "shortcut" alike whether an element holds its attributes in place or
// as nodes (the first element of an id wins either way), and notes which texts hold the bytes a
// text expansion looks for.
TEST(DUIInfoSetTest, StringTableReadsAttributesHeldEitherWay)
{
    std::unique_ptr<CQDXmlDocument, void (*)(CQDXmlDocument*)> document(
        ParseXml("<StringInfo><s shortcut='k' id='NODES'>as\\nnodes</s><s id='NODES'>second</s>"
                 "<s id='PLACE' shortcut='p'>in $(MINVALUE)</s><s id='PLACE'>second</s><s id='BARE'>bare</s>"
                 "<s shortcut='n' id=''>no id</s><s>none</s></StringInfo>"),
        [](CQDXmlDocument* d) { d->Release(); });
    // The first element's attributes become nodes before the table reads them.
    CQDXmlElement* nodes = document->GetDocumentElement()->FindChildElement("s", "id", "NODES");
    ASSERT_NE(nullptr, nodes);
    ASSERT_NE(nullptr, nodes->GetAttributeNode("shortcut"));
    CDUIStringTable table;
    table.Load(document.get());
    EXPECT_EQ(3, table.GetCount());
    struct Row
    {
        const char* id;
        const char* text;
        const char* shortcut;
        bool bBackslash;
        bool bDollar;
    };
    const Row rows[] = {
        {"NODES", "as\\nnodes", "k", true, false},
        {"PLACE", "in $(MINVALUE)", "p", false, true},
        {"BARE", "bare", "", false, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.id);
        CQDString shortcut("kept");
        EXPECT_STREQ(row.text, table.GetString(row.id, &shortcut).GetBuffer());
        EXPECT_STREQ(row.shortcut, shortcut.GetBuffer());
        const CDUIStringTable::SText* text = table.FindText(row.id);
        ASSERT_NE(nullptr, text);
        EXPECT_EQ(row.bBackslash, text->bBackslash);
        EXPECT_EQ(row.bDollar, text->bDollar);
    }
}

TEST(DUIInfoSetTest, TheSetAsValueProvider)
{
    CSetFolder folder;
    CDUIInfoSet set;
    set.Load(folder.Paths(), CQDString("qdres3"));
    set.RebuildTables();
    IDUIIODataIF* provider = &set;
    static_cast<CQDXmlDocument*>(set.Item(4))->SetUserString("Detail");

    struct Row
    {
        const char* name;
        std::string value;
        int status;
    };
    const std::vector<Row> rows = {
        {"PortNumber", "515", 0}, {"Offset", "-2", 0},  {"Ratio", "1.5", 0}, {"Name", "Printer", 0},
        {"Secure", "true", 0},    {"Off", "", 2},       {"Blank", "", 1},    {"Label", "AB", 0},
        {"Address", "192.168.1.20", 0},                 {"Missing", "", 2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        CQDVariant value = LongValue(1);
        int status = -1;
        provider->GetData(row.name, value, &status);
        EXPECT_EQ(row.status, status);
        EXPECT_STREQ(row.value.c_str(), value.ToString(nullptr).Convert(QD_CHARSET_UTF8).GetBuffer());
    }
    EXPECT_TRUE(provider->IsInDataSet("Detail", "PortNumber"));
    EXPECT_FALSE(provider->IsInDataSet("List", "PortNumber"));
    EXPECT_FALSE(provider->IsInDataSet("Detail", "Missing"));

    // SetData kinds 0, 1, 2 and the modified mark, seen in the document the set keeps.
    CQDXmlElement* data = set.GetDeviceInfos().Find("PortNumber")->GetElement();
    provider->SetData("PortNumber", LongValue(80), DUI_IODATA_SET_VALUE, true);
    EXPECT_STREQ("<PortNumber type=\"UInt16\" modify=\"1\">0050</PortNumber>", data->ToString(false).GetBuffer());
    provider->SetData("PortNumber", LongValue(80), DUI_IODATA_SET_EMPTY, false);
    EXPECT_STREQ("<PortNumber type=\"UInt16\" empty=\"1\"/>", data->ToString(false).GetBuffer());
    provider->SetData("PortNumber", LongValue(81), DUI_IODATA_SET_VALUE, false);
    CQDVariant back;
    int status = -1;
    provider->GetData("PortNumber", back, &status);
    EXPECT_EQ(0, status);
    EXPECT_EQ(81, back.ToLong(0));
    provider->SetData("PortNumber", LongValue(1), DUI_IODATA_SET_NOT_AVAILABLE, true);
    EXPECT_STREQ("<PortNumber type=\"UInt16\" enable=\"0\" modify=\"1\"/>", data->ToString(false).GetBuffer());
    provider->SetData("Missing", LongValue(1), DUI_IODATA_SET_VALUE, true);

    // The test provider answers the same table from memory.
    CTestValueProvider memory;
    memory.Put("PortNumber", LongValue(515));
    memory.AddToDataSet("Detail", "PortNumber");
    int memoryStatus = -1;
    CQDVariant memoryValue;
    memory.GetData("Missing", memoryValue, &memoryStatus);
    EXPECT_EQ(2, memoryStatus);
    EXPECT_TRUE(memory.IsInDataSet("Detail", "PortNumber"));
    memory.SetData("PortNumber", LongValue(1), DUI_IODATA_SET_EMPTY, true);
    EXPECT_EQ((std::vector<std::string>{"Get Missing", "In Detail PortNumber", "Set PortNumber 1 1 modify"}),
              memory.Calls());
}

TEST(DUIInfoSetTest, AnAssignedSetOutlivesItsSource)
{
    CSetFolder folder;
    CDUIInfoSetCollection sets;
    CDUIInfoSet* copy = sets.AddNew("copy");
    EXPECT_STREQ("copy", copy->GetName().GetBuffer());
    {
        CDUIInfoSet source;
        source.SetName("Detail");
        source.Load(folder.Paths(), CQDString("qdres3"));
        source.RebuildTables();
        copy->Assign(source);
    }
    EXPECT_STREQ("Detail", copy->GetName().GetBuffer());
    EXPECT_EQ(5, copy->GetLength());
    EXPECT_STREQ("Show Version", copy->GetStringTable().GetString("MENU_SHOW_VERSION").GetBuffer());
    EXPECT_EQ(12, RunLong(*copy->GetSettingItemActions(), "OnCheck", {4}));
    EXPECT_EQ(102, RunLong(*copy->GetUIActions(), "OnOpen", {2}));
    CQDVariant value;
    int status = -1;
    copy->GetData("PortNumber", value, &status);
    EXPECT_EQ(515, value.ToLong(0));
    copy->SetData("PortNumber", LongValue(9), DUI_IODATA_SET_VALUE, true);
    copy->Clear();
    EXPECT_EQ(0, copy->GetLength());
    EXPECT_STREQ("", copy->GetName().GetBuffer());
}

// A listener that counts its events.
class CCounter : public IDUIReferenceEventIF
{
public:
    void OnReferenceEvent(int nEvent, int nParam) override
    {
        ++count;
        lastEvent = nEvent;
        lastParam = nParam;
    }
    int count = 0;
    int lastEvent = -1;
    int lastParam = -1;
};

TEST(DUIInfoSetTest, ReferenceEventsReachEachListenerOnceWithParameterZero)
{
    CCounter a;
    CCounter b;
    CDUIReferenceMap map;
    map.OnReferenceEvent(2, 5);   // nobody listens
    map.AddReference(&a);
    map.AddReference(&a);
    map.RemoveReference(&b);   // not registered
    CDUIReferenceMap chained;   // a map listening to a map passes the event on
    chained.AddReference(&b);
    map.AddReference(&chained);
    CDUIReferenceMap other;
    other.AddReference(&a);
    other.AddReference(&b);
    map.CopyReferences(other);
    EXPECT_EQ(3, map.GetReferenceCount());
    map.OnReferenceEvent(DUI_REFERENCE_EVENT_VALUE_CHANGED, 7);
    EXPECT_EQ(1, a.count);
    EXPECT_EQ(2, b.count);   // directly and through the chained map
    EXPECT_EQ(2, a.lastEvent);
    EXPECT_EQ(0, a.lastParam);
    EXPECT_EQ(0, b.lastParam);
}

// Records the order in which the listeners are called.
class COrderListener : public IDUIReferenceEventIF
{
public:
    void OnReferenceEvent(int, int) override { pCalls->push_back(this); }
    std::vector<const IDUIReferenceEventIF*>* pCalls = nullptr;
};

TEST(DUIInfoSetTest, ReferenceEventsGoOutInAddressOrderWhateverTheRegistrationOrder)
{
    std::vector<const IDUIReferenceEventIF*> calls;
    COrderListener listeners[6];
    for (COrderListener& listener : listeners)
        listener.pCalls = &calls;
    // Falling addresses, then one between, then ones already held.
    CDUIReferenceMap map;
    for (int i : {5, 3, 1, 0, 4, 2, 3, 0, 5})
        map.AddReference(&listeners[i]);
    map.RemoveReference(&listeners[4]);
    map.RemoveReference(&listeners[4]);
    CDUIReferenceMap other;
    other.AddReference(&listeners[4]);
    other.AddReference(&listeners[1]);
    map.CopyReferences(other);
    map.RemoveReference(&listeners[0]);
    map.OnReferenceEvent(DUI_REFERENCE_EVENT_VALUE_CHANGED, 0);
    EXPECT_EQ(calls, (std::vector<const IDUIReferenceEventIF*>{&listeners[1], &listeners[2], &listeners[3],
                                                                &listeners[4], &listeners[5]}));
}

// Runs of rising addresses whose runs fall (objects of one block after those of a later one): each
// goes behind the listener added before it, and one already held stays once.
TEST(DUIInfoSetTest, ReferenceEventsGoOutInAddressOrderAfterFallingRuns)
{
    std::vector<const IDUIReferenceEventIF*> calls;
    COrderListener listeners[12];
    std::vector<const IDUIReferenceEventIF*> expected;
    for (COrderListener& listener : listeners)
    {
        listener.pCalls = &calls;
        expected.push_back(&listener);
    }
    CDUIReferenceMap map;
    for (int i : {8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 4, 2, 1, 3, 9})
        map.AddReference(&listeners[i]);
    EXPECT_EQ(12, map.GetReferenceCount());
    map.OnReferenceEvent(DUI_REFERENCE_EVENT_VALUE_CHANGED, 0);
    EXPECT_EQ(calls, expected);
}

// Long mixed runs of adds (in runs that rise, fall or jump about), removals, merges and copies
// against a plain ordered set: the count and the order of the events always match it.
TEST(DUIInfoSetTest, ReferenceMapsMatchAnOrderedSetThroughLongMixedRuns)
{
    std::vector<const IDUIReferenceEventIF*> calls;
    COrderListener listeners[96];
    for (COrderListener& listener : listeners)
        listener.pCalls = &calls;
    using TCalls = std::vector<const IDUIReferenceEventIF*>;
    const auto heard = [&](CDUIReferenceMap& map) {
        calls.clear();
        map.OnReferenceEvent(DUI_REFERENCE_EVENT_VALUE_CHANGED, 0);
        return calls;
    };
    const auto ordered = [](const std::set<const IDUIReferenceEventIF*, std::less<const IDUIReferenceEventIF*>>& set) {
        return TCalls(set.begin(), set.end());
    };
    struct SCase
    {
        unsigned nSeed;
        int nListeners;   // of the 96, the first ones used
        int nRun;         // the longest run of neighbours added one after the other
    };
    for (const SCase& test : {SCase{1, 96, 8}, SCase{7, 96, 1}, SCase{42, 12, 3}, SCase{99, 3, 2}, SCase{5, 96, 30}})
    {
        SCOPED_TRACE(test.nSeed);
        unsigned nState = test.nSeed;
        const auto next = [&nState](int nBound) {
            nState = nState * 1103515245u + 12345u;
            return static_cast<int>((nState >> 8) % static_cast<unsigned>(nBound));
        };
        CDUIReferenceMap map;
        std::set<const IDUIReferenceEventIF*, std::less<const IDUIReferenceEventIF*>> model;
        for (int nStep = 0; nStep < 600; ++nStep)
        {
            const int nAction = next(20);
            if (nAction < 12)
            {
                // A run of neighbours from a random start, upwards.
                const int nStart = next(test.nListeners);
                const int nLength = 1 + next(test.nRun);
                for (int i = nStart; i < test.nListeners && i < nStart + nLength; ++i)
                {
                    map.AddReference(&listeners[i]);
                    model.insert(&listeners[i]);
                }
            }
            else if (nAction < 17)
            {
                const int i = next(test.nListeners);
                map.RemoveReference(&listeners[i]);
                model.erase(&listeners[i]);
            }
            else if (nAction == 17)
            {
                CDUIReferenceMap other;
                for (int k = next(4); k > 0; --k)
                {
                    const int i = next(test.nListeners);
                    other.AddReference(&listeners[i]);
                    model.insert(&listeners[i]);
                }
                map.CopyReferences(other);
            }
            else if (nAction == 18)
            {
                // Go on with a copy; the original stays as it was.
                CDUIReferenceMap copy(map);
                map.AddReference(&listeners[next(test.nListeners)]);
                map = copy;
            }
            ASSERT_EQ(static_cast<int>(model.size()), map.GetReferenceCount()) << "step " << nStep;
            if (nAction == 19 || nStep % 50 == 0)
            {
                ASSERT_EQ(ordered(model), heard(map)) << "step " << nStep;
            }
        }
        EXPECT_EQ(ordered(model), heard(map));
    }
}

// A map of one listener holds it apart from the array of several: every change between none, one
// and several keeps the set and its order.
TEST(DUIInfoSetTest, ReferenceMapsKeepTheirListenersAcrossOneAndSeveral)
{
    std::vector<const IDUIReferenceEventIF*> calls;
    COrderListener listeners[3];
    for (COrderListener& listener : listeners)
        listener.pCalls = &calls;
    const auto heard = [&](CDUIReferenceMap& map) {
        calls.clear();
        map.OnReferenceEvent(DUI_REFERENCE_EVENT_VALUE_CHANGED, 0);
        EXPECT_EQ(static_cast<int>(calls.size()), map.GetReferenceCount());
        return calls;
    };
    using TCalls = std::vector<const IDUIReferenceEventIF*>;
    CDUIReferenceMap map;
    map.AddReference(&listeners[2]);
    map.AddReference(&listeners[2]);
    EXPECT_EQ(heard(map), (TCalls{&listeners[2]}));
    map.AddReference(&listeners[0]);   // the second goes before the first
    EXPECT_EQ(heard(map), (TCalls{&listeners[0], &listeners[2]}));
    map.RemoveReference(&listeners[2]);
    map.RemoveReference(&listeners[0]);
    EXPECT_EQ(heard(map), TCalls{});
    map.AddReference(&listeners[1]);
    map.AddReference(&listeners[1]);
    map.RemoveReference(nullptr);
    EXPECT_EQ(heard(map), (TCalls{&listeners[1]}));
    // One into one, one into none, a copy of one.
    CDUIReferenceMap single;
    single.AddReference(&listeners[0]);
    map.CopyReferences(single);
    EXPECT_EQ(heard(map), (TCalls{&listeners[0], &listeners[1]}));
    CDUIReferenceMap empty;
    empty.CopyReferences(single);
    single.RemoveReference(&listeners[0]);
    EXPECT_EQ(heard(empty), (TCalls{&listeners[0]}));
    EXPECT_EQ(heard(single), TCalls{});
    CDUIReferenceMap copy(empty);
    copy.AddReference(&listeners[2]);
    EXPECT_EQ(heard(copy), (TCalls{&listeners[0], &listeners[2]}));
    EXPECT_EQ(heard(empty), (TCalls{&listeners[0]}));
    // Copies and assignments of several hold arrays of their own.
    CDUIReferenceMap several(copy);
    copy.RemoveReference(&listeners[0]);
    EXPECT_EQ(heard(several), (TCalls{&listeners[0], &listeners[2]}));
    several = map;
    map.AddReference(&listeners[2]);
    EXPECT_EQ(heard(several), (TCalls{&listeners[0], &listeners[1]}));
    several = CDUIReferenceMap();
    EXPECT_EQ(heard(several), TCalls{});
    EXPECT_EQ(heard(copy), (TCalls{&listeners[2]}));
    EXPECT_EQ(heard(map), (TCalls{&listeners[0], &listeners[1], &listeners[2]}));
}

// A listener that removes itself from the map and registers another while it handles the event.
class CHandOver : public IDUIReferenceEventIF
{
public:
    void OnReferenceEvent(int, int) override
    {
        ++count;
        pMap->RemoveReference(this);
        pMap->AddReference(pNext);
    }
    CDUIReferenceMap* pMap = nullptr;
    IDUIReferenceEventIF* pNext = nullptr;
    int count = 0;
};

TEST(DUIInfoSetTest, ReferenceEventsGoToTheListenersHeldWhenTheEventStarts)
{
    CDUIReferenceMap map;
    CCounter next;
    CHandOver only;
    only.pMap = &map;
    only.pNext = &next;
    map.AddReference(&only);
    map.OnReferenceEvent(DUI_REFERENCE_EVENT_VALUE_CHANGED, 0);
    EXPECT_EQ(1, only.count);
    EXPECT_EQ(0, next.count);
    map.OnReferenceEvent(DUI_REFERENCE_EVENT_VALUE_CHANGED, 0);
    EXPECT_EQ(1, only.count);
    EXPECT_EQ(1, next.count);
    EXPECT_EQ(1, map.GetReferenceCount());
}
} // namespace
