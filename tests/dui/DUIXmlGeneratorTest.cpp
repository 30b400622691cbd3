// QDDUI tests
// DUIXmlGeneratorTest: template-set selection, generation with peculiar information, arrays and
// the transfer of device values in both directions.
#include <gtest/gtest.h>

#include <memory>

#include "DUIDefineLoader.h"
#include "DUIInfoSet.h"
#include "DUIXmlGenerator.h"
#include "DUIXmlGeneratorIF.h"
#include "QDVariant.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "support/DUITestSupport.h"
#include "support/TestGeneratorDevice.h"

namespace
{
// The parsed document is a local here, so whatever a test does with the generator afterwards must
// not depend on that document still existing.
void LoadTemplates(CDUIXmlGenerator& generator, const std::string& xml)
{
    TDocument document(ParseXml(xml));
    generator.LoadTemplateSet(document.get());
}

// Flattens one FindTemplateSet call into a single string, so a test row can check the result, the
// set name, the peculiar file and the matched node together. Empty names still leave their
// separators: a failed search that stopped at a node named off gives "false", three spaces and
// "@off". The ui and items outputs are requested but not part of the text.
std::string Selected(CDUIXmlGenerator& generator, CTestGeneratorDevice& device, bool* result = nullptr)
{
    CQDString set, peculiar, ui, items;
    IQDXmlNode* node = nullptr;
    const bool found = generator.FindTemplateSet(&device, set, peculiar, ui, items, &node);
    if (result != nullptr)
        *result = found;
    std::string text = found ? "true " : "false ";
    text += std::string(set.GetBuffer()) + " " + peculiar.GetBuffer();
    // The node is printed even when the search failed, because FindTemplateSet can return false
    // and still hand back the PeculiarFile it stopped at. The cast relies on that node being an
    // element.
    if (node != nullptr)
        text += " @" + std::string(static_cast<CQDXmlElement*>(node)->GetAttribute("name").GetBuffer());
    return text;
}

// The conditions text is spliced in as the first children of a PeculiarList, ahead of the shared
// fallback entry, and expected is compared with the string built by Selected.
struct ConditionRow
{
    const char* name;
    const char* conditions;
    const char* expected;
};

TEST(DUIXmlGeneratorTest, FindTemplateSetWalksTheConditions)
{
    // Closes the PeculiarList that the loop opens. The unconditional fallback entry stands after
    // the row's own conditions, so a condition that fails shows up as "fallback" rather than as an
    // empty result.
    const std::string tail = "<PeculiarFile name=\"fallback\" templateSet=\"Set\"/>"
                             "<TemplateSet name=\"Set\"><Template name=\"t\" type=\"StringInfo\"/></TemplateSet>"
                             "<TemplateSet name=\"Set\"/></PeculiarList>";
    // Count is 5 and Flags is 6 (binary 110) for each row. "<" against 10 must hold, which it
    // would not as text, since "5" sorts after "10". Flags & 4 is non-zero and Flags & 1 is zero.
    // A disabled entry ends the search instead of passing on to the fallback, and an unknown
    // template set still reports its name but leaves the peculiar name empty.
    const std::vector<ConditionRow> rows = {
        {"== match", "<Condition source=\"Model\" ope=\"==\" value=\"QX-1\"><PeculiarFile name=\"hit\" templateSet=\"Set\"/></Condition>",
         "true Set hit @hit"},
        {"== other value", "<Condition source=\"Model\" ope=\"==\" value=\"QX-2\"><PeculiarFile name=\"hit\" templateSet=\"Set\"/></Condition>",
         "true Set fallback @fallback"},
        {"empty operator is ==", "<Condition source=\"Model\" value=\"QX-1\"><PeculiarFile name=\"hit\" templateSet=\"Set\"/></Condition>",
         "true Set hit @hit"},
        {"!=", "<Condition source=\"Model\" ope=\"!=\" value=\"QX-2\"><PeculiarFile name=\"hit\" templateSet=\"Set\"/></Condition>",
         "true Set hit @hit"},
        {"<= numbers", "<Condition source=\"Count\" ope=\"&lt;=\" value=\"5\"><PeculiarFile name=\"hit\" templateSet=\"Set\"/></Condition>",
         "true Set hit @hit"},
        {">= numbers false", "<Condition source=\"Count\" ope=\"&gt;=\" value=\"6\"><PeculiarFile name=\"hit\" templateSet=\"Set\"/></Condition>",
         "true Set fallback @fallback"},
        {"< compares as numbers", "<Condition source=\"Count\" ope=\"&lt;\" value=\"10\"><PeculiarFile name=\"hit\" templateSet=\"Set\"/></Condition>",
         "true Set hit @hit"},
        {"> false", "<Condition source=\"Count\" ope=\"&gt;\" value=\"10\"><PeculiarFile name=\"hit\" templateSet=\"Set\"/></Condition>",
         "true Set fallback @fallback"},
        {"& bit set", "<Condition source=\"Flags\" ope=\"&amp;\" value=\"4\"><PeculiarFile name=\"hit\" templateSet=\"Set\"/></Condition>",
         "true Set hit @hit"},
        {"& bit clear", "<Condition source=\"Flags\" ope=\"&amp;\" value=\"1\"><PeculiarFile name=\"hit\" templateSet=\"Set\"/></Condition>",
         "true Set fallback @fallback"},
        {"unknown operator is false", "<Condition source=\"Model\" ope=\"~=\" value=\"QX-1\"><PeculiarFile name=\"hit\" templateSet=\"Set\"/></Condition>",
         "true Set fallback @fallback"},
        {"no source is true", "<Condition><PeculiarFile name=\"hit\" templateSet=\"Set\"/></Condition>", "true Set hit @hit"},
        {"a satisfied condition without a file is passed over",
         "<Condition source=\"Model\" value=\"QX-1\"><Other/></Condition><Condition><PeculiarFile name=\"second\" templateSet=\"Set\"/></Condition>",
         "true Set second @second"},
        {"nested conditions",
         "<Condition source=\"Model\" value=\"QX-1\"><Condition source=\"Count\" ope=\"==\" value=\"5\"><PeculiarFile name=\"deep\" templateSet=\"Set\"/></Condition></Condition>",
         "true Set deep @deep"},
        {"disabled", "<PeculiarFile name=\"off\" templateSet=\"Set\" disable=\"true\"/>", "false   @off"},
        {"unknown template set", "<PeculiarFile name=\"p\" templateSet=\"Nope\"/>", "false Nope  @p"},
    };
    CTestGeneratorDevice device;
    device.PutText("Model", "QX-1");
    device.PutLong("Count", 5);
    device.PutLong("Flags", 6);
    for (const ConditionRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new generator for each row keeps one row's template list from influencing the next;
        // the device is only read, so it can be shared.
        CDUIXmlGenerator generator;
        LoadTemplates(generator, std::string("<PeculiarList>") + row.conditions + tail);
        EXPECT_EQ(row.expected, Selected(generator, device));
    }

    CDUIXmlGenerator generator;
    EXPECT_EQ("false  ", Selected(generator, device));   // nothing loaded
    // The contents would match if they were under a PeculiarList. With another root element
    // nothing is taken over, so the template list stays empty and the search fails without a node.
    LoadTemplates(generator, "<Other><PeculiarFile name=\"p\" templateSet=\"Set\"/><TemplateSet name=\"Set\"/></Other>");
    EXPECT_EQ("false  ", Selected(generator, device));
    EXPECT_EQ(0, generator.GetTemplateList().GetLength());
    // A boolean has no order, so "<" on it raises an exception instead of counting as false like
    // an unknown operator does.
    CQDVariant flag;
    flag.SetBool(true);
    device.Put("Flag", flag);
    LoadTemplates(generator, "<PeculiarList><Condition source=\"Flag\" ope=\"&lt;\" value=\"1\"/></PeculiarList>");
    // The first 24 characters are exactly the exception's class name, so the rest of the
    // description is not compared. LoadTemplates runs outside Caught, which means the exception
    // has to come from evaluating the condition, not from loading it.
    EXPECT_EQ("EQDInvalidParamException", Describe(Caught([&] { Selected(generator, device); })).substr(0, 24));
}

// Loads the same definitions once through the packed container and once from the source XML, then
// asks both generators about the same devices. A difference between the two fixtures shows up as a
// mismatch in only one of the two comparisons.
TEST(DUIXmlGeneratorTest, PackedAndPlainTemplateSetsSelectAlike)
{
    CDUIDefineLoader loader;
    CDUITempFolder folder;
    const std::string packed = folder.Join("Peculiar.dat");
    // The loader opens the copy in the temporary folder, and the same path is then the key for
    // GetDocument, so both calls have to use the identical string.
    WriteFile(packed, ReadFile(PackedFixture("Peculiar.dat")));
    loader.Load(packed.c_str());
    const TBytes text = ReadFile(SourceFixture("peculiar.xml"));
    TDocument plain(ParseXml(std::string(text.begin(), text.end())));
    CDUIXmlGenerator fromContainer;
    CDUIXmlGenerator fromText;
    fromContainer.LoadTemplateSet(loader.GetDocument(packed.c_str(), false));
    fromText.LoadTemplateSet(plain.get());
    EXPECT_EQ(3, fromText.GetTemplateList().GetLength());

    struct Device
    {
        const char* model;
        int32_t generation;
        int32_t features;
        const char* expected;
    };
    // The three QX-300 rows vary one match: generation 3 with features 5 (binary 101) selects
    // Modern.xml, while features 1, or generation 2 with features 4, falls through to Default.xml.
    // QX-200 ends at its own entry with a false result and does not fall through.
    const std::vector<Device> devices = {
        {"QX-100", 1, 0, "true Office QX100.xml @QX100.xml"},
        {"QX-200", 1, 0, "false   @QX200.xml"},
        {"QX-300", 3, 5, "true Office Modern.xml @Modern.xml"},
        {"QX-300", 3, 1, "true Basic Default.xml @Default.xml"},
        {"QX-300", 2, 4, "true Basic Default.xml @Default.xml"},
    };
    for (const Device& d : devices)
    {
        SCOPED_TRACE(d.expected);
        CTestGeneratorDevice device;
        device.PutText("ModelName", d.model);
        device.PutLong("Generation", d.generation);
        device.PutLong("Features", d.features);
        EXPECT_EQ(d.expected, Selected(fromContainer, device));
        EXPECT_EQ(d.expected, Selected(fromText, device));
    }
}

// A template set of every kind and a peculiar file touching each section.
class CGenerationFixture
{
public:
    // Prepares the generator, the device and an empty set but generates nothing; each test calls
    // Run itself, so it can first change device values or arrange a cancellation.
    CGenerationFixture()
    {
        // The order matters, since children are processed in sequence and the cancel test counts
        // on the two StringInfo templates coming first. There is no device document for
        // missing.xml, and the run has to get past it. With the XML comment the set has ten
        // children.
        LoadTemplates(generator,
                      "<PeculiarList><TemplateSet name=\"Office\">"
                      "<Template name=\"s1.xml\" type=\"StringInfo\"/><Template name=\"s2.xml\" type=\"StringInfo\"/>"
                      "<Template name=\"list.xml\" type=\"DeviceInfo\" dataSet=\"List\"/>"
                      "<Template name=\"detail.xml\" type=\"DeviceInfo\" dataSet=\"Detail\"/>"
                      "<Template name=\"types.xml\" type=\"DataTypes\"/>"
                      "<Template name=\"items.xml\" type=\"SettingItems\"/>"
                      "<Template name=\"layout.xml\" type=\"UILayout\"/>"
                      "<Template name=\"t.script\" type=\"UIAction\"/>"
                      "<Template name=\"missing.xml\" type=\"UILayout\"/>"
                      "<!-- a comment counts as a child -->"
                      "</TemplateSet></PeculiarList>");
        device.PutDocument("s1.xml", "StringInfo", "<StringInfo><s id=\"A\">one</s><s id=\"B\">b</s></StringInfo>");
        // Id A occurs in both string files. This one adds an attribute but no text, so the merged
        // entry must keep "one" from s1.xml and gain extra; id C is simply added.
        device.PutDocument("s2.xml", "StringInfo", "<StringInfo><s id=\"A\" extra=\"x\"/><s id=\"C\">c</s></StringInfo>");
        device.PutDocument("list.xml", "DeviceInfo",
                           "<DeviceInformation xmlns:qdduigen=\"urn:q\"><Data><Model type=\"String\" qdduigen:source=\"ModelName\"/>"
                           "</Data></DeviceInformation>");
        device.PutDocument("detail.xml", "DeviceInfo",
                           "<DeviceInformation xmlns:qdduigen=\"urn:q\"><Data><Port type=\"UInt16\" qdduigen:source=\"Port\"/>"
                           "<Gone type=\"UInt8\"/><Kept type=\"UInt8\"/></Data></DeviceInformation>");
        device.PutDocument("types.xml", "DataTypes",
                           "<DataTypes><DataType name=\"t1\" base=\"UInt8\"><Old/></DataType></DataTypes>");
        device.PutDocument("items.xml", "SettingItems", "<SettingItems><Item name=\"a\"/><Item name=\"c\"/></SettingItems>");
        device.PutDocument("layout.xml", "UILayout",
                           "<UILayoutTree><Pane name=\"p1\"><Control name=\"c1\" width=\"10\"/></Pane></UILayoutTree>");
        // Each section exercises different merge rules. Extra goes in front of Kept, Gone is
        // deleted, NoSuch matches nothing and must do no harm, and Port changes its type. DataType
        // t1 replaces the existing entry along with its Old child, whereas Pane p1 is merged into,
        // so c1 is updated and c2 added. The positions "c" and "nowhere" cover a sibling that
        // exists and one that does not.
        device.PutDocument("QX.xml", DUI_PECULIAR_INFO_TYPE,
                           "<Peculiar xmlns:qdduigen=\"urn:q\">"
                           "<Data><Extra type=\"UInt8\" qdduigen:source=\"Extra\" qdduigen:insertPosition=\"Kept\"/>"
                           "<Gone qdduigen:deleteElement=\"true\"/><NoSuch qdduigen:deleteElement=\"true\"/>"
                           "<Port type=\"UInt32\" qdduigen:source=\"Port\"/></Data>"
                           "<DataTypes><DataType name=\"t1\" base=\"UInt16\"/><DataType name=\"t2\" base=\"String\"/></DataTypes>"
                           "<SettingItems><Item name=\"b\" qdduigen:insertPosition=\"c\"/>"
                           "<Item name=\"z\" qdduigen:insertPosition=\"nowhere\"/></SettingItems>"
                           "<UILayoutTree><Pane name=\"p1\"><Control name=\"c1\" width=\"20\"/>"
                           "<Control name=\"c2\"/></Pane></UILayoutTree>"
                           "</Peculiar>");
        device.PutScripts("t.script", "int T() { return 1; }");
        device.PutScripts("ui.script", "int U() { return 2; }");
        device.PutScripts("items.script", "int I() { return 3; }");
        device.PutText("ModelName", "QX-1");
        device.PutLong("Port", 515);
        device.PutLong("Extra", 7);
    }

