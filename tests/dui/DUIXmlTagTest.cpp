// dui tests: attribute reads in place give what the element's string accessors give, whether the
// element still holds its attributes as loaded or has made its attribute map.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "DUIXmlTag.h"
#include "QDXmlDocument.h"
#include "support/DUIModelTestHelpers.h"

namespace
{
// The element's attributes: a value, an empty value, a flag written as a number, one in capitals;
// then names that differ from others of the set only past their first byte (short, of a word or
// two, long), and one outside the set.
const char* const kAttributes = " type='Edit' caption='' unique='1' enable='FALSE' align='right'"
                                " id='7' captionAlign='center' aVeryLongAttributeNameA='long' tick='x'";
const char* const kNames[] = {"type", "caption", "unique", "enable", "align", "absent", "",
                              "text", "ie", "id", "captionAlign", "captionAlixx", "aVeryLongAttributeNameB",
                              "aVeryLongAttributeNameA"};

constexpr size_t kNameCount = sizeof(kNames) / sizeof(kNames[0]);

void ExpectSameAsAccessors(CQDXmlElement* pElement)
{
    // The same names read one by one and as one set in a single pass.
    std::string_view views[kNameCount];
    for (size_t i = 0; i < kNameCount; ++i)
        views[i] = kNames[i];
    const TDUIAttributeSet<kNameCount> listed(pElement, views);
    // Through the table that picks the candidates of a name by its length and first byte.
    const TDUIAttributeNames<kNameCount> table(views);
    const TDUIAttributeSet<kNameCount> tabled(pElement, table);
    for (size_t i = 0; i < kNameCount; ++i)
    {
        const char* szName = kNames[i];
        SCOPED_TRACE(szName);
        const CQDString strExpected = pElement->GetAttribute(szName);
        for (int nWay = 0; nWay < 3; ++nWay)
        {
            const bool bSet = nWay != 0;
            const TDUIAttributeSet<kNameCount>& set = nWay == 1 ? listed : tabled;
            SCOPED_TRACE(nWay == 0 ? "one name" : nWay == 1 ? "set" : "set through the table");
            CQDString strRead("left over", QD_CHARSET_ASCII);
            if (bSet)
                set.Read(i, strRead);
            else
                DUIReadAttribute(pElement, szName, strRead);
            EXPECT_EQ(std::string(strRead.GetBuffer()), std::string(strExpected.GetBuffer()));
            EXPECT_EQ(strRead.GetLength(), strExpected.GetLength());
            EXPECT_EQ(strRead.GetCharset(), QD_CHARSET_UTF8);
            CQDString strHold;
            EXPECT_STREQ(bSet ? set.Text(i, strHold) : DUIAttributeText(pElement, szName, strHold),
                         strExpected.GetBuffer());
            for (bool bDefault : {false, true})
                EXPECT_EQ(bSet ? set.Bool(i, bDefault) : DUIAttributeBool(pElement, szName, bDefault),
                          pElement->GetAttributeBool(szName, bDefault));
        }
    }
}

TEST(DUIXmlTagTest, AttributesReadInPlaceMatchTheAccessors)
{
    const struct
    {
        const char* szLabel;
        bool bMakeMap;
    } cases[] = {
        {"as loaded", false},
        {"after the attribute map is made", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szLabel);
        CQDXmlDocument document;
        CQDXmlElement* pElement = DUIParseDocument(document, std::string("<UICtrl") + kAttributes + "/>");
        ASSERT_NE(pElement, nullptr);
        if (c.bMakeMap)
        {
            ASSERT_NE(pElement->GetAttributes(), nullptr);
        }
        ExpectSameAsAccessors(pElement);
    }
}

TEST(DUIXmlTagTest, ChangedAttributeIsReadAfterTheChange)
{
    CQDXmlDocument document;
    CQDXmlElement* pElement = DUIParseDocument(document, std::string("<UICtrl") + kAttributes + "/>");
    ASSERT_NE(pElement, nullptr);
    pElement->SetAttribute("type", "CheckBox");
    pElement->SetAttribute("added", "yes");
    CQDString strRead;
    DUIReadAttribute(pElement, "type", strRead);
    EXPECT_STREQ(strRead.GetBuffer(), "CheckBox");
    DUIReadAttribute(pElement, "added", strRead);
    EXPECT_STREQ(strRead.GetBuffer(), "yes");
    ExpectSameAsAccessors(pElement);
}
} // namespace
