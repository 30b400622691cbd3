// dui tests - support
// DUISetBuilder: definition sets built in memory from XML texts and script sources.
#pragma once

#include <string>

#include "DUIInfoSet.h"

// Parses the XML text into a document of the set tagged with the type ("DataTypes",
// "SettingItems", "UILayout" ...) and a file name of its own.
void DUIAddSetDocument(CDUIInfoSet& set, const char* szType, const std::string& strXml);
// Compiles the source into the set's UIAction or SettingItemAction scripts.
void DUIAddUIActions(CDUIInfoSet& set, const std::string& strSource);
void DUIAddSettingItemActions(CDUIInfoSet& set, const std::string& strSource);

// The documents and scripts of a set; empty texts add nothing (those left out of an initializer
// are empty).
struct SScriptSetTexts
{
    std::string strDataTypes{};
    std::string strSettingItems{};
    std::string strLayout{};
    std::string strStrings{};
    std::string strUIActions{};
    std::string strSettingItemActions{};
};

// Adds the texts' documents and scripts to the set and rebuilds its string table.
void DUIAddSetTexts(CDUIInfoSet& set, const SScriptSetTexts& texts);
