// dui - dialog definitions and data model
// DUIXmlTag: tag tests and attribute reads on definition nodes that read the element's own bytes in
// place.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "QDString.h"
#include "QDXmlElement.h"

// Whether the node is an element with exactly that tag (byte equality).
inline bool DUIIsElementTag(IQDXmlNode* pNode, const char* szTag)
{
    return pNode != nullptr && pNode->GetNodeType() == QD_XML_ELEMENT_NODE &&
           static_cast<CQDXmlElement*>(pNode)->GetTagChars().Equals(szTag);
}

// Sets strOut to what GetAttribute gives for the attribute (UTF-8, empty without it), read in place.
inline void DUIReadAttribute(CQDXmlElement* pElement, const char* szName, CQDString& strOut)
{
    const char* szValue = nullptr;
    int nLength = 0;
    if (pElement->FindAttributeValue(szName, &szValue, &nLength))
        strOut.SetData(szValue, nLength, QD_CHARSET_UTF8);
    else
        strOut = pElement->GetAttribute(szName);
}

// The attribute's text as GetAttribute gives it, zero-terminated ("" without the attribute): the
// element's own bytes where it holds them in place, else those of strHold, which then holds the value.
inline const char* DUIAttributeText(CQDXmlElement* pElement, const char* szName, CQDString& strHold)
{
    const char* szValue = nullptr;
    int nLength = 0;
    if (pElement->FindAttributeValue(szName, &szValue, &nLength))
        return szValue != nullptr ? szValue : "";
    strHold = pElement->GetAttribute(szName);
    return strHold.GetBuffer();
}

// What GetAttributeBool gives for an attribute's text read in place (null when absent): the
// default for an absent or empty one, without making a string for it.
inline bool DUIAttributeTextBool(const char* szValue, bool bDefault)
{
    return szValue == nullptr || *szValue == '\0' ? bDefault : CQDString(szValue).ToBool(bDefault);
}

// What GetAttributeBool gives for the attribute, without a string for an absent or empty one.
inline bool DUIAttributeBool(CQDXmlElement* pElement, const char* szName, bool bDefault)
{
    const char* szValue = nullptr;
    int nLength = 0;
    if (!pElement->FindAttributeValue(szName, &szValue, &nLength))
        return pElement->GetAttributeBool(szName, bDefault);
    return DUIAttributeTextBool(szValue, bDefault);
}

// The attributes of a fixed set of names, found in one pass over the element's attributes: each
// read gives what the reader of one name above gives for it (the first attribute of the name).
// The names are views of zero-terminated texts that outlive the set; the texts read are the
// element's own bytes, valid while its attributes stay unchanged.
template <size_t N>
class TDUIAttributeSet
{
public:
    TDUIAttributeSet(CQDXmlElement* pElement, const std::string_view (&names)[N])
        : m_pElement(pElement), m_pNames(names)
    {
        m_bInPlace = pElement->ForEachStoredAttribute([this](std::string_view name, const char* szValue, int nLength) {
            if (name.empty())
                return;
            for (size_t i = 0; i < N; ++i)
            {
                const std::string_view known = m_pNames[i];
                if (known.size() == name.size() && known[0] == name[0] &&
                    std::memcmp(known.data(), name.data(), name.size()) == 0)
                {
                    if (m_Values[i] == nullptr)
                    {
                        m_Values[i] = szValue;
                        m_Lengths[i] = nLength;
                    }
                    return;
                }
            }
        });
    }
    TDUIAttributeSet(const TDUIAttributeSet&) = delete;
    TDUIAttributeSet& operator=(const TDUIAttributeSet&) = delete;

    // As DUIAttributeText.
    const char* Text(size_t i, CQDString& strHold) const
    {
        if (!m_bInPlace)
            return ElementText(i, strHold);
        return m_Values[i] != nullptr ? m_Values[i] : "";
    }
    // As DUIReadAttribute.
    void Read(size_t i, CQDString& strOut) const
    {
        if (!m_bInPlace)
            DUIReadAttribute(m_pElement, m_pNames[i].data(), strOut);
        // An absent attribute leaves an empty UTF-8 string as it is.
        else if (m_Values[i] != nullptr || strOut.GetLength() != 0 || strOut.GetCharset() != QD_CHARSET_UTF8)
            strOut.SetData(m_Values[i], m_Lengths[i], QD_CHARSET_UTF8);
    }
    // True when the attribute is known to be missing, so a read would give an empty text.
    bool IsAbsent(size_t i) const { return m_bInPlace && m_Values[i] == nullptr; }
    // As DUIAttributeBool.
    bool Bool(size_t i, bool bDefault) const
    {
        if (!m_bInPlace)
            return DUIAttributeBool(m_pElement, m_pNames[i].data(), bDefault);
        return DUIAttributeTextBool(m_Values[i], bDefault);
    }

private:
    // The element's own lookup, kept out of line so that the in-place read above stays small
    // enough to be inlined where it is called.
    [[gnu::noinline]] const char* ElementText(size_t i, CQDString& strHold) const
    {
        return DUIAttributeText(m_pElement, m_pNames[i].data(), strHold);
    }

    CQDXmlElement* m_pElement;
    const std::string_view* m_pNames;
    bool m_bInPlace = false;
    const char* m_Values[N] = {};
    int m_Lengths[N] = {};
};
