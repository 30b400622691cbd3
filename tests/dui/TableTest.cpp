// dui tests: fixed and variable tables, their rows and cells, flags, checks and copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DUIDataTypeCollection.h"
#include "DUIIODataCollection.h"
#include "DUITableCollection.h"
#include "support/DUIModelTestHelpers.h"
#include "support/TestValueProvider.h"
#include "support/TestDUIManager.h"

namespace
{
// The std::string is built from the buffer before the temporary that ToString returns is
// destroyed, so callers hold their own text.
std::string TextOf(const CQDVariant& value) { return value.ToString("").GetBuffer(); }

// A "SettingItems" document with a fixed table (two rows of Name/Addr, a missing cell in the
// second), a variable table over the array Dest_1.. and its template, and a table of rows from a
// size source.
const char kSettingItems[] =
    "<SettingItemList>"
    "<IOData name='Name1' dataType='Short'/><IOData name='Addr1'/>"
    "<IOData name='Name2' dataType='Short'/>"
    "<IOData name='Rows'/>"
    "<IODataArray name='Dest' arraySize='2'/><IODataArray name='Mail' arraySize='2'/>"
    "<IODataArray name='Cell' arraySize='3'/>"
    "<Table name='Fixed'>"
    "<TableHeader><TableColumn caption='s:NAME'/><TableColumn caption='Addr'/></TableHeader>"
    "<TableHeader><TableColumn caption='ignored'/></TableHeader>"
    "<TableRow><TableData iodata='Name1'/><TableData iodata='Addr1'/><TableDataArray iodata='Dest'/></TableRow>"
    "<TableRow><TableData iodata='Name2'/><TableData iodata='NoSuchItem'/></TableRow>"
    "</Table>"
    "<Table name='Fixed'><TableRow><TableData iodata='Addr1'/></TableRow></Table>"
    "<Table name='Variable' variable='true'>"
    "<TableRow><TableDataArray iodata='Dest'/><TableDataArray iodata='Mail'/><TableData iodata='Name1'/></TableRow>"
    "<TableRow><TableDataArray iodata='Cell'/></TableRow>"
    "</Table>"
    "<Table name='FromSource'><TableRowArray arraySizeSource='Rows' arraySize='1'>"
    "<TableDataArray iodata='Cell'/></TableRowArray></Table>"
    "</SettingItemList>";

// Each test gets its own manager, items and tables. Members are destroyed in reverse order, so the
// tables go first, then the items and documents, and the manager that was passed to all of them
// goes last.
class TableFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Short allows three characters: "abcd" fails a check with the text "too long", while "ab"
        // passes. The limit acts in CheckValue, not when a value is set.
        DUIParseDocument(m_TypesDocument, "<DataTypeList><DataType name='Short' base='String'>"
                                          "<MaxSize value='3' error='too long'/></DataType></DataTypeList>");
        m_Types.Load(&m_Manager, &m_TypesDocument, false);
        // The lookup runs on each call against m_Types, so it sees whatever that collection holds
        // at the time. It captures the fixture and is valid only as long as the fixture is.
        m_Manager.m_fnGetDataType = [this](const char* szName, IDUIReferenceEventIF*) { return m_Types.Find(szName); };
        // The tables are given just the manager and a document, so this link is how their cells
        // reach the items in m_IODatas.
        m_Manager.UseIODatas(&m_IODatas);
        m_Manager.SetText("s:NAME", "Name");
    }
    // Order matters: single items first, then arrays, then the tables, whose cells refer to both
    // by name. A name that finds no item leaves a null cell.
    void Load(const std::string& strDocument)
    {
        DUIParseDocument(m_Document, strDocument);
        m_IODatas.Load(&m_Document, &m_Manager, &m_Provider, nullptr, false);
        m_IODatas.LoadArrays(&m_Document, &m_Manager, &m_Provider, nullptr, false);
        m_Tables.Load(&m_Manager, &m_Document);
    }
    std::vector<std::string> CellNames(CDUITableRow* pRow)
    {
        std::vector<std::string> names;
        for (int i = 0; i < pRow->GetCount(); ++i)
            names.push_back(pRow->GetAt(i) == nullptr ? "<none>" : pRow->GetAt(i)->GetName().GetBuffer());
        return names;
    }

    CTestDUIManager m_Manager;
    CTestValueProvider m_Provider;
    CQDXmlDocument m_TypesDocument;
    CDUIDataTypeCollection m_Types;
    CQDXmlDocument m_Document;
    CDUIIODataCollection m_IODatas;
    CDUITableCollection m_Tables;
};
} // namespace

