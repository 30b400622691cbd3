// dui tests - support
// DUISetBuilder: definition sets built in memory.
#include "DUISetBuilder.h"

#include "DUIModelTestHelpers.h"
#include "DUITestSupport.h"

void DUIAddSetDocument(CDUIInfoSet& set, const char* szType, const std::string& strXml)
{
    const std::string strFile = std::string(szType) + std::to_string(set.GetLength()) + ".xml";
    CQDXmlDocument* pDocument = set.Add(szType, strFile.c_str());
    DUIParseDocument(*pDocument, strXml);
}

void DUIAddUIActions(CDUIInfoSet& set, const std::string& strSource)
{
    CompileInto(strSource, *set.GetUIActions());
}

void DUIAddSettingItemActions(CDUIInfoSet& set, const std::string& strSource)
{
    CompileInto(strSource, *set.GetSettingItemActions());
}
