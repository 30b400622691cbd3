// dui - dialog definitions and data model
// DUIXmlTag: tag tests and attribute reads on definition nodes that read the element's own bytes in
// place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "QDCompiler.h"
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

// What GetAttributeBool gives for the attribute (nNameLength bytes of the zero-terminated name),
// without a string for an absent or empty one.
inline bool DUIAttributeBool(CQDXmlElement* pElement, const char* szName, int nNameLength, bool bDefault)
{
    const char* szValue = nullptr;
    int nLength = 0;
    if (!pElement->FindAttributeValue(szName, nNameLength, &szValue, &nLength))
        return pElement->GetAttributeBool(szName, bDefault);
    return DUIAttributeTextBool(szValue, bDefault);
}

// The same for a name whose length is measured here.
inline bool DUIAttributeBool(CQDXmlElement* pElement, const char* szName, bool bDefault)
{
    return DUIAttributeBool(pElement, szName, szName == nullptr ? 0 : static_cast<int>(std::strlen(szName)), bDefault);
}

// A fixed set of attribute names (views of zero-terminated texts that outlive it), made at compile
// time with a table that tells by a name's length and first byte which of the set it can be, so an
// attribute is matched with about one comparison however many names the set has.
template <size_t N>
class TDUIAttributeNames
{
public:
    static_assert(N <= 32, "a set of up to 32 names");

    constexpr explicit TDUIAttributeNames(const std::string_view (&names)[N])
    {
        for (size_t i = 0; i < N; ++i)
        {
            m_Names[i] = names[i];
            if (!names[i].empty())
                m_Candidates[Bucket(names[i].size(), names[i][0])] |= uint32_t{1} << i;
        }
    }

    // The places of the names that a name of that length and first byte can be, as bits.
    constexpr uint32_t CandidatesOf(size_t nLength, char cFirst) const { return m_Candidates[Bucket(nLength, cFirst)]; }
    const std::string_view (&Names() const)[N] { return m_Names; }

private:
    static constexpr size_t kBuckets = 64;
    static constexpr size_t Bucket(size_t nLength, char cFirst)
    {
        return (nLength * 5 + static_cast<unsigned char>(cFirst)) & (kBuckets - 1);
    }

    std::string_view m_Names[N] = {};
    uint32_t m_Candidates[kBuckets] = {};
};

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
        // Without a table every name is a candidate.
        Collect([](std::string_view) { return N == 32 ? ~uint32_t{0} : (uint32_t{1} << N) - 1; });
    }
    // The same through the names' table.
    TDUIAttributeSet(CQDXmlElement* pElement, const TDUIAttributeNames<N>& names)
        : m_pElement(pElement), m_pNames(names.Names())
    {
        Collect([&names](std::string_view name) { return names.CandidatesOf(name.size(), name[0]); });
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
    // Whether any of the attributes whose places are the bits given may be present: false only
    // where all of them are known to be missing.
    bool MayHoldAny(uint32_t nBits) const { return !m_bInPlace || (m_nFound & nBits) != 0; }
    // As DUIAttributeBool.
    bool Bool(size_t i, bool bDefault) const
    {
        if (!m_bInPlace)
            return DUIAttributeBool(m_pElement, m_pNames[i].data(), bDefault);
        return DUIAttributeTextBool(m_Values[i], bDefault);
    }

private:
    // One pass over the element's attributes: each is matched against the names candidates(name)
    // gives as bits.
    template <class TCandidates>
    QD_ALWAYS_INLINE void Collect(TCandidates candidates)
    {
        // Inlined into the walk: a call per attribute would cost as much as its match.
        m_bInPlace = m_pElement->ForEachStoredAttribute(
            [this, &candidates](std::string_view name, const char* szValue, int nLength) QD_ALWAYS_INLINE {
                if (name.empty())
                    return;
                for (uint32_t nBits = candidates(name); nBits != 0; nBits &= nBits - 1)
                {
                    const size_t i = static_cast<size_t>(__builtin_ctz(nBits));
                    if (IsName(i, name))
                    {
                        Found(i, szValue, nLength);
                        return;
                    }
                }
            });
    }
    bool IsName(size_t i, std::string_view name) const
    {
        const std::string_view known = m_pNames[i];
        const size_t n = name.size();
        if (known.size() != n)
            return false;
        // Names are short: compared in at most two overlapping words of the length both have, in
        // place of a call.
        const char* a = known.data();
        const char* b = name.data();
        if (n >= 8 && n <= 16)
            return ((Word<uint64_t>(a) ^ Word<uint64_t>(b)) | (Word<uint64_t>(a + n - 8) ^ Word<uint64_t>(b + n - 8))) == 0;
        if (n >= 4 && n < 8)
            return ((Word<uint32_t>(a) ^ Word<uint32_t>(b)) | (Word<uint32_t>(a + n - 4) ^ Word<uint32_t>(b + n - 4))) == 0;
        if (n < 4)
            return a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1];
        return std::memcmp(a, b, n) == 0;
    }
    template <class TWord>
    static TWord Word(const char* p)
    {
        TWord word;
        std::memcpy(&word, p, sizeof(word));
        return word;
    }
    // The first attribute of a name is the one read.
    void Found(size_t i, const char* szValue, int nLength)
    {
        if (m_Values[i] == nullptr)
        {
            m_Values[i] = szValue;
            m_Lengths[i] = nLength;
            m_nFound |= uint32_t{1} << i;
        }
    }
    // The element's own lookup, kept out of line so that the in-place read above stays small
    // enough to be inlined where it is called.
    QD_NOINLINE const char* ElementText(size_t i, CQDString& strHold) const
    {
        return DUIAttributeText(m_pElement, m_pNames[i].data(), strHold);
    }

    CQDXmlElement* m_pElement;
    const std::string_view* m_pNames;
    bool m_bInPlace = false;
    // The places of the names found, as bits.
    uint32_t m_nFound = 0;
    const char* m_Values[N] = {};
    int m_Lengths[N] = {};
};
