// addressbook tests
// SpreadSheetFactoryTest: format names to creator records, readers and writers; the creator records.
#include <gtest/gtest.h>

#include <functional>

#include "../QDStdShare/support/FamilyExceptionCapture.h"
#include "QDCreatorInfo.h"
#include "QDReverseSylkSpreadSheetReader.h"
#include "QDReverseSylkSpreadSheetWriter.h"
#include "QDSpreadSheetFactory.h"
#include "QDSpreadSheetReader.h"
#include "QDSpreadSheetRelease.h"
#include "QDSpreadSheetWriter.h"
#include "QDSylkCreatorInfo.h"
#include "QDSylkSpreadSheetReader.h"
#include "QDSylkSpreadSheetWriter.h"
#include "support/SpreadSheetTestSupport.h"

// Checks how a format name selects a creator record, a reader and a writer, and what the records
// then do with their pieces. The default factory is one shared object; what it creates is handed
// to a releasing pointer here. CSV gives the plain record, whose text stays empty even with a name
// and a category set, while SYLK gives a record that joins its pieces into a text. The remaining
// tests cover refused names, that joined text, the version split and copying between record types.
TEST(SpreadSheetFactoryTest, EachFormatGivesItsReaderWriterAndRecord)
{
    CQDSpreadSheetFactory& factory = CQDSpreadSheetFactory::GetDefault();
    EXPECT_EQ(&factory, &CQDSpreadSheetFactory::GetDefault());
    TQDReleasedPtr<IQDSpreadSheetReader> reader(factory.CreateReader(CQDString("CSV")));
    TQDReleasedPtr<IQDSpreadSheetWriter> writer(factory.CreateWriter(CQDString("CSV")));
    EXPECT_EQ(TextOf(reader->GetFormatName()), "CSV");
    EXPECT_EQ(TextOf(writer->GetFormatName()), "CSV");

    TQDReleasedPtr<IQDCreatorInfo> record(factory.CreateCreatorInfo(CQDString("CSV")));
    ASSERT_NE(dynamic_cast<CQDCreatorInfo*>(record.get()), nullptr);
    EXPECT_EQ(dynamic_cast<CQDSylkCreatorInfo*>(record.get()), nullptr);
    record->SetName(CQDString("KAVRO-SYLK:"));
    record->SetCategory(CQDString("FileInfo"));
    EXPECT_EQ(TextOf(record->GetText()), "");

    TQDReleasedPtr<IQDCreatorInfo> sylk(factory.CreateCreatorInfo(CQDString("SYLK")));
    EXPECT_NE(dynamic_cast<CQDSylkCreatorInfo*>(sylk.get()), nullptr);
    TQDReleasedPtr<IQDSpreadSheetReader> sylkReader(factory.CreateReader(CQDString("SYLK")));
    TQDReleasedPtr<IQDSpreadSheetWriter> sylkWriter(factory.CreateWriter(CQDString("SYLK")));
    EXPECT_NE(dynamic_cast<CQDSylkSpreadSheetReader*>(sylkReader.get()), nullptr);
    // The cast to the plain class would also succeed for a class derived from it, so the reversed
    // types are ruled out separately.
    EXPECT_EQ(dynamic_cast<CQDReverseSylkSpreadSheetReader*>(sylkReader.get()), nullptr);
    EXPECT_NE(dynamic_cast<CQDSylkSpreadSheetWriter*>(sylkWriter.get()), nullptr);
    EXPECT_EQ(dynamic_cast<CQDReverseSylkSpreadSheetWriter*>(sylkWriter.get()), nullptr);
    EXPECT_EQ(TextOf(sylkReader->GetFormatName()), "SYLK");
    EXPECT_EQ(TextOf(sylkWriter->GetFormatName()), "SYLK");
}

TEST(SpreadSheetFactoryTest, OtherNamesAreNotSupported)
{
    CQDSpreadSheetFactory& factory = CQDSpreadSheetFactory::GetDefault();
    // Names must match exactly: another letter case, a trailing space or an empty name is refused
    // like an unknown one.
    for (const char* szFormat : {"Xls", "csv", "CSV ", ""})
    {
        SCOPED_TRACE(szFormat);
        const std::string want = std::string("EQDFileFormatNotSupportException: type=") + szFormat + ", error=Not supported format.";
        const CQDString strFormat(szFormat);
        // The Release calls are reached only if a create call returns, so an object made against
        // expectation is not leaked.
        for (auto make : std::vector<std::function<void()>>{
                 [&] { factory.CreateReader(strFormat)->Release(); },
                 [&] { factory.CreateWriter(strFormat)->Release(); },
                 [&] { factory.CreateCreatorInfo(strFormat)->Release(); },
             })
        {
            TQDExceptionHolder ex = CatchFamily(make);
            // Ends the test when nothing was thrown, since the next lines dereference the holder.
            ASSERT_TRUE(ex);
            EXPECT_EQ(TextOf(ex->GetMessage()), want);
            EXPECT_EQ(TextOf(ex->GetModule()), "QDStd");
            EXPECT_EQ(TextOf(ex->GetFile()), "QDSpreadSheetFactory");
        }
    }
}

