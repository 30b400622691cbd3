// dui tests: the IO data collection: items and arrays from "SettingItems", the alias index, the dump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DUIIODataCollection.h"
#include "support/DUIModelTestHelpers.h"
#include "support/DUITestSupport.h"
#include "support/TestValueProvider.h"
#include "support/TestDUIManager.h"

namespace
{
// Holds the collection together with the manager, provider and document that its loads are given;
// the tests differ in the XML and the provider values.
class IODataCollectionFixture : public ::testing::Test
{
protected:
    // Loads the items, then the arrays, of the document text.
    void Load(const std::string& strDocument)
    {
        DUIParseDocument(m_Document, strDocument);
        // Plain items must be loaded first: an array may take its size from the value of a plain
        // item, and an array item must find the names already taken.
        m_IODatas.Load(&m_Document, &m_Manager, &m_Provider, nullptr, false);
        m_IODatas.LoadArrays(&m_Document, &m_Manager, &m_Provider, nullptr, false);
    }
    // Lists the names in iteration order, so a test can check order as well as content.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (CDUIIODataIterator it = m_IODatas.Begin(); !it.IsEnd(); it.Next())
            names.push_back(it.Get()->GetName().GetBuffer());
        return names;
    }

    // Declared before the collection, as are the provider and the document, so the collection is
    // destroyed while they still exist.
    CTestDUIManager m_Manager;
    CTestValueProvider m_Provider;
    CQDXmlDocument m_Document;
    CDUIIODataCollection m_IODatas;
};
} // namespace

TEST_F(IODataCollectionFixture, ArraysComeAfterThePlainItems)
{
    // The array would make Port_1 to Port_3, but the plain Port_2 already holds its name, so only
    // Port_1 and Port_3 are added, behind all plain items. The item with an empty name, the second
    // First, the other element and the array without a name add nothing.
    Load("<SettingItemList>"
         "<IODataArray name='Port' arraySize='3'/>"
         "<IOData name='First'/><IOData name=''/><IOData name='First' work='true'/><Other name='X'/>"
         "<IOData name='Port_2' work='true'/>"
         "<IODataArray arraySize='2'/>"
         "<IOData name='Last'/></SettingItemList>");
    EXPECT_EQ((std::vector<std::string>{"First", "Port_2", "Last", "Port_1", "Port_3"}), Names());
    // The first definition of a name wins: the plain item, not the array's.
    EXPECT_FALSE(m_IODatas.Find("First")->IsWork());
    // Only the plain definition carries work='true', so this shows which of the two Port_2 was
    // kept.
    EXPECT_TRUE(m_IODatas.Find("Port_2")->IsWork());
}

namespace
{
// One way of sizing an array: what the source item holds, what the attribute says, and how many
// items must result.
struct SizeCase
{
    const char* szName;
    const char* szSourceStatus; // the source item's provider value, or null for no source item
    int nSourceValue;
    const char* szArraySize;
    // Counts the array's items alone; the source item, where there is one, is added in the test.
    int nItems;
};

// A positive source value beats the attribute. Zero, a negative value or a missing source item
// falls back to it, and an attribute that is no number gives no items. A source of 1000000 is cut
// to 4096.
const SizeCase kSizes[] = {
    {"SourceWins", "value", 2, "5", 2},
    {"SourceZeroFallsBack", "value", 0, "5", 5},
    {"SourceNegativeFallsBack", "value", -3, "5", 5},
    {"NoSourceItem", nullptr, 0, "4", 4},
    {"SizeNotNumeric", nullptr, 0, "many", 0},
    {"HostileSourceClamped", "value", 1000000, "1", 4096},
};
} // namespace

// Joins the fixture with the parameter interface alone, because TestWithParam would bring in a
// second Test base class.
class IODataArraySize : public IODataCollectionFixture, public ::testing::WithParamInterface<SizeCase>
{
};