TEST_F(TableFixture, LoadsHeaderRowsAndTemplate)
{
    Load(kSettingItems);
    // The document has four Table elements, but two are named Fixed and only one of those is kept.
    ASSERT_EQ(3, m_Tables.GetCount());
    CDUITable* pFixed = m_Tables.Find("Fixed");
    ASSERT_NE(nullptr, pFixed);
    EXPECT_FALSE(pFixed->IsVariable());
    // The second TableHeader adds nothing; with it there would be three columns.
    ASSERT_EQ(2, pFixed->GetHeader()->GetCount());
    EXPECT_STREQ("s:NAME", pFixed->GetHeader()->GetAt(0)->GetCaption().GetBuffer());
    EXPECT_STREQ("Name", pFixed->GetHeader()->GetAt(0)->GetCaptionResolved().GetBuffer());
    // Two rows show that the first Fixed element won, since the duplicate has just one.
    ASSERT_EQ(2, pFixed->GetCount());
    // The Dest array in this row gives no cell: a plain row takes TableData only.
    EXPECT_EQ((std::vector<std::string>{"Name1", "Addr1"}), CellNames(pFixed->GetAt(0)));
    // A missing item keeps its cell position.
    EXPECT_EQ((std::vector<std::string>{"Name2", "<none>"}), CellNames(pFixed->GetAt(1)));

    CDUITable* pVariable = m_Tables.Find("Variable");
    EXPECT_TRUE(pVariable->IsVariable());
    // The rows written in a variable table's element serve as the template and do not count as
    // rows.
    EXPECT_EQ(0, pVariable->GetCount());
    // The template takes the first item of each array in the first TableRow. The plain Name1 cell
    // and the second TableRow with Cell are left out.
    EXPECT_EQ((std::vector<std::string>{"Dest_1", "Mail_1"}), CellNames(pVariable->GetTemplateRow()));

    CQDXmlDocument wrongRoot;
    // Tables are read only under the expected root element; under another root the collection
    // stays empty and no error is raised.
    DUIParseDocument(wrongRoot, "<DataTypeList><Table name='T'/></DataTypeList>");
    CDUITableCollection none;
    none.Load(&m_Manager, &wrongRoot);
    EXPECT_EQ(0, none.GetCount());
}

