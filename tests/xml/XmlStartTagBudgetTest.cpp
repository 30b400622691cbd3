// xml tests
// XmlStartTagBudgetTest: texts from outside set into an element, clipped at character boundaries so
// that the start tag reads back; values that fit stay whole.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlStartTagBudget.h"
#include "support/XmlTestSupport.h"

namespace
{
// Checks that values set together through QDXmlSetClippedAttributes are cut only when the start
// tag runs out of room, and then between characters. One test overfills a tag with two long values
// and compares the saved and reparsed document with the first one; the other walks the edge of the
// room with a single value. Both read results back from the element itself.
std::string Attribute(CQDXmlElement* pElement, const char* name) { return pElement->GetAttribute(name).GetBuffer(); }

TEST(XmlStartTagBudgetTest, ClippedTextsReadBackInWholeCharacters)
{
    // The characters the long texts are made of.
    for (const std::string unit : {"a", "\xC3\xA9", "\xEF\xBF\xBD", "\xF0\x9F\x98\x80"})
    {
        // The lengths 1, 2, 3 and 4 name the failing character in the test output.
        SCOPED_TRACE(unit.size());
        std::string text;
        // Ends at 5000 bytes, or 5001 for the three-byte character, so one text alone is already
        // too long.
        while (text.size() < 5000)
            text += unit;
        CQDXmlDocument doc;
        CQDXmlElement* root = doc.CreateElement("r");
        doc.AppendChild(root);
        root->SetAttribute("mac", "001122334455");
        QDXmlSetClippedAttributes(root, {{"a", CQDString(text.c_str())},
                                         {"b", CQDString("short")},
                                         {"c", CQDString(text.c_str())},
                                         {"d", CQDString("")}});
        EXPECT_EQ(Attribute(root, "mac"), "001122334455") << "the other attribute stays";
        EXPECT_EQ(Attribute(root, "b"), "short") << "a value that fits its share stays whole";
        EXPECT_EQ(Attribute(root, "d"), "");
        const std::string a = Attribute(root, "a");
        const std::string c = Attribute(root, "c");
        // Being a prefix of the text and a multiple of the character's length together mean that
        // the cut lies between two characters.
        EXPECT_EQ(text.compare(0, a.size(), a), 0);
        EXPECT_EQ(a.size() % unit.size(), 0u);
        EXPECT_EQ(text.compare(0, c.size(), c), 0);
        EXPECT_EQ(c.size() % unit.size(), 0u);
        // The sizes are unsigned, so the smaller is taken from the larger to keep the difference
        // from wrapping.
        EXPECT_LE(a.size() > c.size() ? a.size() - c.size() : c.size() - a.size(), unit.size())
            << "the long ones share the rest equally";
        // 4096 value bytes: the terminators of five values, "mac" and "short", then the shares.
        const size_t room = 4096 - 5 - 12 - 5;
        EXPECT_LE(a.size() + c.size(), room);
        // Clipping may waste less than one character per long value: with four-byte characters the
        // sum must lie above 4066 and at most at 4074.
        EXPECT_GT(a.size() + c.size() + 2 * unit.size(), room);

        CQDXmlDocument back;
        ParseText(back, SaveText(doc));
        EXPECT_TRUE(back.IsEqualNode(&doc));
    }
}

TEST(XmlStartTagBudgetTest, ValuesThatFitAreSetWhole)
{
    CQDXmlDocument doc;
    CQDXmlElement* root = doc.CreateElement("r");
    doc.AppendChild(root);
    root->SetAttribute("value", "old");
    // 4095 bytes and one terminator fill the 4096 exactly.
    const std::string full(4095, 'v');
    QDXmlSetClippedAttributes(root, {{"value", CQDString(full.c_str())}});
    EXPECT_EQ(Attribute(root, "value"), full) << "the attribute's own old value makes no room";
    // One byte more than fits, so just the last character is dropped.
    QDXmlSetClippedAttributes(root, {{"value", CQDString((full + "v").c_str())}});
    EXPECT_EQ(Attribute(root, "value"), full);
}
} // namespace
