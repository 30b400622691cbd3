// link tests
// VariantDocumentLinkTest: a program linked as a build outside this tree links the XML library,
// its archive and the base library's by path with none of CMake's usage requirements. A text
// changes into a document of kind 18 before the program has made any document, and back.
#include <gtest/gtest.h>

#include <string>

#include "QDByteArray.h"
#include "QDException.h"
#include "QDVariant.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"

namespace
{
std::string TextOf(const CQDVariant& v)
{
    const CQDByteArray bytes = v.ToBinary(nullptr, 0);
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
}

std::string Text(const CQDString& text) { return std::string(text.GetBuffer(), text.GetLength()); }

TEST(VariantDocumentLinkTest, TextChangesIntoADocumentAndBack)
{
    CQDVariant text;
    text.SetString("<Device name=\"R&amp;D\"><Port>3289</Port></Device>", QD_CHARSET_UTF8);
    CQDVariant document;
    try
    {
        document.ChangeType(QD_VT_XMLDOCUMENT, text);
    }
    catch (EQDException* pEx)
    {
        TQDExceptionHolder holder(pEx);
        FAIL() << Text(pEx->GetMessage());
    }
    ASSERT_EQ(document.GetType(), QD_VT_XMLDOCUMENT);
    // The program reads the document through the XML library, as every user of the kind does.
    CQDXmlElement* pRoot = document.GetXmlDocument().GetDocumentElement();
    ASSERT_NE(pRoot, nullptr);
    EXPECT_EQ(Text(pRoot->GetTagName()), "Device");
    EXPECT_EQ(Text(pRoot->GetAttribute("name")), "R&D");

    const std::string written = TextOf(document);
    EXPECT_NE(written.find("name=\"R&amp;D\""), std::string::npos) << written;
    EXPECT_NE(written.find("<Port>3289</Port>"), std::string::npos) << written;
    CQDVariant copy(document);
    EXPECT_TRUE(copy.IsEqual(document));
}
}  // namespace
