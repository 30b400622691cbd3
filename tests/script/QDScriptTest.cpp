// QDScript tests
// QDScriptTest: the "QDSCRIPT" image as the compiler writes it, and every check of the loader.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "QDByteOrder.h"
#include "QDScript.h"
#include "QDScriptCollection.h"
#include "QDScriptException.h"
#include "QDScriptImage.h"
#include "support/ScriptTestSupport.h"

namespace
{
using Bytes = std::vector<unsigned char>;

// Compiles the source in a collection local to this call and copies the bytes out, because the
// script found there must not be used once the collection is gone. An unknown function gives an
// empty vector, so callers that index into the result check its size first or rely on the source
// defining that function.
Bytes ImageOf(const std::string& source, const char* function = "f")
{
    CQDScriptCollection scripts;
    CompileText(scripts, source);
    const CQDScript* script = scripts.Find(function);
    if (script == nullptr)
        return {};
    return Bytes(script->GetData(), script->GetData() + script->GetSize());
}

// Overwrites four bytes in place, high byte first, without resizing the image or checking bounds:
// `at` must leave four bytes before the end. It changes one field only, so a test that also
// changes the length has to write the total size itself.
void SetField(Bytes& image, int at, uint32_t value)
{
    CQDByteOrder::SetUInt32(value, QD_BYTEORDER_BIG_ENDIAN, image.data() + at);
}

uint32_t Field(const Bytes& image, int at) { return ReadImageField(image.data() + at); }

// Loads a copy owned by the script; returns the error code, 0 on success.
int LoadCode(CQDScript& script, const Bytes& image)
{
    // Passing false to Load below makes the script the owner of this buffer, and it stays the
    // owner when the load fails. That is why neither path here deletes it. An empty image goes in
    // as a null pointer with size 0.
    unsigned char* copy = image.empty() ? nullptr : new unsigned char[image.size()];
    if (copy != nullptr)
        std::memcpy(copy, image.data(), image.size());
    try
    {
        script.Load(copy, static_cast<unsigned>(image.size()), false);
    }
    catch (EQDScriptException* ex)
    {
        const int code = ex->GetErrorCode();
        EXPECT_EQ(ex->GetScriptLine(), 0);
        EXPECT_EQ(ex->GetModule(), "QDScript");
        ex->Delete();
        return code;
    }
    return 0;
}

// Several tests below share this source, and their sizes, offsets and pool contents are worked out
// from it. Changing a name, a type or the body changes those numbers.
const char kTwoParams[] = "int f(int a, string b) { return a; }";

TEST(ScriptImageTest, HeaderAndSectionsAsWritten)
{
    const Bytes image = ImageOf(kTwoParams);
    // The sections add up to the size: 58 header bytes, 8 of pool, 10 of parameters, 6 of code and
    // 12 of line table make 94. This is an ASSERT because the fixed iterator ranges below would
    // run past the end of a shorter image.
    ASSERT_EQ(image.size(), 94u);
    EXPECT_EQ(std::string(image.begin(), image.begin() + 8), "QDSCRIPT");
    EXPECT_EQ(image[QD_SCRIPT_OFS_VERSION], 1);
    EXPECT_EQ(Field(image, QD_SCRIPT_OFS_TOTAL_SIZE), 94u);
    EXPECT_EQ(image[QD_SCRIPT_OFS_RETURN_KIND], 6);
    EXPECT_EQ(Field(image, QD_SCRIPT_OFS_POOL), 58u);
    EXPECT_EQ(Field(image, QD_SCRIPT_OFS_PARAMS), 66u);   // pool "f\0S\0a\0b\0"
    EXPECT_EQ(Field(image, QD_SCRIPT_OFS_CODE), 76u);     // two 5-byte parameters
    EXPECT_EQ(Field(image, QD_SCRIPT_OFS_LINES), 82u);    // 103 a, 14
    EXPECT_EQ(Bytes(image.begin() + 30, image.begin() + 58), Bytes(28, 0));
    // The explicit length 8 keeps the embedded zero bytes; built from the literal alone, the
    // expected string would end after "f". Name offsets count from the pool start, so f is 0, S is
    // 2, a is 4 and b is 6, which are the values in the parameter entries and the code below.
    EXPECT_EQ(std::string(image.begin() + 58, image.begin() + 66), std::string("f\0S\0a\0b\0", 8));
    EXPECT_EQ(Bytes(image.begin() + 66, image.begin() + 76), (Bytes{6, 0, 0, 0, 4, 14, 0, 0, 0, 6}));
    EXPECT_EQ(Bytes(image.begin() + 76, image.begin() + 82), (Bytes{103, 0, 0, 0, 4, 14}));
    // Line table: the source name's pool offset, then {0, line 1}.
    EXPECT_EQ(Bytes(image.begin() + 82, image.end()), (Bytes{0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1}));

    CQDScript script;
    ASSERT_EQ(LoadCode(script, image), 0);
    EXPECT_EQ(script.GetName(), "f");
    EXPECT_EQ(script.GetSourceName(), "S");
    EXPECT_EQ(script.GetParamCount(), 2);
    EXPECT_EQ(script.GetReturnKind(), 6);
}

TEST(ScriptImageTest, EmptyVoidFunctionIsOneReturn)
{
    const Bytes image = ImageOf("void f() { }");
    // 58 header bytes, 4 of pool ("f" and "S" with their terminators), no parameters, 1 byte of
    // code and 12 of line table. Even an empty body therefore gets a return instruction and a line
    // entry.
    ASSERT_EQ(image.size(), 75u);
    EXPECT_EQ(image[Field(image, QD_SCRIPT_OFS_CODE)], QD_OP_RETURN);
    EXPECT_EQ(image[QD_SCRIPT_OFS_RETURN_KIND], 0);
}

TEST(ScriptImageTest, SameSourceGivesIdenticalImages)
{
    const char source[] = "int f(int a) {\n for (i = 0; i < a; i++) { g(\"x\", i); }\n return a * 2;\n}";
    // Each call compiles in its own collection, so equality means that nothing from one run, such
    // as an address or a counter, gets into the bytes. The source mixes a loop, a call, a literal
    // and arithmetic to cover more of the output.
    EXPECT_EQ(ImageOf(source), ImageOf(source));
}

TEST(ScriptImageTest, StringLiteralsArePooledInvertedAndShared)
{
    // Only the characters of a literal are inverted, not its terminator: 'A' (0x41) is stored as
    // 0xBE and 'b' (0x62) as 0x9D. The second "Ab" reuses the first entry, so "t" follows
    // directly.
    const Bytes image = ImageOf("void f() { s = \"Ab\"; t = \"Ab\"; }");
    const uint32_t pool = Field(image, QD_SCRIPT_OFS_POOL);
    // "f", "S", "s", then the inverted literal, then "t".
    const std::string expected = std::string("f\0S\0s\0", 6) + char(0xFF - 'A') + char(0xFF - 'b') + '\0' + "t" + '\0';
    EXPECT_EQ(std::string(image.begin() + pool, image.begin() + Field(image, QD_SCRIPT_OFS_PARAMS)), expected);
}

TEST(ScriptImageTest, LineTableFollowsSourceLines)
{
    CQDScriptCollection scripts;
    CompileText(scripts, "void f() {\n x = 1;\n\n y = 2;\n}");
    const CQDScript* script = scripts.Find("f");
    ASSERT_NE(script, nullptr);
    const unsigned char* code = script->GetCode();
    // 103 x @0, 96 1 @5, 32 @10 on line 2; 103 y @11 .. 32 @21 on line 4; 15 @22 on line 5.
    const Bytes lines(script->GetData() + Field(Bytes(script->GetData(), script->GetData() + 30), QD_SCRIPT_OFS_LINES),
                      script->GetData() + script->GetSize());
    EXPECT_EQ(lines.size(), 4u + 3 * 8);
    struct
    {
        int nOffset;
        int nLine;
    } cases[] = {{0, 2}, {5, 2}, {10, 2}, {11, 4}, {21, 4}, {22, 5}, {40, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(script->GetLine(code + c.nOffset), c.nLine) << c.nOffset;
    EXPECT_EQ(script->GetLine(code - 1), 0);
    EXPECT_EQ(script->GetLine(nullptr), 0);
}

TEST(ScriptImageTest, AddressBeforeFirstLineEntryAnswersZero)
{
    Bytes image = ImageOf("void f() { x; }");
    const uint32_t lines = Field(image, QD_SCRIPT_OFS_LINES);
    SetField(image, static_cast<int>(lines) + 4, 5);   // the first entry now starts at code offset 5
    CQDScript script;
    ASSERT_EQ(LoadCode(script, image), 0);
    EXPECT_EQ(script.GetLine(script.GetCode()), 0);
    EXPECT_EQ(script.GetLine(script.GetCode() + 4), 0);
    EXPECT_EQ(script.GetLine(script.GetCode() + 5), 1);
}

// One way to damage a valid image: fnBreak edits the bytes, and nCode is the error the loader must
// answer with. pszName becomes part of the test name, so it has to be unique and made of letters,
// digits and underscores.
struct BadImageCase
{
    const char* pszName;
    std::function<void(Bytes&)> fnBreak;
    int nCode;
};

class BadImageTest : public ::testing::TestWithParam<BadImageCase>
{
};

TEST_P(BadImageTest, IsRefusedWithCode)
{
    // if/else gives jumps, a parameter and names to break.
    Bytes image = ImageOf("int f(int a) { if (a) { g(a); } return a; }");
    // The edits index into the image, so an empty one must stop the test here. Each case compiles
    // its own image, and no damage carries over to the next.
    ASSERT_FALSE(image.empty());
    GetParam().fnBreak(image);
    CQDScript script;
    EXPECT_EQ(LoadCode(script, image), GetParam().nCode);
    // A failed load keeps the bytes (freed by the script) and sets no name and no section.
    EXPECT_EQ(script.GetName(), "");
    EXPECT_EQ(script.GetSourceName(), "");
    EXPECT_EQ(script.GetCode(), nullptr);
    EXPECT_EQ(script.GetSize(), static_cast<int>(image.size()));
}

// Signed, so that cases can subtract from an offset and pass the result to SetField as a position.
int Ofs(const Bytes& image, int field) { return static_cast<int>(Field(image, field)); }

// Each case should fail on its own check, so the rest of the image stays valid. The expected codes
// also pin the order of checks: 57 bytes with a broken magic must report the size. Section starts
// may not decrease or pass the end, and "code_before_params" moves back by 5, a whole entry, so
// that a test for partial entries alone would not catch it. The jump target sits at code + 6,
// after the 5-byte name push and the jump's own opcode.
const BadImageCase kBadImages[] = {
    {"empty", [](Bytes& b) { b.clear(); }, QD_SCRIPT_INVALID_SIZE},
    {"57_bytes_before_magic", [](Bytes& b) { b.resize(57); b[0] = 'X'; }, QD_SCRIPT_INVALID_SIZE},
    {"bad_magic", [](Bytes& b) { b[7] = 'x'; }, QD_SCRIPT_NOT_SCRIPT_CODE},
    {"version_2", [](Bytes& b) { b[QD_SCRIPT_OFS_VERSION] = 2; }, QD_SCRIPT_UNSUPPORTED_VERSION},
    {"version_255", [](Bytes& b) { b[QD_SCRIPT_OFS_VERSION] = 255; }, QD_SCRIPT_UNSUPPORTED_VERSION},
    {"size_field_one_short", [](Bytes& b) { b.push_back(0); }, QD_SCRIPT_INVALID_SIZE},
    {"size_field_too_large", [](Bytes& b) { SetField(b, QD_SCRIPT_OFS_TOTAL_SIZE, 0xFFFFFFFF); }, QD_SCRIPT_INVALID_SIZE},
    {"truncated_image", [](Bytes& b) { b.resize(b.size() - 8); }, QD_SCRIPT_INVALID_SIZE},
    {"pool_beyond_size", [](Bytes& b) { SetField(b, QD_SCRIPT_OFS_POOL, b.size() + 1); }, QD_SCRIPT_INVALID_POINTER},
    {"params_beyond_size", [](Bytes& b) { SetField(b, QD_SCRIPT_OFS_PARAMS, 0x7FFFFFFF); }, QD_SCRIPT_INVALID_POINTER},
    {"code_beyond_size", [](Bytes& b) { SetField(b, QD_SCRIPT_OFS_CODE, b.size() + 100); }, QD_SCRIPT_INVALID_POINTER},
    {"lines_beyond_size", [](Bytes& b) { SetField(b, QD_SCRIPT_OFS_LINES, b.size() + 1); }, QD_SCRIPT_INVALID_POINTER},
    {"pool_inside_header", [](Bytes& b) { SetField(b, QD_SCRIPT_OFS_POOL, 10); }, QD_SCRIPT_INVALID_POINTER},
    {"params_before_pool", [](Bytes& b) { SetField(b, QD_SCRIPT_OFS_PARAMS, 58 - 1); }, QD_SCRIPT_INVALID_POINTER},
    {"code_before_params",
     [](Bytes& b) { SetField(b, QD_SCRIPT_OFS_CODE, Ofs(b, QD_SCRIPT_OFS_PARAMS) - 5); }, QD_SCRIPT_INVALID_POINTER},
    {"lines_before_code",
     [](Bytes& b) { SetField(b, QD_SCRIPT_OFS_LINES, Ofs(b, QD_SCRIPT_OFS_CODE) - 1); }, QD_SCRIPT_INVALID_POINTER},
    {"partial_parameter_entry",
     [](Bytes& b) { SetField(b, QD_SCRIPT_OFS_CODE, Ofs(b, QD_SCRIPT_OFS_CODE) + 1); }, QD_SCRIPT_INVALID_POINTER},
    {"pool_not_terminated", [](Bytes& b) { b[Ofs(b, QD_SCRIPT_OFS_PARAMS) - 1] = 'x'; }, QD_SCRIPT_INVALID_POINTER},
    {"parameter_name_outside_pool",
     [](Bytes& b) { SetField(b, Ofs(b, QD_SCRIPT_OFS_PARAMS) + 1, 1000); }, QD_SCRIPT_INVALID_POINTER},
    {"name_operand_outside_pool",
     [](Bytes& b) { SetField(b, Ofs(b, QD_SCRIPT_OFS_CODE) + 1, 0x7FFFFFFF); }, QD_SCRIPT_INVALID_POINTER},
    // The code starts 103 a, 3 <target>: point the conditional jump past the code.
    {"jump_beyond_code",
     [](Bytes& b) { SetField(b, Ofs(b, QD_SCRIPT_OFS_CODE) + 6, 10000); }, QD_SCRIPT_INVALID_POINTER},
    {"operand_cut_by_code_end",
     [](Bytes& b) { b[Ofs(b, QD_SCRIPT_OFS_LINES) - 1] = QD_OP_PUSH_DOUBLE; }, QD_SCRIPT_INVALID_POINTER},
    {"line_table_partial_entry",
     [](Bytes& b) {
         b.insert(b.end(), {0, 0, 0});
         // The total size has to follow the three added bytes; otherwise the load would stop at
         // the size check and never reach the line table.
         SetField(b, QD_SCRIPT_OFS_TOTAL_SIZE, static_cast<uint32_t>(b.size()));
     },
     QD_SCRIPT_INVALID_POINTER},
    {"line_table_source_outside_pool",
     [](Bytes& b) { SetField(b, Ofs(b, QD_SCRIPT_OFS_LINES), 999); }, QD_SCRIPT_INVALID_POINTER},
};

INSTANTIATE_TEST_SUITE_P(Loader, BadImageTest, ::testing::ValuesIn(kBadImages),
                         [](const ::testing::TestParamInfo<BadImageCase>& info) { return info.param.pszName; });

TEST(ScriptLoadTest, VersionsBelowTwoLoad)
{
    // The lower versions are accepted, not just the 1 that the compiler writes; the table above
    // covers the refusal of 2 and 255. The cast to int prints the version as a number instead of a
    // character.
    for (unsigned char version : {0, 1})
    {
        Bytes image = ImageOf(kTwoParams);
        image[QD_SCRIPT_OFS_VERSION] = version;
        CQDScript script;
        EXPECT_EQ(LoadCode(script, image), 0) << int(version);
        EXPECT_EQ(script.GetName(), "f");
    }
}

TEST(ScriptLoadTest, HeaderOnlyImageLoadsWithEmptySections)
{
    Bytes image(58, 0);
    std::memcpy(image.data(), "QDSCRIPT", 8);
    image[QD_SCRIPT_OFS_VERSION] = 1;
    SetField(image, QD_SCRIPT_OFS_TOTAL_SIZE, 58);
    // All four sections start at 58, which is also the end of the image, so each is empty. Equal
    // starts are allowed, an empty pool needs no terminator, and an empty line table needs no
    // source name offset.
    for (int field : {QD_SCRIPT_OFS_POOL, QD_SCRIPT_OFS_PARAMS, QD_SCRIPT_OFS_CODE, QD_SCRIPT_OFS_LINES})
        SetField(image, field, 58);
    CQDScript script;
    ASSERT_EQ(LoadCode(script, image), 0);
    EXPECT_EQ(script.GetCodeSize(), 0);
    EXPECT_EQ(script.GetParamCount(), 0);
    EXPECT_EQ(script.GetName(), "");
    EXPECT_EQ(script.GetLine(script.GetCode()), 0);
}

TEST(ScriptLoadTest, ReadStringStaysInsidePool)
{
    const Bytes image = ImageOf(kTwoParams);
    CQDScript script;
    ASSERT_EQ(LoadCode(script, image), 0);
    // The +1 skips the type byte of the first entry. ReadString then moves the pointer over the
    // four offset bytes, which leaves it at +5, the start of the second entry.
    const unsigned char* entry = script.GetParamTable() + 1;
    EXPECT_EQ(script.ReadString(entry), "a");
    EXPECT_EQ(entry, script.GetParamTable() + 5);
    // The bytes at the code section are no pool offset of a string.
    unsigned char foreign[4] = {0, 0, 0, 40};
    const unsigned char* outside = foreign;
    // Offset 40 lies past the 8-byte pool and gives an empty string, yet the pointer still moves
    // on by four, so a reader keeps its place in the stream.
    EXPECT_EQ(script.ReadString(outside), "");
    EXPECT_EQ(outside, foreign + 4);
    // Offset 8 equals the pool size and is the first one outside it.
    EXPECT_EQ(script.GetPoolString(8), "");
}

TEST(ScriptLoadTest, LoadReplacesPreviousImageAndUnloadClears)
{
    CQDScript script;
    ASSERT_EQ(LoadCode(script, ImageOf(kTwoParams)), 0);
    // Loads into the same object without an Unload in between; the name must come from the second
    // image alone.
    ASSERT_EQ(LoadCode(script, ImageOf("void g() { }", "g")), 0);
    EXPECT_EQ(script.GetName(), "g");
    script.Unload();
    EXPECT_EQ(script.GetData(), nullptr);
    EXPECT_EQ(script.GetSize(), 0);
    EXPECT_EQ(script.GetName(), "");
    EXPECT_EQ(script.GetCode(), nullptr);
}

TEST(ScriptCopyTest, OwnedBytesAreCopiedAttachedBytesShared)
{
    const Bytes image = ImageOf(kTwoParams);
    CQDScript owned;
    ASSERT_EQ(LoadCode(owned, image), 0);
    CQDScript copy;
    copy.Copy(owned);
    EXPECT_NE(copy.GetData(), owned.GetData());
    EXPECT_EQ(Bytes(copy.GetData(), copy.GetData() + copy.GetSize()), image);
    // Unloading the source before reading the name shows that the copy's name does not depend on
    // the source's buffer.
    owned.Unload();
    EXPECT_EQ(copy.GetName(), "f");

    CQDScript attached;
    // Calls Load directly because LoadCode always hands over ownership. With true the script works
    // on the caller's bytes, so `image` must outlive both `attached` and `shared`; it is declared
    // first and therefore destroyed last.
    attached.Load(image.data(), static_cast<unsigned>(image.size()), true);
    CQDScript shared;
    shared.Copy(attached);
    EXPECT_EQ(shared.GetData(), image.data());

    CQDScript empty;
    // Copying a script with nothing loaded clears the target, here one that was attached to
    // `image`. The self-copy that follows must leave it empty.
    shared.Copy(empty);
    EXPECT_EQ(shared.GetData(), nullptr);
    shared.Copy(shared);
    EXPECT_EQ(shared.GetData(), nullptr);
}
}  // namespace
