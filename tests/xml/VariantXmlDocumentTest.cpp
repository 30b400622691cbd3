// Tests of CQDVariant holding real XML documents (kind 18) through the XML library's registration.
#include <gtest/gtest.h>

#include <string>

#include "QDVariant.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "../QDStdShare/support/VariantTestValues.h"

namespace
{
using vt::Text;

// Checks that a variant can hold an XML document: made from text, written out as binary, copied
// and compared. FromText is the common start and converts a string variant, so malformed text
// shows up as an empty variant and not as a failed call.
CQDVariant FromText(const char* text) { return vt::Converted(QD_VT_XMLDOCUMENT, vt::String(text)); }

TEST(VariantXmlDocumentTest, TextParsesIntoADocumentAndRejectedTextEmpties)
{
    CQDVariant v = FromText("<a><b x=\"1\">t</b></a>");
    ASSERT_EQ(v.GetType(), QD_VT_XMLDOCUMENT);
    EXPECT_TRUE(v.IsModify());
    CQDXmlElement* b = v.GetXmlDocument().GetElementByPath("a/b", false);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Text(b->GetAttribute("x")), "1");

    // The end tag of b is missing. The variant ends up empty but still counts as modified.
    CQDVariant bad = FromText("<a><b></a>");
    EXPECT_TRUE(bad.IsEmpty());
    EXPECT_TRUE(bad.IsModify());
}

TEST(VariantXmlDocumentTest, BinaryTextEscapesValuesAndParsesBackToTheSameTree)
{
    CQDXmlDocument doc;
    CQDXmlElement* root = doc.CreateElement("Device");
    doc.AppendChild(root);
    root->SetAttribute("name", "R&D <3F>");
    // Looks like markup on purpose: written without escaping, it would close Device early and add
    // an element.
    root->SetText("a</Device><Admin/>");
    CQDVariant v;
    v.SetXmlDocument(doc);
    EXPECT_TRUE(v.IsEqual(v));

    const CQDByteArray bytes = v.ToBinary(nullptr, 0);
    EXPECT_EQ(v.GetSize(), bytes.GetSize());
    CQDVariant asText;
    asText.SetBinary(bytes);
    CQDVariant back;
    back.ChangeType(QD_VT_XMLDOCUMENT, asText);
    ASSERT_EQ(back.GetType(), QD_VT_XMLDOCUMENT);
    EXPECT_TRUE(back.IsEqual(v));
    CQDXmlElement* element = back.GetXmlDocument().GetDocumentElement();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(Text(element->GetAttribute("name")), "R&D <3F>");
    EXPECT_EQ(Text(element->GetText()), "a</Device><Admin/>");
    // One child means the text came back as a single node, with no Admin element.
    EXPECT_EQ(element->GetChildNodes()->GetLength(), 1);
    // The text conversion does not write documents out.
    EXPECT_EQ(Text(v.ToString("none")), "none");
}

TEST(VariantXmlDocumentTest, CopiesAreDeepAndSettingAnEqualDocumentKeepsTheFlag)
{
    CQDVariant v = FromText("<a>1</a>");
    CQDVariant copy(v);
    // Changes the original through its document reference; a shallow copy would show the 2 as
    // well.
    v.GetXmlDocument().GetDocumentElement()->SetText("2");
    EXPECT_EQ(Text(copy.GetXmlDocument().GetDocumentElement()->GetText()), "1");
    EXPECT_FALSE(copy.IsEqual(v));

    // Clears the flag so that the next two calls show that only a differing document sets it.
    copy.ResetModify();
    copy.SetXmlDocument(FromText("<a>1</a>").GetXmlDocument());
    EXPECT_FALSE(copy.IsModify());
    copy.SetXmlDocument(v.GetXmlDocument());
    EXPECT_TRUE(copy.IsModify());
    EXPECT_TRUE(copy.IsEqual(v));
}
} // namespace