TEST_P(IODataArraySize, SizeComesFromTheSourceOrTheAttribute)
{
    const SizeCase& c = GetParam();
    std::string strDocument = "<SettingItemList>";
    if (c.szSourceStatus != nullptr)
    {
        // Has to be in the provider before Load, which reads the item and so fixes the size the
        // array will see.
        m_Provider.Put("Count", DUINumber(c.nSourceValue));
        strDocument += "<IOData name='Count' dataType='SInt32'/>";
    }
    // The array names Count as its source in every case, also when no such item was written to the
    // document.
    strDocument += std::string("<IODataArray name='A' arraySizeSource='Count' arraySize='") + c.szArraySize +
                   "'/></SettingItemList>";
    Load(strDocument);
    const int nPlain = c.szSourceStatus != nullptr ? 1 : 0;
    EXPECT_EQ(nPlain + c.nItems, m_IODatas.GetCount());
    // Item numbers start at 1, so an array of size zero has no last item to look for.
    if (c.nItems > 0)
    {
        EXPECT_NE(nullptr, m_IODatas.Find(("A_" + std::to_string(c.nItems)).c_str()));
    }
    // Looking up both the last number and the one after it pins the end of the array: with size 4,
    // A_4 exists and A_5 does not.
    EXPECT_EQ(nullptr, m_IODatas.Find(("A_" + std::to_string(c.nItems + 1)).c_str()));
}

INSTANTIATE_TEST_SUITE_P(Cases, IODataArraySize, ::testing::ValuesIn(kSizes),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return info.param.szName; });

TEST_F(IODataCollectionFixture, ArrayItemsShareTheirIoNameOrUseTheirOwnNames)
{
    Load("<SettingItemList><IODataArray name='Shared' ioName='Device.Shared' arraySize='2'/>"
         "<IODataArray name='Own' arraySize='2'/></SettingItemList>");
    // An ioName on the array is used unchanged for each of its items, so both ask for the same
    // key. Without one, every item asks under its own numbered name.
    EXPECT_EQ((std::vector<std::string>{"Device.Shared", "Device.Shared", "Own_1", "Own_2"}), DUIProviderCalls(m_Provider, "Get"));
}

TEST_F(IODataCollectionFixture, TheCommonNameIndexKeepsTheFirst)
{
    Load("<SettingItemList><IOData name='A' commonName='Alias'/><IOData name='B' commonName='Alias'/>"
         "<IOData name='C' commonName='Other'/>"
         "<IODataArray name='R' commonNamePrefix='Row' commonNameSuffix='Addr' arraySize='2'/></SettingItemList>");
    EXPECT_EQ(m_IODatas.Find("A"), m_IODatas.FindByCommonName("Alias"));
    // The alias of an array item is put together as prefix, number and suffix with dots between
    // them: Row, 2 and Addr give "Row.2.Addr".
    EXPECT_EQ(m_IODatas.Find("R_2"), m_IODatas.FindByCommonName("Row.2.Addr"));
    EXPECT_EQ(nullptr, m_IODatas.FindByCommonName("Missing"));
    // Removing the second holder of an alias keeps the first's entry; removing the first drops it.
    m_IODatas.Remove("B");
    EXPECT_EQ(m_IODatas.Find("A"), m_IODatas.FindByCommonName("Alias"));
    m_IODatas.Remove("A");
    EXPECT_EQ(nullptr, m_IODatas.FindByCommonName("Alias"));
    // The alias index must be emptied along with the items, or "Other" would still lead to the
    // removed C.
    m_IODatas.RemoveAll();
    EXPECT_EQ(nullptr, m_IODatas.FindByCommonName("Other"));
    EXPECT_EQ(0, m_IODatas.GetCount());
}

TEST_F(IODataCollectionFixture, DumpShowsEveryItemAndItsSpareValues)
{
    m_Provider.Put("Count", DUINumber(7));
    Load("<SettingItemList><IOData name='Count' dataType='SInt32'/>"
         "<IOData name='List' dataType='SInt32' hasSpareArray='true'/>"
         "<IOData name='Secret' logging='false' hasSpareArray='true'/>"
         "<IOData name='Nothing'/></SettingItemList>");
    CQDVariant one = DUINumber(1), two = DUINumber(2), hidden = DUINumber(9);
    m_IODatas.Find("List")->SpareAdd(one);
    m_IODatas.Find("List")->SpareAdd(two);
    m_IODatas.Find("Secret")->SetValue(hidden);
    // SetValue marks an item as modified; the mark is cleared so that the expected text is that of
    // an unmodified item.
    m_IODatas.Find("Secret")->ResetModify();
    m_IODatas.Find("Secret")->SpareAdd(hidden);
    // There is one line for each item, in load order. List has no provider value and shows the 0
    // of its type, while Nothing, which names no type, shows an empty text. The 9 held by Secret
    // appears neither as its value nor among its spare values.
    EXPECT_STREQ("Count=[7]\n"
                 "List=[0][\"1\",\"2\"]\n"
                 "Secret=[<Secret>][\"[<Secret>]\"]\n"
                 "Nothing=[]\n",
                 m_IODatas.Dump().GetBuffer());
    CDUIIODataCollection empty;
    EXPECT_STREQ("", empty.Dump().GetBuffer());
}

