// dui tests - support
// DUISetBuilder: definition sets built in memory.
#include "DUISetBuilder.h"

#include "DUIModelTestHelpers.h"
#include "DUITestSupport.h"

void DUIAddSetDocument(CDUIInfoSet& set, const char* szType, const std::string& strXml)
{
    // The name is taken before the document is added, so the length counts only what the set
    // already holds: type "UILayout" at length 2 gives "UILayout2.xml".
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

void DUIAddSetTexts(CDUIInfoSet& set, const SScriptSetTexts& texts)
{
    // The table points at the caller's strings instead of copying them, and its order is the order
    // in which the documents enter the set.
    const std::pair<const char*, const std::string*> documents[] = {{"DataTypes", &texts.strDataTypes},
                                                                     {"SettingItems", &texts.strSettingItems},
                                                                     {"UILayout", &texts.strLayout},
                                                                     {"StringInfo", &texts.strStrings}};
    for (const auto& document : documents)
        if (!document.second->empty())
            DUIAddSetDocument(set, document.first, *document.second);
    if (!texts.strUIActions.empty())
        DUIAddUIActions(set, texts.strUIActions);
    if (!texts.strSettingItemActions.empty())
        DUIAddSettingItemActions(set, texts.strSettingItemActions);
    // This comes last so that the rebuild sees the string documents added above. Code that adds
    // documents through DUIAddSetDocument alone has to rebuild the table itself.
    set.RebuildStringTable();
}
