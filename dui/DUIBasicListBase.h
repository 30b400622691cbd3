// dui - dialog framework
// DUIBasicListBase: CDUIBasicListBase, list boxes and list views with the columns their layout
// defines, and DUI_LIST_COLUMN, one column.
#pragma once

#include <vector>

#include "DUIBasicControlWithStatic.h"
#include "QDString.h"

// One column of a list control.
struct DUI_LIST_COLUMN
{
    CQDString strCaption; // header text, resolved
    int nColumnIndex;     // the matching column of the node's table header, -1 when not given
    int nWidthPer;        // width in percent of the control width
    int eType;            // base-type code of the cells
};

// CDUIBasicListBase: the columns come from the "Column" children of the node's "UILayoutInfo"
// element ("caption", "columnIndex", "widthPer" default 20, "type", and a "condition" UIAction that
// drops the column when it answers false). Sorting compares the cells of a column by its base type.
class CDUIBasicListBase : public CDUIBasicControlWithStatic
{
public:
    CDUIBasicListBase();

    // Clears the list, then one entry per table row with its first cell, and the row's further
    // cells at (row, column).
    void SetListItems(CDUITable* pTable) override;
    // Reads the columns, creates the list, then adds the columns.
    bool CreateMainControl() override;
    // -1, 0 or 1 for two cell texts of the column (counting the columns kept).
    int CompareItems(int nColumn, bool bAscending, const char* szText1, const char* szText2) override;

    const std::vector<DUI_LIST_COLUMN>& GetColumns() const { return m_ColumnList; }

protected:
    // Compares two cells by the column's base type.
    int CompareByType(const DUI_LIST_COLUMN& column, bool bAscending, const char* szText1, const char* szText2);
    // The ordering's sign in the sort direction.
    static int Directed(int nOrder, bool bAscending) { return bAscending ? nOrder : -nOrder; }

    std::vector<DUI_LIST_COLUMN> m_ColumnList;

private:
    void ReadColumns();
};
