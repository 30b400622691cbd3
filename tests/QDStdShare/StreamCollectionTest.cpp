// Tests of CQDStreamCollection: which stream each data type makes, file paths under the default
// folder, and copies that keep each stream's kind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "QDFileStream.h"
#include "QDMemoryStream.h"
#include "QDStreamCollection.h"
#include "QDStringStream.h"
#include "support/FamilyExceptionCapture.h"

namespace
{
std::string Text(const CQDString& s)
{
    // The length is passed along so that the copy does not depend on a terminating zero.
    return std::string(s.GetBuffer(), static_cast<size_t>(s.GetLength()));
}

std::string ClassOf(IQDStream* stream)
{
    // A missing stream yields "null", so a failed lookup shows up as a mismatch of names instead
    // of a crash.
    return stream == nullptr ? std::string("null") : Text(stream->GetClassName());
}

// szName becomes the suffix of the test name, so it must be unique and may hold only letters,
// digits and underscores. szStreamName is the name the stream itself carries, which can differ
// from the key "pic.png" it is stored under.
struct SKindCase
{
    const char* szName;
    const char* szDefaultPath;
    const char* szDataType;
    const char* szClass;
    const char* szStreamName;
};

class StreamCollectionKinds : public ::testing::TestWithParam<SKindCase>
{
};

// "Image" maps to "File"; everything else takes the default type "Memory".
TEST_P(StreamCollectionKinds, MakeTheMappedStream)
{
    const SKindCase& c = GetParam();
    CQDStreamCollection collection;
    // The mapping and the folder are set before AddStream because they decide the kind and the
    // name of the stream made there.
    collection.SetKindType("Image", "File");
    collection.SetDefaultPath(c.szDefaultPath);
    IQDStream* stream = collection.AddStream("pic.png", c.szDataType);
    EXPECT_EQ(ClassOf(stream), c.szClass);
    EXPECT_FALSE(stream->IsOpen());
    EXPECT_EQ(Text(stream->GetName()), c.szStreamName);
    EXPECT_EQ(Text(stream->GetDataType()), c.szDataType);
    // The key stays the name given to AddStream, even when the stream's own name has the folder in
    // front of it.
    EXPECT_EQ(collection.Find("pic.png"), stream);
    // Where the folder was added, the full path must not work as a key. In the other cases both
    // names are the same and the lookup would rightly succeed, so they are left out.
    if (std::string(c.szStreamName) != "pic.png")
    {
        EXPECT_EQ(collection.Find(c.szStreamName), nullptr);
    }
}

// "/data" and "/data/" must both give "/data/pic.png", so the separator is added only where it is
// lacking, and an empty folder adds none. "image" differs from the mapped "Image" only in case and
// still falls back to memory, so data types are compared with case.
INSTANTIATE_TEST_SUITE_P(
    Cases, StreamCollectionKinds,
    ::testing::Values(SKindCase{"UnmappedIsMemory", "/data", "Text", "CQDMemoryStream", "pic.png"},
                      SKindCase{"MappedUnderFolder", "/data", "Image", "CQDFileStream", "/data/pic.png"},
                      SKindCase{"FolderWithSlash", "/data/", "Image", "CQDFileStream", "/data/pic.png"},
                      SKindCase{"NoFolder", "", "Image", "CQDFileStream", "pic.png"},
                      SKindCase{"OtherCaseIsUnmapped", "/data", "image", "CQDMemoryStream", "pic.png"}),
    [](const ::testing::TestParamInfo<SKindCase>& info) { return std::string(info.param.szName); });

TEST(StreamCollection, DefaultTypeAndTable)
{
    CQDStreamCollection collection;
    EXPECT_EQ(Text(collection.GetDefaultStreamType()), "Memory");
    // An unmapped type is reported as an empty string, not as the default type; the fallback takes
    // effect when a stream is added.
    EXPECT_EQ(Text(collection.GetStreamType("Text")), "");
    collection.SetKindType("Image", "Memory");
    // Mapping the same data type again replaces the earlier entry.
    collection.SetKindType("Image", "File");
    EXPECT_EQ(Text(collection.GetStreamType("Image")), "File");
    collection.SetDefaultStreamType("File");
    EXPECT_EQ(ClassOf(collection.AddStream("a", "Anything")), "CQDFileStream");
    // Adding a stream through the fallback leaves no entry for its type in the table.
    EXPECT_EQ(Text(collection.GetStreamType("Anything")), "");
}

TEST(StreamCollection, AddStreamErrors)
{
    CQDStreamCollection collection;
    // An empty name is replaced by a generated one, "0" in this empty collection, which serves
    // both as key and as the stream's name. That key is then taken, so adding "0" explicitly is
    // refused.
    IQDStream* first = collection.AddStream("", "Text");
    EXPECT_EQ(collection.Find("0"), first);
    EXPECT_EQ(Text(first->GetName()), "0");
    EXPECT_EQ(ThrownName([&] { collection.AddStream("0", "Text"); }), "EQDInvalidParamException");
    collection.SetKindType("Strange", "Socket");
    // No stream can be made for the type "Socket". The failed call must leave nothing behind: the
    // count stays 1 and "b" is not found.
    EXPECT_EQ(ThrownName([&] { collection.AddStream("b", "Strange"); }), "EQDMemoryAllocException");
    EXPECT_EQ(collection.GetCount(), 1);
    EXPECT_EQ(collection.Find("b"), nullptr);
}

// A collection that makes string streams for the type "String".
class CStringCollection : public CQDStreamCollection
{
public:
    // The std::string makes this a comparison of contents, not of pointers, and it needs a type
    // that is not null. Other types, "Memory" and "File" included, give null here.
    IQDStream* CreateStreamByType(const char* type) override
    {
        return std::string(type) == "String" ? new CQDStringStream() : nullptr;
    }
};

TEST(StreamCollection, DerivedCollectionsMakeTheirOwnKinds)
{
    CStringCollection collection;
    collection.SetKindType("Note", "String");
    IQDStream* stream = collection.AddStream("n", "Note");
    EXPECT_EQ(ClassOf(stream), "CQDStringStream");
    EXPECT_EQ(Text(stream->GetDataType()), "Note");

    // The target is given no mapping of its own, yet the clone must come out as a string stream,
    // which the base collection is not asked to make anywhere in these tests.
    CStringCollection copy;
    copy.Copy(collection);
    EXPECT_EQ(ClassOf(copy.Find("n")), "CQDStringStream");
}

class StreamCollectionFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/qd_streams_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_strFolder = pattern;
    }
    void TearDown() override
    {
        // rmdir removes only empty folders, so the file has to go first. Tests that write other
        // files into the folder must delete them as well.
        std::remove((m_strFolder + "/pic.png").c_str());
        rmdir(m_strFolder.c_str());
    }
    bool Exists(const std::string& path) const
    {
        struct stat info;
        // Only the return value counts: stat gives 0 when the path can be reached, and the data it
        // fills in is not used.
        return stat(path.c_str(), &info) == 0;
    }
    std::string m_strFolder;
};

