// A program that links the XML library but names none of its symbols: variants of kind 18 still
// find the library's document operations.
#include <gtest/gtest.h>

#include <string>

#include "QDByteArray.h"
#include "QDVariant.h"

namespace
{
std::string TextOf(const CQDVariant& v)
{
    const CQDByteArray bytes = v.ToBinary(nullptr, 0);
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
}

TEST(VariantDocumentRegistrationTest, TextChangesIntoADocumentAndBack)
{
    CQDVariant text;
    text.SetString("<Device name=\"R&amp;D\"><Port>3289</Port></Device>", QD_CHARSET_UTF8);
    CQDVariant document;
    ASSERT_NO_THROW(document.ChangeType(QD_VT_XMLDOCUMENT, text));
    ASSERT_EQ(document.GetType(), QD_VT_XMLDOCUMENT);
    const std::string written = TextOf(document);
    EXPECT_NE(written.find("name=\"R&amp;D\""), std::string::npos) << written;
    EXPECT_NE(written.find("<Port>3289</Port>"), std::string::npos) << written;

    CQDVariant copy(document);
    EXPECT_TRUE(copy.IsEqual(document));
}
}  // namespace