TEST_F(TableFixture, RowArraysTakeTheirCountFromTheSourceClamped)
{
    // The three sizes cover the fallback, the normal case and the upper limit. Everything is built
    // anew in each pass so that no rows or items carry over.
    for (int nSource : {0, 3, 1000000})
    {
        SCOPED_TRACE(nSource);
        CTestDUIManager manager;
        CTestValueProvider provider;
        CQDXmlDocument document;
        CDUIIODataCollection iodatas;
        CDUITableCollection tables;
        manager.UseIODatas(&iodatas);
        provider.Put("Rows", DUINumber(nSource));
        DUIParseDocument(document, "<SettingItemList><IOData name='Rows' dataType='SInt32'/>"
                                   "<IODataArray name='Cell' arraySize='3'/>"
                                   "<Table name='T'><TableRowArray arraySizeSource='Rows' arraySize='2'>"
                                   "<TableDataArray iodata='Cell'/><TableData iodata='Rows'/></TableRowArray></Table>"
                                   "</SettingItemList>");
        iodatas.Load(&document, &manager, &provider, nullptr, true);
        // The source item must hold its number before the tables load, because the row count is
        // taken from it then.
        iodatas.Find("Rows")->SetValue(DUINumber(nSource));
        iodatas.LoadArrays(&document, &manager, &provider, nullptr, true);
        tables.Load(&manager, &document);
        CDUITable* pTable = tables.Find("T");
        // A source of 0 falls back to arraySize, giving 2 rows; 3 is used as it is; 1000000 is cut
        // to 4096.
        const int nExpected = nSource == 0 ? 2 : (nSource == 3 ? 3 : 4096);
        ASSERT_EQ(nExpected, pTable->GetCount());
        // Row index 0 takes Cell_1, index 1 takes Cell_2 and so on. The TableData for Rows gives
        // no cell, the reverse of what a plain row does.
        EXPECT_EQ((std::vector<std::string>{"Cell_1"}), CellNames(pTable->GetAt(0)));
        EXPECT_EQ((std::vector<std::string>{"Cell_2"}), CellNames(pTable->GetAt(1)));
        if (nSource == 3)
        {
            EXPECT_EQ((std::vector<std::string>{"Cell_3"}), CellNames(pTable->GetAt(2)));
        }
        if (nSource == 1000000)
        {
            // Cell has three items, so the last row, index 4095, finds none. The row is still
            // made, with a null cell in its place.
            EXPECT_EQ((std::vector<std::string>{"<none>"}), CellNames(pTable->GetAt(4095)));
        }
    }
}

TEST_F(TableFixture, AFixedTableKeepsItsRows)
{
    Load(kSettingItems);
    CDUITable* pFixed = m_Tables.Find("Fixed");
    // A fixed table refuses all three ways of adding a row and answers null, even for a row it
    // already holds.
    EXPECT_EQ(nullptr, pFixed->AddRow(DUIText("x")));
    EXPECT_EQ(nullptr, pFixed->InsertRow(0, DUIText("x")));
    EXPECT_EQ(nullptr, pFixed->Add(pFixed->GetAt(0)));
    pFixed->SetCellValue(0, 0, DUIText("abc"));
    // On a fixed table this empties the row's items and keeps the row, so the count stays 2 and
    // the "abc" just set in Name1 is gone.
    pFixed->RemoveRow(0);
    ASSERT_EQ(2, pFixed->GetCount());
    EXPECT_TRUE(m_IODatas.Find("Name1")->IsEmpty());
    // Indexes past the end or below zero are ignored.
    pFixed->RemoveRow(5);
    pFixed->RemoveRow(-1);
    EXPECT_EQ(2, pFixed->GetCount());
}

TEST_F(TableFixture, VariableRowsGetNumberedCellsAndRemoveThenAddWorks)
{
    Load(kSettingItems);
    CDUITable* pTable = m_Tables.Find("Variable");
    CDUITableRow* pFirst = pTable->AddRow(DUIText("first"));
    ASSERT_NE(nullptr, pFirst);
    // The new names are the template's Dest_1 and Mail_1 followed by 1. Both cells of a row carry
    // the same number.
    EXPECT_EQ((std::vector<std::string>{"Dest_11", "Mail_11"}), CellNames(pFirst));
    // The value passed to AddRow lands in the first cell, which is why FindRow on column 0 can
    // find the rows below.
    EXPECT_EQ("first", TextOf(*pFirst->GetAt(0)));
    // A negative index is taken as the front, and 99 further down as the end. Numbers follow the
    // order of creation, not the position, so the front row gets 12.
    CDUITableRow* pFront = pTable->InsertRow(-4, DUIText("front"));
    EXPECT_EQ(pFront, pTable->GetAt(0));
    EXPECT_EQ((std::vector<std::string>{"Dest_12", "Mail_12"}), CellNames(pFront));
    pTable->InsertRow(99, DUIText("back"));
    EXPECT_EQ(3, pTable->GetCount());
    EXPECT_EQ(2, pTable->FindRow("back", 0));
    EXPECT_EQ(-1, pTable->FindRow("absent", 0));
    // A column the rows do not have gives -1, the same answer as a text that is not found.
    EXPECT_EQ(-1, pTable->FindRow("back", 7));

    // The removed row's cells stay in the collection, emptied; the next row takes a free number.
    pTable->RemoveRow(0);
    EXPECT_EQ(2, pTable->GetCount());
    ASSERT_NE(nullptr, m_IODatas.Find("Dest_12"));
    EXPECT_TRUE(m_IODatas.Find("Dest_12")->IsEmpty());
    CDUITableRow* pNew = pTable->AddRow(DUIText("again"));
    ASSERT_NE(nullptr, pNew);
    // The rows so far used 11, 12 and 13. Items numbered 12 still exist after the removal, so 12
    // is not free and the next row gets 14.
    EXPECT_EQ((std::vector<std::string>{"Dest_14", "Mail_14"}), CellNames(pNew));
    // The order is now first, back, again.
    EXPECT_EQ(2, pTable->FindRow("again", 0));
}