    // An empty dataSet generates everything, while a name limits the run to that data set. The
    // info set is reused between calls, so a second Run works on the result of the first.
    void Run(const char* dataSet = "", bool progress = false)
    {
        generator.Generate(&device, "Office", &set, "QX.xml", "ui.script", "items.script", dataSet, 0, progress);
    }

    // Returns null when no document has both this type and this file name. The pointer refers to a
    // document held by the set and is only good while the set keeps it.
    CQDXmlDocument* Find(const char* type, const char* file)
    {
        for (CQDXmlNodeIterator it = set.Begin(); !it.IsEnd(); it.Next())
        {
            auto* d = static_cast<CQDXmlDocument*>(it.Get());
            if (d->GetFileType() == type && d->GetFileName() == file)
                return d;
        }
        return nullptr;
    }

    // Gives "none" for an absent document as well as for one without a root element, so a failed
    // comparison prints readable text instead of dereferencing null. The string is copied out
    // before the temporary from ToString goes away.
    std::string Root(const char* type, const char* file)
    {
        CQDXmlDocument* d = Find(type, file);
        return d == nullptr || d->GetDocumentElement() == nullptr ? "none" : d->GetDocumentElement()->ToString(false).GetBuffer();
    }

    CDUIXmlGenerator generator;
    CTestGeneratorDevice device;
    CDUIInfoSet set;
};

TEST(DUIXmlGeneratorTest, GenerateComposesAndAdjustsTheSet)
{
    CGenerationFixture f;
    ASSERT_EQ("none", Describe(Caught([&] { f.Run(); })));
    // Six documents come from nine templates: the two StringInfo files merge into one, the two
    // DeviceInfo files stay separate, and types, items and layout give one each. The script goes
    // into the action tables and missing.xml adds nothing.
    EXPECT_EQ(6, f.set.GetLength());
    EXPECT_EQ("<StringInfo><s id=\"A\" extra=\"x\">one</s><s id=\"B\">b</s><s id=\"C\">c</s></StringInfo>",
              f.Root("StringInfo", "Office_StringInfo.xml"));
    // The peculiar items apply to every device-information document: with no "Kept" sibling the
    // positioned item goes first, the unmatched "Port" is appended.
    EXPECT_EQ("<DeviceInformation xmlns:qdduigen=\"urn:q\"><Data><Extra type=\"UInt8\" qdduigen:source=\"Extra\" qdduigen:insertPosition=\"Kept\">07"
              "</Extra><Model type=\"String\" qdduigen:source=\"ModelName\">QX-1</Model>"
              "<Port type=\"UInt32\" qdduigen:source=\"Port\">00000203</Port></Data></DeviceInformation>",
              f.Root("DeviceInfo", "list.xml"));
    // Here Port and Kept both exist, so Port is replaced where it stands and Extra lands directly
    // before Kept. The new UInt32 type widens the value to eight hex digits: 515 is 0x203, hence
    // 00000203. Kept has no source and stays empty.
    EXPECT_EQ("<DeviceInformation xmlns:qdduigen=\"urn:q\"><Data><Port type=\"UInt32\" qdduigen:source=\"Port\">00000203</Port>"
              "<Extra type=\"UInt8\" qdduigen:source=\"Extra\" qdduigen:insertPosition=\"Kept\">07</Extra>"
              "<Kept type=\"UInt8\"/></Data></DeviceInformation>",
              f.Root("DeviceInfo", "detail.xml"));
    // The template's dataSet is kept as the document's user string, which ties a generated
    // document to its data set.
    EXPECT_STREQ("List", f.Find("DeviceInfo", "list.xml")->GetUserString().GetBuffer());
    EXPECT_STREQ("Detail", f.Find("DeviceInfo", "detail.xml")->GetUserString().GetBuffer());
    EXPECT_EQ("<DataTypes><DataType name=\"t1\" base=\"UInt16\"/><DataType name=\"t2\" base=\"String\"/></DataTypes>",
              f.Root("DataTypes", "Office_DataTypes.xml"));
    // Item b goes before c as asked. Item z names a sibling that does not exist, so it is put
    // first, not appended.
    EXPECT_EQ("<SettingItems><Item name=\"z\" qdduigen:insertPosition=\"nowhere\"/><Item name=\"a\"/>"
              "<Item name=\"b\" qdduigen:insertPosition=\"c\"/><Item name=\"c\"/></SettingItems>",
              f.Root("SettingItems", "Office_SettingItems.xml"));
    EXPECT_EQ("<UILayoutTree><Pane name=\"p1\"><Control name=\"c1\" width=\"20\"/><Control name=\"c2\"/></Pane>"
              "</UILayoutTree>",
              f.Root("UILayout", "Office_UILayout.xml"));
    // The key used for matching depends on the section. A layout key joins name and tag from the
    // control outwards through its pane, a setting item uses its name alone, and device
    // information uses the tag. Asking for three levels in the layout goes beyond the pane and
    // gives an empty key.
    TDocument layout(ParseXml("<P><UILayoutTree><Pane name=\"p1\"><Control name=\"c1\"/></Pane></UILayoutTree></P>"));
    CQDXmlElement* control =
        layout->GetDocumentElement()->GetChildElement("UILayoutTree")->GetElementByPath("Pane/Control", false);
    EXPECT_STREQ("c1.Control.p1.Pane", f.generator.MakePeculiarKey(2, "UILayoutTree", control).GetBuffer());
    EXPECT_STREQ("c1", f.generator.MakePeculiarKey(1, "SettingItems", control).GetBuffer());
    EXPECT_STREQ("Control", f.generator.MakePeculiarKey(0, "DeviceInformation", control).GetBuffer());
    EXPECT_STREQ("", f.generator.MakePeculiarKey(3, "UILayoutTree", control).GetBuffer());
    EXPECT_NE(nullptr, f.set.GetUIActions()->Find("T"));
    EXPECT_NE(nullptr, f.set.GetUIActions()->Find("U"));
    EXPECT_NE(nullptr, f.set.GetSettingItemActions()->Find("I"));
    // The lookup needs the rebuilt table. Id C comes from s2.xml, so finding it shows that merged
    // strings reach the table too.
    f.set.RebuildStringTable();
    EXPECT_STREQ("c", f.set.GetStringTable().GetString("C").GetBuffer());

    // A partial run for one data set replaces only that data set's device information.
    CQDXmlDocument* strings = f.Find("StringInfo", "Office_StringInfo.xml");
    // Both values change but only Detail is regenerated. Port 80 must appear as 00000050 in
    // detail.xml, while list.xml must still hold the old QX-1. Comparing the StringInfo pointers
    // shows that the document was left alone and not rebuilt with equal content.
    f.device.PutLong("Port", 80);
    f.device.PutText("ModelName", "QX-9");
    f.Run("Detail");
    EXPECT_EQ(strings, f.Find("StringInfo", "Office_StringInfo.xml"));
    EXPECT_EQ(6, f.set.GetLength());
    EXPECT_NE(std::string::npos, f.Root("DeviceInfo", "detail.xml").find(">00000050</Port>"));
    EXPECT_NE(std::string::npos, f.Root("DeviceInfo", "list.xml").find(">QX-1<"));
    EXPECT_NE(nullptr, f.set.GetUIActions()->Find("T"));

    // An unknown template set, or a cancelled run, leaves a cleared set.
    f.generator.Generate(&f.device, "Nope", &f.set, "", "", "", "", 0, false);
    EXPECT_EQ(0, f.set.GetLength());
}

TEST(DUIXmlGeneratorTest, CancelStopsAtTheNextChild)
{
    CGenerationFixture f;
    // Calls: 1 before the loop, then 2 per child: the run stops before the third child.
    f.device.CancelAt(6);
    f.Run();
    // The five calls spent on the start and the first two children let s1.xml and s2.xml finish,
    // and the sixth falls at list.xml. What was merged before the stop remains in the set.
    EXPECT_EQ(1, f.set.GetLength());
    EXPECT_EQ("<StringInfo><s id=\"A\" extra=\"x\">one</s><s id=\"B\">b</s><s id=\"C\">c</s></StringInfo>",
              f.Root("StringInfo", "Office_StringInfo.xml"));
    // The script template is the eighth child, so it is never reached, and ui.script is not loaded
    // after a cancelled run either.
    EXPECT_EQ(0, f.set.GetUIActions()->GetCount());
}

TEST(DUIXmlGeneratorTest, ProgressOfTwentyFiveChildren)
{
    std::string templates = "<PeculiarList><TemplateSet name=\"Big\">";
    // None of these templates has a document on the device, yet each child still counts as a step,
    // so progress depends on the number of children and not on what they produce.
    for (int i = 0; i < 25; ++i)
        templates += "<Template name=\"none\" type=\"StringInfo\"/>";
    templates += "</TemplateSet></PeculiarList>";
    CDUIXmlGenerator generator;
    LoadTemplates(generator, templates);
    CTestGeneratorDevice device;
    CDUIInfoSet set;
    generator.Generate(&device, "Big", &set, "", "", "", "", 0, true);
    // The announced total is 26, one more than the 25 children. Steps 1 to 9 are reported singly,
    // from 10 on only the even ones, so 11 and 25 are missing, and the closing event carries the
    // full 26.
    std::vector<std::string> expected = {"EVENT_START_PACKETLIST 26"};
    for (int i = 1; i <= 9; ++i)
        expected.push_back("EVENT_DONE_ONE_PACKET " + std::to_string(i));
    for (int i = 10; i <= 24; i += 2)
        expected.push_back("EVENT_DONE_ONE_PACKET " + std::to_string(i));
    expected.push_back("EVENT_DONE_ONE_PACKET 26");
    EXPECT_EQ(expected, device.Progress());
}

TEST(DUIXmlGeneratorTest, ArraysExpandWithNumberedSources)
{
    CDUIXmlGenerator generator;
    CTestGeneratorDevice device;
    // Far above the limit on purpose: Big must stop at 4096 copies however large the device's
    // count is.
    device.PutLong("Count", 1000000);
    TDocument document(ParseXml("<DeviceInformation xmlns:qdduigen=\"urn:q\"><Data>"
                                "<Addr type=\"String\" array=\"true\" arraySize=\"3\" qdduigen:source=\"src\" childpath=\"path\"/>"
                                "<Big type=\"UInt8\" array=\"true\" arraySizeSource=\"Count\" arraySize=\"2\"/>"
                                "<Zero type=\"UInt8\" array=\"true\" arraySizeSource=\"None\" arraySize=\"2\"/>"
                                "</Data></DeviceInformation>"));
    // Addr takes its size from arraySize. Big prefers the device's Count over its arraySize of 2,
    // and Zero falls back to arraySize because the device has no value called None.
    generator.ExpandArrays(&device, document.get());
    CQDXmlElement* data = document->GetDocumentElement()->GetChildElement("Data");
    // A copy gets a number from 1 in its tag and in its source, with childpath added behind it:
    // src, 1 and path become src.1.path. The attributes that describe the array are not carried
    // over.
    EXPECT_STREQ("<Addr_1 type=\"String\" qdduigen:source=\"src.1.path\"/>",
                 data->GetChildElement("Addr_1")->ToString(false).GetBuffer());
    EXPECT_STREQ("src.3.path", data->GetChildElement("Addr_3")->GetAttribute("qdduigen:source").GetBuffer());
    EXPECT_EQ(nullptr, data->GetChildElement("Addr_4"));
    EXPECT_NE(nullptr, data->GetChildElement("Addr"));
    EXPECT_NE(nullptr, data->GetChildElement("Big_4096"));
    EXPECT_EQ(nullptr, data->GetChildElement("Big_4097"));
    EXPECT_NE(nullptr, data->GetChildElement("Zero_2"));
    // The three original elements stay beside their copies, so the total is 3 + 3 + 4096 + 2 =
    // 4104.
    EXPECT_EQ(3 + 3 + 4096 + 2, data->GetChildNodes()->GetLength());
}

// One item taken through a full round trip: device holds the starting value, read is the item's
// text after reading (or "empty" when it is flagged so), and written is the device value in
// decimal, or in hex after "bytes " for binary data.
struct ValueRow
{
    const char* name;
    const char* attributes;
    CQDVariant device;
    std::string read;
    const char* edited;   // the item's text before writing back (null: not modified)
    std::string written;  // the device value after writing, "unchanged" when nothing was written
};

// Unsigned, so that values with bit 31 set, such as 0xdeadbeef, do not turn negative.
CQDVariant ULong(uint32_t v)
{
    CQDVariant x;
    x.SetULong(v);
    return x;
}

CQDVariant Bytes(std::initializer_list<unsigned char> b)
{
    CQDVariant x;
    const TBytes bytes(b);
    x.SetBinary(bytes.data(), static_cast<int>(bytes.size()));
    return x;
}

TEST(DUIXmlGeneratorTest, DeviceValuesInBothDirections)
{
    // Masked values are not shifted: 0xff under 0xf0 reads as f0, and writing 0 keeps the low
    // bits, giving 15. Bit parts are shifted down: bits 4 and 5 of 0xff read as 3, and writing 1
    // gives 0xdf, or 223. Start 36 wraps to 4, and sizes are cut off at bit 31. Writing ab under
    // mask FF turns 0x1234 into 0x12ab, which is 4779. A fix item receives the source text "V"
    // itself instead of the device's value.
    const std::vector<ValueRow> rows = {
        {"plain", "type=\"UInt16\"", ULong(0x1234), "1234", "00ff", "255"},
        {"ioType in is never written", "type=\"UInt8\" qdduigen:ioType=\"in\"", ULong(5), "05", "06", "unchanged"},
        {"ioType out is never read", "type=\"UInt8\" qdduigen:ioType=\"out\"", ULong(5), "", "06", "6"},
        {"ioType fix reads its source", "type=\"UInt8\" qdduigen:ioType=\"fix\"", ULong(5), "V", "06", "unchanged"},
        {"mask FF reads the low byte", "type=\"UInt32\" qdduigen:mask=\"FF\"", ULong(0x1234), "00000034", "000000ab",
         "4779"},   // 0x12ab
        {"mask with 0x", "type=\"UInt32\" qdduigen:mask=\"0xf0\"", ULong(0xff), "000000f0", "00000000", "15"},
        {"bits 4 and 5", "type=\"UInt8\" qdduigen:divide=\"bit\" qdduigen:divStart=\"4\" qdduigen:divSize=\"2\"",
         ULong(0xff), "03", "01", "223"},   // 0xdf
        {"bit start modulo 32", "type=\"UInt8\" qdduigen:divide=\"bit\" qdduigen:divStart=\"36\" qdduigen:divSize=\"2\"",
         ULong(0x30), "03", "00", "0"},
        {"a bit part past bit 31 changes nothing beyond",
         "type=\"UInt32\" qdduigen:divide=\"bit\" qdduigen:divStart=\"31\" qdduigen:divSize=\"8\"", ULong(0x80000001),
         "00000001", "00000000", "1"},
        {"32 bits", "type=\"UInt32\" qdduigen:divide=\"bit\" qdduigen:divStart=\"0\" qdduigen:divSize=\"40\"",
         ULong(0xdeadbeef), "deadbeef", "00000001", "1"},
        {"bytes 1 and 2", "type=\"Binary\" qdduigen:divide=\"byte\" qdduigen:divStart=\"1\" qdduigen:divSize=\"2\"",
         Bytes({1, 2, 3, 4}), "0203", "aabb", "bytes 01aabb04"},
        {"bytes past the end", "type=\"Binary\" qdduigen:divide=\"byte\" qdduigen:divStart=\"9\" qdduigen:divSize=\"2\"",
         Bytes({1, 2}), "", "aa", "bytes 0102"},
        {"a short new part zeroes the rest",
         "type=\"Binary\" qdduigen:divide=\"byte\" qdduigen:divStart=\"0\" qdduigen:divSize=\"3\"", Bytes({1, 2, 3, 4}),
         "010203", "ff", "bytes ff000004"},
        {"an empty device value", "type=\"UInt8\"", CQDVariant(), "empty", "01", "1"},
        {"disabled is not written", "type=\"UInt8\" enable=\"false\"", ULong(1), "01", "02", "unchanged"},
    };
    for (const ValueRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        CDUIXmlGenerator generator;
        // A new device per row starts with an empty write log, which the check for "unchanged"
        // further down relies on.
        CTestGeneratorDevice device;
        device.Put("V", row.device);
        TDocument document(ParseXml(std::string("<DeviceInformation xmlns:qdduigen=\"urn:q\"><Data><v ") + row.attributes +
                                    " qdduigen:source=\"V\"/></Data></DeviceInformation>"));
        CQDXmlElement* item = document->GetDocumentElement()->GetChildElement("Data")->GetChildElement("v");
        generator.ReadDeviceValues(&device, document.get());
        // A device value without content sets the empty attribute, which keeps it apart from an
        // item that was not read at all and merely has no text.
        const std::string read =
            item->GetAttribute("empty") == "1" ? std::string("empty") : std::string(item->GetText().GetBuffer());
        EXPECT_EQ(row.read, read);

        item->SetText(row.edited);
        // Without this mark the item would be skipped when writing back, whatever its text.
        item->SetAttribute("modify", "1");
        CDUIInfoSet set;
        CQDXmlDocument* held = set.Add("DeviceInfo", "d.xml");
        held->CopyFrom(document.get());
        // Set after the copy so that CopyFrom cannot leave a different type behind; write-back
        // only considers documents of type DeviceInfo.
        held->SetFileType("DeviceInfo");
        generator.WriteBackDeviceInfo(&device, &set);
        std::string written = "unchanged";
        // The write log decides, not a comparison of values. A byte part past the end writes the
        // same bytes 0102 back, and that still counts as a write.
        if (!device.Writes().empty())
        {
            const CQDVariant* value = device.Value("V");
            if (value->GetType() == QD_VT_BINARY)
            {
                CQDString hex;
                hex.BinaryToHexString(value->GetBinary(), value->GetSize(), false);
                written = std::string("bytes ") + hex.GetBuffer();
            }
            else
            {
                written = value->ToString(nullptr).GetBuffer();
            }
        }
        EXPECT_EQ(row.written, written);
    }
}

TEST(DUIXmlGeneratorTest, OnlyEnabledModifiedItemsAreWrittenAndBadMasksRefused)
{
    CDUIXmlGenerator generator;
    CTestGeneratorDevice device;
    device.PutLong("A", 1);
    device.PutLong("B", 2);
    CDUIInfoSet set;
    CQDXmlDocument* document = set.Add("DeviceInfo", "d.xml");
    // Only a qualifies: b is not marked as modified and c has no source. The same content is also
    // added as StringInfo below, so a second A=9 in the log would mean that the document type was
    // ignored.
    TDocument parsed(ParseXml("<DeviceInformation xmlns:qdduigen=\"urn:q\"><Data>"
                              "<a type=\"UInt8\" qdduigen:source=\"A\" modify=\"1\">09</a>"
                              "<b type=\"UInt8\" qdduigen:source=\"B\">09</b>"
                              "<c type=\"UInt8\" modify=\"1\">09</c>"
                              "</Data></DeviceInformation>"));
    document->CopyFrom(parsed.get());
    document->SetFileType("DeviceInfo");
    CQDXmlDocument* other = set.Add("StringInfo", "s.xml");
    other->CopyFrom(parsed.get());
    other->SetFileType("StringInfo");
    generator.WriteBackDeviceInfo(&device, &set);
    EXPECT_EQ((std::vector<std::string>{"A=9"}), device.Writes());

    // A mask that is not hexadecimal refuses the document before any value is written.
    CQDXmlElement* data = document->GetDocumentElement()->GetChildElement("Data");
    data->GetChildElement("b")->SetAttribute("modify", "1");
    data->GetChildElement("b")->SetAttribute("qdduigen:mask", "12g");
    EXPECT_EQ("EQDInvalidParamException QDDUIFW DUIXmlGenerator",
              Describe(Caught([&] { generator.WriteBackDeviceInfo(&device, &set); })));
    // The log still holds the one entry from the first call. Item a is still marked as modified
    // and comes before b, so writing item by item would have made it two before the bad mask on b
    // was noticed.
    EXPECT_EQ(1u, device.Writes().size());
    // The 0x prefix is optional, letter case does not matter, and eight digits fill the 32 bits
    // exactly.
    for (const char* good : {"ff", "0xFF", "ffffffff"})
    {
        uint32_t mask = 0;
        EXPECT_TRUE(CDUIXmlGenerator::ParseMask(CQDString(good), mask)) << good;
    }
    // Refused are an empty text, a prefix without digits, nine digits that would need 33 bits, a
    // sign and a trailing blank. The whole text has to be a valid number, not just its beginning.
    for (const char* bad : {"", "0x", "1ffffffff", "-1", "12 "})
    {
        uint32_t mask = 0;
        EXPECT_FALSE(CDUIXmlGenerator::ParseMask(CQDString(bad), mask)) << bad;
    }
}
} // namespace