// A copied item has the alias and the spare array setting of its source but starts empty, although
// the source has read 5 from the provider.
TEST_F(IODataCollectionFixture, ACopyTakesDefinitionsNotValues)
{
    m_Provider.Put("A", DUINumber(5));
    Load("<SettingItemList><IOData name='A' dataType='SInt32' commonName='Alias' hasSpareArray='true'/>"
         "</SettingItemList>");
    CDUIIODataCollection copy;
    copy.CopyFrom(m_IODatas);
    ASSERT_EQ(1, copy.GetCount());
    CDUIIOData* pCopy = copy.Find("A");
    EXPECT_STREQ("Alias", pCopy->GetCommonName().GetBuffer());
    EXPECT_TRUE(pCopy->IsEmpty());
    EXPECT_TRUE(pCopy->HasSpareArray());
}

TEST_F(IODataCollectionFixture, WrongRootsLoadNothing)
{
    // The elements inside are well formed items; only the name of the root keeps them from being
    // loaded.
    Load("<DataTypeList><IOData name='A'/><IODataArray name='B' arraySize='2'/></DataTypeList>");
    m_IODatas.Load(nullptr, &m_Manager, &m_Provider, nullptr, false);
    m_IODatas.LoadArrays(nullptr, &m_Manager, &m_Provider, nullptr, false);
    EXPECT_EQ(0, m_IODatas.GetCount());
}

namespace
{
// A collection that cannot make the item of one name, as when memory runs out.
class CFailingIODatas : public CDUIIODataCollection
{
public:
    // Gives null for the chosen name and leaves all others to the base class, so a load fails at a
    // known point.
    CDUIIOData* CreateObject(const char* szName) override
    {
        return std::string(szName) == m_strFailing ? nullptr : CDUIIODataCollection::CreateObject(szName);
    }
    std::string m_strFailing;
};
} // namespace

TEST_F(IODataCollectionFixture, AnItemThatCannotBeMadeLeavesItsNameFree)
{
    DUIParseDocument(m_Document, "<SettingItemList><IOData name='A'/><IOData name='B'/><IOData name='C'/>"
                                 "</SettingItemList>");
    CFailingIODatas items;
    items.m_strFailing = "B";
    // The load stops at B with an exception, so C is not reached; A, made before it, stays in the
    // collection.
    const TQDExceptionHolder e = Caught([&] { items.Load(&m_Document, &m_Manager, &m_Provider, nullptr, false); });
    EXPECT_EQ("EQDMemoryAllocException QDStd TQDStringKeyCollection", Describe(e));
    EXPECT_EQ(1, items.GetCount());
    // The failed name must not be left pointing to nothing, since a taken name would make the next
    // load pass over B.
    EXPECT_EQ(nullptr, items.Find("B"));
    // Loaded again once the item can be made: the one held stays, the others follow in order.
    items.m_strFailing.clear();
    // Loads into the same collection without emptying it: A is found and kept, then B and C are
    // appended.
    items.Load(&m_Document, &m_Manager, &m_Provider, nullptr, false);
    std::vector<std::string> names;
    for (CDUIIODataIterator it = items.Begin(); !it.IsEnd(); it.Next())
        names.push_back(it.Get()->GetName().GetBuffer());
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), names);
    // The lookup by name and the position must lead to the same object, so both views of the
    // collection have recovered.
    EXPECT_EQ(items.Find("B"), items.GetAt(1));
}