TEST_F(TableFixture, ATemplateNamingOneItemTwiceSharesTheNewItem)
{
    Load("<SettingItemList><IODataArray name='Dest' arraySize='1'/>"
         "<Table name='T' variable='true'><TableRow><TableDataArray iodata='Dest'/><TableDataArray iodata='Dest'/>"
         "</TableRow></Table></SettingItemList>");
    // The second Dest cell reuses the item just made for the first one. Had each cell made its
    // own, the names or numbers within the row would differ.
    CDUITableRow* pRow = m_Tables.Find("T")->AddRow(DUIText("x"));
    ASSERT_NE(nullptr, pRow);
    EXPECT_EQ((std::vector<std::string>{"Dest_11", "Dest_11"}), CellNames(pRow));
}

TEST_F(TableFixture, CopyFromWorksForBothKinds)
{
    Load(kSettingItems);
    CDUITable* pVariable = m_Tables.Find("Variable");
    pVariable->AddRow(DUIText("a"));
    pVariable->AddRow(DUIText("b"));
    pVariable->SetCellValue(1, 1, DUIText("mail-b"));

    CDUITable copy("Copy");
    // Loading from the same element gives the copy the same template, and both tables draw their
    // cells from m_IODatas.
    copy.Load(&m_Manager, pVariable->GetElement());
    // This row must vanish: CopyFrom replaces the rows of a variable table, so the count below is
    // 2 and not 3.
    copy.AddRow(DUIText("old"));
    copy.CopyFrom(*pVariable);
    ASSERT_EQ(2, copy.GetCount());
    CQDVariant value;
    copy.GetCellValue(1, 1, value);
    EXPECT_EQ("mail-b", TextOf(value));
    copy.GetCellValue(0, 0, value);
    EXPECT_EQ("a", TextOf(value));

    // A fixed table takes the rows both have and empties the rest.
    CDUITable* pFixed = m_Tables.Find("Fixed");
    // Gives Name2 a value, so that finding it empty at the end shows that CopyFrom cleared it.
    pFixed->SetCellValue(1, 0, DUIText("zz"));
    CQDXmlDocument sourceDocument;
    DUIParseDocument(sourceDocument, "<Table name='S'><TableRow><TableData iodata='Rows'/></TableRow></Table>");
    CDUITable source("S");
    source.Load(&m_Manager, sourceDocument.GetDocumentElement());
    // The source's only cell is the item Rows, which Fixed does not use, so "src" can reach Name1
    // only through the copy.
    source.SetCellValue(0, 0, DUIText("src"));
    pFixed->CopyFrom(source);
    pFixed->GetCellValue(0, 0, value);
    EXPECT_EQ("src", TextOf(value));
    // Addr1 lies in a row both tables have, but in a column the source lacks; Name2 lies in a row
    // the source lacks. Both are emptied.
    EXPECT_TRUE(m_IODatas.Find("Addr1")->IsEmpty());
    EXPECT_TRUE(m_IODatas.Find("Name2")->IsEmpty());
}

