// resources tests - support
// DialogResourceChecks: what every built dialog definition set must satisfy (text references,
// data types of the setting items), the value provider of sets read without a device, and the
// identifiers and option names the application uses.
#pragma once

#include <string>
#include <vector>

#include "DUIIODataIF.h"

class CDUIInfoSet;
class CDUIManager;

// A provider that holds no value: every item reads as not available.
class CTestValueProviderForResources : public IDUIIODataIF
{
public:
    void GetData(const char* szName, CQDVariant& value, int* pStatus) override;
    void SetData(const char* szName, const CQDVariant& value, int nKind, bool bModify) override;
    bool IsInDataSet(const char* szDataSetName, const char* szName) override;
};

// Every caption, text, prefix, suffix, image, error and enumeration caption of the set's layout,
// data-type and setting-item documents, and every column caption of the layout header, resolves:
// a string id ("s:", "l:" or none) is in the set's string table, "d:" names an item of the
// manager, "r:" a file of the language's resource folders. One line per failure.
void CheckTextReferences(CDUIManager& manager, CDUIInfoSet& set, const std::string& resourcesFolder,
                         const char* language, std::vector<std::string>& problems);
// Every setting item of the manager has a data type, and the type's default passes its checks.
void CheckSettingItemTypes(CDUIManager& manager, std::vector<std::string>& problems);

// String ids that the configuration manager, its operations and the start-up check read from the
// dialog texts (qdres301), and those the main window reads from the window texts (qdres501).
const std::vector<const char*>& DialogTextIds();
const std::vector<const char*>& WindowTextIds();

// A value of the options dialog and the element of the option defaults it is bounded by.
struct SOptionValue
{
    const char* szItem;
    const char* szDefaultsPath;
};
const std::vector<SOptionValue>& OptionValues();
