// simulator - loopback device simulator
// DevSimXml: parsing texts and files into house XML documents; element and attribute reads.
#include "DevSimXml.h"

#include "QDFileStream.h"
#include "QDMemoryStream.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"

std::unique_ptr<CQDXmlDocument> DevSimParseXml(const std::string& strText)
{
    CQDMemoryStream stream;
    stream.Open(2);
    if (!strText.empty())
        stream.Write(strText.data(), static_cast<int>(strText.size()));
    stream.Open(0);
    auto spDocument = std::make_unique<CQDXmlDocument>();
    spDocument->Parse(&stream);
    return spDocument;
}

std::string DevSimReadFile(const std::string& strPath)
{
    CQDFileStream stream;
    stream.SetPath(strPath.c_str());
    stream.Open(0);
    std::string strText;
    char aBuffer[8192];
    for (int n = stream.Read(aBuffer, sizeof aBuffer); n > 0; n = stream.Read(aBuffer, sizeof aBuffer))
        strText.append(aBuffer, static_cast<size_t>(n));
    stream.Close();
    return strText;
}

std::vector<CQDXmlElement*> DevSimChildren(CQDXmlElement* pElement, const char* szTag)
{
    std::vector<CQDXmlElement*> vecOut;
    CQDXmlNodeList* pChildren = pElement != nullptr ? pElement->GetChildNodes() : nullptr;
    const int nCount = pChildren != nullptr ? pChildren->GetLength() : 0;
    for (int i = 0; i < nCount; ++i)
    {
        IQDXmlNode* pChild = pChildren->Item(i);
        if (pChild->GetNodeType() == QD_XML_ELEMENT_NODE && pChild->GetNodeName() == CQDString(szTag))
            vecOut.push_back(static_cast<CQDXmlElement*>(pChild));
    }
    return vecOut;
}

std::string DevSimAttribute(CQDXmlElement* pElement, const char* szName)
{
    const CQDString str = pElement->GetAttribute(szName);
    return std::string(str.GetBuffer(), static_cast<size_t>(str.GetLength()));
}

bool DevSimHasAttribute(CQDXmlElement* pElement, const char* szName) { return pElement->GetAttributeNode(szName) != nullptr; }
