// dui - dialog definitions and data model
// DUIXmlTag: tag tests and attribute reads on definition nodes that read the element's own bytes in
// place.
#pragma once

#include <cstring>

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

// What GetAttributeBool gives for the attribute, without a string for an absent or empty one.
inline bool DUIAttributeBool(CQDXmlElement* pElement, const char* szName, bool bDefault)
{
    const char* szValue = nullptr;
    int nLength = 0;
    if (!pElement->FindAttributeValue(szName, &szValue, &nLength))
        return pElement->GetAttributeBool(szName, bDefault);
    return szValue == nullptr || *szValue == '\0' ? bDefault : CQDString(szValue).ToBool(bDefault);
}