TEST_F(TableFixture, FlagsAndModifyHoldForEmptyAndFullTables)
{
    Load(kSettingItems);
    CDUITable* pEmpty = m_Tables.Find("Variable");
    // With no rows, the flags that need every cell to agree are true, while IsModify, which needs
    // one changed cell, is false.
    EXPECT_TRUE(pEmpty->IsEmpty());
    EXPECT_TRUE(pEmpty->IsEnabled());
    EXPECT_TRUE(pEmpty->IsSupported());
    EXPECT_TRUE(pEmpty->IsSendForced());
    EXPECT_FALSE(pEmpty->IsModify());

    CDUITable* pFixed = m_Tables.Find("Fixed");
    EXPECT_FALSE(pFixed->IsEmpty());
    EXPECT_TRUE(pFixed->IsEnabled());
    EXPECT_FALSE(pFixed->IsModify());
    pFixed->SetEmpty(true);
    EXPECT_TRUE(pFixed->IsEmpty());
    // One cell that is not empty is enough to make the whole table not empty.
    pFixed->SetRowEmpty(1, 0, false);
    EXPECT_FALSE(pFixed->IsEmpty());
    EXPECT_TRUE(pFixed->IsRowEmpty(0, 1));
    EXPECT_FALSE(pFixed->IsRowEmpty(1, 0));
    // A null cell and a row out of range both answer false, and setting a flag there does nothing.
    EXPECT_FALSE(pFixed->IsRowEmpty(1, 1)); // the missing cell
    EXPECT_FALSE(pFixed->IsRowEmpty(9, 0));
    pFixed->SetRowEmpty(9, 0, true);

    pFixed->SetSupported(false);
    EXPECT_FALSE(pFixed->IsSupported());
    EXPECT_FALSE(pFixed->IsRowSupported(0, 0));
    // One changed cell marks the whole table as modified; SetModify(false) then clears it in the
    // cells.
    pFixed->SetRowModify(0, 1, true);
    EXPECT_TRUE(pFixed->IsModify());
    EXPECT_TRUE(pFixed->IsRowModify(0, 1));
    pFixed->SetModify(false);
    EXPECT_FALSE(pFixed->IsModify());
    pFixed->SetSendForced(true);
    EXPECT_TRUE(pFixed->IsSendForced());
    // One disabled cell makes IsEnabled false for the whole table.
    pFixed->SetRowEnabled(0, 0, false);
    EXPECT_FALSE(pFixed->IsEnabled());
    EXPECT_FALSE(pFixed->IsRowEnabled(0, 0));
}

TEST_F(TableFixture, CheckValueStopsAtTheFirstFailingRow)
{
    Load(kSettingItems);
    CDUITable* pFixed = m_Tables.Find("Fixed");
    std::vector<std::string> checked;
    // Records the order in which items are checked and ignores other events. It holds the local
    // vector by reference, so it is valid only while this test body runs.
    m_Manager.m_fnIODataAction = [&](CDUIIOData* pItem, const char* szEvent) {
        if (std::string(szEvent) == "Checking")
            checked.push_back(pItem->GetName().GetBuffer());
        return CQDString();
    };
    pFixed->SetCellValue(0, 0, DUIText("abcd"));
    // The second row is bad as well. If checking went on after the first failure, Name2 would
    // appear in the list.
    pFixed->SetCellValue(1, 0, DUIText("wxyz"));
    CQDString strError;
    EXPECT_FALSE(pFixed->CheckValue(strError));
    EXPECT_STREQ("too long", strError.GetBuffer());
    // Addr1 is absent too, so checking stops at the failing cell and not at the end of its row.
    EXPECT_EQ((std::vector<std::string>{"Name1"}), checked);
    // A cell that does not exist passes the check, and so does a table without rows further down.
    EXPECT_TRUE(pFixed->CheckCellValue(5, 0, strError));
    pFixed->SetCellValue(0, 0, DUIText("ab"));
    pFixed->SetCellValue(1, 0, DUIText("yz"));
    EXPECT_TRUE(pFixed->CheckValue(strError));
    EXPECT_TRUE(m_Tables.Find("Variable")->CheckValue(strError));
}

