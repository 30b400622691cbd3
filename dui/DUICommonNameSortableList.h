// dui - dialog framework
// DUICommonNameSortableList: CDUICommonNameSortableList, the list view whose first column holds
// common names.
#pragma once

#include "DUIBasicListBase.h"

// CDUICommonNameSortableList: column 0 sorts by the common-name ordering (CDUICommonNameString);
// the other columns by their base type, as every list.
class CDUICommonNameSortableList : public CDUIBasicListBase
{
public:
    int CompareItems(int nColumn, bool bAscending, const char* szText1, const char* szText2) override;
};