TEST_F(StreamCollectionFiles, RemoveDeletesTheStreamButLeavesTheFile)
{
    CQDStreamCollection collection;
    collection.SetKindType("Image", "File");
    collection.SetDefaultPath(m_strFolder.c_str());
    IQDStream* stream = collection.AddStream("pic.png", "Image");
    stream->Open(1);
    stream->Write("PNG", 3);
    // The stream is still open at this point. Its three bytes must be in the file afterwards, and
    // the pointer must not be used any more.
    collection.Remove("pic.png");
    EXPECT_EQ(collection.GetCount(), 0);
    EXPECT_TRUE(Exists(m_strFolder + "/pic.png"));
    std::ifstream in(m_strFolder + "/pic.png");
    std::string content;
    in >> content;
    EXPECT_EQ(content, "PNG");
}

// A copied set of dialog definitions must still find its images: every clone keeps its kind.
TEST_F(StreamCollectionFiles, CopyKeepsEachStreamsKindAndTheSettings)
{
    CQDStreamCollection source;
    source.SetKindType("Image", "File");
    source.SetDefaultPath(m_strFolder.c_str());
    IQDStream* file = source.AddStream("pic.png", "Image");
    file->Open(1);
    file->Write("PNG", 3);
    // The file is closed before the copy so that the clone, which opens it by its path later,
    // finds all three bytes.
    file->Close();
    IQDStream* memory = source.AddStream("notes", "Text");
    memory->Open(4);
    memory->Write("abc", 3);

    CQDStreamCollection target;
    target.Copy(source);
    ASSERT_EQ(target.GetCount(), 2);
    IQDStream* fileCopy = target.Find("pic.png");
    EXPECT_EQ(ClassOf(fileCopy), "CQDFileStream");
    EXPECT_NE(fileCopy, file);
    // Clones start closed even though their originals were opened, so the test opens this one
    // itself before reading.
    EXPECT_FALSE(fileCopy->IsOpen());
    EXPECT_EQ(Text(fileCopy->GetName()), m_strFolder + "/pic.png");
    EXPECT_EQ(Text(fileCopy->GetDataType()), "Image");
    fileCopy->Open(0);
    // Read is asked for 8 bytes and delivers 3; the zeros in the rest of the buffer end the text
    // for the comparison below.
    char buffer[8] = {};
    EXPECT_EQ(fileCopy->Read(buffer, 8), 3);
    EXPECT_EQ(std::string(buffer), "PNG");

    IQDStream* memoryCopy = target.Find("notes");
    EXPECT_EQ(ClassOf(memoryCopy), "CQDMemoryStream");
    // A clone takes over the kind, name and data type but not the content: the source holds 3
    // bytes, this one 0. The file clone above could read "PNG" only because both streams name the
    // same file.
    EXPECT_EQ(memoryCopy->GetSize(), 0);
    EXPECT_EQ(Text(memoryCopy->GetDataType()), "Text");

    EXPECT_EQ(Text(target.GetDefaultPath()), m_strFolder);
    EXPECT_EQ(Text(target.GetStreamType("Image")), "File");
    EXPECT_EQ(Text(target.GetDefaultStreamType()), "Memory");
    // Later additions follow the copied table.
    EXPECT_EQ(ClassOf(target.AddStream("other.png", "Image")), "CQDFileStream");
}