TEST_F(TableFixture, GetValueGivesTheCommonValue)
{
    Load(kSettingItems);
    CDUITable* pFixed = m_Tables.Find("Fixed");
    // Four characters exceed the limit of Short, yet the value is stored: SetValue does not check.
    pFixed->SetValue(DUIText("same"));
    CQDVariant value;
    pFixed->GetValue(value);
    EXPECT_EQ("same", TextOf(value));
    // Once one cell differs there is no common value, and the result is emptied instead of keeping
    // the earlier "same".
    pFixed->SetCellValue(1, 0, DUIText("diff"));
    pFixed->GetValue(value);
    EXPECT_TRUE(value.IsEmpty());
    // A table without rows leaves the caller's variant as it was, unlike a table whose cells
    // disagree.
    CQDVariant untouched = DUIText("kept");
    m_Tables.Find("Variable")->GetValue(untouched);
    EXPECT_EQ("kept", TextOf(untouched));
    pFixed->GetCellValue(1, 1, value);
    EXPECT_TRUE(value.IsEmpty());
    pFixed->GetCellValue(-1, 0, value);
    EXPECT_TRUE(value.IsEmpty());
}

TEST_F(TableFixture, SubItemsReachTheCellsSpareArray)
{
    Load("<SettingItemList><IOData name='List' hasSpareArray='true'/>"
         "<Table name='T'><TableRow><TableData iodata='List'/></TableRow></Table></SettingItemList>");
    CDUITable* pTable = m_Tables.Find("T");
    CQDVariant a = DUIText("a"), b = DUIText("b"), out;
    pTable->AddSubItem(0, 0, a);
    // Inserting at 0 puts b before a, so the sub items are b, a.
    pTable->InsertSubItem(0, 0, 0, b);
    EXPECT_EQ(2, pTable->GetSubItemCount(0, 0));
    pTable->GetSubValue(0, 0, 0, out);
    EXPECT_EQ("b", TextOf(out));
    // Now the items are b, b. After the first is removed, reading b at index 0 shows that the
    // former a was replaced.
    pTable->SetSubValue(0, 0, 1, b);
    pTable->RemoveSubItem(0, 0, 0);
    pTable->GetSubValue(0, 0, 0, out);
    EXPECT_EQ("b", TextOf(out));
    // The variant still holds "b" here; a row out of range empties it.
    pTable->GetSubValue(3, 0, 0, out);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(0, pTable->GetSubItemCount(3, 0));
    pTable->RemoveAllSubItem(0, 0);
    EXPECT_EQ(0, pTable->GetSubItemCount(0, 0));
}

TEST_F(TableFixture, OutputWritesEveryDueCellAndDetachStopsEvents)
{
    Load(kSettingItems);
    CDUITable* pFixed = m_Tables.Find("Fixed");
    pFixed->SetRowEnabled(1, 0, false);
    pFixed->OutputData();
    // Name2 is left out because its cell is disabled, and the null cell next to it is skipped.
    EXPECT_EQ((std::vector<std::string>{"Name1 0 ", "Addr1 0 "}), DUIProviderCalls(m_Provider, "Set"));

    struct CCounter : IDUIReferenceEventIF
    {
        void OnReferenceEvent(int, int) override { ++n; }
        int n = 0;
    } counter;
    CDUITableRow* pRow = pFixed->GetAt(0);
    pRow->AddReference(&counter);
    // The event is raised on the item, not on the row: the row listens to its items and passes
    // events on to its own references.
    m_IODatas.Find("Name1")->OnReferenceEvent(2, 0);
    EXPECT_EQ(1, counter.n);
    // After Detach the row no longer passes on its items' events, so the count stays at 1.
    pRow->Detach();
    m_IODatas.Find("Name1")->OnReferenceEvent(2, 0);
    EXPECT_EQ(1, counter.n);
}
