// dui - dialog framework
// DUICommonNameSortableList: the comparison of the common-name column.
#include "DUICommonNameSortableList.h"

#include "DUICommonNameString.h"
#include "DUIPlatformEntry.h"

namespace
{
// Orders two cell texts of a list being sorted: column 0 goes through the common-name comparison,
// the other columns straight to the base class.
constexpr const char* kFile = "DUICommonNameSortableList";
}

int CDUICommonNameSortableList::CompareItems(int nColumn, bool bAscending, const char* szText1, const char* szText2)
{
    if (nColumn != 0)
        return CDUIBasicListBase::CompareItems(nColumn, bAscending, szText1, szText2);
    // Stays 0, so the texts count as equal, when the control or its columns are missing: the
    // returns below leave only the lambda.
    int nOrder = 0;
    DUIGuardPlatformEntry(kFile, __LINE__, "CDUICommonNameSortableList::CompareItems", [&] {
        if (!HasPlatformControl() || m_ColumnList.empty())
            return;
        const CDUICommonNameString first(szText1 != nullptr ? szText1 : "");
        const CDUICommonNameString second(szText2 != nullptr ? szText2 : "");
        if (first == second)
            return;
        nOrder = Directed(first < second ? -1 : 1, bAscending);
    });
    return nOrder;
}