TEST(SpreadSheetFactoryTest, SylkRecordTextJoinsItsPieces)
{
    struct SCase
    {
        const char* szName;
        const char* szRecordName;
        const char* szCategory;
        const char* szKind;
        const char* szVersion;
        const char* szWant;
    };
    // Name and category are joined without a separator, because the name brings its own colon;
    // colons stand before the kind and before the version. Empty pieces keep these two, hence "::"
    // for an empty record.
    const SCase cases[] = {
        {"an address book", "KAVRO-SYLK:", "FileInfo", "Scan-MailAddress", "1.1", "KAVRO-SYLK:FileInfo:Scan-MailAddress:1.1"},
        {"all pieces empty", "", "", "", "", "::"},
        {"kind only", "", "", "Fax-FaxNumber", "", ":Fax-FaxNumber:"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        CQDSylkCreatorInfo record;
        record.SetName(CQDString(c.szRecordName));
        record.SetCategory(CQDString(c.szCategory));
        record.SetKind(CQDString(c.szKind));
        record.SetVersion(CQDString(c.szVersion));
        EXPECT_EQ(TextOf(record.GetText()), c.szWant);
    }
}

TEST(SpreadSheetFactoryTest, SylkVersionSplitsAtTheFirstPoint)
{
    struct SCase
    {
        const char* szVersion;
        uint32_t nMajor;
        uint32_t nMinor;
    };
    // A version without a point gives 0 and 0, so "2" is not major 2. The minor part is a number
    // and not a decimal fraction: "1.10" gives 10. It ends at the first character that is no
    // digit, so "1.1.2" gives 1 and "1.x" gives 0.
    const SCase cases[] = {{"1.1", 1, 1}, {"2", 0, 0}, {"1.10", 1, 10}, {"1.1.2", 1, 1}, {"", 0, 0}, {"1.x", 1, 0}, {".5", 0, 5}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szVersion);
        CQDSylkCreatorInfo record;
        record.SetVersion(CQDString(c.szVersion));
        EXPECT_EQ(record.GetMajorVersion(), c.nMajor);
        EXPECT_EQ(record.GetMinorVersion(), c.nMinor);
    }
}

TEST(SpreadSheetFactoryTest, CreatorRecordsCopyWhatTheirSourceHolds)
{
    CQDSylkCreatorInfo source;
    source.SetName(CQDString("KAVRO-SYLK:"));
    source.SetCategory(CQDString("FileInfo"));
    source.SetKind(CQDString("Access-Limit"));
    source.SetVersion(CQDString("1.0"));
    source.GetProperties()[CQDString("Access-Limit")] = CQDString("1.0");

    // A copy from the same class, by reference or by pointer, carries kind and version as well as
    // the other pieces.
    const CQDSylkCreatorInfo copy(source);
    const CQDSylkCreatorInfo fromPointer(&source);
    for (const CQDSylkCreatorInfo* pCopy : {&copy, &fromPointer})
    {
        EXPECT_EQ(TextOf(const_cast<CQDSylkCreatorInfo*>(pCopy)->GetText()), "KAVRO-SYLK:FileInfo:Access-Limit:1.0");
        EXPECT_EQ(const_cast<CQDSylkCreatorInfo*>(pCopy)->GetProperties(), source.GetProperties());
    }
    // Through the interface only name, category and properties come across; kind and version stay
    // empty, which leaves "::" at the end of the text.
    CQDSylkCreatorInfo fromInterface(static_cast<IQDCreatorInfo&>(source));
    EXPECT_EQ(TextOf(fromInterface.GetText()), "KAVRO-SYLK:FileInfo::");
    EXPECT_EQ(fromInterface.GetProperties(), source.GetProperties());
    // The cast picks the pointer constructor; a null source gives an empty record instead of an
    // error.
    CQDSylkCreatorInfo fromNull(static_cast<const CQDSylkCreatorInfo*>(nullptr));
    EXPECT_EQ(TextOf(fromNull.GetText()), "::");

    CQDCreatorInfo plain(static_cast<IQDCreatorInfo&>(source));
    EXPECT_EQ(TextOf(plain.GetName()), "KAVRO-SYLK:");
    EXPECT_EQ(TextOf(plain.GetCategory()), "FileInfo");
    // SetProperties replaces the map: the Access-Limit entry copied from the source is gone
    // afterwards.
    TQDSpreadSheetPropertyMap replaced{{CQDString("Common-Address"), CQDString("1.1")}};
    plain.SetProperties(replaced);
    EXPECT_EQ(plain.GetProperties(), replaced);
    EXPECT_TRUE(CQDCreatorInfo(static_cast<const CQDCreatorInfo*>(nullptr)).GetProperties().empty());
}