TEST(StreamCollection, CopyIntoAHeldNameKeepsTheTargetsContent)
{
    CQDStreamCollection source;
    IQDStream* named = source.AddStream("a", "Text");
    // This renames the stream alone; in the collection it is still held under the key "a".
    named->SetName("renamed");
    CQDStreamCollection target;
    IQDStream* own = target.AddStream("a", "Text");
    own->Open(4);
    own->Write("mine", 4);
    target.CopyFrom(source);
    // For a key the target already holds, CopyFrom keeps the existing object and its 4 bytes and
    // takes over only settings such as the stream's name.
    EXPECT_EQ(target.Find("a"), own);
    EXPECT_EQ(own->GetSize(), 4);
    EXPECT_EQ(Text(own->GetName()), "renamed");

    CQDStreamCollection& alias = target;
    // Copying a collection onto itself must change nothing. If Copy emptied the target before
    // reading the source, the stream would be lost here.
    target.Copy(alias);
    EXPECT_EQ(target.Find("a"), own);
    target = source;
    // After the assignment only the presence of a stream under "a" is checked, not that it is
    // still the same object, so the older pointer is no longer used.
    EXPECT_NE(target.Find("a"), nullptr);
    EXPECT_EQ(target.GetCount(), 1);
}

TEST(StreamCollection, NullStreamsAddedByHandAreIgnoredOnRemoval)
{
    CQDStreamCollection collection;
    // Add accepts a null stream under a name, so removal meets one entry with nothing to delete
    // beside one with a real stream.
    collection.Add("empty", nullptr);
    collection.Add("mem", new CQDMemoryStream());
    collection.RemoveAll();
    EXPECT_EQ(collection.GetCount(), 0);
}
} // namespace
